#define ZX_USE_UTF8
#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/SymbologyInfo.h"

#include "support/ReaderFormats.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <set>

using namespace TarelBarcode::Core;

namespace {

constexpr int Scale = 3;  // pixels per module
constexpr int Quiet = 12;  // modules of quiet zone on every side

struct Raster {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // 0 black, 255 white
};

// Draws a symbol the way a printer would see it: dark modules black on a white quiet zone.
Raster Rasterise(const BarcodeSymbol& symbol)
{
    Raster r;
    const int q = Quiet * Scale;
    if (symbol.Modules) {
        const auto& m = *symbol.Modules;
        const int rowPixels = Scale * std::max(1, symbol.Kind == BarcodeSymbolKind::Stacked ? symbol.RowHeight : 1);
        r.width = m.Columns() * Scale + 2 * q;
        r.height = m.Rows() * rowPixels + 2 * q;
        r.pixels.assign(static_cast<size_t>(r.width) * r.height, 255);
        for (int row = 0; row < m.Rows(); ++row)
            for (int col = 0; col < m.Columns(); ++col)
                if (m(row, col))
                    for (int y = 0; y < rowPixels; ++y)
                        for (int x = 0; x < Scale; ++x)
                            r.pixels[static_cast<size_t>(q + row * rowPixels + y) * r.width + q + col * Scale + x] = 0;
        return r;
    }
    const int barHeight = 60;
    r.width = static_cast<int>(std::ceil(symbol.Width * Scale)) + 2 * q;
    r.height = barHeight + 2 * q;
    r.pixels.assign(static_cast<size_t>(r.width) * r.height, 255);
    for (const auto& bar : symbol.Bars) {
        const int x0 = q + static_cast<int>(std::lround(bar.Start * Scale));
        const int x1 = q + static_cast<int>(std::lround((bar.Start + bar.Width) * Scale));
        for (int y = q; y < q + barHeight; ++y)
            for (int x = x0; x < x1; ++x) r.pixels[static_cast<size_t>(y) * r.width + x] = 0;
    }
    return r;
}

ZXing::Result Decode(const BarcodeSymbol& symbol, ZXing::BarcodeFormat format)
{
    const auto raster = Rasterise(symbol);
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    hints.setReturnCodabarStartEnd(true);
    return ZXing::ReadBarcode({raster.pixels.data(), raster.width, raster.height, ZXing::ImageFormat::Lum}, hints);
}

// What a reader gives back: the prepared data, for GS1 as its element string with GS separators.
QString CarriedData(Symbology symbology, const PreparedBarcode& prepared)
{
    const QString gs(QChar(29));
    if (symbology == Symbology::Sscc) return BarcodeData::Gs1Encoded({{"00", prepared.Data}}, {}, gs);
    if (symbology == Symbology::Ean14) return BarcodeData::Gs1Encoded({{"01", prepared.Data}}, {}, gs);
    if (!prepared.Gs1.empty()) return BarcodeData::Gs1Encoded(prepared.Gs1, {}, gs);
    return prepared.Data;
}

using Configure = std::function<void(BarcodeObject&)>;

template <class D>
Configure With(std::function<void(D&)> set)
{
    return [set](BarcodeObject& b) {
        auto details = std::make_unique<D>();
        set(*details);
        b.Details = std::move(details);
    };
}

}  // namespace

