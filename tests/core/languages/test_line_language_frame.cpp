#include "ZplTestSupport.h"

#include "core/languages/EplCompiler.h"
#include "core/languages/LineLanguageFrame.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/TsplCompiler.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstring>
#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const TsplCompiler tspl;
const EplCompiler epl;

// What a TSPL label pass writes for its objects: the lines between "CLS" and "PRINT".
QString TsplBody(const QString& text)
{
    const QString mark = QStringLiteral("CLS\r\n");
    const auto from = text.indexOf(mark);
    const auto to = text.indexOf(QStringLiteral("PRINT "));
    if (from < 0 || to < 0) return text;
    return text.mid(from + mark.size(), to - from - mark.size());
}

// The same for EPL2: between "N" and the closing "P" line.
QString EplBody(const QString& text)
{
    const QString mark = QStringLiteral("ZT\r\nN\r\n");
    const auto from = text.indexOf(mark);
    if (from < 0) return text;
    return text.mid(from + mark.size()).remove(QRegularExpression(QStringLiteral("P\\d+\r\n$")));
}

std::vector<WarningCode> Codes(const CompileResult& r)
{
    std::vector<WarningCode> codes;
    for (const auto& w : r.Warnings) codes.push_back(w.Code);
    return codes;
}

QString Lines(std::initializer_list<const char*> lines)
{
    QString s;
    for (const char* l : lines) s += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return s;
}

CounterVariable& AddCounter(LabelDocument& d, const QString& name, int32_t repetition)
{
    auto c = std::make_unique<CounterVariable>();
    c->Name = name;
    c->Repetition = repetition;
    auto& ref = *c;
    d.Variables.emplace_back(std::move(c));
    return ref;
}

}  // namespace

