#define ZX_USE_UTF8
#include "ImportSupport.h"

#include "core/barcodes/BarcodeLayout.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"

#include "support/ReaderFormats.h"

#include <QRegularExpression>

#include <ZXing/ReadBarcode.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

int Dots(int32_t micrometres)
{
    return UnitConverter::ToDots(micrometres, 203);
}

// The bars of the first barcode, turned as they print, in dots.
BarcodeLayout::DotBox BarsOf(const ZplImportResult& r)
{
    const BarcodeObject* b = nullptr;
    for (const auto& o : r.Document->Objects)
        if (!b) b = ObjectAs<BarcodeObject>(o.get());
    const auto orientation = b ? LabelLayout::ToOrientation(b->Rotation) : std::nullopt;
    const auto box = orientation ? BarcodeLayout::BarsBox(*b, FixedOf(b), 203, *orientation) : std::nullopt;
    EXPECT_TRUE(box);
    return box.value_or(BarcodeLayout::DotBox{});
}

// What zxing-cpp reads from the barcode as the renderer draws it, unturned.
std::optional<std::string> Decoded(const ZplImportResult& r)
{
    for (const auto& o : r.Document->Objects) {
        const auto* barcode = ObjectAs<BarcodeObject>(o.get());
        if (!barcode) continue;
        BarcodeObject flat = *barcode;
        flat.Rotation = 0;
        flat.Anchor = AnchorPoint::TopLeft;
        GraphicProblem problem = GraphicProblem::None;
        const auto graphic = TarelBarcode::Rendering::GraphicRenderer().Render(
            flat, *r.Document, ValueResolver::Resolve(flat.Source, *r.Document, FixedJob(), 0).Text, 203, problem);
        const auto format = TarelBarcode::TestSupport::ReaderFormat(flat.Symbology);
        if (!graphic || !format) return std::nullopt;
        const MonoBitmap& bitmap = *graphic->Bitmap;
        const int quiet = 40, w = bitmap.Width() + 2 * quiet, h = bitmap.Height() + 2 * quiet;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                if (bitmap.Get(x, y)) pixels[static_cast<size_t>(y + quiet) * w + x + quiet] = 0;
        ZXing::DecodeHints hints;
        hints.setFormats(*format);
        hints.setTryHarder(true);
        const auto result = ZXing::ReadBarcode({pixels.data(), w, h, ZXing::ImageFormat::Lum}, hints);
        if (result.isValid()) return result.text();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

TEST(ZplPlacement, ALabelWithoutItsLengthHoldsEveryObjectWhole)
{
    // Sized from the objects as drawn: turned, lines with both ends, so the compile cuts nothing.
    struct Case {
        const char* name;
        QString fields;
        QString written;  // in the code compiled back
        std::optional<std::string> read = std::nullopt;  // what its barcode reads
    };
    const Case cases[] = {
        {"a rule and an upright bar", "^FO50,50^GB300,3,3^FS^FO50,100^GB5,200,5^FS", "^GB5,200,5^FS"},
        {"a falling diagonal", "^FO20,20^GD160,160,4,B,L^FS", "^GD160,160,4,B,L^FS"},
        {"a falling diagonal with a backslash", "^FO20,20^GD160,160,4,B,\\^FS", "^GD160,160,4,B,L^FS"},
        {"a rising diagonal", "^FO20,20^GD160,160,4,B,R^FS", "^GD160,160,4,B,R^FS"},
        {"a text turned at the foot", "^FO20,20^GB100,3,3^FS^FO20,40^A0R,40,40^FDTURNED TEXT", "^A0R,40,40"},
        {"a barcode read from the bottom", "^FO20,20^BY2^BCB,80,Y,N,N^FDBOTTOM^FS", "^BCB,80,Y,N", "BOTTOM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplRoundTrip trip = ZplThereAndBack(QStringLiteral("^XA") + c.fields + QStringLiteral("^FS^XZ"));
        EXPECT_TRUE(trip.Code.Text.contains(c.written)) << trip.Code.Text.toStdString();
        EXPECT_EQ(Decoded(trip.First), c.read);
        EXPECT_EQ(Decoded(trip.Second), c.read);
        const LabelDocument& d = *trip.First.Document;
        for (const auto& o : d.Objects) {
            const Box box = LabelLayout::Bounds(*o);
            EXPECT_LE(box.Right(), d.Setup.Width) << o->Name.toStdString();
            EXPECT_LE(box.Bottom(), d.Setup.Height) << o->Name.toStdString();
        }
    }
    // A diagonal's angle is kept in whole degrees: it comes back within a dot or two, whole.
    const ZplImportResult r = Zpl(QStringLiteral("^XA^FO20,20^GD200,100,4,B,L^FS^XZ"));
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), *r.Document,
                                                    FixedJob(), RendererOptions());
    EXPECT_TRUE(code.Text.contains(QStringLiteral("^FO20,20^GD200,10"))) << code.Text.toStdString();
}

TEST(ZplPlacement, ABarcodesOriginStandsOnItsBarsWhereverItsInterpretationLineIs)
{
    // ^FO is the bars' top left corner and ^FT their foot at the symbol's start, both turned with
    // the field; the interpretation line lies outside the bars, on the side the turn gives it.
    struct Case {
        const char* field;
        int left, top, width, height;  // of the bars, dots
    };
    const Case cases[] = {
        {"^FT200,100^BY2^BCR,100,Y,N,N^FDROT-R", 200, 100, 100, -1},
        {"^FT200,350^BY2^B3R,N,80,Y,N^FDR39", 200, 350, 80, -1},
        {"^FT400,300^BY2^BCI,100,Y,N,N^FDROT-I", -400, 300, -1, 100},
        {"^FT400,300^BY2^BCB,100,Y,N,N^FDROT-B", 300, -300, 100, -1},
        {"^FT100,300^BY2^BCN,100,Y,N,N^FDROT-N", 100, 200, -1, 100},
        {"^FT100,300^BY2^BCN,100,Y,Y,N^FDABOVE", 100, 200, -1, 100},
        {"^FO200,100^BY2^BCR,100,Y,N,N^FDROT-R", 200, 100, 100, -1},
        {"^FO200,100^BY2^BCI,100,Y,N,N^FDROT-I", 200, 100, -1, 100},
        {"^FO200,100^BY2^BCB,100,Y,N,N^FDROT-B", 200, 100, 100, -1},
        {"^FO200,100^BY2^BCN,100,Y,Y,N^FDABOVE", 200, 100, -1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ZplRoundTrip trip =
            ZplThereAndBack(QStringLiteral("^XA^PW812^LL812") + c.field + QStringLiteral("^FS^XZ"));
        const QString data = QString::fromLatin1(c.field).section(QStringLiteral("^FD"), 1);
        EXPECT_EQ(Decoded(trip.First), data.toStdString());
        EXPECT_EQ(Decoded(trip.Second), data.toStdString());
        // Compiled back, the field starts where the printer puts the bars.
        const auto imported = BarsOf(trip.First);
        EXPECT_TRUE(trip.Code.Text.contains(QStringLiteral("^FO%1,%2^BY").arg(imported.X).arg(imported.Y)))
            << trip.Code.Text.toStdString();
        for (const ZplImportResult* r : {&trip.First, &trip.Second}) {
            const auto bars = BarsOf(*r);
            // A negative place names the far edge: the bars end there.
            EXPECT_EQ(c.left >= 0 ? bars.X : -(bars.X + bars.Width), c.left);
            EXPECT_EQ(c.top >= 0 ? bars.Y : -(bars.Y + bars.Height), c.top);
            if (c.width > 0) {
                EXPECT_EQ(bars.Width, c.width);
            }
            if (c.height > 0) {
                EXPECT_EQ(bars.Height, c.height);
            }
        }
    }
}

TEST(ZplPlacement, OurTurnedBarcodesWithTheirTextStartOnTheBarsTheyPreview)
{
    // The field's origin is where the preview draws the bars, the text left out.
    const struct {
        int32_t rotation;
        AnchorPoint anchor;
    } turns[] = {{90, AnchorPoint::TopLeft}, {180, AnchorPoint::TopLeft}, {270, AnchorPoint::MiddleCenter}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.rotation);
        LabelDocument d;
        d.Printer.LanguageId = QStringLiteral("zpl");
        d.Printer.Dpi = 203;
        d.Setup.Width = Um(800);
        d.Setup.Height = Um(800);
        auto b = std::make_unique<BarcodeObject>();
        b->Name = QStringLiteral("Código1");
        b->Symbology = Symbology::Code128;
        b->X = Um(400);
        b->Y = Um(400);
        b->XDimension = Um(2);
        b->BarHeight = Um(100);
        b->Rotation = turn.rotation;
        b->Anchor = turn.anchor;
        b->Source = ValueSource::Fixed(QStringLiteral("TURNED"));
        const auto orientation = *LabelLayout::ToOrientation(turn.rotation);
        const auto bars = *BarcodeLayout::BarsBox(*b, QStringLiteral("TURNED"), 203, orientation);
        const auto drawing = *BarcodeLayout::DrawingBox(*b, QStringLiteral("TURNED"), 203, orientation);
        EXPECT_TRUE(bars.X != drawing.X || bars.Y != drawing.Y || turn.rotation == 270);
        d.Objects.emplace_back(std::move(b));
        const CompileResult code =
            JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), d, FixedJob(), RendererOptions());
        EXPECT_TRUE(code.Text.contains(QStringLiteral("^FO%1,%2^").arg(bars.X).arg(bars.Y))) << code.Text.toStdString();
        const ZplImportResult back = ZplImporter::Import(code.Data, 203, QStringLiteral("Prueba"));
        const auto again = BarsOf(back);
        EXPECT_EQ(again.X, bars.X);
        EXPECT_EQ(again.Y, bars.Y);
        EXPECT_EQ(Decoded(back), "TURNED") << code.Text.toStdString();
    }
}