TEST(EncoderRoundTrip, EverySymbolWithAWriterDecodesToThePreparedData)
{
    using F = ZXing::BarcodeFormat;
    struct Case {
        const char* name;
        Symbology symbology;
        QString data;
        F format;
        const char* identifier = nullptr;  // expected start of the symbology identifier
        Configure configure = {};
    };
    const Case cases[] = {
        {"Codabar", Symbology::Codabar, "A123456B", F::Codabar},
        {"Code 39 with its check character", Symbology::Code39, "TAREL39", F::Code39},
        {"Code 39 full ASCII, mapped", Symbology::Code39FullAscii, "Tarel-39", F::Code39},
        {"Code 32 as Code 39", Symbology::Code32, "12345678", F::Code39},
        {"Code 93", Symbology::Code93, "TAREL93", F::Code93},
        {"Code 128", Symbology::Code128, "TAREL 128", F::Code128, "]C0"},
        {"Code 128 forced to set A, control characters", Symbology::Code128, "TAREL\t128", F::Code128, "]C0",
         With<Code128Details>([](auto& d) { d.Subset = Code128Subset::A; })},
        {"Code 128 forced to set B, the whole set", Symbology::Code128,
         QString::fromLatin1(
             " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"),
         F::Code128, "]C0", With<Code128Details>([](auto& d) { d.Subset = Code128Subset::B; })},
        {"Code 128 forced to set C", Symbology::Code128, "0123456789", F::Code128, "]C0",
         With<Code128Details>([](auto& d) { d.Subset = Code128Subset::C; })},
        // The letters that once stood for FNC1-FNC4 are data like every Latin-1 character.
        {"Code 128 of Latin-1 text", Symbology::Code128, QString::fromUtf8("niño"), F::Code128, "]C0"},
        {"Code 128 of Latin-1 text with accents", Symbology::Code128, QString::fromUtf8("camión ò ô"), F::Code128},
        {"Code 128 of the Latin-1 upper half", Symbology::Code128, QString::fromUtf8("Àÿ 12345678"), F::Code128},
        {"Code 128 forced to set B, Latin-1", Symbology::Code128, QString::fromUtf8("niño"), F::Code128, "]C0",
         With<Code128Details>([](auto& d) { d.Subset = Code128Subset::B; })},
        {"Code 128 forced to set A, Latin-1", Symbology::Code128, QString::fromUtf8("ÑANDÚ"), F::Code128, "]C0",
         With<Code128Details>([](auto& d) { d.Subset = Code128Subset::A; })},
        {"GS1-128", Symbology::Gs1_128, "(01)09501101530003(10)LOTE1(21)ABC", F::Code128, "]C1"},
        {"SSCC-18", Symbology::Sscc, "01234567890000000", F::Code128, "]C1"},
        {"EAN-14", Symbology::Ean14, "1750123456789", F::Code128, "]C1"},
        {"EAN-8", Symbology::Ean8, "1234567", F::EAN8},
        {"EAN-13", Symbology::Ean13, "750123456789", F::EAN13},
        {"UPC-A", Symbology::UpcA, "01234567890", F::UPCA},
        {"UPC-E", Symbology::UpcE, "0123456", F::UPCE},
        {"ITF-14", Symbology::Itf14, "1750123456789", F::ITF},
        {"ITF-16", Symbology::Itf16, "123456789012345", F::ITF},
        {"Interleaved 2 of 5", Symbology::Interleaved2Of5, "123456", F::ITF},
        {"QR Code", Symbology::QrCode, "TAREL Dorivur", F::QRCode},
        {"QR Code beyond Latin-1", Symbology::QrCode, QString::fromUtf8("Größe 東京"), F::QRCode},
        {"QR Code at a forced version", Symbology::QrCode, "TAREL", F::QRCode, nullptr,
         With<QrCodeDetails>([](auto& d) { d.Version = 7; })},
        {"GS1 QR Code", Symbology::Gs1QrCode, "(01)09501101530003(10)LOTE1", F::QRCode, "]Q3"},
        {"Micro QR", Symbology::MicroQr, "TAREL", F::MicroQRCode},
        {"Micro QR of digits", Symbology::MicroQr, "12345", F::MicroQRCode},
        {"Micro QR of Latin-1 text, as ISO 8859-1", Symbology::MicroQr, QString::fromUtf8("niño"), F::MicroQRCode},
        {"Micro QR of Latin-1 text with an accent", Symbology::MicroQr, QString::fromUtf8("camión"), F::MicroQRCode},
        {"Data Matrix", Symbology::DataMatrix, "TAREL Dorivur", F::DataMatrix},
        {"Data Matrix rectangle", Symbology::DataMatrix, "TAREL", F::DataMatrix, nullptr,
         With<DataMatrixDetails>([](auto& d) { d.Shape = DataMatrixShape::Rectangle; })},
        {"Data Matrix of a fixed size", Symbology::DataMatrix, "TAREL", F::DataMatrix, nullptr,
         With<DataMatrixDetails>([](auto& d) {
             d.Rows = 24;
             d.Columns = 24;
         })},
        {"GS1 DataMatrix", Symbology::Gs1DataMatrix, "(01)09501101530003(10)LOTE1", F::DataMatrix, "]d2"},
        {"PDF417", Symbology::Pdf417, "TAREL Dorivur PDF417", F::PDF417},
        {"PDF417 with forced columns and rows", Symbology::Pdf417, "TAREL Dorivur PDF417", F::PDF417, nullptr,
         With<Pdf417Details>([](auto& d) {
             d.Columns = 4;
             d.Rows = 12;
             d.SecurityLevel = 2;
         })},
        {"Aztec", Symbology::Aztec, "TAREL Dorivur", F::Aztec},
        {"Aztec with half its words for correction", Symbology::Aztec, "TAREL Dorivur", F::Aztec, nullptr,
         With<AztecDetails>([](auto& d) { d.ErrorCorrection = 50; })},
    };
    for (const auto& c : cases) {
        BarcodeObject barcode;
        barcode.Symbology = c.symbology;
        if (c.configure) c.configure(barcode);
        const auto prepared = BarcodeData::Prepare(c.symbology, c.data, barcode.CheckDigit);
        ASSERT_TRUE(prepared.IsValid()) << c.name;
        const auto symbol = BarcodeEncoder::Encode(barcode, c.data);
        ASSERT_FALSE(symbol.Invalid) << c.name << ": " << EnumName(symbol.Invalid->Problem).toStdString();
        EXPECT_FALSE(symbol.IsApproximate) << c.name;
        const auto result = Decode(symbol, c.format);
        ASSERT_TRUE(result.isValid()) << c.name;
        EXPECT_EQ(result.text(), CarriedData(c.symbology, prepared).toStdString()) << c.name;
        if (c.identifier) {
            EXPECT_EQ(result.symbologyIdentifier(), c.identifier) << c.name;
        }
    }
}

