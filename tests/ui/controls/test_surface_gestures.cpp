/*
 * Drives a shown DesignSurface with synthetic mouse, key and wheel events and checks what they
 * leave in the label document, the selection, the view and the emitted signals. The fixture builds
 * a label with one solid rectangle for each test, puts the surface in a window and commits the
 * document to an undo history on each edit signal. Label lengths are micrometres and events are in
 * pixels, so the tests convert through the surface's current view instead of assuming a scale.
 * Tests also write to objects directly; those writes emit no edit signal, so the edit counts cover
 * gestures and key presses alone.
 */
#include "core/barcodes/SymbologyInfo.h"
#include "core/editing/LabelEditing.h"
#include "core/editing/UndoHistory.h"
#include "rendering/PrintedMeasure.h"
#include "ui/controls/DesignSurface.h"
#include "ui/controls/SurfaceDrawing.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

// The list owns the new object and the returned pointer only borrows it. The pointer is good until
// the object leaves the list, which an undo can cause, as the last test shows.
template <class T>
T* Add(ObjectList& list, int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto object = std::make_unique<T>();
    object->X = x;
    object->Y = y;
    object->Width = w;
    object->Height = h;
    // Taken before the move, because the unique_ptr is null afterwards.
    T* raw = object.get();
    list.emplace_back(std::move(object));
    return raw;
}

// Keys the surface leaves alone reach the window.
class Window : public QWidget {
public:
    std::vector<int> Keys;

protected:
    // The base handler is not called, so the event stays accepted and goes no further. Only the
    // key code is kept, without modifiers.
    void keyPressEvent(QKeyEvent* event) override { Keys.push_back(event->key()); }
};

// A shown surface in a window over a 100 × 50 mm label, with the host's undo history answering
// every DocumentEdited the way the main view does.
class Gestures : public ::testing::Test {
protected:
    // The order matters: the surface needs its final size and its document before it can fit the
    // view, and the history needs its baseline before the first commit can arrive.
    void SetUp() override
    {
        document.Setup.Width = 100000;
        document.Setup.Height = 50000;
        // Covers x 20000 to 40000 and y 10000 to 20000, so (30000, 15000), where many tests press,
        // is its centre.
        rect = Add<RectangleObject>(document.Objects, 20000, 10000, 20000, 10000);
        rect->Fill = FillStyle::Solid;
        // The window is the parent and deletes the surface, so the raw pointer needs no cleanup
        // here.
        surface = new DesignSurface(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(surface);
        window.resize(800, 600);
        window.show();
        // With snapping off, a drag moves an object by the pointer's travel, which lets tests
        // predict positions from pixels. The snapping test turns it back on.
        surface->SetSnapMode(SnapMode::None);
        surface->SetDocument(&document);
        surface->FitToView();
        // Records the untouched label as the state an undo returns to. After this, one gesture
        // should add exactly one undo step.
        history.Reset(document);
        QObject::connect(surface, &DesignSurface::DocumentEdited, [this] { history.Commit(document); });
        edited = std::make_unique<QSignalSpy>(surface, &DesignSurface::DocumentEdited);
        surface->setFocus();
    }

    // Rounds to a whole pixel, so a position can be off by up to half a pixel on each axis. Tests
    // that need an exact travel add a whole-pixel offset to the result.
    QPoint At(double x, double y) const { return surface->ToScreen(x, y).toPoint(); }
    // Sends two moves, one at the halfway point and one at the end, so that a gesture has an
    // intermediate step. A surface that reported an edit per move would then fail the count of
    // one.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(surface, Qt::LeftButton, modifiers, from);
        MoveTo((from + to) / 2, modifiers);
        MoveTo(to, modifiers);
        QTest::mouseRelease(surface, Qt::LeftButton, modifiers, to);
    }
    // QTest::mouseMove carries no modifiers; a real move reports the keys held.
    void MoveTo(QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseEvent(QTest::MouseMove, surface, Qt::NoButton, modifiers, to);
    }
    // Turns a screen distance into label micrometres; Scale() is pixels per micrometre.
    double Um(double pixels) const { return pixels / surface->Scale(); }