TEST(ZplPlacement, AQrCodeAlwaysPrintsUpright)
{
    // Neither its own orientation nor ^FW turns a QR Code.
    for (const char* code : {"^FO100,100^BQR,2,5^FDQA,Hello", "^FWB^FO100,100^BQ,2,5^FDQA,Hello"}) {
        SCOPED_TRACE(code);
        const ZplRoundTrip trip = ZplThereAndBack(QStringLiteral("^XA") + code + QStringLiteral("^FS^XZ"));
        const auto* b = Only<BarcodeObject>(trip.First);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Rotation, 0);
        EXPECT_EQ(FixedOf(b), QStringLiteral("Hello"));
        EXPECT_TRUE(trip.Code.Text.contains(QStringLiteral("^BQN,2,5"))) << trip.Code.Text.toStdString();
        EXPECT_FALSE(trip.Code.Text.contains(QStringLiteral("^GF"))) << trip.Code.Text.toStdString();
        EXPECT_EQ(Decoded(trip.First), "Hello");
        EXPECT_EQ(Decoded(trip.Second), "Hello");
    }
}

TEST(ZplPlacement, TurnedTypesetTextStandsOnItsBaseline)
{
    // ^FT is the start of the baseline of the last line a block can hold, turned with the field:
    // R has the letters' tops to the right of it, B to the left. At 40 dots the baseline lies 30
    // dots below the line's top.
    struct Case {
        const char* field;
        int left, top, width, height;  // of the turned box, dots
    };
    const Case cases[] = {
        {"^FT100,100^A0R,40,40^FB300,1^FDTURNED", 100 - 10, 100, 40, 300},
        {"^FT100,500^A0B,40,40^FB300,1^FDTURNED", 100 - 30, 500 - 300, 40, 300},
        {"^FT500,100^A0I,40,40^FB300,1^FDTURNED", 500 - 300, 100 - 10, 300, 40},
        {"^FT100,100^A0R,40,40^FB300,2,10^FDTURNED", 100 - 10, 100, 90, 300},
        {"^FT500,300^A0B,40,40^FB300,2,10^FDTURNED", 500 - 80, 0, 90, 300},
        {"^FT500,400^A0I,40,40^FB300,2,10^FDTURNED", 500 - 300, 400 - 10, 300, 90},
        {"^FWB^FT839,350^A0,,42^FB348,2,10,L^FDDHL eCommerce UK", 839 - 84, 2, 94, 348},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ZplRoundTrip trip =
            ZplThereAndBack(QStringLiteral("^XA^PW900^LL800") + c.field + QStringLiteral("^FS^XZ"));
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        const Box box = LabelLayout::Bounds(*t);
        EXPECT_EQ(Dots(box.X), c.left);
        EXPECT_EQ(Dots(box.Y), c.top);
        EXPECT_EQ(Dots(box.Width), c.width);
        EXPECT_EQ(Dots(box.Height), c.height);
    }
}

