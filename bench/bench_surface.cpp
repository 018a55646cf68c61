#include "BenchLabels.h"

#include "core/editing/LabelEditing.h"
#include "rendering/PrintedMeasure.h"
#include "ui/controls/DesignSurface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>

using namespace TarelBarcode;
using UI::Controls::DesignSurface;
using UI::Controls::PointerInput;

namespace {

// One full repaint of the surface into an image the size of the widget.
void Repaint(benchmark::State& state, Core::LabelDocument doc, QSize size, double zoom)
{
    Core::LabelEditing::SyncStoredSizes(doc, Rendering::PrintedMeasure());
    DesignSurface surface;
    surface.resize(size);
    surface.SetDocument(&doc);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    surface.render(&target);  // a pending fit happens on the first paint
    surface.SetZoom(zoom);
    for (auto _ : state) {
        surface.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["zoom"] = surface.Zoom();
}

// Collects what the window system is asked to repaint.
class PaintRecorder : public QObject {
public:
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) Painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A one-object drag in 20 steps; reports the share of the widget that was repainted per step.
void Drag(benchmark::State& state)
{
    Core::LabelDocument doc = Bench::TextAndBarcode();
    Core::LabelEditing::SyncStoredSizes(doc, Rendering::PrintedMeasure());
    DesignSurface surface;
    surface.resize(900, 1300);
    surface.SetDocument(&doc);
    surface.show();
    QApplication::processEvents();
    surface.SetZoom(2);
    QApplication::processEvents();
    PaintRecorder recorder;
    surface.installEventFilter(&recorder);
    Core::LabelObject& object = *doc.Objects[4];  // the barcode
    const int32_t x0 = object.X;
    const int32_t y0 = object.Y;
    const QPointF centre = surface.ObjectBounds(object).center();
    const QPointF start = surface.ToScreen(centre.x(), centre.y());
    double share = 0;
    double moved = 0;
    for (auto _ : state) {
        recorder.Painted = QRegion();
        PointerInput pointer;
        pointer.Position = start;
        pointer.Button = Qt::LeftButton;
        pointer.Buttons = Qt::LeftButton;
        surface.PointerPressed(pointer);
        QApplication::processEvents();
        int64_t area = 0;
        for (int step = 1; step <= 20; ++step) {
            recorder.Painted = QRegion();
            pointer.Position = start + QPointF(step * 3, step * 2);
            pointer.Button = Qt::NoButton;
            surface.PointerMoved(pointer);
            QApplication::processEvents();
            for (const QRect& r : recorder.Painted) area += static_cast<int64_t>(r.width()) * r.height();
        }
        pointer.Button = Qt::LeftButton;
        pointer.Buttons = Qt::NoButton;
        surface.PointerReleased(pointer);
        QApplication::processEvents();
        share = static_cast<double>(area) / 20.0 / (surface.width() * surface.height());
        // Back to where it was, so every iteration drags the same way.
        moved = object.X - x0;
        object.X = x0;
        object.Y = y0;
        surface.Refresh();
        QApplication::processEvents();
    }
    state.counters["moved_um"] = moved;
    state.counters["repainted_share"] = share;
    state.counters["target_share_max"] = 0.5;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("surface/repaint/shipping_4x6in_zoom2 (target_ms_max=8)", Repaint,
                                 Bench::TextAndBarcode(), QSize(900, 1300), 2.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("surface/repaint/500_objects (target_ms_max=16)", Repaint, Bench::ManyTexts(500),
                                 QSize(1200, 900), 1.0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("surface/drag/one_object_20_steps", Drag)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
