#include "BenchLabels.h"

#include "core/model/TlabSerializer.h"

#include <benchmark/benchmark.h>

using namespace TarelBarcode;

namespace {

void Write(benchmark::State& state, Core::LabelDocument doc)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = Core::TlabSerializer::Serialize(doc);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void Read(benchmark::State& state, Core::LabelDocument doc)
{
    const QByteArray data = Core::TlabSerializer::Serialize(doc);
    for (auto _ : state) {
        auto back = Core::TlabSerializer::Deserialize(data);
        benchmark::DoNotOptimize(back.Objects.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}

}  // namespace

int main(int argc, char** argv)
{
    for (auto& [name, doc] : Bench::AllLabels()) {
        benchmark::RegisterBenchmark(("label_file/write/" + name).c_str(), Write, doc)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("label_file/read/" + name).c_str(), Read, doc)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