    // Declared before the window so that it is destroyed after it: the surface keeps a pointer to
    // this document.
    LabelDocument document;
    RectangleObject* rect = nullptr;
    Window window;
    DesignSurface* surface = nullptr;
    UndoHistory history{50};
    // Created in SetUp, since a spy needs an existing surface to connect to. Tests compare its
    // running count, which is not reset between gestures.
    std::unique_ptr<QSignalSpy> edited;
};

}  // namespace

TEST_F(Gestures, ADragIsOneEditAndOneUndoStep)
{
    QSignalSpy selection(surface, &DesignSurface::SelectionChanged);
    Drag(At(30000, 15000), At(30000, 15000) + QPoint(40, 20));
    EXPECT_EQ(edited->count(), 1);
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_GE(selection.count(), 1);
    // The tolerance leaves room for the rounding of free moves to 10 µm.
    EXPECT_NEAR(rect->X, 20000 + Um(40), 10);
    EXPECT_NEAR(rect->Y, 10000 + Um(20), 10);
    EXPECT_EQ(rect->X % 10, 0) << "free moves keep to 10 µm";

    // A press and release without moving selects but edits nothing.
    QTest::mouseClick(surface, Qt::LeftButton, {}, At(30000, 15000));
    EXPECT_EQ(edited->count(), 1);
    EXPECT_EQ(history.UndoCount(), 1);
}

// Shift keeps the axis with the longer travel and drops the other. For (30, -10) only X changes,
// for (0, 40) only Y, and the tie (10, 10) counts as horizontal.
TEST_F(Gestures, ShiftKeepsTheLargerAxis)
{
    struct Case {
        const char* name;
        QPoint drag;
        bool horizontal;
    };
    const Case cases[] = {{"(30, -10)", {30, -10}, true}, {"(10, 10)", {10, 10}, true}, {"(0, 40)", {0, 40}, false}};
    for (const Case& c : cases) {
        // Put back by hand so that the press point is again the rectangle's centre.
        rect->X = 20000;
        rect->Y = 10000;
        const QPoint from = At(30000, 15000);
        Drag(from, from + c.drag, Qt::ShiftModifier);
        if (c.horizontal) {
            EXPECT_EQ(rect->Y, 10000) << c.name;
            EXPECT_NE(rect->X, 20000) << c.name;
        } else {
            EXPECT_EQ(rect->X, 20000) << c.name;
            EXPECT_NE(rect->Y, 10000) << c.name;
        }
        // Each case thus starts with nothing selected, as the first one does.
        surface->Select({});
    }
}

// The drag is grabbed on the locked object itself, which still moves the unlocked part of the
// selection. With only the locked object selected, the same drag must not emit an edit.
TEST_F(Gestures, LockedObjectsStayAndMakeNoEdit)
{
    auto* other = Add<RectangleObject>(document.Objects, 60000, 10000, 10000, 10000);
    other->Fill = FillStyle::Solid;
    other->Locked = true;
    surface->Select({rect, other});
    Drag(At(65000, 15000), At(65000, 15000) + QPoint(50, 0));
    EXPECT_EQ(other->X, 60000);
    EXPECT_NE(rect->X, 20000) << "the unlocked member of the selection moves";
    EXPECT_EQ(surface->Selection().size(), 2u);

    surface->Select({other});
    // The first drag has already been counted, so the check is against the current count and not
    // zero.
    const int before = edited->count();
    Drag(At(65000, 15000), At(65000, 15000) + QPoint(50, 0));
    EXPECT_EQ(edited->count(), before) << "nothing moved";
}