TEST(EncoderRoundTrip, QrErrorCorrectionLevelReachesTheSymbol)
{
    for (auto level : {QrErrorCorrection::L, QrErrorCorrection::M, QrErrorCorrection::Q, QrErrorCorrection::H}) {
        for (int32_t version : {0, 5}) {
            BarcodeObject barcode;
            barcode.Symbology = Symbology::QrCode;
            auto details = std::make_unique<QrCodeDetails>();
            details->ErrorCorrection = level;
            details->Version = version;
            barcode.Details = std::move(details);
            const auto symbol = BarcodeEncoder::Encode(barcode, "TAREL Dorivur");
            const auto result = Decode(symbol, ZXing::BarcodeFormat::QRCode);
            ASSERT_TRUE(result.isValid()) << EnumName(level).toStdString() << " version " << version;
            EXPECT_EQ(result.ecLevel(), EnumName(level).toStdString()) << "version " << version;
            if (version > 0) {
                EXPECT_EQ(symbol.Modules->Columns(), 17 + 4 * version);
            }
        }
    }
}

TEST(EncoderRoundTrip, EveryCatalogueSampleEncodesAndOnlyLookAlikesFailToDecode)
{
    const std::set<Symbology> lookAlikes{
        Symbology::UspsIntelligentMail, Symbology::Gs1DataBarOmnidirectional,        Symbology::Gs1DataBarTruncated,
        Symbology::Gs1DataBarStacked,   Symbology::Gs1DataBarStackedOmnidirectional, Symbology::Gs1DataBarLimited,
        Symbology::Gs1DataBarExpanded,  Symbology::Gs1DataBarExpandedStacked,        Symbology::MicroPdf417,
    };
    for (const auto& info : SymbologyInfo::All()) {
        const auto name = info.Name.toStdString();
        BarcodeObject barcode;
        barcode.Symbology = info.Symbology;
        const auto symbol = BarcodeEncoder::Encode(barcode, info.Sample);
        ASSERT_FALSE(symbol.Invalid) << name;
        EXPECT_EQ(symbol.IsApproximate, lookAlikes.count(info.Symbology) == 1) << name;
        EXPECT_EQ(symbol.Modules.has_value(), symbol.Bars.empty()) << name;
        if (const auto format = TarelBarcode::TestSupport::ReaderFormat(info.Symbology)) {
            const auto result = Decode(symbol, *format);
            ASSERT_TRUE(result.isValid()) << name;
            const auto prepared = BarcodeData::Prepare(info.Symbology, info.Sample, barcode.CheckDigit);
            EXPECT_EQ(result.text(), CarriedData(info.Symbology, prepared).toStdString()) << name;
        }
    }
}

