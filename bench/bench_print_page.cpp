#include "BenchLabels.h"

#include "app/services/StorageFile.h"
#include "core/values/Decimal.h"
#include "data/access/DataAccess.h"
#include "rendering/GraphicRenderer.h"
#include "support/LoopbackPrinter.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/print/PrintView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace TarelBarcode;
using UI::ViewModels::PrintViewModel;

namespace {

// The page is shown as the backstage shows it: its view follows the page, so the figures hold
// what the window's thread does for both.
UI::Views::PrintView* ShownIn = nullptr;

// Runs the event loop until the condition holds.
template <class F>
void SpinUntil(F condition)
{
    while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The event loop runs until it was idle for 20 ms: each step is its own event, as a click is.
void Settle()
{
    QElapsedTimer idle;
    idle.start();
    SpinUntil([&] { return idle.elapsed() > 20; });
}

// The longest the UI thread went without running a 2 ms timer while it was watched.
class GapWatch {
public:
    GapWatch()
    {
        QObject::connect(&ticks_, &QTimer::timeout, [this] { Tick(); });
        clock_.start();
        ticks_.start(2);
    }
    qint64 Stop()
    {
        ticks_.stop();
        Tick();
        return longest_;
    }

private:
    void Tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
    QTimer ticks_;
};

// A label over a CSV of that many records and a printer that takes every byte and keeps none.
// It is not a printer the page asks for its state: the figures are the page's, not the follow-up's.
struct PageSetup {
    explicit PageSetup(int total)
    {
        csv = dir.filePath(QStringLiteral("records.csv"));
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "Codigo;Nombre\n";
        for (int i = 0; i < total; ++i) text += "TAREL" + QByteArray::number(100000 + i) + ";Producto\n";
        file.write(text);
        file.close();
        document = Bench::TextAndBarcodeByCode();
        document.DataSource->Provider = Core::DataProviderKind::Csv;
        document.DataSource->Connection = Core::DataConnection();
        document.DataSource->Connection->FilePath = csv;
        document.DataSource->Connection->Delimiter = QStringLiteral(";");
        printers = {Testing::LoopbackProfile(QStringLiteral("Bodega"), printer.Port(), QStringLiteral("tspl"), 60)};
    }

    std::unique_ptr<PrintViewModel> Open()
    {
        UI::ViewModels::PrintPageServices parts;
        parts.Compile.Renderer = std::make_shared<const Rendering::GraphicRenderer>();
        auto page = std::make_unique<PrintViewModel>(document, printers, &printers.front(), nullptr, &access, parts);
        page->SetPickSaveFile([this](QString, QString) -> QCoro::Task<UI::Services::StorageFile> {
            co_return UI::Services::LocalStorageFile::Of(dir.filePath(QStringLiteral("job.prn")));
        });
        page->Rebuild();
        if (ShownIn) ShownIn->SetContext(page.get());
        return page;
    }

    static Testing::LoopbackPrinter::Options Discarding()
    {
        Testing::LoopbackPrinter::Options options;
        options.discard = true;
        return options;
    }

    QTemporaryDir dir;
    QString csv;
    Core::LabelDocument document;
    Testing::LoopbackPrinter printer{Discarding()};
    std::vector<Printing::PrinterProfile> printers;
    Data::DataAccess access{nullptr, {}};
};

// One user step on an open page with its records read, after what leads to it; the figure is
// the longest gap of the UI thread during the step alone (reading the file is not in it,
// opening the page is its own figure).
using Step = std::function<void(benchmark::State&, std::unique_ptr<PrintViewModel>&)>;

void Measure(benchmark::State& state, const Step& step, const Step& before = {})
{
    const auto total = static_cast<int>(state.range(0));
    PageSetup setup(total);
    for (auto _ : state) {
        std::unique_ptr<PrintViewModel> page = setup.Open();
        SpinUntil([&] { return !page->Records().IsLoadingRecords() && (!ShownIn || ShownIn->IsBuilt()); });
        if (static_cast<int>(page->Records().LoadedRecords().size()) != total)
            state.SkipWithError("the records were not read");
        Settle();
        if (before) before(state, page);
        Settle();
        QElapsedTimer clock;
        clock.start();
        GapWatch watch;
        step(state, page);
        Settle();
        state.SetIterationTime(static_cast<double>(watch.Stop()) / 1e9);
        state.counters["step_s"] = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
}

// Mark all, unmark one, two copies, then print to the printer.
void MarkPreparePrint(benchmark::State& state)
{
    Measure(state, [](benchmark::State& s, std::unique_ptr<PrintViewModel>& page) {
        page->Records().SelectRecords(true);
        Settle();
        page->Records().SetRecordMarked(1, false);
        Settle();
        page->Settings().SetCopies(Core::Decimal(2));
        Settle();
        QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
        Settle();
        QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());
        if (!page->Send().HasPrinted()) s.SkipWithError("the job was not sent");
    });
}

// Every record marked and the size confirmed, then the second Print press: its checks, the
// count and the first records compiled again, and the job sent.
void PrintStart(benchmark::State& state)
{
    Measure(
        state,
        [](benchmark::State& s, std::unique_ptr<PrintViewModel>& page) {
            QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());
            if (!page->Send().HasPrinted()) s.SkipWithError("the job was not sent");
        },
        [](benchmark::State&, std::unique_ptr<PrintViewModel>& page) {
            page->Records().SelectRecords(true);
            Settle();
            QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
        });
}

// A code typed into the search box a key at a time, each key its own event.
void Search(benchmark::State& state)
{
    Measure(state, [](benchmark::State& s, std::unique_ptr<PrintViewModel>& page) {
        const QString word = QStringLiteral("tarel150000");
        for (qsizetype i = 1; i <= word.size(); ++i) {
            page->Records().SetRecordSearch(word.left(i));
            Settle();
        }
        SpinUntil([&] { return page->Records().Rows().size() == 1; });
        page->Records().SetRecordSearch(QString());
        Settle();
        if (page->Records().Rows().size() != static_cast<qsizetype>(page->Records().LoadedRecords().size()))
            s.SkipWithError("the search was not cleared");
    });
}

// A code read by a keyboard-mode scanner, then Enter.
void Scan(benchmark::State& state)
{
    Measure(state, [](benchmark::State& s, std::unique_ptr<PrintViewModel>& page) {
        page->Records().SetScanText(QStringLiteral("TAREL150000"));
        page->Records().FindScanned();
        SpinUntil([&] { return page->Records().Rows().size() == 1; });
        if (!page->Records().Rows().front().IsSelected) s.SkipWithError("the scanned record was not marked");
    });
}

// The page opened, made whole and shown, and its records read and shown. The first opening of the
// process also pays for what Qt makes once (fonts, the first widget of each kind); a later one is
// what a user who has printed before meets.
void Open(benchmark::State& state, bool before)
{
    const auto total = static_cast<int>(state.range(0));
    PageSetup setup(total);
    if (before) {
        std::unique_ptr<PrintViewModel> page = setup.Open();
        SpinUntil([&] { return !page->Records().IsLoadingRecords() && (!ShownIn || ShownIn->IsBuilt()); });
        Settle();
        page->Leave();
        if (ShownIn) ShownIn->SetContext(nullptr);
        page.reset();
        Settle();
    }
    for (auto _ : state) {
        GapWatch watch;
        std::unique_ptr<PrintViewModel> page = setup.Open();
        SpinUntil([&] { return !page->Records().IsLoadingRecords() && (!ShownIn || ShownIn->IsBuilt()); });
        Settle();
        state.SetIterationTime(static_cast<double>(watch.Stop()) / 1e9);
        if (page->Records().Rows().size() != total) state.SkipWithError("the records were not shown");
    }
}

// The page left with every record marked, after a print or not.
void Leave(benchmark::State& state, bool printed)
{
    Measure(
        state,
        [](benchmark::State&, std::unique_ptr<PrintViewModel>& page) {
            page->Leave();
            if (ShownIn) ShownIn->SetContext(nullptr);
            page.reset();
        },
        [printed](benchmark::State& s, std::unique_ptr<PrintViewModel>& page) {
            page->Records().SelectRecords(true);
            Settle();
            if (!printed) return;
            QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());
            QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());
            if (!page->Send().HasPrinted()) s.SkipWithError("the job was not sent");
        });
}

