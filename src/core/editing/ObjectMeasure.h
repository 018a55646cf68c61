#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <cstdint>

namespace TarelBarcode::Core {

// A width and height in micrometres.
struct MeasuredSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const MeasuredSize&) const = default;
};

// How large texts and barcodes come out with their previewed values; the drawing side implements
// it, so editing doesn't depend on Qt Gui.
class IObjectMeasure {
public:
    virtual ~IObjectMeasure() = default;

    virtual MeasuredSize MeasureText(const TextObject& text, const LabelDocument& document) const = 0;
    virtual MeasuredSize MeasureBarcode(const BarcodeObject& barcode, const LabelDocument& document) const = 0;
};

}  // namespace TarelBarcode::Core
