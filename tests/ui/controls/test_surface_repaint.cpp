/*
 * Drags an object step by step and checks both how much of the surface is repainted and whether
 * the result is complete. An event filter collects the painted regions while the pointer moves;
 * afterwards the window as it stands on screen is compared pixel by pixel with a fresh full
 * painting. The two checks belong together, since repainting too little would satisfy the first
 * and fail the second.
 */
#include "ui/controls/DesignSurface.h"
#include "ui/controls/SurfaceDrawing.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

class PaintRecorder : public QObject {
public:
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Regions are united, so an area painted in several steps counts once. Returning false
        // lets the surface still handle the event.
        if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The rectangles of a QRegion do not overlap, so their areas can simply be added.
int64_t Area(const QRegion& region)
{
    int64_t area = 0;
    for (const QRect& r : region) area += static_cast<int64_t>(r.width()) * r.height();
    return area;
}

}  // namespace

// A drag repaints only around the dragged object, its guides and the rulers' marks, and what is on
// screen afterwards is exactly a full repaint.
TEST(SurfaceRepaint, ADragRepaintsOnlyWhatChanged)
{
    LabelDocument doc;
    doc.Setup.Width = 100000;
    doc.Setup.Height = 80000;
    for (int i = 0; i < 3; ++i) {
        auto box = std::make_unique<RectangleObject>();
        box->Name = QStringLiteral("Caja %1").arg(i);
        box->X = 10000 + i * 30000;
        box->Y = 20000;
        box->Width = 15000;
        box->Height = 10000;
        box->Fill = FillStyle::Solid;
        doc.Objects.push_back(std::move(box));
    }
    DesignSurface surface;
    surface.resize(800, 700);
    surface.SetDocument(&doc);
    surface.SetShowObjectNames(true);
    surface.show();
    QApplication::processEvents();
    PaintRecorder recorder;
    surface.installEventFilter(&recorder);

    const QRectF bounds = surface.ObjectBounds(*doc.Objects[0]);
    const QPointF start = surface.ToScreen(bounds.center().x(), bounds.center().y());
    PointerInput pointer;
    pointer.Position = start;
    pointer.Button = Qt::LeftButton;
    pointer.Buttons = Qt::LeftButton;
    surface.PointerPressed(pointer);
    QApplication::processEvents();
    // Drops what the initial display and the press painted, leaving only the moves to be measured.
    recorder.Painted = QRegion();
    pointer.Button = Qt::NoButton;
    for (int step = 1; step <= 12; ++step) {
        pointer.Position = start + QPointF(step * 7, step * 3);
        surface.PointerMoved(pointer);
        // Delivers the pending paint events after each move; otherwise Qt could merge all twelve
        // steps into one repaint.
        QApplication::processEvents();
    }
    EXPECT_NE(doc.Objects[0]->X, 10000);
    EXPECT_GT(Area(recorder.Painted), 0);
    EXPECT_LT(Area(recorder.Painted), surface.width() * surface.height() / 3);

    // Has to come before the grab below, which paints everything anew. This one reads what the
    // partial repaints left on screen.
    const QImage onScreen =
        surface.screen()->grabWindow(surface.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage full = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), full.size());
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) differing += onScreen.pixel(x, y) != full.pixel(x, y);
    EXPECT_EQ(differing, 0);
    pointer.Button = Qt::LeftButton;
    pointer.Buttons = Qt::NoButton;
    surface.PointerReleased(pointer);
}
