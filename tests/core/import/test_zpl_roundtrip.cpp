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

TEST(ZplRoundTrip, EveryStandardLabelCompilesBackToTheSameCode)
{
    const IPrinterLanguage& zpl = *PrinterLanguages::Find(QStringLiteral("zpl"));
    for (const int32_t dpi : {203, 300, 600}) {
        for (const StandardLabel& standard : StandardLabels::All()) {
            const std::string name = standard.Id.toStdString() + " at " + std::to_string(dpi);
            LabelDocument original = StandardLabels::Create(standard);
            original.Printer.Dpi = dpi;
            const CompileResult first = JobCompiler::Compile(zpl, original, FixedClock());
            const ZplImportResult imported = ZplImporter::Import(first.Data, dpi, standard.Id);
            EXPECT_TRUE(imported.IsValid()) << name;
            EXPECT_TRUE(imported.Notes.empty()) << name << ": " << imported.ToString().toStdString();
            const CompileResult second = JobCompiler::Compile(zpl, *imported.Document, FixedClock());
            EXPECT_EQ(second.Text, first.Text) << name;
        }
    }
}

TEST(ZplRoundTrip, ImportedBarcodesReadBackAsTheOriginals)
{
    const IPrinterLanguage& zpl = *PrinterLanguages::Find(QStringLiteral("zpl"));
    int read = 0;
    for (const StandardLabel& standard : StandardLabels::All()) {
        const LabelDocument original = StandardLabels::Create(standard);
        const CompileResult code = JobCompiler::Compile(zpl, original, FixedClock());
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
