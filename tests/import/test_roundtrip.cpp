#define ZX_USE_UTF8
#include "ImportSupport.h"

#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"
#include "rendering/GraphicRenderer.h"

#include "support/ReaderFormats.h"

#include <QTimeZone>

#include <ZXing/ReadBarcode.h>

#include <map>
#include <memory>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

PrintJob FixedClock()
{
    PrintJobSettings s;
    s.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(10, 30), QTimeZone::utc());
    return PrintJob(std::move(s));
}

// The compilers draw what a language has no command for with the renderer, as the program does.
const CompileOptions& Options()
{
    static const CompileOptions options{std::make_shared<TarelBarcode::Rendering::GraphicRenderer>()};
    return options;
}

// The text zxing-cpp reads from a barcode drawn by the renderer, or none.
std::optional<std::string> ReadBack(const BarcodeObject& barcode, const LabelDocument& document, int32_t dpi)
{
    const auto format = TarelBarcode::TestSupport::ReaderFormat(barcode.Symbology);
    if (!format) return std::nullopt;
    BarcodeObject flat = barcode;
    flat.Rotation = 0;
    const QString value = ValueResolver::Resolve(barcode.Source, document, FixedClock(), 0).Text;
    GraphicProblem problem = GraphicProblem::None;
    const auto graphic = TarelBarcode::Rendering::GraphicRenderer().Render(flat, document, value, dpi, problem);
    if (!graphic) return std::nullopt;
    const MonoBitmap& b = *graphic->Bitmap;
    const int quiet = 40;
    const int w = b.Width() + 2 * quiet;
    const int h = b.Height() + 2 * quiet;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Get(x, y)) pixels[static_cast<size_t>(y + quiet) * w + x + quiet] = 0;
    ZXing::DecodeHints hints;
    hints.setFormats(*format);
    hints.setTryHarder(true);
    const auto result = ZXing::ReadBarcode({pixels.data(), w, h, ZXing::ImageFormat::Lum}, hints);
    if (!result.isValid()) return std::nullopt;
    return result.text();
}

// Each readable barcode's text and how often it occurs.
std::map<std::string, int> ReadAll(const std::vector<const LabelObject*>& objects, const LabelDocument& document,
                                   int32_t dpi)
{
    std::map<std::string, int> texts;
    for (const LabelObject* o : objects)
        if (const auto* b = ObjectAs<BarcodeObject>(o)) {
            const auto text = ReadBack(*b, document, dpi);
            if (text)
                ++texts[*text];
            else if (TarelBarcode::TestSupport::ReaderFormat(b->Symbology))
                ADD_FAILURE() << b->Name.toStdString() << " does not read back";
        }
    return texts;
}

}  // namespace

TEST(RoundTrip, EveryStandardLabelCompilesBackToTheSameCode)
{
    // EPL2 text is always a bitmap font, so each text leaves its note; EPL2 font cells are read as
    // 203-dpi dots whatever the resolution, so only 203 dpi comes back to the same code.
    struct Case {
        const char* language;
        std::vector<int32_t> resolutions;
        std::optional<ImportCode> everyNote;
    };
    const Case cases[] = {
        {"zpl", {203, 300, 600}, std::nullopt},
        {"tspl", {203, 300, 600}, std::nullopt},
        {"epl", {203}, ImportCode::BitmapFontsScaled},
    };
    for (const Case& c : cases) {
        const IPrinterLanguage& language = *PrinterLanguages::Find(QString::fromLatin1(c.language));
        for (const int32_t dpi : c.resolutions) {
            for (const StandardLabel& standard : StandardLabels::All()) {
                const std::string name = standard.Id.toStdString() + " in " + c.language + " at " + std::to_string(dpi);
                LabelDocument original = StandardLabels::Create(standard);
                original.Printer.Dpi = dpi;
                const CompileResult first = JobCompiler::Compile(language, original, FixedClock(), Options());
                const ZplImportResult imported = LabelImporter::Import(first.Data, dpi, standard.Id);
                EXPECT_TRUE(imported.IsValid()) << name;
                EXPECT_EQ(imported.Document->Printer.LanguageId, language.Id()) << name;
                for (const ImportNote& note : imported.Notes)
                    EXPECT_EQ(note.Code, c.everyNote.value_or(ImportCode::ErrCrash))
                        << name << ": " << note.ToString().toStdString();
                const CompileResult second =
                    JobCompiler::Compile(language, *imported.Document, FixedClock(), Options());
                EXPECT_EQ(second.Data, first.Data) << name << "\n" << second.Text.toStdString();
            }
        }
    }
}

