#include "core/barcodes/BarcodeEncoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace TarelBarcode::Core;

namespace {

BarcodeObject Object(Symbology symbology, double ratio = 3.0)
{
    BarcodeObject barcode;
    barcode.Symbology = symbology;
    barcode.WideToNarrowRatio = ratio;
    return barcode;
}

BarcodeSymbol Encode(Symbology symbology, const QString& data)
{
    return BarcodeEncoder::Encode(Object(symbology), data);
}

template <class D, class F>
BarcodeSymbol EncodeWith(Symbology symbology, const QString& data, F set, int32_t rowHeight = 0)
{
    auto barcode = Object(symbology);
    auto details = std::make_unique<D>();
    set(*details);
    barcode.Details = std::move(details);
    barcode.RowHeight = rowHeight;
    return BarcodeEncoder::Encode(barcode, data);
}

// The bit of each bar/space pair of a Plessey symbol: a wide bar is 1.
std::string PlesseyBits(const BarcodeSymbol& symbol)
{
    std::string bits;
    for (size_t i = 0; i + 1 < symbol.Bars.size(); ++i) bits += symbol.Bars[i].Width > 1 ? '1' : '0';
    return bits;
}

// Narrow/wide elements of a ratio-3 linear symbol read from its bars and the gaps between them.
std::string Elements(const BarcodeSymbol& symbol)
{
    std::string elements;
    for (size_t i = 0; i < symbol.Bars.size(); ++i) {
        if (i > 0) {
            const double gap = symbol.Bars[i].Start - (symbol.Bars[i - 1].Start + symbol.Bars[i - 1].Width);
            elements += gap > 1.5 ? '1' : '0';
        }
        elements += symbol.Bars[i].Width > 1.5 ? '1' : '0';
    }
    return elements;
}

// Elements written in groups: blanks only part them; '|' is a narrow space between bars.
std::string Written(std::string_view text)
{
    std::string elements;
    for (char c : text)
        if (c != ' ') elements += c == '|' ? '0' : c;
    return elements;
}

}  // namespace

TEST(Encoder, PostnetFramesDigitsAndCheckDigitInFullAndShortBars)
{
    const auto symbol = Encode(Symbology::Postnet, "12345");
    ASSERT_FALSE(symbol.Invalid);
    ASSERT_EQ(symbol.Bars.size(), 32u);
    EXPECT_DOUBLE_EQ(symbol.Width, 78.5);
    EXPECT_EQ(symbol.Columns(), 79);
    EXPECT_EQ(symbol.Text, "12345");
    std::string pattern;
    for (size_t i = 0; i < symbol.Bars.size(); ++i) {
        const auto& bar = symbol.Bars[i];
        EXPECT_EQ(bar.Start, 2.5 * static_cast<double>(i));
        EXPECT_EQ(bar.Width, 1.0);
        EXPECT_EQ(bar.Bottom, 1.0);
        pattern += bar.Top == 0.0 ? '1' : bar.Top == 0.6 ? '0' : '?';
    }
    // Frame, 1 2 3 4 5, check digit 5, frame.
    EXPECT_EQ(pattern,
              "1"
              "00011"
              "00101"
              "00110"
              "01001"
              "01010"
              "01010"
              "1");
}

TEST(Encoder, PlesseyAndAnkerDifferOnlyInTheOrderOfTheCheckBits)
{
    const auto hex = Encode(Symbology::Plessey, "A");
    ASSERT_EQ(hex.Bars.size(), 17u) << "16 bit pairs and the final bar";
    // Start 1101, digit A least significant bit first 0101, check bits of 0101.
    EXPECT_EQ(PlesseyBits(hex),
              "1101"
              "0101"
              "10011111");
    EXPECT_EQ(hex.Bars.back().Width, 3.0) << "the final bar is wide";
    EXPECT_DOUBLE_EQ(hex.Width, 16 * 4.0 + 3.0);

    EXPECT_EQ(PlesseyBits(Encode(Symbology::Plessey, "1")),
              "1101"
              "1000"
              "11101100");
    EXPECT_EQ(PlesseyBits(Encode(Symbology::Anker, "1")),
              "1101"
              "1000"
              "00110111");
}

