#include "BenchLabels.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/PrinterLanguages.h"
#include "core/values/Decimal.h"
#include "data/access/DataAccess.h"
#include "printing/TcpConnection.h"
#include "rendering/GraphicRenderer.h"
#include "support/LoopbackPrinter.h"
#include "ui/services/StorageFile.h"
#include "ui/styles/AppStyle.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/print/SentJob.h"
#include "ui/views/print/PrintView.h"
#include "ui/views/shell/Startup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

using namespace TarelBarcode;
using UI::ViewModels::PrintViewModel;

namespace {

// The page is shown as the backstage shows it: its view follows the page, so the figures hold
// what the window's thread does for both.
UI::Views::PrintView* ShownIn = nullptr;

// Runs the event loop until the condition holds. It sleeps while nothing is due and a timer wakes
// it every millisecond, so the window's thread's CPU is the page's, not this loop's.
template <class F>
void SpinUntil(F condition)
{
    QTimer wake;
    wake.start(1);
    while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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
// Unless told otherwise it is not a printer the page asks for its state: the figures are the
// page's, not the follow-up's.
struct PageSetup {
    explicit PageSetup(int total, Core::LabelDocument label = Bench::TextAndBarcodeByCode(),
                       const QString& language = QStringLiteral("tspl"),
                       const Testing::LoopbackPrinter::Options& options = Discarding())
        : document(std::move(label)),
          printer(options)
    {
        csv = dir.filePath(QStringLiteral("records.csv"));
        QFile file(csv);
        file.open(QIODevice::WriteOnly);
        QByteArray text = "Codigo;Nombre\n";
        for (int i = 0; i < total; ++i) text += "TAREL" + QByteArray::number(100000 + i) + ";Producto\n";
        file.write(text);
        file.close();
        document.DataSource->Provider = Core::DataProviderKind::Csv;
        document.DataSource->Connection = Core::DataConnection();
        document.DataSource->Connection->FilePath = csv;
        document.DataSource->Connection->Delimiter = QStringLiteral(";");
        printers = {Testing::LoopbackProfile(QStringLiteral("Bodega"), printer.Port(), language, 60)};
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
    Testing::LoopbackPrinter printer;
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

// ---- A large job streamed from the page

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString Code(int64_t record)
{
    return QStringLiteral("TAREL") + QString::number(100000 + record);
}

// A ZPL printer that reads as fast as it can, keeps nothing and answers every host status
// query ready and empty, so the page's check and watch end at once.
Testing::LoopbackPrinter::Options ReadyZpl()
{
    Testing::LoopbackPrinter::Options options;
    options.discard = true;
    options.answer = QByteArray("\x02") + "030,0,0,1245,000,0,0,0,000,0,0,0" + "\x03\r\n\x02"
        + "000,0,0,0,0,2,4,0,00000000,1,000" + "\x03\r\n\x02" + "1234,0\x03\r\n";
    return options;
}

struct StreamCase {
    int records;
    int sets = 1;
    int copies = 1;
    int columns = 1;  // labels across the roll
};

Core::LabelDocument StreamLabel(const StreamCase& c)
{
    Core::LabelDocument doc = Bench::TextAndBarcodeByCode();
    if (c.columns > 1) {
        // Narrow labels, so that the roll's row fits the printer.
        doc.Setup.Width = 50800;
        doc.Setup.Grid.Columns = c.columns;
        doc.Setup.Grid.HorizontalGap = 2000;
    }
    return doc;
}

// The floor: the same bytes written by a script from a template, the first row's code cut where
// its records' values are and every row's values put in, slice by slice over one connection.
// Its CPU per label, the listener's reading included as it is in the page's figure.
double TemplateCpuPerLabel(const StreamCase& c)
{
    const Core::LabelDocument doc = StreamLabel(c);
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    settings.Copies = c.copies;
    std::vector<Core::PrintRecord> first;
    for (int i = 0; i < c.columns; ++i) {
        Core::PrintRecord record;
        record.Fields[QStringLiteral("Codigo")] = Code(i);
        first.push_back(std::move(record));
    }
    settings.Records = std::move(first);
    const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    const QByteArray row = Core::JobCompiler::Compile(*zpl, doc, Core::PrintJob(settings), options).Data;
    // The pieces of the row and, between them, which of its records' codes goes there.
    QList<QByteArray> pieces;
    std::vector<int> places;
    for (qsizetype from = 0;;) {
        qsizetype at = -1;
        int which = -1;
        for (int i = 0; i < c.columns; ++i) {
            const qsizetype found = row.indexOf(Code(i).toLatin1(), from);
            if (found >= 0 && (at < 0 || found < at)) {
                at = found;
                which = i;
            }
        }
        pieces.append(row.mid(from, at < 0 ? -1 : at - from));
        if (at < 0) break;
        places.push_back(which);
        from = at + Code(which).size();
    }
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const Core::CancellationToken token;
    const auto timeout = std::chrono::minutes(10);
    const double before = ProcessCpuSeconds();
    {
        Printing::TcpConnection connection(QStringLiteral("127.0.0.1"), printer.Port(),
                                           Printing::SteadyClock::now() + timeout, token);
        std::vector<QByteArray> values(static_cast<size_t>(c.columns));
        QByteArray slice;
        for (int set = 0; set < c.sets; ++set)
            for (int64_t record = 0; record < c.records; record += c.columns) {
                for (int i = 0; i < c.columns; ++i) values[static_cast<size_t>(i)] = Code(record + i).toLatin1();
                for (qsizetype p = 0; p < pieces.size(); ++p) {
                    if (p > 0) slice += values[static_cast<size_t>(places[static_cast<size_t>(p - 1)])];
                    slice += pieces[p];
                }
                if ((record / c.columns + 1) % Core::JobStream::DefaultSlice == 0 || record + c.columns >= c.records) {
                    connection.Send(slice, timeout, token);
                    slice.resize(0);
                }
            }
        connection.Finish(timeout, token);
    }
    const double labels = static_cast<double>(c.records) * c.sets * c.copies;
    return (ProcessCpuSeconds() - before) * 1e6 / labels;
}

// The second Print press on a page whose records are all marked, to a printer that reads as fast
// as it can. Timed is the job's stage of sending, from its first byte made to its link's end:
// the process's CPU per label against the template's, and the window's thread's CPU.
void StreamFromPage(benchmark::State& state, StreamCase c)
{
    PageSetup setup(c.records, StreamLabel(c), QStringLiteral("zpl"), ReadyZpl());
    const double floor = TemplateCpuPerLabel(c);
    for (auto _ : state) {
        std::unique_ptr<PrintViewModel> page = setup.Open();
        SpinUntil([&] { return !page->Records().IsLoadingRecords() && (!ShownIn || ShownIn->IsBuilt()); });
        if (static_cast<int>(page->Records().LoadedRecords().size()) != c.records)
            state.SkipWithError("the records were not read");
        page->Settings().SetSets(Core::Decimal(c.sets));
        page->Settings().SetCopies(Core::Decimal(c.copies));
        page->Records().SelectRecords(true);
        Settle();
        QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());  // the size is confirmed
        Settle();
        double windowCpu = 0, processCpu = 0, wall = 0;
        double windowAt = 0, processAt = 0;
        QElapsedTimer clock;
        bool sending = false;
        QObject::connect(&page->Send(), &UI::ViewModels::PrintSendViewModel::JobStarted, &page->Send(),
                         [&](UI::ViewModels::SentJob* job) {
                             QObject::connect(job, &UI::ViewModels::SentJob::StageChanged, job, [&, job] {
                                 const bool now = job->Stage() == UI::ViewModels::JobStage::Sending;
                                 if (now == sending) return;
                                 sending = now;
                                 if (now) {
                                     windowAt = ThreadCpuSeconds();
                                     processAt = ProcessCpuSeconds();
                                     clock.start();
                                 } else {
                                     windowCpu = ThreadCpuSeconds() - windowAt;
                                     processCpu = ProcessCpuSeconds() - processAt;
                                     wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
                                 }
                             });
                         });
        QCoro::waitFor(page->Send().PrintCommand()->ExecuteAsync());
        if (!page->Send().HasPrinted()) state.SkipWithError("the job was not sent");
        const double labels = static_cast<double>(c.records) * c.sets * c.copies;
        state.SetIterationTime(wall);
        state.counters["cpu_us_per_label"] = processCpu * 1e6 / labels;
        state.counters["template_cpu_us_per_label"] = floor;
        state.counters["cpu_ratio"] = processCpu * 1e6 / labels / floor;
        state.counters["target_cpu_ratio_max"] = 2;
        state.counters["window_cpu_s_per_million"] = windowCpu * 1e6 / labels;
        state.counters["target_window_cpu_s_max"] = 0.1;
        state.counters["labels"] = labels;
        state.SetItemsProcessed(static_cast<int64_t>(labels));
        SpinUntil([&] { return !page->Send().Job() || page->Send().Job()->HasEnded(); });
        page->Leave();
        if (ShownIn) ShownIn->SetContext(nullptr);
        page.reset();
        Settle();
    }
}

// ---- The first opening of the page in a fresh process

constexpr char FirstOpenArgument[] = "--first-open";

// The process that opens the page once, styled as the program is: it prints the longest gap of
// the window's thread and that thread's CPU, both in nanoseconds, from the open until the page is
// whole and its records shown.
int FirstOpenProcess(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(UI::Styles::CreateAppStyle());
    UI::Views::ApplyTheme(UI::Services::AppSkin::TarelLight, false);
    // A window that shows text and a button before the page opens, as the program's does.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("TAREL Dorivur")));
    column->addWidget(new QPushButton(QStringLiteral("Imprimir")));
    auto* shown = new UI::Views::PrintView;
    UI::Views::PrintView& view = *shown;
    column->addWidget(shown, 1);
    window.resize(1280, 800);
    window.show();
    ShownIn = &view;
    PageSetup setup(100000);
    Settle();
    const double cpuBefore = ThreadCpuSeconds();
    GapWatch watch;
    std::unique_ptr<PrintViewModel> page = setup.Open();
    SpinUntil([&] { return !page->Records().IsLoadingRecords() && view.IsBuilt(); });
    Settle();
    const qint64 gap = watch.Stop();
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const bool whole = page->Records().Rows().size() == 100000;
    view.SetContext(nullptr);
    ShownIn = nullptr;
    if (!whole) return 1;
    std::printf("%lld %lld\n", static_cast<long long>(gap), static_cast<long long>(cpu * 1e9));
    return 0;
}

// The first opening in a program just started, a fresh process each time: the longest of the
// runs' gaps is the figure, the window's thread's CPU beside it.
void FirstOpen(benchmark::State& state)
{
    constexpr int runs = 3;
    for (auto _ : state) {
        qint64 longest = 0, cpu = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FirstOpenArgument)});
            if (!child.waitForFinished(120000) || child.exitCode() != 0) {
                child.kill();
                child.waitForFinished(5000);
                state.SkipWithError("the page did not open whole in a fresh process");
                return;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (figures.size() != 2) {
                state.SkipWithError("the fresh process gave no figures");
                return;
            }
            longest = std::max(longest, figures[0].toLongLong());
            cpu = std::max(cpu, figures[1].toLongLong());
        }
        state.SetIterationTime(static_cast<double>(longest) / 1e9);
        state.counters["window_cpu_ms"] = static_cast<double>(cpu) / 1e6;
    }
}

