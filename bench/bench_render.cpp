/*
 * Times how long label objects take to become printer bitmaps, each row working on its own copy of
 * a label document. The warm rows keep one renderer for the whole run, while the cold and
 * first-render rows build a new one in every iteration, so the gap between them shows what reuse
 * saves. A synthetic photo gets its own row, with a plain decode beside it as a floor. main
 * registers the rows, writes ZPL files if an environment variable names a folder, and only then
 * runs the benchmarks.
 */
#include "BenchLabels.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelLayout.h"
#include "rendering/GraphicRenderer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

using namespace TarelBarcode;

namespace {

// The value passed to the renderer for an object: a text's or barcode's own fixed value, or
// nothing for other kinds, such as an image.
std::optional<QString> FixedValue(const Core::LabelObject& object)
{
    if (const auto* t = Core::ObjectAs<Core::TextObject>(&object)) return t->Source.FixedValue;
    if (const auto* b = Core::ObjectAs<Core::BarcodeObject>(&object)) return b->Source.FixedValue;
    return std::nullopt;
}

// Every printable object of the label drawn into its monochrome bitmap.
void RenderLabel(benchmark::State& state, Core::LabelDocument doc, int32_t dpi)
{
    // Built outside the loop, so what it keeps from the first pass serves the later ones.
    const Rendering::GraphicRenderer renderer;
    // The list holds pointers that are drawn again in each iteration, so doc has to stay alive and
    // unchanged until the loop ends.
    const auto objects = Core::LabelLayout::PrintableObjects(doc.Objects);
    int64_t dots = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter gives the dots of one label however many iterations
        // the library runs.
        dots = 0;
        for (const auto* object : objects) {
            Core::GraphicProblem problem = Core::GraphicProblem::None;
            auto graphic = renderer.Render(*object, doc, FixedValue(*object), dpi, problem);
            // Widened before multiplying, so the product is 64-bit. An object that yields no
            // graphic adds nothing.
            if (graphic) dots += static_cast<int64_t>(graphic->Bitmap->Width()) * graphic->Bitmap->Height();
            benchmark::DoNotOptimize(graphic);
        }
    }
    state.counters["dots"] = static_cast<double>(dots);
}

// A 1000 by 1000 photograph-like JPEG (smooth shading, edges and grain) embedded in a
// 50 by 50 mm image object.
Core::LabelDocument PhotoLabel()
{
    QImage photo(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // Repeatable noise from -11 to 11. The remainder is unsigned, so it becomes int before
            // 11 is taken off, or small values would wrap. At x=1, y=0: 7919 % 23 = 7, giving -4.
            const int grain = static_cast<int>((x * 7919u + y * 104729u) % 23) - 11;
            // Runs from 38 to 218, so v stays within 27 to 229 once grain is added. At x=0, y=0
            // the shade is 128 and the grain -11, so v is 117 and the pixel (117, 137, 138).
            const double shade = 128 + 90 * std::sin(x / 90.0) * std::cos(y / 130.0);
            const int v = std::clamp(static_cast<int>(shade) + grain, 0, 255);
            line[x] = qRgb(v, std::clamp(v + 20, 0, 255), std::clamp(255 - v, 0, 255));
        }
    }
    {
        // The enclosing block destroys the painter, which ends painting before the image is
        // encoded.
        QPainter painter(&photo);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPoint(600, 400), 180, 120);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 90);

    Core::LabelDocument doc;
    Core::EmbeddedResource resource;
    resource.FileName = QStringLiteral("foto.jpg");
    resource.MediaType = QStringLiteral("image/jpeg");
    resource.Data = bytes;
    auto image = std::make_unique<Core::ImageObject>();
    // Links the object to its picture by id, read before the resource is moved into the document.
    image->ResourceId = resource.Id;
    // Thousandths of a millimetre. At 203 dpi, 50 mm is about 400 dots, so the 1000 pixels a side
    // are scaled down.
    image->Width = 50000;
    image->Height = 50000;
    doc.Resources.push_back(std::move(resource));
    doc.Objects.push_back(std::move(image));
    return doc;
}

// What a user meets first: a fresh renderer, so the picture is decoded, scaled and dithered.
void FirstRender(benchmark::State& state, Core::LabelDocument doc, int32_t dpi)
{
    const auto objects = Core::LabelLayout::PrintableObjects(doc.Objects);
    for (auto _ : state) {
        // Made inside the timed loop, so its construction and destruction count too.
        const Rendering::GraphicRenderer renderer;
        for (const auto* object : objects) {
            Core::GraphicProblem problem = Core::GraphicProblem::None;
            auto graphic = renderer.Render(*object, doc, std::nullopt, dpi, problem);
            if (!graphic) state.SkipWithError("the photo did not render");
            benchmark::DoNotOptimize(graphic);
        }
    }
}

