#include "ZplTestSupport.h"

#include "core/barcodes/ZplGraphics.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(ZplFormat, EmptyLabelIsTheWholeFormatWithDarkness)
{
    LabelDocument d;
    d.PrintDefaults.Darkness = 12;
    const auto r = Compile(d);
    EXPECT_EQ(r.Text, QStringLiteral("~SD12\n^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n^PQ1\n^XZ\n"));
    EXPECT_EQ(r.Data, r.Text.toUtf8());
    EXPECT_TRUE(r.Warnings.empty());
    EXPECT_FALSE(r.StoredFormat.has_value());
}

TEST(ZplFormat, HeaderAndSetupLines)
{
    struct Case {
        const char* name;
        PrintDefaults defaults;
        bool rotated180;
        const char* expected;
    };
    const auto defaults = [](std::optional<int32_t> speed, std::optional<int32_t> dark, std::optional<MediaSensing> s,
                             std::optional<PrintMethod> m) {
        return PrintDefaults{speed, dark, s, m};
    };
    const Case cases[] = {
        {"darkness above 30 is 30", defaults({}, 45, {}, {}), false, "~SD30\n^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n"},
        {"negative darkness is 00", defaults({}, -3, {}, {}), false, "~SD00\n^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n"},
        {"no darkness, no line", defaults({}, {}, {}, {}), false, "^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n"},
        {"speed as stored, black mark, transfer",
         defaults(14, {}, MediaSensing::BlackMark, PrintMethod::ThermalTransfer), true,
         "^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n^POI\n^PR14\n^MNM\n^MTT\n"},
        {"continuous, direct", defaults({}, {}, MediaSensing::Continuous, PrintMethod::DirectThermal), false,
         "^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n^MNN\n^MTD\n"},
        {"gap", defaults({}, {}, MediaSensing::Gap, {}), false, "^XA\n^CI28\n^PW800\n^LL400\n^LH0,0\n^MNY\n"},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        d.PrintDefaults = c.defaults;
        d.Setup.Rotated180 = c.rotated180;
        EXPECT_EQ(Compile(d).Text, QString::fromLatin1(c.expected) + QStringLiteral("^PQ1\n^XZ\n")) << c.name;
    }
}

TEST(ZplFormat, JobResolutionWinsOverTheDocument)
{
    LabelDocument d;
    PrintJobSettings s;
    s.Dpi = 300;
    EXPECT_TRUE(Compile(d, Job(s)).Text.contains(QStringLiteral("^PW1200\n^LL600\n")));
}

TEST(ZplFormat, FieldDataEscaping)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Lote 7 \"A\" 'b'"), QStringLiteral("^FDLote 7 \"A\" 'b'")},
        {"caret and underscore", QStringLiteral("50% ^OFF_"), QStringLiteral("^FH_^FD50% _5EOFF_5F")},
        {"tilde command", QStringLiteral("~JA"), QStringLiteral("^FH_^FD_7EJA")},
        {"line break and command", QStringLiteral("a\r\n^XZ"), QStringLiteral("^FH_^FDa_0D_0A_5EXZ")},
        {"control bytes", QString(QChar(0x1B)) + QChar(0x01), QStringLiteral("^FH_^FD_1B_01")},
        {"non-ASCII stays", QStringLiteral("Ñandú"), QStringLiteral("^FDÑandú")},
    };
    for (const auto& c : cases) EXPECT_EQ(ZplCompiler::EscapedFieldData(c.text), c.expected) << c.name;
}

class ZplText : public ::testing::Test {
protected:
    LabelDocument d;
    TextObject& t = Add<TextObject>(d, 1000, 2000, 40000, 10000);
};

