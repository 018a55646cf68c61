#include "ui/controls/DesignSurface.h"
#include "ui/controls/SurfaceGeometry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

LabelDocument Label(int32_t width = 100000, int32_t height = 50000)
{
    LabelDocument document;
    document.Setup.Width = width;
    document.Setup.Height = height;
    return document;
}

template <class T>
T* Add(LabelDocument& document, int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto object = std::make_unique<T>();
    object->X = x;
    object->Y = y;
    object->Width = w;
    object->Height = h;
    T* raw = object.get();
    document.Objects.emplace_back(std::move(object));
    return raw;
}

void ExpectNear(QPointF actual, QPointF expected, const char* name, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << name;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << name;
}

void ExpectRect(const QRectF& actual, const QRectF& expected, const char* name, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << name;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << name;
    EXPECT_NEAR(actual.width(), expected.width(), tolerance) << name;
    EXPECT_NEAR(actual.height(), expected.height(), tolerance) << name;
}

}  // namespace

TEST(SurfaceView, EachRotationTurnsTheLabelClockwiseAndScreenAndModelRoundTrip)
{
    const LabelDocument document = Label();
    struct Case {
        const char* name;
        int32_t rotation;
        QPointF model;
        QPointF view;
        QSizeF viewSize;
    };
    const Case cases[] = {
        {"no turn", 0, {10000, 5000}, {10000, 5000}, {100000, 50000}},
        {"quarter: origin lands top-right", 1, {0, 0}, {50000, 0}, {50000, 100000}},
        {"quarter", 1, {10000, 5000}, {45000, 10000}, {50000, 100000}},
        {"half", 2, {10000, 5000}, {90000, 45000}, {100000, 50000}},
        {"three quarters", 3, {10000, 5000}, {5000, 90000}, {50000, 100000}},
    };
    for (const Case& c : cases) {
        for (const double zoom : {0.25, 1.0, 2.7, 8.0}) {
            const SurfaceView view = SurfaceView::Of(&document, zoom, QPointF(13, -7), c.rotation);
            ExpectNear(view.RotationMatrix().map(c.model), c.view, c.name);
            EXPECT_EQ(view.ViewSize(), c.viewSize) << c.name;
            const double s = zoom * PixelsPerMillimetre / 1000.0;
            ExpectNear(view.ToScreen(c.model.x(), c.model.y()),
                       QPointF(22 + 13 + s * c.view.x(), 22 - 7 + s * c.view.y()), c.name, 1e-9);
            ExpectNear(view.ToModel(view.ToScreen(c.model.x(), c.model.y())), c.model, c.name, 1e-6);
            ExpectNear(view.ScreenToView(view.ViewToScreen(c.view.x(), c.view.y())), c.view, c.name, 1e-6);
        }
    }
}

TEST(SurfaceView, ScreenDeltaFollowsTheViewRotation)
{
    const LabelDocument document = Label();
    struct Case {
        const char* name;
        int32_t rotation;
        QPointF expected;  // model delta of 10 px to the right at zoom 1
    };
    const double um = 10 / (PixelsPerMillimetre / 1000.0);
    const Case cases[] = {{"0", 0, {um, 0}}, {"1", 1, {0, -um}}, {"2", 2, {-um, 0}}, {"3", 3, {0, um}}};
    for (const Case& c : cases)
        ExpectNear(SurfaceView::Of(&document, 1.0, {}, c.rotation).ScreenToModelDelta(QPointF(10, 0)), c.expected,
                   c.name, 1e-6);
}

TEST(SurfaceView, FitCentresTheRectBeyondTheRulersOnAZoomStep)
{
    const Fit fit = FitRect(QSizeF(800, 600), QRectF(0, 0, 100000, 50000), 40);
    EXPECT_DOUBLE_EQ(fit.Zoom, 1.95);
    const double s = 1.95 * PixelsPerMillimetre / 1000.0;
    EXPECT_NEAR(fit.PanOffset.x(), (778 - s * 100000) / 2, 1e-9);
    EXPECT_NEAR(fit.PanOffset.y(), (578 - s * 50000) / 2, 1e-9);

    // A sliver is zoomed as if 0.5 mm wide, and the zoom stays within its limits.
    const Fit thin = FitRect(QSizeF(800, 600), QRectF(1000, 1000, 200, 200), 60);
    EXPECT_DOUBLE_EQ(thin.Zoom, 8.0);
    EXPECT_DOUBLE_EQ(FitRect(QSizeF(800, 600), QRectF(0, 0, 5000000, 5000000), 40).Zoom, 0.25);
}

