#include "RenderSupport.h"
#include "rendering/RenderingSteps.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

namespace {

// A solid rectangle is a bar of exactly its size, which makes sizes and offsets plain.
RectangleObject Bar(int32_t widthDots, int32_t heightDots, int32_t rotation, AnchorPoint anchor)
{
    RectangleObject bar;
    bar.X = Inside;
    bar.Y = Inside;
    bar.Width = widthDots * 125;  // 8 dots a millimetre at 203 dpi
    bar.Height = heightDots * 125;
    bar.Fill = FillStyle::Solid;
    bar.OutlineStyle = StrokeStyle::None;
    bar.Rotation = rotation;
    bar.Anchor = anchor;
    return bar;
}

LineObject Line(int32_t lengthDots, int32_t thicknessDots, int32_t rotation)
{
    LineObject line;
    line.X = Inside;
    line.Y = Inside;
    line.Width = lengthDots * 125;
    line.Thickness = thicknessDots * 125;
    line.Rotation = rotation;
    return line;
}

TEST(RenderGeometry, SizesAndOffsetsFollowRotationAboutTheAnchor)
{
    struct Case {
        const char* name;
        int32_t length, thickness, rotation;
        AnchorPoint anchor;
        int32_t width, height, offsetX, offsetY;
    };
    const Case cases[] = {
        {"unturned, top-left", 100, 20, 0, AnchorPoint::TopLeft, 100, 20, 0, 0},
        {"unturned, bottom-right", 100, 20, 0, AnchorPoint::BottomRight, 100, 20, -100, -20},
        {"unturned, middle of odd sides rounds halves to even", 101, 21, 0, AnchorPoint::MiddleCenter, 101, 21, -50,
         -10},
        {"quarter turn", 100, 20, 90, AnchorPoint::TopLeft, 20, 100, -20, 0},
        {"450 is a quarter turn", 100, 20, 450, AnchorPoint::TopLeft, 20, 100, -20, 0},
        {"half turn", 100, 20, 180, AnchorPoint::TopLeft, 100, 20, -100, -20},
        {"three quarters", 100, 20, 270, AnchorPoint::TopLeft, 20, 100, 0, -100},
        {"-90 is three quarters", 100, 20, -90, AnchorPoint::TopLeft, 20, 100, 0, -100},
        {"quarter turn about the middle", 100, 20, 90, AnchorPoint::MiddleCenter, 20, 100, -10, -50},
        // The corners give -10.5..10.5 and -50.5..50.5; the turned drawing keeps all its pixels.
        {"odd sides turned about the middle keep their size", 101, 21, 90, AnchorPoint::MiddleCenter, 21, 101, -10,
         -50},
        {"odd sides, three quarters about the middle", 101, 21, 270, AnchorPoint::MiddleCenter, 21, 101, -10, -50},
        // Corners (0,0) (70.7,70.7) (-14.1,14.1) (56.6,84.9).
        {"45 degrees spans the turned corners", 100, 20, 45, AnchorPoint::TopLeft, 85, 85, -14, 0},
    };
    for (const Case& c : cases) {
        const Rendered r = RenderObject(Bar(c.length, c.thickness, c.rotation, c.anchor));
        ASSERT_TRUE(r.Graphic) << c.name;
        EXPECT_EQ(r.Bitmap().Width(), c.width) << c.name;
        EXPECT_EQ(r.Bitmap().Height(), c.height) << c.name;
        EXPECT_EQ(r.Graphic->OffsetX, c.offsetX) << c.name;
        EXPECT_EQ(r.Graphic->OffsetY, c.offsetY) << c.name;
        if (c.rotation % 90 == 0) {
            EXPECT_EQ(BlackCount(r.Bitmap()), int64_t{c.width} * c.height) << c.name;
        }
    }
}

TEST(RenderGeometry, ALineTurnsAboutItsStartInTheMiddleOfItsThickness)
{
    struct Case {
        const char* name;
        int32_t rotation;
        int32_t width, height, offsetX, offsetY;
    };
    const Case cases[] = {
        {"level", 0, 100, 20, 0, -10},
        {"pointing down", 90, 20, 100, -10, 0},
        {"pointing left", 180, 100, 20, -100, -10},
        {"pointing up", 270, 20, 100, -10, -100},
    };
    for (const Case& c : cases) {
        LineObject line = Line(100, 20, c.rotation);
        line.Anchor = AnchorPoint::BottomRight;  // a line's position is its start whatever the anchor
        const Rendered r = RenderObject(line);
        ASSERT_TRUE(r.Graphic) << c.name;
        EXPECT_EQ(r.Bitmap().Width(), c.width) << c.name;
        EXPECT_EQ(r.Bitmap().Height(), c.height) << c.name;
        EXPECT_EQ(r.Graphic->OffsetX, c.offsetX) << c.name;
        EXPECT_EQ(r.Graphic->OffsetY, c.offsetY) << c.name;
    }
}

TEST(RenderGeometry, QuarterTurnsMovePixelsClockwise)
{
    // A 4 by 2 drawing with its top-left pixel marked.
    QImage drawing = Steps::NewBitmap(4, 2);
    drawing.setPixelColor(0, 0, Qt::black);
    struct Case {
        int32_t rotation;
        int32_t width, height, markX, markY;
    };
    const Case cases[] = {{90, 2, 4, 1, 0}, {180, 4, 2, 3, 1}, {270, 2, 4, 0, 3}};
    for (const Case& c : cases) {
        LineObject o;
        o.Rotation = c.rotation;
        const auto turned = Steps::Rotate(drawing, o);
        ASSERT_EQ(turned.Drawing.size(), QSize(c.width, c.height)) << c.rotation;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(turned.Drawing.pixelColor(x, y) == Qt::black, x == c.markX && y == c.markY)
                    << c.rotation << " at " << x << "," << y;
    }
}

TEST(RenderGeometry, OverhangAtTheTopOrLeftEdgeIsCutAway)
{
    struct Case {
        const char* name;
        int32_t x, y;  // micrometres, of the line's middle
        int32_t width, height, offsetX, offsetY;
    };
    // A 100 by 20 dot line anchored in its middle.
    const Case cases[] = {
        {"inside the label", 50000, 50000, 100, 20, -50, -10},
        {"half over the left edge", 0, 50000, 50, 20, 0, -10},
        {"over the top edge", 50000, 625, 100, 15, -50, -5},
        {"over the top-left corner", 2500, 0, 70, 10, -20, 0},
    };
    for (const Case& c : cases) {
        RectangleObject bar = Bar(100, 20, 0, AnchorPoint::MiddleCenter);
        bar.X = c.x;
        bar.Y = c.y;
        const Rendered r = RenderObject(bar);
        ASSERT_TRUE(r.Graphic) << c.name;
        EXPECT_EQ(r.Bitmap().Width(), c.width) << c.name;
        EXPECT_EQ(r.Bitmap().Height(), c.height) << c.name;
        EXPECT_EQ(r.Graphic->OffsetX, c.offsetX) << c.name;
        EXPECT_EQ(r.Graphic->OffsetY, c.offsetY) << c.name;
        EXPECT_EQ(BlackCount(r.Bitmap()), int64_t{c.width} * c.height) << c.name;
    }

    RectangleObject gone = Bar(100, 20, 0, AnchorPoint::TopLeft);
    gone.X = -12500;
    const Rendered r = RenderObject(gone);
    EXPECT_FALSE(r.Graphic);
    EXPECT_EQ(r.Problem, GraphicProblem::Empty);
}

TEST(RenderGeometry, DrawingsPastTheSizeCapsAreEmptyNotACrash)
{
    struct Case {
        const char* name;
        int32_t width, thickness, dpi;
    };
    const Case cases[] = {
        {"longer than a side may be", 5000000, 125, 600},
        {"more pixels than the cap", 1250000, 125000, 600},
        {"dots that overflow", 2147483647, 125, 1000000},
    };
    for (const Case& c : cases) {
        LineObject line = Line(1, 1, 0);
        line.Width = c.width;
        line.Thickness = c.thickness;
        const Rendered r = RenderObject(line, std::nullopt, c.dpi);
        EXPECT_FALSE(r.Graphic) << c.name;
        EXPECT_EQ(r.Problem, GraphicProblem::Empty) << c.name;
    }
    EXPECT_TRUE(Steps::NewBitmap(0, -5).size() == QSize(1, 1));
    EXPECT_TRUE(Steps::NewBitmap(40000, 1).isNull());
}

TEST(RenderGeometry, InverseAreasAndGroupsAreNotSupported)
{
    InverseObject inverse;
    inverse.Width = inverse.Height = 10000;
    GroupObject group;
    for (const LabelObject* o : std::initializer_list<const LabelObject*>{&inverse, &group}) {
        const Rendered r = RenderObject(*o);
        EXPECT_FALSE(r.Graphic);
        EXPECT_EQ(r.Problem, GraphicProblem::NotSupported);
    }
}

}  // namespace
