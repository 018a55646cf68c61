/*
 * Checks the EZPL text that EzplCompiler produces: the job header, the choice of font and
 * multiplier, barcodes, shapes and graphics written as rectangles. Each table row sets up a
 * LabelDocument through a closure, and the result is compared with CRLF-terminated lines, which
 * Fields reduces to those between ^L and E where the header does not matter. FakeRenderer stands
 * in for the drawing of objects without a native command, and a checkerboard variant produces a
 * graphic that cannot be merged into larger rectangles. The last test checks which commands appear
 * when values contain line ends and commands.
 */
#include "ZplTestSupport.h"

#include "core/languages/EzplCompiler.h"
#include "core/languages/PrinterLanguages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const EzplCompiler ezpl;

QString Lines(std::initializer_list<const char*> lines)
{
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return s;
}

// The field lines of one label: between "^L" and "E".
QString Fields(const QString& text)
{
    const QString mark = QStringLiteral("^L\r\n");
    const auto from = text.indexOf(mark);
    const auto to = text.lastIndexOf(QStringLiteral("E\r\n"));
    if (from < 0 || to < 0) return text;
    // The length stops right before the closing E, so an empty label gives 0 and an empty string.
    // The last E line is searched for, since field data may itself end in E.
    return text.mid(from + mark.size(), to - from - mark.size());
}

// Lo takes two corners, not a size, and the second lies just past the area: 8 + 8 = 16 and 16 + 2
// = 18. The block is all black, so one rectangle covers both rows.
const QString graphic = Lines({"Lo,8,16,16,18"});

}  // namespace

TEST(Ezpl, JobHeader)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> set;
        QString header;
    };
    // Speed comes first here, although the header writes darkness, ^H, before speed, ^S. Values
    // that are not set leave their line out.
    const auto defaults = [](std::optional<int32_t> speed, std::optional<int32_t> dark, std::optional<MediaSensing> s) {
        return [=](LabelDocument& d) { d.PrintDefaults = PrintDefaults{speed, dark, s, std::nullopt}; };
    };
    const auto length = [](int32_t micrometres) { return [=](LabelDocument& d) { d.Setup.Height = micrometres; }; };
    // The length is in whole millimetres and at least 1. Darkness 30 becomes 19 and 15 becomes 9,
    // half of 19 rounded down; speed is held within 1 to 12. A black mark writes the same ^Q line
    // as a label with nothing set.
    const Case cases[] = {
        {"nothing set", [](LabelDocument&) {}, Lines({"^Q50,3,0", "^W100", "^R0"})},
        {"50.5 mm is 50, halves to even", length(50500), Lines({"^Q50,3,0", "^W100", "^R0"})},
        {"51.5 mm is 52", length(51500), Lines({"^Q52,3,0", "^W100", "^R0"})},
        {"0.4 mm is 1", length(400), Lines({"^Q1,3,0", "^W100", "^R0"})},
        {"darkness 30, speed 20, continuous", defaults(20, 30, MediaSensing::Continuous),
         Lines({"^Q50,0,0", "^W100", "^H19", "^S12", "^R0"})},
        {"darkness 15, speed 0", defaults(0, 15, MediaSensing::BlackMark),
         Lines({"^Q50,3,0", "^W100", "^H9", "^S1", "^R0"})},
        {"turned label", [](LabelDocument& d) { d.Setup.Rotated180 = true; }, Lines({"^Q50,3,0", "^W100", "^R1"})},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        c.set(d);
        const auto r = ezpl.Compile(d, Quantity(3));
        // The quantity is part of the header: ^P3 stands before ^L, and the label itself is
        // written once for all three copies.
        EXPECT_EQ(r.Text, c.header + Lines({"^P3", "^L", "E"})) << c.name;
        EXPECT_EQ(r.Data, r.Text.toLatin1()) << c.name;
    }
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("EZPL")), PrinterLanguages::All().at(5));
}

