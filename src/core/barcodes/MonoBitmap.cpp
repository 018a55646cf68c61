#include "core/barcodes/MonoBitmap.h"

#include <algorithm>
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

template <class Change>
void MonoBitmap::ChangeSpan(int64_t left, int64_t top, int64_t right, int64_t bottom, Change change)
{
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, width_);
    bottom = std::min<int64_t>(bottom, height_);
    if (left >= right || top >= bottom) return;
    const int64_t first = left / 8, last = (right - 1) / 8;
    const auto firstMask = static_cast<uint8_t>(0xFFu >> (left % 8));
    const auto lastMask = static_cast<uint8_t>(0xFFu << (7 - (right - 1) % 8));
    for (int64_t row = top; row < bottom; ++row) {
        uint8_t* line = data_.data() + row * BytesPerRow();
        if (first == last) {
            change(line[first], static_cast<uint8_t>(firstMask & lastMask));
            continue;
        }
        change(line[first], firstMask);
        for (int64_t at = first + 1; at < last; ++at) change(line[at], uint8_t{0xFF});
        change(line[last], lastMask);
    }
}

void MonoBitmap::Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, bool black)
{
    ChangeSpan(left, top, right, bottom, [black](uint8_t& byte, uint8_t mask) {
        byte = black ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    });
}

void MonoBitmap::Invert(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    ChangeSpan(left, top, right, bottom, [](uint8_t& byte, uint8_t mask) { byte = static_cast<uint8_t>(byte ^ mask); });
}

}  // namespace TarelBarcode::Core
