#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// A one-bit picture: Height rows of (Width + 7) / 8 bytes, leftmost pixel in the most
// significant bit, a set bit is black. Padding bits at the end of a row stay 0.
class MonoBitmap {
public:
    // Sizes a label may ask for are capped so that a wild object size never turns into a
    // failed allocation: at most MaxSide a side and MaxPixels in all (MaxDrawingBytes of
    // colour drawing at four bytes a pixel, the working buffer the renderer needs first).
    static constexpr int32_t MaxSide = 32767;
    static constexpr int64_t MaxDrawingBytes = int64_t{256} * 1024 * 1024;
    static constexpr int64_t MaxPixels = MaxDrawingBytes / 4;

    // Throws std::out_of_range naming "width" or "height" for a value of 0 or less, and
    // std::length_error past the caps above.
    MonoBitmap(int32_t width, int32_t height);

    // Whether a bitmap (or a colour drawing) of this size may be made.
    static bool FitsLimits(int64_t width, int64_t height);
    // The bitmap, or none for a size of 0 or less or past the caps.
    static std::optional<MonoBitmap> TryCreate(int64_t width, int64_t height);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t BytesPerRow() const { return (width_ + 7) / 8; }
    const std::vector<uint8_t>& Data() const { return data_; }
    std::vector<uint8_t>& Data() { return data_; }

    // Coordinates are the caller's to keep inside; an index outside the buffer throws std::out_of_range.
    bool Get(int32_t x, int32_t y) const { return (data_.at(ByteIndex(x, y)) & Mask(x)) != 0; }
    void Set(int32_t x, int32_t y, bool black)
    {
        auto& byte = data_.at(ByteIndex(x, y));
        byte = black ? static_cast<uint8_t>(byte | Mask(x)) : static_cast<uint8_t>(byte & ~Mask(x));
    }
    bool operator()(int32_t x, int32_t y) const { return Get(x, y); }

    // The pixels of columns [left, right) in rows [top, bottom), clipped to the bitmap, made
    // black or white, or turned over: a row at a time, in whole bytes where the span covers them.
    void Fill(int64_t left, int64_t top, int64_t right, int64_t bottom, bool black);
    void Invert(int64_t left, int64_t top, int64_t right, int64_t bottom);

    bool operator==(const MonoBitmap&) const = default;

private:
    size_t ByteIndex(int32_t x, int32_t y) const
    {
        return static_cast<size_t>(static_cast<int64_t>(y) * BytesPerRow() + x / 8);
    }
    static uint8_t Mask(int32_t x) { return static_cast<uint8_t>(0x80u >> (x % 8)); }
    template <class Change>
    void ChangeSpan(int64_t left, int64_t top, int64_t right, int64_t bottom, Change change);

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> data_;
};

}  // namespace TarelBarcode::Core
