#include "core/barcodes/SymbologyInfo.h"
#include "core/editing/LabelEditing.h"
#include "rendering/PrintedMeasure.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/controls/SurfaceEditing.h"
#include "ui/controls/SurfaceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

template <class T>
T* Add(ObjectList& list, int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto object = std::make_unique<T>();
    object->X = x;
    object->Y = y;
    object->Width = w;
    object->Height = h;
    T* raw = object.get();
    list.emplace_back(std::move(object));
    return raw;
}

// Zoom 8: six pixels are 198.4 µm.
constexpr double Zoom8 = 8 * PixelsPerMillimetre / 1000.0;

struct SnapFixture {
    LabelDocument Document;
    RectangleObject* Moved = nullptr;

    SnapFixture()
    {
        Document.Setup.Width = 100000;
        Document.Setup.Height = 50000;
        Moved = Add<RectangleObject>(Document.Objects, 10000, 10000, 8000, 8000);
    }
    SnapContext Context(SnapMode mode = SnapMode::Objects) const { return {&Document, Zoom8, mode}; }
    QPointF Move(double dx, double dy, Guides& guides, bool free = false, SnapMode mode = SnapMode::Objects) const
    {
        return SurfaceEditing::SnapMove(Context(mode), SurfaceGeometry::ObjectBounds(*Moved), {Moved}, {dx, dy}, free,
                                        guides);
    }
};

}  // namespace

TEST(SurfaceSnapping, MovesSnapToOtherObjectsElseTheQuarterMillimetre)
{
    struct Case {
        const char* name;
        std::vector<QRectF> others;  // boxes of other rectangles, in document order
        bool hideFirst;
        double dx;
        double expectedDx;
        std::optional<double> guide;
    };
    const Case cases[] = {
        {"left edge 150 µm from a centre line snaps onto it",
         {{20000, 30000, 20000, 5000}},
         false,
         19850,
         20000,
         30000},
        {"seven pixels away lands on the 250 µm raster", {{20000, 30000, 20000, 5000}}, false, 19768, 19750, {}},
        {"equal distance: the later object wins",
         {{28900, 30000, 1000, 5000}, {30100, 30000, 1000, 5000}},
         false,
         20000,
         20100,
         30100},
        {"a hidden object is no target", {{20000, 30000, 20000, 5000}}, true, 19850, 19750, {}},
        {"never to itself: 130 µm stays off its own edge", {}, false, 130, 250, {}},
        {"the label's edge", {}, false, -9900, -10000, 0.0},
    };
    for (const Case& c : cases) {
        SnapFixture f;
        bool first = true;
        for (const QRectF& r : c.others) {
            auto* other = Add<RectangleObject>(f.Document.Objects, r.x(), r.y(), r.width(), r.height());
            if (first && c.hideFirst) other->Visible = false;
            first = false;
        }
        Guides guides;
        const QPointF d = f.Move(c.dx, 0, guides);
        EXPECT_DOUBLE_EQ(d.x(), c.expectedDx) << c.name;
        EXPECT_EQ(guides.X, c.guide) << c.name;
    }
}

TEST(SurfaceSnapping, MarginsAndGroupChildrenAsTargets)
{
    SnapFixture f;
    f.Document.Setup.Margins = Margins(4000, 4000, 4000, 4000);
    Guides guides;
    EXPECT_DOUBLE_EQ(f.Move(-5900, 0, guides).x(), -6000) << "onto the left margin";
    EXPECT_EQ(guides.X, 4000.0);

    // A dragged group leaves out its children; a group that is not dragged is one box.
    SnapFixture g;
    auto group = std::make_unique<GroupObject>();
    auto* child = Add<RectangleObject>(group->Children, 40000, 10000, 2000, 2000);
    Add<RectangleObject>(group->Children, 60000, 10000, 2000, 2000);
    GroupObject* raw = group.get();
    g.Document.Objects.emplace_back(std::move(group));
    LabelEditing::UpdateGroupBounds(g.Document.Objects);
    const SnapLines lines = SurfaceEditing::AlignmentLines(g.Document, {raw});
    EXPECT_EQ(std::count(lines.X.begin(), lines.X.end(), 40000.0), 0) << "child of the dragged group";
    const SnapLines others = SurfaceEditing::AlignmentLines(g.Document, {g.Moved});
    EXPECT_EQ(std::count(others.X.begin(), others.X.end(), 51000.0), 1) << "the group's centre line";
    EXPECT_EQ(std::count(others.X.begin(), others.X.end(), 41000.0), 0) << "not a child's own centre";
    (void)child;
}

