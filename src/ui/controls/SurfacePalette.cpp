#include "ui/controls/SurfacePalette.h"

namespace TarelBarcode::UI::Controls {

SurfaceSkin& SurfaceSkin::Instance()
{
    static SurfaceSkin skin;
    return skin;
}

void SurfaceSkin::Apply(const SurfacePalette& palette)
{
    palette_ = palette;
    emit Changed();
}

}  // namespace TarelBarcode::UI::Controls
