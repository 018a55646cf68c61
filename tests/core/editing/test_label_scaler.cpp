/*
 * Checks how a label is resized, as a whole document and object by object, and what a newly
 * created object looks like. The document form turns the old and new label sizes into an x and a y
 * factor; positions and box sizes take the factor of their own axis, while strokes, corner radii
 * and fonts take the smaller one. Barcodes differ: the module is scaled first and the width is
 * derived from it. Lengths end up as 32-bit integers, so rounding, floors and saturation are part
 * of what is pinned down. The factory test at the end shares nothing with the scaling ones.
 */
#include "core/editing/LabelScaler.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/LabelLayout.h"

#include "EditingFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

std::unique_ptr<TextObject> Text(const QString& name, int32_t x, double points)
{
    auto t = std::make_unique<TextObject>();
    t->Name = name;
    t->X = x;
    t->Y = 20000;
    t->Width = 30000;
    t->Height = 5000;
    t->Font.SizePoints = points;
    return t;
}

}  // namespace

// The factors are 50000 / 100000 = 0.5 across and 50000 / 50000 = 1 down, so the axes can be told
// apart: X and Width halve, Y and Height stay, and what has no axis of its own follows 0.5.
TEST(LabelScaler, HalvingTheWidthUsesTheSmallerFactorForStrokesAndFonts)
{
    LabelDocument doc;
    doc.Setup.Width = 100000;
    doc.Setup.Height = 50000;
    doc.Setup.Margins = Margins(1000, 1000, 1000, 1000);
    doc.Objects.push_back(Text("Big", 20000, 10.0));
    doc.Objects.push_back(Text("Small", 20001, 6.0));
    auto rect = Rect("Caja", 10000, 10000, 40000, 20000);
    // Halving gives 100, but the expected value is 125, the floor for an outline.
    rect->OutlineThickness = 200;
    rect->CornerRadius = 1000;
    doc.Objects.push_back(std::move(rect));
    auto line = std::make_unique<LineObject>();
    line->Width = 30000;
    line->Thickness = 1000;
    line->Rotation = 90;
    doc.Objects.push_back(std::move(line));
    auto group = std::make_unique<GroupObject>();
    group->Width = 40000;
    // The child must be scaled with its group, and just once: X goes from 40000 to 20000 and the
    // font from 12 to 6 points.
    group->Children.push_back(Text("InGroup", 40000, 12.0));
    doc.Objects.push_back(std::move(group));

    LabelScaler::Scale(doc, 50000, 50000);

    EXPECT_EQ(doc.Setup.Width, 50000);
    EXPECT_EQ(doc.Setup.Height, 50000);
    EXPECT_EQ(doc.Setup.Margins, Margins(1000, 1000, 1000, 1000)) << "margins are not scaled";
    const auto* big = ObjectAs<TextObject>(doc.Objects[0].get());
    EXPECT_EQ(big->X, 10000);
    EXPECT_EQ(big->Y, 20000);
    EXPECT_EQ(big->Width, 15000);
    EXPECT_EQ(big->Height, 5000);
    EXPECT_DOUBLE_EQ(big->Font.SizePoints, 5.0);
    const auto* small = ObjectAs<TextObject>(doc.Objects[1].get());
    EXPECT_EQ(small->X, 10001) << "10000.5 rounds away from zero";
    EXPECT_DOUBLE_EQ(small->Font.SizePoints, 4.0) << "never below 4 points";
    const auto* r = ObjectAs<RectangleObject>(doc.Objects[2].get());
    EXPECT_EQ(r->OutlineThickness, 125);
    EXPECT_EQ(r->CornerRadius, 500);
    const auto* l = ObjectAs<LineObject>(doc.Objects[3].get());
    EXPECT_EQ(l->Width, 15000) << "a line's length follows the x factor whatever its angle";
    EXPECT_EQ(l->Thickness, 500);
    const auto* g = ObjectAs<GroupObject>(doc.Objects[4].get());
    EXPECT_EQ(g->Width, 20000);
    EXPECT_EQ(g->Children[0]->X, 20000);
    EXPECT_DOUBLE_EQ(ObjectAs<TextObject>(g->Children[0].get())->Font.SizePoints, 6.0);
}

