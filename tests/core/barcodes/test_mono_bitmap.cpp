#include "core/barcodes/MonoBitmap.h"

#include <gtest/gtest.h>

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
            EXPECT_EQ(std::string(e.what()), c.argument) << c.name;
        }
        EXPECT_FALSE(MonoBitmap::TryCreate(c.width, c.height)) << c.name;
    }
}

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
    EXPECT_THROW(MonoBitmap(MonoBitmap::MaxSide + 1, 1), std::length_error);
}

TEST(MonoBitmap, PixelsAreMostSignificantBitFirstInRowsPaddedToWholeBytes)
{
    MonoBitmap narrow(1, 3);
    EXPECT_EQ(narrow.BytesPerRow(), 1);
    narrow.Set(0, 1, true);
    EXPECT_EQ(narrow.Data(), (std::vector<uint8_t>{0x00, 0x80, 0x00}));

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
    MonoBitmap bitmap(8, 2);
    EXPECT_THROW(bitmap.Get(0, 2), std::out_of_range);
    EXPECT_THROW(bitmap.Set(0, -1, true), std::out_of_range);
}
