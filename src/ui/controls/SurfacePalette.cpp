#include "ui/controls/SurfacePalette.h"

#include "ui/styles/Skins.h"

namespace TarelBarcode::UI::Controls {

SurfaceSkin& SurfaceSkin::Instance()
{
    static SurfaceSkin skin;
    return skin;
}

void SurfaceSkin::Apply(const SurfacePalette& palette)
{
    if (palette_ == palette) return;
    palette_ = palette;
    emit Changed();
}

SurfacePalette SurfacePalette::Of(const Styles::SkinPalette& skin)
{
    SurfacePalette palette;
    palette.Canvas = skin.Canvas;
    palette.Paper = skin.Paper;
    palette.Ruler = skin.Ruler;
    palette.RulerInk = skin.RulerInk;
    palette.Line = skin.Line;
    palette.Window = skin.Window;
    return palette;
}

void SurfaceSkin::FollowTheme()
{
    static bool following = false;
    if (!following) {
        following = true;
        QObject::connect(&Styles::Skins::Notifier(), &Styles::Skins::Changed, &Instance(),
                         [] { Instance().Apply(SurfacePalette::Of(Styles::Skins::CurrentPalette())); });
    }
    Instance().Apply(SurfacePalette::Of(Styles::Skins::CurrentPalette()));
}

}  // namespace TarelBarcode::UI::Controls
