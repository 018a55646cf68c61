#pragma once

#include "core/model/LabelLayout.h"
#include "core/model/LabelObjects.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// Barcode geometry in micrometres shared by the compilers and the previews.
class BarcodeLayout {
public:
    static int32_t HumanReadableHeight(const BarcodeObject& barcode);
    static bool ShowsHumanReadable(const BarcodeObject& barcode);
    static int32_t BearerThickness(const BarcodeObject& barcode);
    // Distance from the object's top to the top of the bars.
    static int32_t BarsTop(const BarcodeObject& barcode);
    // Width that follows from the prepared data without encoding; none for symbologies where it doesn't.
    static std::optional<int32_t> KnownWidth(const BarcodeObject& barcode, const QString& data);

    // Where the renderer lays a barcode's drawing turned by the orientation, in label dots (the
    // size as turned); none where it draws nothing. Printed fields start there to match the preview.
    struct DotBox {
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Width = 0;
        int32_t Height = 0;
    };
    static std::optional<DotBox> DrawingBox(const BarcodeObject& barcode, const QString& value, int32_t dpi,
                                            FieldOrientation orientation);
    // The bars alone within that drawing (a matrix symbol: all of it), turned the same way: a
    // printer's field origin stands on them, and the interpretation line lies outside them on
    // the side the turn gives it.
    static std::optional<DotBox> BarsBox(const BarcodeObject& barcode, const QString& value, int32_t dpi,
                                         FieldOrientation orientation);
};

}  // namespace TarelBarcode::Core
