#pragma once

#include "core/model/LabelObjects.h"
#include "ui/viewmodels/properties/PropertiesPart.h"
#include "ui/viewmodels/properties/PropertiesTables.h"

namespace TarelBarcode::UI::ViewModels {

// The line group of the properties panel.
class LinePropertiesViewModel : public PropertiesPart {
    Q_OBJECT
public:
    using PropertiesPart::PropertiesPart;

    const OptionalDecimal& Thickness() const { return thickness_; }
    void SetThickness(const OptionalDecimal& value);

    void Load(const Core::LineObject& line);

signals:
    void ThicknessChanged();

private:
    OptionalDecimal thickness_;
};

}  // namespace TarelBarcode::UI::ViewModels