// Every record marked, the size confirmed, then the job saved to a file: the print command's
// start (its checks and the job's first records compiled again) is in the figure.
void SaveToFile(benchmark::State& state)
{
    Measure(
        state,
        [](benchmark::State& s, std::unique_ptr<PrintViewModel>& page) {
            QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());
            if (!page->Send().HasPrinted()) s.SkipWithError("the job was not saved");
        },
        [](benchmark::State&, std::unique_ptr<PrintViewModel>& page) {
            page->Settings().SetPrintToFile(true);
            page->Records().SelectRecords(true);
            Settle();
            QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
        });
}

void Register(const char* name, void (*run)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, run)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UI::Views::PrintView view;
    view.resize(1280, 760);
    view.show();
    ShownIn = &view;
    // Each time reported is the UI thread's longest gap during the step.
    Register("print_page/ui_longest_gap/records (target_ms_max=50)", MarkPreparePrint);
    Register("print_page/search_longest_gap/records (target_ms_max=50)", Search);
    Register("print_page/scan_longest_gap/records (target_ms_max=50)", Scan);
    Register("print_page/open_longest_gap/records (target_ms_max=50)", [](benchmark::State& s) { Open(s, false); });
    Register("print_page/open_again_longest_gap/records (target_ms_max=50)",
             [](benchmark::State& s) { Open(s, true); });
    Register("print_page/print_start_longest_gap/records (target_ms_max=50)", PrintStart);
    Register("print_page/leave_longest_gap/records (target_ms_max=50)", [](benchmark::State& s) { Leave(s, false); });
    Register("print_page/leave_after_print_longest_gap/records (target_ms_max=50)",
             [](benchmark::State& s) { Leave(s, true); });
    Register("print_page/save_longest_gap/records (target_ms_max=50)", SaveToFile);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    view.SetContext(nullptr);
    ShownIn = nullptr;
    return 0;
}