TEST_F(ZplText, Fields)
{
    struct Case {
        const char* name;
        QString value;
        TextAlignment alignment;
        int32_t rotation;
        QString expected;
    };
    const Case cases[] = {
        {"one left line has no block", QStringLiteral("Hola"), TextAlignment::Left, 0,
         QStringLiteral("^FO8,16^A0N,28,28^FDHola^FS\n")},
        {"centred line gets a one-line block", QStringLiteral("Hola"), TextAlignment::Center, 0,
         QStringLiteral("^FO8,16^A0N,28,28^FB320,1,0,C^FDHola^FS\n")},
        {"two lines are joined in a block", QStringLiteral("uno\r\ndos"), TextAlignment::Left, 0,
         QStringLiteral("^FO8,16^A0N,28,28^FB320,2,0,L^FDuno\\&dos^FS\n")},
        {"empty lines are kept", QStringLiteral("a\n\nb"), TextAlignment::Justify, 0,
         QStringLiteral("^FO8,16^A0N,28,28^FB320,3,0,J^FDa\\&\\&b^FS\n")},
        {"backslashes in a block are doubled", QStringLiteral("C:\\x\nB"), TextAlignment::Right, 0,
         QStringLiteral("^FO8,16^A0N,28,28^FB320,2,0,R^FDC:\\\\x\\&B^FS\n")},
        {"backslash outside a block stays", QStringLiteral("C:\\x"), TextAlignment::Left, 0,
         QStringLiteral("^FO8,16^A0N,28,28^FDC:\\x^FS\n")},
        {"turned 90 keeps the width as block width", QStringLiteral("Hola"), TextAlignment::Center, 90,
         QStringLiteral("^FO-72,16^A0R,28,28^FB320,1,0,C^FDHola^FS\n")},
        // Upside down, by its last baseline: one line and 21 dots up from the box's bottom edge.
        {"escaped line in a block", QStringLiteral("a^b\nc"), TextAlignment::Left, 180,
         QStringLiteral("^FT8,-33^A0I,28,28^FB320,2,0,L^FH_^FDa_5Eb\\&c^FS\n")},
    };
    for (const auto& c : cases) {
        t.Source = ValueSource::Fixed(c.value);
        t.Alignment = c.alignment;
        t.Rotation = c.rotation;
        EXPECT_EQ(Body(Compile(d).Text), c.expected) << c.name;
    }
}

TEST_F(ZplText, SizeScaleAndSpacing)
{
    t.Source = ValueSource::Fixed(QStringLiteral("x\ny"));
    t.Font.SizePoints = 20;  // 7056 um, 56 dots
    t.WidthScale = 500;  // the width apart from the height: five times as wide
    t.LineSpacing = 1000;
    CompileResult r = Compile(d);
    EXPECT_EQ(Body(r.Text), QStringLiteral("^FO8,16^A0N,56,280^FB320,2,8,L^FDx\\&y^FS\n"));
    EXPECT_FALSE(Has(r, WarningCode::TextSizeApproximated));

    // ^A takes 10 to 32,000 dots: a size past either end prints at the end, with a warning.
    const struct {
        double points;
        int32_t widthScale;
        const char* start;
    } ends[] = {{0, 10, "^FO8,16^A0N,10,10^FB"},
                {100000, 100, "^FO8,16^A0N,32000,32000^FB"},
                {10000, 200, "^FO8,16^A0N,28222,32000^FB"}};
    for (const auto& e : ends) {
        t.Font.SizePoints = e.points;
        t.WidthScale = e.widthScale;
        r = Compile(d);
        EXPECT_TRUE(Body(r.Text).startsWith(QString::fromLatin1(e.start))) << Body(r.Text).toStdString();
        EXPECT_TRUE(Has(r, WarningCode::TextSizeApproximated)) << e.points;
    }
}

TEST_F(ZplText, InverseAndStyles)
{
    t.Source = ValueSource::Fixed(QStringLiteral("A"));
    t.Inverse = true;
    t.Italic = true;
    auto r = Compile(d);
    EXPECT_EQ(Body(r.Text), QStringLiteral("^FO8,16^GB320,80,80^FS\n^FO8,16^A0N,28,28^FR^FDA^FS\n"));
    EXPECT_EQ(r.Warnings, (std::vector{PrintWarning::Of(WarningCode::FontStyleIgnored, QStringLiteral("obj1"))}));

    t.Italic = false;
    t.Height = 0;
    r = Compile(d);
    EXPECT_EQ(Body(r.Text), QStringLiteral("^FO8,16^A0N,28,28^FDA^FS\n"));
    EXPECT_TRUE(Has(r, WarningCode::InverseTextNeedsSize));
}

TEST_F(ZplText, MissingVariableIsListedOnce)
{
    t.Source = ValueSource::Variable(QStringLiteral("Lote"));
    auto& other = Add<TextObject>(d);
    other.Name = t.Name;
    other.Source = t.Source;
    const auto r = Compile(d);
    EXPECT_EQ(r.Warnings,
              (std::vector{PrintWarning::Of(WarningCode::VariableValueMissing, QStringLiteral("obj1"),
                                            QStringLiteral("Lote"))}));
    EXPECT_FALSE(r.HasErrors());
}