TEST(SurfaceSnapping, GridAndFreeSteps)
{
    SnapFixture f;
    f.Document.Style.GridSpacing = 100;
    Guides guides;
    EXPECT_DOUBLE_EQ(f.Move(1234, 0, guides, false, SnapMode::Grid).x(), 1250) << "100 counts as 250";
    struct Case {
        const char* name;
        double dx;
        double expected;
    };
    const Case moves[] = {
        {"1234.4", 1234.4, 1230}, {"1235 ties to even", 1235, 1240}, {"1225 ties to even", 1225, 1220}};
    for (const Case& c : moves) {
        EXPECT_DOUBLE_EQ(f.Move(c.dx, 0, guides, false, SnapMode::None).x(), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(f.Move(c.dx, 0, guides, true, SnapMode::Objects).x(), c.expected) << c.name << " with Alt";
    }
    const Case values[] = {{"10015", 10015, 10020}, {"10025", 10025, 10020}};
    for (const Case& c : values)
        EXPECT_DOUBLE_EQ(SurfaceEditing::SnapValue(f.Context(SnapMode::None), c.dx, true, false, {}, guides),
                         c.expected)
            << c.name;
}

TEST(SurfaceResize, EdgesFollowWithAMinimumAndTheAnchorStaysInPlace)
{
    struct Case {
        const char* name;
        ObjectKind kind;
        AnchorPoint anchor;
        int32_t handle;
        QPointF delta;
        QRect expected;  // X, Y, Width, Height
    };
    const Case cases[] = {
        {"right handle past the left edge stops at 500",
         ObjectKind::Rectangle,
         AnchorPoint::TopLeft,
         3,
         {-30000, 0},
         {10000, 10000, 500, 10000}},
        {"left handle keeps the right edge",
         ObjectKind::Rectangle,
         AnchorPoint::TopLeft,
         7,
         {4000, 0},
         {14000, 10000, 16000, 10000}},
        {"centred anchor follows the right edge by half",
         ObjectKind::Rectangle,
         AnchorPoint::MiddleCenter,
         3,
         {2000, 0},
         {21000, 15000, 22000, 10000}},
        {"proportional image by its corner",
         ObjectKind::Image,
         AnchorPoint::TopLeft,
         4,
         {10000, -7000},
         {10000, 10000, 30000, 15000}},
        {"proportional image by its top-left corner",
         ObjectKind::Image,
         AnchorPoint::TopLeft,
         0,
         {-10000, 0},
         {0, 5000, 30000, 15000}},
        {"proportional image by an edge is free",
         ObjectKind::Image,
         AnchorPoint::TopLeft,
         5,
         {0, 5000},
         {10000, 10000, 20000, 15000}},
    };
    for (const Case& c : cases) {
        LabelDocument document;
        LabelObject* object = nullptr;
        if (c.kind == ObjectKind::Image)
            object = Add<ImageObject>(document.Objects, 0, 0, 20000, 10000);
        else
            object = Add<RectangleObject>(document.Objects, 0, 0, 20000, 10000);
        object->Anchor = c.anchor;
        const auto f = SurfaceGeometry::AnchorFactors(c.anchor);
        object->X = static_cast<int32_t>(10000 + f.Horizontal * 20000);
        object->Y = static_cast<int32_t>(10000 + f.Vertical * 10000);
        const ResizeStart start = SurfaceEditing::BeginResize(*object, c.handle);
        Guides guides;
        SurfaceEditing::Resize({&document, Zoom8, SnapMode::Objects}, *object, start, c.delta, true, guides);
        EXPECT_EQ(QRect(object->X, object->Y, object->Width, object->Height), c.expected) << c.name;
    }
}

TEST(SurfaceResize, BarcodesResizeInWholeDotsBarHeightOrRows)
{
    struct Case {
        const char* name;
        Symbology symbology;
        int32_t handle;
        double widthFactor;  // new width as a share of the old one
        double heightDelta;  // µm added at the bottom
        int32_t module;
        int32_t barHeight;
        int32_t rowHeight;
    };
    const Case cases[] = {
        {"1.5 times wider: 3 dots", Symbology::Code128, 3, 1.5, 0, 375, 10000, 0},
        {"0.2 times: 1 dot", Symbology::Code128, 3, 0.2, 0, 125, 10000, 0},
        {"left handle: 3 dots, right edge kept", Symbology::Code128, 7, 1.5, 0, 375, 10000, 0},
        {"bottom adds to the bar height", Symbology::Code128, 5, 1, 12000, 250, 22000, 0},
        {"bar height never below 500", Symbology::Code128, 5, 1, -40000, 250, 500, 0},
        {"PDF417 rows double", Symbology::Pdf417, 5, 1, -1, 250, 10000, 6},
        {"MicroPDF417 rows double", Symbology::MicroPdf417, 5, 1, -1, 250, 10000, 4},
        {"QR by its right handle scales the module", Symbology::QrCode, 3, 2, 0, 500, 10000, 0},
        {"QR by its bottom handle too", Symbology::QrCode, 5, 1, -2, 500, 10000, 0},
    };
    for (const Case& c : cases) {
        LabelDocument document;
        auto* barcode = Add<BarcodeObject>(document.Objects, 20000, 10000, 0, 0);
        barcode->Symbology = c.symbology;
        barcode->Source = ValueSource::Fixed(SymbologyInfo::Get(c.symbology).Sample);
        LabelEditing::SyncStoredSizes(document, Rendering::PrintedMeasure());
        const QRectF before = SurfaceGeometry::ObjectBounds(*barcode);
        const ResizeStart start = SurfaceEditing::BeginResize(*barcode, c.handle);
        // -1 and -2 ask for twice the height.
        const double dy = c.heightDelta < 0 && c.heightDelta > -3 ? before.height() : c.heightDelta;
        const double dx = (c.widthFactor - 1) * before.width() * (c.handle == 7 ? -1 : 1);
        Guides guides;
        SurfaceEditing::Resize({&document, Zoom8, SnapMode::None}, *barcode, start, {dx, dy}, false, guides);
        EXPECT_EQ(barcode->XDimension, c.module) << c.name;
        EXPECT_EQ(barcode->BarHeight, c.barHeight) << c.name;
        if (c.rowHeight) {
            EXPECT_EQ(barcode->RowHeight, c.rowHeight) << c.name;
        }
        EXPECT_EQ(SurfaceDrawing::MeasureBarcode(*barcode, document), (Measured{barcode->Width, barcode->Height}))
            << c.name << ": the box is the measured barcode";
        const QRectF after = SurfaceGeometry::ObjectBounds(*barcode);
        if (c.handle == 7) {
            EXPECT_DOUBLE_EQ(after.right(), before.right()) << c.name;
        } else {
            EXPECT_DOUBLE_EQ(after.left(), before.left()) << c.name;
        }
        EXPECT_DOUBLE_EQ(after.top(), before.top()) << c.name;
    }
}

TEST(SurfaceTurning, QuarterTurnsPullAndShiftSteps)
{
    RectangleObject o;
    o.X = 10000;
    o.Y = 10000;
    const auto towards = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return QPointF(o.X + 5000 * std::sin(a), o.Y - 5000 * std::cos(a));
    };
    struct Case {
        const char* name;
        double pointer;
        bool free;
        bool step;
        int32_t expected;
    };
    const Case cases[] = {
        {"5 degrees past a quarter snaps", 95, false, false, 90},
        {"9 degrees does not", 99, false, false, 99},
        {"near 0 from below 360", 355, false, false, 0},
        {"Alt never snaps", 95, true, false, 95},
        {"Shift steps by 15", 37, false, true, 30},
        {"Shift: 352.6 gives 0", 352.6, false, true, 0},
        {"straight above is 0", 0.0, true, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceEditing::RotationTowards(o, towards(c.pointer), c.free, c.step), c.expected) << c.name;
}

TEST(SurfaceLineEnds, EndsMoveWithAMinimumLength)
{
    struct Case {
        const char* name;
        int32_t end;
        QPointF pointer;
        QRect expected;  // X, Y, Width, Rotation
    };
    // A horizontal line from (10000, 10000) to (30000, 10000).
    const Case cases[] = {
        {"end dragged down", 1, {10000, 30000}, {10000, 10000, 20000, 90}},
        {"end back near the start is 500 long towards the pointer", 1, {10000, 10100}, {10000, 10000, 500, 90}},
        {"end onto the start points right", 1, {10000, 10000}, {10000, 10000, 500, 0}},
        {"start dragged past the end turns it round", 0, {40000, 10000}, {40000, 10000, 10000, 180}},
        {"start onto the end", 0, {30000, 10000}, {30500, 10000, 500, 180}},
    };
    for (const Case& c : cases) {
        LabelDocument document;
        auto* line = Add<LineObject>(document.Objects, 10000, 10000, 20000, 0);
        const auto [start, end] = SurfaceGeometry::LineEnds(*line);
        Guides guides;
        SurfaceEditing::MoveLineEnd({&document, Zoom8, SnapMode::None}, *line, c.end, c.end == 0 ? end : start,
                                    c.pointer, false, false, guides);
        EXPECT_EQ(QRect(line->X, line->Y, line->Width, line->Rotation), c.expected) << c.name;
        if (c.end == 0) {
            const auto [s, e] = SurfaceGeometry::LineEnds(*line);
            EXPECT_NEAR(e.x(), 30000, 1) << c.name << ": the end stays";
        }
    }
}

TEST(SurfaceNudge, MovesOrGrowsOnlyWhatMay)
{
    LabelDocument document;
    auto* locked = Add<RectangleObject>(document.Objects, 1000, 1000, 5000, 5000);
    locked->Locked = true;
    auto* rect = Add<RectangleObject>(document.Objects, 1000, 1000, 1200, 5000);
    auto* line = Add<LineObject>(document.Objects, 1000, 1000, 25000, 0);
    auto* text = Add<TextObject>(document.Objects, 1000, 1000, 3000, 3000);
    const std::vector<LabelObject*> all{locked, rect, line, text};

    SurfaceEditing::Nudge(all, 1000, 0, false);
    EXPECT_EQ(locked->X, 1000);
    EXPECT_EQ(rect->X, 2000);
    EXPECT_EQ(text->X, 2000);

    SurfaceEditing::Nudge(all, -1000, 0, true);
    EXPECT_EQ(rect->Width, 500) << "not 200";
    EXPECT_EQ(line->Width, 24000);
    EXPECT_EQ(text->Width, 3000) << "text has no size of its own";
    EXPECT_EQ(locked->Width, 5000);
    EXPECT_EQ(rect->X, 2000) << "the anchor stays";
}
