#define ZX_USE_UTF8
#include "ImportSupport.h"

#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"
#include "rendering/GraphicRenderer.h"

#include <QTimeZone>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

PrintJob FixedClock()
{
    PrintJobSettings s;
    s.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(10, 30), QTimeZone::utc());
    return PrintJob(std::move(s));
}

const CompileOptions& Options()
{
    static const CompileOptions options{std::make_shared<TarelBarcode::Rendering::GraphicRenderer>()};
    return options;
}

// A whole label as the renderer draws its objects, one byte a dot, with a white margin around.
struct Picture {
    static constexpr int Margin = 40;
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;
};

Picture Render(const LabelDocument& document)
{
    const int32_t dpi = document.Printer.Dpi;
    Picture p;
    p.Width = UnitConverter::ToDots(document.Setup.Width, dpi) + 2 * Picture::Margin;
    p.Height = UnitConverter::ToDots(document.Setup.Height, dpi) + 2 * Picture::Margin;
    p.Pixels.assign(static_cast<size_t>(p.Width) * p.Height, 255);
    const TarelBarcode::Rendering::GraphicRenderer renderer;
    for (const LabelObject* o : LabelLayout::PrintableObjects(document.Objects)) {
        if (o->Kind() == ObjectKind::Text) continue;  // only bars and modules matter here
        std::optional<QString> value;
        if (const auto* b = ObjectAs<BarcodeObject>(o))
            value = ValueResolver::Resolve(b->Source, document, FixedClock(), 0).Text;
        GraphicProblem problem = GraphicProblem::None;
        const auto graphic = renderer.Render(*o, document, value, dpi, problem);
        if (!graphic) {
            ADD_FAILURE() << o->Name.toStdString() << " draws nothing: " << EnumName(problem).toStdString();
            continue;
        }
        const MonoBitmap& b = *graphic->Bitmap;
        const int x0 = UnitConverter::ToDots(o->X, dpi) + graphic->OffsetX + Picture::Margin;
        const int y0 = UnitConverter::ToDots(o->Y, dpi) + graphic->OffsetY + Picture::Margin;
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x)
                if (b.Get(x, y) && x0 + x >= 0 && x0 + x < p.Width && y0 + y >= 0 && y0 + y < p.Height)
                    p.Pixels[static_cast<size_t>(y0 + y) * p.Width + x0 + x] = 0;
    }
    return p;
}

struct Reading {
    std::string Text;
    std::string Identifier;  // "]C1" is GS1-128: FNC1 first
    int Left = 0;
    int Top = 0;
};

// Read aimed at the drawing like a scanner: the box of its black dots with a quiet zone around.
std::optional<Reading> Read(const Picture& p)
{
    int left = p.Width, top = p.Height, right = -1, bottom = -1;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            if (p.Pixels[static_cast<size_t>(y) * p.Width + x] == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    const int quiet = 30;
    left = std::max(left - quiet, 0);
    top = std::max(top - quiet, 0);
    right = std::min(right + quiet, p.Width - 1);
    bottom = std::min(bottom + quiet, p.Height - 1);
    using F = ZXing::BarcodeFormat;
    ZXing::DecodeHints hints;
    hints.setFormats(F::Code128 | F::Code39 | F::ITF | F::QRCode | F::Aztec | F::DataMatrix);
    hints.setTryHarder(true);
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);  // the drawing is black and white already
    const ZXing::ImageView view(p.Pixels.data() + static_cast<size_t>(top) * p.Width + left, right - left + 1,
                                bottom - top + 1, ZXing::ImageFormat::Lum, p.Width);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) return std::nullopt;
    Reading reading{r.text(), r.symbologyIdentifier(), INT32_MAX, INT32_MAX};
    for (const auto& corner : r.position()) {
        reading.Left = std::min(reading.Left, corner.x + left - Picture::Margin);
        reading.Top = std::min(reading.Top, corner.y + top - Picture::Margin);
    }
    return reading;
}

// The bottom edge of the first object's drawing, in dots.
int BottomDots(const LabelDocument& d)
{
    const auto* b = ObjectAs<BarcodeObject>(d.Objects.at(0).get());
    if (!b) return -1;
    const QString value = b->Source.FixedValue.value_or(QString());
    const auto box = BarcodeLayout::DrawingBox(*b, value, d.Printer.Dpi, FieldOrientation::Normal);
    return box ? UnitConverter::ToDots(b->Y, d.Printer.Dpi) + box->Height : -1;
}