TEST(ZplShapes, RectanglesEllipsesLinesAndInverse)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> build;
        QString expected;
    };
    const auto rect = [](FillStyle fill, StrokeStyle outline, int32_t radius = 0) {
        return [=](LabelDocument& d) {
            auto& r = Add<RectangleObject>(d, 0, 0, 10000, 4000);
            r.Fill = fill;
            r.OutlineStyle = outline;
            r.OutlineThickness = 1000;
            r.CornerRadius = radius;
        };
    };
    const auto ellipse = [](FillStyle fill, StrokeStyle outline) {
        return [=](LabelDocument& d) {
            auto& e = Add<EllipseObject>(d, 0, 0, 10000, 4000);
            e.Fill = fill;
            e.OutlineStyle = outline;
            e.OutlineThickness = 1000;
        };
    };
    const auto line = [](int32_t angle, StrokeStyle style = StrokeStyle::Solid) {
        return [=](LabelDocument& d) {
            auto& l = Add<LineObject>(d, 10000, 10000, 10000, 0);
            l.Rotation = angle;
            l.Style = style;
        };
    };
    const Case cases[] = {
        {"solid rectangle with outline: two boxes", rect(FillStyle::Solid, StrokeStyle::Solid),
         QStringLiteral("^FO0,0^GB80,32,32^FS\n^FO0,0^GB80,32,8^FS\n")},
        {"clear fill is white", rect(FillStyle::Clear, StrokeStyle::None), QStringLiteral("^FO0,0^GB80,32,32,W^FS\n")},
        {"rounded corners", rect(FillStyle::None, StrokeStyle::Solid, 2000),
         QStringLiteral("^FO0,0^GB80,32,8,B,8^FS\n")},
        {"small rounding is at least 1", rect(FillStyle::None, StrokeStyle::Clear, 10),
         QStringLiteral("^FO0,0^GB80,32,8,W,1^FS\n")},
        {"turned rectangle swaps sides",
         [](LabelDocument& d) {
             auto& r = Add<RectangleObject>(d, 20000, 0, 10000, 4000);
             r.Rotation = 90;
         },
         QStringLiteral("^FO128,0^GB32,80,4^FS\n")},
        {"ellipse outline", ellipse(FillStyle::None, StrokeStyle::Solid), QStringLiteral("^FO0,0^GE80,32,8^FS\n")},
        {"solid ellipse is half the smaller side thick", ellipse(FillStyle::Solid, StrokeStyle::None),
         QStringLiteral("^FO0,0^GE80,32,16^FS\n")},
        {"patterned ellipse prints its outline only", ellipse(FillStyle::Percent25, StrokeStyle::Clear),
         QStringLiteral("^FO0,0^GE80,32,8,W^FS\n")},
        {"line at 0 is a box across its middle", line(0), QStringLiteral("^FO80,78^GB80,4,4^FS\n")},
        {"line at 90 is a box across its middle", line(90), QStringLiteral("^FO78,80^GB4,80,4^FS\n")},
        {"line at 45 leans left", line(45), QStringLiteral("^FO80,80^GD57,57,4,B,L^FS\n")},
        {"line at 135 leans right", line(135), QStringLiteral("^FO23,80^GD57,57,4,B,R^FS\n")},
        {"clear line is white", line(0, StrokeStyle::Clear), QStringLiteral("^FO80,78^GB80,4,4,W^FS\n")},
        {"line without style", line(0, StrokeStyle::None), QString()},
        {"inverse area", [](LabelDocument& d) { Add<InverseObject>(d, 1000, 1000, 10000, 0); },
         QStringLiteral("^FO8,8^FR^GB80,1,1^FS\n")},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        c.build(d);
        EXPECT_EQ(Body(Compile(d).Text), c.expected) << c.name;
    }
}

TEST(ZplShapes, UnsupportedStylesAreReported)
{
    LabelDocument d;
    auto& r = Add<RectangleObject>(d, 0, 0, 10000, 4000);
    r.Fill = FillStyle::Cross;
    r.OutlineStyle = StrokeStyle::Dash;
    auto& l = Add<LineObject>(d, 0, 0, 10000, 0);
    l.Style = StrokeStyle::Dot;
    const auto result = Compile(d);
    EXPECT_EQ(Body(result.Text), QStringLiteral("^FO0,0^GB80,32,4^FS\n^FO0,0^GB80,2,2^FS\n"));
    EXPECT_EQ(
        result.Warnings,
        (std::vector{
            PrintWarning::Of(WarningCode::FillStyleNotSupported, QStringLiteral("obj1"), QStringLiteral("Cross")),
            PrintWarning::Of(WarningCode::StrokeStyleNotSupported, QStringLiteral("obj1"), QStringLiteral("Dash")),
            PrintWarning::Of(WarningCode::StrokeStyleNotSupported, QStringLiteral("obj2"), QStringLiteral("Dot"))}));
}

