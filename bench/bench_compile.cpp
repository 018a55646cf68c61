#include "BenchLabels.h"

#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "import/LabelImporter.h"
#include "rendering/GraphicRenderer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <sys/resource.h>

#include <vector>

using namespace TarelBarcode;

namespace {

// The renderer every compile here may use for its graphics.
Core::CompileOptions Options()
{
    static const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    return options;
}

Core::PrintJob FixedJob()
{
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    return Core::PrintJob(settings);
}

// A fixed 1632 x 1224 (2 megapixel) photo-like JPEG: soft gradients, shapes and fine grain.
QByteArray Photo()
{
    QImage photo(1632, 1224, QImage::Format_RGB32);
    QRadialGradient sky(QPointF(500, 300), 1400);
    sky.setColorAt(0, QColor(250, 240, 220));
    sky.setColorAt(1, QColor(40, 60, 110));
    QPainter painter(&photo);
    painter.fillRect(photo.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor((i * 53) % 256, (i * 97) % 256, (i * 31) % 256, 160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF((i * 389) % 1632, (i * 211) % 1224), 40 + (i * 7) % 160, 30 + (i * 11) % 120);
    }
    painter.end();
    uint32_t seed = 12345;
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                           std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 85);
    return buffer.data();
}

// A 4 x 3 in product label: the photo embedded, 2.5 x 2 in, Floyd-Steinberg dithered, with a
// name, and a code that a record job takes from its data.
Core::LabelDocument PhotoLabel()
{
    static const QByteArray photo = Photo();
    Core::LabelDocument doc;
    doc.Setup.Width = 101600;
    doc.Setup.Height = 76200;
    Core::EmbeddedResource picture;
    picture.FileName = QStringLiteral("foto.jpg");
    picture.MediaType = QStringLiteral("image/jpeg");
    picture.Data = photo;
    auto image = std::make_unique<Core::ImageObject>();
    image->ResourceId = picture.Id;
    image->X = 3000;
    image->Y = 3000;
    image->Width = 63500;
    image->Height = 50800;
    image->Dithering = Core::DitheringMode::FloydSteinberg;
    doc.Resources.push_back(std::move(picture));
    doc.Objects.push_back(std::move(image));
    for (int i = 0; i < 2; ++i) {
        auto text = std::make_unique<Core::TextObject>();
        text->Name = QStringLiteral("Texto%1").arg(i);
        text->Source =
            Core::ValueSource::Fixed(i == 0 ? QStringLiteral("Manzana roja") : QStringLiteral("TAREL100000"));
        text->X = 3000 + i * 50000;
        text->Y = 60000;
        text->Width = 45000;
        text->Height = 6000;
        doc.Objects.push_back(std::move(text));
    }
    return doc;
}