TEST(ZplPlacement, WrittenOriginsStayWithinWhatThePrinterTakes)
{
    // ^FO and ^FT take 0 to 32,000; a turned text mostly above the label keeps its baseline on it.
    const ZplRoundTrip trip = ZplThereAndBack("^XA^PW400^LL300^FT30,30^A0B,,28^FR^FDGOGREEN^FS^XZ");
    EXPECT_TRUE(trip.Code.Text.contains(QStringLiteral("^FT30,30^A0B,28,28"))) << trip.Code.Text.toStdString();
    const QRegularExpression origin(QStringLiteral("\\^F[OT](-?\\d+),(-?\\d+)"));
    for (auto it = origin.globalMatch(trip.Code.Text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (const int i : {1, 2}) {
            EXPECT_GE(m.captured(i).toInt(), 0) << m.captured(0).toStdString();
            EXPECT_LE(m.captured(i).toInt(), 32000) << m.captured(0).toStdString();
        }
    }
    // A diagonal's box runs from 3 dots, however thick its line.
    const ZplImportResult diagonal = Zpl("^XA^PW400^LL300^FO40,40^GD115,120,120,W,L^FS^XZ");
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), *diagonal.Document,
                                                    FixedJob(), RendererOptions());
    EXPECT_TRUE(code.Text.contains(QStringLiteral("^FO40,40^GD115,"))) << code.Text.toStdString();
}

