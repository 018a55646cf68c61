#include "RenderSupport.h"

#include "core/barcodes/MonoConversion.h"
#include "rendering/RenderingSteps.h"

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

// Lines and square-cornered rectangles are set as bars, not drawn: their dots and places are
// those of the drawing turned as the renderer turns it and made black and white at half grey.
TEST(RenderShapes, BarsAreTheDotsOfTheDrawing)
{
    struct Case {
        const char* name;
        int32_t w, h, outline;  // micrometres
        FillStyle fill;
    };
    const Case rectangles[] = {
        {"thin frame", 99060, 150368, 500, FillStyle::None},
        {"odd outline", 20000, 12000, 375, FillStyle::Clear},
        {"thick frame", 9000, 7000, 2100, FillStyle::None},
        {"sides just apart", 5000, 40000, 2300, FillStyle::None},
        {"solid", 33333, 777, 500, FillStyle::Solid},
        {"one dot frame", 3000, 3000, 10, FillStyle::Percent50},
        {"sides that meet", 4000, 4000, 2000, FillStyle::None},
    };
    const AnchorPoint anchors[] = {AnchorPoint::TopLeft, AnchorPoint::MiddleCenter, AnchorPoint::BottomRight};
    for (const int32_t dpi : {203, 300}) {
        for (const int32_t rotation : {0, 90, 180, 270, -90}) {
            for (const AnchorPoint anchor : anchors) {
                std::vector<std::pair<std::string, std::unique_ptr<LabelObject>>> shapes;
                for (const Case& c : rectangles) {
                    auto r = std::make_unique<RectangleObject>();
                    r->Width = c.w;
                    r->Height = c.h;
                    r->OutlineThickness = c.outline;
                    r->Fill = c.fill;
                    shapes.emplace_back(c.name, std::move(r));
                }
                for (const int32_t thickness : {0, 300, 1000, 1250}) {
                    auto line = std::make_unique<LineObject>();
                    line->Width = 45678;
                    line->Thickness = thickness;
                    shapes.emplace_back("line " + std::to_string(thickness), std::move(line));
                }
                for (auto& [name, shape] : shapes) {
                    shape->X = shape->Y = 2 * Inside;  // the largest turned about its far corner stays on the label
                    shape->Rotation = rotation;
                    shape->Anchor = anchor;
                    const std::string what = name + " at " + std::to_string(dpi) + " dpi turned "
                        + std::to_string(rotation) + " anchored " + EnumName(anchor).toStdString();
                    const auto r = RenderObject(*shape, std::nullopt, dpi);
                    ASSERT_TRUE(r.Graphic) << what;

                    const auto turned = TarelBarcode::Rendering::Steps::Rotate(
                        TarelBarcode::Rendering::Steps::DrawShape(*shape, dpi), *shape);
                    const QImage& d = turned.Drawing;
                    const ColourPixels pixels{d.width(), d.height(), static_cast<int32_t>(d.bytesPerLine()),
                                              d.constBits(), ChannelOrder::Bgra};
                    const auto drawn = MonoConversion::ToMono(pixels, DitheringMode::Threshold, 128, 0, 0, false);
                    ASSERT_TRUE(drawn) << what;
                    EXPECT_EQ(r.Bitmap(), *drawn) << what;
                    // A line's place across its thickness is the printer bars' own, not the drawing's.
                    const bool upright = rotation % 180 != 0;
                    if (shape->Kind() != ObjectKind::Line || upright) {
                        EXPECT_EQ(r.Graphic->OffsetY, turned.OffsetY) << what;
                    }
                    if (shape->Kind() != ObjectKind::Line || !upright) {
                        EXPECT_EQ(r.Graphic->OffsetX, turned.OffsetX) << what;
                    }
                }
            }
        }
    }
}

}  // namespace
