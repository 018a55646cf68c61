#include "core/barcodes/MonoConversion.h"

#include "core/barcodes/VectorUnits.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

constexpr std::array<std::array<int, 4>, 4> OrderedMatrix{{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// The grey level below which an ordered-dither cell is black: the middle of its sixteenth.
int32_t OrderedLimit(int32_t x, int32_t y)
{
    return 16 * OrderedMatrix[static_cast<size_t>(y % 4)][static_cast<size_t>(x % 4)] + 8;
}

enum class Rule { Ordered, Threshold, Otsu, Atkinson, FloydSteinberg };

Rule RuleOf(DitheringMode mode)
{
    if (!IsDefined(mode)) return Rule::FloydSteinberg;
    switch (mode) {
    case DitheringMode::Ordered:
        return Rule::Ordered;
    case DitheringMode::Threshold:
        return Rule::Threshold;
    case DitheringMode::AutoThreshold:
        return Rule::Otsu;
    case DitheringMode::Atkinson:
        return Rule::Atkinson;
    case DitheringMode::DriverDefault:
    case DitheringMode::FloydSteinberg:
        return Rule::FloydSteinberg;
    }
    return Rule::FloydSteinberg;
}

// Floyd-Steinberg over levels in place, with the additions of the plain pixel-by-pixel walk in
// their order, so the dots are the same: each pixel's error goes 7/16 right, then 3/16, 5/16 and
// 1/16 onto the row below. A row only needs the row above two pixels ahead of it, so a band of
// rows is walked together, each two pixels behind the one above: their error chains then run
// side by side instead of one after another.
void FloydSteinberg(std::vector<float>& values, int32_t w, int32_t h, MonoBitmap& bitmap)
{
    constexpr int32_t Band = 4;
    const int32_t bytesPerRow = bitmap.BytesPerRow();
    uint8_t* out = bitmap.Data().data();
    for (int32_t y0 = 0; y0 < h; y0 += Band) {
        const int32_t rows = std::min(Band, h - y0);
        std::array<float, Band> carry{};
        std::array<float*, Band> row{};
        std::array<float*, Band> below{};
        std::array<uint8_t*, Band> bits{};
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t y = y0 + r;
            row[r] = values.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            below[r] = y + 1 < h ? row[r] + w : nullptr;
            bits[r] = out + static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow);
        }
        const int32_t steps = w + 2 * (rows - 1);
        for (int32_t s = 0; s < steps; ++s) {
            for (int32_t r = 0; r < rows; ++r) {
                const int32_t x = s - 2 * r;
                if (x < 0 || x >= w) continue;
                const float v = x == 0 ? row[r][0] : carry[r];
                // Without branches on the colour, which follows no pattern a predictor could learn;
                // v - 0 is v, so e is the error the plain walk finds.
                const uint32_t black = v < 128.0f ? 1u : 0u;
                const float e = v - 255.0f * static_cast<float>(black ^ 1u);
                if (x + 1 < w) carry[r] = row[r][x + 1] + e * 7.0f / 16.0f;
                if (float* next = below[r]) {
                    if (x > 0) next[x - 1] += e * 3.0f / 16.0f;
                    next[x] += e * 5.0f / 16.0f;
                    if (x + 1 < w) next[x + 1] += e * 1.0f / 16.0f;
                }
                bits[r][x / 8] = static_cast<uint8_t>(bits[r][x / 8] | (black << (7 - x % 8)));
            }
        }
    }
}

}  // namespace

void MonoConversion::Adjust(std::vector<float>& values, int32_t brightness, int32_t contrast, bool invert)
{
    const float c = (static_cast<float>(std::clamp(contrast, -100, 100)) + 100.0f) / 100.0f;
    const float k = c * c;
    const float shift = static_cast<float>(std::clamp(brightness, -100, 100)) * 1.28f;
    for (float& v : values) {
        v = std::clamp((v - 128.0f) * k + 128.0f + shift, 0.0f, 255.0f);
        if (invert) v = 255.0f - v;
    }
}