TEST(DesignSurface, PropertiesAreCoercedAndFitWaitsForRoom)
{
    LabelDocument document = Label();
    DesignSurface surface;
    surface.show();
    surface.SetZoom(0.1);
    EXPECT_EQ(surface.Zoom(), 0.25);
    surface.SetZoom(20);
    EXPECT_EQ(surface.Zoom(), 8.0);
    surface.SetViewRotation(5);
    EXPECT_EQ(surface.ViewRotation(), 1);
    surface.SetViewRotation(-1);
    EXPECT_EQ(surface.ViewRotation(), 3);
    surface.SetViewRotation(0);

    surface.resize(40, 300);
    QSignalSpy selection(&surface, &DesignSurface::SelectionChanged);
    surface.SetDocument(&document);
    EXPECT_EQ(selection.count(), 1) << "a new document announces the empty selection";
    EXPECT_EQ(surface.Zoom(), 8.0) << "too narrow to fit";
    surface.resize(800, 600);
    EXPECT_DOUBLE_EQ(surface.Zoom(), 1.95);
    const QPointF corner = surface.ToScreen(0, 0);
    const QPointF far = surface.ToScreen(100000, 50000);
    EXPECT_NEAR((corner.x() - 22) + (800 - far.x()), 2 * (corner.x() - 22), 1e-6) << "centred across";
    EXPECT_NEAR((corner.y() - 22) + (600 - far.y()), 2 * (corner.y() - 22), 1e-6) << "centred down";
}

TEST(DesignSurface, ZoomToObjectsUsesTheSelectionElseTheVisibleObjects)
{
    LabelDocument document = Label();
    auto* small = Add<RectangleObject>(document, 10000, 10000, 10000, 5000);
    auto* hidden = Add<RectangleObject>(document, 80000, 40000, 10000, 5000);
    hidden->Visible = false;
    DesignSurface surface;
    surface.show();
    surface.resize(800, 600);
    surface.SetDocument(&document);

    surface.ZoomToObjects();
    const Fit expected = FitRect(QSizeF(800, 600), QRectF(10000, 10000, 10000, 5000), 60);
    EXPECT_DOUBLE_EQ(surface.Zoom(), expected.Zoom) << "the hidden object is left out";
    ExpectNear(surface.PanOffset(), expected.PanOffset, "pan");

    surface.Select({hidden});
    surface.ZoomToObjects();
    EXPECT_DOUBLE_EQ(surface.Zoom(), FitRect(QSizeF(800, 600), QRectF(80000, 40000, 10000, 5000), 60).Zoom);

    small->Visible = false;
    surface.Select({});
    surface.ZoomToObjects();
    EXPECT_DOUBLE_EQ(surface.Zoom(), 1.95) << "nothing to show fits the label";
}

TEST(SurfaceGeometry, ObjectBoundsAtQuarterTurnsAndOtherAngles)
{
    struct Case {
        const char* name;
        AnchorPoint anchor;
        int32_t rotation;
        int32_t width;
        int32_t height;
        QRectF expected;
    };
    const double d = std::sqrt(2.0) / 2;
    const Case cases[] = {
        {"top-left anchor", AnchorPoint::TopLeft, 0, 20000, 10000, {50000, 20000, 20000, 10000}},
        {"centred anchor", AnchorPoint::MiddleCenter, 0, 20000, 10000, {40000, 15000, 20000, 10000}},
        {"bottom-right anchor", AnchorPoint::BottomRight, 0, 20000, 10000, {30000, 10000, 20000, 10000}},
        {"quarter turn about the corner", AnchorPoint::TopLeft, 90, 20000, 10000, {40000, 20000, 10000, 20000}},
        {"half turn", AnchorPoint::TopLeft, 180, 20000, 10000, {30000, 10000, 20000, 10000}},
        {"three quarters", AnchorPoint::TopLeft, 270, 20000, 10000, {50000, 0, 10000, 20000}},
        {"negative quarter", AnchorPoint::TopLeft, -90, 20000, 10000, {50000, 0, 10000, 20000}},
        {"45 degrees about the centre",
         AnchorPoint::MiddleCenter,
         45,
         20000,
         20000,
         {50000 - 20000 * d, 20000 - 20000 * d, 40000 * d, 40000 * d}},
        {"zero size is one micrometre", AnchorPoint::TopLeft, 0, 0, 0, {50000, 20000, 1, 1}},
    };
    for (const Case& c : cases) {
        RectangleObject r;
        r.X = 50000;
        r.Y = 20000;
        r.Width = c.width;
        r.Height = c.height;
        r.Anchor = c.anchor;
        r.Rotation = c.rotation;
        ExpectRect(SurfaceGeometry::ObjectBounds(r), c.expected, c.name, 1e-4);
    }

    LineObject line;
    line.X = 1000;
    line.Y = 2000;
    line.Width = 10000;
    line.Rotation = 90;
    line.Thickness = 400;
    // Flat ends: the thickness lies across the line, not past its ends.
    ExpectRect(SurfaceGeometry::ObjectBounds(line), QRectF(800, 2000, 400, 10000), "line down", 1e-6);
}

