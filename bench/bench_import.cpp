#include "BenchLabels.h"

#include "core/barcodes/MonoBitmap.h"
#include "core/languages/PrinterLanguages.h"
#include "import/LabelImporter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdint>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;

namespace {

void ImportZpl(benchmark::State& state, QByteArray zpl)
{
    size_t objects = 0;
    for (auto _ : state) {
        auto result = LabelImporter::Import(zpl, 203, QStringLiteral("bench"));
        objects = result.Document ? result.Document->Objects.size() : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.SetBytesProcessed(state.iterations() * zpl.size());
}

// A 4 x 6 in field at 203 dpi as one ^GF with Z64 data: text-like noise, bars and blank areas.
QByteArray ShippingGraphic()
{
    const int width = 812;
    const int height = 1218;
    const int bytesPerRow = (width + 7) / 8;
    QByteArray raw(bytesPerRow * height, '\0');
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool black = false;
            if (y < 300) {
                seed = seed * 1103515245u + 12345u;
                black = ((seed >> 16) & 7) == 0;
            } else if (y < 700) {
                black = (x / 3) % 5 < 2;
            } else if (y > 1100) {
                black = x < 20 || x > 792;
            }
            if (black)
                raw[y * bytesPerRow + x / 8] = static_cast<char>(raw[y * bytesPerRow + x / 8] | (0x80 >> (x % 8)));
        }
    }
    const QByteArray zlib = qCompress(raw).mid(4);  // without Qt's length prefix
    const QByteArray total = QByteArray::number(raw.size());
    return "^XA^FO0,0^GFA," + total + "," + total + "," + QByteArray::number(bytesPerRow) + ",:Z64:" + zlib.toBase64()
        + ":0000^FS^XZ";
}

// One small stored graphic recalled on every field of a long format.
QByteArray ManyRecalls(int recalls)
{
    QByteArray zpl = "~DGR:DOT,8,1,FF00FF00FF00FF00^XA";
    for (int i = 0; i < recalls; ++i) zpl += "^FO" + QByteArray::number(i % 800) + ",10^XGR:DOT.GRF,1,1^FS";
    return zpl + "^XZ";
}

}  // namespace

int main(int argc, char** argv)
{
    const IPrinterLanguage* zpl = PrinterLanguages::Find(QStringLiteral("zpl"));
    for (auto& [name, doc] : Bench::AllLabels()) {
        if (name.rfind("std/", 0) != 0) continue;
        const QByteArray code = zpl->Compile(doc, PrintJob()).Data;
        benchmark::RegisterBenchmark(("import/zpl/" + name + " (target_ms_max=1)").c_str(), ImportZpl, code)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("import/zpl/gf_z64_4x6in (target_ms_max=5)", ImportZpl, ShippingGraphic())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("import/zpl/xg_5000_recalls (target_ms_max=100)", ImportZpl, ManyRecalls(5000))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