// The drawing of the first object, turned as it prints, in dots.
BarcodeLayout::DotBox DrawnBox(const LabelDocument& d)
{
    const auto* b = ObjectAs<BarcodeObject>(d.Objects.at(0).get());
    const auto orientation = b ? LabelLayout::ToOrientation(b->Rotation) : std::nullopt;
    const auto box = orientation
        ? BarcodeLayout::DrawingBox(*b, b->Source.FixedValue.value_or(QString()), d.Printer.Dpi, *orientation)
        : std::nullopt;
    return box.value_or(BarcodeLayout::DotBox{});
}

// A Code 128 symbol drawn with boxes whose height (flat bars) or width (upright bars) is 0 or
// left out, as code from other programs draws it.
QString DrawnWithBoxes(bool flat, int module)
{
    BarcodeObject b;
    b.Symbology = Symbology::Code128;
    const QString data = QStringLiteral("TAREL42");
    const BarcodeSymbol symbol = BarcodeEncoder::Encode(b, data);
    QString code;
    int i = 0;
    for (const Bar& bar : symbol.Bars) {
        const int at = 60 + qRound(bar.Start * module);
        const int t = qRound(bar.Width * module);
        const bool omitted = i++ % 2 == 1;
        if (flat)
            code +=
                QStringLiteral("^FO60,%1^GB203,%2,%3^FS").arg(at).arg(omitted ? QString() : QStringLiteral("0")).arg(t);
        else
            code +=
                QStringLiteral("^FO%1,60^GB%2,150,%3^FS").arg(at).arg(omitted ? QString() : QStringLiteral("0")).arg(t);
    }
    return code;
}

}  // namespace

