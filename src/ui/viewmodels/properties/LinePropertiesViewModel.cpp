#include "ui/viewmodels/properties/LinePropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

namespace TarelBarcode::UI::ViewModels {

void LinePropertiesViewModel::Load(const Core::LineObject& line)
{
    SetThickness(panel_.Mm(line.Thickness));
}

void LinePropertiesViewModel::SetThickness(const OptionalDecimal& value)
{
    if (!SetProperty(thickness_, value)) return;
    panel_.Apply("Thickness", [this, value](Core::LabelObject& object) {
        auto* line = Core::ObjectAs<Core::LineObject>(&object);
        if (!line || !value || *value <= Core::Decimal(0)) return false;
        line->Thickness = panel_.Um(value);
        return true;
    });
    Notify(&LinePropertiesViewModel::ThicknessChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