TEST_F(Gestures, RotateKnobSnapsToQuarterTurnsAndStepsWithShift)
{
    surface->Select({rect});
    const QRectF box = SurfaceGeometry::ScreenRect(*rect, surface->View());
    const QPoint knob = SurfaceGeometry::RotateHandle(box, false).toPoint();
    // Rotation turns about the object's X and Y corner, not its centre, so pointer angles are
    // measured from here.
    const QPointF anchor = surface->ToScreen(rect->X, rect->Y);
    // Gives the pixel at an angle clockwise from straight up. Screen y grows downwards, hence the
    // minus: 0° is (0, -150) and 90° is (150, 0). The 150 px radius keeps the error from pixel
    // rounding to a fraction of a degree.
    const auto pointerAt = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return (anchor + QPointF(std::sin(a), -std::cos(a)) * 150).toPoint();
    };
    struct Case {
        const char* name;
        double degrees;
        Qt::KeyboardModifiers modifiers;
        int32_t expected;
    };
    // 95° is 5° from a quarter turn and is pulled to 90, while 101° is 11° away and stays. With
    // Shift, 52 / 15 is about 3.5 and just under the half, so it goes to 3 steps, 45°. With Alt,
    // 93° is kept although it is within the magnet's reach.
    const Case cases[] = {
        {"8° magnet", 95, {}, 90},
        {"outside the magnet", 101, {}, 101},
        {"Shift steps by 15", 52, Qt::ShiftModifier, 45},
        {"Alt is free", 93, Qt::AltModifier, 93},
    };
    for (const Case& c : cases) {
        // Reset before the handle is located, because the press point is computed for an unrotated
        // box.
        rect->Rotation = 0;
        surface->Select({rect});
        const QRectF r = SurfaceGeometry::ScreenRect(*rect, surface->View());
        const QPoint press = SurfaceGeometry::RotateHandle(r, false).toPoint();
        QTest::mousePress(surface, Qt::LeftButton, c.modifiers, press);
        EXPECT_EQ(surface->CurrentDragMode(), DragMode::Rotate) << c.name;
        MoveTo(pointerAt(c.degrees), c.modifiers);
        EXPECT_EQ(surface->AngleReadout(), std::optional<int32_t>(c.expected)) << c.name;
        QTest::mouseRelease(surface, Qt::LeftButton, c.modifiers, pointerAt(c.degrees));
        EXPECT_NEAR(rect->Rotation, c.expected, 1) << c.name;
        // The readout exists only during the drag and is empty again after release.
        EXPECT_FALSE(surface->AngleReadout()) << c.name;
    }
    (void)knob;
    // One edit for each of the four cases; resetting the rotation by hand adds none.
    EXPECT_EQ(edited->count(), 4);
}

// A line is stored as a start point, a length in Width and a clockwise rotation about the start.
// Moving an end therefore has to recompute length and angle together, and moving the start must
// also shift X and Y.
TEST_F(Gestures, LineEndsFollowThePointer)
{
    auto* line = Add<LineObject>(document.Objects, 10000, 40000, 20000, 0);
    surface->Select({line});
    Drag(At(30000, 40000), At(30000, 30000));
    EXPECT_EQ(line->X, 10000);
    EXPECT_EQ(line->Y, 40000);
    // The end goes from (30000, 40000) to (30000, 30000), 20000 across and 10000 up from the
    // start. That is 26.6° above the x axis, or about 333° clockwise.
    EXPECT_NEAR(line->Rotation, 360 - 27, 1) << "atan(10/20) upwards";
    // The length becomes about 22361; the tolerance covers the rounding of the pointer to whole
    // pixels.
    EXPECT_NEAR(line->Width, std::hypot(20000, 10000), 150);
    EXPECT_EQ(edited->count(), 1);

    // The start, dragged past the end, turns the line round and leaves the end where it was.
    line->Rotation = 0;
    line->Width = 20000;
    Drag(At(10000, 40000), At(40000, 40000));
    // The start is now near x 40000 and the end still at 30000, so the line points left.
    EXPECT_EQ(line->Rotation, 180);
    EXPECT_NEAR(SurfaceGeometry::LineEnds(*line).second.x(), 30000, 1);
}