int32_t MonoConversion::OtsuThreshold(const std::vector<float>& values)
{
    std::array<int64_t, 256> histogram{};
    for (float v : values) ++histogram[static_cast<size_t>(std::clamp(v, 0.0f, 255.0f))];
    const auto total = static_cast<int64_t>(values.size());
    double sumAll = 0;
    for (int i = 0; i < 256; ++i) sumAll += static_cast<double>(i) * static_cast<double>(histogram[i]);

    int32_t threshold = 128;
    double best = -1;
    int64_t w0 = 0;
    double sum0 = 0;
    for (int i = 0; i < 256; ++i) {
        w0 += histogram[i];
        sum0 += static_cast<double>(i) * static_cast<double>(histogram[i]);
        if (w0 == 0) continue;
        const int64_t w1 = total - w0;
        if (w1 == 0) break;
        const double mu0 = sum0 / static_cast<double>(w0);
        const double mu1 = (sumAll - sum0) / static_cast<double>(w1);
        const double score = static_cast<double>(w0) * static_cast<double>(w1) * (mu0 - mu1) * (mu0 - mu1);
        if (score > best) {
            best = score;
            threshold = i + 1;
        }
    }
    return std::clamp(threshold, 1, 255);
}

std::optional<MonoBitmap> MonoConversion::ToMono(const ColourPixels& drawing, DitheringMode mode, int32_t threshold,
                                                 int32_t brightness, int32_t contrast, bool invert)
{
    if (!MonoBitmap::FitsLimits(drawing.Width, drawing.Height)) return std::nullopt;
    if (drawing.Bits == nullptr || drawing.BytesPerLine < drawing.Width * 4) throw std::invalid_argument("drawing");

    ClearUpperVectorHalves();
    const int32_t w = drawing.Width;
    const int32_t h = drawing.Height;
    const int red = drawing.Order == ChannelOrder::Rgba ? 0 : 2;
    const int blue = 2 - red;

    // Grey level in thousandths.
    auto level = [&](const uint8_t* p) { return 299 * p[red] + 587 * p[1] + 114 * p[blue]; };
    const Rule rule = RuleOf(mode);
    const bool adjusted = brightness != 0 || contrast != 0 || invert;
    if (!adjusted && (rule == Rule::Threshold || rule == Rule::Ordered)) {
        // Pixel by pixel: a whole-picture buffer of levels is needed only to spread errors,
        // adjust levels or find a threshold, and on a label-sized drawing it doubles the memory.
        // Levels stay in thousandths: level / 1000 < cut exactly when level < cut * 1000,
        // as every cut here is a whole number.
        const int32_t cut = 1000 * std::clamp(threshold, 1, 254);
        MonoBitmap bitmap(w, h);
        const int32_t bytesPerRow = bitmap.BytesPerRow();
        uint8_t* out = bitmap.Data().data();
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = drawing.Bits + static_cast<size_t>(y) * static_cast<size_t>(drawing.BytesPerLine);
            uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow);
            for (int32_t x = 0; x < w; ++x, p += 4) {
                const int32_t limit = rule == Rule::Threshold ? cut : 1000 * OrderedLimit(x, y);
                if (level(p) < limit) row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80u >> (x % 8)));
            }
        }
        return bitmap;
    }

    std::vector<float> values(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = drawing.Bits + static_cast<size_t>(y) * static_cast<size_t>(drawing.BytesPerLine);
        float* row = values.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int32_t x = 0; x < w; ++x, p += 4) row[x] = static_cast<float>(level(p)) / 1000.0f;
    }

    if (adjusted) Adjust(values, brightness, contrast, invert);

    float cut = 128.0f;
    if (rule == Rule::Threshold) cut = static_cast<float>(std::clamp(threshold, 1, 254));
    if (rule == Rule::Otsu) cut = static_cast<float>(OtsuThreshold(values));

    MonoBitmap bitmap(w, h);
    if (rule == Rule::FloydSteinberg) {
        FloydSteinberg(values, w, h, bitmap);
        return bitmap;
    }
    auto spread = [&](int32_t x, int32_t y, float amount) {
        if (x >= 0 && x < w && y < h)
            values[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] += amount;
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const float v = values[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            bool black = false;
            switch (rule) {
            case Rule::Ordered:
                black = v < static_cast<float>(OrderedLimit(x, y));
                break;
            case Rule::Threshold:
            case Rule::Otsu:
                black = v < cut;
                break;
            case Rule::Atkinson: {
                black = v < 128.0f;
                const float e = (black ? v : v - 255.0f) / 8.0f;
                spread(x + 1, y, e);
                spread(x + 2, y, e);
                spread(x - 1, y + 1, e);
                spread(x, y + 1, e);
                spread(x + 1, y + 1, e);
                spread(x, y + 2, e);
                break;
            }
            case Rule::FloydSteinberg:
                break;  // walked above
            }
            if (black) bitmap.Set(x, y, true);
        }
    }
    return bitmap;
}

}  // namespace TarelBarcode::Core
