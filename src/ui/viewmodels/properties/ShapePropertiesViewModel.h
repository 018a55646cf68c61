#pragma once

#include "core/model/LabelObjects.h"
#include "ui/viewmodels/properties/PropertiesPart.h"
#include "ui/viewmodels/properties/PropertiesTables.h"

namespace TarelBarcode::UI::ViewModels {

// The outline-and-fill group of a rectangle or an ellipse in the properties panel.
class ShapePropertiesViewModel : public PropertiesPart {
    Q_OBJECT
public:
    using PropertiesPart::PropertiesPart;

    const OptionalDecimal& Thickness() const { return thickness_; }
    void SetThickness(const OptionalDecimal& value);
    bool Filled() const { return filled_; }
    void SetFilled(bool value);
    const OptionalDecimal& CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(const OptionalDecimal& value);

    void Load(const Core::ShapeObject& shape);

signals:
    void CornerRadiusChanged();
    void FilledChanged();
    void ThicknessChanged();

private:
    OptionalDecimal thickness_, cornerRadius_;
    bool filled_ = false;
};

}  // namespace TarelBarcode::UI::ViewModels