TEST_F(Gestures, ResizeHandlesKeepTheMinimumAndImageProportions)
{
    surface->Select({rect});
    QRectF box = SurfaceGeometry::ScreenRect(*rect, surface->View());
    // Right handle dragged far past the left edge.
    const QPoint right = SurfaceGeometry::HandleRects(box, false)[3].center().toPoint();
    // The width stops at 500 instead of going negative or flipping, and the left edge does not
    // move.
    Drag(right, right - QPoint(600, 0));
    EXPECT_EQ(rect->Width, 500);
    EXPECT_EQ(rect->X, 20000);

    auto* image = Add<ImageObject>(document.Objects, 60000, 10000, 20000, 10000);
    surface->Select({image});
    box = SurfaceGeometry::ScreenRect(*image, surface->View());
    const QPoint corner = SurfaceGeometry::HandleRects(box, false)[4].center().toPoint();
    // The pointer goes right by 10000 µm but also 30 px up. The vertical part must be ignored: the
    // width grows from 20000 to 30000 and the height to 15000, keeping 2:1.
    const QPoint to = corner + QPoint(static_cast<int>(std::round(10000 * surface->Scale())), -30);
    Drag(corner, to);
    EXPECT_NEAR(image->Width, 30000, 200);
    EXPECT_NEAR(image->Height, image->Width / 2.0, 2) << "the height follows the width";
    EXPECT_EQ(edited->count(), 2);
}

// A barcode's width follows from its module width, so a resize picks a whole number of printer
// dots per module and the box takes the resulting size, not the exact pointer position.
TEST_F(Gestures, BarcodeResizeKeepsWholeDotModules)
{
    auto* barcode = Add<BarcodeObject>(document.Objects, 45000, 30000, 0, 0);
    barcode->Source = ValueSource::Fixed(QStringLiteral("TAREL 128"));
    // As the host does for a new object: its size is measured before it is shown.
    LabelEditing::SyncStoredSizes(document, Rendering::PrintedMeasure());
    surface->Refresh();
    surface->Select({barcode});
    const QRectF box = SurfaceGeometry::ScreenRect(*barcode, surface->View());
    const QPoint right = SurfaceGeometry::HandleRects(box, false)[3].center().toPoint();
    // Copied because the drag changes the stored width.
    const double before = barcode->Width;
    Drag(right, right + QPoint(static_cast<int>(std::round(before * 0.5 * surface->Scale())), 0));
    // A dot at 203 dpi counts as 125 µm here, so three make 375.
    EXPECT_EQ(barcode->XDimension, 375) << "3 dots at 203 dpi";
    // The stored width must equal a fresh measurement, or the selection box and the drawn bars
    // would differ.
    EXPECT_EQ(SurfaceDrawing::MeasureBarcode(*barcode, document).first, barcode->Width);
    EXPECT_EQ(barcode->X, 45000) << "the left edge stays";
}