TEST(RoundTrip, ImportedZplBarcodesReadBackAsTheOriginals)
{
    const IPrinterLanguage& zpl = *PrinterLanguages::Find(QStringLiteral("zpl"));
    int read = 0;
    for (const StandardLabel& standard : StandardLabels::All()) {
        const LabelDocument original = StandardLabels::Create(standard);
        const CompileResult code = JobCompiler::Compile(zpl, original, FixedClock(), Options());
        const ZplImportResult imported = ZplImporter::Import(code.Data, 203, standard.Id);
        const auto expected = ReadAll(LabelLayout::PrintableObjects(original.Objects), original, 203);
        auto got = ReadAll(LabelLayout::PrintableObjects(imported.Document->Objects), *imported.Document, 203);
        // A sheet prints the label once a cell; each cell holds the same barcodes.
        for (const auto& [text, count] : expected) {
            ASSERT_TRUE(got.count(text)) << standard.Id.toStdString() << ": " << text;
            EXPECT_EQ(got[text] % count, 0) << standard.Id.toStdString() << ": " << text;
            got.erase(text);
            ++read;
        }
        EXPECT_TRUE(got.empty()) << standard.Id.toStdString() << ": " << (got.empty() ? "" : got.begin()->first);
    }
    EXPECT_GE(read, 20);
}

