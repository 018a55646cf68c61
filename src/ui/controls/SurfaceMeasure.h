#pragma once

#include "core/editing/ObjectMeasure.h"

namespace TarelBarcode::UI::Controls {

// The sizes the design surface draws texts and barcodes at, for the editing layer to store.
class SurfaceMeasure final : public Core::IObjectMeasure {
public:
    Core::MeasuredSize MeasureText(const Core::TextObject& text, const Core::LabelDocument& document) const override;
    Core::MeasuredSize MeasureBarcode(const Core::BarcodeObject& barcode,
                                      const Core::LabelDocument& document) const override;
};

}  // namespace TarelBarcode::UI::Controls