TEST(SurfaceGeometry, HitTestFindsTheFrontMostVisibleObject)
{
    const double tol = 100;
    struct Case {
        const char* name;
        QPointF point;
        const char* expected;  // object name, or "" for none
    };
    LabelDocument document = Label();
    auto* back = Add<RectangleObject>(document, 10000, 10000, 30000, 20000);
    back->Name = QStringLiteral("back");
    back->Fill = FillStyle::Solid;
    auto* hollow = Add<EllipseObject>(document, 20000, 15000, 10000, 10000);
    hollow->Name = QStringLiteral("hollow");
    hollow->OutlineThickness = 500;
    auto* disc = Add<EllipseObject>(document, 30000, 35000, 10000, 6000);
    disc->Name = QStringLiteral("disc");
    disc->Fill = FillStyle::Solid;
    auto* thick = Add<RectangleObject>(document, 60000, 5000, 2000, 2000);
    thick->Name = QStringLiteral("thick");
    thick->OutlineThickness = 1500;
    auto* line = Add<LineObject>(document, 50000, 40000, 20000, 0);
    line->Name = QStringLiteral("line");
    line->Thickness = 1000;
    auto* dot = Add<LineObject>(document, 90000, 40000, 0, 0);
    dot->Name = QStringLiteral("dot");
    auto group = std::make_unique<GroupObject>();
    group->Name = QStringLiteral("group");
    auto a = std::make_unique<RectangleObject>();
    a->X = 70000, a->Y = 10000, a->Width = 2000, a->Height = 2000, a->Fill = FillStyle::Solid;
    auto b = std::make_unique<RectangleObject>();
    b->X = 80000, b->Y = 10000, b->Width = 2000, b->Height = 2000, b->Fill = FillStyle::Solid;
    auto c = std::make_unique<RectangleObject>();
    c->X = 75000, c->Y = 20000, c->Width = 2000, c->Height = 2000, c->Fill = FillStyle::Solid, c->Visible = false;
    group->Children.emplace_back(std::move(a));
    group->Children.emplace_back(std::move(b));
    group->Children.emplace_back(std::move(c));
    group->X = 70000, group->Y = 10000, group->Width = 12000, group->Height = 12000;
    document.Objects.emplace_back(std::move(group));
    auto* ghost = Add<RectangleObject>(document, 10000, 10000, 5000, 5000);
    ghost->Name = QStringLiteral("ghost");
    ghost->Fill = FillStyle::Solid;
    ghost->Visible = false;

    const Case cases[] = {
        {"hidden object in front lets the visible one through", {12000, 12000}, "back"},
        {"hollow ellipse's middle shows what lies behind", {25000, 20000}, "back"},
        {"hollow ellipse's outline band", {20200, 20000}, "hollow"},
        {"within tolerance outside the outline", {19950, 20000}, "hollow"},
        {"hollow ellipse's curve away from its box's sides", {21600, 16600}, "hollow"},
        {"empty corner of the hollow ellipse's box", {20300, 15300}, "back"},
        {"filled ellipse inside its curve", {35000, 38000}, "disc"},
        {"empty corner of the filled ellipse's box", {30300, 35300}, ""},
        {"thick outline leaves no inside", {61000, 6000}, "thick"},
        {"on the line", {60000, 40400}, "line"},
        {"beside the line, beyond half its thickness and the tolerance", {60000, 40700}, ""},
        {"just beyond the line's end", {70550, 40000}, "line"},
        {"far beyond the line's end", {71000, 40000}, ""},
        {"zero-length line near its start", {90200, 40000}, "dot"},
        {"group child", {81000, 11000}, "group"},
        {"gap between group children", {76000, 11000}, ""},
        {"where only a hidden child lies", {76000, 21000}, ""},
        {"empty paper", {5000, 45000}, ""},
    };
    for (const Case& k : cases) {
        const LabelObject* hit = SurfaceGeometry::HitTest(&document, k.point, tol);
        EXPECT_EQ(hit ? hit->Name.toStdString() : std::string(), std::string(k.expected)) << k.name;
    }
    EXPECT_EQ(SurfaceGeometry::HitTest(nullptr, {12000, 12000}, tol), nullptr);
    EXPECT_NEAR(SurfaceGeometry::HitTolerance(PixelsPerMillimetre / 1000.0, false), 1058.3, 0.1);
    EXPECT_NEAR(SurfaceGeometry::HitTolerance(8 * PixelsPerMillimetre / 1000.0, true), 3 * 1058.3 / 8, 0.1);
}