TEST_F(Gestures, MovesSnapToObjectsAndTheLabelButNotToThemselves)
{
    surface->SetSnapMode(SnapMode::Objects);
    surface->SetZoom(8);
    surface->SetPanOffset(QPointF(-100, -50));
    auto* other = Add<RectangleObject>(document.Objects, 25000, 22000, 4000, 4000);
    other->Fill = FillStyle::Solid;
    // The rectangle's left edge 3 px short of the other's centre (27000): it lands on it.
    const QPoint from = At(21000, 15000);
    // The left edge needs 7000 µm to reach 27000. The pointer stops 3 px short of that, so only
    // the snap can make the position exact.
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, from + QPoint(static_cast<int>(std::round(7000 * surface->Scale())) - 3, 0));
    EXPECT_EQ(surface->GuideX(), std::optional<double>(27000));
    EXPECT_EQ(rect->X, 27000);
    // Returning to the press point restores 20000 exactly, which shows that a move is worked out
    // from the start of the drag and not added up step by step.
    QTest::mouseMove(surface, from);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from);
    EXPECT_EQ(rect->X, 20000) << "back at the press point";
    EXPECT_EQ(edited->count(), 1) << "an intermediate step moved it";

    // Near nothing: the left edge goes onto the 250 µm raster.
    rect->X = 20000;
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, from + QPoint(1, 0));
    // After a move of 1 px the old edge would be the closest target, and snapping to it would hold
    // the object in place.
    EXPECT_FALSE(surface->GuideX()) << "its own old edge is no target";
    EXPECT_EQ(rect->X % 250, 0);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from + QPoint(1, 0));
}

TEST_F(Gestures, ArrowsNudgeByAMillimetreOrOneDotAndOtherwiseReachTheWindow)
{
    surface->Select({rect});
    QTest::keyClick(surface, Qt::Key_Right);
    // A plain arrow moves by 1000 µm.
    EXPECT_EQ(rect->X, 21000);
    QTest::keyClick(surface, Qt::Key_Right, Qt::ControlModifier);
    // With Ctrl the step is one dot, 125 µm at 203 dpi.
    EXPECT_EQ(rect->X, 21125);
    QTest::keyClick(surface, Qt::Key_Left, Qt::ShiftModifier);
    // With Shift the arrow resizes: Left takes 1000 µm off the width.
    EXPECT_EQ(rect->Width, 19000);
    EXPECT_EQ(edited->count(), 3) << "one edit per key press";

    document.Printer.Dpi = 300;
    QTest::keyClick(surface, Qt::Key_Down, Qt::ControlModifier);
    // At 300 dpi the step is 83 µm, which fits 12 dots per millimetre (83.3) and not 25400 / 300
    // (84.7).
    EXPECT_EQ(rect->Y, 10083);

    // A quarter-turned view: Right moves right on the screen, which is down the label's y axis.
    document.Printer.Dpi = 203;
    // One quarter turn maps a step of (1000, 0) on the screen to (0, -1000) on the label, so Y
    // falls and X stays.
    surface->SetViewRotation(1);
    QTest::keyClick(surface, Qt::Key_Right);
    EXPECT_EQ(rect->X, 21125);
    EXPECT_EQ(rect->Y, 10083 - 1000);

    surface->Select({});
    window.Keys.clear();
    QTest::keyClick(surface, Qt::Key_Right);
    EXPECT_EQ(window.Keys, std::vector<int>{Qt::Key_Right}) << "without a selection the window gets it";
    QTest::keyClick(surface, Qt::Key_Escape);
    // The count is still 1, so Escape was consumed even with nothing selected.
    EXPECT_TRUE(window.Keys.size() == 1) << "Escape is the surface's";
    surface->SetIsPlacing(true);
    QTest::keyClick(surface, Qt::Key_Escape);
    EXPECT_EQ(window.Keys.back(), Qt::Key_Escape) << "while placing the window cancels the tool";
}

