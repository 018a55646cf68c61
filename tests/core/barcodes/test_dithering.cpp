#include "core/barcodes/MonoConversion.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode::Core;

namespace {

// A grey drawing in RGBA from a function of the pixel position.
struct GreyDrawing {
    std::vector<uint8_t> bytes;
    ColourPixels pixels;

    GreyDrawing(int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& grey)
        : bytes(static_cast<size_t>(w) * h * 4)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = p[1] = p[2] = grey(x, y);
                p[3] = 255;
            }
        pixels = {w, h, w * 4, bytes.data(), ChannelOrder::Rgba};
    }
};

GreyDrawing Uniform(int32_t w, int32_t h, uint8_t grey)
{
    return GreyDrawing(w, h, [grey](int32_t, int32_t) { return grey; });
}

int32_t BlackCount(const MonoBitmap& bitmap)
{
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap(x, y) ? 1 : 0;
    return n;
}

MonoBitmap Mono(const GreyDrawing& d, DitheringMode mode, int32_t threshold = 128, int32_t brightness = 0,
                int32_t contrast = 0, bool invert = false)
{
    auto bitmap = MonoConversion::ToMono(d.pixels, mode, threshold, brightness, contrast, invert);
    EXPECT_TRUE(bitmap.has_value());
    return bitmap.value_or(MonoBitmap(1, 1));
}

}  // namespace

TEST(Dithering, UniformGreyGivesTheExpectedShareOfBlack)
{
    struct Case {
        const char* name;
        uint8_t grey;
        DitheringMode mode;
        int32_t threshold;
        int32_t blackOf256;  // on a 16 by 16 drawing
    };
    const Case cases[] = {
        {"128 is not below a threshold of 128", 128, DitheringMode::Threshold, 128, 0},
        {"127 is below it", 127, DitheringMode::Threshold, 128, 256},
        {"threshold 0 behaves as 1: level 0 is below it", 0, DitheringMode::Threshold, 0, 256},
        {"threshold 0 behaves as 1: level 1 is not", 1, DitheringMode::Threshold, 0, 0},
        {"threshold 255 behaves as 254: level 254 is not below", 254, DitheringMode::Threshold, 255, 0},
        {"threshold 255 behaves as 254: level 253 is", 253, DitheringMode::Threshold, 255, 256},
        {"ordered grey 100 is 10 of every 16", 100, DitheringMode::Ordered, 128, 160},
        {"ordered grey 8 is below every cell but the lowest", 8, DitheringMode::Ordered, 128, 240},
        {"ordered grey 7 is below every cell", 7, DitheringMode::Ordered, 128, 256},
        {"ordered grey 247 is below the highest cell only", 247, DitheringMode::Ordered, 128, 16},
        {"ordered grey 248 is below no cell", 248, DitheringMode::Ordered, 128, 0},
        {"Floyd-Steinberg grey 128 is half black", 128, DitheringMode::FloydSteinberg, 128, 128},
        {"driver default is Floyd-Steinberg", 128, DitheringMode::DriverDefault, 128, 128},
        {"a value outside the modes is Floyd-Steinberg", 128, static_cast<DitheringMode>(42), 128, 128},
        {"Atkinson keeps black black", 0, DitheringMode::Atkinson, 128, 256},
        {"Atkinson keeps white white", 255, DitheringMode::Atkinson, 128, 0},
        {"Otsu on an all-white drawing keeps 128", 255, DitheringMode::AutoThreshold, 0, 0},
        {"Otsu on a uniform 127 keeps 128", 127, DitheringMode::AutoThreshold, 0, 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlackCount(Mono(Uniform(16, 16, c.grey), c.mode, c.threshold)), c.blackOf256) << c.name;
}

TEST(Dithering, ErrorDiffusionOfMidGreyMakesAPatternOfBothColours)
{
    for (auto mode : {DitheringMode::FloydSteinberg, DitheringMode::Atkinson}) {
        const auto bitmap = Mono(Uniform(16, 16, 128), mode);
        EXPECT_GT(BlackCount(bitmap), 64) << EnumName(mode).toStdString();
        EXPECT_LT(BlackCount(bitmap), 192) << EnumName(mode).toStdString();
    }
    // Floyd-Steinberg at mid grey alternates pixel by pixel along the first row.
    const auto fs = Mono(Uniform(8, 1, 128), DitheringMode::FloydSteinberg);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(fs(x, 0), x % 2 == 1) << x;
}

// The plain walk: every pixel's error spread to its neighbours one after another.
MonoBitmap PlainFloydSteinberg(const GreyDrawing& d)
{
    const int32_t w = d.pixels.Width, h = d.pixels.Height;
    std::vector<float> v(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(299 * d.bytes[4 * i] + 587 * d.bytes[4 * i + 1] + 114 * d.bytes[4 * i + 2]) / 1000.0f;
    const auto spread = [&](int32_t x, int32_t y, float e) {
        if (x >= 0 && x < w && y < h) v[static_cast<size_t>(y) * w + x] += e;
    };
    MonoBitmap bitmap(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float level = v[static_cast<size_t>(y) * w + x];
            const bool black = level < 128.0f;
            const float e = black ? level : level - 255.0f;
            spread(x + 1, y, e * 7.0f / 16.0f);
            spread(x - 1, y + 1, e * 3.0f / 16.0f);
            spread(x, y + 1, e * 5.0f / 16.0f);
            spread(x + 1, y + 1, e * 1.0f / 16.0f);
            bitmap.Set(x, y, black);
        }
    return bitmap;
}

// Rows are dithered side by side; the dots are those of the plain walk, on every size a band of
// rows can end at, on thin drawings and on a photograph-like one.
TEST(Dithering, FloydSteinbergGivesTheDotsOfThePlainWalk)
{
    const auto photo = [](int32_t x, int32_t y) {
        return static_cast<uint8_t>((x * 37 + y * 11 + (x * y) % 29 * 5) % 256);
    };
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 9}, {9, 1},  {2, 2},   {3, 5},
                                                 {5, 3}, {8, 4}, {17, 6}, {37, 23}, {403, 131}};
    for (const auto& [w, h] : sizes) {
        const GreyDrawing d(w, h, photo);
        EXPECT_TRUE(Mono(d, DitheringMode::FloydSteinberg) == PlainFloydSteinberg(d)) << w << " x " << h;
    }
}

