#include "ZplTestSupport.h"

#include "core/languages/CpclCompiler.h"
#include "core/languages/PrinterLanguages.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const CpclCompiler cpcl;

QString Lines(std::initializer_list<const char*> lines)
{
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return s;
}

// The object lines of a one-label form: what lies between PAGE-WIDTH and FORM.
QString Form(const QString& text)
{
    const auto from = text.indexOf(QStringLiteral("\r\n"), text.indexOf(QStringLiteral("PAGE-WIDTH ")));
    const auto to = text.lastIndexOf(QStringLiteral("FORM\r\n"));
    if (from < 0 || to < 0) return text;
    return text.mid(from + 2, to - from - 2);
}

// One bitmap of the given size and bytes for every object.
class BitmapRenderer : public FakeRenderer {
public:
    BitmapRenderer(int32_t w, int32_t h, std::vector<uint8_t> bytes) : w_(w), h_(h), bytes_(std::move(bytes)) {}
    std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>&,
                                          int32_t, GraphicProblem&) const override
    {
        auto b = std::make_shared<MonoBitmap>(w_, h_);
        b->Data() = bytes_;
        return RenderedGraphic{b, 0, 0};
    }

private:
    int32_t w_, h_;
    std::vector<uint8_t> bytes_;
};

const QString graphic = QStringLiteral("EG 1 2 8 16 FFFF\r\n");

}  // namespace

TEST(Cpcl, LabelFrame)
{
    struct Case {
        const char* name;
        PrintDefaults defaults;
        int32_t quantity;
        QString expected;
    };
    const auto defaults = [](std::optional<int32_t> speed, std::optional<int32_t> dark, std::optional<MediaSensing> s) {
        return PrintDefaults{speed, dark, s, std::nullopt};
    };
    const Case cases[] = {
        {"nothing set", {}, 1, Lines({"! 0 200 200 400 1", "PAGE-WIDTH 800", "FORM", "PRINT"})},
        {"speed 9, darkness 30", defaults(9, 30, MediaSensing::Gap), 1,
         Lines({"! 0 200 200 400 1", "PAGE-WIDTH 800", "SPEED 5", "CONTRAST 3", "FORM", "PRINT"})},
        {"darkness 12, negative speed", defaults(-1, 12, MediaSensing::BlackMark), 1,
         Lines({"! 0 200 200 400 1", "PAGE-WIDTH 800", "SPEED 0", "CONTRAST 1", "FORM", "PRINT"})},
        {"continuous media has no FORM", defaults({}, {}, MediaSensing::Continuous), 3,
         Lines({"! 0 200 200 400 3", "PAGE-WIDTH 800", "PRINT"})},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        d.PrintDefaults = c.defaults;
        const auto r = cpcl.Compile(d, Quantity(c.quantity));
        EXPECT_EQ(r.Text, c.expected) << c.name;
        EXPECT_EQ(r.Data, c.expected.toLatin1()) << c.name;
    }
    ASSERT_NE(PrinterLanguages::Find(QStringLiteral("CPCL")), nullptr);
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("CPCL")), PrinterLanguages::All().at(2));
}