TEST(SurfaceGeometry, HandleRectsCentreOnTheCornersAndEdgeMiddles)
{
    const QRectF r(100, 50, 80, 40);
    const QPointF centres[8] = {{100, 50}, {140, 50}, {180, 50}, {180, 70}, {180, 90}, {140, 90}, {100, 90}, {100, 70}};
    for (const bool touch : {false, true}) {
        const auto rects = SurfaceGeometry::HandleRects(r, touch);
        for (int i = 0; i < 8; ++i) {
            ExpectNear(rects[i].center(), centres[i], "centre");
            EXPECT_EQ(rects[i].width(), touch ? 22 : 7);
        }
        ExpectNear(SurfaceGeometry::RotateHandle(r, touch), QPointF(140, touch ? -2 : 16), "rotate knob");
    }
}

TEST(SurfaceGeometry, PressFindsRotateLineEndAndResizeHandlesInTheObjectsOrientation)
{
    LabelDocument document = Label();
    auto* rect = Add<RectangleObject>(document, 20000, 10000, 20000, 10000);
    auto* line = Add<LineObject>(document, 50000, 30000, 20000, 0);
    struct Case {
        const char* name;
        int32_t viewRotation;
        LabelObject* object;
        bool locked;
        int32_t rotation;
        int32_t screenHandle;  // -1 rotate knob, -2 line start, -3 line end
        HandleHit expected;
    };
    const Case cases[] = {
        {"top-left", 0, rect, false, 0, 0, {HandleKind::Resize, 0}},
        {"bottom", 0, rect, false, 0, 5, {HandleKind::Resize, 5}},
        {"screen top-right in a quarter-turned view is the object's top-left",
         1,
         rect,
         false,
         0,
         2,
         {HandleKind::Resize, 0}},
        {"half-turned view", 2, rect, false, 0, 4, {HandleKind::Resize, 0}},
        {"rotate knob", 0, rect, false, 0, -1, {HandleKind::Rotate, 0}},
        {"turned object keeps its knob", 0, rect, false, 90, -1, {HandleKind::Rotate, 0}},
        {"turned object has no resize handles", 0, rect, false, 90, 0, {}},
        {"locked object has no knob", 0, rect, true, 0, -1, {}},
        {"locked object has no resize handles", 0, rect, true, 0, 4, {}},
        {"line start", 0, line, false, 0, -2, {HandleKind::LineEnd, 0}},
        {"line end", 3, line, false, 0, -3, {HandleKind::LineEnd, 1}},
        {"locked line", 0, line, true, 0, -3, {}},
    };
    for (const Case& c : cases) {
        c.object->Locked = c.locked;
        c.object->Rotation = c.rotation;
        const SurfaceView view = SurfaceView::Of(&document, 1.5, QPointF(30, 30), c.viewRotation);
        const QRectF box = SurfaceGeometry::ScreenRect(*c.object, view);
        QPointF press;
        if (c.screenHandle >= 0)
            press = SurfaceGeometry::HandleRects(box, false)[c.screenHandle].center() + QPointF(2, -2);
        else if (c.screenHandle == -1)
            press = SurfaceGeometry::RotateHandle(box, false) + QPointF(7, 7);
        else {
            const auto [a, b] = SurfaceGeometry::LineEnds(*line);
            press = view.WorldMatrix().map(c.screenHandle == -2 ? a : b) + QPointF(6, -6);
        }
        const HandleHit hit = SurfaceGeometry::FindHandle({c.object}, view, press, false);
        EXPECT_EQ(hit.Kind, c.expected.Kind) << c.name;
        EXPECT_EQ(hit.Index, c.expected.Index) << c.name;
        c.object->Locked = false;
        c.object->Rotation = 0;
    }
}

