#include "ui/viewmodels/properties/ShapePropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::LabelObject;

void ShapePropertiesViewModel::Load(const Core::ShapeObject& shape)
{
    SetThickness(panel_.Mm(shape.OutlineThickness));
    SetFilled(shape.Fill == Core::FillStyle::Solid);
    const auto* rectangle = Core::ObjectAs<Core::RectangleObject>(&shape);
    SetCornerRadius(panel_.Mm(rectangle ? rectangle->CornerRadius : 0));
}

void ShapePropertiesViewModel::SetThickness(const OptionalDecimal& value)
{
    if (!SetProperty(thickness_, value)) return;
    panel_.Apply("Thickness", [this, value](LabelObject& object) {
        auto* shape = Core::AsShape(&object);
        if (!shape || !value || *value <= Decimal(0)) return false;
        shape->OutlineThickness = panel_.Um(value);
        return true;
    });
    Notify(&ShapePropertiesViewModel::ThicknessChanged);
}

void ShapePropertiesViewModel::SetFilled(bool value)
{
    if (!SetProperty(filled_, value)) return;
    panel_.Apply("Filled", [value](LabelObject& object) {
        auto* shape = Core::AsShape(&object);
        if (!shape) return false;
        shape->Fill = value ? Core::FillStyle::Solid : Core::FillStyle::None;
        return true;
    });
    Notify(&ShapePropertiesViewModel::FilledChanged);
}

void ShapePropertiesViewModel::SetCornerRadius(const OptionalDecimal& value)
{
    if (!SetProperty(cornerRadius_, value)) return;
    panel_.Apply("CornerRadius", [this, value](LabelObject& object) {
        auto* rectangle = Core::ObjectAs<Core::RectangleObject>(&object);
        if (!rectangle || !value || value->IsNegative()) return false;
        rectangle->CornerRadius = panel_.Um(value);
        return true;
    });
    Notify(&ShapePropertiesViewModel::CornerRadiusChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
