#include "RenderSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering::Testing;

namespace {

template <class Shape>
Shape Sized(int32_t wDots, int32_t hDots, FillStyle fill, int32_t outlineDots = 4)
{
    Shape s;
    s.X = s.Y = Inside;
    s.Width = wDots * 125;
    s.Height = hDots * 125;
    s.Fill = fill;
    s.OutlineThickness = outlineDots * 125;
    return s;
}

TEST(RenderShapes, SolidFillIsBlackAndOtherFillsAreOutlines)
{
    const auto solid = RenderObject(Sized<RectangleObject>(40, 30, FillStyle::Solid));
    ASSERT_TRUE(solid.Graphic);
    EXPECT_EQ(solid.Bitmap().Width(), 40);
    EXPECT_EQ(solid.Bitmap().Height(), 30);
    EXPECT_EQ(BlackCount(solid.Bitmap()), 40 * 30);

    for (FillStyle fill : {FillStyle::None, FillStyle::Clear, FillStyle::Percent50}) {
        const auto outline = RenderObject(Sized<RectangleObject>(40, 30, fill));
        ASSERT_TRUE(outline.Graphic) << EnumName(fill).toStdString();
        const MonoBitmap& b = outline.Bitmap();
        // A 4-dot frame: rows and columns 0-3 at each side, nothing inside.
        EXPECT_EQ(BlackCount(b, 0, 0, 40, 4), 40 * 4) << EnumName(fill).toStdString();
        EXPECT_EQ(BlackCount(b, 0, 26, 40, 30), 40 * 4) << EnumName(fill).toStdString();
        EXPECT_EQ(BlackCount(b, 0, 0, 4, 30), 4 * 30) << EnumName(fill).toStdString();
        EXPECT_EQ(BlackCount(b, 36, 0, 40, 30), 4 * 30) << EnumName(fill).toStdString();
        EXPECT_EQ(BlackCount(b, 4, 4, 36, 26), 0) << EnumName(fill).toStdString();
    }
}

TEST(RenderShapes, EllipsesAndRoundedCornersLeaveTheCornersWhite)
{
    auto rounded = Sized<RectangleObject>(40, 40, FillStyle::Solid);
    rounded.CornerRadius = 10 * 125;
    const std::unique_ptr<LabelObject> shapes[] = {
        std::make_unique<RectangleObject>(rounded),
        std::make_unique<EllipseObject>(Sized<EllipseObject>(40, 40, FillStyle::Solid))};
    for (const auto& shape : shapes) {
        const auto r = RenderObject(*shape);
        ASSERT_TRUE(r.Graphic);
        const MonoBitmap& b = r.Bitmap();
        EXPECT_FALSE(b.Get(0, 0) || b.Get(39, 0) || b.Get(0, 39) || b.Get(39, 39))
            << EnumName(shape->Kind()).toStdString();
        EXPECT_EQ(BlackCount(b, 10, 10, 30, 30), 400) << EnumName(shape->Kind()).toStdString();
        EXPECT_TRUE(b.Get(20, 0) && b.Get(0, 20)) << EnumName(shape->Kind()).toStdString();
    }
}

TEST(RenderShapes, ShapesWithoutSizeAreEmpty)
{
    const std::unique_ptr<LabelObject> shapes[] = {
        std::make_unique<RectangleObject>(Sized<RectangleObject>(0, 30, FillStyle::Solid)),
        std::make_unique<EllipseObject>(Sized<EllipseObject>(30, 0, FillStyle::None)),
        std::make_unique<RectangleObject>(Sized<RectangleObject>(-10, 30, FillStyle::None)),
    };
    for (const auto& shape : shapes) {
        const auto r = RenderObject(*shape);
        EXPECT_FALSE(r.Graphic);
        EXPECT_EQ(r.Problem, GraphicProblem::Empty);
    }

    // A line always has at least one dot of length and thickness.
    LineObject line;
    line.X = line.Y = Inside;
    line.Width = 0;
    line.Thickness = 0;
    const auto dot = RenderObject(line);
    ASSERT_TRUE(dot.Graphic);
    EXPECT_EQ(dot.Bitmap().Width(), 1);
    EXPECT_EQ(dot.Bitmap().Height(), 1);
    EXPECT_TRUE(dot.Bitmap().Get(0, 0));
}

TEST(RenderShapes, ShapesThinnerThanADotPrintOneDot)
{
    for (FillStyle fill : {FillStyle::Solid, FillStyle::None}) {
        auto thin = Sized<RectangleObject>(40, 30, fill);
        thin.Height = 50;  // 0.4 dots at 203 dpi
        const auto r = RenderObject(thin);
        ASSERT_TRUE(r.Graphic) << EnumName(fill).toStdString();
        EXPECT_EQ(r.Bitmap().Height(), 1) << EnumName(fill).toStdString();
        EXPECT_EQ(BlackCount(r.Bitmap()), 40) << EnumName(fill).toStdString();
    }
}

}  // namespace