TEST(ImportFidelity, WhatTheCodeSaysPrintsAgainAfterCompilingBack)
{
    struct Case {
        const char* name;
        QString fields;
        std::optional<std::string> read;  // none: the reader has no decoder for it
        QString compiled;  // what the code compiled back must hold
        std::function<void(const LabelDocument&)> check = {};
        std::string identifier = {};  // the reader's symbology identifier, when it matters
    };
    const Case cases[] = {
        {"flat bars of boxes with no height", DrawnWithBoxes(true, 3), "TAREL42", {}},
        {"upright bars of boxes with no width", DrawnWithBoxes(false, 9), "TAREL42", {}},
        {"a rule keeps its thickness",
         "^FO50,120^GB300,0,4^FS^FO50,160^GB184,,8^FS",
         std::nullopt,
         {},
         [](const LabelDocument& d) {
             ASSERT_EQ(d.Objects.size(), 2u);
             const auto* rule = ObjectAs<LineObject>(d.Objects[0].get());
             ASSERT_TRUE(rule);
             EXPECT_EQ(rule->Width, Um(300));
             EXPECT_EQ(rule->Thickness, Um(4));
             const auto* bar = ObjectAs<LineObject>(d.Objects[1].get());
             ASSERT_TRUE(bar);
             EXPECT_EQ(bar->Width, Um(184));
             EXPECT_EQ(bar->Thickness, Um(8));
         }},
        {"Interleaved 2 of 5 without its check digit", "^FO60,60^BY2^B2N,75,N,N,N^FD063070246563^FS", "063070246563",
         QStringLiteral("^FD063070246563^FS")},
        {"Interleaved 2 of 5 asking for its check digit",
         "^FO60,60^BY2^B2N,75,N,N,Y^FD06307024656^FS",
         "063070246563",
         {}},
        {"Code 128 changing subset inside the data",
         "^FO60,60^BY2^BCN,100,Y,N,N^FD>;382436>6CODE128^FS",
         "382436CODE128",
         {}},
        {"Code 128 in UCC case mode",
         "^FO60,60^BY2^BCN,100,Y,N,N,U^FD0012345678901234567890123456789012^FS",
         "00123456789012345675",
         {},
         [](const LabelDocument& d) {
             const auto* b = ObjectAs<BarcodeObject>(d.Objects.at(0).get());
             ASSERT_TRUE(b);
             // Compiled back, it is the GS1-128 of the same element.
             EXPECT_TRUE(b->Symbology == Symbology::Sscc || b->Symbology == Symbology::Gs1_128);
             EXPECT_TRUE(FixedOf(b).contains(QStringLiteral("12345678901234567"))) << FixedOf(b).toStdString();
         },
         "]C1"},
        {"QR Code with a byte count", "^FO60,60^BQN,2,6^FDHM,B0020Lote 2026/12 A-17 ok^FS", "Lote 2026/12 A-17 ok",
         QStringLiteral("^FDHA,Lote 2026/12 A-17 ok^FS")},
        {"QR Code in mixed mode", "^FO60,60^BQN,2,6^FDD01010A,QM,N0123,A45AB,B0003x/y^FS", "012345ABx/y", {}},
        {"Aztec keeps its error correction", "^FO60,60^BON,5,,23^FDTAREL AZTEC^FS", "TAREL AZTEC",
         QStringLiteral(",23,")},
        {"MaxiCode keeps mode 2", "^FO60,60^BD2^FD001840152382802TAREL^FS", std::nullopt, QStringLiteral("^BD2,")},
        {"a barcode placed and sized in decimals",
         "^FO60.64,60.5^BY2^BCN,100.966,N,N,N^FDTAREL42^FS",
         "TAREL42",
         {},
         [](const LabelDocument& d) {
             const auto* b = ObjectAs<BarcodeObject>(d.Objects.at(0).get());
             ASSERT_TRUE(b);
             EXPECT_EQ(b->X, Um(60));
             EXPECT_EQ(b->Y, Um(60));
             EXPECT_EQ(b->BarHeight, Um(100));
         }},
        {"Code 39 without its check digit", "^FO60,60^BY2^B3N,N,75,N,N^FD12345678^FS", "12345678",
         QStringLiteral("^FD12345678^FS")},
        {"Code 39 whose check digit flag is left out", "^FO60,60^BY2^B3N,,75^FDABC-123^FS", "ABC-123",
         QStringLiteral("^FDABC-123^FS")},
        {"UTF-8 after ^CI28 with text on its line",
         "^CI28\\r\\n^FO60,60^FH^BQN,2,6^FDQA,Par_C3_A7a^FS",
         "Par\xC3\xA7"
         "a",
         {},
         [](const LabelDocument& d) { EXPECT_EQ(FixedOf(d.Objects.at(0).get()), QString::fromUtf8("Parça")); }},
        {"QR Code seven modules above its ^FT origin",
         "^FT60,480^BQN,2,6^FDQA,Hello^FS",
         "Hello",
         {},
         [](const LabelDocument& d) { EXPECT_EQ(BottomDots(d), 480 - 7 * 6); }},
        {"Data Matrix at the foot of the label",
         "^FT60,480^BXN,6,200^FDTAREL^FS",
         "TAREL",
         {},
         [](const LabelDocument& d) { EXPECT_EQ(BottomDots(d), 480); }},
        {"QR Code below its origin by the bar height less one", "^FO60,60^BQN,2,6^FDQA,Hello^FS", "Hello",
         QStringLiteral("^FO60,69^BY2,2,1^BQN"), [](const LabelDocument& d) { EXPECT_EQ(d.Objects.at(0)->Y, Um(69)); }},
        {"Code 128 in subsets C, B and A, subset A in pairs of digits",
         "^FO60,60^BY2^BCN,100,Y,N,N^FD>;382436>6CODE128>752375152^FS",
         "382436CODE128TEST",
         {}},
        {"Code 128 subset A in pairs of digits", "^FO60,60^BY2^BCN,100,N,N,N^FD>93334733536^FS", "AB\tCD",
         QStringLiteral("^FD>93334733536^FS")},
        {"Code 128 without a start code keeps the width of subset B", "^FO60,60^BY2^BCN,100,N,N,N^FD123456^FS",
         "123456", QStringLiteral("^FD>:123456^FS"),
         [](const LabelDocument& d) { EXPECT_EQ(DrawnBox(d).Width, 2 * (8 * 11 + 13)); }},
        {"Code 128 mode A reads > as it stands", "^FO60,60^BY2^BCN,100,N,N,N,A^FDA>0B^FS", "A>0B", {}},
        {"GS1-128 mode D reads > as it stands",
         "^FO60,60^BY2^BCN,100,N,N,N,D^FD(21)=<>0?^FS",
         "21=<>0?",
         {},
         {},
         "]C1"},
        {"Code 128 turned upside down under ^FT ends on its origin",
         "^FT400,300^BY2^BCI,100,N^FDROT-I^FS",
         "ROT-I",
         {},
         [](const LabelDocument& d) {
             const auto box = DrawnBox(d);
             EXPECT_EQ(box.X + box.Width, 400);
             EXPECT_EQ(box.Y, 300);
         }},
        {"Data Matrix read from the bottom under ^FT ends on its origin",
         "^FT500,500^BXB,7,200^FDTAREL^FS",
         "TAREL",
         {},
         [](const LabelDocument& d) {
             const auto box = DrawnBox(d);
             EXPECT_EQ(box.X + box.Width, 500);
             EXPECT_EQ(box.Y + box.Height, 500);
         }},
        {"Code 128 with an inner FNC1",
         "^FO60,60^BY2^BCN,100,N,N,N^FDAB>8CD^FS",
         "AB\x1D"
         "CD",
         {}},
    };
    const IPrinterLanguage& zpl = *PrinterLanguages::Find(QStringLiteral("zpl"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult original = Zpl(QStringLiteral("^XA^PW1200^LL700") + c.fields + QStringLiteral("^XZ"));
        if (!original.IsValid()) {
            ADD_FAILURE() << "not imported";
            continue;
        }
        const CompileResult code = JobCompiler::Compile(zpl, *original.Document, FixedClock(), Options());
        EXPECT_TRUE(code.Warnings.empty()) << code.Text.toStdString();
        EXPECT_TRUE(code.Text.contains(c.compiled)) << code.Text.toStdString();
        const ZplImportResult again = ZplImporter::Import(code.Data, 203, QStringLiteral("Prueba"));
        if (!again.IsValid()) {
            ADD_FAILURE() << "not imported again: " << code.Text.toStdString();
            continue;
        }
        if (c.check) {
            c.check(*original.Document);
            c.check(*again.Document);
        }
        if (!c.read) continue;
        const auto before = Read(Render(*original.Document));
        const auto after = Read(Render(*again.Document));
        if (!before || !after) {
            ADD_FAILURE() << (before ? "compiled back" : "imported")
                          << ", it does not read: " << code.Text.toStdString();
            continue;
        }
        EXPECT_EQ(before->Text, *c.read);
        EXPECT_EQ(after->Text, *c.read) << code.Text.toStdString();
        EXPECT_EQ(after->Identifier, before->Identifier);
        if (!c.identifier.empty()) {
            EXPECT_EQ(before->Identifier, c.identifier);
        }
        EXPECT_NEAR(after->Left, before->Left, 2);
        EXPECT_NEAR(after->Top, before->Top, 2);
    }
}

TEST(ImportFidelity, OurCode128ValuesHoldingInvocationCodesComeBackAsTheyWere)
{
    // Every ">" of a value is data, whatever follows it and in every mode.
    // A change to subset C after a start in A or B is written so that every reader takes it alike:
    // no ">5" there, which some read as FNC4.
    const std::vector<QString> values = {"AB>5CD", "A>7B", ">", ">>0", "X>8Y", ">:AB", ">9>;Z", "10>20>"};
    // Automatic values whose symbol changes to subset C.
    std::vector<QString> changing = {">;12345678", "ab>123456", "ab^12345678x", "~1234567890", "a>b1234567c"};
    changing.insert(changing.begin(), values.begin(), values.end());
    const Code128Subset subsets[] = {Code128Subset::Auto, Code128Subset::A, Code128Subset::B};
    const IPrinterLanguage& zpl = *PrinterLanguages::Find(QStringLiteral("zpl"));
    for (const Code128Subset subset : subsets) {
        for (const QString& value : subset == Code128Subset::Auto ? changing : values) {
            SCOPED_TRACE(value.toStdString() + " in subset " + EnumName(subset).toStdString());
            LabelDocument original;
            original.Printer.LanguageId = QStringLiteral("zpl");
            original.Printer.Dpi = 203;
            original.Setup.Width = Um(800);
            original.Setup.Height = Um(300);
            auto b = std::make_unique<BarcodeObject>();
            b->Name = QStringLiteral("Código1");
            b->Symbology = Symbology::Code128;
            b->X = Um(60);
            b->Y = Um(60);
            b->XDimension = Um(2);
            b->BarHeight = Um(100);
            b->HumanReadable->Position = HumanReadablePosition::None;
            b->Source = ValueSource::Fixed(value);
            if (subset != Code128Subset::Auto) {
                auto d = std::make_unique<Code128Details>();
                d->Subset = subset;
                b->Details = std::move(d);
            }
            original.Objects.emplace_back(std::move(b));

            const CompileResult first = JobCompiler::Compile(zpl, original, FixedClock(), Options());
            EXPECT_TRUE(first.Warnings.empty()) << first.Text.toStdString();
            EXPECT_FALSE(first.Text.contains(QStringLiteral(">5"))) << first.Text.toStdString();
            const ZplImportResult imported = ZplImporter::Import(first.Data, 203, QStringLiteral("Prueba"));
            ASSERT_TRUE(imported.IsValid()) << first.Text.toStdString();
            const auto* back = Only<BarcodeObject>(imported);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->Symbology, Symbology::Code128);
            EXPECT_EQ(FixedOf(back), value) << first.Text.toStdString();
            // An automatic value holding ">" goes out with the start code of its first subset, and
            // comes back in it: the same symbol, as the second compile shows.
            const auto* d = DetailsAs<Code128Details>(back->Details);
            if (subset != Code128Subset::Auto) {
                EXPECT_EQ(d ? d->Subset : Code128Subset::Auto, subset);
            }
            const CompileResult second = JobCompiler::Compile(zpl, *imported.Document, FixedClock(), Options());
            EXPECT_EQ(second.Text, first.Text);

            const auto before = Read(Render(original));
            const auto after = Read(Render(*imported.Document));
            ASSERT_TRUE(before && after);
            EXPECT_EQ(before->Text, value.toStdString());
            EXPECT_EQ(after->Text, before->Text);
            EXPECT_EQ(after->Left, before->Left);
            EXPECT_EQ(after->Top, before->Top);
        }
    }
}