TEST(Ezpl, TextAndBarcodes)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> add;
        QString fields;
    };
    // At 1 mm, 2 mm: 8, 16 dots. 8.5 pt is 24 dots, 17 pt 48, 70.9 pt 200, 10 pt 28.
    const auto text = [](double points, const char* value = "x") {
        // Everything is captured by copy, as the closure is called from the table long after this
        // lambda has returned.
        return [=](LabelDocument& d) {
            auto& t = Add<TextObject>(d, 1000, 2000, 30000, 10000);
            t.Font.SizePoints = points;
            t.Source = ValueSource::Fixed(QString::fromUtf8(value));
        };
    };
    const auto barcode = [](Symbology s, const char* value, std::function<void(BarcodeObject&)> set = {}) {
        return [=](LabelDocument& d) {
            // 10 mm of height is the 80 in the barcode lines, and the 2,6 before it are the narrow
            // and wide bar in dots.
            auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
            b.Symbology = s;
            b.Source = ValueSource::Fixed(QString::fromUtf8(value));
            if (set) set(b);
        };
    };
    const auto hidden = [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None}; };
    // Text that misses its size takes a near multiple: E is 28 dots high, so seven times is 196
    // for the 200 wanted. With two lines the second starts at 16 + 28 = 44. The control character
    // after b is dropped from text, whereas a tab in a QR Code is kept by drawing the symbol, as
    // dropping it would change what the code says.
    const Case cases[] = {
        {"24 dots is B twice", text(8.5), Lines({"AB,8,16,2,2,0,0,x"})},
        {"48 dots is C three times before G once", text(17), Lines({"AC,8,16,3,3,0,0,x"})},
        {"200 dots is E seven times", text(70.9), Lines({"AE,8,16,7,7,0,0,x"})},
        {"lines step by the printed height", text(10, "a\r\nb\x01"), Lines({"AE,8,16,1,1,0,0,a", "AE,8,44,1,1,0,0,b"})},
        {"turned text is a graphic",
         [](LabelDocument& d) { Add<TextObject>(d, 1000, 2000, 30000, 10000).Rotation = 90; }, graphic},
        {"Code 128 with its text", barcode(Symbology::Code128, "x"), Lines({"BQ,8,16,2,6,80,0,1,x"})},
        {"GS1-128 writes the value", barcode(Symbology::Gs1_128, "(01)09501101530003", hidden),
         Lines({"BU,8,16,2,6,80,0,0,(01)09501101530003"})},
        {"EAN-8 drops its check digit", barcode(Symbology::Ean8, "96385074", hidden),
         Lines({"BB,8,16,2,6,80,0,0,9638507"})},
        {"ratio 2 with module 2 is 4",
         barcode(Symbology::Code39, "AB",
                 [](BarcodeObject& b) {
                     b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
                     b.CheckDigit = CheckDigitOptions{false};
                     // The wide bar is the narrow one times the ratio, 2 x 2.0 = 4, where the
                     // other barcodes here have 6.
                     b.WideToNarrowRatio = 2.0;
                 }),
         Lines({"BA,8,16,2,4,80,0,0,AB"})},
        {"QR Code counts what it writes", barcode(Symbology::QrCode, "ab"), Lines({"W8,16,5,2,M,8,2,2,0", "ab"})},
        {"a tab in the data goes in the drawing", barcode(Symbology::QrCode, "a\tb"), graphic},
        {"Data Matrix", barcode(Symbology::DataMatrix, "abc"), Lines({"XRB8,16,2,0,3", "abc"})},
        {"Code 11 is a graphic", barcode(Symbology::Code11, "123"), graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        c.add(d);
        const auto r = ezpl.Compile(d, Job(), options);
        // For QR Code and Data Matrix the data stands on a line of its own and the command before
        // it carries its length, 2 for ab and 3 for abc. The two have to agree.
        EXPECT_EQ(Fields(r.Text).toStdString(), c.fields.toStdString()) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }
}