// Which objects each language prints with its own commands, and why the others become graphics.
// Objects sit at 1 mm, 2 mm (8 and 16 dots at 203 dpi); the fake renderer draws an 8 x 2 block.
TEST(LineLanguageFrame, NativeOrGraphicForEveryKind)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> build;
        QString tsplBody;
        QString eplBody;
        std::vector<WarningCode> tsplCodes;
        std::vector<WarningCode> eplCodes;
    };
    const QString bitmapT = QStringLiteral("BITMAP 8,16,1,2,0,«2 image bytes»\r\n");
    const QString bitmapE = QStringLiteral("GW8,16,1,2,«2 image bytes»\r\n");
    using W = WarningCode;
    const auto text = [](LabelDocument& d) -> TextObject& {
        auto& t = Add<TextObject>(d, 1000, 2000, 40000, 5000);
        t.Source = ValueSource::Fixed(QStringLiteral("Hola"));
        return t;
    };
    const auto barcode = [](LabelDocument& d, Symbology s, const char* data) -> BarcodeObject& {
        auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
        b.Symbology = s;
        b.Source = ValueSource::Fixed(QString::fromUtf8(data));
        return b;
    };
    const auto rectangle = [](LabelDocument& d) -> RectangleObject& {
        auto& r = Add<RectangleObject>(d, 1000, 2000, 10000, 5000);
        r.OutlineThickness = 250;
        return r;
    };
    const auto line = [](LabelDocument& d, int32_t degrees) -> LineObject& {
        auto& l = Add<LineObject>(d, 1000, 2000, 10000, 0);
        l.Rotation = degrees;
        l.Thickness = 250;
        return l;
    };
    const Case cases[] = {
        {"left text",
         [&](LabelDocument& d) { text(d); },
         Lines({"TEXT 8,16,\"0\",0,10,10,\"Hola\""}),
         Lines({"A8,16,0,1,2,2,N,\"Hola\""}),
         {},
         {}},
        {"always-graphic text",
         [&](LabelDocument& d) { text(d).PrintOptimization = PrintOptimization::AlwaysGraphic; },
         bitmapT,
         bitmapE,
         {W::GraphicRequested},
         {W::GraphicRequested}},
        {"PC font",
         [&](LabelDocument& d) { text(d).Font.IsPrinterFont = false; },
         bitmapT,
         bitmapE,
         {W::GraphicSystemFont},
         {W::GraphicSystemFont}},
        {"text at 45 degrees",
         [&](LabelDocument& d) { text(d).Rotation = 45; },
         bitmapT,
         bitmapE,
         {W::GraphicRotation},
         {W::GraphicRotation}},
        {"right-to-left text",
         [&](LabelDocument& d) { text(d).Source = ValueSource::Fixed(QString::fromUtf8("שלום 12")); },
         bitmapT,
         bitmapE,
         {W::GraphicRightToLeft},
         {W::GraphicRightToLeft}},
        {"Arabic inside Latin text",
         [&](LabelDocument& d) { text(d).Source = ValueSource::Fixed(QString::fromUtf8("Total: سلام")); },
         bitmapT,
         bitmapE,
         {W::GraphicRightToLeft},
         {W::GraphicRightToLeft}},
        {"inverse text",
         [&](LabelDocument& d) { text(d).Inverse = true; },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"centred text",
         [&](LabelDocument& d) { text(d).Alignment = TextAlignment::Center; },
         Lines({"TEXT 168,16,\"0\",0,10,10,2,\"Hola\""}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"justified text",
         [&](LabelDocument& d) { text(d).Alignment = TextAlignment::Justify; },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"bold text",
         [&](LabelDocument& d) { text(d).Bold = true; },
         Lines({"TEXT 8,16,\"0\",0,10,10,\"Hola\""}),
         Lines({"A8,16,0,1,2,2,N,\"Hola\""}),
         {W::FontStyleIgnored},
         {W::FontStyleIgnored}},
        {"Code 128",
         [&](LabelDocument& d) { barcode(d, Symbology::Code128, "AB12"); },
         Lines({"BARCODE 8,16,\"128\",80,2,0,2,6,\"AB12\""}),
         Lines({"B8,16,0,1,2,6,80,B,\"AB12\""}),
         {},
         {}},
        {"Code 11",
         [&](LabelDocument& d) { barcode(d, Symbology::Code11, "123-4"); },
         Lines({"BARCODE 8,16,\"11\",80,2,0,2,6,\"123-4\""}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"QR Code",
         [&](LabelDocument& d) { barcode(d, Symbology::QrCode, "hola"); },
         Lines({"QRCODE 8,16,M,2,A,0,M2,\"hola\""}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"Data Matrix",
         [&](LabelDocument& d) { barcode(d, Symbology::DataMatrix, "hola"); },
         Lines({"DMATRIX 8,16,240,80,x2,\"hola\""}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"PDF417",
         [&](LabelDocument& d) { barcode(d, Symbology::Pdf417, "hola"); },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"bearer bars",
         [&](LabelDocument& d) {
             barcode(d, Symbology::Interleaved2Of5, "1234").BearerBar = BearerBarOptions{BearerBarMode::Fixed, 500};
         },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"always-graphic barcode with a bad check digit",
         [&](LabelDocument& d) {
             auto& b = barcode(d, Symbology::Ean13, "4006381333932");
             b.CheckDigit = CheckDigitOptions{true, CheckDigitMode::Verify, true};
             b.PrintOptimization = PrintOptimization::AlwaysGraphic;
         },
         QString(),
         QString(),
         {W::BarcodeWrongCheckDigit},
         {W::BarcodeWrongCheckDigit}},
        {"barcode at 30 degrees with no data",
         [&](LabelDocument& d) { barcode(d, Symbology::Code128, "").Rotation = 30; },
         QString(),
         QString(),
         {W::BarcodeDataEmpty},
         {W::BarcodeDataEmpty}},
        {"outline rectangle",
         [&](LabelDocument& d) { rectangle(d); },
         Lines({"BOX 8,16,88,56,2"}),
         Lines({"X8,16,2,88,56"}),
         {},
         {}},
        {"solid rectangle",
         [&](LabelDocument& d) { rectangle(d).Fill = FillStyle::Solid; },
         Lines({"BAR 8,16,80,40", "BOX 8,16,88,56,2"}),
         Lines({"LO8,16,80,40", "X8,16,2,88,56"}),
         {},
         {}},
        {"clear fill without outline",
         [&](LabelDocument& d) {
             auto& r = rectangle(d);
             r.Fill = FillStyle::Clear;
             r.OutlineStyle = StrokeStyle::None;
         },
         Lines({"ERASE 8,16,80,40"}),
         Lines({"LW8,16,80,40"}),
         {},
         {}},
        {"rounded outline",
         [&](LabelDocument& d) { rectangle(d).CornerRadius = 1000; },
         Lines({"BOX 8,16,88,56,2,8"}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"rounded solid",
         [&](LabelDocument& d) {
             auto& r = rectangle(d);
             r.CornerRadius = 1000;
             r.Fill = FillStyle::Solid;
         },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"patterned fill",
         [&](LabelDocument& d) { rectangle(d).Fill = FillStyle::Percent50; },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"white outline",
         [&](LabelDocument& d) { rectangle(d).OutlineStyle = StrokeStyle::Clear; },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"dashed outline",
         [&](LabelDocument& d) { rectangle(d).OutlineStyle = StrokeStyle::Dash; },
         Lines({"BOX 8,16,88,56,2"}),
         Lines({"X8,16,2,88,56"}),
         {W::StrokeStyleNotSupported},
         {W::StrokeStyleNotSupported}},
        {"ellipse outline",
         [&](LabelDocument& d) { Add<EllipseObject>(d, 1000, 2000, 10000, 5000).OutlineThickness = 250; },
         Lines({"ELLIPSE 8,16,80,40,2"}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"circle outline",
         [&](LabelDocument& d) { Add<EllipseObject>(d, 1000, 2000, 5000, 5000).OutlineThickness = 250; },
         Lines({"CIRCLE 8,16,40,2"}),
         bitmapE,
         {},
         {W::GraphicNoCommand}},
        {"filled ellipse",
         [&](LabelDocument& d) { Add<EllipseObject>(d, 1000, 2000, 10000, 5000).Fill = FillStyle::Solid; },
         bitmapT,
         bitmapE,
         {W::GraphicNoCommand},
         {W::GraphicNoCommand}},
        {"horizontal line",
         [&](LabelDocument& d) { line(d, 0); },
         Lines({"BAR 8,15,80,2"}),
         Lines({"LO8,15,80,2"}),
         {},
         {}},
        {"line pointing up past the top of the page, cut at it",
         [&](LabelDocument& d) { line(d, 270); },
         Lines({"BAR 7,0,2,16"}),
         Lines({"LO7,0,2,16"}),
         {},
         {}},
        {"diagonal line",
         [&](LabelDocument& d) { line(d, 30); },
         bitmapT,
         Lines({"LS8,16,2,77,56"}),
         {W::GraphicNoCommand},
         {}},
        {"dotted diagonal line",
         [&](LabelDocument& d) { line(d, 30).Style = StrokeStyle::Dot; },
         bitmapT,
         Lines({"LS8,16,2,77,56"}),
         {W::StrokeStyleNotSupported, W::GraphicNoCommand},
         {W::StrokeStyleNotSupported}},
        {"line without style",
         [&](LabelDocument& d) { line(d, 30).Style = StrokeStyle::None; },
         QString(),
         QString(),
         {},
         {}},
        {"inverse area",
         [&](LabelDocument& d) { Add<InverseObject>(d, 1000, 2000, 10000, 5000); },
         Lines({"REVERSE 8,16,80,40"}),
         Lines({"LE8,16,80,40"}),
         {},
         {}},
        {"image",
         [&](LabelDocument& d) { Add<ImageObject>(d, 1000, 2000, 10000, 5000); },
         bitmapT,
         bitmapE,
         {W::GraphicImage},
         {W::GraphicImage}},
    };
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    for (const auto& c : cases) {
        LabelDocument d;
        c.build(d);
        const auto t = tspl.Compile(d, Job(), options);
        const auto e = epl.Compile(d, Job(), options);
        EXPECT_EQ(TsplBody(t.Text), c.tsplBody) << c.name;
        EXPECT_EQ(EplBody(e.Text), c.eplBody) << c.name;
        EXPECT_EQ(Codes(t), c.tsplCodes) << c.name;
        EXPECT_EQ(Codes(e), c.eplCodes) << c.name;
    }

    // A white diagonal goes as the white bars of its rows: a graphic would print it black.
    LabelDocument white;
    line(white, 30).Style = StrokeStyle::Clear;
    const auto t = tspl.Compile(white, Job(), options);
    const auto e = epl.Compile(white, Job(), options);
    EXPECT_TRUE(TsplBody(t.Text).startsWith(QStringLiteral("ERASE 8,16,2,1\r\n"))) << t.Text.toStdString();
    EXPECT_TRUE(EplBody(e.Text).startsWith(QStringLiteral("LW8,16,2,1\r\n"))) << e.Text.toStdString();
    EXPECT_FALSE(t.Text.contains(QStringLiteral("BITMAP")) || e.Text.contains(QStringLiteral("GW")));
    EXPECT_TRUE(t.Warnings.empty() && e.Warnings.empty());
}

TEST(LineLanguageFrame, GraphicWarningsNameTheObjectAndTheBitmapSize)
{
    LabelDocument d;
    Add<ImageObject>(d, 1000, 2000, 10000, 5000).Name = QStringLiteral("Logo");
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    const auto r = tspl.Compile(d, Job(), options);
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_EQ(
        r.Warnings[0],
        (PrintWarning{WarningCode::GraphicImage, WarningSeverity::Info, QStringLiteral("Logo"), QStringLiteral("2")}));
}

TEST(LineLanguageFrame, GraphicFailures)
{
    struct Case {
        const char* name;
        bool renderer;
        GraphicProblem problem;
        bool isBarcode;
        PrintWarning expected;
    };
    const auto w = [](WarningCode code, const char* arg) {
        return PrintWarning::Of(code, QStringLiteral("obj1"),
                                arg ? std::optional<QString>(QString::fromUtf8(arg)) : std::nullopt);
    };
    const Case cases[] = {
        {"empty slot", false, GraphicProblem::None, false, w(WarningCode::GraphicOutputNotAvailableYet, nullptr)},
        {"image not found", true, GraphicProblem::ImageNotFound, false, w(WarningCode::ImageNotFound, nullptr)},
        {"picture too large", true, GraphicProblem::TooLarge, false, w(WarningCode::ObjectTooLarge, nullptr)},
        {"no encoder names the symbology", true, GraphicProblem::NoEncoder, true,
         w(WarningCode::GraphicNoEncoder, "PDF417")},
        {"kind not drawn", true, GraphicProblem::NotSupported, false, w(WarningCode::ObjectNotSupportedYet, nullptr)},
        {"empty drawing", true, GraphicProblem::Empty, true, w(WarningCode::GraphicEmpty, "PDF417")},
    };
    for (const auto& c : cases) {
        auto renderer = std::make_shared<FakeRenderer>();
        renderer->Fail = c.problem;
        const CompileOptions options{c.renderer ? renderer : nullptr};
        LabelDocument d;
        if (c.isBarcode) {
            auto& b = Add<BarcodeObject>(d, 1000, 2000, 10000, 5000);
            b.Symbology = Symbology::Pdf417;
            b.Source = ValueSource::Fixed(QStringLiteral("x"));
        } else {
            Add<ImageObject>(d, 1000, 2000, 10000, 5000);
        }
        for (const LineLanguageFrame* language :
             {static_cast<const LineLanguageFrame*>(&tspl), static_cast<const LineLanguageFrame*>(&epl)}) {
            const auto r = language->Compile(d, Job(), options);
            EXPECT_EQ(r.Warnings, std::vector<PrintWarning>{c.expected})
                << c.name << " " << language->Id().toStdString();
            EXPECT_FALSE(r.Text.contains(QStringLiteral("bytes de imagen"))) << c.name;
        }
    }
}

// Draws at an offset above and left of the anchor, and hands back the value it was given.
class OffsetRenderer : public FakeRenderer {
public:
    std::optional<RenderedGraphic> Render(const LabelObject& o, const LabelDocument& d,
                                          const std::optional<QString>& value, int32_t dpi,
                                          GraphicProblem& problem) const override
    {
        auto g = FakeRenderer::Render(o, d, value, dpi, problem);
        if (g) {
            g->OffsetX = -20;
            g->OffsetY = 4;
        }
        return g;
    }
};

TEST(LineLanguageFrame, GraphicPositionAndImageValueFromAVariable)
{
    LabelDocument d;
    auto var = std::make_unique<KeyboardInputVariable>();
    var->Name = QStringLiteral("Foto");
    d.Variables.emplace_back(std::move(var));
    Add<ImageObject>(d, 1000, 2000, 10000, 5000).Source = ValueSource::Variable(QStringLiteral("Foto"));
    auto renderer = std::make_shared<OffsetRenderer>();
    const CompileOptions options{renderer};
    PrintJobSettings s;
    s.Values[QStringLiteral("foto")] = QStringLiteral("/tmp/a.png");
    const auto r = tspl.Compile(d, Job(s), options);
    EXPECT_EQ(TsplBody(r.Text), QStringLiteral("BITMAP 0,20,1,2,0,«2 image bytes»\r\n"));
    EXPECT_EQ(renderer->LastValue, QStringLiteral("/tmp/a.png"));
}

TEST(LineLanguageFrame, GeometryRules)
{
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> build;
        QString tsplBody;
    };
    const Case cases[] = {
        // 10 x 4 dots leaves room for a radius of 2 at most.
        {"radius at most half the smaller side",
         [](LabelDocument& d) {
             auto& r = Add<RectangleObject>(d, 0, 0, 1250, 500);
             r.CornerRadius = 375;
             r.OutlineThickness = 125;
         },
         Lines({"BOX 0,0,10,4,1,2"})},
        {"outline thicker than the box is a block",
         [](LabelDocument& d) { Add<RectangleObject>(d, 0, 0, 1250, 500).OutlineThickness = 5000; },
         Lines({"BAR 0,0,10,4"})},
        {"short thick line is a square across its middle, cut at the top",
         [](LabelDocument& d) { Add<LineObject>(d, 0, 0, 125, 0).Thickness = 375; }, Lines({"BAR 0,0,3,1"})},
        {"zero-size inverse area keeps one dot", [](LabelDocument& d) { Add<InverseObject>(d, 1000, 1000, 0, 0); },
         Lines({"REVERSE 8,8,1,1"})},
        {"box swaps sides when turned",
         [](LabelDocument& d) {
             auto& b = Add<BarcodeObject>(d, 10000, 10000, 20000, 10000);
             b.Source = ValueSource::Fixed(QStringLiteral("12"));
             b.Rotation = 90;
         },
         Lines({"BARCODE 80,80,\"128\",80,2,90,2,6,\"12\""})},
        {"text lines split at CR LF and LF",
         [](LabelDocument& d) {
             Add<TextObject>(d, 0, 0, 10000, 10000).Source = ValueSource::Fixed(QStringLiteral("A\r\nB\n"));
         },
         Lines({"TEXT 0,0,\"0\",0,10,10,\"A\"", "TEXT 0,28,\"0\",0,10,10,\"B\"", "TEXT 0,56,\"0\",0,10,10,\"\""})},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        c.build(d);
        EXPECT_EQ(TsplBody(tspl.Compile(d, Job()).Text), c.tsplBody) << c.name;
    }
}

TEST(LineLanguageFrame, CountersPrintInBatches)
{
    struct Case {
        const char* name;
        std::vector<int32_t> repetitions;
        int32_t quantity;
        QString passes;  // the PRINT lines
        std::vector<QString> counted;
    };
    const Case cases[] = {
        {"repetition 2 over 5 labels", {2}, 5, Lines({"PRINT 2", "PRINT 2", "PRINT 1"}), {QStringLiteral("C1")}},
        {"repetition 0 counts as 1", {0}, 3, Lines({"PRINT 1", "PRINT 1", "PRINT 1"}), {QStringLiteral("C1")}},
        // 2 and 3 only stay constant together over single labels.
        {"repetitions 2 and 3",
         {2, 3},
         3,
         Lines({"PRINT 1", "PRINT 1", "PRINT 1"}),
         {QStringLiteral("C1"), QStringLiteral("C2")}},
        {"repetitions 2 and 4", {2, 4}, 4, Lines({"PRINT 2", "PRINT 2"}), {QStringLiteral("C1"), QStringLiteral("C2")}},
        {"a single label is one pass", {1}, 0, Lines({"PRINT 1"}), {}},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        for (size_t i = 0; i < c.repetitions.size(); ++i) {
            const QString name = QStringLiteral("C%1").arg(i + 1);
            AddCounter(d, name, c.repetitions[i]);
            Add<TextObject>(d).Source = ValueSource::Variable(name);
        }
        const auto r = tspl.Compile(d, Quantity(c.quantity));
        QString passes;
        for (const auto& line : r.Text.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("PRINT"))) passes += line + QStringLiteral("\r\n");
        EXPECT_EQ(passes, c.passes) << c.name;
        std::vector<QString> counted;
        for (const auto& w : r.Warnings)
            if (w.Code == WarningCode::CounterByComputer) counted.push_back(w.Argument.value_or(QString()));
        EXPECT_EQ(counted, c.counted) << c.name;
    }
}

TEST(LineLanguageFrame, EachBatchResolvesItsOwnFirstLabel)
{
    LabelDocument d;
    AddCounter(d, QStringLiteral("N"), 2);
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("N"));
    const QString text = tspl.Compile(d, Quantity(5)).Text;
    EXPECT_EQ(text.count(QStringLiteral("\"1\"")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\"2\"")), 1);
    EXPECT_EQ(text.count(QStringLiteral("\"3\"")), 1);
}

TEST(LineLanguageFrame, PassesSplitAtTheQuantityCommandsLimit)
{
    struct Case {
        const char* name;
        const LineLanguageFrame* language;
        int32_t quantity;
        const char* prefix;
        QString passes;
    };
    const Case cases[] = {
        {"EPL2 past 65535", &epl, 70000, "P", Lines({"P65535", "P4465"})},
        {"EPL2 at 65535", &epl, 65535, "P", Lines({"P65535"})},
        {"TSPL at the largest job", &tspl, 2147483647, "PRINT",
         Lines({"PRINT 999999999", "PRINT 999999999", "PRINT 147483649"})},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        Add<TextObject>(d).Source = ValueSource::Fixed(QStringLiteral("x"));
        const auto r = c.language->Compile(d, Quantity(c.quantity));
        QString passes;
        for (const auto& line : r.Text.split(QStringLiteral("\r\n")))
            if (line.startsWith(QString::fromLatin1(c.prefix)) && line.size() > 1 && line[1] != u'Q')
                passes += line + QStringLiteral("\r\n");
        EXPECT_EQ(passes, c.passes) << c.name;
    }
}

TEST(LineLanguageFrame, WarningsAreListedOncePerObject)
{
    LabelDocument d;
    AddCounter(d, QStringLiteral("N"), 1);
    auto var = std::make_unique<KeyboardInputVariable>();
    var->Name = QStringLiteral("Lote");
    d.Variables.emplace_back(std::move(var));
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("N"));
    for (int i = 0; i < 10; ++i) Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("Lote"));
    const auto r = epl.Compile(d, Quantity(100));
    int missing = 0;
    for (const auto& w : r.Warnings)
        if (w.Code == WarningCode::VariableValueMissing) {
            ++missing;
            EXPECT_EQ(w.Argument, QStringLiteral("Lote"));
        }
    EXPECT_EQ(missing, 10);
    EXPECT_EQ(r.Text.count(QStringLiteral("\r\nP1\r\n")), 100);
}

