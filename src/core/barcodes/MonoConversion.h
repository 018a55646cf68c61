#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelObjects.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// Byte order of one 8-bit-per-channel pixel in memory.
TAREL_ENUM(ChannelOrder, Rgba, Bgra)

// A colour drawing seen as rows of four-byte pixels; alpha is ignored.
struct ColourPixels {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BytesPerLine = 0;
    const uint8_t* Bits = nullptr;
    ChannelOrder Order = ChannelOrder::Rgba;
};

// The one reduction of colour drawings to black and white, shared by printing and the
// previews so that the screen shows what prints.
class MonoConversion {
public:
    // The bitmap of the drawing's size; none for a drawing of no pixels or past the size
    // caps of MonoBitmap. Brightness and contrast run -100..100. Missing pixels or rows
    // shorter than four bytes a pixel are a programming error (std::invalid_argument).
    static std::optional<MonoBitmap> ToMono(const ColourPixels& drawing, DitheringMode mode, int32_t threshold,
                                            int32_t brightness, int32_t contrast, bool invert);

    // Brightness, contrast and inversion applied in place to grey levels 0 (black) to 255.
    static void Adjust(std::vector<float>& values, int32_t brightness, int32_t contrast, bool invert);

    // Otsu's threshold of the grey levels, 1-255; 128 when no split scores.
    static int32_t OtsuThreshold(const std::vector<float>& values);
};

}  // namespace TarelBarcode::Core
