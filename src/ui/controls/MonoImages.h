#pragma once

#include "core/barcodes/MonoBitmap.h"

#include <QImage>

namespace TarelBarcode::UI::Controls {

// A one-bit print bitmap as a drawable picture, one dot a pixel.
class MonoImages {
public:
    // Black dots opaque black; the rest opaque white, or fully transparent when not opaque.
    // A null image when there is no memory for the picture.
    static QImage ToBitmap(const Core::MonoBitmap& bitmap, bool opaque);
};

}  // namespace TarelBarcode::UI::Controls
