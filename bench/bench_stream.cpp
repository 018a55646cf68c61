#include "BenchLabels.h"

#include "core/languages/JobStream.h"
#include "core/languages/PrinterLanguages.h"
#include "printing/TcpConnection.h"
#include "rendering/GraphicRenderer.h"
#include "support/LoopbackPrinter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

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

// A job of range(0) records made as they are asked for, as a data source reads them, compiled
// slice by slice and written to the loopback printer over one connection.
void StreamJob(benchmark::State& state, bool storedFormat)
{
    const int64_t total = state.range(0);
    const Core::LabelDocument doc = BoundLabel(storedFormat);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    const Core::PrintJob job(settings);
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    const Core::CompileOptions options = Options();
    // Keeps nothing, so that the memory measured is the sender's.
    Testing::LoopbackPrinter::Options discarding;
    discarding.discard = true;
    Testing::LoopbackPrinter printer(discarding);
    const QString host = QStringLiteral("127.0.0.1");
    const Core::CancellationToken token;
    int64_t sent = 0;
    for (auto _ : state) {
        const auto timeout = std::chrono::minutes(10);
        Printing::TcpConnection connection(host, printer.Port(), Printing::SteadyClock::now() + timeout, token);
        const auto records = [total](int64_t next, int32_t max) {
            std::vector<Core::PrintRecord> slice;
            slice.reserve(static_cast<size_t>(max));
            for (; next < total && static_cast<int32_t>(slice.size()) < max; ++next) {
                Core::PrintRecord record;
                record.Fields[QStringLiteral("Codigo")] = QStringLiteral("TAREL") + QString::number(100000 + next);
                slice.push_back(std::move(record));
            }
            return slice;
        };
        const auto result = Core::JobStream::Compile(
            *zpl, doc, job, records,
            [&](const QByteArray& bytes, int64_t) {
                connection.Send(bytes, timeout, token);
                sent += bytes.size();
            },
            options);
        connection.Finish(timeout, token);
        if (result.Stopped) state.SkipWithError("the job stopped with errors");
    }
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["out_mib"] = static_cast<double>(sent) / static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