TEST(Cpcl, Text)
{
    struct Case {
        const char* name;
        std::function<void(TextObject&)> set;
        QString body;
        std::optional<QString> approximated;  // the argument of TextSizeApproximated
    };
    // At 1 mm, 2 mm: 8, 16 dots. 21.3 pt is 60 dots, 3.5 pt 10 dots, 177.3 pt 500 dots, 10 pt 28 dots.
    const auto size = [](double points) { return [points](TextObject& t) { t.Font.SizePoints = points; }; };
    const Case cases[] = {
        {"60 dots is magnification 3 without warning", size(21.3),
         Lines({"SETMAG 3 3", "TEXT 7 0 8 16 x", "SETMAG 0 0"}), std::nullopt},
        {"10 dots is magnification 1, printed 24", size(3.5), Lines({"SETMAG 1 1", "TEXT 7 0 8 16 x", "SETMAG 0 0"}),
         QStringLiteral("24")},
        {"500 dots stops at 16", size(177.3), Lines({"SETMAG 16 16", "TEXT 7 0 8 16 x", "SETMAG 0 0"}),
         QStringLiteral("384")},
        {"width scale 150 rounds 4.5 up",
         [](TextObject& t) {
             t.Font.SizePoints = 21.3;
             t.WidthScale = 150;
         },
         Lines({"SETMAG 5 3", "TEXT 7 0 8 16 x", "SETMAG 0 0"}), std::nullopt},
        {"lines step down by 10/9 of the height plus spacing, control characters dropped",
         [](TextObject& t) {
             t.Source = ValueSource::Fixed(QStringLiteral("a\tb\r\nc\n"));
             t.LineSpacing = 1000;
         },
         Lines({"SETMAG 1 1", "TEXT 7 0 8 16 ab", "TEXT 7 0 8 50 c", "TEXT 7 0 8 84 ", "SETMAG 0 0"}), std::nullopt},
        {"turned 90 degrees steps left",
         [](TextObject& t) {
             t.Source = ValueSource::Fixed(QStringLiteral("a\nb"));
             t.Rotation = 90;
         },
         Lines({"SETMAG 1 1", "TEXT270 7 0 8 16 a", "TEXT270 7 0 -18 16 b", "SETMAG 0 0"}), std::nullopt},
        {"upside down steps up",
         [](TextObject& t) {
             t.Source = ValueSource::Fixed(QStringLiteral("a\nb"));
             t.Rotation = 180;
         },
         Lines({"SETMAG 1 1", "TEXT180 7 0 8 16 a", "TEXT180 7 0 8 -10 b", "SETMAG 0 0"}), std::nullopt},
        {"turned 270 degrees steps right",
         [](TextObject& t) {
             t.Source = ValueSource::Fixed(QStringLiteral("a\nb"));
             t.Rotation = 270;
         },
         Lines({"SETMAG 1 1", "TEXT90 7 0 8 16 a", "TEXT90 7 0 34 16 b", "SETMAG 0 0"}), std::nullopt},
        {"Latin-1 lacks the euro sign", [](TextObject& t) { t.Source = ValueSource::Fixed(QStringLiteral("5 €")); },
         Lines({"SETMAG 1 1", "TEXT 7 0 8 16 5 €", "SETMAG 0 0"}), std::nullopt},
        {"centred text is a graphic", [](TextObject& t) { t.Alignment = TextAlignment::Center; }, graphic,
         std::nullopt},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& t = Add<TextObject>(d, 1000, 2000, 30000, 10000);
        t.Source = ValueSource::Fixed(QStringLiteral("x"));
        c.set(t);
        const auto r = cpcl.Compile(d, Job(), options);
        EXPECT_EQ(Form(r.Text), c.body) << c.name;
        std::optional<QString> approximated;
        for (const auto& w : r.Warnings)
            if (w.Code == WarningCode::TextSizeApproximated) approximated = w.Argument;
        EXPECT_EQ(approximated, c.approximated) << c.name;
    }

    LabelDocument d;
    Add<TextObject>(d, 1000, 2000, 30000, 10000).Source = ValueSource::Fixed(QStringLiteral("5 €"));
    EXPECT_TRUE(cpcl.Compile(d, Job(), options).Data.contains("TEXT 7 0 8 16 5 ?\r\n"));
}

