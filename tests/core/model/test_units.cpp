#include "core/model/Units.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(UnitConverter, ToDotsRoundsHalvesTowardPlusInfinity)
{
    struct Case {
        const char* name;
        int32_t micrometres;
        int32_t dpi;
        int32_t dots;
    };
    const Case cases[] = {
        {"one millimetre at 203 is 8 dots", 1000, 203, 8},
        {"100 mm at 203", 100000, 203, 800},
        {"50 mm at 300 is exactly 12 per mm", 50000, 300, 600},
        {"just below half a dot", 62, 203, 0},
        {"just above half a dot", 63, 203, 1},
        {"negative above half", -63, 203, -1},
        {"negative below half", -62, 203, 0},
        {"exact half goes up", 127, 100, 1},
        {"negative exact half goes up to zero", -127, 100, 0},
        {"largest length at 600 fits in 64-bit product", 2147483647, 600, 51539608},
    };
    for (const auto& c : cases) EXPECT_EQ(UnitConverter::ToDots(c.micrometres, c.dpi), c.dots) << c.name;
}

TEST(UnitConverter, FromDotsUsesExactResolutionRatios)
{
    struct Case {
        int32_t dots;
        int32_t dpi;
        int32_t micrometres;
    };
    const Case cases[] = {{1, 203, 125}, {1, 300, 83},  {1, 600, 42},   {1, 152, 167},
                          {1, 406, 63},  {1, 100, 254}, {-1, 300, -83}, {3, 203, 375}};
    for (const auto& c : cases)
        EXPECT_EQ(UnitConverter::FromDots(c.dots, c.dpi), c.micrometres) << c.dots << " dots at " << c.dpi;
}

TEST(UnitConverter, DisplayUnits)
{
    EXPECT_DOUBLE_EQ(UnitConverter::ToUnit(25400, LengthUnit::Point, 0), 72.0);
    EXPECT_DOUBLE_EQ(UnitConverter::ToUnit(1000, LengthUnit::Dot, 203), 8.0);
    EXPECT_DOUBLE_EQ(UnitConverter::ToUnit(1500, LengthUnit::Centimeter, 0), 0.15);
    EXPECT_DOUBLE_EQ(UnitConverter::ToUnit(1500, LengthUnit::Millimeter, 0), 1.5);
    EXPECT_EQ(UnitConverter::FromUnit(2.5, LengthUnit::Dot, 203), 375);
    EXPECT_EQ(UnitConverter::FromUnit(1, LengthUnit::Inch, 0), 25400);
    EXPECT_EQ(UnitConverter::FromUnit(72, LengthUnit::Point, 0), 25400);
    EXPECT_EQ(UnitConverter::FromUnit(0.0625, LengthUnit::Millimeter, 0), 63);
    EXPECT_EQ(UnitConverter::FromUnit(-0.0625, LengthUnit::Millimeter, 0), -63);
    EXPECT_EQ(UnitConverter::FromUnit(0.4999, LengthUnit::Millimeter, 0), 500);
}

TEST(UnitConverter, Failures)
{
    EXPECT_THROW(UnitConverter::ToDots(1000, 0), ArgumentOutOfRangeError);
    EXPECT_THROW(UnitConverter::ToDots(1000, -203), ArgumentOutOfRangeError);
    EXPECT_THROW(UnitConverter::ToUnit(1000, LengthUnit::Dot, 0), ArgumentOutOfRangeError);
    EXPECT_NO_THROW(UnitConverter::ToUnit(1000, LengthUnit::Millimeter, 0));
    EXPECT_THROW(UnitConverter::ToUnit(1000, static_cast<LengthUnit>(5), 203), ArgumentOutOfRangeError);
    EXPECT_THROW(UnitConverter::FromUnit(1, static_cast<LengthUnit>(-1), 203), ArgumentOutOfRangeError);
    EXPECT_THROW(UnitConverter::FromDots(2147483647, 152), ArithmeticOverflowError);
    EXPECT_THROW(UnitConverter::FromUnit(1e10, LengthUnit::Millimeter, 0), ArithmeticOverflowError);
    EXPECT_THROW(UnitConverter::FromUnit(-1e10, LengthUnit::Millimeter, 0), ArithmeticOverflowError);

    try {
        UnitConverter::FromUnit(std::nan(""), static_cast<LengthUnit>(9), 203);
        FAIL() << "NaN accepted";
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.Parameter(), "value") << "the value is checked before the unit";
    }
    try {
        UnitConverter::ToDots(5, -1);
        FAIL();
    } catch (const ArgumentOutOfRangeError& e) {
        EXPECT_EQ(e.Parameter(), "dpi");
        EXPECT_EQ(e.Value(), "-1");
    }
}
