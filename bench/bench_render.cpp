#include "BenchLabels.h"

#include "core/model/LabelLayout.h"
#include "rendering/GraphicRenderer.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace TarelBarcode;

namespace {

std::optional<QString> FixedValue(const Core::LabelObject& object)
{
    if (const auto* t = Core::ObjectAs<Core::TextObject>(&object)) return t->Source.FixedValue;
    if (const auto* b = Core::ObjectAs<Core::BarcodeObject>(&object)) return b->Source.FixedValue;
    return std::nullopt;
}

// Every printable object of the label drawn into its monochrome bitmap.
void RenderLabel(benchmark::State& state, Core::LabelDocument doc, int32_t dpi)
{
    const Rendering::GraphicRenderer renderer;
    const auto objects = Core::LabelLayout::PrintableObjects(doc.Objects);
    int64_t dots = 0;
    for (auto _ : state) {
        dots = 0;
        for (const auto* object : objects) {
            Core::GraphicProblem problem = Core::GraphicProblem::None;
            auto graphic = renderer.Render(*object, doc, FixedValue(*object), dpi, problem);
            if (graphic) dots += static_cast<int64_t>(graphic->Bitmap->Width()) * graphic->Bitmap->Height();
            benchmark::DoNotOptimize(graphic);
        }
    }
    state.counters["dots"] = static_cast<double>(dots);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts need it
    for (auto& [name, doc] : Bench::AllLabels()) {
        for (int32_t dpi : {203, 300}) {
            auto* b = benchmark::RegisterBenchmark(("render/" + std::to_string(dpi) + "/" + name).c_str(), RenderLabel,
                                                   doc, dpi);
            b->Unit(benchmark::kMillisecond);
            if (name == "text_and_barcode" && dpi == 203)
                b->Name("render/203/text_and_barcode_4x6in (target_ms_max=10)");
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