TEST(Cpcl, Barcodes)
{
    struct Case {
        const char* name;
        Symbology symbology;
        const char* value;
        std::function<void(BarcodeObject&)> set;
        QString body;
    };
    const auto none = [](BarcodeObject&) {};
    const auto hidden = [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None}; };
    const auto qr = [](int32_t model, QrErrorCorrection ec) {
        return [=](BarcodeObject& b) {
            auto details = std::make_unique<QrCodeDetails>();
            details->Model = model;
            details->ErrorCorrection = ec;
            b.Details = ClonePtr<BarcodeDetails>(std::move(details));
        };
    };
    const Case cases[] = {
        {"Codabar with its text", Symbology::Codabar, "A123B", none,
         Lines({"BARCODE-TEXT 7 0 5", "BARCODE CODABAR 2 3 80 8 16 A123B", "BARCODE-TEXT OFF"})},
        {"Code 39 full ASCII with its check digit: the type that adds it", Symbology::Code39FullAscii, "ab", hidden,
         Lines({"BARCODE F39C 2 3 80 8 16 ab"})},
        {"Code 39 full ASCII without check digit writes the value", Symbology::Code39FullAscii, "ab",
         [](BarcodeObject& b) {
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
             b.CheckDigit = CheckDigitOptions{false};
         },
         Lines({"BARCODE F39 2 3 80 8 16 ab"})},
        {"Code 39 full ASCII with empty check-digit options adds it, as the preview does", Symbology::Code39FullAscii,
         "ab",
         [](BarcodeObject& b) {
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
             b.CheckDigit.reset();
         },
         Lines({"BARCODE F39C 2 3 80 8 16 ab"})},
        {"EAN-13 drops its check digit", Symbology::Ean13, "4006381333931", hidden,
         Lines({"BARCODE EAN13 2 3 80 8 16 400638133393"})},
        {"UPC-A", Symbology::UpcA, "03600029145", hidden, Lines({"BARCODE UPCA 2 3 80 8 16 03600029145"})},
        {"ITF-14 as interleaved, ratio 2.5 is 2", Symbology::Itf14, "1234567890123",
         [](BarcodeObject& b) {
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
             b.WideToNarrowRatio = 2.5;
         },
         Lines({"BARCODE I2OF5 2 2 80 8 16 12345678901231"})},
        {"ratio 2.2 is 1", Symbology::Code128, "x",
         [](BarcodeObject& b) {
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
             b.WideToNarrowRatio = 2.2;
         },
         Lines({"BARCODE 128 2 1 80 8 16 x"})},
        {"turned 270 is VBARCODE from the bottom of its box", Symbology::Code128, "x",
         [](BarcodeObject& b) {
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
             b.Rotation = 270;
         },
         Lines({"VBARCODE 128 2 3 80 8 16 x"})},
        {"turned 90 is a graphic", Symbology::Code128, "x", [](BarcodeObject& b) { b.Rotation = 90; }, graphic},
        {"Code 128 subset C is a graphic", Symbology::Code128, "1234",
         [](BarcodeObject& b) {
             auto details = std::make_unique<Code128Details>();
             details->Subset = Code128Subset::C;
             b.Details = ClonePtr<BarcodeDetails>(std::move(details));
         },
         graphic},
        {"text above the bars is a graphic", Symbology::Code128, "x",
         [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::Above}; }, graphic},
        {"Code 11 is a graphic", Symbology::Code11, "123", none, graphic},
        {"QR Code defaults", Symbology::QrCode, "hello", none, Lines({"BARCODE QR 8 16 M 2 U 2", "MA,hello", "ENDQR"})},
        {"QR Code model 1, level H", Symbology::QrCode, "ab", qr(1, QrErrorCorrection::H),
         Lines({"BARCODE QR 8 16 M 1 U 2", "HA,ab", "ENDQR"})},
        {"a line break in the data goes in the drawing", Symbology::QrCode, "a\r\nb", none, graphic},
        {"turned QR Code is a graphic", Symbology::QrCode, "a", [](BarcodeObject& b) { b.Rotation = 180; }, graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
        b.Symbology = c.symbology;
        b.Source = ValueSource::Fixed(QString::fromUtf8(c.value));
        c.set(b);
        const auto r = cpcl.Compile(d, Job(), options);
        EXPECT_EQ(Form(r.Text), c.body) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }
}

