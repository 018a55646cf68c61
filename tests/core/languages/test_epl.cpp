/*
 * Checks the EPL text and bytes that EplCompiler produces: the job header, the choice of a
 * built-in font, the text, barcode and graphic commands, and the quoting of values. Each test
 * fills a LabelDocument and compiles it with one shared const compiler, and EplBody strips the
 * header and the print line where only the object commands matter. FakeRenderer, or a subclass of
 * it, supplies the bitmap for objects that go out as graphics. Text and Data are checked
 * separately where they differ, as with characters outside Latin-1 and image bytes.
 */
#include "ZplTestSupport.h"

#include "core/languages/EplCompiler.h"
#include "core/languages/PrinterLanguages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const EplCompiler epl;

QString Lines(std::initializer_list<const char*> lines)
{
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return s;
}

QString EplBody(const QString& text)
{
    // The CRLF before N is part of the mark, so that only a line consisting of N matches and not
    // an N at the end of some other command.
    const QString mark = QStringLiteral("\r\nN\r\n");
    const auto from = text.indexOf(mark);
    if (from < 0) return text;
    // Only a print line at the very end is removed; a P line among the object commands stays and
    // makes the comparison fail.
    return text.mid(from + mark.size()).remove(QRegularExpression(QStringLiteral("P\\d+\r\n$")));
}

// 8.5 pt is 24 dots at 203 dpi; a point size for other heights.
double PointsFor(int32_t dots)
{
    // Dots to micrometres at 8 dots per mm, then to inches and points: 24 dots is 3000 µm, or
    // about 8.504 points. The compiler has to round this back to the same 24 dots.
    return dots * 1000.0 / 8.0 * 72.0 / 25400.0;
}

}  // namespace

TEST(Epl, EmptyLabelInLatin1)
{
    LabelDocument d;
    const auto r = epl.Compile(d, Job());
    // The empty first entry gives the job a leading CRLF. 800 and 400 dots are the default label
    // of 100 x 50 mm.
    const QString expected = Lines({"", "I8,A,001", "q800", "Q400,24", "ZT", "N", "P1"});
    EXPECT_EQ(r.Text, expected);
    EXPECT_EQ(r.Data, expected.toLatin1());
    // The cast yields null both when the name is not found and when another class is registered
    // under it, so one check covers both.
    EXPECT_NE(dynamic_cast<const EplCompiler*>(PrinterLanguages::Find(QStringLiteral("EPL"))), nullptr);
}

TEST(Epl, JobHeader)
{
    struct Case {
        const char* name;
        PrintDefaults defaults;
        bool rotated180;
        QString expected;  // from the Q line to the Z line
    };
    // The order is speed, darkness, sensing. An empty speed or darkness writes no S or D line, and
    // empty sensing gives the same Q line as a gap.
    const auto defaults = [](std::optional<int32_t> speed, std::optional<int32_t> dark, std::optional<MediaSensing> s) {
        return PrintDefaults{speed, dark, s, std::nullopt};
    };
    // Speed is held within 1 to 6. Darkness is halved and stops at 15: 30 gives 15, and 3 gives
    // 1.5, written as 2. The largest int32 values must reach the same limits without overflowing
    // on the way.
    const Case cases[] = {
        {"black mark, turned", defaults({}, {}, MediaSensing::BlackMark), true, Lines({"Q400,B24", "ZB"})},
        {"continuous", defaults({}, {}, MediaSensing::Continuous), false, Lines({"Q400,0", "ZT"})},
        {"speed 9 and darkness 30", defaults(9, 30, MediaSensing::Gap), false, Lines({"Q400,24", "S6", "D15", "ZT"})},
        {"speed 0 and darkness 3", defaults(0, 3, {}), false, Lines({"Q400,24", "S1", "D2", "ZT"})},
        {"largest values", defaults(2147483647, 2147483647, {}), false, Lines({"Q400,24", "S6", "D15", "ZT"})},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        d.PrintDefaults = c.defaults;
        d.Setup.Rotated180 = c.rotated180;
        EXPECT_EQ(epl.Compile(d, Job()).Text, Lines({"", "I8,A,001", "q800"}) + c.expected + Lines({"N", "P1"}))
            << c.name;
    }
}

TEST(Epl, FontChoice)
{
    struct Case {
        int32_t height;
        EplCompiler::FontChoice expected;
        bool approximated;
    };
    // Expected values are the font, its multiplier and the resulting height in dots. A small miss
    // goes unreported: 31 dots prints as 32 without a warning, while 1 dot prints as 12 with one.
    const Case cases[] = {
        {24, {1, 2, 24}, false},  // font 1 x 2 before font 4 x 1
        {48, {1, 4, 48}, false},  // before font 5 x 1
        {600, {5, 9, 432}, true},  // the tallest there is
        {500, {5, 9, 432}, true},  // 68 off is within a fifth, but 9 across is cut at 6
        {1, {1, 1, 12}, true},    {31, {2, 2, 32}, false},
        {96, {5, 2, 96}, false},  // font 1 x 8 would need a width multiplier past 6
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EplCompiler::ChooseFont(c.height), c.expected) << c.height;
        LabelDocument d;
        // The box is only 80 dots high, yet 432 is expected for the tall cases: the font size
        // alone decides the height, not the box.
        auto& t = Add<TextObject>(d, 0, 0, 10000, 10000);
        t.Source = ValueSource::Fixed(QStringLiteral("x"));
        t.Font.SizePoints = PointsFor(c.height);
        const auto r = epl.Compile(d, Job());
        EXPECT_EQ(Has(r, WarningCode::TextSizeApproximated), c.approximated) << c.height;
        if (c.approximated) {
            // The warning carries the height that is printed, not the one that was asked for.
            EXPECT_EQ(r.Warnings.back().Argument, QString::number(c.expected.Height)) << c.height;
        }
    }
}