TEST(Encoder, Code11AddsASecondCheckFromTenCharacters)
{
    struct Case {
        const char* data;
        size_t bars;  // three per pattern, start and stop included
    };
    const Case cases[] = {{"123456789", 3 * (9 + 1 + 2)}, {"123456789-", 3 * (10 + 2 + 2)}};
    for (const auto& c : cases) EXPECT_EQ(Encode(Symbology::Code11, c.data).Bars.size(), c.bars) << c.data;

    EXPECT_EQ(BarcodeEncoder::Code11CheckValue({1, 2, 3, 10, 4, 5}, 10), 71 % 11);
    EXPECT_EQ(BarcodeEncoder::Code11CheckValue(std::vector<int32_t>(11, 1), 10), (55 + 1) % 11) << "weights wrap";
}

TEST(Encoder, TableSymbologiesDrawTheirStandardPatterns)
{
    // Elements as the symbologies' standards tabulate them (1 = wide), start and stop included.
    struct Case {
        const char* name;
        Symbology symbology;
        const char* data;
        const char* elements;
    };
    const Case cases[] = {
        // Start/stop 00110 and a narrow space after each character; check C = 71 mod 11 = 5.
        {"Code 11 with its C check", Symbology::Code11, "123-45",
         "00110 0 10001 0 01001 0 11000 0 00100 0 00101 0 10100 0  10100 0  00110"},
        // From ten characters a K check follows C: C = 165 mod 11 = 0, K = 201 mod 11 = 3.
        {"Code 11 with C and K checks", Symbology::Code11, "0123456789",
         "00110 0 00001 0 10001 0 01001 0 11000 0 00101 0 10100 0 01100 0 00011 0 10010 0 10000 0  00001 0 11000 0  "
         "00110"},
        // Start 10, four bits a digit, most significant first (1 = wide bar and narrow space),
        // Luhn check 4, stop 010.
        {"MSI with its check digit", Symbology::Msi, "1234", "10  01010110 01011001 01011010 01100101  01100101  010"},
        // Bars only: start wide-wide-narrow, stop wide-narrow-wide, every space narrow.
        {"Industrial 2 of 5", Symbology::Industrial2Of5, "1234",
         "1|1|0 | 1|0|0|0|1 | 0|1|0|0|1 | 1|1|0|0|0 | 0|0|1|0|1 | 1|0|1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Elements(Encode(c.symbology, c.data)), Written(c.elements)) << c.name;
}

TEST(Encoder, Industrial2Of5SeparatesEveryBarWithANarrowSpace)
{
    const auto symbol = Encode(Symbology::Industrial2Of5, "1");
    // "110" + "10001" + "101": 11 bars, 10 narrow spaces, wide bars 3 modules.
    ASSERT_EQ(symbol.Bars.size(), 11u);
    EXPECT_DOUBLE_EQ(symbol.Width, 6 * 3.0 + 5 * 1.0 + 10 * 1.0);
}

TEST(Encoder, RatioSetsTheWideElementsOfRatioSymbologies)
{
    struct Case {
        const char* name;
        Symbology symbology;
        const char* data;
        double ratio;
        double width;
    };
    const Case cases[] = {
        // (3r + 6)(n + 2) + n + 1 with n = 8 (seven characters and the check character).
        {"Code 39 at 2.5", Symbology::Code39, "TAREL39", 2.5, 13.5 * 10 + 9},
        {"Code 39 above 3 counts as 3", Symbology::Code39, "TAREL39", 5.0, 15.0 * 10 + 9},
        // (2r + 3)n + r + 6 with n = 8.
        {"ITF below 2 counts as 2", Symbology::Interleaved2Of5, "123456", 1.0, 7.0 * 8 + 8},
        {"ITF-14 at 3", Symbology::Itf14, "1750123456789", 3.0, 9.0 * 14 + 9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(BarcodeEncoder::Encode(Object(c.symbology, c.ratio), c.data).Width, c.width) << c.name;
}

TEST(Encoder, InvalidDataAndRefusedDataGivePlaceholders)
{
    struct Case {
        const char* name;
        BarcodeSymbol symbol;
        BarcodeDataProblem problem;
        bool twoDimensional;
    };
    const Case cases[] = {
        {"EAN-13 with letters", Encode(Symbology::Ean13, "12AB"), BarcodeDataProblem::InvalidCharacters, false},
        {"empty Code 128", Encode(Symbology::Code128, ""), BarcodeDataProblem::Empty, false},
        {"empty MaxiCode", Encode(Symbology::MaxiCode, ""), BarcodeDataProblem::Empty, true},
        {"QR Code no version holds", Encode(Symbology::QrCode, QString(8000, 'x')), BarcodeDataProblem::InvalidLength,
         true},
        {"Micro QR too long", Encode(Symbology::MicroQr, QString(60, 'x')), BarcodeDataProblem::InvalidLength, true},
        {"Code 128 set C with an odd count",
         EncodeWith<Code128Details>(Symbology::Code128, "123", [](auto& d) { d.Subset = Code128Subset::C; }),
         BarcodeDataProblem::InvalidLength, false},
        {"Code 128 set A with lower case names the character",
         EncodeWith<Code128Details>(Symbology::Code128, "abc", [](auto& d) { d.Subset = Code128Subset::A; }),
         BarcodeDataProblem::InvalidCharacters, false},
        {"QR Code forced to a version too small",
         EncodeWith<QrCodeDetails>(Symbology::QrCode, QString(100, 'x'), [](auto& d) { d.Version = 1; }),
         BarcodeDataProblem::InvalidLength, true},
        {"Data Matrix of a size that does not exist",
         EncodeWith<DataMatrixDetails>(Symbology::DataMatrix, "A", [](auto& d) { d.Rows = d.Columns = 15; }),
         BarcodeDataProblem::InvalidLength, true},
        {"Data Matrix square size with the rectangle shape",
         EncodeWith<DataMatrixDetails>(Symbology::DataMatrix, "A",
                                       [](auto& d) {
                                           d.Rows = d.Columns = 12;
                                           d.Shape = DataMatrixShape::Rectangle;
                                       }),
         BarcodeDataProblem::InvalidLength, true},
        {"Data Matrix rectangle too small for the data",
         EncodeWith<DataMatrixDetails>(Symbology::DataMatrix, QString(200, 'x'),
                                       [](auto& d) { d.Shape = DataMatrixShape::Rectangle; }),
         BarcodeDataProblem::InvalidLength, true},
        {"DataBar Expanded look-alike past the bitmap caps",
         Encode(Symbology::Gs1DataBarExpanded, "(10)" + QString(20000, 'A')), BarcodeDataProblem::InvalidLength, false},
        {"PDF417 of 31 columns", EncodeWith<Pdf417Details>(Symbology::Pdf417, "A", [](auto& d) { d.Columns = 31; }),
         BarcodeDataProblem::InvalidLength, true},
        {"PDF417 too long for one column and three rows",
         EncodeWith<Pdf417Details>(Symbology::Pdf417, QString(100, 'x'),
                                   [](auto& d) {
                                       d.Columns = 1;
                                       d.Rows = 3;
                                   }),
         BarcodeDataProblem::InvalidLength, true},
    };
    for (const auto& c : cases) {
        const auto& s = c.symbol;
        ASSERT_TRUE(s.Invalid) << c.name;
        EXPECT_EQ(s.Invalid->Problem, c.problem) << c.name;
        EXPECT_TRUE(s.Bars.empty()) << c.name;
        if (c.problem == BarcodeDataProblem::InvalidLength) {
            EXPECT_FALSE(s.Invalid->Argument) << c.name;
        }
        if (c.twoDimensional) {
            EXPECT_EQ(s.Kind, BarcodeSymbolKind::Matrix) << c.name;
            ASSERT_TRUE(s.Modules) << c.name;
            EXPECT_EQ(*s.Modules, ModuleMatrix(21, 21)) << c.name;
            EXPECT_EQ(s.Width, 21) << c.name;
        } else {
            EXPECT_EQ(s.Kind, BarcodeSymbolKind::Linear) << c.name;
            EXPECT_FALSE(s.Modules) << c.name;
            EXPECT_EQ(s.Width, 70) << c.name;
        }
    }
    EXPECT_EQ(Encode(Symbology::Ean13, "12AB").Invalid->Argument, QString("A"));
}

TEST(Encoder, Pdf417FollowsItsDetails)
{
    const QString hundred(100, 'p');
    const auto automatic = Encode(Symbology::Pdf417, hundred);
    EXPECT_EQ(automatic.Kind, BarcodeSymbolKind::Stacked);
    EXPECT_EQ(automatic.RowHeight, 3);
    EXPECT_EQ(*automatic.Modules,
              *EncodeWith<Pdf417Details>(Symbology::Pdf417, hundred, [](auto& d) { d.SecurityLevel = 3; }).Modules)
        << "100 characters choose security level 3";
    EXPECT_NE(*automatic.Modules,
              *EncodeWith<Pdf417Details>(Symbology::Pdf417, hundred, [](auto& d) { d.SecurityLevel = 2; }).Modules);
    EXPECT_EQ(*automatic.Modules,
              *EncodeWith<QrCodeDetails>(Symbology::Pdf417, hundred, [](auto& d) { d.Version = 5; }).Modules)
        << "details of another symbology count as defaults";

    const auto fixed = EncodeWith<Pdf417Details>(
        Symbology::Pdf417, hundred,
        [](auto& d) {
            d.Columns = 5;
            d.Rows = 20;
        },
        4);
    EXPECT_EQ((fixed.Columns() - 69) / 17, 5);
    EXPECT_EQ(fixed.Modules->Rows(), 20);
    EXPECT_EQ(fixed.RowHeight, 4);
    const auto rowsOnly = EncodeWith<Pdf417Details>(Symbology::Pdf417, hundred, [](auto& d) { d.Rows = 30; });
    EXPECT_EQ(rowsOnly.Modules->Rows(), 30);
    const auto compact = EncodeWith<Pdf417Details>(Symbology::Pdf417, hundred, [](auto& d) {
        d.Columns = 3;
        d.Truncated = true;
    });
    EXPECT_EQ((compact.Columns() - 35) / 17, 3);
}

TEST(Encoder, DataMatrixShapeAndSize)
{
    struct Case {
        const char* name;
        BarcodeSymbol symbol;
        int32_t rows, columns;
    };
    const Case cases[] = {
        {"square by default, even when a rectangle would fit", Encode(Symbology::DataMatrix, "ABC"), 10, 10},
        {"smallest rectangle",
         EncodeWith<DataMatrixDetails>(Symbology::DataMatrix, "ABC",
                                       [](auto& d) { d.Shape = DataMatrixShape::Rectangle; }),
         8, 18},
        {"fixed rectangle",
         EncodeWith<DataMatrixDetails>(Symbology::DataMatrix, "ABC",
                                       [](auto& d) {
                                           d.Shape = DataMatrixShape::Rectangle;
                                           d.Rows = 16;
                                           d.Columns = 48;
                                       }),
         16, 48},
        {"fixed square",
         EncodeWith<DataMatrixDetails>(Symbology::DataMatrix, "ABC", [](auto& d) { d.Rows = d.Columns = 32; }), 32, 32},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.symbol.Modules) << c.name;
        EXPECT_EQ(c.symbol.Modules->Rows(), c.rows) << c.name;
        EXPECT_EQ(c.symbol.Modules->Columns(), c.columns) << c.name;
        EXPECT_EQ(c.symbol.Width, c.columns) << c.name;
    }
}

TEST(Encoder, MicroQrVersionSetsTheMatrixSize)
{
    struct Case {
        const char* data;
        int32_t size;
    };
    const Case cases[] = {{"12345", 11}, {"TAREL", 13}, {"ABCDEFGHIJKL", 15}, {"TAREL Dorivur", 17}};
    for (const auto& c : cases) {
        const auto symbol = Encode(Symbology::MicroQr, c.data);
        ASSERT_TRUE(symbol.Modules) << c.data;
        EXPECT_EQ(symbol.Modules->Rows(), c.size) << c.data;
        EXPECT_EQ(symbol.Width, c.size) << c.data;
        EXPECT_TRUE((*symbol.Modules)(0, 0)) << "the finder pattern starts at the corner: " << c.data;
    }
}

TEST(Encoder, StableHashIsFnv1aOfTheCodeUnitsWithoutTheTopBit)
{
    EXPECT_EQ(BarcodeEncoder::StableHash(u""), 18652613);
    EXPECT_EQ(BarcodeEncoder::StableHash(u"a"), 0x640C292C);
    EXPECT_GE(BarcodeEncoder::StableHash(u"TAREL Dorivur"), 0);
}

TEST(Encoder, LookAlikesAreStableFlaggedAndSizedBySymbology)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString data;
        BarcodeSymbolKind kind;
        int32_t rows, columns;
    };
    const QString gs1 = "(01)09501101530003(10)LOTE1";  // 27 characters: 11 segments
    const Case cases[] = {
        {"DataBar omnidirectional", Symbology::Gs1DataBarOmnidirectional, "0950110153000", BarcodeSymbolKind::Matrix,
         33, 96},
        {"DataBar truncated", Symbology::Gs1DataBarTruncated, "0950110153000", BarcodeSymbolKind::Matrix, 13, 96},
        {"DataBar stacked", Symbology::Gs1DataBarStacked, "0950110153000", BarcodeSymbolKind::Matrix, 5 + 1 + 7, 50},
        {"DataBar stacked omnidirectional", Symbology::Gs1DataBarStackedOmnidirectional, "0950110153000",
         BarcodeSymbolKind::Matrix, 33 + 1 + 33, 50},
        {"DataBar limited", Symbology::Gs1DataBarLimited, "0950110153000", BarcodeSymbolKind::Matrix, 10, 79},
        {"DataBar expanded", Symbology::Gs1DataBarExpanded, gs1, BarcodeSymbolKind::Matrix, 34, 11 * 49 / 2 + 4},
        {"DataBar expanded stacked, four a row", Symbology::Gs1DataBarExpandedStacked, gs1, BarcodeSymbolKind::Matrix,
         3 * 34 + 2, 4 * 49 / 2 + 4},
        {"MicroPDF417", Symbology::MicroPdf417, "TAREL", BarcodeSymbolKind::Stacked, 8, 38},
    };
    for (const auto& c : cases) {
        const auto symbol = Encode(c.symbology, c.data);
        ASSERT_FALSE(symbol.Invalid) << c.name;
        EXPECT_TRUE(symbol.IsApproximate) << c.name;
        EXPECT_EQ(symbol.Kind, c.kind) << c.name;
        ASSERT_TRUE(symbol.Modules) << c.name;
        EXPECT_EQ(symbol.Modules->Rows(), c.rows) << c.name;
        EXPECT_EQ(symbol.Modules->Columns(), c.columns) << c.name;
        EXPECT_EQ(symbol.Width, c.columns) << c.name;
        EXPECT_EQ(*Encode(c.symbology, c.data).Modules, *symbol.Modules) << c.name << ": equal data, equal drawing";
    }

    EXPECT_EQ(Encode(Symbology::MicroPdf417, "TAREL").RowHeight, 2);

    // Every module row of a DataBar block repeats the block's first row, which starts dark.
    const auto stacked = *Encode(Symbology::Gs1DataBarStacked, "0950110153000").Modules;
    for (int32_t col = 0; col < 50; ++col) {
        for (int32_t row = 1; row < 5; ++row) EXPECT_EQ(stacked(row, col), stacked(0, col));
        EXPECT_FALSE(stacked(5, col)) << "the blank row between blocks";
    }
    EXPECT_TRUE(stacked(0, 0));
    EXPECT_TRUE(stacked(6, 0));
}

TEST(Encoder, IntelligentMailLookAlikeHasSixtyFiveBarsOfFourStates)
{
    const auto symbol = Encode(Symbology::UspsIntelligentMail, "01234567094987654321");
    EXPECT_TRUE(symbol.IsApproximate);
    EXPECT_EQ(symbol.Kind, BarcodeSymbolKind::Linear);
    ASSERT_EQ(symbol.Bars.size(), 65u);
    EXPECT_DOUBLE_EQ(symbol.Width, 2.5 * 65 - 1.5);
    EXPECT_EQ(symbol.Text, "01234567094987654321");
    bool shortTop = false, shortBottom = false;
    for (const auto& bar : symbol.Bars) {
        EXPECT_TRUE(bar.Top == 0.0 || bar.Top == 0.35);
        EXPECT_TRUE(bar.Bottom == 1.0 || bar.Bottom == 0.65);
        shortTop |= bar.Top > 0;
        shortBottom |= bar.Bottom < 1;
    }
    EXPECT_TRUE(shortTop && shortBottom);
}

TEST(Encoder, ColumnsRoundsTheWidthUpAndSaturates)
{
    BarcodeSymbol symbol;
    symbol.Width = 78.5;
    EXPECT_EQ(symbol.Columns(), 79);
    symbol.Width = 1e12;
    EXPECT_EQ(symbol.Columns(), std::numeric_limits<int32_t>::max());
    symbol.Modules = ModuleMatrix(3, 7);
    EXPECT_EQ(symbol.Columns(), 7);
}

TEST(Encoder, MaxiCodeIsEncodedAtItsOneSize)
{
    struct Case {
        const char* name;
        int32_t mode;
        QString data;
        bool valid;
    };
    const Case cases[] = {
        {"mode 2: class, country and nine-digit postal code first", 2,
         "001840152382802[)>\x1e"
         "01\x1d"
         "96TEST",
         true},
        {"mode 3: a six-character postal code", 3, "001826EC1A1BBTEST", true},
        {"mode 4: the data alone", 4, "TAREL Dorivur", true},
        {"mode 2 without its whole postal message", 2, "00184015", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto symbol =
            EncodeWith<MaxiCodeDetails>(Symbology::MaxiCode, c.data, [&c](auto& d) { d.Mode = c.mode; });
        EXPECT_EQ(!symbol.Invalid, c.valid);
        if (!c.valid) continue;
        EXPECT_FALSE(symbol.IsApproximate);
        EXPECT_EQ(symbol.Kind, BarcodeSymbolKind::MaxiCode);
        ASSERT_TRUE(symbol.Modules);
        EXPECT_EQ(symbol.Modules->Rows(), 33);
        EXPECT_EQ(symbol.Modules->Columns(), 30);
        EXPECT_EQ(symbol.FixedSize, (SymbolSize{26125, 25125}));
    }
    EXPECT_NE(*Encode(Symbology::MaxiCode, "TAREL Dorivus").Modules,
              *Encode(Symbology::MaxiCode, "TAREL Dorivur").Modules);
}

// The count a printer language measures a record's Code 128 value by is the count of the symbol
// characters the encoder draws, in every set, for data longer than a value usually is, and for
// values of the same kinds of characters one after another, where a ">" changes the count.
TEST(Encoder, Code128CountIsTheNumberOfSymbolCharactersDrawn)
{
    const QString longer = QStringLiteral("AB12345678cd").repeated(9) + QStringLiteral("1");
    const std::vector<QString> values{QString(),
                                      QStringLiteral("TAREL100000"),
                                      QStringLiteral("TAREL1000000"),
                                      QStringLiteral("12345678"),
                                      QStringLiteral("1234567"),
                                      QStringLiteral("ab\tc>d"),
                                      QStringLiteral("a=1234"),
                                      QStringLiteral("a>1234"),
                                      QStringLiteral("b=5678"),
                                      QStringLiteral("AB\tCD"),
                                      QStringLiteral("camión 12"),
                                      QStringLiteral("5 €"),
                                      longer};
    for (const auto subset : {Code128Subset::Auto, Code128Subset::A, Code128Subset::B, Code128Subset::C}) {
        auto barcode = Object(Symbology::Code128);
        auto details = std::make_unique<Code128Details>();
        details->Subset = subset;
        barcode.Details = std::move(details);
        for (const QString& v : values)
            EXPECT_EQ(BarcodeEncoder::Code128Count(barcode, v), BarcodeEncoder::Code128Values(barcode, v).size())
                << v.toStdString() << " in set " << EnumName(subset).toStdString();
    }
    for (const auto symbology : {Symbology::Code128, Symbology::Gs1_128, Symbology::Sscc}) {
        const QString v = symbology == Symbology::Sscc ? QStringLiteral("00012345600012345")
                                                       : QStringLiteral("(01)09501101530003(10)LOTE1");
        EXPECT_EQ(BarcodeEncoder::Code128Count(Object(symbology), v),
                  BarcodeEncoder::Code128Values(Object(symbology), v).size());
    }
}
