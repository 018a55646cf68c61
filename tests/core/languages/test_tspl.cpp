/*
 * Compiles small labels with the TSPL compiler and compares the printer commands it writes, to the
 * character, with expected text. Most tests are tables: each row changes one freshly built label,
 * compiles it and checks either the header or the commands between CLS and PRINT. Where a row
 * needs a picture, a fake renderer supplies a tiny bitmap, so the expected BITMAP command stays
 * short and fixed. The compile result carries both a readable text, with image bytes replaced by a
 * note of their count, and the raw data with the bytes themselves.
 */
#include "ZplTestSupport.h"

#include "core/languages/PrinterLanguages.h"
#include "core/languages/TsplCompiler.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// One const compiler serves all the tests, so they can call only its const methods.
const TsplCompiler tspl;

// Ends each line with CR LF, the last one included, so that blocks can be joined with + and still
// compare equal to compiled text.
QString Lines(std::initializer_list<const char*> lines)
{
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return s;
}

// Cuts out what lies between CLS and the first "PRINT ", so a label value used with it must not
// contain that word followed by a space. When either mark is missing the whole text comes back,
// and a failed comparison then shows everything that was compiled.
QString TsplBody(const QString& text)
{
    const QString mark = QStringLiteral("CLS\r\n");
    const auto from = text.indexOf(mark);
    const auto to = text.indexOf(QStringLiteral("PRINT "));
    if (from < 0 || to < 0) return text;
    return text.mid(from + mark.size(), to - from - mark.size());
}

}  // namespace