TEST(ZplPlacement, APdf417WithoutColumnsOrRowsTakesTwoRowsToAColumn)
{
    // Written back with the columns the printer lays out, so every reader draws that shape.
    for (const QString& data :
         {QStringLiteral("TAREL"), QString(60, u'7'), QStringLiteral("Lote 2026-12 / 0042 ").repeated(6)}) {
        SCOPED_TRACE(data.toStdString());
        const ZplRoundTrip trip = ZplThereAndBack(QStringLiteral("^XA^PW812^LL1218^FO40,40^BY2^B7N,4,3,,,N^FD") + data
                                                  + QStringLiteral("^FS^XZ"));
        const int start = int(trip.Code.Text.indexOf(QStringLiteral("^B7N,")));
        ASSERT_GE(start, 0) << trip.Code.Text.toStdString();
        // height, security level, columns, rows, truncation
        const QStringList shape = trip.Code.Text.mid(start + 5).section(u'^', 0, 0).split(u',');
        ASSERT_EQ(shape.size(), 5) << trip.Code.Text.toStdString();
        const int columns = shape[2].toInt(), rows = shape[3].toInt();
        // As the printer lays out 72 codewords in 6 columns of 12 rows, as near as the data allows.
        EXPECT_LE(std::abs(rows - 2 * columns), 2) << columns << " columns, " << rows << " rows";
        EXPECT_GE(rows, columns);
        EXPECT_EQ(Decoded(trip.First), data.toStdString());
        EXPECT_EQ(Decoded(trip.Second), data.toStdString());
    }
}
