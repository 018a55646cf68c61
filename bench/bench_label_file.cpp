#include "BenchLabels.h"

#include "core/editing/UndoHistory.h"
#include "core/model/TlabSerializer.h"

#include <benchmark/benchmark.h>

using namespace TarelBarcode;

namespace {

void Write(benchmark::State& state, Core::LabelDocument doc)
{
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data = Core::TlabSerializer::Serialize(doc);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void Read(benchmark::State& state, Core::LabelDocument doc)
{
    const QByteArray data = Core::TlabSerializer::Serialize(doc);
    for (auto _ : state) {
        auto back = Core::TlabSerializer::Deserialize(data);
        benchmark::DoNotOptimize(back.Objects.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
}

// The shipping label with a 2 MiB picture beside its texts.
Core::LabelDocument WithPicture()
{
    Core::LabelDocument doc = Bench::TextAndBarcode();
    Core::EmbeddedResource picture;
    picture.Data.resize(2 * 1024 * 1024);
    for (qsizetype i = 0; i < picture.Data.size(); ++i) picture.Data[i] = static_cast<char>((i * 131) ^ (i >> 9));
    auto image = std::make_unique<Core::ImageObject>();
    image->ResourceId = picture.Id;
    image->Width = 40000;
    image->Height = 40000;
    doc.Resources.push_back(std::move(picture));
    doc.Objects.push_back(std::move(image));
    return doc;
}

void SetText(Core::LabelDocument& doc, int64_t n)
{
    Core::ObjectAs<Core::TextObject>(doc.Objects[0].get())->Source = Core::ValueSource::Fixed(QString::number(n));
}

// One edit of a text recorded as an undo step, with a full history of 200 steps.
void CommitEdit(benchmark::State& state)
{
    Core::LabelDocument doc = WithPicture();
    Core::UndoHistory history(200);
    history.Reset(doc);
    int64_t n = 0;
    for (; n < 200; ++n) {
        SetText(doc, n);
        history.Commit(doc);
    }
    for (auto _ : state) {
        SetText(doc, ++n);
        benchmark::DoNotOptimize(history.Commit(doc));
    }
}

// One step back or forth on that label, undo and redo in turn.
void UndoStep(benchmark::State& state)
{
    Core::LabelDocument doc = WithPicture();
    Core::UndoHistory history(200);
    history.Reset(doc);
    SetText(doc, 1);
    history.Commit(doc);
    bool back = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(back ? history.Undo(doc) : history.Redo(doc));
        back = !back;
    }
}

// Labels of 5 MB: rectangles, and a member the reader ignores that holds empty objects.
QByteArray ManyRectangles()
{
    Core::LabelDocument doc;
    for (int i = 0; i < 10000; ++i) {
        auto box = std::make_unique<Core::RectangleObject>();
        box->Name = QStringLiteral("Caja%1").arg(i);
        box->X = box->Y = 1000 + i % 1000;
        box->Width = box->Height = 2000;
        doc.Objects.push_back(std::move(box));
    }
    return Core::TlabSerializer::Serialize(doc);
}

QByteArray IgnoredEmptyObjects()
{
    QByteArray junk = R"({"schemaVersion":1,"junk":[)" + QByteArray("{},").repeated((5 << 20) / 3);
    junk.back() = ']';
    return junk + "}";
}

void Open(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state) {
        auto back = Core::TlabSerializer::Deserialize(data);
        benchmark::DoNotOptimize(back.Objects.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
    state.counters["mib"] = double(data.size()) / double(1 << 20);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("undo/commit_text_edit_2mib_picture (target_ms_max=1)", CommitEdit)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("undo/step_2mib_picture (target_ms_max=1)", UndoStep)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("label_file/open/5mb_of_rectangles (target_ms_max=1000)", Open, ManyRectangles())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("label_file/open/5mb_of_ignored_empty_objects (target_ms_max=1000)", Open,
                                 IgnoredEmptyObjects())
        ->Unit(benchmark::kMillisecond);
    for (auto& [name, doc] : Bench::AllLabels()) {
        benchmark::RegisterBenchmark(("label_file/write/" + name).c_str(), Write, doc)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("label_file/read/" + name).c_str(), Read, doc)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