TEST(RoundTrip, ImportedCodeKeepsWhereEveryCommandStandsAndItsSize)
{
    // Every command stands where x and y differ and sizes fall between whole millimetres or
    // inches, so a value read from the wrong argument or rounded too early shows.
    struct Object {
        ObjectKind kind;
        int32_t x, y;  // dots
        int32_t w = -1, h = -1;  // dots, shapes and images only
    };
    struct Case {
        const char* language;
        std::vector<int32_t> resolutions;
        QByteArray code;
        std::vector<Object> objects;
        int32_t width = 0, height = 0;  // micrometres, 0 where the label is fitted to the objects
    };
    using K = ObjectKind;
    const Case cases[] = {
        {"zpl",
         {203, 300},
         "^XA^PW500^LL260\n^FO10,40^GE100,50,30^FS\n^FO20,70^GC60,3^FS\n^FO30,90^GB200,100,2^FS\n"
         "^FO45,150^GD100,60,2^FS\n^FO50,210^A0N,30,25^FDTexto^FS\n^FO60,230^BY2^BCN,20,N^FD12345^FS\n"
         "^FO300,30^BQN,2,4^FDQA,Hola^FS\n^FO410,50^GFA,8,8,1,FF00FF00FF00FF00^FS\n^FO420,100^FR^GB60,30,30^FS\n^XZ\n",
         {{K::Ellipse, 10, 40, 100, 50},
          {K::Ellipse, 20, 70, 60, 60},
          {K::Rectangle, 30, 90, 200, 100},
          {K::Line, 45, 210},  // leaning right, it starts at its foot
          {K::Text, 50, 210},
          {K::Barcode, 60, 230},
          {K::Barcode, 300, 39},  // a QR Code stands the ^BY height less one below its origin
          {K::Image, 410, 50, 8, 8},
          {K::Inverse, 420, 100, 60, 30}}},
        {"tspl",
         {203, 300},
         "SIZE 2.5,1.25\nGAP 0.12,0\nCLS\nTEXT 10,40,\"0\",0,12,12,\"Texto\"\n"
         "BARCODE 20,60,\"128\",50,0,0,2,4,\"12345\"\nQRCODE 250,30,M,4,A,0,\"Hola\"\nBOX 30,130,230,170,3\n"
         "CIRCLE 300,110,50,2\nELLIPSE 330,170,80,40,2\nBAR 40,185,250,5\nREVERSE 350,20,90,30\nPRINT 1\n",
         {{K::Text, 10, 40},
          {K::Barcode, 20, 60},
          {K::Barcode, 250, 30},
          {K::Rectangle, 30, 130, 200, 40},
          {K::Ellipse, 300, 110, 50, 50},
          {K::Ellipse, 330, 170, 80, 40},
          {K::Rectangle, 40, 185, 250, 5},
          {K::Inverse, 350, 20, 90, 30}},
         63500,
         31750},
        {"tspl",
         {203},
         "SIZE 50.5 mm,30.25 mm\nCLS\nBOX 15,25,115,85,2\nPRINT 1\n",
         {{K::Rectangle, 15, 25, 100, 60}},
         50500,
         30250},
        {"epl",
         {203},
         "N\nq609\nQ305,24\nA10,40,0,3,1,1,N,\"Texto\"\nB20,80,0,1,2,4,50,N,\"12345\"\nX40,150,2,240,230\n"
         "LO60,250,300,12\nP1\n",
         {{K::Text, 10, 40}, {K::Barcode, 20, 80}, {K::Rectangle, 40, 150, 200, 80}, {K::Rectangle, 60, 250, 300, 12}},
         UnitConverter::FromDots(609, 203),
         UnitConverter::FromDots(305, 203)},
    };
    for (const Case& c : cases) {
        const IPrinterLanguage& language = *PrinterLanguages::Find(QString::fromLatin1(c.language));
        for (const int32_t dpi : c.resolutions) {
            const std::string name = std::string(c.language) + " at " + std::to_string(dpi);
            const auto expect = [&](const LabelDocument& d, const char* pass) {
                SCOPED_TRACE(name + ", " + pass);
                if (c.width > 0) {
                    EXPECT_EQ(d.Setup.Width, c.width);
                    EXPECT_EQ(d.Setup.Height, c.height);
                }
                ASSERT_EQ(d.Objects.size(), c.objects.size());
                for (size_t i = 0; i < c.objects.size(); ++i) {
                    const Object& e = c.objects[i];
                    const LabelObject& o = *d.Objects[i];
                    SCOPED_TRACE(o.Name.toStdString());
                    EXPECT_EQ(o.Kind(), e.kind);
                    EXPECT_EQ(o.X, Um(e.x, dpi));
                    EXPECT_EQ(o.Y, Um(e.y, dpi));
                    if (e.w >= 0) {
                        EXPECT_EQ(o.Width, Um(e.w, dpi));
                        EXPECT_EQ(o.Height, Um(e.h, dpi));
                    }
                }
            };
            const ZplImportResult first = LabelImporter::Import(c.code, dpi, QStringLiteral("Prueba"));
            ASSERT_TRUE(first.Document) << name;
            expect(*first.Document, "imported");
            const CompileResult code = JobCompiler::Compile(language, *first.Document, FixedClock(), Options());
            const ZplImportResult second = LabelImporter::Import(code.Data, dpi, QStringLiteral("Prueba"));
            ASSERT_TRUE(second.Document) << name;
            expect(*second.Document, "compiled back and imported again");
        }
    }
}