TEST(Epl, Text)
{
    struct Case {
        const char* name;
        std::function<void(TextObject&)> set;
        QString body;
    };
    // A 40 x 10 mm box at 1 mm, 2 mm: 8, 16 in dots; 8.5 pt is 24 dots, font 1 x 2.
    const Case cases[] = {
        {"backslash and quote", [](TextObject& t) { t.Source = ValueSource::Fixed(QStringLiteral("C:\\a \"b\"\t")); },
         Lines({"A8,16,0,1,2,2,N,\"C:\\\\a \\\"b\\\"\""})},
        {"width 200 at 48 dots takes font 5 before font 1 x 4 cut at a width of 6",
         [](TextObject& t) {
             // Twice the width of font 1 x 4 would be a multiplier of 8, past the limit of 6. Font
             // 5 is 48 dots high at 1, so its width of 2 fits.
             t.WidthScale = 200;
             t.Font.SizePoints = PointsFor(48);
         },
         Lines({"A8,16,0,5,2,1,N,\"Hola\""})},
        {"width 200 at 432 dots is capped at 6: no font is as wide",
         [](TextObject& t) {
             // Font 5 at 9 high would need 18 across, and 6 is as far as it goes.
             t.WidthScale = 200;
             t.Font.SizePoints = PointsFor(432);
         },
         Lines({"A8,16,0,5,6,9,N,\"Hola\""})},
        {"narrow text keeps 1", [](TextObject& t) { t.WidthScale = 50; }, Lines({"A8,16,0,1,1,2,N,\"Hola\""})},
        {"two lines turned 270 step right by height and spacing",
         [](TextObject& t) {
             // The step is the 24 dots of the line plus 2 dots for 250 µm of spacing. Turned by
             // 270 degrees it is added to x, 8 + 26 = 34, and y stays at 16.
             t.Source = ValueSource::Fixed(QStringLiteral("a\r\nb"));
             t.Rotation = 270;
             t.LineSpacing = 250;
         },
         Lines({"A8,16,3,1,2,2,N,\"a\"", "A34,16,3,1,2,2,N,\"b\""})},
        {"non-Latin-1 text", [](TextObject& t) { t.Source = ValueSource::Fixed(QStringLiteral("ñ€")); },
         Lines({"A8,16,0,1,2,2,N,\"ñ€\""})},
        {"right-aligned text is a graphic", [](TextObject& t) { t.Alignment = TextAlignment::Right; },
         QStringLiteral("GW8,16,1,2,«2 image bytes»\r\n")},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& t = Add<TextObject>(d, 1000, 2000, 40000, 10000);
        t.Source = ValueSource::Fixed(QStringLiteral("Hola"));
        t.Font.SizePoints = PointsFor(24);
        // Runs last, so that a case can replace the default value and size set above.
        c.set(t);
        EXPECT_EQ(EplBody(epl.Compile(d, Job(), options).Text), c.body) << c.name;
    }

    LabelDocument d;
    Add<TextObject>(d).Source = ValueSource::Fixed(QStringLiteral("ñ€"));
    // Text keeps the euro sign for the reader, but the bytes are Latin-1: ñ is the single byte F1
    // and the euro sign, which Latin-1 lacks, becomes a question mark.
    EXPECT_TRUE(epl.Compile(d, Job(), options).Data.contains(QByteArray("N,\"\xF1?\"\r\n")));
}