TEST(ZplGraphicFallback, ReasonsAndSlot)
{
    const QString block = ZplGraphics::GraphicField(FakeRenderer::Block());
    const QString length = QString::number(block.size());
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> build;
        bool withRenderer;
        QString body;
        PrintWarning warning;
    };
    const auto text = [](int32_t angle, PrintOptimization opt, bool printerFont = true, const char* value = "x") {
        return [=](LabelDocument& d) {
            auto& t = Add<TextObject>(d, 1000, 1000, 10000, 5000);
            t.Source = ValueSource::Fixed(QString::fromUtf8(value));
            t.Rotation = angle;
            t.PrintOptimization = opt;
            t.Font.IsPrinterFont = printerFont;
        };
    };
    const QString obj = QStringLiteral("obj1");
    const Case cases[] = {
        {"text at 30 degrees", text(30, PrintOptimization::PreferPrinterElement), true,
         QStringLiteral("^FO8,8") + block + QStringLiteral("^FS\n"),
         PrintWarning::Of(WarningCode::GraphicRotation, obj, length)},
        {"always printer element", text(30, PrintOptimization::AlwaysPrinterElement), true, QString(),
         PrintWarning::Of(WarningCode::PrinterElementNotPossible, obj)},
        {"always graphic", text(0, PrintOptimization::AlwaysGraphic), true,
         QStringLiteral("^FO8,8") + block + QStringLiteral("^FS\n"),
         PrintWarning::Of(WarningCode::GraphicRequested, obj, length)},
        {"PC font", text(0, PrintOptimization::PreferPrinterElement, false), true,
         QStringLiteral("^FO8,8") + block + QStringLiteral("^FS\n"),
         PrintWarning::Of(WarningCode::GraphicSystemFont, obj, length)},
        {"right-to-left text", text(0, PrintOptimization::PreferPrinterElement, true, "מחיר 5"), true,
         QStringLiteral("^FO8,8") + block + QStringLiteral("^FS\n"),
         PrintWarning::Of(WarningCode::GraphicRightToLeft, obj, length)},
        {"right-to-left text always as printer element",
         text(0, PrintOptimization::AlwaysPrinterElement, true, "مرحبا"), true, QString(),
         PrintWarning::Of(WarningCode::PrinterElementNotPossible, obj)},
        {"empty slot", text(30, PrintOptimization::PreferPrinterElement), false, QString(),
         PrintWarning::Of(WarningCode::GraphicOutputNotAvailableYet, obj)},
        {"image", [](LabelDocument& d) { Add<ImageObject>(d, 0, 0, 1000, 1000); }, true,
         QStringLiteral("^FO0,0") + block + QStringLiteral("^FS\n"),
         PrintWarning::Of(WarningCode::GraphicImage, obj, length)},
    };
    for (const auto& c : cases) {
        const CompileOptions options{c.withRenderer ? std::make_shared<FakeRenderer>() : nullptr};
        LabelDocument d;
        c.build(d);
        const auto r = Compile(d, Job(), options);
        EXPECT_EQ(Body(r.Text), c.body) << c.name;
        EXPECT_EQ(r.Warnings, std::vector{c.warning}) << c.name;
    }
}

TEST(ZplGraphicFallback, RendererProblems)
{
    struct Case {
        GraphicProblem problem;
        WarningCode code;
    };
    const Case cases[] = {{GraphicProblem::ImageNotFound, WarningCode::ImageNotFound},
                          {GraphicProblem::NoEncoder, WarningCode::GraphicNoEncoder},
                          {GraphicProblem::NotSupported, WarningCode::ObjectNotSupportedYet},
                          {GraphicProblem::Empty, WarningCode::GraphicEmpty}};
    for (const auto& c : cases) {
        auto renderer = std::make_shared<FakeRenderer>();
        renderer->Fail = c.problem;
        const CompileOptions options{renderer};
        LabelDocument d;
        auto& b = Add<BarcodeObject>(d, 0, 0, 10000, 10000);
        b.Symbology = Symbology::MicroQr;
        b.Source = ValueSource::Fixed(QStringLiteral("12345"));
        const auto r = Compile(d, Job(), options);
        EXPECT_EQ(Body(r.Text), QString()) << EnumName(c.problem).toStdString();
        EXPECT_EQ(r.Warnings,
                  (std::vector{
                      PrintWarning::Of(c.code, QStringLiteral("obj1"), SymbologyInfo::Get(Symbology::MicroQr).Name)}))
            << EnumName(c.problem).toStdString();
    }
}
