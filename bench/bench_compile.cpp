#include "BenchLabels.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sys/resource.h>

using namespace TarelBarcode;

namespace {

// The renderer every compile here may use for its graphics.
Core::CompileOptions Options()
{
    static const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    return options;
}

Core::PrintJob FixedJob()
{
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    return Core::PrintJob(settings);
}

// One label compiled into one language; labels per second.
void CompileLabel(benchmark::State& state, const Core::IPrinterLanguage* language, Core::LabelDocument doc)
{
    const Core::PrintJob job = FixedJob();
    const Core::CompileOptions options = Options();
    for (auto _ : state) {
        auto result = language->Compile(doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations());
}

// A text-and-barcode label bound to a data source, each record one label.
void RecordJob(benchmark::State& state)
{
    Core::LabelDocument doc = Bench::TextAndBarcode();
    doc.DataSource = Core::DataSourceBinding{};
    auto field = std::make_unique<Core::DatabaseFieldVariable>();
    field->Name = QStringLiteral("Codigo");
    field->FieldName = QStringLiteral("Codigo");
    doc.Variables.push_back(std::move(field));
    Core::ObjectAs<Core::BarcodeObject>(doc.Objects[4].get())->Source = Core::ValueSource::Variable("Codigo");
    Core::ObjectAs<Core::TextObject>(doc.Objects[0].get())->Source = Core::ValueSource::Variable("Codigo");

    const int64_t records = state.range(0);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    std::vector<Core::PrintRecord> rows;
    rows.reserve(static_cast<size_t>(records));
    for (int64_t i = 0; i < records; ++i) {
        Core::PrintRecord record;
        record.Fields[QStringLiteral("Codigo")] = QStringLiteral("TAREL%1").arg(100000 + i);
        rows.push_back(std::move(record));
    }
    settings.Records = std::move(rows);
    const Core::PrintJob job(settings);
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    const Core::CompileOptions options = Options();
    for (auto _ : state) {
        auto result = Core::JobCompiler::Compile(*zpl, doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations() * records);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto labels = Bench::AllLabels();
    for (const auto* language : Core::PrinterLanguages::All()) {
        const std::string id = language->Id().toStdString();
        for (const auto& [label, doc] : labels) {
            std::string name = "compile/" + id + "/" + label;
            if (id == "zpl" && label == "text_and_barcode") name += " (target_per_s_min=50000)";
            benchmark::RegisterBenchmark(name.c_str(), CompileLabel, language, doc)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("compile/zpl/records_10000 (target_s_max=1)", RecordJob)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
