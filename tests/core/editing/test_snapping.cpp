/*
 * Checks the arithmetic of snapping a box to the edges and centres of others, and of rounding a
 * value to a grid. Lines collects positions, Nearest picks one for a single axis, and Align and
 * Edge turn such a choice into a shift of the box or a new value.
 */
#include "core/editing/Snapping.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TarelBarcode::Core;

TEST(Snapping, LinesAreEdgesAndCentres)
{
    const auto lines = Snapping::Lines({{0, 0, 10, 20}, {100, 50, 110, 60}});
    EXPECT_EQ(lines.X, (std::vector<double>{0, 5, 10, 100, 105, 110}));
    EXPECT_EQ(lines.Y, (std::vector<double>{0, 10, 20, 50, 55, 60}));
}

TEST(Snapping, Nearest)
{
    struct Case {
        const char* name;
        std::vector<double> candidates, lines;
        double tolerance;
        AxisSnap expected;
    };
    // The shift is line minus candidate, so 10 drawn to 8 gives -2. The tolerance is inclusive: a
    // distance of 2 passes at 2 and fails at 1.9.
    const Case cases[] = {
        {"equal distances: the later line wins", {10}, {12, 8}, 2, {-2, true, 8}},
        {"just outside the tolerance", {10}, {12, 8}, 1.9, {0, false, 0}},
        {"the closest wins", {10}, {13, 10.5, 9}, 5, {0.5, true, 10.5}},
        {"equal distances: the later candidate wins", {0, 20}, {10}, 10, {-10, true, 10}},
        {"no lines", {10}, {}, 100, {0, false, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Snapping::Nearest(c.candidates, c.lines, c.tolerance), c.expected) << c.name;
}

TEST(Snapping, AlignAxesAreIndependentAndEdgeMovesTheValue)
{
    // Box centre x = 15 snaps to 16; no y line within reach.
    const SnapBox box{10, 10, 20, 30};
    EXPECT_EQ(Snapping::Align(box, {16, 40}, {100}, 2), (BoxSnap{1, 0, true, 16, false, 0}));
    EXPECT_EQ(Snapping::Align(box, {}, {31}, 2), (BoxSnap{0, 1, false, 0, true, 31}));

    EXPECT_EQ(Snapping::Edge(99, {100, 200}, 3), (EdgeSnap{100, true, 100}));
    EXPECT_EQ(Snapping::Edge(99, {200}, 3), (EdgeSnap{99, false, 0}));

    EXPECT_EQ(box.Offset(5, -5), (SnapBox{15, 5, 25, 25}));
    EXPECT_DOUBLE_EQ(box.CenterY(), 20);
    const double nan = std::nan("");
    EXPECT_EQ((SnapBox{nan, 0, 0, 0}), (SnapBox{nan, 0, 0, 0}));
    EXPECT_NE((SnapBox{nan, 0, 0, 0}), (SnapBox{0, 0, 0, 0}));
}

TEST(Snapping, ToGridRoundsHalvesToEven)
{
    struct Case {
        double value;
        int32_t spacing, offset;
        double expected;
    };
    // The offset comes off before rounding and goes back on after: (1000 - 500) / 2000 = 0.25
    // becomes 0, giving 500. Without a positive spacing the value comes back unchanged.
    const Case cases[] = {
        {2500, 2000, 0, 2000},   {3000, 2000, 0, 4000},   {1000, 2000, 0, 0},       {1000, 2000, 500, 500},
        {-3000, 2000, 0, -4000}, {1234.5, 0, 77, 1234.5}, {1234.5, -5, 77, 1234.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Snapping::ToGrid(c.value, c.spacing, c.offset), c.expected)
            << c.value << " on " << c.spacing << "+" << c.offset;
}