// The photo label once its graphic is cached (the first compile, made before timing, fills it).
void PhotoCompile(benchmark::State& state)
{
    const Core::LabelDocument doc = PhotoLabel();
    const Core::PrintJob job = FixedJob();
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    const Core::CompileOptions options = Options();
    zpl->Compile(doc, job, options);
    for (auto _ : state) {
        auto result = zpl->Compile(doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
}

// The photo label with a renderer of its own each time: decoding, scaling and dithering included.
void PhotoCompileFirst(benchmark::State& state)
{
    const Core::LabelDocument doc = PhotoLabel();
    const Core::PrintJob job = FixedJob();
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    for (auto _ : state) {
        const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
        auto result = zpl->Compile(doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
}

// A label whose texts are drawn, with a renderer of its own each time.
void TextCompileFirst(benchmark::State& state, const Core::IPrinterLanguage* language, Core::LabelDocument doc)
{
    const Core::PrintJob job = FixedJob();
    for (auto _ : state) {
        const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
        auto result = Core::JobCompiler::Compile(*language, doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
}

// One label compiled into one language; labels per second.
void CompileLabel(benchmark::State& state, const Core::IPrinterLanguage* language, Core::LabelDocument doc)
{
    const Core::PrintJob job = FixedJob();
    const Core::CompileOptions options = Options();
    for (auto _ : state) {
        auto result = language->Compile(doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations());
}

void RecordJobIn(benchmark::State& state, const Core::IPrinterLanguage* language, Core::LabelDocument doc);

void SheetPageIn(benchmark::State& state, const Core::IPrinterLanguage* language, Core::LabelDocument doc);

// The 2.625 x 1 in address label of the letter sheets, on a roll of its own.
Core::LabelDocument AddressLabel()
{
    Core::LabelDocument doc = Core::StandardLabels::Create(*Core::StandardLabels::Find(QStringLiteral("letter-30")));
    doc.Setup = Core::LabelSetup{};
    doc.Setup.Width = 66675;
    doc.Setup.Height = 25400;
    return doc;
}

// A text-and-barcode label bound to a data source, each record one label.
void RecordJob(benchmark::State& state, Core::LabelDocument doc)
{
    RecordJobIn(state, Core::PrinterLanguages::Find(QStringLiteral("zpl")), std::move(doc));
}

// The same in any language; labels per second.
void RecordJobIn(benchmark::State& state, const Core::IPrinterLanguage* language, Core::LabelDocument doc)
{
    const int64_t records = state.range(0);
    Core::PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    std::vector<Core::PrintRecord> rows;
    rows.reserve(static_cast<size_t>(records));
    for (int64_t i = 0; i < records; ++i) {
        Core::PrintRecord record;
        record.Fields[QStringLiteral("Codigo")] = QStringLiteral("TAREL%1").arg(100000 + i);
        rows.push_back(std::move(record));
    }
    const Core::CompileOptions options = Options();
    // A label drawn once before timing: the process's first text and barcode drawn load its fonts,
    // which a first render's own row times.
    settings.Records = std::vector<Core::PrintRecord>(rows.begin(), rows.begin() + std::min<int64_t>(records, 1));
    benchmark::DoNotOptimize(Core::JobCompiler::Compile(*language, doc, Core::PrintJob(settings), options).Data.size());
    settings.Records = std::move(rows);
    const Core::PrintJob job(settings);
    // The line languages' jobs of 100,000 records are held to ZPL's: each is timed after a whole
    // job of its own, so that none of them pays for the process's first (its threads, its memory).
    if (records >= 100000)
        benchmark::DoNotOptimize(Core::JobCompiler::Compile(*language, doc, job, options).Data.size());
    // The passes run on several threads: the CPU time of all of them, a figure apart from the rate.
    const auto cpu = [] {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return seconds(now.ru_utime) + seconds(now.ru_stime);
    };
    const double before = cpu();
    for (auto _ : state) {
        auto result = Core::JobCompiler::Compile(*language, doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.counters["cpu_s_all_threads"] = (cpu() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["out_mib"] =
        static_cast<double>(Core::JobCompiler::Compile(*language, doc, job, options).Data.size()) / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One page of a sheet with columns x rows cells, every cell the same label; cells per second.
void SheetPage(benchmark::State& state, Core::LabelDocument doc)
{
    SheetPageIn(state, Core::PrinterLanguages::Find(QStringLiteral("zpl")), std::move(doc));
}

// The same in any language, with a renderer of its own each time for a raster language's page.
void SheetPageIn(benchmark::State& state, const Core::IPrinterLanguage* zpl, Core::LabelDocument doc)
{
    doc.Setup.Grid.Columns = static_cast<int32_t>(state.range(0));
    doc.Setup.Grid.Rows = static_cast<int32_t>(state.range(1));
    const Core::PrintJob job = FixedJob();
    for (auto _ : state) {
        const Core::CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
        auto result = Core::JobCompiler::Compile(*zpl, doc, job, options);
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// A label read from ZPL of many small pictures, each its own 8 x 8 dots, or a stored format of
// many fields, each its own variable; one compile of it, objects per second.
QByteArray ManyPicturesZpl(int64_t count)
{
    QByteArray zpl = "^XA^PW812^LL1218";
    for (int64_t i = 0; i < count; ++i) {
        QByteArray rows;
        for (int row = 0; row < 8; ++row)
            rows += QByteArray::number(static_cast<uint8_t>((i >> row) ^ (row * 37)) | 1, 16).rightJustified(2, '0');
        zpl += "^FO" + QByteArray::number(i % 100 * 8) + ',' + QByteArray::number(i / 100 % 150 * 8) + "^GFA,8,8,1,"
            + rows.toUpper() + "^FS";
    }
    return zpl + "^XZ";
}

QByteArray ManyFieldsZpl(int64_t count)
{
    QByteArray zpl = "^XA^DFR:MANY.ZPL^FS^PW812^LL1218";
    for (int64_t i = 1; i <= count; ++i)
        zpl += "^FO" + QByteArray::number(i % 20 * 40) + ',' + QByteArray::number(i / 20 % 60 * 20) + "^A0N,18,18^FN"
            + QByteArray::number(i) + "^FDv" + QByteArray::number(i) + "^FS";
    return zpl + "^XZ";
}

void ImportedCompile(benchmark::State& state, QByteArray (*make)(int64_t))
{
    const Core::ZplImportResult imported =
        Core::LabelImporter::Import(make(state.range(0)), 203, QStringLiteral("bench"));
    if (!imported.IsValid() || !imported.Document) {
        state.SkipWithError("the label did not import");
        return;
    }
    const Core::LabelDocument& doc = *imported.Document;
    const Core::PrintJob job = FixedJob();
    const auto* zpl = Core::PrinterLanguages::Find(QStringLiteral("zpl"));
    for (auto _ : state) {
        auto result = Core::JobCompiler::Compile(*zpl, doc, job, Options());
        benchmark::DoNotOptimize(result.Data.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const auto labels = Bench::AllLabels();
    for (const auto* language : Core::PrinterLanguages::All()) {
        const std::string id = language->Id().toStdString();
        for (const auto& [label, doc] : labels) {
            std::string name = "compile/" + id + "/" + label;
            if (id == "zpl" && label == "text_and_barcode") name += " (target_per_s_min=50000)";
            benchmark::RegisterBenchmark(name.c_str(), CompileLabel, language, doc)->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("compile/zpl/records_10000 (target_s_max=1)", RecordJob, Bench::TextAndBarcodeByCode())
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compile/zpl/photo_2mp_cached (target_ms_max=2)", PhotoCompile)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("compile/zpl/photo_2mp_first", PhotoCompileFirst)->Unit(benchmark::kMillisecond);
    // Drawn text: the shipping label's lines in a desktop font, and a letter sheet of 30 address
    // labels as a raster language draws the whole page.
    benchmark::RegisterBenchmark("compile/zpl/text_4x6_first", TextCompileFirst,
                                 Core::PrinterLanguages::Find(QStringLiteral("zpl")), Bench::TextHeavyLabel())
        ->Unit(benchmark::kMillisecond);
    for (const auto& [label, doc] : labels)
        if (label == "std/letter-30")
            benchmark::RegisterBenchmark("compile/escpos/letter-30_sheet_first", TextCompileFirst,
                                         Core::PrinterLanguages::Find(QStringLiteral("escpos")), doc)
                ->Unit(benchmark::kMillisecond);
    Core::LabelDocument photo = PhotoLabel();
    Bench::BindCode(photo);
    Core::ObjectAs<Core::TextObject>(photo.Objects[2].get())->Source = Core::ValueSource::Variable("Codigo");
    benchmark::RegisterBenchmark("compile/zpl/photo_records_10000 (target_s_max=1 target_peak_mib_max=200)", RecordJob,
                                 photo)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    // The same job with the label kept as a stored format: the photo goes once, each record recalls it.
    photo.Storage.Enabled = true;
    benchmark::RegisterBenchmark("compile/zpl/photo_records_10000_stored_format (target_s_max=1)", RecordJob, photo)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    // The bench label's records in every language: ESC/POS draws each label as one picture, held
    // to its rate from 2,000 labels on. ZPL's figure, without a target, is the one the others are
    // held to.
    for (const auto* language : Core::PrinterLanguages::All()) {
        const std::string id = language->Id().toStdString();
        const bool raster = id == "escpos";
        for (const int64_t records : raster ? std::vector<int64_t>{2000, 10000} : std::vector<int64_t>{100000}) {
            std::string name = "compile/" + id + "/records_" + std::to_string(records);
            if (id != "zpl") name += std::string(" (target_per_s_min=") + (raster ? "10000" : "1000000") + ")";
            benchmark::RegisterBenchmark(name.c_str(), RecordJobIn, language, Bench::TextAndBarcodeByCode())
                ->UseRealTime()
                ->Arg(records)
                ->Iterations(raster && records == 2000 ? 3 : 1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // A raster language draws a whole sheet of address labels: its time grows with the cells only.
    for (const int64_t rows : {1, 10})
        benchmark::RegisterBenchmark(("compile/escpos/sheet_of_" + std::to_string(rows * 10)).c_str(), SheetPageIn,
                                     Core::PrinterLanguages::Find(QStringLiteral("escpos")), AddressLabel())
            ->Args({10, rows})
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("compile/zpl/sheet_100x100", SheetPage, Bench::TextAndBarcode())
        ->Args({100, 100})
        ->Unit(benchmark::kMillisecond);
    // Labels of many pictures or many fields: their time grows with the objects alone. A picture
    // is decoded once by the renderer the compiles share: those rows time one compile.
    for (const int64_t count : {10000, 20000, 40000})
        benchmark::RegisterBenchmark("compile/zpl/pictures", ImportedCompile, ManyPicturesZpl)
            ->Arg(count)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    for (const int64_t count : {1000, 2000, 4000})
        benchmark::RegisterBenchmark("compile/zpl/stored_fields", ImportedCompile, ManyFieldsZpl)
            ->Arg(count)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