TEST(RoundTrip, SymbolOptionsComeBackAsWritten)
{
    // Imported and compiled back, each holds what its code said.
    struct Case {
        const char* language;
        QByteArray code;
        QString written;  // in the code compiled back
        std::optional<std::string> read;  // what the barcode reads
    };
    const Case cases[] = {
        {"tspl", "SIZE 2.5,1.25\nCLS\nDMATRIX 20,20,160,120,x6,\"TAREL\"\nPRINT 1\n", "DMATRIX 20,20,160,120,x6,",
         "TAREL"},
        {"tspl", "SIZE 2.5,1.25\nCLS\nDMATRIX 20,20,200,200,x5,16,16,\"TAREL\"\nPRINT 1\n",
         "DMATRIX 20,20,200,200,x5,16,16,", "TAREL"},
        {"epl", "N\nq609\nQ305,24\nB20,80,0,2,3,7,50,N,\"12345678\"\nP1\n", "B20,80,0,2,3,7,50,N,", "12345678"},
        {"tspl", "SIZE 2.5,1.25\nCLS\nBARCODE 20,20,\"128\",80,2,0,2,4,\"ABC\"\nPRINT 1\n",
         "BARCODE 20,20,\"128\",80,2,0,2,4,", "ABC"},
        // ^B9 takes the UPC-A body's ten digits and prints the UPC-E they shorten to.
        {"zpl", "^XA^FO20,20^BY2^B9N,60,Y,N^FD1234500006^FS^XZ", "^FD1234500006^FS", "01234565"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const IPrinterLanguage& language = *PrinterLanguages::Find(QString::fromLatin1(c.language));
        const ZplImportResult imported = LabelImporter::Import(c.code, 203, QStringLiteral("Prueba"));
        ASSERT_TRUE(imported.IsValid());
        const CompileResult code = JobCompiler::Compile(language, *imported.Document, FixedClock(), Options());
        EXPECT_TRUE(code.Text.contains(c.written)) << code.Text.toStdString();
        const ZplImportResult again = LabelImporter::Import(code.Data, 203, QStringLiteral("Prueba"));
        ASSERT_TRUE(again.IsValid());
        const auto* first = Only<BarcodeObject>(imported);
        const auto* second = Only<BarcodeObject>(again);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(second->X, first->X);
        EXPECT_EQ(second->Y, first->Y);
        EXPECT_EQ(second->Width, first->Width);
        EXPECT_EQ(second->Height, first->Height);
        EXPECT_EQ(second->WideToNarrowRatio, first->WideToNarrowRatio);
        EXPECT_EQ(FixedOf(second), FixedOf(first));
        if (c.read) {
            EXPECT_EQ(ReadBack(*first, *imported.Document, 203), c.read);
            EXPECT_EQ(ReadBack(*second, *again.Document, 203), c.read);
        }
    }
}

TEST(RoundTrip, TextWidthsComeBackApartFromTheirHeights)
{
    // Font 0 takes any width from 10 dots whatever its height, a bitmap font 1 to 10 times its
    // cell each way, EPL2 its two multipliers apart; past its cells a bitmap font prints at 10 times.
    struct Case {
        const char* name;
        const char* language;
        QByteArray code;
        QString written;  // in the code compiled back
        std::optional<ImportCode> note;
    };
    const auto zpl = [](const char* font) { return "^XA^PW800^LL400^FO40,40" + QByteArray(font) + "^FDHEH^FS^XZ"; };
    const Case cases[] = {
        {"font 0 a third as wide as high", "zpl", zpl("^A0N,60,20"), "^A0N,60,20", std::nullopt},
        {"font 0 at 30 in 100", "zpl", zpl("^A0N,100,30"), "^A0N,100,30", std::nullopt},
        {"font 0 three times as wide as high", "zpl", zpl("^A0N,30,90"), "^A0N,30,90", std::nullopt},
        {"font 0 past 90 dots wide", "zpl", zpl("^A0N,169,209"), "^A0N,169,209", std::nullopt},
        {"font A three cells high, two wide", "zpl", zpl("^AAN,27,10"), "^AAN,27,10", std::nullopt},
        {"font D four cells high, two wide", "zpl", zpl("^ADN,72,20"), "^ADN,72,20", std::nullopt},
        {"font A past ten cells", "zpl", zpl("^AAN,120,60"), "^AAN,90,50", ImportCode::TextSizeApproximated},
        {"EPL2 three times as high as wide", "epl", "N\nq609\nQ305,24\nA50,50,0,1,1,3,N,\"HEH\"\nP1\n",
         "A50,50,0,1,1,3,N,\"HEH\"", ImportCode::BitmapFontsScaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IPrinterLanguage& language = *PrinterLanguages::Find(QString::fromLatin1(c.language));
        const ZplImportResult imported = LabelImporter::Import(c.code, 203, QStringLiteral("Prueba"));
        ASSERT_TRUE(imported.IsValid());
        for (const ImportNote& note : imported.Notes)
            EXPECT_EQ(note.Code, c.note.value_or(ImportCode::ErrCrash)) << note.ToString().toStdString();
        if (c.note) {
            EXPECT_TRUE(NoteOf(imported, *c.note));
        }
        const CompileResult code = JobCompiler::Compile(language, *imported.Document, FixedClock(), Options());
        EXPECT_TRUE(code.Text.contains(c.written)) << code.Text.toStdString();
        EXPECT_TRUE(code.Warnings.empty()) << code.Text.toStdString();
    }
}
