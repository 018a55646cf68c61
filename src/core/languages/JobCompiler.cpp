#include "core/languages/JobCompiler.h"

#include "core/languages/JobParts.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/ZplStoredGraphics.h"
#include "core/model/FieldLengths.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <new>

namespace TarelBarcode::Core {

namespace {

bool HasCounters(const LabelDocument& document)
{
    return std::any_of(document.Variables.begin(), document.Variables.end(),
                       [](const auto& v) { return VariableAs<CounterVariable>(v.get()) != nullptr; });
}

int64_t SelectedRecords(const PrintJob& job)
{
    if (!job.Records()) return 0;
    return std::count_if(job.Records()->begin(), job.Records()->end(),
                         [](const PrintRecord& r) { return r.Copies > 0; });
}

PrintRecord WithCopies(const PrintRecord& record, int64_t copies)
{
    PrintRecord r = record;
    r.Copies = SaturatedCount(copies);
    return r;
}

}  // namespace

int32_t JobCompiler::Clamped(int32_t count)
{
    return std::clamp(count, 1, 9999);
}

int64_t JobCompiler::Rows(int64_t labels, int64_t cells)
{
    if (cells < 2) cells = 1;
    return labels > 0 ? (labels + cells - 1) / cells : 0;
}

CompileResult JobCompiler::Compile(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                                   const CompileOptions& options)
{
    // A compile never throws for what a document holds: a set-up the printer's dots or pages
    // can't hold is refused before any work, and an overflow met on the way (objects have their
    // own) ends in the same error without output.
    CompileResult refused;
    refused.Warnings.push_back(PrintWarning::Of(WarningCode::SetupOutOfRange));
    if (!LabelLayout::SetupFits(document.Setup, job.Dpi().value_or(document.Printer.Dpi))) return refused;
    if (const Variable* variable = VariableWithLengthOutOfRange(document.Variables)) {
        CompileResult tooLong;
        tooLong.Warnings.push_back(LengthOutOfRangeWarning(*variable));
        return tooLong;
    }
    try {
        CompileResult result;
        if (job.Copies() == 1 && job.Sets() == 1) {
            // A slice of a stream comes as such: its records are not copied into a job of its own.
            result = CompileOnce(language, document, job, options);
        } else if (Clamped(job.Copies()) == 1) {
            // Nothing to expand: the document itself, which the passes of a stream share parts of.
            PrintJobChange change;
            change.Copies = 1;
            change.Sets = 1;
            change.KeepRecords = true;
            result = CompileOnce(language, document, job.With(std::move(change)), options);
        } else {
            const auto [expandedDocument, expandedJob] = Expand(document, job);
            result = CompileOnce(language, expandedDocument, expandedJob, options);
        }
        if (job.Sets() <= 1 || result.Text.isEmpty()) return result;

        const int32_t sets = Clamped(job.Sets());
        const QByteArray data = result.Data;
        const QString text = result.Text;
        const std::vector<LabelEnd> ends = std::move(result.LabelEnds);
        result.LabelEnds.clear();
        for (int32_t set = 0; set < sets; ++set)
            for (const LabelEnd& end : ends) result.LabelEnds.push_back({end.End + set * data.size(), end.Labels});
        result.Data = data.repeated(sets);
        result.Text = text.repeated(sets);
        if (result.Recall) result.Recall = result.Recall->repeated(sets);
        return result;
    } catch (const ArithmeticOverflowError&) {
        return refused;
    } catch (const ArgumentOutOfRangeError&) {
        return refused;
    } catch (const std::bad_alloc&) {
        CompileResult outOfMemory;
        outOfMemory.Warnings.push_back(PrintWarning::Of(WarningCode::JobTooLarge));
        return outOfMemory;
    }
}

std::pair<LabelDocument, PrintJob> JobCompiler::Expand(const LabelDocument& document, const PrintJob& job)
{
    const int64_t copies = Clamped(job.Copies());
    PrintJobChange change;
    change.Copies = 1;
    change.Sets = 1;
    if (copies == 1) {
        change.KeepRecords = true;
        return {document, job.With(std::move(change))};
    }

    LabelDocument expanded = document;
    for (auto& v : expanded.Variables)
        if (auto* c = VariableAs<CounterVariable>(v.get()))
            c->Repetition = SaturatedCount(int64_t{std::max(c->Repetition, 1)} * copies);

    if (RecordCompiler::IsRecordJob(document, job)) {
        std::vector<PrintRecord> records;
        for (const auto& r : *job.Records()) records.push_back(WithCopies(r, int64_t{r.Copies} * copies));
        change.Records = std::move(records);
    } else {
        change.Quantity = SaturatedCount(int64_t{std::max(job.Quantity(), 1)} * copies);
        change.KeepRecords = true;
    }
    return {std::move(expanded), job.With(std::move(change))};
}

int32_t JobCompiler::PrintedLabels(const LabelDocument& document, const PrintJob& job)
{
    return SaturatedCount(int64_t{RecordCompiler::TotalLabels(document, job)} * Clamped(job.Copies())
                          * Clamped(job.Sets()));
}

CompileResult JobCompiler::CompileOnce(const IPrinterLanguage& language, const LabelDocument& document,
                                       const PrintJob& job, const CompileOptions& options)
{
    const int32_t cells = PrintLayout::CellsPerPage(document.Setup);
    if (cells == 1) return RecordCompiler::Compile(language, document, job, options);
    const int64_t labels = RecordCompiler::TotalLabels(document, job);
    const int64_t rows = Rows(labels, cells);
    if (document.Setup.Grid.Fill == GridFill::Consecutive && Varies(document, job))
        return CompileConsecutive(language, document, job, options, cells, labels, rows);
    const PrintJob rowsJob = RowsJob(document, job);
    CompileResult result = RecordCompiler::Compile(language, document, rowsJob, options);
    result.LabelEnds.clear();  // they would count rows
    return WithNote(std::move(result), labels, RecordCompiler::TotalLabels(document, rowsJob));
}

bool JobCompiler::IsConsecutive(const LabelDocument& document, const PrintJob& job)
{
    return PrintLayout::CellsPerPage(document.Setup) >= 2 && document.Setup.Grid.Fill == GridFill::Consecutive
        && Varies(document, job);
}

bool JobCompiler::Varies(const LabelDocument& document, const PrintJob& job)
{
    if (RecordCompiler::IsRecordJob(document, job) && !job.Records()->empty()) return true;
    if (!HasCounters(document)) return false;
    for (const LabelObject* o : LabelLayout::PrintableObjects(document.Objects)) {
        const ValueSource* source = o ? PrintedSource(*o) : nullptr;
        if (source && !ValueResolver::CountersBehind(document, *source).empty()) return true;
    }
    return false;
}

PrintJob JobCompiler::RowsJob(const LabelDocument& document, const PrintJob& job)
{
    const int32_t cells = PrintLayout::CellsPerPage(document.Setup);
    PrintJobChange change;
    if (RecordCompiler::IsRecordJob(document, job)) {
        std::vector<PrintRecord> records;
        for (const auto& r : *job.Records()) records.push_back(WithCopies(r, Rows(r.Copies, cells)));
        change.Records = std::move(records);
    } else {
        change.Quantity = SaturatedCount(Rows(RecordCompiler::TotalLabels(document, job), cells));
        change.KeepRecords = true;
    }
    return job.With(std::move(change));
}

int32_t JobCompiler::Pages(const LabelDocument& document, const PrintJob& job)
{
    const int32_t cells = PrintLayout::CellsPerPage(document.Setup);
    if (cells == 1) return RecordCompiler::TotalLabels(document, job);
    if (IsConsecutive(document, job)) return SaturatedCount(Rows(RecordCompiler::TotalLabels(document, job), cells));
    return RecordCompiler::TotalLabels(document, RowsJob(document, job));
}

std::optional<RecordCompiler::LabelInJob> JobCompiler::CellLabel(const LabelDocument& document, const PrintJob& job,
                                                                 int32_t page, int32_t column, int32_t row)
{
    if (PrintLayout::CellsPerPage(document.Setup) == 1) return RecordCompiler::LabelAt(document, job, page);
    if (!IsConsecutive(document, job)) return RecordCompiler::LabelAt(document, RowsJob(document, job), page);
    const int64_t index = LabelInCell(document.Setup, RecordCompiler::TotalLabels(document, job), page, column, row);
    if (index < 0) return std::nullopt;
    return RecordCompiler::LabelAt(document, job, index);
}

int64_t JobCompiler::LabelInCell(const LabelSetup& setup, int64_t labels, int64_t page, int32_t column, int32_t row)
{
    const int64_t cells = PrintLayout::CellsPerPage(setup);
    if (cells == 1 || setup.Grid.Fill == GridFill::SameInRow)
        return page >= 0 && page < Rows(labels, cells) ? page : -1;
    const int64_t index = PrintLayout::CellSequence(setup, column, row) + page * cells;
    return index >= 0 && index < labels ? index : -1;
}

CompileResult JobCompiler::CompileConsecutive(const IPrinterLanguage& language, const LabelDocument& document,
                                              const PrintJob& job, const CompileOptions& options, int32_t cells,
                                              int64_t labels, int64_t rows)
{
    const LabelSetup& setup = document.Setup;
    const int32_t columns = std::max(setup.Grid.Columns, 1);
    LabelDocument page = PageDocument(document);

    PrintJobSettings pageSettings;
    pageSettings.Values = job.Values();
    pageSettings.FixedTime = job.FixedTime();
    pageSettings.Dpi = job.Dpi();
    pageSettings.PrinterHasRfid = job.PrinterHasRfid();
    const PrintJob pageJob(pageSettings);

    CompileResult result;
    // Pictures the pages repeat are stored into the job's parts, which a stream keeps from slice
    // to slice and deletes at its end; a job on its own deletes them here.
    const bool storing = language.Capabilities().StoredGraphics;
    std::shared_ptr<JobParts> own;
    JobParts* stored = options.Parts && options.Parts->Serves(document) ? options.Parts.get() : nullptr;
    if (storing && !stored) {
        own = std::make_shared<JobParts>(document);
        stored = own.get();
    }
    // A page's cells hold the labels of one stretch of the job, in an order of the grid's own:
    // the labels are taken in the job's order, once, and placed in the cells' order.
    RecordCompiler::LabelWalk walk(document, job);
    std::vector<std::pair<int64_t, int32_t>> order;  // label index, cell
    std::vector<std::optional<RecordCompiler::LabelWalk::Label>> inCell(static_cast<size_t>(cells));
    for (int64_t p = 0; p < rows; ++p) {
        page.Objects.clear();
        order.clear();
        for (int32_t e = 0; e < cells; ++e) {
            inCell[static_cast<size_t>(e)].reset();
            const int64_t index = LabelInCell(setup, labels, p, e % columns, e / columns);
            if (index >= 0) order.emplace_back(index, e);
        }
        std::sort(order.begin(), order.end());
        for (const auto& [index, e] : order) inCell[static_cast<size_t>(e)] = walk.At(index);
        std::vector<PrintWarning> frozen;
        for (int32_t e = 0; e < cells; ++e) {
            const auto& label = inCell[static_cast<size_t>(e)];
            if (!label) continue;
            for (auto& o : PrintLayout::PlaceCell(document.Objects, setup, e % columns, e / columns)) {
                Freeze(*o, document, *label->Job, label->LabelIndex, frozen);
                page.Objects.push_back(std::move(o));
            }
        }
        const CompileResult r = language.Compile(page, pageJob, options);
        const bool texts = storing ? !stored->BytesOnly : !options.Parts || !options.Parts->BytesOnly;
        if (p == 0) {
            // Later pages are mostly as long as the first: one buffer instead of growing copies.
            constexpr qsizetype most = qsizetype{64} << 20;
            result.Data.reserve(std::min(r.Data.size() * rows, most));
            if (texts) result.Text.reserve(std::min(r.Text.size() * rows, most));
        }
        if (storing) {
            const QString text = ZplStoredGraphics::StorePage(*stored, r.Text);
            result.Data += text.toUtf8();
            if (texts) result.Text += text;
        } else {
            result.Data += r.Data;
            if (texts) result.Text += r.Text;
        }
        PrintWarnings::Merge(result.Warnings, frozen);
        PrintWarnings::Merge(result.Warnings, r.Warnings);
    }

    auto& w = result.Warnings;
    w.insert(w.begin(), PrintWarning::Of(WarningCode::ColumnsComputerValues, std::nullopt, QString::number(columns)));
    if (RecordCompiler::IsRecordJob(document, job))
        w.insert(w.begin(),
                 PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(SelectedRecords(job))));