// The table-driven linear encoders over whole alphabets and every parity and code-set path.
TEST(EncoderRoundTrip, LinearTablesReadBackOverTheirWholeAlphabets)
{
    using F = ZXing::BarcodeFormat;
    struct Case {
        const char* name;
        Symbology symbology;
        QString data;
        F format;
        double width = 0;  // modules, where the shortest encoding is known
    };
    std::vector<Case> cases = {
        {"Code 39, every character", Symbology::Code39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", F::Code39},
        {"Code 93, every character", Symbology::Code93, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", F::Code93},
        {"Codabar, every character and other guards", Symbology::Codabar, "C0123456789-$:/.+D", F::Codabar},
        {"Interleaved 2 of 5, every digit", Symbology::Interleaved2Of5, "01234567890123456789", F::ITF},
        {"Code 128, digits then letters", Symbology::Code128, "12345678ab", F::Code128, 112},
        {"Code 128, an odd run of digits", Symbology::Code128, "1234567", F::Code128, 90},
        {"Code 128, control characters among lower case", Symbology::Code128,
         QStringLiteral("ab") + QChar(1) + QStringLiteral("cd") + QChar(2) + QChar(3) + QStringLiteral("efgh"),
         F::Code128},
        {"Code 128, control characters first", Symbology::Code128, QChar(27) + QStringLiteral("AB12345678"),
         F::Code128},
        {"Code 128, mixed letters and pairs", Symbology::Code128, "a1b22c333d4444e", F::Code128},
    };
    for (char first = '0'; first <= '9'; ++first)
        cases.push_back(
            {"EAN-13, each first digit", Symbology::Ean13, QString(QChar(first)) + "50123456789", F::EAN13});
    std::set<QChar> upcEChecks;
    for (int i = 0; i < 100; ++i) {
        for (const char* system : {"0", "1"}) {
            const QString data =
                QLatin1String(system) + QStringLiteral("%1").arg(123400 + i * 7, 6, 10, QLatin1Char('0'));
            const auto prepared = BarcodeData::Prepare(Symbology::UpcE, data, std::nullopt);
            ASSERT_TRUE(prepared.IsValid()) << data.toStdString();
            upcEChecks.insert(prepared.Data.back());
            cases.push_back({"UPC-E, each number system and check digit", Symbology::UpcE, data, F::UPCE});
        }
    }
    EXPECT_EQ(upcEChecks.size(), 10u);

    for (const auto& c : cases) {
        const auto label = std::string(c.name) + " " + c.data.toStdString();
        BarcodeObject barcode;
        barcode.Symbology = c.symbology;
        const auto symbol = BarcodeEncoder::Encode(barcode, c.data);
        ASSERT_FALSE(symbol.Invalid) << label;
        const auto result = Decode(symbol, c.format);
        ASSERT_TRUE(result.isValid()) << label;
        const auto prepared = BarcodeData::Prepare(c.symbology, c.data, barcode.CheckDigit);
        EXPECT_EQ(result.text(), prepared.Data.toStdString()) << label;
        if (c.width > 0) {
            EXPECT_EQ(symbol.Width, c.width) << label;
        }
    }
}

// More correction never gives a smaller symbol; past half the words it stays at the highest level.
TEST(EncoderRoundTrip, AztecCorrectionAcrossTheWholeRange)
{
    int previousSize = 0;
    int halfSize = 0;
    for (int32_t percent : {0, 5, 23, 36, 50, 51, 80, 99}) {
        BarcodeObject barcode;
        barcode.Symbology = Symbology::Aztec;
        auto details = std::make_unique<AztecDetails>();
        details->ErrorCorrection = percent;
        barcode.Details = std::move(details);
        const auto symbol = BarcodeEncoder::Encode(barcode, "TAREL Dorivur 0123456789 TAREL Dorivur");
        ASSERT_FALSE(symbol.Invalid) << percent;
        const auto result = Decode(symbol, ZXing::BarcodeFormat::Aztec);
        ASSERT_TRUE(result.isValid()) << percent;
        EXPECT_EQ(result.text(), "TAREL Dorivur 0123456789 TAREL Dorivur") << percent;
        if (percent > 0) {
            EXPECT_GE(symbol.Modules->Columns(), previousSize) << percent << "% must not shrink the symbol";
            previousSize = symbol.Modules->Columns();
        }
        if (percent == 50) halfSize = symbol.Modules->Columns();
        if (percent > 50) {
            EXPECT_EQ(symbol.Modules->Columns(), halfSize) << percent;
        }
    }
}

// A fixed size gives a symbol of that many modules whatever the data needs, or an error where the
// data does not fit.
TEST(EncoderRoundTrip, AztecFixedSizes)
{
    struct Case {
        int32_t size;
        std::string data;
        int modules;  // 0 where the data does not fit
    };
    const Case cases[] = {
        {101, "TAREL", 15},
        {104, "TAREL", 27},
        {201, "TAREL", 19},
        {232, std::string(400, 'A'), 151},
        {101, std::string(60, 'A'), 0},
    };
    for (const Case& c : cases) {
        BarcodeObject barcode;
        barcode.Symbology = Symbology::Aztec;
        auto details = std::make_unique<AztecDetails>();
        details->SymbolSize = c.size;
        barcode.Details = std::move(details);
        const auto symbol = BarcodeEncoder::Encode(barcode, QString::fromStdString(c.data));
        if (c.modules == 0) {
            EXPECT_TRUE(symbol.Invalid) << c.size;
            continue;
        }
        ASSERT_FALSE(symbol.Invalid) << c.size;
        EXPECT_EQ(symbol.Modules->Columns(), c.modules) << c.size;
        EXPECT_EQ(symbol.Modules->Rows(), c.modules) << c.size;
        const auto result = Decode(symbol, ZXing::BarcodeFormat::Aztec);
        ASSERT_TRUE(result.isValid()) << c.size;
        EXPECT_EQ(result.text(), c.data) << c.size;
    }
}

// Automatic Code 128 over mixed data: runs of digits, both letter cases and control characters
// make the encoder change and shift code sets in every order.
TEST(EncoderRoundTrip, AutomaticCode128ReadsBackOverMixedData)
{
    const std::string pool[] = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                                std::string("\x01\x02\x09\x1b\x1f", 5), " !#%&()*+,-./:;<=>?@[]_{|}~"};
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        QString data;
        const int pieces = 1 + static_cast<int>(random() % 6);
        for (int p = 0; p < pieces; ++p) {
            const auto& kind = pool[random() % std::size(pool)];
            const int length = 1 + static_cast<int>(random() % 7);
            for (int i = 0; i < length; ++i) data += QChar(static_cast<char16_t>(kind[random() % kind.size()]));
        }
        BarcodeObject barcode;
        barcode.Symbology = Symbology::Code128;
        const auto symbol = BarcodeEncoder::Encode(barcode, data);
        ASSERT_FALSE(symbol.Invalid) << data.toStdString();
        const auto result = Decode(symbol, ZXing::BarcodeFormat::Code128);
        ASSERT_TRUE(result.isValid()) << data.toStdString();
        EXPECT_EQ(result.text(), data.toStdString());
    }
}