void Register(const char* name, void (*run)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, run)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The print history and settings of the runs stay out of the user's own folders.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    if (argc > 1 && std::strcmp(argv[1], FirstOpenArgument) == 0) return FirstOpenProcess(argc, argv);
    QApplication app(argc, argv);
    UI::Views::PrintView view;
    view.resize(1280, 760);
    view.show();
    ShownIn = &view;
    // Each time reported is the UI thread's longest gap during the step.
    Register("print_page/ui_longest_gap/records (target_ms_max=50)", MarkPreparePrint);
    Register("print_page/search_longest_gap/records (target_ms_max=50)", Search);
    Register("print_page/scan_longest_gap/records (target_ms_max=50)", Scan);
    Register("print_page/first_open_longest_gap/fresh_process (target_ms_max=50)", FirstOpen);
    Register("print_page/open_longest_gap/records (target_ms_max=50)", [](benchmark::State& s) { Open(s, false); });
    Register("print_page/open_again_longest_gap/records (target_ms_max=50)",
             [](benchmark::State& s) { Open(s, true); });
    Register("print_page/print_start_longest_gap/records (target_ms_max=50)", PrintStart);
    Register("print_page/leave_longest_gap/records (target_ms_max=50)", [](benchmark::State& s) { Leave(s, false); });
    Register("print_page/leave_after_print_longest_gap/records (target_ms_max=50)",
             [](benchmark::State& s) { Leave(s, true); });
    Register("print_page/save_longest_gap/records (target_ms_max=50)", SaveToFile);
    // A large job as the user sends it, of as many records as the page takes: records, sets,
    // copies and a roll of labels across.
    const std::pair<const char*, StreamCase> streams[] = {
        {"print_page/stream/records", {.records = 100000}},
        {"print_page/stream/sets", {.records = 100000, .sets = 10}},
        {"print_page/stream/copies", {.records = 100000, .copies = 10}},
        {"print_page/stream/roll_across", {.records = 100000, .columns = 2}},
        {"print_page/stream/roll_across_sets", {.records = 100000, .sets = 10, .columns = 2}},
    };
    for (const auto& [name, c] : streams)
        benchmark::RegisterBenchmark(name, StreamFromPage, c)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    view.SetContext(nullptr);
    ShownIn = nullptr;
    return 0;
}