    if (own && !own->Pictures.empty()) {
        result.Text += own->CleanUp;
        result.Data += own->CleanUp.toUtf8();
        w.push_back(PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(own->Pictures.size())));
    }
    return WithNote(std::move(result), labels, rows);
}

LabelDocument JobCompiler::PageDocument(const LabelDocument& document)
{
    LabelDocument page = document;
    LabelSetup setup;
    setup.Width = PrintLayout::PageWidth(document.Setup);
    setup.Height = PrintLayout::PageLength(document.Setup);
    setup.Orientation = LabelOrientation::Portrait;
    setup.Rotated180 = document.Setup.Rotated180;
    setup.Media = document.Setup.Media;
    page.Setup = setup;
    page.Storage = FormatStorage{};
    page.DataSource.reset();
    page.Objects.clear();
    return page;
}

void JobCompiler::Freeze(LabelObject& object, const LabelDocument& document, const RecordCompiler::LabelInJob& label,
                         std::vector<PrintWarning>& warnings)
{
    Freeze(object, document, label.Job, label.LabelIndex, warnings);
}

void JobCompiler::Freeze(LabelObject& object, const LabelDocument& document, const PrintJob& job, int32_t labelIndex,
                         std::vector<PrintWarning>& warnings)
{
    ValueSource* source = PrintedSource(object);
    auto* image = ObjectAs<ImageObject>(&object);
    if (!source || source->Kind != ValueSourceKind::Variable) return;

    const ResolvedValue r = ValueResolver::Resolve(*source, document, job, labelIndex);
    if (r.Error)
        PrintWarnings::Add(warnings, PrintWarning::Of(WarningCode::FormulaError, object.Name, source->VariableName));
    else if (r.Missing)
        PrintWarnings::Add(warnings,
                           PrintWarning::Of(WarningCode::VariableValueMissing, object.Name, source->VariableName));
    *source = ValueSource::Fixed(r.Text);
    // An image with a fixed source is read from its file path.
    if (image) image->FilePath = r.Text;
}

CompileResult JobCompiler::WithNote(CompileResult result, int64_t labels, int64_t rows)
{
    result.Warnings.insert(result.Warnings.begin(),
                           PrintWarning::Of(WarningCode::ColumnsConsecutive, std::nullopt,
                                            QStringLiteral("%1 → %2").arg(labels).arg(rows)));
    return result;
}

}  // namespace TarelBarcode::Core
