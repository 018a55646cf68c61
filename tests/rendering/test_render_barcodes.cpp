#define ZX_USE_UTF8
#include "RenderSupport.h"
#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/model/Units.h"

#include "support/ReaderFormats.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

namespace {

BarcodeObject Barcode(Symbology symbology)
{
    BarcodeObject b;
    b.X = b.Y = Inside;
    b.Symbology = symbology;
    return b;
}

BarcodeObject WithoutText(Symbology symbology)
{
    BarcodeObject b = Barcode(symbology);
    b.HumanReadable->Position = HumanReadablePosition::None;
    return b;
}

// Whether column x of a linear symbol drawn with m dots a module lies on a bar.
bool OnBar(const BarcodeSymbol& symbol, int32_t x, int32_t m)
{
    for (const Bar& bar : symbol.Bars)
        if (x >= std::nearbyint(bar.Start * m) && x < std::nearbyint((bar.Start + bar.Width) * m)) return true;
    return false;
}

TEST(RenderBarcodes, LinearSymbolsAreBarsOfWholeModules)
{
    for (int32_t dpi : {203, 300}) {
        const BarcodeObject code = WithoutText(Symbology::Code128);
        const BarcodeSymbol symbol = BarcodeEncoder::Encode(code, QStringLiteral("TAREL 128"));
        const int32_t m = UnitConverter::ToDots(code.XDimension, dpi);
        const auto r = RenderObject(code, QStringLiteral("TAREL 128"), dpi);
        ASSERT_TRUE(r.Graphic) << dpi;
        const MonoBitmap& b = r.Bitmap();
        EXPECT_EQ(b.Width(), static_cast<int32_t>(std::ceil(symbol.Width * m))) << dpi;
        EXPECT_EQ(b.Height(), UnitConverter::ToDots(code.BarHeight, dpi)) << dpi;
        for (int32_t x = 0; x < b.Width(); ++x) {
            ASSERT_EQ(b.Get(x, 0), OnBar(symbol, x, m)) << dpi << " column " << x;
            ASSERT_EQ(BlackCount(b, x, 0, x + 1, b.Height()), OnBar(symbol, x, m) ? b.Height() : 0)
                << dpi << " column " << x;
        }
    }
}

TEST(RenderBarcodes, HumanReadableTextAndBearerBarsFrameTheBars)
{
    // At 203 dpi: bars 80 dots high, text 20 dots (ten modules), bearers 4 dots.
    struct Case {
        const char* name;
        HumanReadablePosition text;
        BearerBarMode bearer;
        bool verticalBearers;
        int32_t height, barsTop;
    };
    const Case cases[] = {
        {"text below", HumanReadablePosition::Below, BearerBarMode::None, false, 100, 0},
        {"text above", HumanReadablePosition::Above, BearerBarMode::None, false, 100, 20},
        {"bearers", HumanReadablePosition::None, BearerBarMode::Fixed, false, 88, 4},
        {"bearers with sides and text above", HumanReadablePosition::Above, BearerBarMode::Fixed, true, 108, 24},
    };
    for (const Case& c : cases) {
        BarcodeObject itf = Barcode(Symbology::Itf14);
        itf.HumanReadable->Position = c.text;
        itf.BearerBar->Mode = c.bearer;
        itf.BearerBar->Thickness = 500;
        itf.BearerBar->ShowVerticalBars = c.verticalBearers;
        const auto r = RenderObject(itf, QStringLiteral("1750123456789"));
        ASSERT_TRUE(r.Graphic) << c.name;
        const MonoBitmap& b = r.Bitmap();
        const int32_t w = b.Width();
        EXPECT_EQ(b.Height(), c.height) << c.name;

        const int32_t barsBottom = c.barsTop + 80;
        if (c.bearer != BearerBarMode::None) {
            EXPECT_EQ(BlackCount(b, 0, c.barsTop - 4, w, c.barsTop), int64_t{w} * 4) << c.name;
            EXPECT_EQ(BlackCount(b, 0, barsBottom, w, barsBottom + 4), int64_t{w} * 4) << c.name;
            const int64_t sides =
                BlackCount(b, 0, c.barsTop, 4, barsBottom) + BlackCount(b, w - 4, c.barsTop, w, barsBottom);
            EXPECT_EQ(sides == int64_t{8} * 80, c.verticalBearers) << c.name;
        }
        const int32_t textTop = c.text == HumanReadablePosition::Above ? 0 : barsBottom;
        if (c.text != HumanReadablePosition::None) {
            EXPECT_GT(BlackCount(b, 0, textTop, w, textTop + 20), 0) << c.name;
        }
        // Text never reaches into the bars: every bar column is black from top to bottom, others white.
        const int32_t inner = c.verticalBearers ? 4 : 0;
        for (int32_t x = inner; x < w - inner; ++x) {
            const int64_t n = BlackCount(b, x, c.barsTop, x + 1, barsBottom);
            ASSERT_TRUE(n == 0 || n == 80) << c.name << " column " << x;
        }
    }
}

TEST(RenderBarcodes, MatrixAndStackedSymbolsAreModuleCells)
{
    struct Case {
        Symbology symbology;
        int32_t rowHeight;  // in modules; stacked only
    };
    const Case cases[] = {
        {Symbology::QrCode, 1}, {Symbology::DataMatrix, 1}, {Symbology::Pdf417, 3}, {Symbology::Pdf417, 5}};
    for (const Case& c : cases) {
        BarcodeObject code = Barcode(c.symbology);
        code.RowHeight = c.symbology == Symbology::Pdf417 ? c.rowHeight : 0;
        const QString data = SymbologyInfo::Get(c.symbology).Sample;
        const BarcodeSymbol symbol = BarcodeEncoder::Encode(code, data);
        ASSERT_TRUE(symbol.Modules);
        const auto r = RenderObject(code, data);
        ASSERT_TRUE(r.Graphic);
        const MonoBitmap& b = r.Bitmap();
        const int32_t m = 2;
        const int32_t h = m * c.rowHeight;
        ASSERT_EQ(b.Width(), m * symbol.Modules->Columns());
        ASSERT_EQ(b.Height(), h * symbol.Modules->Rows());
        for (int32_t row = 0; row < symbol.Modules->Rows(); ++row)
            for (int32_t col = 0; col < symbol.Modules->Columns(); ++col)
                ASSERT_EQ(BlackCount(b, col * m, row * h, (col + 1) * m, (row + 1) * h),
                          (*symbol.Modules)(row, col) ? m * h : 0)
                    << EnumName(c.symbology).toStdString() << " module " << row << "," << col;
    }
}

TEST(RenderBarcodes, SymbolsThatCannotPrintAsAGraphicSayWhy)
{
    struct Case {
        Symbology symbology;
        QString value;
        GraphicProblem problem;
    };
    const Case cases[] = {
        {Symbology::Gs1DataBarOmnidirectional, "0950110153000", GraphicProblem::NoEncoder},
        {Symbology::MicroPdf417, "TAREL", GraphicProblem::NoEncoder},
        {Symbology::UspsIntelligentMail, "01234567094987654321", GraphicProblem::NoEncoder},
        {Symbology::Ean13, "ABC", GraphicProblem::Empty},
        {Symbology::QrCode, "", GraphicProblem::Empty},
        {Symbology::MaxiCode, "", GraphicProblem::Empty},
    };
    for (const Case& c : cases) {
        const auto r = RenderObject(Barcode(c.symbology), c.value);
        EXPECT_FALSE(r.Graphic) << EnumName(c.symbology).toStdString();
        EXPECT_EQ(r.Problem, c.problem) << EnumName(c.symbology).toStdString();
    }
}

TEST(RenderBarcodes, Pdf417ShapeGivesTheEncodersColumnsAndRows)
{
    struct Case {
        const char* name;
        QString value;
        int32_t columns;  // asked for in the details; 0 leaves it to the encoder
        bool truncated;
        bool found;
    };
    const Case cases[] = {
        {"the encoder's choice", "TAREL Dorivur PDF417", 0, false, true},
        {"four columns", "TAREL Dorivur PDF417", 4, false, true},
        {"four columns, truncated", "TAREL Dorivur PDF417", 4, true, true},
        {"no data", "", 0, false, false},
    };
    for (const Case& c : cases) {
        BarcodeObject pdf = Barcode(Symbology::Pdf417);
        pdf.RowHeight = 3;
        auto details = std::make_unique<Pdf417Details>();
        details->Columns = c.columns;
        details->Truncated = c.truncated;
        pdf.Details = ClonePtr<BarcodeDetails>(std::move(details));
        const Pdf417ShapeResult shape = BarcodeEncoder::Pdf417Shape(pdf, c.value);
        EXPECT_EQ(shape.Found, c.found) << c.name;
        if (!c.found) {
            EXPECT_EQ(shape, Pdf417ShapeResult{}) << c.name;
            continue;
        }
        if (c.columns > 0) {
            EXPECT_EQ(shape.Columns, c.columns) << c.name;
        }
        // The printed symbol has 17 modules per data column plus its start, stop and row indicators.
        const auto r = RenderObject(pdf, c.value);
        ASSERT_TRUE(r.Graphic) << c.name;
        EXPECT_EQ(r.Bitmap().Width(), 2 * (17 * shape.Columns + (c.truncated ? 35 : 69))) << c.name;
        EXPECT_EQ(r.Bitmap().Height(), 2 * 3 * shape.Rows) << c.name;
    }
}

// What a reader gives back: the prepared data; GS1 as its element string with GS separators.
QString CarriedData(Symbology symbology, const PreparedBarcode& prepared)
{
    const QString gs(QChar(29));
    if (symbology == Symbology::Sscc) return BarcodeData::Gs1Encoded({{"00", prepared.Data}}, {}, gs);
    if (symbology == Symbology::Ean14) return BarcodeData::Gs1Encoded({{"01", prepared.Data}}, {}, gs);
    if (!prepared.Gs1.empty()) return BarcodeData::Gs1Encoded(prepared.Gs1, {}, gs);
    return prepared.Data;
}

// The graphic as a printer would lay it down, with a white quiet zone around it.
ZXing::Result Read(const MonoBitmap& b, ZXing::BarcodeFormat format)
{
    constexpr int32_t quiet = 40;
    const int32_t w = b.Width() + 2 * quiet;
    const int32_t h = b.Height() + 2 * quiet;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Get(x, y)) pixels[static_cast<size_t>(y + quiet) * w + x + quiet] = 0;
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setReturnCodabarStartEnd(true);
    return ZXing::ReadBarcode({pixels.data(), w, h, ZXing::ImageFormat::Lum}, hints);
}