// Pins the default header of a label without objects: 100 by 50 mm, a 3 mm gap, and no SPEED or
// DENSITY line because neither is set.
TEST(Tspl, EmptyLabel)
{
    LabelDocument d;
    const auto r = tspl.Compile(d, Job());
    const QString expected = Lines(
        {"SIZE 100 mm,50 mm", "GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "CODEPAGE UTF-8", "CLS", "PRINT 1"});
    EXPECT_EQ(r.Text, expected);
    // With no bitmap on the label, the raw data is just the text in UTF-8.
    EXPECT_EQ(r.Data, expected.toUtf8());
    EXPECT_TRUE(r.Warnings.empty());
    // A dynamic_cast of a null pointer gives null, so this fails both when the id finds nothing
    // and when it finds another compiler.
    EXPECT_NE(dynamic_cast<const TsplCompiler*>(PrinterLanguages::Find(QStringLiteral("TSPL"))), nullptr);
}

// Checks the header lines that depend on the print defaults, and that numbers outside the
// command's range are clamped, not dropped.
TEST(Tspl, JobHeader)
{
    struct Case {
        const char* name;
        PrintDefaults defaults;
        // True is expected to give DIRECTION 1, false DIRECTION 0; REFERENCE stays 0,0 either way.
        bool rotated180;
        QString expected;  // the lines between SIZE and CODEPAGE
    };
    // An empty optional means "not set": speed and darkness then write no line, and sensing falls
    // back to the 3 mm gap. Zero is a set value and does write its line.
    const auto defaults = [](std::optional<int32_t> speed, std::optional<int32_t> dark, std::optional<MediaSensing> s) {
        return PrintDefaults{speed, dark, s, std::nullopt};
    };
    // Speed is held between 1 and 14. Darkness is halved with halves rounded up and held between 0
    // and 15: 30 gives 15, while 1 and 2 both give 1. The row with 2147483647 catches arithmetic
    // that would overflow if it rounded before clamping.
    const Case cases[] = {
        {"black mark, turned", defaults({}, {}, MediaSensing::BlackMark), true,
         Lines({"BLINE 3 mm,0 mm", "DIRECTION 1", "REFERENCE 0,0"})},
        {"continuous", defaults({}, {}, MediaSensing::Continuous), false,
         Lines({"GAP 0 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0"})},
        {"speed 20 and darkness 30", defaults(20, 30, MediaSensing::Gap), false,
         Lines({"GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "SPEED 14", "DENSITY 15"})},
        {"speed 0 and darkness 0", defaults(0, 0, {}), false,
         Lines({"GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "SPEED 1", "DENSITY 0"})},
        {"darkness 1", defaults({}, 1, {}), false,
         Lines({"GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "DENSITY 1"})},
        {"darkness 2", defaults({}, 2, {}), false,
         Lines({"GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "DENSITY 1"})},
        {"darkness 40 and the largest", defaults(2147483647, 2147483647, {}), false,
         Lines({"GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "SPEED 14", "DENSITY 15"})},
        {"negative darkness", defaults({}, -9, {}), false,
         Lines({"GAP 3 mm,0 mm", "DIRECTION 0", "REFERENCE 0,0", "DENSITY 0"})},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        d.PrintDefaults = c.defaults;
        d.Setup.Rotated180 = c.rotated180;
        const QString text = tspl.Compile(d, Job()).Text;
        EXPECT_EQ(text, Lines({"SIZE 100 mm,50 mm"}) + c.expected + Lines({"CODEPAGE UTF-8", "CLS", "PRINT 1"}))
            << c.name;
    }
}

// Lengths are whole micrometres and are written as millimetres with at most two decimals.
TEST(Tspl, Millimetres)
{
    struct Case {
        int64_t micrometres;
        const char* expected;
    };
    // Halves round up, so 5 micrometres become 0.01 and 4 become 0. Trailing zeros go, but only
    // after the decimal point: 101600 gives 101.6, yet 100000 must stay 100.
    const Case cases[] = {{101600, "101.6"}, {50800, "50.8"}, {12346, "12.35"}, {12344, "12.34"}, {100000, "100"},
                          {5, "0.01"},       {4, "0"},        {0, "0"},         {-1250, "-1.25"}};
    for (const auto& c : cases)
        EXPECT_EQ(TsplCompiler::Mm(c.micrometres), QString::fromLatin1(c.expected)) << c.micrometres;

    // The SIZE line has to follow the same rounding: a height of 12346 comes out as 12.35 mm.
    LabelDocument d;
    d.Setup.Width = 101600;
    d.Setup.Height = 12346;
    EXPECT_TRUE(tspl.Compile(d, Job()).Text.startsWith(QStringLiteral("SIZE 101.6 mm,12.35 mm\r\n")));
}

// Covers escaping, line stepping, alignment and font multipliers of TEXT commands, and the fall
// back to a picture. In the first row the quote becomes \["] and the tab is dropped, while the
// space before it stays.
TEST(Tspl, Text)
{
    struct Case {
        const char* name;
        std::function<void(TextObject&)> set;
        QString body;
    };
    // A 40 x 10 mm box at 1 mm, 2 mm: 320 x 80 dots at 8, 16; 10 pt is 28 dots high.
    const Case cases[] = {
        {"quote and control characters",
         [](TextObject& t) { t.Source = ValueSource::Fixed(QStringLiteral("5\" \tpipe")); },
         Lines({"TEXT 8,16,\"0\",0,10,10,\"5\\[\"] pipe\""})},
        {"three lines turned 90 degrees step left",
         [](TextObject& t) {
             // Each further line moves by the 28 dot line height, to the left at 90 degrees: x
             // goes 8, -20, -48. Negative positions are written as they are.
             t.Source = ValueSource::Fixed(QStringLiteral("a\nb\nc"));
             t.Rotation = 90;
         },
         Lines({"TEXT 8,16,\"0\",90,10,10,\"a\"", "TEXT -20,16,\"0\",90,10,10,\"b\"",
                "TEXT -48,16,\"0\",90,10,10,\"c\""})},
        {"upside down lines step up",
         [](TextObject& t) {
             t.Source = ValueSource::Fixed(QStringLiteral("a\nb"));
             t.Rotation = 180;
             // 500 micrometres are 4 dots, so the step is 28 + 4 = 32 and the second line lands at
             // 16 - 32 = -16.
             t.LineSpacing = 500;
         },
         Lines({"TEXT 8,16,\"0\",180,10,10,\"a\"", "TEXT 8,-16,\"0\",180,10,10,\"b\""})},
        {"turned 270 degrees steps right",
         [](TextObject& t) {
             // At 270 degrees the step goes the other way: 8 + 28 = 36.
             t.Source = ValueSource::Fixed(QStringLiteral("a\nb"));
             t.Rotation = 270;
         },
         Lines({"TEXT 8,16,\"0\",270,10,10,\"a\"", "TEXT 36,16,\"0\",270,10,10,\"b\""})},
        {"right aligned, wide and rounded sizes",
         [](TextObject& t) {
             // Right alignment anchors the text at the box's right edge, 8 + 320 = 328, and adds
             // the alignment parameter 3. The width multiplier comes from the unrounded size: 7.5
             // x 500 % = 37.5, written as 38, where starting from the rounded 8 would give 40.
             t.Alignment = TextAlignment::Right;
             t.WidthScale = 500;
             t.Font.SizePoints = 7.5;
         },
         Lines({"TEXT 328,16,\"0\",0,38,8,3,\"Hola\""})},
        {"tiny font keeps multiplier 1",
         [](TextObject& t) {
             // Both multipliers would round to 0 here, so the lower limit of 1 applies to width
             // and height alike.
             t.Font.SizePoints = 0.2;
             t.WidthScale = 10;
         },
         Lines({"TEXT 8,16,\"0\",0,1,1,\"Hola\""})},
        {"a size past the largest text prints at the largest", [](TextObject& t) { t.Font.SizePoints = 100000; },
         Lines({"TEXT 8,16,\"0\",0,11349,11349,\"Hola\""})},
        {"turned centred text is a graphic",
         [](TextObject& t) {
             // Centred text at 90 degrees is expected as a BITMAP from the renderer, not as a TEXT
             // command.
             t.Alignment = TextAlignment::Center;
             t.Rotation = 90;
         },
         QStringLiteral("BITMAP 8,16,1,2,0,«2 image bytes»\r\n")},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& t = Add<TextObject>(d, 1000, 2000, 40000, 10000);
        t.Source = ValueSource::Fixed(QStringLiteral("Hola"));
        // Runs after the defaults are in place, so a row may replace the text "Hola" as well as
        // the format.
        c.set(t);
        const CompileResult r = tspl.Compile(d, Job(), options);
        EXPECT_EQ(TsplBody(r.Text), c.body) << c.name;
        const bool approximated = std::any_of(r.Warnings.begin(), r.Warnings.end(), [](const PrintWarning& w) {
            return w.Code == WarningCode::TextSizeApproximated;
        });
        // The row's name decides whether the size warning is expected, so renaming the "a size
        // past" row breaks this check. Raising a tiny font to 1 gives no such warning.
        EXPECT_EQ(approximated, QString::fromUtf8(c.name).startsWith(u"a size past")) << c.name;
    }
}

// Checks which symbologies become native commands, with which type name and value, and which
// settings turn the barcode into a picture instead.
TEST(Tspl, Barcodes)
{
    struct Case {
        const char* name;
        Symbology symbology;
        const char* value;
        std::function<void(BarcodeObject&)> set;
        QString body;
    };
    const auto none = [](BarcodeObject&) {};
    // The fake renderer's picture, one byte wide and two rows high; a row that expects it says the
    // native command must not be used.
    const QString graphic = QStringLiteral("BITMAP 8,16,1,2,0,«2 image bytes»\r\n");
    // In BARCODE, 80 is the 10 mm height in dots, and the last two numbers are the narrow and wide
    // bar widths. For full ASCII Code 39, absent check-digit options count as switched on, so only
    // an explicit false selects type "39".
    const Case cases[] = {
        {"Codabar", Symbology::Codabar, "A123B", none, Lines({"BARCODE 8,16,\"CODA\",80,2,0,2,6,\"A123B\""})},
        {"Code 39 without check digit", Symbology::Code39, "AB-1",
         [](BarcodeObject& b) { b.CheckDigit = CheckDigitOptions{false}; },
         Lines({"BARCODE 8,16,\"39S\",80,2,0,2,6,\"AB-1\""})},
        {"Code 39 full ASCII with its check digit: the type that adds it", Symbology::Code39FullAscii, "ab", none,
         Lines({"BARCODE 8,16,\"39C\",80,2,0,2,6,\"ab\""})},
        {"Code 39 full ASCII without check digit writes the value", Symbology::Code39FullAscii, "ab",
         [](BarcodeObject& b) { b.CheckDigit = CheckDigitOptions{false}; },
         Lines({"BARCODE 8,16,\"39\",80,2,0,2,6,\"ab\""})},
        {"Code 39 full ASCII with empty check-digit options adds it, as the preview does", Symbology::Code39FullAscii,
         "ab", [](BarcodeObject& b) { b.CheckDigit.reset(); }, Lines({"BARCODE 8,16,\"39C\",80,2,0,2,6,\"ab\""})},
        {"Code 93", Symbology::Code93, "AB1", none, Lines({"BARCODE 8,16,\"93\",80,2,0,2,6,\"AB1\""})},
        {"EAN-13 drops its check digit", Symbology::Ean13, "4006381333931", none,
         Lines({"BARCODE 8,16,\"EAN13\",80,2,0,2,6,\"400638133393\""})},
        {"EAN-8", Symbology::Ean8, "9638507", none, Lines({"BARCODE 8,16,\"EAN8\",80,2,0,2,6,\"9638507\""})},
        {"UPC-A", Symbology::UpcA, "03600029145", none, Lines({"BARCODE 8,16,\"UPCA\",80,2,0,2,6,\"03600029145\""})},
        {"interleaved with its check digit, ratio 2.24 is 2, no text", Symbology::Interleaved2Of5, "1234",
         [](BarcodeObject& b) {
             // The ratio goes to the nearest half: 2.24 becomes 2, so narrow 2 gives wide 4. The
             // value 1234 gets check digit 8, and a leading zero then makes the digit count even,
             // as this symbology encodes digits in pairs: 012348.
             b.WideToNarrowRatio = 2.24;
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
         },
         Lines({"BARCODE 8,16,\"25\",80,0,0,2,4,\"012348\""})},
        {"ratio 2.25 rounds to 2.5, module capped at 10", Symbology::Code128, "x",
         [](BarcodeObject& b) {
             // 2.25 is the first ratio to round up to 2.5. The 5 mm module would be 40 dots but is
             // capped at 10, and the wide bar follows the capped value: 10 x 2.5 = 25.
             b.WideToNarrowRatio = 2.25;
             b.XDimension = 5000;
         },
         Lines({"BARCODE 8,16,\"128\",80,2,0,10,25,\"x\""})},
        {"Code 128 subset C", Symbology::Code128, "1234",
         [](BarcodeObject& b) {
             auto details = std::make_unique<Code128Details>();
             // Asking for a fixed subset is enough to make the code a picture, though plain Code
             // 128 is written natively.
             details->Subset = Code128Subset::C;
             b.Details = ClonePtr<BarcodeDetails>(std::move(details));
         },
         graphic},
        {"text above the bars", Symbology::Code128, "x",
         [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::Above}; }, graphic},
        {"QR with details, turned", Symbology::QrCode, "a\"b",
         [](BarcodeObject& b) {
             auto details = std::make_unique<QrCodeDetails>();
             details->Model = 1;
             details->ErrorCorrection = QrErrorCorrection::H;
             // The expected command carries the model as M1 and the error level H, but nothing for
             // this version.
             details->Version = 7;
             b.Details = ClonePtr<BarcodeDetails>(std::move(details));
             b.Rotation = 270;
         },
         Lines({"QRCODE 8,16,H,2,A,270,M1,\"a\\[\"]b\""})},
        {"Data Matrix with rows and columns", Symbology::DataMatrix, "abc",
         [](BarcodeObject& b) {
             // Rows and columns follow the box size, 240 by 80 dots for 30 by 10 mm, and the
             // module size x2.
             auto details = std::make_unique<DataMatrixDetails>();
             details->Rows = 16;
             details->Columns = 48;
             b.Details = ClonePtr<BarcodeDetails>(std::move(details));
         },
         Lines({"DMATRIX 8,16,240,80,x2,16,48,\"abc\""})},
        {"turned Data Matrix", Symbology::DataMatrix, "abc", [](BarcodeObject& b) { b.Rotation = 90; }, graphic},
        {"GS1-128", Symbology::Gs1_128, "(01)09501101530003", none, graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
        b.Symbology = c.symbology;
        b.Source = ValueSource::Fixed(QString::fromUtf8(c.value));
        c.set(b);
        const auto r = tspl.Compile(d, Job(), options);
        EXPECT_EQ(TsplBody(r.Text), c.body) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }
}

// A set bit is black in MonoBitmap but a cleared bit prints black in BITMAP, so each byte has to
// be flipped on its way into the data.
TEST(Tspl, BitmapBytesAreInverted)
{
    class HalfBlack : public FakeRenderer {
    public:
        std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>&,
                                              int32_t, GraphicProblem&) const override
        {
            // Twelve dots need two bytes per row. F0 10 must leave as 0F EF, which also turns the
            // four unused bits at the end of the row to 1, or white.
            auto b = std::make_shared<MonoBitmap>(12, 1);
            b->Data() = {0xF0, 0x10};
            return RenderedGraphic{b, 0, 0};
        }
    };
    const CompileOptions options{std::make_shared<HalfBlack>()};
    LabelDocument d;
    Add<ImageObject>(d, 0, 0, 1000, 1000);
    const auto r = tspl.Compile(d, Job(), options);
    // The byte literal is read up to its first zero byte, so the sample pixels are chosen to give
    // none after inversion.
    EXPECT_TRUE(r.Data.contains(QByteArray("CLS\r\nBITMAP 0,0,2,1,0,\x0F\xEF\r\nPRINT 1\r\n")));
    EXPECT_TRUE(r.Text.contains(QStringLiteral("BITMAP 0,0,2,1,0,«2 image bytes»\r\nPRINT 1")));
}

// Values a data row or a keyboard could carry never end a command or start another one.
TEST(Tspl, HostileValuesStayInsideTheirQuotes)
{
    // The samples mix line breaks, closing quotes, parameter separators, control characters and a
    // backslash right before a quote.
    const QString hostile[] = {
        QStringLiteral("a\r\nPRINT 999\r\nCLS"),
        QStringLiteral("\"\r\nBAR 0,0,800,400"),
        QStringLiteral("x\",\"y"),
        QString(QChar(0x1B)) + QStringLiteral("!R") + QChar(0x00) + QChar(0x7F),
        QStringLiteral("~JA^XZ\\\""),
    };
    for (const auto& value : hostile) {
        LabelDocument d;
        auto& t = Add<TextObject>(d, 0, 0, 10000, 5000);
        t.Source = ValueSource::Fixed(value);
        auto& b = Add<BarcodeObject>(d, 0, 10000, 10000, 5000);
        b.Source = ValueSource::Fixed(value);
        auto& q = Add<BarcodeObject>(d, 0, 20000, 10000, 5000);
        q.Symbology = Symbology::QrCode;
        q.Source = ValueSource::Fixed(value);
        auto& m = Add<BarcodeObject>(d, 0, 30000, 10000, 5000);
        m.Symbology = Symbology::DataMatrix;
        m.Source = ValueSource::Fixed(value);
        const QString text = tspl.Compile(d, Job()).Text;
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Six header lines, at least one object command, PRINT and the empty piece after the last
        // CR LF make nine; the fixed indexes below rely on it.
        ASSERT_GE(lines.size(), 9) << text.toStdString();
        EXPECT_EQ(lines[5], QStringLiteral("CLS"));
        EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("PRINT 1"));
        // Between CLS and PRINT, each line has to start with one of the four object commands, so a
        // line break that got out of a value would show up as a foreign line.
        for (qsizetype i = 6; i < lines.size() - 2; ++i) {
            const QString& line = lines[i];
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^(TEXT|BARCODE|QRCODE|DMATRIX) ")).match(line).hasMatch())
                << line.toStdString();
            // The value is the last quoted parameter; inside it every quote is escaped.
            const auto open = line.lastIndexOf(QStringLiteral(",\""));
            ASSERT_GE(open, 0) << line.toStdString();
            ASSERT_TRUE(line.endsWith(u'"')) << line.toStdString();
            // Drops the opening comma and quote, the closing quote and the escaped quotes; a quote
            // still left would have ended the parameter early.
            const QString inner = line.mid(open + 2).chopped(1).remove(QStringLiteral("\\[\"]"));
            EXPECT_FALSE(inner.contains(u'"')) << line.toStdString();
            for (const QChar ch : line) EXPECT_GE(ch.unicode(), 0x20) << line.toStdString();
        }
    }
}
