#include "core/barcodes/BarcodeLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace TarelBarcode::Core;

namespace {

BarcodeObject Barcode(Symbology symbology, int32_t xDimension = 250)
{
    BarcodeObject b;
    b.Symbology = symbology;
    b.XDimension = xDimension;
    return b;
}

}  // namespace

TEST(BarcodeLayout, KnownWidthFollowsFromDataLengthAndRatio)
{
    struct Case {
        const char* name;
        Symbology symbology;
        double ratio;
        int32_t xDimension;
        qsizetype characters;
        std::optional<int32_t> width;
    };
    constexpr int32_t Max = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"Code 39, ratio 2.5, five characters: 100.5 modules", Symbology::Code39, 2.5, 250, 5, 25125},
        {"half a micrometre rounds up", Symbology::Code39, 2.5, 1, 5, 101},
        {"Code 32 like Code 39", Symbology::Code32, 3.0, 100, 6, (15 * 8 + 7) * 100},
        {"Full ASCII like Code 39, ratio below 2 clamps", Symbology::Code39FullAscii, 1.0, 100, 2, (12 * 4 + 3) * 100},
        {"ITF-14 ratio 3", Symbology::Itf14, 3.0, 250, 14, (9 * 14 + 9) * 250},
        {"Interleaved, ratio above 3 clamps", Symbology::Interleaved2Of5, 5.0, 100, 6, (9 * 6 + 9) * 100},
        {"ITF-16 ratio 2", Symbology::Itf16, 2.0, 100, 16, (7 * 16 + 8) * 100},
        {"saturates instead of wrapping", Symbology::Code39, 3.0, Max, 10, Max},
        {"Code 128 has no known width", Symbology::Code128, 3.0, 250, 5, std::nullopt},
        {"EAN-13 has no known width", Symbology::Ean13, 3.0, 250, 13, std::nullopt},
    };
    for (const auto& c : cases) {
        auto b = Barcode(c.symbology, c.xDimension);
        b.WideToNarrowRatio = c.ratio;
        EXPECT_EQ(BarcodeLayout::KnownWidth(b, QString(c.characters, QLatin1Char('1'))), c.width) << c.name;
    }
}

TEST(BarcodeLayout, BearerThickness)
{
    struct Case {
        const char* name;
        Symbology symbology;
        BearerBarMode mode;
        int32_t thickness;
        int32_t multiplier;
        int32_t expected;
    };
    const Case cases[] = {
        {"mode none", Symbology::Itf14, BearerBarMode::None, 1500, 3, 0},
        {"fixed thickness", Symbology::Itf14, BearerBarMode::Fixed, 1500, 3, 1500},
        {"fixed without thickness uses modules", Symbology::Itf14, BearerBarMode::Fixed, 0, 3, 750},
        {"variable ignores thickness", Symbology::Interleaved2Of5, BearerBarMode::Variable, 1500, 2, 500},
        {"multiplier below one counts as one", Symbology::Itf16, BearerBarMode::Variable, 0, 0, 250},
        {"symbology without bearer bars", Symbology::Code128, BearerBarMode::Fixed, 1500, 3, 0},
    };
    for (const auto& c : cases) {
        auto b = Barcode(c.symbology);
        b.BearerBar = BearerBarOptions{c.mode, c.thickness, c.multiplier, false};
        EXPECT_EQ(BarcodeLayout::BearerThickness(b), c.expected) << c.name;
    }
    auto none = Barcode(Symbology::Itf14);
    none.BearerBar.reset();
    EXPECT_EQ(BarcodeLayout::BearerThickness(none), 0);
}

TEST(BarcodeLayout, HumanReadableAndTopOfBars)
{
    struct Case {
        const char* name;
        Symbology symbology;
        int32_t xDimension;
        HumanReadablePosition position;
        BearerBarMode bearer;
        bool shows;
        int32_t height;
        int32_t barsTop;
    };
    const auto Above = HumanReadablePosition::Above;
    const Case cases[] = {
        {"text above pushes the bars down", Symbology::Code128, 250, Above, BearerBarMode::None, true, 2500, 2500},
        {"text height has a floor of 2 mm", Symbology::Code128, 100, Above, BearerBarMode::None, true, 2000, 2000},
        {"text below leaves the bars at the top", Symbology::Code128, 250, HumanReadablePosition::Below,
         BearerBarMode::None, true, 2500, 0},
        {"no text", Symbology::Code128, 250, HumanReadablePosition::None, BearerBarMode::None, false, 2500, 0},
        {"bearer and text above add up", Symbology::Itf14, 300, Above, BearerBarMode::Variable, true, 3000, 3300},
        {"POSTNET shows no text", Symbology::Postnet, 250, Above, BearerBarMode::None, false, 2500, 0},
        {"DataBar shows no text", Symbology::Gs1DataBarStacked, 250, Above, BearerBarMode::None, false, 2500, 0},
    };
    for (const auto& c : cases) {
        auto b = Barcode(c.symbology, c.xDimension);
        b.HumanReadable->Position = c.position;
        b.BearerBar->Mode = c.bearer;
        EXPECT_EQ(BarcodeLayout::ShowsHumanReadable(b), c.shows) << c.name;
        EXPECT_EQ(BarcodeLayout::HumanReadableHeight(b), c.height) << c.name;
        EXPECT_EQ(BarcodeLayout::BarsTop(b), c.barsTop) << c.name;
    }
}
