#include "ZplTestSupport.h"

#include "core/languages/PrinterLanguages.h"
#include "core/languages/SbplCompiler.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const SbplCompiler sbpl;

// Display text with "<ESC>" written as "~" to keep the tables short.
QString T(const char* text)
{
    return QString::fromUtf8(text).replace(u'~', QStringLiteral("<ESC>"));
}

// The object lines of one label: between the A line and the Q line.
QString Fields(const QString& text)
{
    const auto from = text.indexOf(QStringLiteral("\r\n"));
    const auto to = text.lastIndexOf(QStringLiteral("<ESC>Q"));
    if (from < 0 || to < 0) return text;
    return text.mid(from + 2, to - from - 2);
}

class BitmapRenderer : public FakeRenderer {
public:
    BitmapRenderer(int32_t w, int32_t h) : w_(w), h_(h) {}
    std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>&,
                                          int32_t, GraphicProblem&) const override
    {
        auto b = std::make_shared<MonoBitmap>(w_, h_);
        for (auto& x : b->Data()) x = 0xA5;
        return RenderedGraphic{b, 0, 0};
    }

private:
    int32_t w_, h_;
};

const QString graphic = T("~V16~H8~GH001001FFFF000000000000\r\n");

}  // namespace

TEST(Sbpl, LabelFrameInBytes)
{
    LabelDocument d;
    const auto r = sbpl.Compile(d, Job());
    EXPECT_EQ(r.Text, T("~A~A104000800\r\n~Q1~Z\r\n"));
    EXPECT_EQ(r.Data,
              QByteArray("\x1b"
                         "A\x1b"
                         "A104000800\r\n\x1bQ1\x1bZ\r\n"));
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("SBPL")), PrinterLanguages::All().at(4));

    struct Case {
        const char* name;
        PrintDefaults defaults;
        const char* header;
    };
    const auto set = [](std::optional<int32_t> speed, std::optional<int32_t> dark) {
        return PrintDefaults{speed, dark, std::nullopt, std::nullopt};
    };
    const Case cases[] = {
        {"darkness 15 is 2 plus 1", set({}, 15), "~A~A104000800~#E3\r\n"},
        {"darkness 0", set({}, 0), "~A~A104000800~#E1\r\n"},
        {"darkness 40 stops at 5", set({}, 40), "~A~A104000800~#E5\r\n"},
        {"speed 20 stops at 14, speed before darkness", set(20, 8), "~A~A104000800~CS14~#E2\r\n"},
        {"speed 0 is 1", set(0, {}), "~A~A104000800~CS1\r\n"},
    };
    for (const auto& c : cases) {
        LabelDocument doc;
        doc.PrintDefaults = c.defaults;
        EXPECT_TRUE(sbpl.Compile(doc, Job()).Text.startsWith(T(c.header))) << c.name;
    }

    // The quantity command takes six digits: larger jobs are split into passes.
    EXPECT_EQ(sbpl.Compile(d, Quantity(1'000'001)).Text,
              T("~A~A104000800\r\n~Q999999~Z\r\n~A~A104000800\r\n~Q2~Z\r\n"));
}

