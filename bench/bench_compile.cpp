#include "BenchLabels.h"

#include "core/barcodes/GraphicOutput.h"
#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace TarelBarcode;

namespace {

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
    for (auto _ : state) {
        auto result = language->Compile(doc, job);
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Core::GraphicOutput::Renderer = std::make_shared<const Rendering::GraphicRenderer>();
    for (const auto* language : Core::PrinterLanguages::All()) {
        const std::string id = language->Id().toStdString();
        std::string name = "compile/" + id + "/text_and_barcode";
        if (id == "zpl") name += " (target_per_s_min=50000)";
        benchmark::RegisterBenchmark(name.c_str(), CompileLabel, language, Bench::TextAndBarcode())
            ->Unit(benchmark::kMicrosecond);
        for (auto& [label, doc] : Bench::AllLabels())
            benchmark::RegisterBenchmark(("compile/" + id + "/" + label).c_str(), CompileLabel, language, doc)
                ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