TEST(LineLanguageFrame, StorageAndRfidAreNotedOnce)
{
    LabelDocument d;
    d.Storage.Enabled = true;
    d.Rfid.Enabled = true;
    const auto r = epl.Compile(d, Job());
    EXPECT_EQ(r.Warnings,
              (std::vector<PrintWarning>{
                  {WarningCode::StorageNotSupported, WarningSeverity::Info, std::nullopt, QStringLiteral("EPL2")},
                  {WarningCode::RfidNotSupported, WarningSeverity::Warning, std::nullopt, QStringLiteral("EPL2")},
              }));
    EXPECT_FALSE(r.StoredFormat.has_value());
    EXPECT_FALSE(r.Recall.has_value());
}

TEST(PrinterOutput, BytesAndDisplayText)
{
    PrinterOutput latin(QStringConverter::Latin1);
    latin.Line(QStringLiteral("Añ€😀"));
    latin.Binary(QByteArray(1024, '\x01'));
    EXPECT_EQ(latin.Bytes(), QByteArray("A\xF1??\r\n") + QByteArray(1024, '\x01'));
    EXPECT_EQ(latin.ToString(), QStringLiteral("Añ€😀\r\n«1024 image bytes»"));

    PrinterOutput utf8(QStringConverter::Utf8);
    utf8.Append(QStringLiteral("Añ"));
    EXPECT_EQ(utf8.Bytes(), QByteArray("A\xC3\xB1"));
}

