/*
 * Drives the surface with simulated touches and checks how it tells taps, drags, long presses,
 * pans and pinches apart. The fixture shows a small label, commits to an undo history whenever the
 * surface reports an edit and counts those reports, so a gesture can be checked for its effect and
 * for the number of undo steps it leaves. Tests press, move and release by finger number and
 * compare the drag mode, the view and the document in between.
 */
#include "core/editing/UndoHistory.h"
#include "ui/controls/DesignSurface.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

// The device is created on first use and then shared by all tests, so it is registered only once.
QPointingDevice* TouchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

// One finger or two on a shown surface over a 100 × 50 mm label with one rectangle and one text.
class Touches : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.Setup.Width = 100000;
        document.Setup.Height = 50000;
        auto r = std::make_unique<RectangleObject>();
        r->X = 20000, r->Y = 10000, r->Width = 20000, r->Height = 10000, r->Fill = FillStyle::Solid;
        rect = r.get();
        document.Objects.emplace_back(std::move(r));
        auto t = std::make_unique<TextObject>();
        t->X = 60000, t->Y = 30000;
        t->Source = ValueSource::Fixed(QStringLiteral("abc"));
        text = t.get();
        document.Objects.emplace_back(std::move(t));
        menu.addAction(QStringLiteral("x"));
        surface.resize(800, 600);
        surface.show();
        // Without snapping, an object follows the finger directly and the pixel distances in the
        // tests mean what they say.
        surface.SetSnapMode(SnapMode::None);
        surface.SetDocument(&document);
        surface.SetContextMenu(&menu);
        // The history takes the untouched document as its starting point before any edit can be
        // committed.
        history.Reset(document);
        QObject::connect(&surface, &DesignSurface::DocumentEdited, [this] { history.Commit(document); });
        edited = std::make_unique<QSignalSpy>(&surface, &DesignSurface::DocumentEdited);
    }
    // A menu left open by a long press would otherwise still be showing while the fixture is taken
    // down.
    void TearDown() override { menu.close(); }

    QPoint At(double x, double y) const { return surface.ToScreen(x, y).toPoint(); }
    // The returned sequence sends its event when it is destroyed, at the end of the statement.
    // Calls chained in one statement therefore reach the surface together, while separate
    // statements make separate events.
    QTest::QTouchEventWidgetSequence Finger() { return QTest::touchEvent(&surface, TouchScreen()); }

    LabelDocument document;
    RectangleObject* rect = nullptr;
    TextObject* text = nullptr;
    QMenu menu;
    DesignSurface surface;
    UndoHistory history{50};
    std::unique_ptr<QSignalSpy> edited;
};

}  // namespace

TEST_F(Touches, AFingerDragsOnlyPastTheSlop)
{
    struct Case {
        const char* name;
        int distance;
        bool drags;
    };
    const Case cases[] = {{"9 px", 9, false}, {"11 px", 11, true}};
    for (const Case& c : cases) {
        // Puts the rectangle back so that each case starts from the same place. Only the 11 pixel
        // case moves it, which is why a single edit and a single undo step are expected after
        // both.
        rect->X = 20000;
        const QPoint from = At(30000, 15000);
        Finger().press(0, from);
        EXPECT_TRUE(surface.IsTouch()) << c.name;
        Finger().move(0, from + QPoint(c.distance, 0));
        EXPECT_EQ(rect->X != 20000, c.drags) << c.name;
        EXPECT_EQ(surface.LongPressArmed(), !c.drags) << c.name;
        Finger().release(0, from + QPoint(c.distance, 0));
    }
    EXPECT_EQ(edited->count(), 1);
    EXPECT_EQ(history.UndoCount(), 1);
}

TEST_F(Touches, LongPressSelectsAndOpensTheMenuWithoutAnEdit)
{
    const QPoint on = At(30000, 15000);
    Finger().press(0, on);
    // Six pixels stay within the slop, so the finger still counts as resting and the long press
    // goes on.
    Finger().move(0, on + QPoint(6, 0));
    QTest::qWait(650);
    EXPECT_EQ(surface.Selection(), std::vector<LabelObject*>{rect});
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(rect->X, 20000);
    EXPECT_EQ(surface.CurrentDragMode(), DragMode::None);
    Finger().release(0, on + QPoint(6, 0));
    EXPECT_EQ(edited->count(), 0);
}

TEST_F(Touches, LongPressOnPaperEmptiesTheSelectionAndStillOpensTheMenu)
{
    surface.Select({rect});
    const QPoint paper = At(80000, 10000);
    Finger().press(0, paper);
    // The selection is emptied by the press itself, before the waiting time has passed.
    EXPECT_TRUE(surface.Selection().empty());
    QTest::qWait(650);
    EXPECT_TRUE(menu.isVisible());
    Finger().release(0, paper);
}

TEST_F(Touches, AnythingMovedCancelsTheLongPress)
{
    // The pan on paper follows the finger from the first pixel and ends the long press with it.
    const QPoint paper = At(80000, 10000);
    const QPointF pan = surface.PanOffset();
    Finger().press(0, paper);
    Finger().move(0, paper + QPoint(3, 0));
    EXPECT_EQ(surface.PanOffset(), pan + QPointF(3, 0));
    EXPECT_FALSE(surface.LongPressArmed());
    Finger().release(0, paper + QPoint(3, 0));

    // A drag that went back within the slop made no step; no menu may follow it.
    const QPoint on = At(30000, 15000);
    Finger().press(0, on);
    Finger().move(0, on + QPoint(10, 0));
    EXPECT_NE(rect->X, 20000) << "ten pixels start the drag";
    EXPECT_FALSE(surface.LongPressArmed());
    // Returns to the starting point, so position alone could not tell this from a finger that had
    // rested all along.
    Finger().move(0, on);
    QTest::qWait(650);
    EXPECT_FALSE(menu.isVisible());
    Finger().release(0, on);

    surface.SetContextMenu(nullptr);
    Finger().press(0, on);
    EXPECT_FALSE(surface.LongPressArmed()) << "no menu, no long press";
    Finger().release(0, on);
}

