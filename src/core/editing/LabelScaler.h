#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <cstdint>

namespace TarelBarcode::Core {

// Scales a whole label, or one object, to a new size.
class LabelScaler {
public:
    // Margins, gaps and the rest of the set-up keep their values.
    static void Scale(LabelDocument& document, int32_t width, int32_t height);
    static void Scale(LabelObject& object, double sx, double sy);
    // After the box was scaled: module width by factor, then the sizes that follow from it.
    static void ScaleBarcode(BarcodeObject& barcode, double sx, double sy, double factor);
};

}  // namespace TarelBarcode::Core
