#include "ui/styles/SkinOption.h"

#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"

namespace TarelBarcode::UI::Styles {

using Localization::Texts;

SkinOption::SkinOption(AppSkin skin, QObject* parent) : QObject(parent), skin_(skin)
{
    const SkinPalette& palette = Skins::Palette(skin);
    window_ = palette.Surface;
    brand_ = palette.Brand;
    accent_ = palette.Accent;
    connect(&Texts::Current(), &Texts::LanguageChanged, this, [this] { emit NameChanged(); });
}

QString SkinOption::Name() const
{
    return Texts::Current()[QStringLiteral("Skin") + Core::EnumName(skin_)];
}

}  // namespace TarelBarcode::UI::Styles
