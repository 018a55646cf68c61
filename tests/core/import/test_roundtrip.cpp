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