TEST_F(Touches, PinchZoomsAndPansAboutTheMidpoint)
{
    surface.SetZoom(1);
    const QPoint a(300, 300), b(400, 300);
    const QPointF mid(350, 300);
    // Remembers which point of the label lies between the fingers; it has to stay there during the
    // zoom.
    const QPointF model = surface.ToModel(mid);
    Finger().press(0, a).press(1, b);
    EXPECT_EQ(surface.CurrentDragMode(), DragMode::Pinch);
    // The fingers go from 100 to 200 pixels apart, which doubles the zoom. Their midpoint stays at
    // (350, 300).
    Finger().move(0, QPoint(250, 300)).move(1, QPoint(450, 300));
    EXPECT_NEAR(surface.Zoom(), 2.0, 1e-9);
    QPointF stays = surface.ToScreen(model.x(), model.y());
    EXPECT_NEAR(stays.x(), mid.x(), 1e-6);
    EXPECT_NEAR(stays.y(), mid.y(), 1e-6);
    Finger().move(0, QPoint(250, 340)).move(1, QPoint(450, 340));
    stays = surface.ToScreen(model.x(), model.y());
    EXPECT_NEAR(stays.y(), 340, 1e-6) << "both fingers together pan";
    Finger().release(0, QPoint(250, 340)).release(1, QPoint(450, 340));
    EXPECT_EQ(surface.CurrentDragMode(), DragMode::None);
    EXPECT_EQ(edited->count(), 0);

    // Two fingers at one point start with a distance of one pixel.
    surface.SetZoom(1);
    Finger().press(0, a).press(1, a);
    // The starting distance of 0 is raised to 1, so a distance of 4 gives a zoom of 4 instead of a
    // division by zero.
    Finger().move(1, a + QPoint(4, 0));
    EXPECT_NEAR(surface.Zoom(), 4.0, 1e-9);
    Finger().release(0, a).release(1, a + QPoint(4, 0));
}

TEST_F(Touches, ADragThenASecondFingerIsOneEditAndHandsOverToAPan)
{
    const QPoint on = At(30000, 15000);
    Finger().press(0, on);
    Finger().move(0, on + QPoint(40, 0));
    const int32_t dragged = rect->X;
    EXPECT_GT(dragged, 20000);
    EXPECT_EQ(edited->count(), 0) << "not yet released";

    // Naming the first finger as stationary keeps it in the event, so the surface sees two fingers
    // down. This ends the object's drag and reports it at once.
    Finger().stationary(0).press(1, on + QPoint(140, 0));
    EXPECT_EQ(edited->count(), 1) << "the drag so far is reported";
    EXPECT_EQ(surface.CurrentDragMode(), DragMode::Pinch);
    Finger().move(0, on + QPoint(20, 0)).move(1, on + QPoint(160, 0));
    EXPECT_EQ(rect->X, dragged) << "the object stays where it was dragged";

    Finger().stationary(0).release(1, on + QPoint(160, 0));
    EXPECT_EQ(surface.CurrentDragMode(), DragMode::Pan);
    const QPointF pan = surface.PanOffset();
    // The remaining finger was last at 20 pixels across and goes to (50, 30). The pan follows only
    // that difference of (30, 30), so the view does not jump when the other finger lifts.
    Finger().move(0, on + QPoint(50, 30));
    EXPECT_EQ(surface.PanOffset(), pan + QPointF(30, 30));
    Finger().release(0, on + QPoint(50, 30));
    EXPECT_EQ(edited->count(), 1) << "no second edit";
    EXPECT_EQ(history.UndoCount(), 1);
    EXPECT_EQ(rect->X, dragged);
}

TEST_F(Touches, DoubleTapEditsFixedTextInPlace)
{
    QSignalSpy textEdit(&surface, &DesignSurface::TextEditRequested);
    const QPoint on = surface.ToScreen(text->X + text->Width / 2.0, text->Y + text->Height / 2.0).toPoint();
    Finger().press(0, on);
    Finger().release(0, on);
    Finger().press(0, on + QPoint(2, 1));
    Finger().release(0, on + QPoint(2, 1));
    ASSERT_EQ(textEdit.count(), 1);
    EXPECT_EQ(textEdit.front().front().value<TextObject*>(), text);
    EXPECT_EQ(surface.Selection(), std::vector<LabelObject*>{text});

    text->Source = ValueSource::Variable(QStringLiteral("v"));
    // Waits out the double-click interval, so the next tap is not paired with one from before.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    Finger().press(0, on);
    Finger().release(0, on);
    Finger().press(0, on);
    Finger().release(0, on);
    EXPECT_EQ(textEdit.count(), 1) << "a bound text is not edited";

    // With a mouse, the double-tap route is ignored.
    text->Source = ValueSource::Fixed(QStringLiteral("abc"));
    // A mouse click makes the mouse the last device used, and the direct call after it must then
    // do nothing.
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(5, 5));
    surface.DoubleTapped(on);
    EXPECT_EQ(textEdit.count(), 1);
}
