#include "BenchLabels.h"

#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/PrinterLanguages.h"
#include "printing/TcpConnection.h"
#include "rendering/GraphicRenderer.h"
#include "support/LoopbackPrinter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

#include <chrono>
#include <vector>

using namespace TarelBarcode;

namespace {

Core::CompileOptions Options()
{
    static const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    return options;
}

// The 4 x 6 in text-and-barcode label, its first text and its barcode from the record.
Core::LabelDocument BoundLabel(bool storedFormat)
{
    Core::LabelDocument doc = Bench::TextAndBarcodeByCode();
    doc.Storage.Enabled = storedFormat;
    return doc;
}

double CpuSeconds()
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

// A job of range(0) records made as they are asked for, as a data source reads them, compiled
// slice by slice and written to the loopback printer over one connection.
void StreamJobIn(benchmark::State& state, const char* language, bool storedFormat)
{
    const int64_t total = state.range(0);
    const Core::LabelDocument doc = BoundLabel(storedFormat);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    const Core::PrintJob job(settings);
    const auto* zpl = Core::PrinterLanguages::Find(QString::fromLatin1(language));
    const Core::CompileOptions options = Options();
    // Keeps nothing, so that the memory measured is the sender's.
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const QString host = QStringLiteral("127.0.0.1");
    const Core::CancellationToken token;
    // A label drawn once before timing: the process's first text and barcode drawn load its fonts,
    // which a first render's own row times.
    Core::PrintJobSettings one = settings;
    one.Records = std::vector<Core::PrintRecord>(1);
    (*one.Records)[0].Fields[QStringLiteral("Codigo")] = Code(0);
    benchmark::DoNotOptimize(Core::JobCompiler::Compile(*zpl, doc, Core::PrintJob(one), options).Data.size());
    int64_t sent = 0;
    const double cpuBefore = CpuSeconds();
    for (auto _ : state) {
        const auto timeout = std::chrono::minutes(10);
        Printing::TcpConnection connection(host, printer.Port(), Printing::SteadyClock::now() + timeout, token);
        // Written over the records of a slice done with, as the print page's data source does.
        const Core::JobStream::RecordFill records = [total](int64_t next, int32_t max,
                                                            std::vector<Core::PrintRecord>& into) {
            into.resize(static_cast<size_t>(std::clamp<int64_t>(total - next, 0, max)));
            for (Core::PrintRecord& record : into) {
                record.Copies = 1;
                record.Fields[QStringLiteral("Codigo")] = Code(next++);
            }
        };
        const auto result = Core::JobStream::Compile(
            *zpl, doc, job, records,
            [&](const QByteArray& bytes, int64_t, const std::vector<Core::LabelEnd>&) {
                connection.Send(bytes, timeout, token);
                sent += bytes.size();
            },
            options);
        connection.Finish(timeout, token);
        if (result.Stopped) state.SkipWithError("the job stopped with errors");
    }
    const double labels = static_cast<double>(state.iterations() * total);
    state.counters["cpu_us_per_label"] = (CpuSeconds() - cpuBefore) * 1e6 / labels;
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["out_mib"] = static_cast<double>(sent) / static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void StreamJob(benchmark::State& state, bool storedFormat)
{
    StreamJobIn(state, "zpl", storedFormat);
}

// The wire a stream in a language is held to where the wire is slower than the goal: one
// slice's bytes, made before timing, sent to the same printer as often as the job has slices.
void StreamWire(benchmark::State& state, const char* language)
{
    const int64_t total = state.range(0);
    const int64_t slice = std::min<int64_t>(total, Core::JobStream::DefaultSlice);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    std::vector<Core::PrintRecord> records;
    for (int64_t i = 0; i < slice; ++i) {
        Core::PrintRecord record;
        record.Fields[QStringLiteral("Codigo")] = Code(i);
        records.push_back(std::move(record));
    }
    settings.Records = std::move(records);
    const auto* found = Core::PrinterLanguages::Find(QString::fromLatin1(language));
    const QByteArray bytes =
        Core::JobCompiler::Compile(*found, BoundLabel(false), Core::PrintJob(settings), Options()).Data;
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const Core::CancellationToken token;
    for (auto _ : state) {
        const auto timeout = std::chrono::minutes(10);
        Printing::TcpConnection connection(QStringLiteral("127.0.0.1"), printer.Port(),
                                           Printing::SteadyClock::now() + timeout, token);
        for (int64_t sent = 0; sent < total; sent += slice) connection.Send(bytes, timeout, token);
        connection.Finish(timeout, token);
    }
    state.SetItemsProcessed(state.iterations() * total);
}

// The floor a stream is held to: the same bytes from a template, the first record's label with
// each record's code put in, written to the same printer over one connection.
void TemplateJob(benchmark::State& state)
{
    const int64_t total = state.range(0);
    const Core::LabelDocument doc = BoundLabel(false);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    Core::PrintRecord first;
    first.Fields[QStringLiteral("Codigo")] = Code(0);
    Core::PrintJobChange change;
    change.Records = std::vector<Core::PrintRecord>{first};
    const Core::PrintJob job = Core::PrintJob(settings).With(std::move(change));
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    const QByteArray label = Core::JobCompiler::Compile(*zpl, doc, job, Options()).Data;
    const QByteArray code = Code(0).toLatin1();
    QList<QByteArray> parts;
    for (qsizetype from = 0;;) {
        const qsizetype at = label.indexOf(code, from);
        parts.append(label.mid(from, at < 0 ? -1 : at - from));
        if (at < 0) break;
        from = at + code.size();
    }
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const Core::CancellationToken token;
    int64_t sent = 0;
    const double cpuBefore = CpuSeconds();
    for (auto _ : state) {
        const auto timeout = std::chrono::minutes(10);
        Printing::TcpConnection connection(QStringLiteral("127.0.0.1"), printer.Port(),
                                           Printing::SteadyClock::now() + timeout, token);
        QByteArray slice;
        for (int64_t record = 0; record < total; ++record) {
            const QByteArray value = Code(record).toLatin1();
            for (qsizetype p = 0; p < parts.size(); ++p) {
                if (p > 0) slice += value;
                slice += parts[p];
            }
            if ((record + 1) % Core::JobStream::DefaultSlice == 0 || record + 1 == total) {
                connection.Send(slice, timeout, token);
                sent += slice.size();
                slice.resize(0);
            }
        }
        connection.Finish(timeout, token);
    }
    const double labels = static_cast<double>(state.iterations() * total);
    state.counters["cpu_us_per_label"] = (CpuSeconds() - cpuBefore) * 1e6 / labels;
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["out_mib"] = static_cast<double>(sent) / static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
}

// A standard sheet label bound to a data source: its first text prints the record's code.
Core::LabelDocument BoundSheet(const Core::StandardLabel& standard)
{
    Core::LabelDocument doc = Core::StandardLabels::Create(standard);
    Bench::BindCode(doc);
    for (auto& object : doc.Objects)
        if (auto* text = Core::ObjectAs<Core::TextObject>(object.get())) {
            text->Source = Core::ValueSource::Variable("Codigo");
            break;
        }
    return doc;
}

std::vector<Core::PrintRecord> CodeRecords(int64_t first, int64_t count)
{
    std::vector<Core::PrintRecord> slice;
    slice.reserve(static_cast<size_t>(count));
    for (int64_t i = first; i < first + count; ++i) {
        Core::PrintRecord record;
        record.Fields[QStringLiteral("Codigo")] = Code(i);
        slice.push_back(std::move(record));
    }
    return slice;
}

// A sheet of cells filled one after another, range(0) records streamed to the loopback printer.
void StreamSheet(benchmark::State& state, const Core::StandardLabel* standard)
{
    const int64_t total = state.range(0);
    const Core::LabelDocument doc = BoundSheet(*standard);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    const Core::PrintJob job(settings);
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const Core::CancellationToken token;
    int64_t sent = 0;
    const double cpuBefore = CpuSeconds();
    for (auto _ : state) {
        const auto timeout = std::chrono::minutes(10);
        Printing::TcpConnection connection(QStringLiteral("127.0.0.1"), printer.Port(),
                                           Printing::SteadyClock::now() + timeout, token);
        const auto records = [total](int64_t next, int32_t max) {
            return CodeRecords(next, std::min<int64_t>(max, total - next));
        };
        const auto result = Core::JobStream::Compile(
            *zpl, doc, job, records,
            [&](const QByteArray& bytes, int64_t) {
                connection.Send(bytes, timeout, token);
                sent += bytes.size();
            },
            Options());
        connection.Finish(timeout, token);
        if (result.Stopped) state.SkipWithError("the job stopped with errors");
    }
    state.counters["cpu_us_per_label"] =
        (CpuSeconds() - cpuBefore) * 1e6 / static_cast<double>(state.iterations() * total);
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["out_mib"] = static_cast<double>(sent) / static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
}

// The wire a sheet's stream is held to: the whole job's bytes, made before timing, sent to the
// same printer in slices of as many records.
void SheetWire(benchmark::State& state, const Core::StandardLabel* standard)
{
    const int64_t total = state.range(0);
    const Core::LabelDocument doc = BoundSheet(*standard);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    settings.Records = CodeRecords(0, total);
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    const QByteArray bytes = Core::JobCompiler::Compile(*zpl, doc, Core::PrintJob(settings), Options()).Data;
    const qsizetype slices =
        std::max<qsizetype>((total + Core::JobStream::DefaultSlice - 1) / Core::JobStream::DefaultSlice, 1);
    const qsizetype step = (bytes.size() + slices - 1) / slices;
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const Core::CancellationToken token;
    for (auto _ : state) {
        const auto timeout = std::chrono::minutes(10);
        Printing::TcpConnection connection(QStringLiteral("127.0.0.1"), printer.Port(),
                                           Printing::SteadyClock::now() + timeout, token);
        for (qsizetype at = 0; at < bytes.size(); at += step) connection.Send(bytes.mid(at, step), timeout, token);
        connection.Finish(timeout, token);
    }
    state.SetItemsProcessed(state.iterations() * total);
}

// A whole sheet job compiled at once, range(0) records: the time grows with the records only.
void CompileSheet(benchmark::State& state, const Core::StandardLabel* standard)
{
    const int64_t total = state.range(0);
    const Core::LabelDocument doc = BoundSheet(*standard);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    settings.Records = CodeRecords(0, total);
    const Core::PrintJob job(settings);
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    for (auto _ : state) {
        auto result = Core::JobCompiler::Compile(*zpl, doc, job, Options());
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations() * total);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Smallest first: the peak is the process's, so equal figures across the sizes show it flat.
    for (const bool stored : {false, true}) {
        const std::string name = std::string("stream/zpl/records") + (stored ? "_stored_format" : "")
            + " (target_per_s_min=300000 target_peak_mib_max=150)";
        auto* b = benchmark::RegisterBenchmark(name.c_str(), StreamJob, stored);
        b->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    // The other line languages' streams, held to ZPL's rate in the same run.
    for (const char* id : {"tspl", "cpcl", "epl", "sbpl", "ezpl", "dpl"})
        benchmark::RegisterBenchmark((std::string("stream/") + id + "/records").c_str(), StreamJobIn, id, false)
            ->Arg(1000000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    // ESC/POS sends each label as a picture: held to 10,000 labels a second and 0.8 x the wire's
    // rate from 2,000 labels on, its slices cut small enough by their bytes to hold under 300 MiB.
    benchmark::RegisterBenchmark("stream/escpos/records (target_per_s_min=10000 target_peak_mib_max=300)", StreamJobIn,
                                 "escpos", false)
        ->Arg(2000)
        ->Arg(10000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("stream/escpos/wire", StreamWire, "escpos")
        ->Arg(10000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The same bytes ZPL's stream of a million records sends, made before timing: its wire.
    benchmark::RegisterBenchmark("stream/zpl/wire", StreamWire, "zpl")
        ->Arg(1000000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("stream/zpl/template_floor", TemplateJob)
        ->Arg(1000000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // Sheets whose cells are filled one after another, record after record.
    for (const auto& standard : Core::StandardLabels::All()) {
        if (!standard.IsSheet() || standard.Sheet->Columns * standard.Sheet->Rows < 2) continue;
        const std::string id = standard.Id.toStdString();
        benchmark::RegisterBenchmark(("stream/zpl/sheet/" + id + " (target_per_s_min=300000)").c_str(), StreamSheet,
                                     &standard)
            ->Arg(40000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("stream/zpl/sheet/" + id + "/wire").c_str(), SheetWire, &standard)
            ->Arg(40000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const char* id : {"letter-30", "letter-2"})
        benchmark::RegisterBenchmark((std::string("compile/zpl/sheet_records/") + id).c_str(), CompileSheet,
                                     Core::StandardLabels::Find(QString::fromLatin1(id)))
            ->Arg(4000)
            ->Arg(16000)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