TEST_F(Gestures, CtrlKeysFitSelectAndZoomBeforeWindowShortcuts)
{
    QAction zoomShortcut(&window);
    zoomShortcut.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    window.addAction(&zoomShortcut);
    QSignalSpy shortcut(&zoomShortcut, &QAction::triggered);
    // Window shortcuts fire only in an active window. Without this wait, a shortcut count of zero
    // would prove nothing.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    surface->setFocus();

    surface->SetZoom(2);
    QTest::keyClick(surface, Qt::Key_Plus, Qt::ControlModifier);
    // Each step multiplies or divides by 1.25: 2, 2.5, 3.125, 3.90625 and back to 3.125. The
    // equals key and the keypad plus count as zooming in too.
    EXPECT_DOUBLE_EQ(surface->Zoom(), 2.5);
    EXPECT_EQ(shortcut.count(), 0);
    QTest::keyClick(surface, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(surface->Zoom(), 3.125);
    QTest::keyClick(surface, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_NEAR(surface->Zoom(), 3.90625, 1e-9);
    QTest::keyClick(surface, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(surface->Zoom(), 3.125, 1e-9);
    surface->SetZoom(7);
    QTest::keyClick(surface, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    // 7 × 1.25 is 8.75, which is held at the upper limit of 8.
    EXPECT_EQ(surface->Zoom(), 8);
    surface->SetZoom(0.3);
    QTest::keyClick(surface, Qt::Key_Minus, Qt::ControlModifier);
    // 0.3 / 1.25 is 0.24, which is held at the lower limit of 0.25.
    EXPECT_EQ(surface->Zoom(), 0.25);
    QTest::keyClick(surface, Qt::Key_0, Qt::ControlModifier);
    // The fitted zoom depends on the window and label sizes set in SetUp, so changing either
    // changes this number.
    EXPECT_DOUBLE_EQ(surface->Zoom(), 1.95);

    auto* hidden = Add<RectangleObject>(document.Objects, 1000, 1000, 1000, 1000);
    hidden->Visible = false;
    QTest::keyClick(surface, Qt::Key_A, Qt::ControlModifier);
    // Select all leaves out invisible objects.
    EXPECT_EQ(surface->Selection(), std::vector<LabelObject*>{rect});
}

TEST_F(Gestures, CtrlWheelZoomsAboutTheCursor)
{
    surface->SetZoom(1);
    const QPointF cursor(300, 250);
    // The label point under the cursor before zooming; it must still be there afterwards.
    const QPointF model = surface->ToModel(cursor);
    const auto wheel = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        // The pixel delta is left empty, so the surface has to work from the angle delta, where
        // 120 is one notch.
        QWheelEvent event(cursor, surface->mapToGlobal(cursor), QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &event);
    };
    for (int i = 0; i < 3; ++i) wheel({0, 120}, Qt::ControlModifier);
    // Three notches of 1.15 each: 1.15³ = 1.520875.
    EXPECT_NEAR(surface->Zoom(), 1.520875, 1e-6);
    const QPointF stays = surface->ToScreen(model.x(), model.y());
    EXPECT_NEAR(stays.x(), cursor.x(), 1e-6);
    EXPECT_NEAR(stays.y(), cursor.y(), 1e-6);

    wheel({120, 0}, Qt::ControlModifier);
    EXPECT_NEAR(surface->Zoom(), 1.520875 / 1.15, 1e-6) << "no vertical turn zooms out";

    surface->SetZoom(8);
    const QPointF pan = surface->PanOffset();
    wheel({0, 120}, Qt::ControlModifier);
    EXPECT_EQ(surface->Zoom(), 8);
    // Zooming about the cursor normally shifts the pan, so an unchanged zoom must also leave the
    // pan alone.
    EXPECT_NEAR(surface->PanOffset().x(), pan.x(), 1e-6) << "at the limit the view stays";

    wheel({0, -120}, {});
    EXPECT_NEAR(surface->PanOffset().y(), pan.y() - 40, 1e-9) << "one notch scrolls 40 px";
    wheel({0, 120}, Qt::ShiftModifier);
    EXPECT_NEAR(surface->PanOffset().x(), pan.x() + 40, 1e-9) << "Shift scrolls sideways";
}

TEST_F(Gestures, PressesOnRulersWhilePlacingAndDoubleClicksOnText)
{
    QSignalSpy ruler(surface, &DesignSurface::RulerUnitRequested);
    QSignalSpy place(surface, &DesignSurface::PlaceRequested);
    QSignalSpy textEdit(surface, &DesignSurface::TextEditRequested);
    surface->SetIsPlacing(true);
    // This point lies on the ruler, which takes the press even while placing. The later count of
    // one placement confirms that this click requested none.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 300));
    EXPECT_EQ(ruler.count(), 1);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_EQ(place.count(), 1);
    // The first argument of the first emission, in label coordinates.
    const QPointF model = place.front().front().toPointF();
    const QPointF expected = surface->ToModel(QPointF(200, 200));
    EXPECT_NEAR(model.x(), expected.x(), 1e-6);
    EXPECT_TRUE(surface->Selection().empty());
    surface->SetIsPlacing(false);

    auto* fixed = Add<TextObject>(document.Objects, 60000, 30000, 10000, 5000);
    fixed->Source = ValueSource::Fixed(QStringLiteral("abc"));
    // Directly below the first text with a gap between them, so the two double clicks at y 32000
    // and 42000 each hit one.
    auto* bound = Add<TextObject>(document.Objects, 60000, 40000, 10000, 5000);
    bound->Source = ValueSource::Variable(QStringLiteral("v"));
    QTest::mouseDClick(surface, Qt::LeftButton, {}, At(65000, 32000));
    ASSERT_EQ(textEdit.count(), 1);
    EXPECT_EQ(textEdit.front().front().value<TextObject*>(), fixed);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, At(65000, 42000));
    EXPECT_EQ(textEdit.count(), 1) << "a bound text is not edited in place";
    EXPECT_EQ(surface->Selection(), std::vector<LabelObject*>{bound}) << "the double press selects like a single one";
}

TEST_F(Gestures, RightClickSelectsAndOpensTheMenuOnRelease)
{
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    surface->SetContextMenu(&menu);
    // The press only selects; the menu waits for the release.
    QTest::mousePress(surface, Qt::RightButton, {}, At(30000, 15000));
    EXPECT_EQ(surface->Selection(), std::vector<LabelObject*>{rect});
    EXPECT_FALSE(menu.isVisible());
    QTest::mouseRelease(surface, Qt::RightButton, {}, At(30000, 15000));
    // Reached only if the menu opens without blocking inside the release event.
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST_F(Gestures, MiddleButtonPansWithoutEdits)
{
    // Panning has to work with no document set.
    surface->SetDocument(nullptr);
    const QPointF pan = surface->PanOffset();
    QTest::mousePress(surface, Qt::MiddleButton, {}, QPoint(300, 300));
    QTest::mouseMove(surface, QPoint(340, 280));
    QTest::mouseRelease(surface, Qt::MiddleButton, {}, QPoint(340, 280));
    // The pan follows the pointer pixel for pixel: 340 - 300 and 280 - 300.
    EXPECT_EQ(surface->PanOffset(), pan + QPointF(40, -20));
    EXPECT_EQ(edited->count(), 0);
}

TEST_F(Gestures, RefreshAfterUndoForgetsObjectsThatAreGone)
{
    Drag(At(30000, 15000), At(30000, 15000) + QPoint(40, 0));
    ASSERT_EQ(surface->Selection(), std::vector<LabelObject*>{rect});
    // A move with no button held puts the hover on the rectangle, so that the refresh has a
    // hovered object to forget as well.
    QTest::mouseMove(surface, At(30000, 15000) + QPoint(40, 0));
    // The undo replaces the objects in the document, so rect dangles from here on and must not be
    // read. The final check goes through the document for that reason.
    ASSERT_TRUE(history.Undo(document));
    // Has to come right after the undo and before any painting, since the surface still holds
    // pointers to the old objects.
    surface->Refresh();
    EXPECT_TRUE(surface->Selection().empty()) << "the undo made new objects";
    EXPECT_EQ(surface->HoveredObject(), nullptr);
    // Grabbing forces a repaint, which would run into a stale pointer if the surface had kept one.
    EXPECT_FALSE(surface->grab().isNull());
    EXPECT_EQ(document.Objects.front()->X, 20000);
}