TEST(Epl, Barcodes)
{
    struct Case {
        const char* name;
        Symbology symbology;
        const char* value;
        std::function<void(BarcodeObject&)> set;
        QString body;
    };
    const auto none = [](BarcodeObject&) {};
    // The 8 x 2 block takes one byte per row and two rows, hence 1,2 after the position.
    const QString graphic = QStringLiteral("GW8,16,1,2,«2 image bytes»\r\n");
    // EAN-13 goes out without its check digit, 12 of 13 digits, whereas ITF-14 goes out with one
    // added. For 1540014128876 the digits weighted 3, 1, 3 and so on sum to 97, so 3 is appended
    // to reach 100.
    const Case cases[] = {
        {"Codabar", Symbology::Codabar, "A123B", none, Lines({"B8,16,0,K,2,6,80,B,\"A123B\""})},
        {"Code 39", Symbology::Code39, "AB", [](BarcodeObject& b) { b.CheckDigit = CheckDigitOptions{false}; },
         Lines({"B8,16,0,3,2,6,80,B,\"AB\""})},
        {"Code 93", Symbology::Code93, "AB", none, Lines({"B8,16,0,9,2,6,80,B,\"AB\""})},
        {"Code 128 writes the value", Symbology::Code128, "a\"\\", none, Lines({"B8,16,0,1,2,6,80,B,\"a\\\"\\\\\""})},
        {"EAN-13", Symbology::Ean13, "4006381333931", none, Lines({"B8,16,0,E30,2,6,80,B,\"400638133393\""})},
        {"EAN-8", Symbology::Ean8, "9638507", none, Lines({"B8,16,0,E80,2,6,80,B,\"9638507\""})},
        {"UPC-A", Symbology::UpcA, "03600029145", none, Lines({"B8,16,0,UA0,2,6,80,B,\"03600029145\""})},
        {"ITF-14 without text", Symbology::Itf14, "1540014128876",
         [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None}; },
         Lines({"B8,16,0,2,2,6,80,N,\"15400141288763\""})},
        {"turned 180 starts at the anchor", Symbology::Code128, "x", [](BarcodeObject& b) { b.Rotation = 180; },
         Lines({"B8,16,2,1,2,6,80,B,\"x\""})},
        {"Code 11", Symbology::Code11, "123", none, graphic},
        {"Code 39 full ASCII", Symbology::Code39FullAscii, "ab", none, graphic},
        {"QR Code", Symbology::QrCode, "ab", none, graphic},
        {"text above", Symbology::Code93, "AB",
         [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::Above}; }, graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
        b.Symbology = c.symbology;
        b.Source = ValueSource::Fixed(QString::fromUtf8(c.value));
        c.set(b);
        const auto r = epl.Compile(d, Job(), options);
        EXPECT_EQ(EplBody(r.Text), c.body) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }
}

TEST(Epl, BitmapBytesAreInverted)
{
    class HalfBlack : public FakeRenderer {
    public:
        std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>&,
                                              int32_t, GraphicProblem&) const override
        {
            auto b = std::make_shared<MonoBitmap>(8, 1);
            // A set bit is black in the bitmap, while GW expects black as a cleared bit. The left
            // half black is therefore F0 here and 0F in the job.
            b->Data() = {0xF0};
            return RenderedGraphic{b, 0, 0};
        }
    };
    const CompileOptions options{std::make_shared<HalfBlack>()};
    LabelDocument d;
    Add<EllipseObject>(d, 0, 0, 1000, 1000);
    const auto r = epl.Compile(d, Job(), options);
    EXPECT_TRUE(r.Data.contains(QByteArray("\r\nN\r\nGW0,0,1,1,\x0F\r\nP1\r\n")));
    // Comparing the whole list also proves that nothing else was reported.
    EXPECT_EQ(r.Warnings,
              std::vector<PrintWarning>{
                  PrintWarning::Of(WarningCode::GraphicNoCommand, QStringLiteral("obj1"), QStringLiteral("1"))});
}

TEST(Epl, HostileValuesStayInsideTheirQuotes)
{
    const QString hostile[] = {
        QStringLiteral("a\r\nP999\r\nN"), QStringLiteral("\"\r\nLO0,0,800,400"),
        QStringLiteral("x\",\"y\\"),      QString(QChar(0x1B)) + QStringLiteral("!R") + QChar(0x00) + QChar(0x7F),
        QStringLiteral("\\\"\\\\\""),
    };
    for (const auto& value : hostile) {
        LabelDocument d;
        auto& t = Add<TextObject>(d, 0, 0, 10000, 5000);
        t.Source = ValueSource::Fixed(value);
        auto& b = Add<BarcodeObject>(d, 0, 10000, 10000, 5000);
        b.Source = ValueSource::Fixed(value);
        const QString text = epl.Compile(d, Job()).Text;
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Six header lines from the empty one to N, at least one object, P1 and the empty piece
        // after the last CRLF make nine. Fewer would leave the loop below with nothing to check.
        ASSERT_GE(lines.size(), 9) << text.toStdString();
        EXPECT_EQ(lines[5], QStringLiteral("N"));
        EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("P1"));
        for (qsizetype i = 6; i < lines.size() - 2; ++i) {
            const QString& line = lines[i];
            // An injected P999 or LO line starts with neither A nor B, so it would fail here.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[AB]\\d+,\\d+,")).match(line).hasMatch())
                << line.toStdString();
            // The quoted value: a backslash escapes the next character, a bare quote ends it.
            const auto open = line.indexOf(u'"');
            ASSERT_GE(open, 0) << line.toStdString();
            // The scan steps over two characters at a backslash. If a value's final backslash were
            // not doubled, it would take the closing quote with it and the scan would run past the
            // end of the line.
            qsizetype i2 = open + 1;
            while (i2 < line.size() && line[i2] != u'"') i2 += line[i2] == u'\\' ? 2 : 1;
            // The first bare quote has to be the last character, so nothing can follow the value
            // as a further parameter.
            EXPECT_EQ(i2, line.size() - 1) << line.toStdString();
            for (const QChar ch : line) EXPECT_GE(ch.unicode(), 0x20) << line.toStdString();
        }
    }
}
