#include "core/barcodes/MonoBitmap.h"

#include <stdexcept>

namespace TarelBarcode::Core {

MonoBitmap::MonoBitmap(int32_t width, int32_t height) : width_(width), height_(height)
{
    if (width <= 0) throw std::out_of_range("width");
    if (height <= 0) throw std::out_of_range("height");
    if (!FitsLimits(width, height)) throw std::length_error("MonoBitmap size past the limits");
    data_.assign(static_cast<size_t>(BytesPerRow()) * static_cast<size_t>(height), 0);
}

bool MonoBitmap::FitsLimits(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

std::optional<MonoBitmap> MonoBitmap::TryCreate(int64_t width, int64_t height)
{
    if (!FitsLimits(width, height)) return std::nullopt;
    return MonoBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

}  // namespace TarelBarcode::Core