TEST(Ezpl, ShapesAndGraphics)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> add;
        QString fields;
    };
    // 12.5 x 6.25 mm at 1 mm, 2 mm: 100 x 50 dots at 8, 16; the outline is 4 dots.
    const auto rectangle = [](FillStyle fill) {
        return [=](LabelDocument& d) {
            // The corners are 8,16 and 8 + 100, 16 + 50 = 108,66. In the outline the upper and
            // lower bars run the full width and the side bars the full height, so they overlap in
            // the corners; the right one starts at 108 - 4 = 104.
            auto& r = Add<RectangleObject>(d, 1000, 2000, 12500, 6250);
            r.Fill = fill;
            // Filled boxes lose their outline so that the fill is the only thing written; without
            // a fill the default outline stays.
            if (fill != FillStyle::None) r.OutlineStyle = StrokeStyle::None;
        };
    };
    const Case cases[] = {
        {"outline is four bars", rectangle(FillStyle::None),
         Lines({"Lo,8,16,108,20", "Lo,8,62,108,66", "Lo,8,16,12,66", "Lo,104,16,108,66"})},
        {"solid is one", rectangle(FillStyle::Solid), Lines({"Lo,8,16,108,66"})},
        {"white is a graphic", rectangle(FillStyle::Clear), graphic},
        {"inverse area", [](LabelDocument& d) { Add<InverseObject>(d, 1000, 2000, 12500, 6250); },
         Lines({"Lx,8,16,108,66"})},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        c.add(d);
        EXPECT_EQ(Fields(ezpl.Compile(d, Job(), options).Text), c.fields) << c.name;
    }

    // A checkerboard of 100 x 41 dots is 2050 one-dot rectangles: heavy, and every one is written.
    class Checkerboard : public FakeRenderer {
    public:
        std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>&,
                                              int32_t, GraphicProblem&) const override
        {
            auto b = std::make_shared<MonoBitmap>(100, 41);
            for (int32_t y = 0; y < 41; ++y)
                for (int32_t x = 0; x < 100; ++x) b->Set(x, y, (x + y) % 2 == 0);
            return RenderedGraphic{b, 0, 0};
        }
    };
    const CompileOptions board{std::make_shared<Checkerboard>()};
    LabelDocument d;
    // The size of the object plays no part here: the 100 x 41 dots come from the bitmap that the
    // renderer returns.
    Add<ImageObject>(d, 0, 0, 1000, 1000);
    const auto r = ezpl.Compile(d, Job(), board);
    EXPECT_EQ(Fields(r.Text).count(QStringLiteral("Lo,")), 2050);
    ASSERT_TRUE(Has(r, WarningCode::GraphicHeavy));
    for (const auto& w : r.Warnings)
        if (w.Code == WarningCode::GraphicHeavy) {
            // The argument is the number of rectangles, not of bytes or pixels in the bitmap.
            EXPECT_EQ(w.Argument, QStringLiteral("2050"));
        }
}

// Values a data row or a keyboard could carry never end a command or start another one.
TEST(Ezpl, HostileValuesStayOnTheirLine)
{
    const QString hostile[] = {QStringLiteral("a\r\nE\r\n^P999\r\n^L"), QStringLiteral("x\nLo,0,0,800,400"),
                               QString(QChar(0x1B)) + QStringLiteral("!R") + QChar(0x00), QStringLiteral("~JA^XZ\\\"")};
    // Lists the commands this label may contain. Lo is not among them, so a rectangle from the
    // second value would fail, and E counts only when it is the whole line.
    const QRegularExpression command(QStringLiteral("^(\\^[QWRPL]|A[A-H],|BQ,|W\\d|XRB\\d|E$)"));
    for (const auto& value : hostile) {
        LabelDocument d;
        Add<TextObject>(d, 0, 0, 10000, 5000).Source = ValueSource::Fixed(value);
        Add<BarcodeObject>(d, 0, 10000, 10000, 5000).Source = ValueSource::Fixed(value);
        for (const Symbology s : {Symbology::QrCode, Symbology::DataMatrix}) {
            auto& b = Add<BarcodeObject>(d, 0, 20000, 10000, 5000);
            b.Symbology = s;
            b.Source = ValueSource::Fixed(value);
        }
        const QString text = ezpl.Compile(d, Job()).Text;
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // An empty last piece shows that the job ends with a complete CRLF.
        ASSERT_EQ(lines.takeLast(), QString());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The split removes only complete CRLF pairs; a lone CR or LF would still be in its
            // line and is found here.
            for (const QChar ch : lines[i]) EXPECT_GE(ch.unicode(), 0x20) << lines[i].toStdString();
            // The line after W or XRB is free data and is not matched against the commands. ^W100
            // starts with a caret, so the line after it is still checked, and no value here starts
            // with W or XRB, so a data line does not excuse the one after it.
            const bool data =
                i > 0 && (lines[i - 1].startsWith(u'W') || lines[i - 1].startsWith(QStringLiteral("XRB")));
            if (!data) {
                EXPECT_TRUE(command.match(lines[i]).hasMatch()) << lines[i].toStdString();
            }
        }
    }
}
