/*
 * Pins down how MonoBitmap limits its size, lays out its pixels and changes rectangles of them.
 * Bad sizes are tried through the throwing constructor and through TryCreate, which returns an
 * empty optional instead. The layout tests compare raw bytes, and the span tests check Fill and
 * Invert against the same change made one pixel at a time with Get and Set.
 */
#include "core/barcodes/MonoBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

using namespace TarelBarcode::Core;

TEST(MonoBitmap, RefusesSizesOfZeroOrLessNamingTheArgument)
{
    struct Case {
        const char* name;
        int32_t width, height;
        const char* argument;
    };
    const Case cases[] = {
        {"zero width", 0, 5, "width"},
        {"negative width", -3, 5, "width"},
        {"negative height", 5, -1, "height"},
        {"zero height", 5, 0, "height"},
    };
    for (const auto& c : cases) {
        try {
            MonoBitmap bitmap(c.width, c.height);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::out_of_range& e) {
            // Wrapping what() in a std::string compares the text; two const char* values would be
            // compared as pointers.
            EXPECT_EQ(std::string(e.what()), c.argument) << c.name;
        }
        EXPECT_FALSE(MonoBitmap::TryCreate(c.width, c.height)) << c.name;
    }
}

// Both a side limit and a pixel budget apply. 8192 by 8192 is 67108864 pixels and just fits, while
// one more row makes 67117056 and is refused. Sizes are 64-bit here so that a width of 2^40
// reaches the check uncut.
TEST(MonoBitmap, SizesPastTheCapsAreRefusedWithoutAllocating)
{
    struct Case {
        const char* name;
        int64_t width, height;
        bool fits;
    };
    const Case cases[] = {
        {"largest side", MonoBitmap::MaxSide, 1, true},
        {"one past the side", MonoBitmap::MaxSide + 1, 1, false},
        {"tall past the side", 1, MonoBitmap::MaxSide + 1, false},
        {"both sides at the cap exceed the pixel budget", MonoBitmap::MaxSide, MonoBitmap::MaxSide, false},
        {"exactly the pixel budget", 8192, 8192, true},
        {"one row past the pixel budget", 8192, 8193, false},
        {"beyond 32 bits", int64_t{1} << 40, 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MonoBitmap::FitsLimits(c.width, c.height), c.fits) << c.name;
        EXPECT_EQ(MonoBitmap::TryCreate(c.width, c.height).has_value(), c.fits) << c.name;
    }
    // Sizes that are too large throw length_error, unlike the out_of_range thrown for zero or
    // negative ones.
    EXPECT_THROW(MonoBitmap(MonoBitmap::MaxSide + 1, 1), std::length_error);
}

TEST(MonoBitmap, PixelsAreMostSignificantBitFirstInRowsPaddedToWholeBytes)
{
    MonoBitmap narrow(1, 3);
    EXPECT_EQ(narrow.BytesPerRow(), 1);
    narrow.Set(0, 1, true);
    EXPECT_EQ(narrow.Data(), (std::vector<uint8_t>{0x00, 0x80, 0x00}));

    // Ten pixels need two bytes per row, so row 1 starts at byte 2. Pixel (9, 1) is the second bit
    // from the left in byte 3, hence 0x40, and pixel (7, 0) is the last bit of byte 0, hence 0x01.
    MonoBitmap bitmap(10, 2);
    EXPECT_EQ(bitmap.Data(), std::vector<uint8_t>(4, 0)) << "a new bitmap is white";
    bitmap.Set(9, 1, true);
    bitmap.Set(7, 0, true);
    EXPECT_EQ(bitmap.Data(), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x40}));
    EXPECT_TRUE(bitmap(9, 1));
    EXPECT_FALSE(bitmap(8, 1));
    bitmap.Set(9, 1, false);
    EXPECT_EQ(bitmap.Data()[3], 0x00);
}

TEST(MonoBitmap, IndexOutsideTheBufferThrows)
{
    // Eight pixels by two rows fill exactly two bytes, so row 2 is the first past the end and row
    // -1 lies before the start.
    MonoBitmap bitmap(8, 2);
    EXPECT_THROW(bitmap.Get(0, 2), std::out_of_range);
    EXPECT_THROW(bitmap.Set(0, -1, true), std::out_of_range);
}

TEST(MonoBitmap, SpansChangeTheSamePixelsAsOneAtATime)
{
    struct Case {
        const char* name;
        // Right and bottom are exclusive: 7 to 8 covers the single pixel 7, and equal or reversed
        // edges cover nothing.
        int64_t left, top, right, bottom;
    };
    const Case cases[] = {
        {"inside one byte", 2, 1, 6, 3},
        {"one pixel at a byte's last bit", 7, 0, 8, 1},
        {"across one byte edge", 5, 0, 11, 4},
        {"whole bytes between two part ones", 3, 2, 20, 5},
        {"the whole bitmap, padding left alone", 0, 0, 21, 6},
        {"clipped on every side", -9, -4, 40, 99},
        {"ending on a byte edge", 8, 1, 16, 2},
        {"empty", 4, 1, 4, 5},
        {"right before left", 12, 1, 3, 5},
        {"wholly outside", 30, 0, 40, 6},
    };
    // A pattern to change, so that clearing and turning over show as well as blackening.
    auto patterned = [] {
        // A width of 21 leaves three padding bits in the last byte of each row, so comparing whole
        // buffers also catches a span that writes into the padding.
        MonoBitmap b(21, 6);
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x) b.Set(x, y, (x * 7 + y * 3) % 5 < 2);
        return b;
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode < 3; ++mode) {
            MonoBitmap expected = patterned();
            // The reference clips by hand before calling Get and Set, so -9 to 40 becomes columns
            // 0 to 20.
            for (int64_t y = std::max<int64_t>(c.top, 0); y < std::min<int64_t>(c.bottom, expected.Height()); ++y)
                for (int64_t x = std::max<int64_t>(c.left, 0); x < std::min<int64_t>(c.right, expected.Width()); ++x) {
                    const auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
                    // Mode 0 blackens, mode 1 whitens and mode 2 flips the pixel's current value.
                    expected.Set(px, py, mode == 2 ? !expected.Get(px, py) : mode == 0);
                }
            MonoBitmap actual = patterned();
            if (mode == 2)
                actual.Invert(c.left, c.top, c.right, c.bottom);
            else
                actual.Fill(c.left, c.top, c.right, c.bottom, mode == 0);
            EXPECT_EQ(actual.Data(), expected.Data()) << c.name
                                                      << (mode == 0       ? ", black"
                                                              : mode == 1 ? ", white"
                                                                          : ", turned over");
        }
    }
}