// A size of zero or less gives no usable factor, and an old width of 0 can't be divided by. The
// object's box is compared as well as the label's width, so a resize that is abandoned halfway
// shows up.
TEST(LabelScaler, NothingHappensForInvalidOrUnchangedSizes)
{
    struct Case {
        const char* name;
        int32_t labelWidth, labelHeight, width, height;
    };
    const Case cases[] = {
        {"same size", 100000, 50000, 100000, 50000},
        {"zero width asked", 100000, 50000, 0, 50000},
        {"negative height asked", 100000, 50000, 50000, -1},
        {"label without width", 0, 50000, 50000, 50000},
    };
    for (const auto& c : cases) {
        LabelDocument doc;
        doc.Setup.Width = c.labelWidth;
        doc.Setup.Height = c.labelHeight;
        doc.Objects.push_back(Rect(10000, 10000, 10000, 10000));
        LabelScaler::Scale(doc, c.width, c.height);
        EXPECT_EQ(doc.Setup.Width, c.labelWidth) << c.name;
        EXPECT_EQ(LabelLayout::Bounds(*doc.Objects[0]), (Box{10000, 10000, 10000, 10000})) << c.name;
    }
}

TEST(LabelScaler, LengthsSaturateAtBothEnds)
{
    // Times 4 these come to about twice the limits of int32_t, and converting such a double
    // without a clamp is undefined behaviour in C++.
    auto r = Rect(std::numeric_limits<int32_t>::max() / 2 + 10, std::numeric_limits<int32_t>::min() / 2 - 10, 100, 100);
    LabelScaler::Scale(*r, 4.0, 4.0);
    EXPECT_EQ(r->X, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(r->Y, std::numeric_limits<int32_t>::min());

    // NaN can't be clamped by comparing, so it needs its own rule and becomes 0. Y keeps its 100,
    // which shows that a bad x factor doesn't spoil the other axis.
    auto nan = Rect(100, 100, 100, 100);
    LabelScaler::Scale(*nan, std::nan(""), 1.0);
    EXPECT_EQ(nan->X, 0);
    EXPECT_EQ(nan->Y, 100);

    // A font size stops at the largest one a label file reads back.
    auto text = Text("Texto", 0, 10.0);
    LabelScaler::Scale(*text, 1e7, 1e7);
    EXPECT_EQ(text->Font.SizePoints, FontRef::MaxPoints);
}

// The module takes the smaller factor and is held at 125 or more; the width then follows new
// module over old, so a raised module also widens the code. With 200 * 0.25 = 50 raised to 125,
// the width is 40000 * 125 / 200 = 25000 and not 10000. Linear bars follow the y factor; in the QR
// and PDF417 cases the height follows the module and BarHeight stays.
TEST(LabelScaler, Barcodes)
{
    struct Case {
        const char* name;
        Symbology symbology;
        ValueSource source;
        int32_t xDimension, width, height, barHeight, rowHeight;
        double sx, sy;
        int32_t expectedModule, expectedWidth, expectedHeight, expectedBar, expectedRow;
    };
    // In the last case there is no old module to divide by, so the width is 40000 * 2 = 80000
    // while the module goes from 0 to its floor. For the fixed Code 39, plain scaling would give
    // 20000 instead of 39500.
    const Case cases[] = {
        // Text below the bars keeps its height: 12500 - 10000 stays 2500.
        {"linear, half size", Symbology::Code128, ValueSource::Fixed("ABC"), 250, 40000, 12500, 10000, 0, 0.5, 0.5, 125,
         20000, 7500, 5000, 0},
        {"linear, width only: module and width by the smaller factor", Symbology::Code128, ValueSource::Fixed("ABC"),
         500, 40000, 12500, 10000, 0, 0.5, 1.0, 250, 20000, 12500, 10000, 0},
        {"module never below 125", Symbology::Code128, ValueSource::Fixed("ABC"), 200, 40000, 12500, 10000, 0, 0.25,
         0.25, 125, 25000, 5000, 2500, 0},
        {"two-dimensional: height follows the module", Symbology::QrCode, ValueSource::Fixed("X"), 400, 10000, 10000,
         10000, 0, 0.5, 2.0, 200, 5000, 5000, 10000, 0},
        {"stacked rows follow the module", Symbology::Pdf417, ValueSource::Fixed("X"), 500, 30000, 9000, 10000, 1500,
         2.0, 2.0, 1000, 60000, 18000, 10000, 3000},
        // Code 39 has a width known from its data: (3*3+6)*(3+2)+3+1 = 79 modules of 500.
        {"fixed Code 39 takes its known width", Symbology::Code39, ValueSource::Fixed("ABC"), 250, 10000, 12500, 10000,
         0, 2.0, 2.0, 500, 39500, 22500, 20000, 0},
        {"a variable's width can't be known", Symbology::Code39, ValueSource::Variable("Lote"), 250, 10000, 12500,
         10000, 0, 2.0, 2.0, 500, 20000, 22500, 20000, 0},
        {"old module of zero uses the factor itself", Symbology::Code128, ValueSource::Fixed("ABC"), 0, 40000, 12500,
         10000, 0, 2.0, 2.0, 125, 80000, 22500, 20000, 0},
    };
    for (const auto& c : cases) {
        BarcodeObject b;
        b.Symbology = c.symbology;
        b.Source = c.source;
        b.XDimension = c.xDimension;
        b.Width = c.width;
        b.Height = c.height;
        b.BarHeight = c.barHeight;
        b.RowHeight = c.rowHeight;
        LabelScaler::Scale(b, c.sx, c.sy);
        EXPECT_EQ(b.XDimension, c.expectedModule) << c.name;
        EXPECT_EQ(b.Width, c.expectedWidth) << c.name;
        EXPECT_EQ(b.Height, c.expectedHeight) << c.name;
        EXPECT_EQ(b.BarHeight, c.expectedBar) << c.name;
        EXPECT_EQ(b.RowHeight, c.expectedRow) << c.name;
    }
}

// The position is taken as given, negative Y included. Text and barcodes start with a box of 0 by
// 0, and a line has a length but no height, its thickness being a separate field.
TEST(ObjectFactory, CreatesEachKindWithItsTypicalSize)
{
    struct Case {
        NewObjectKind kind;
        ObjectKind expected;
        int32_t width, height;
    };
    // A value outside the enumeration, here 99, gives the same object as Inverse, so the caller
    // still gets something to work with and not a null pointer.
    const Case cases[] = {
        {NewObjectKind::Text, ObjectKind::Text, 0, 0},
        {NewObjectKind::Barcode, ObjectKind::Barcode, 0, 0},
        {NewObjectKind::Image, ObjectKind::Image, 20000, 20000},
        {NewObjectKind::Rectangle, ObjectKind::Rectangle, 25000, 12000},
        {NewObjectKind::Line, ObjectKind::Line, 25000, 0},
        {NewObjectKind::Ellipse, ObjectKind::Ellipse, 20000, 12000},
        {NewObjectKind::Inverse, ObjectKind::Inverse, 20000, 500},
        {static_cast<NewObjectKind>(99), ObjectKind::Inverse, 20000, 500},
    };
    for (const auto& c : cases) {
        const auto object = ObjectFactory::Create(c.kind, 1500, -2500, "Nuevo", "Hola");
        const std::string name = EnumName(c.kind).toStdString();
        EXPECT_EQ(object->Kind(), c.expected) << name;
        EXPECT_EQ(object->Name, "Nuevo") << name;
        EXPECT_EQ(object->X, 1500) << name;
        EXPECT_EQ(object->Y, -2500) << name;
        EXPECT_EQ(object->Width, c.width) << name;
        EXPECT_EQ(object->Height, c.height) << name;
    }

    const auto text = ObjectFactory::Create(NewObjectKind::Text, 0, 0, "T", "Hola");
    const auto* t = ObjectAs<TextObject>(text.get());
    EXPECT_EQ(t->Source, ValueSource::Fixed("Hola"));
    EXPECT_TRUE(t->Font.IsPrinterFont);
    EXPECT_EQ(t->Font.PrinterFontId, QString("0"));
    EXPECT_DOUBLE_EQ(t->Font.SizePoints, 12.0);

    const auto barcode = ObjectFactory::Create(NewObjectKind::Barcode, 0, 0, "B", "Hola");
    const auto* b = ObjectAs<BarcodeObject>(barcode.get());
    EXPECT_EQ(b->Source, ValueSource::Fixed("123456789012")) << "the text argument is not used";
    EXPECT_EQ(b->XDimension, 250);
    EXPECT_EQ(b->BarHeight, 10000);

    const auto image = ObjectFactory::Create(NewObjectKind::Image, 0, 0, "I");
    const auto* i = ObjectAs<ImageObject>(image.get());
    EXPECT_EQ(i->Dithering, DitheringMode::AutoThreshold);
    EXPECT_EQ(i->Threshold, 128);
    EXPECT_EQ(i->ResizeMode, ImageResizeMode::Proportional);

    const auto line = ObjectFactory::Create(NewObjectKind::Line, 0, 0, "L");
    const auto* l = ObjectAs<LineObject>(line.get());
    EXPECT_EQ(l->Thickness, 500);
    EXPECT_EQ(l->Style, StrokeStyle::Solid);
    EXPECT_EQ(l->Color, QString("#000000"));
}
