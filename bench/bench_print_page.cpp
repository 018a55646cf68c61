#include "BenchLabels.h"

#include "core/values/Decimal.h"
#include "data/access/DataAccess.h"
#include "rendering/GraphicRenderer.h"
#include "support/LoopbackPrinter.h"
#include "ui/viewmodels/print/PrintViewModel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace TarelBarcode;

namespace {

// Runs the event loop until the condition holds.
template <class F>
void SpinUntil(F condition)
{
    while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The print page over a CSV of range(0) records, as a user meets it: mark all, unmark one, two
// copies, then print to a loopback printer. The figure is the longest the UI thread went without
// running a 2 ms timer meanwhile (reading the file is not in it).
void MarkPreparePrint(benchmark::State& state)
{
    const auto total = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("records.csv"));
    {
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "Codigo;Nombre\n";
        for (int i = 0; i < total; ++i) text += "TAREL" + QByteArray::number(100000 + i) + ";Producto\n";
        file.write(text);
    }
    Core::LabelDocument document = Bench::TextAndBarcodeByCode();
    document.DataSource->Provider = Core::DataProviderKind::Csv;
    document.DataSource->Connection = Core::DataConnection();
    document.DataSource->Connection->FilePath = csv;
    document.DataSource->Connection->Delimiter = QStringLiteral(";");
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    // Not a printer the page asks for its state: the figure is the page's, not the follow-up's.
    const std::vector<Printing::PrinterProfile> printers{
        Testing::LoopbackProfile(QStringLiteral("Bodega"), printer.Port(), QStringLiteral("tspl"), 60)};
    Data::DataAccess access(nullptr, {});

    for (auto _ : state) {
        UI::ViewModels::PrintPageServices parts;
        parts.Compile.Renderer = std::make_shared<const Rendering::GraphicRenderer>();
        UI::ViewModels::PrintViewModel page(document, printers, &printers.front(), nullptr, &access, parts);
        page.Rebuild();
        SpinUntil([&] { return !page.IsLoadingRecords(); });
        if (page.LoadedRecords().size() != total) state.SkipWithError("the records were not read");

        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        ticks.start(2);
        const auto settle = [] {
            QElapsedTimer idle;
            idle.start();
            SpinUntil([&] { return idle.elapsed() > 20; });
        };
        // Each step is its own event, as a click is.
        page.SelectRecords(true);
        settle();
        page.LoadedRecords()[1]->SetIsSelected(false);
        settle();
        page.SetCopies(Core::Decimal(2));
        settle();
        QCoro::waitFor(page.PrintCommand()->ExecuteAsync());  // the size is confirmed
        settle();
        QCoro::waitFor(page.PrintCommand()->ExecuteAsync());
        settle();
        ticks.stop();
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        if (!page.HasPrinted()) state.SkipWithError("the job was not sent");
        state.SetIterationTime(static_cast<double>(longest) / 1e9);
        state.counters["job_s"] = static_cast<double>(now) / 1e9;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The time reported is the UI thread's longest gap.
    benchmark::RegisterBenchmark("print_page/ui_longest_gap/records (target_ms_max=50)", MarkPreparePrint)
        ->Arg(100000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