TEST(Dithering, OtsuSplitsTwoGreyLevelsBetweenThem)
{
    const GreyDrawing d(8, 8, [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) % 3 == 0 ? 50 : 200); });
    const auto bitmap = Mono(d, DitheringMode::AutoThreshold, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(bitmap(x, y), (x + y) % 3 == 0) << x << "," << y;
    EXPECT_EQ(MonoConversion::OtsuThreshold({50, 200, 200}), 51);
    EXPECT_EQ(MonoConversion::OtsuThreshold({255, 255}), 128);
}

TEST(Dithering, AdjustAppliesContrastThenBrightnessThenInversion)
{
    struct Case {
        const char* name;
        int32_t brightness, contrast;
        bool invert;
        std::vector<float> before, after;
    };
    const Case cases[] = {
        {"contrast -100 flattens to 128", 0, -100, false, {0, 77, 255}, {128, 128, 128}},
        {"brightness 100 adds 128, clamped", 100, 0, false, {0, 10, 200}, {128, 138, 255}},
        {"brightness past 100 counts as 100", 500, 0, false, {0}, {128}},
        {"contrast 100 doubles twice the distance from 128", 0, 100, false, {120, 130, 0}, {96, 136, 0}},
        {"invert after adjusting", -100, 0, true, {200}, {255 - 72}},
    };
    for (const auto& c : cases) {
        auto values = c.before;
        MonoConversion::Adjust(values, c.brightness, c.contrast, c.invert);
        ASSERT_EQ(values.size(), c.after.size()) << c.name;
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.after[i], 1e-3) << c.name << " #" << i;
    }
}

TEST(Dithering, InvertAloneDithersTheNegative)
{
    const auto ramp = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 16 + y * 3) % 256); };
    const auto negative = [&](int32_t x, int32_t y) { return static_cast<uint8_t>(255 - ramp(x, y)); };
    for (auto mode : {DitheringMode::Ordered, DitheringMode::Threshold, DitheringMode::FloydSteinberg}) {
        EXPECT_EQ(Mono(GreyDrawing(16, 16, ramp), mode, 128, 0, 0, true), Mono(GreyDrawing(16, 16, negative), mode))
            << EnumName(mode).toStdString();
    }
}

TEST(Dithering, GreyLevelWeighsRedGreenBlueInTheirByteOrder)
{
    // R 255, G 128, B 0 is grey 151 (white); read as BGRA it is grey 104 (black).
    const uint8_t pixel[4] = {255, 128, 0, 255};
    ColourPixels drawing{1, 1, 4, pixel, ChannelOrder::Rgba};
    EXPECT_FALSE(MonoConversion::ToMono(drawing, DitheringMode::Threshold, 128, 0, 0, false)->Get(0, 0));
    drawing.Order = ChannelOrder::Bgra;
    EXPECT_TRUE(MonoConversion::ToMono(drawing, DitheringMode::Threshold, 128, 0, 0, false)->Get(0, 0));
}

TEST(Dithering, OnePixelAndOversizedDrawings)
{
    const auto single = Mono(Uniform(1, 1, 100), DitheringMode::FloydSteinberg);
    EXPECT_EQ(single.Width(), 1);
    EXPECT_EQ(single.Height(), 1);
    EXPECT_TRUE(single(0, 0));

    // Past the caps nothing is read or allocated: the answer is none.
    const uint8_t pixel[4] = {};
    const ColourPixels huge{MonoBitmap::MaxSide + 1, 1, (MonoBitmap::MaxSide + 1) * 4, pixel, ChannelOrder::Rgba};
    EXPECT_FALSE(MonoConversion::ToMono(huge, DitheringMode::Threshold, 128, 0, 0, false));
    const ColourPixels empty{0, 5, 0, pixel, ChannelOrder::Rgba};
    EXPECT_FALSE(MonoConversion::ToMono(empty, DitheringMode::Threshold, 128, 0, 0, false));
}