TEST(Sbpl, Text)
{
    struct Case {
        const char* name;
        std::function<void(TextObject&)> set;
        QString body;
        std::optional<QString> approximated;
    };
    // At 1 mm, 2 mm: 8, 16 dots. 8.5 pt is 24 dots, 10.6 pt 30, 21.3 pt 60, 1.4 pt 4, 10 pt 28.
    const auto size = [](double points) { return [points](TextObject& t) { t.Font.SizePoints = points; }; };
    const Case cases[] = {
        {"24 dots is XM once", size(8.5), T("~V16~H8~L0101~XMx\r\n"), std::nullopt},
        {"30 dots is still XM once: multiplier 1 beats XS twice", size(10.6), T("~V16~H8~L0101~XMx\r\n"), std::nullopt},
        {"60 dots is the outline font", size(21.3), T("~V16~H8~$A,60,60,0~$=x\r\n"), std::nullopt},
        {"4 dots is the nearest, XU at 9 dots", size(1.4), T("~V16~H8~L0101~XUx\r\n"), QStringLiteral("9")},
        {"width 150 doubles XM across",
         [](TextObject& t) {
             t.Font.SizePoints = 8.5;
             t.WidthScale = 150;
         },
         T("~V16~H8~L0201~XMx\r\n"), std::nullopt},
        {"outline width follows the width scale",
         [](TextObject& t) {
             t.Font.SizePoints = 21.3;
             t.WidthScale = 90;
         },
         T("~V16~H8~$A,54,60,0~$=x\r\n"), std::nullopt},
        {"an outline narrower than it takes is said so",
         [](TextObject& t) {
             t.Font.SizePoints = 21.3;
             t.WidthScale = 50;
         },
         T("~V16~H8~$A,50,60,0~$=x\r\n"), QStringLiteral("60")},
        {"lines step by the height plus spacing; ESC and DEL dropped",
         [](TextObject& t) {
             t.Source = ValueSource::Fixed(QStringLiteral("a\x1b"
                                                          "Z\x7f\r\nb"));
             t.LineSpacing = 1000;
         },
         T("~V16~H8~L0101~XMaZ\r\n~V52~H8~L0101~XMb\r\n"), std::nullopt},
        {"justified prints left aligned", [](TextObject& t) { t.Alignment = TextAlignment::Justify; },
         T("~V16~H8~L0101~XMx\r\n"), std::nullopt},
        {"centred is a graphic", [](TextObject& t) { t.Alignment = TextAlignment::Center; }, graphic, std::nullopt},
        {"turned is a graphic", [](TextObject& t) { t.Rotation = 90; }, graphic, std::nullopt},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& t = Add<TextObject>(d, 1000, 2000, 30000, 10000);
        t.Source = ValueSource::Fixed(QStringLiteral("x"));
        c.set(t);
        const auto r = sbpl.Compile(d, Job(), options);
        EXPECT_EQ(Fields(r.Text), c.body) << c.name;
        std::optional<QString> approximated;
        for (const auto& w : r.Warnings)
            if (w.Code == WarningCode::TextSizeApproximated) approximated = w.Argument;
        EXPECT_EQ(approximated, c.approximated) << c.name;
    }
}

TEST(Sbpl, Barcodes)
{
    struct Case {
        const char* name;
        Symbology symbology;
        const char* value;
        std::function<void(BarcodeObject&)> set;
        QString body;
    };
    const auto hidden = [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None}; };
    const auto ratio = [](double r) {
        return [r](BarcodeObject& b) {
            b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
            b.WideToNarrowRatio = r;
        };
    };
    const auto subset = [](Code128Subset s) {
        return [s](BarcodeObject& b) {
            b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
            auto details = std::make_unique<Code128Details>();
            details->Subset = s;
            b.Details = ClonePtr<BarcodeDetails>(std::move(details));
        };
    };
    const Case cases[] = {
        {"numeric Code 128 starts in C, text centred under the bars", Symbology::Code128, "123456",
         [](BarcodeObject&) {}, T("~V16~H8~BG02080>I123456\r\n~V98~H19~L0101~XS123456\r\n")},
        {"odd length starts in B", Symbology::Code128, "12345", hidden, T("~V16~H8~BG02080>H12345\r\n")},
        {"subset A", Symbology::Code128, "AB", subset(Code128Subset::A), T("~V16~H8~BG02080>GAB\r\n")},
        {"a start-code character is a graphic", Symbology::Code128, "a>b", hidden, graphic},
        {"Code 39 in asterisks, ratio 3", Symbology::Code39, "AB-1",
         [](BarcodeObject& b) {
             b.HumanReadable = HumanReadableOptions{HumanReadablePosition::None};
             b.CheckDigit = CheckDigitOptions{false};
         },
         T("~V16~H8~B102080*AB-1*\r\n")},
        {"Codabar at ratio 2", Symbology::Codabar, "A123B", ratio(2.0), T("~V16~H8~D002080A123B\r\n")},
        {"interleaved at ratio 2.5, with its check digit", Symbology::Interleaved2Of5, "1234", ratio(2.5),
         T("~V16~H8~BD202080012348\r\n")},
        {"EAN-13 drops its check digit", Symbology::Ean13, "4006381333931", hidden,
         T("~V16~H8~B302080400638133393\r\n")},
        {"module 1 uses the small text font", Symbology::Code128, "AB", [](BarcodeObject& b) { b.XDimension = 125; },
         T("~V16~H8~BG01080>HAB\r\n~V98~H29~L0101~XUAB\r\n")},
        {"text above is a graphic", Symbology::Code128, "x",
         [](BarcodeObject& b) { b.HumanReadable = HumanReadableOptions{HumanReadablePosition::Above}; }, graphic},
        {"Code 93 is a graphic", Symbology::Code93, "AB1", hidden, graphic},
        {"turned is a graphic", Symbology::Code128, "x", [](BarcodeObject& b) { b.Rotation = 180; }, graphic},
        {"QR Code counts its bytes", Symbology::QrCode, "hé\r\nllo", [](BarcodeObject&) {},
         T("~V16~H8~2D30,M,02,1,0~DN0007,hé\r\nllo\r\n")},
        {"QR Code with ESC is a graphic", Symbology::QrCode,
         "a\x1b"
         "b",
         [](BarcodeObject&) {}, graphic},
        {"QR Code model 1 is a graphic", Symbology::QrCode, "a",
         [](BarcodeObject& b) {
             auto details = std::make_unique<QrCodeDetails>();
             details->Model = 1;
             b.Details = ClonePtr<BarcodeDetails>(std::move(details));
         },
         graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
        b.Symbology = c.symbology;
        b.Source = ValueSource::Fixed(QString::fromUtf8(c.value));
        c.set(b);
        const auto r = sbpl.Compile(d, Job(), options);
        EXPECT_EQ(Fields(r.Text).toStdString(), c.body.toStdString()) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }

    // Over 2953 bytes a QR Code goes as a graphic.
    LabelDocument d;
    auto& q = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
    q.Symbology = Symbology::QrCode;
    q.Source = ValueSource::Fixed(QString(2954, u'1'));
    const CompileOptions again{std::make_shared<FakeRenderer>()};
    EXPECT_EQ(Fields(sbpl.Compile(d, Job(), again).Text), graphic);
}