TEST(ImportFidelity, AMaxiCodeKeepsItsPrintedSizeAndIsDrawn)
{
    // A carrier's message: class of service, country and postal code, then the shipment's data.
    const QString message = QStringLiteral(
        "001840152382802[)>_1E01_1D961Z00004951_1DUPSN_1D06X610_1D159_1D1234567_1D1/1_1D_1DY_1D634 ALPHA DR_1D"
        "PITTSBURGH_1DPA_1E_04");
    const ZplRoundTrip trip = ZplThereAndBack("^XA^FO50,50^BD2,1,1^FH^FD" + message + "^FS^XZ");
    const auto* b = Only<BarcodeObject>(trip.First);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Symbology, Symbology::MaxiCode);
    EXPECT_EQ(b->Width, Um(209));
    EXPECT_EQ(b->Height, Um(201));
    EXPECT_LT(trip.First.Document->Setup.Width, Um(300));
    EXPECT_TRUE(trip.Code.Text.contains(QStringLiteral("^FO50,50^BD2,1,1^FH"))) << trip.Code.Text.toStdString();

    // Drawn at that size, its finder at the middle, and read back by an independent reader.
    const Picture p = Render(*trip.First.Document);
    int left = p.Width, top = p.Height, right = -1, bottom = -1;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x)
            if (p.Pixels[static_cast<size_t>(y) * p.Width + x] == 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_GE(left - Picture::Margin, 50);
    EXPECT_LE(right - Picture::Margin, 50 + 209);
    EXPECT_GE(top - Picture::Margin, 50);
    EXPECT_LE(bottom - Picture::Margin, 50 + 201);
    EXPECT_EQ(p.Pixels[static_cast<size_t>(Picture::Margin + 50 + 100) * p.Width + Picture::Margin + 50 + 104], 255)
        << "the finder's light centre";
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::MaxiCode);
    hints.setIsPure(true);
    hints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    const ZXing::ImageView view(p.Pixels.data() + static_cast<size_t>(top) * p.Width + left, right - left + 1,
                                bottom - top + 1, ZXing::ImageFormat::Lum, p.Width);
    const ZXing::Result read = ZXing::ReadBarcode(view, hints);
    ASSERT_TRUE(read.isValid());
    EXPECT_NE(read.text().find("PITTSBURGH"), std::string::npos) << read.text();
    EXPECT_NE(read.text().find("152382802"), std::string::npos) << read.text();
}