TEST(Cpcl, ShapesAndBitmaps)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> add;
        QString body;
    };
    // A 10 x 5 mm rectangle at 1 mm, 2 mm is 80 x 40 dots at 8, 16; outlines are 4 dots.
    const auto rectangle = [](FillStyle fill, StrokeStyle outline, int32_t radius = 0) {
        return [=](LabelDocument& d) {
            auto& r = Add<RectangleObject>(d, 1000, 2000, 10000, 5000);
            r.Fill = fill;
            r.OutlineStyle = outline;
            r.CornerRadius = radius;
        };
    };
    const Case cases[] = {
        {"outline", rectangle(FillStyle::None, StrokeStyle::Solid), Lines({"BOX 8 16 88 56 4"})},
        {"solid block is one thick line", rectangle(FillStyle::Solid, StrokeStyle::None),
         Lines({"LINE 8 16 88 16 40"})},
        {"white block is a graphic", rectangle(FillStyle::Clear, StrokeStyle::None), graphic},
        {"round corners are a graphic", rectangle(FillStyle::None, StrokeStyle::Solid, 1000), graphic},
        {"inverse area", [](LabelDocument& d) { Add<InverseObject>(d, 1000, 2000, 10000, 5000); },
         Lines({"INVERSE-LINE 8 16 88 16 40"})},
        {"ellipse is a graphic", [](LabelDocument& d) { Add<EllipseObject>(d, 1000, 2000, 10000, 5000); }, graphic},
        {"diagonal line is a graphic", [](LabelDocument& d) { Add<LineObject>(d, 1000, 2000, 10000, 0).Rotation = 45; },
         graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        c.add(d);
        EXPECT_EQ(Form(cpcl.Compile(d, Job(), options).Text), c.body) << c.name;
    }

    // 10 pixels wide: two bytes per row, upper-case hexadecimal, set bits black.
    const CompileOptions bitmaps{std::make_shared<BitmapRenderer>(10, 2, std::vector<uint8_t>{0xFF, 0xC0, 0x0a, 0x40})};
    LabelDocument d;
    Add<ImageObject>(d, 1000, 2000, 1000, 1000);
    EXPECT_EQ(Form(cpcl.Compile(d, Job(), bitmaps).Text), Lines({"EG 2 2 8 16 FFC00A40"}));
}

// Values a data row or a keyboard could carry never end a command or start another one.
TEST(Cpcl, HostileValuesStayOnTheirLine)
{
    const QString hostile[] = {
        QStringLiteral("a\r\nPRINT\r\n! 0 200 200 1 999"),
        QStringLiteral("x\nFORM"),
        QStringLiteral("\r\rENDQR"),
        QString(QChar(0x1B)) + QStringLiteral("!R") + QChar(0x00) + QChar(0x7F),
        QStringLiteral("~JA^XZ\\\""),
    };
    for (const auto& value : hostile) {
        LabelDocument d;
        Add<TextObject>(d, 0, 0, 10000, 5000).Source = ValueSource::Fixed(value);
        Add<BarcodeObject>(d, 0, 10000, 10000, 5000).Source = ValueSource::Fixed(value);
        auto& q = Add<BarcodeObject>(d, 0, 20000, 10000, 5000);
        q.Symbology = Symbology::QrCode;
        q.Source = ValueSource::Fixed(value);
        const QString text = cpcl.Compile(d, Job()).Text;
        QStringList lines = text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.takeLast(), QString()) << text.toStdString();
        QStringList seen;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            for (const QChar ch : line) EXPECT_GE(ch.unicode(), 0x20) << line.toStdString();
            // The line after BARCODE QR is its data.
            if (i > 0 && lines[i - 1].startsWith(QStringLiteral("BARCODE QR "))) {
                EXPECT_TRUE(line.startsWith(QStringLiteral("MA,"))) << line.toStdString();
                continue;
            }
            seen << line.section(u' ', 0, 0);
        }
        // A line break in a text value makes more text lines, never another command; barcodes
        // whose data holds control characters go as drawings (none without a renderer).
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        QStringList expected{QStringLiteral("!"), QStringLiteral("PAGE-WIDTH"), QStringLiteral("SETMAG"),
                             QStringLiteral("TEXT"), QStringLiteral("SETMAG")};
        if (std::none_of(value.begin(), value.end(), [](QChar ch) { return ch.unicode() < 0x20; }))
            expected << QStringLiteral("BARCODE-TEXT") << QStringLiteral("BARCODE") << QStringLiteral("BARCODE-TEXT")
                     << QStringLiteral("BARCODE") << QStringLiteral("ENDQR");
        expected << QStringLiteral("FORM") << QStringLiteral("PRINT");
        EXPECT_EQ(seen, expected) << text.toStdString();
    }
}