TEST(Sbpl, Shapes)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> add;
        QString body;
    };
    const auto rectangle = [](int32_t w, int32_t h, FillStyle fill, int32_t outline = 500) {
        return [=](LabelDocument& d) {
            auto& r = Add<RectangleObject>(d, 1000, 2000, w, h);
            r.Fill = fill;
            r.OutlineStyle = fill == FillStyle::None ? StrokeStyle::Solid : StrokeStyle::None;
            r.OutlineThickness = outline;
        };
    };
    // 31.25 mm is 250 dots, 10 mm 80, 5 mm 40, 2.5 mm 20.
    const Case cases[] = {
        {"outline 4 dots", rectangle(10000, 5000, FillStyle::None), T("~V16~H8~FW0404V40H80\r\n")},
        {"1-dot outline becomes 2", rectangle(10000, 5000, FillStyle::None, 125), T("~V16~H8~FW0202V40H80\r\n")},
        {"wide block is one horizontal strip", rectangle(31250, 5000, FillStyle::Solid), T("~V16~H8~FW40H250\r\n")},
        {"tall block is one vertical strip", rectangle(2500, 31250, FillStyle::Solid), T("~V16~H8~FW20V250\r\n")},
        {"a square block of 250 takes strips of 99, 99 and 52", rectangle(31250, 31250, FillStyle::Solid),
         T("~V16~H8~FW99H250\r\n~V115~H8~FW99H250\r\n~V214~H8~FW52H250\r\n")},
        {"white block is a graphic", rectangle(10000, 5000, FillStyle::Clear), graphic},
        {"inverse area", [](LabelDocument& d) { Add<InverseObject>(d, 1000, 2000, 10000, 5000); },
         T("~V16~H8~(80,40\r\n")},
        {"ellipse is a graphic", [](LabelDocument& d) { Add<EllipseObject>(d, 1000, 2000, 10000, 5000); }, graphic},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        c.add(d);
        EXPECT_EQ(Fields(sbpl.Compile(d, Job(), options).Text), c.body) << c.name;
    }

    LabelDocument d;
    Add<RectangleObject>(d, 1000, 2000, 10000, 5000).OutlineThickness = 125;
    EXPECT_TRUE(Has(sbpl.Compile(d, Job(), options), WarningCode::StrokeStyleNotSupported));

    // An inverse area under 8 dots has no command: the frame reports it and prints nothing.
    LabelDocument narrow;
    Add<InverseObject>(narrow, 1000, 2000, 875, 5000);
    const auto r = sbpl.Compile(narrow, Job(), options);
    EXPECT_EQ(Fields(r.Text), QString());
    EXPECT_TRUE(Has(r, WarningCode::ObjectNotSupportedYet));
}