TEST(SurfaceGeometry, ResizeAndRotateAllowanceByKind)
{
    BarcodeObject qr;
    qr.Symbology = Symbology::QrCode;
    BarcodeObject maxi;
    maxi.Symbology = Symbology::MaxiCode;
    TextObject text;
    GroupObject group;
    RectangleObject rect;
    LineObject line;
    EXPECT_TRUE(SurfaceGeometry::IsResizable(qr));
    EXPECT_FALSE(SurfaceGeometry::IsResizable(maxi));
    EXPECT_FALSE(SurfaceGeometry::IsResizable(text));
    EXPECT_FALSE(SurfaceGeometry::IsResizable(group));
    EXPECT_TRUE(SurfaceGeometry::IsResizable(line));
    rect.Rotation = 360;
    EXPECT_TRUE(SurfaceGeometry::IsResizable(rect));
    EXPECT_TRUE(SurfaceGeometry::CanRotateWithHandle({&text}));
    EXPECT_FALSE(SurfaceGeometry::CanRotateWithHandle({&line}));
    EXPECT_FALSE(SurfaceGeometry::CanRotateWithHandle({&group}));
    EXPECT_FALSE(SurfaceGeometry::CanRotateWithHandle({&text, &rect}));
}

TEST(SurfaceGeometry, RulerScaleFollowsZoomAndUnit)
{
    struct Case {
        const char* name;
        double zoom;
        LengthUnit unit;
        RulerScale expected;
    };
    const Case cases[] = {
        {"mm at zoom 1", 1.0, LengthUnit::Millimeter, {"mm", 2000, 10000, 1000, 5}},
        {"mm at zoom 1.5", 1.5, LengthUnit::Millimeter, {"mm", 1000, 10000, 1000, 5}},
        {"mm at zoom 0.25", 0.25, LengthUnit::Millimeter, {"mm", 5000, 50000, 1000, 5}},
        {"dots count as mm", 1.0, LengthUnit::Dot, {"mm", 2000, 10000, 1000, 5}},
        {"cm at zoom 0.25", 0.25, LengthUnit::Centimeter, {"cm", 5000, 50000, 10000, 1}},
        {"cm at zoom 2", 2.0, LengthUnit::Centimeter, {"cm", 1000, 10000, 10000, 5}},
        {"in at zoom 1", 1.0, LengthUnit::Inch, {"in", 25400.0 / 8, 25400, 25400, 4}},
        {"in at zoom 2", 2.0, LengthUnit::Inch, {"in", 25400.0 / 16, 25400, 25400, 8}},
        {"in at zoom 0.25", 0.25, LengthUnit::Inch, {"in", 25400.0 / 2, 50800, 25400, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(SurfaceGeometry::RulerScaleFor(c.zoom, c.unit), c.expected) << c.name;
}

TEST(DesignSurface, FitAndZoomToObjectsAtEachViewRotation)
{
    LabelDocument document = Label();
    auto* object = Add<RectangleObject>(document, 10000, 5000, 30000, 5000);
    DesignSurface surface;
    surface.show();
    surface.resize(800, 600);
    surface.SetDocument(&document);
    struct Case {
        int rotation;
        double fitZoom;
    };
    const Case cases[] = {{0, 1.95}, {1, 1.4}, {2, 1.95}, {3, 1.4}};
    for (const Case& c : cases) {
        surface.SetViewRotation(c.rotation);
        EXPECT_DOUBLE_EQ(surface.Zoom(), c.fitZoom) << c.rotation;
        // The label's shown corners sit symmetrically in the area beyond the rulers.
        const QRectF label = surface.View().ScreenBox(QRectF(0, 0, 100000, 50000));
        EXPECT_NEAR(label.left() - 22, 800 - label.right(), 1e-6) << c.rotation;
        EXPECT_NEAR(label.top() - 22, 600 - label.bottom(), 1e-6) << c.rotation;

        surface.Select({object});
        surface.ZoomToObjects();
        const QRectF shown = surface.View().RotationMatrix().mapRect(SurfaceGeometry::ObjectBounds(*object));
        const Fit expected = FitRect(QSizeF(800, 600), shown, 60);
        EXPECT_DOUBLE_EQ(surface.Zoom(), expected.Zoom) << c.rotation;
        const QRectF box = surface.View().ScreenBox(SurfaceGeometry::ObjectBounds(*object));
        EXPECT_NEAR(box.center().x(), (800 + 22) / 2.0, 1e-6) << c.rotation;
        EXPECT_NEAR(box.center().y(), (600 + 22) / 2.0, 1e-6) << c.rotation;
        surface.Select({});
    }
}
