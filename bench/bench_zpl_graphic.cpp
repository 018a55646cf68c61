#include "core/barcodes/MonoBitmap.h"
#include "core/barcodes/ZplGraphics.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace TarelBarcode::Core;

namespace {

// A 4 x 6 in label at 203 dpi with text-like noise, bars and blank areas, as labels are.
MonoBitmap ShippingLabel()
{
    MonoBitmap bitmap(812, 1218);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            bool black = false;
            if (y < 300) {
                seed = seed * 1103515245u + 12345u;
                black = ((seed >> 16) & 7) == 0;  // text area
            } else if (y < 700) {
                black = (x / 3) % 5 < 2;  // bars
            } else if (y > 1100) {
                black = x < 20 || x > 792;  // a frame
            }
            bitmap.Set(x, y, black);
        }
    }
    return bitmap;
}

void GraphicField(benchmark::State& state)
{
    const MonoBitmap bitmap = ShippingLabel();
    const int64_t inBytes = static_cast<int64_t>(bitmap.BytesPerRow()) * bitmap.Height();
    qsizetype outChars = 0;
    for (auto _ : state) {
        const QString field = ZplGraphics::GraphicField(bitmap);
        outChars = field.size();
        benchmark::DoNotOptimize(field.constData());
    }
    state.SetBytesProcessed(state.iterations() * inBytes);
    state.counters["out_per_in"] = static_cast<double>(outChars) / static_cast<double>(inBytes);
}

BENCHMARK(GraphicField)->Name("zpl_graphic/4x6in_203dpi")->Unit(benchmark::kMicrosecond);

}  // namespace