TEST(BitmapRuns, RectanglesCoverTheBlackPixels)
{
    using Run = BitmapRuns::Run;
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        std::vector<Run> expected;
    };
    const Case cases[] = {
        {"block and a lone pixel", {"###..", "###.#"}, {{0, 0, 3, 2}, {4, 1, 1, 1}}},
        {"all white", {".....", "....."}, {}},
        {"a changed run closes the stack", {"##", "##", "#."}, {{0, 0, 2, 2}, {0, 2, 1, 1}}},
        {"a gap row closes the stack", {"#", ".", "#"}, {{0, 0, 1, 1}, {0, 2, 1, 1}}},
        {"runs past a byte edge", {"..........#######"}, {{10, 0, 7, 1}}},
    };
    for (const auto& c : cases) {
        MonoBitmap b(static_cast<int32_t>(strlen(c.rows[0])), static_cast<int32_t>(c.rows.size()));
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x) b.Set(x, y, c.rows[y][x] == '#');
        EXPECT_EQ(BitmapRuns::Find(b), c.expected) << c.name;
    }
}

// A symbology number from a damaged file reaches no command table: every language reports the
// data and prints nothing for the object.
TEST(LineLanguageFrame, SymbologyOutsideTheEnumerationPrintsNothing)
{
    for (const IPrinterLanguage* language : PrinterLanguages::All()) {
        LabelDocument d;
        auto& b = Add<BarcodeObject>(d, 1000, 2000, 30000, 10000);
        b.Symbology = static_cast<Symbology>(EnumCount<Symbology>);
        b.Source = ValueSource::Fixed(QStringLiteral("12345"));
        LabelDocument empty;
        const CompileResult r = language->Compile(d, Job(), CompileOptions{});
        const CompileResult none = language->Compile(empty, Job(), CompileOptions{});
        EXPECT_EQ(Codes(r), std::vector<WarningCode>{WarningCode::BarcodeInvalidCharacters})
            << language->Id().toStdString();
        EXPECT_EQ(r.Data, none.Data) << language->Id().toStdString();
    }
}

// A text larger than any size the language prints says which size it printed at, in every
// language that prints it with a font of its own rather than drawing it.
TEST(LineLanguageFrame, ATextPastTheLargestSizeSaysItWasApproximated)
{
    for (const IPrinterLanguage* language : PrinterLanguages::All()) {
        LabelDocument d;
        d.Setup.Width = 100000;
        d.Setup.Height = 100000;
        auto& t = Add<TextObject>(d, 1000, 1000, 90000, 90000);
        t.Source = ValueSource::Fixed(QStringLiteral("A"));
        t.Font.SizePoints = 100000;
        const std::vector<WarningCode> codes = Codes(language->Compile(d, Job(), CompileOptions{}));
        const auto has = [&](WarningCode code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
        if (has(WarningCode::GraphicOutputNotAvailableYet)) continue;
        EXPECT_TRUE(has(WarningCode::TextSizeApproximated)) << language->Id().toStdString();
    }
}