// A reference for the photo's first render: its JPEG decoded by Qt, nothing else.
void PhotoDecode(benchmark::State& state, Core::LabelDocument doc)
{
    const QByteArray bytes = doc.Resources.front().Data;
    for (auto _ : state) {
        QImage image;
        image.loadFromData(bytes);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The same with a fresh renderer each time, so no text or picture is found drawn before.
void ColdRender(benchmark::State& state, Core::LabelDocument doc, int32_t dpi)
{
    const auto objects = Core::LabelLayout::PrintableObjects(doc.Objects);
    for (auto _ : state) {
        const Rendering::GraphicRenderer renderer;
        for (const auto* object : objects) {
            Core::GraphicProblem problem = Core::GraphicProblem::None;
            auto graphic = renderer.Render(*object, doc, FixedValue(*object), dpi, problem);
            benchmark::DoNotOptimize(graphic);
        }
    }
}

// The label's ZPL, written for the render rows' peer (scripts/bench-zpl-peer) with its size in
// millimetres, so that it draws the same label from the same code the printer gets.
void WriteZpl(const QString& folder, const std::string& row, const Core::LabelDocument& doc)
{
    Core::PrintJobSettings settings;
    // A fixed moment, so the output does not depend on when the benchmark runs.
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    const Core::CompileResult result = Core::JobCompiler::Compile(*zpl, doc, Core::PrintJob(settings), options);
    QString name = QString::fromStdString(row);
    // Slashes would be read as folders: "render/cold/203/std/ship-4x6" becomes
    // "render~cold~203~std~ship-4x6.zpl".
    name.replace(u'/', u'~');
    QFile file(QDir(folder).filePath(name + QStringLiteral(".zpl")));
    if (!file.open(QIODevice::WriteOnly)) return;
    // A header line ahead of the ZPL, which a reader must take off first: a 50 by 30 mm label at
    // 203 dpi gives "50 30 203".
    const QByteArray size = QByteArray::number(doc.Setup.Width / 1000.0) + ' '
        + QByteArray::number(doc.Setup.Height / 1000.0) + ' ' + QByteArray::number(doc.Printer.Dpi) + '\n';
    file.write(size + result.Data);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts need it
    for (auto& [name, doc] : Bench::AllLabels()) {
        for (int32_t dpi : {203, 300}) {
            // The arguments are copied into the registered row, so it can run after this loop's
            // doc is gone.
            auto* b = benchmark::RegisterBenchmark(("render/" + std::to_string(dpi) + "/" + name).c_str(), RenderLabel,
                                                   doc, dpi);
            b->Unit(benchmark::kMillisecond);
            if (name == "text_and_barcode" && dpi == 203)
                b->Name("render/203/text_and_barcode_4x6in (target_ms_max=10)");
        }
    }
    // Labels drawn afresh, beside their render/203 figure above, where every text is a copy.
    for (auto& [name, doc] : Bench::AllLabels())
        if (name == "std/ship-4x6" || name == "std/pharma-50x30")
            benchmark::RegisterBenchmark(("render/cold/203/" + name).c_str(), ColdRender, doc, 203)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render/203/text_4x6", RenderLabel, Bench::TextHeavyLabel(), 203)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render/cold/203/text_4x6", ColdRender, Bench::TextHeavyLabel(), 203)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render/first/photo_1000x1000_203dpi (target_ms_max=15)", FirstRender, PhotoLabel(),
                                 203)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render/first/photo_decode_floor", PhotoDecode, PhotoLabel())
        ->Unit(benchmark::kMillisecond);
    // The first renders are held to another renderer drawing the same labels from their ZPL.
    if (const QString folder = qEnvironmentVariable("TAREL_BENCH_ZPL_DIR"); !folder.isEmpty()) {
        for (const auto& [name, doc] : Bench::AllLabels())
            if (name == "std/ship-4x6" || name == "std/pharma-50x30") WriteZpl(folder, "render/cold/203/" + name, doc);
        // The row's name without its target suffix.
        WriteZpl(folder, "render/first/photo_1000x1000_203dpi", PhotoLabel());
    }
    // Takes the benchmark flags left after Qt has removed its own from argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