TEST(Sbpl, Bitmaps)
{
    {
        // 10 x 10: two bytes a row, two blocks of eight rows; the last six rows are padded with zeros.
        const CompileOptions options{std::make_shared<BitmapRenderer>(10, 10)};
        LabelDocument d;
        Add<ImageObject>(d, 1000, 2000, 1000, 1000);
        EXPECT_EQ(Fields(sbpl.Compile(d, Job(), options).Text),
                  T("~V16~H8~GH002002") + QStringLiteral("A5").repeated(20) + QString(24, u'0')
                      + QStringLiteral("\r\n"));
    }
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
    };
    // The graphic command counts bytes per row and blocks in three digits.
    const Case cases[] = {{"1000 bytes a row", 8000, 1}, {"1000 blocks", 8, 7993}};
    for (const auto& c : cases) {
        const CompileOptions options{std::make_shared<BitmapRenderer>(c.width, c.height)};
        LabelDocument d;
        Add<ImageObject>(d, 1000, 2000, 1000, 1000);
        const auto r = sbpl.Compile(d, Job(), options);
        EXPECT_EQ(Fields(r.Text), QString()) << c.name;
        ASSERT_EQ(r.Warnings.size(), 1u) << c.name;
        EXPECT_EQ(r.Warnings[0].Code, WarningCode::GraphicEmpty) << c.name;
        EXPECT_EQ(r.Warnings[0].Severity, WarningSeverity::Warning) << c.name;
        EXPECT_EQ(r.Warnings[0].ObjectName, QStringLiteral("obj1")) << c.name;
    }
    // Just under both limits it prints.
    const CompileOptions options{std::make_shared<BitmapRenderer>(7992, 7992)};
    LabelDocument d;
    Add<ImageObject>(d, 1000, 2000, 1000, 1000);
    EXPECT_TRUE(sbpl.Compile(d, Job(), options).Text.contains(QStringLiteral("GH999999")));
}

// Values a data row or a keyboard could carry never start a command: every ESC in the bytes is
// one the compiler wrote, and only the counted QR data may hold line breaks.
TEST(Sbpl, HostileValuesNeverStartACommand)
{
    const QString hostile[] = {
        QStringLiteral("a\r\n") + QChar(0x1B) + QStringLiteral("Q999") + QChar(0x1B) + QStringLiteral("Z"),
        QStringLiteral("x\x7f\nA"),
        QString(QChar(0x1B)) + QStringLiteral("A") + QChar(0x00),
        QStringLiteral(">H12<ESC>"),
        QStringLiteral("~JA^XZ\\\""),
    };
    const QRegularExpression command(QStringLiteral("^(A1\\d{8}|A|V\\d+|H\\d+|L\\d{4}|X[USMB]|\\$A,\\d+,\\d+,0|\\$=|"
                                                    "BG\\d{5}|2D30,[LMQH],\\d\\d,1,0|DN\\d{4},|GH\\d{6}|Q\\d+|Z)"));
    for (const auto& value : hostile) {
        LabelDocument d;
        Add<TextObject>(d, 0, 0, 10000, 5000).Source = ValueSource::Fixed(value);
        Add<BarcodeObject>(d, 0, 10000, 10000, 5000).Source = ValueSource::Fixed(value);
        auto& q = Add<BarcodeObject>(d, 0, 20000, 10000, 5000);
        q.Symbology = Symbology::QrCode;
        q.Source = ValueSource::Fixed(value);
        const CompileOptions options{std::make_shared<FakeRenderer>()};
        const auto r = sbpl.Compile(d, Job(), options);
        const QList<QByteArray> parts = r.Data.split('\x1b');
        ASSERT_TRUE(parts.first().isEmpty());
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString part = QString::fromLatin1(parts[i]);
            const auto m = command.match(part);
            ASSERT_TRUE(m.hasMatch()) << part.toStdString();
            QString rest = part.mid(m.capturedLength());
            if (part.startsWith(QStringLiteral("DN"))) {
                EXPECT_EQ(rest.size(), part.mid(2, 4).toInt() + 2) << part.toStdString();
                continue;
            }
            if (rest.endsWith(QStringLiteral("\r\n"))) rest.chop(2);
            for (const QChar ch : rest) EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() != 0x7F) << part.toStdString();
        }
        EXPECT_TRUE(r.Data.endsWith("\x1bQ1\x1bZ\r\n"));
    }
}