TEST(RenderBarcodes, EveryDecodableSymbologyReadsBackAtEachQuarterTurn)
{
    for (const SymbologyInfo& info : SymbologyInfo::All()) {
        const auto format = TarelBarcode::TestSupport::ReaderFormat(info.Symbology);
        if (!format) continue;
        BarcodeObject code = Barcode(info.Symbology);
        code.RowHeight = 3;
        const PreparedBarcode prepared = BarcodeData::Prepare(info.Symbology, info.Sample, code.CheckDigit);
        ASSERT_TRUE(prepared.IsValid()) << info.Name.toStdString();
        const std::string expected = CarriedData(info.Symbology, prepared).toStdString();
        for (int32_t dpi : {203, 300})
            for (int32_t rotation : {0, 90, 180, 270}) {
                code.Rotation = rotation;
                const auto r = RenderObject(code, info.Sample, dpi);
                ASSERT_TRUE(r.Graphic) << info.Name.toStdString() << " at " << dpi << " dpi, " << rotation;
                const ZXing::Result read = Read(r.Bitmap(), *format);
                EXPECT_TRUE(read.isValid()) << info.Name.toStdString() << " at " << dpi << " dpi, " << rotation;
                EXPECT_EQ(read.text(), expected) << info.Name.toStdString() << " at " << dpi << " dpi, " << rotation;
            }
    }
}

}  // namespace

TEST(RenderBarcodes, AMaxiCodePrintsAtItsOneSizeAtEachResolution)
{
    struct Case {
        int32_t dpi;
        int32_t width, height;
    };
    // 209 by 201 dots at 203 dpi, the same millimetres at the others.
    const Case cases[] = {{203, 209, 201}, {300, 314, 302}, {600, 627, 603}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        BarcodeObject maxi = Barcode(Symbology::MaxiCode);
        maxi.XDimension = 999;  // a module width plays no part
        const auto r = RenderObject(maxi, QStringLiteral("TAREL Dorivur"), c.dpi);
        ASSERT_TRUE(r.Graphic) << EnumName(r.Problem).toStdString();
        EXPECT_EQ(r.Bitmap().Width(), c.width);
        EXPECT_EQ(r.Bitmap().Height(), c.height);
        // The finder's light centre, inside its first dark ring.
        EXPECT_FALSE(r.Bitmap().Get(c.width / 2, c.height / 2));
        EXPECT_TRUE(r.Bitmap().Get(c.width / 2 + c.width * 3 / 56, c.height / 2));
        EXPECT_GT(BlackCount(r.Bitmap()), int64_t{c.width} * c.height / 4);
    }
}
