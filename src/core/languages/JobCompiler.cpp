#include "core/languages/JobCompiler.h"

#include "core/languages/CompileContext.h"
#include "core/languages/JobParts.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/RecordTemplate.h"
#include "core/languages/ZplStoredGraphics.h"
#include "core/model/FieldLengths.h"
#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <numeric>
#include <thread>
#include <utility>

namespace TarelBarcode::Core {

namespace {

bool HasCounters(const LabelDocument& document)
{
    return std::any_of(document.Variables.begin(), document.Variables.end(),
                       [](const auto& v) { return VariableAs<CounterVariable>(v.get()) != nullptr; });
}

// The text a cell's object prints for a value; what went wrong goes to the warnings.
QString Frozen(const ResolvedValue& r, const QString& object, const ValueSource& source,
               std::vector<PrintWarning>& warnings)
{
    if (r.Error)
        PrintWarnings::Add(warnings, PrintWarning::Of(WarningCode::FormulaError, object, source.VariableName));
    else if (r.Missing)
        PrintWarnings::Add(warnings, PrintWarning::Of(WarningCode::VariableValueMissing, object, source.VariableName));
    return r.Text;
}

// The value a cell's object prints for its label; what went wrong goes to the warnings.
QString FrozenValue(const QString& object, const ValueSource& source, const LabelDocument& document,
                    const PrintJob& job, int32_t labelIndex, std::vector<PrintWarning>& warnings)
{
    return Frozen(ValueResolver::Resolve(source, document, job, labelIndex), object, source, warnings);
}

// A page whose every cell holds a label, one document for all of them: the cells' objects stay,
// and each one with a variable behind it prints a field of the page's own that a page's job fills
// with its cell's value. Objects without one write the same code on every such page, so the
// page's parts keep it after the first.
struct FullPage {
    struct Bound {
        int32_t Cell = 0;
        QString Object;
        ValueSource Source;  // as the label has it
        QString Field;
        // A field of the record, which gives the value alone.
        const DatabaseFieldVariable* RecordField = nullptr;
        // The date or time of a job with a fixed time: the same on every label.
        std::optional<ResolvedValue> Steady;
    };
    LabelDocument Document;
    std::vector<Bound> Bounds;
    std::shared_ptr<JobParts> Parts;
    // Every value comes from the cell's record alone or is steady: no record's pass is needed.
    bool Direct = false;

    FullPage(const LabelDocument& page, const LabelDocument& label, const PrintJob& job, int32_t cells, int32_t columns)
        : Document(page)
    {
        for (int32_t e = 0; e < cells; ++e)
            for (auto& o : PrintLayout::PlaceCell(label.Objects, label.Setup, e % columns, e / columns)) {
                ValueSource* source = PrintedSource(*o);
                if (source && source->Kind == ValueSourceKind::Variable) {
                    Bound bound;
                    bound.Cell = e;
                    bound.Object = o->Name;
                    bound.Source = *source;
                    bound.Field = QStringLiteral("\x1f%1\x1f%2").arg(e).arg(Bounds.size());
                    const Variable* variable = ValueResolver::Find(label, source->VariableName);
                    bound.RecordField = VariableAs<DatabaseFieldVariable>(variable);
                    if (job.FixedTime()
                        && (VariableAs<CurrentDateVariable>(variable) || VariableAs<CurrentTimeVariable>(variable)))
                        bound.Steady = ValueResolver::Resolve(*source, label, job, 0);
                    auto field = std::make_unique<DatabaseFieldVariable>();
                    field->Name = field->FieldName = bound.Field;
                    Document.Variables.emplace_back(std::move(field));
                    *source = ValueSource::Variable(bound.Field);
                    Bounds.push_back(std::move(bound));
                }
                Document.Objects.push_back(std::move(o));
            }
        Direct = RecordCompiler::IsRecordJob(label, job)
            && std::all_of(Bounds.begin(), Bounds.end(), [](const Bound& b) { return b.RecordField || b.Steady; });
        Parts = std::make_shared<JobParts>(Document);
    }
};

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

int64_t Saturated(__int128 bytes)
{
    return bytes > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                       : static_cast<int64_t>(bytes);
}

int64_t Units(int64_t labels, int64_t unit)
{
    return labels > 0 ? (labels + unit - 1) / unit : 0;
}

// What a compile's result holds: its bytes, and its texts at two bytes a character.
int64_t Held(const CompileResult& r, bool bytesOnly)
{
    int64_t held = r.Data.size() + int64_t{16} * static_cast<int64_t>(r.LabelEnds.size());
    if (!bytesOnly)
        held += 2
            * (int64_t{r.Text.size()} + (r.Recall ? r.Recall->size() : 0)
               + (r.StoredFormat ? r.StoredFormat->size() : 0));
    return held;
}

// The passes, the labels before copies and the labels printed of a job, in Units.
struct Counted {
    int64_t Passes = 0;
    int64_t Units = 0;
    int64_t Printed = 0;
};

Counted Count(const LabelDocument& document, const PrintJob& job, int64_t unit)
{
    const int64_t copies = JobCompiler::Clamped(job.Copies());
    Counted c;
    if (!RecordCompiler::IsRecordJob(document, job)) {
        const int64_t labels = std::max(job.Quantity(), 1);
        return {1, Units(labels, unit), Units(labels * copies, unit)};
    }
    // A roll whose cells take consecutive labels is one compile of pages across the records.
    const bool pages = JobCompiler::IsConsecutive(document, job);
    int64_t labels = 0;
    for (const PrintRecord& r : *job.Records()) {
        if (r.Copies <= 0) continue;
        ++c.Passes;
        labels += r.Copies;
        if (pages) continue;
        c.Units += Units(r.Copies, unit);
        c.Printed += Units(r.Copies * copies, unit);
    }
    if (pages) {
        c.Passes = std::min<int64_t>(c.Passes, 1);
        c.Units = Units(labels, unit);
        c.Printed = Units(labels * copies, unit);
    }
    return c;
}

// The ends of a job compiled by rows, which count rows, as the labels they print: each row of a
// record's labels holds cells of them but the record's last, which holds the rest.
std::vector<LabelEnd> RowsAsLabels(const std::vector<LabelEnd>& ends, const LabelDocument& document,
                                   const PrintJob& job, int64_t cells)
{
    std::vector<int64_t> labels;  // of each record that prints, or of the job
    if (RecordCompiler::IsRecordJob(document, job)) {
        for (const PrintRecord& r : *job.Records())
            if (r.Copies > 0) labels.push_back(r.Copies);
    } else {
        labels.push_back(RecordCompiler::TotalLabels(document, job));
    }
    std::vector<LabelEnd> counted;
    counted.reserve(ends.size());
    size_t record = 0;
    int64_t left = labels.empty() ? 0 : labels[0];
    int64_t rowsLeft = JobCompiler::Rows(left, cells);
    for (const LabelEnd& end : ends) {
        int64_t rows = end.Labels, printed = 0;
        while (rows > 0 && record < labels.size()) {
            const int64_t taken = std::min(rows, rowsLeft);
            const int64_t held = std::min(taken * cells, left);
            printed += held;
            left -= held;
            rowsLeft -= taken;
            rows -= taken;
            if (rowsLeft == 0 && ++record < labels.size()) {
                left = labels[record];
                rowsLeft = JobCompiler::Rows(left, cells);
            }
        }
        AddLabelEnd(counted, end.End, printed);
    }
    return counted;
}

// A roll or sheet whose cells take the job's labels one after another, compiled page by page.
// Pages are compiled side by side, each run of them on its own thread and into its own buffers,
// and joined in page order; a page's pictures are stored as the pages are joined.
class ConsecutivePages {
public:
    ConsecutivePages(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                     const CompileOptions& options, int32_t cells, int64_t labels, int64_t rows)
        : language_(language),
          document_(document),
          job_(job),
          options_(options),
          cells_(cells),
          columns_(std::max(document.Setup.Grid.Columns, 1)),
          labels_(labels),
          rows_(rows),
          pageJob_(PageJob(job)),
          storing_(language.Capabilities().StoredGraphics),
          full_(JobCompiler::PageDocument(document), document, job, cells, columns_)
    {
        // Pictures the pages repeat are stored into the job's parts, which a stream keeps from
        // slice to slice and deletes at its end; a job on its own deletes them here.
        parts_ = options.Parts && options.Parts->Serves(document) ? options.Parts.get() : nullptr;
        if (!parts_) {
            own_ = std::make_shared<JobParts>(document);
            own_->BytesOnly = options.Parts && options.Parts->BytesOnly;
            parts_ = own_.get();
        }
        texts_ = !parts_->BytesOnly;
        fullOptions_ = options;
        fullOptions_.Parts = full_.Parts;
    }

    CompileResult Compile()
    {
        WriteFirstPage();
        SplitRuns();
        parts_->Workers().Run(runs_.size(), [this](size_t r) { WriteRun(r); });
        CompileResult result = Join();
        Finish(result);
        return result;
    }

private:
    struct Run {
        int64_t First = 0, End = 0;  // pages
        QByteArray Data;
        std::vector<qsizetype> Ends;  // of each page in Data
        QString Text;
        std::vector<std::pair<size_t, QString>> Pictured;  // pages with graphic fields, by page of the run
        std::vector<PrintWarning> Warnings;
        std::exception_ptr Error;
    };
    // A page's cells hold the labels of one stretch of the job, in an order of the grid's own: the
    // labels are taken in the job's order, once, and placed in the cells' order.
    struct Pager {
        LabelDocument Page;  // of a page not full
        RecordCompiler::LabelWalk Walk;
        std::vector<std::pair<int64_t, int32_t>> Order;  // label index, cell
        std::vector<std::optional<RecordCompiler::LabelWalk::Label>> InCell;
        std::vector<const PrintRecord*> Records;  // of each cell of a full page whose values they give
        int64_t RecordsOf = -1;  // the page they are of: the walk goes on, never back
        // A full page's values as its fields, and where each bound object's value goes.
        PrintRecord Values;
        std::vector<QString*> Slots;
        Pager(const LabelDocument& document, const PrintJob& job, const FullPage& full, int32_t cells)
            : Page(JobCompiler::PageDocument(document)),
              Walk(document, job),
              InCell(static_cast<size_t>(cells)),
              Records(static_cast<size_t>(cells))
        {
            for (const FullPage::Bound& b : full.Bounds) Slots.push_back(&Values.Fields[b.Field]);
        }
    };

    static PrintJob PageJob(const PrintJob& job)
    {
        PrintJobSettings settings;
        settings.Values = job.Values();
        settings.FixedTime = job.FixedTime();
        settings.Dpi = job.Dpi();
        settings.PrinterHasRfid = job.PrinterHasRfid();
        return PrintJob(settings);
    }

    // Page p's labels in the job's order with their cells; whether they fill the page.
    bool Order(Pager& pager, int64_t p) const
    {
        pager.Order.clear();
        for (int32_t e = 0; e < cells_; ++e) {
            const int64_t index = JobCompiler::LabelInCell(document_.Setup, labels_, p, e % columns_, e / columns_);
            if (index >= 0) pager.Order.emplace_back(index, e);
        }
        std::sort(pager.Order.begin(), pager.Order.end());
        return pager.Order.size() == static_cast<size_t>(cells_);
    }

    // The records of a full page's cells, where each value comes from its cell's record alone.
    bool Records(Pager& pager, int64_t p) const
    {
        if (pager.RecordsOf == p) return true;
        if (!full_.Direct || !Order(pager, p)) return false;
        for (const auto& [index, e] : pager.Order) pager.Records[static_cast<size_t>(e)] = pager.Walk.RecordAt(index);
        pager.RecordsOf = p;
        return true;
    }

    // Takes page p's labels; a full page's values go into the pager's, false for a page not full.
    bool Fill(Pager& pager, int64_t p, std::vector<PrintWarning>& frozen) const
    {
        auto& inCell = pager.InCell;
        for (auto& label : inCell) label.reset();
        if (Records(pager, p)) {
            for (size_t i = 0; i < full_.Bounds.size(); ++i) {
                const FullPage::Bound& b = full_.Bounds[i];
                const PrintRecord& record = *pager.Records[static_cast<size_t>(b.Cell)];
                *pager.Slots[i] =
                    Frozen(b.Steady ? *b.Steady : ValueResolver::ResolveField(*b.RecordField, record.Fields), b.Object,
                           b.Source, frozen);
            }
            return true;
        }
        const bool whole = Order(pager, p);
        for (const auto& [index, e] : pager.Order) inCell[static_cast<size_t>(e)] = pager.Walk.At(index);
        if (!whole) return false;
        for (size_t i = 0; i < full_.Bounds.size(); ++i) {
            const FullPage::Bound& b = full_.Bounds[i];
            const auto& label = *inCell[static_cast<size_t>(b.Cell)];
            *pager.Slots[i] = b.Steady
                ? Frozen(*b.Steady, b.Object, b.Source, frozen)
                : FrozenValue(b.Object, b.Source, document_, *label.Job, label.LabelIndex, frozen);
        }
        return true;
    }

    PrintJob FullPageJob(const Pager& pager) const
    {
        PrintJobChange change;
        change.Fields = pager.Values.Fields;
        return pageJob_.With(std::move(change));
    }

    CompileResult CompileFull(const Pager& pager) const
    {
        return language_.Compile(full_.Document, FullPageJob(pager), fullOptions_);
    }

    CompileResult CompilePart(Pager& pager, std::vector<PrintWarning>& frozen) const
    {
        pager.Page.Objects.clear();
        for (int32_t e = 0; e < cells_; ++e) {
            const auto& label = pager.InCell[static_cast<size_t>(e)];
            if (!label) continue;
            for (auto& o : PrintLayout::PlaceCell(document_.Objects, document_.Setup, e % columns_, e / columns_)) {
                JobCompiler::Freeze(*o, document_, *label->Job, label->LabelIndex, frozen);
                pager.Page.Objects.push_back(std::move(o));
            }
        }
        return language_.Compile(pager.Page, pageJob_, options_);
    }

    // The first page is written before the others run side by side, so that they only read what
    // the full page's parts keep. Where the full page's values go into its code as they stand,
    // the later full pages are written from its template instead of being compiled.
    void WriteFirstPage()
    {
        if (rows_ <= 0) return;
        Pager pager(document_, job_, full_, cells_);
        if (!Fill(pager, 0, firstFrozen_)) {
            first_ = CompilePart(pager, firstFrozen_);
            return;
        }
        first_ = CompileFull(pager);
        // Pictures are stored as the pages are joined, which the template's bytes would pass by.
        if (rows_ <= 1 || (storing_ && first_->Data.contains("^GFA,"))) return;
        fullTemplate_ = language_.TemplateFor(full_.Document, FullPageJob(pager), fullOptions_);
        if (fullTemplate_ && !fullTemplate_->WarnsWithin(first_->Warnings)) fullTemplate_.reset();
        if (!fullTemplate_ || !full_.Direct) return;
        cellTemplate_ =
            fullTemplate_->ForCells([this](const QString& field) -> std::optional<RecordTemplate::CellValue> {
                for (const FullPage::Bound& b : full_.Bounds) {
                    if (b.Field != field) continue;
                    // A steady value that warns warns on every page, which the compile says.
                    if (!b.Steady) return RecordTemplate::CellValue{b.Cell, b.RecordField, {}};
                    if (b.Steady->Error || b.Steady->Missing) return std::nullopt;
                    return RecordTemplate::CellValue{b.Cell, nullptr, b.Steady->Text};
                }
                return std::nullopt;
            });
    }

    void SplitRuns()
    {
        // Pages written from the template cost less than waking a thread for a few thousand of them.
        const int64_t least = cellTemplate_ ? std::max<int64_t>(8192 / cells_, 8) : std::max<int64_t>(256 / cells_, 8);
        const int64_t threads = std::clamp<int64_t>(std::min<int64_t>(std::thread::hardware_concurrency(), 8), 1,
                                                    std::max<int64_t>(rows_ / least, 1));
        runs_.resize(static_cast<size_t>(threads));
        for (int64_t t = 0; t < threads; ++t) {
            runs_[static_cast<size_t>(t)].First = rows_ * t / threads;
            runs_[static_cast<size_t>(t)].End = rows_ * (t + 1) / threads;
        }
        // Buffers of the last compile of a stream's parts, written into again: fresh ones cost a
        // page fault per page on every slice.
        parts_->RunBuffers.resize(std::max(parts_->RunBuffers.size(), runs_.size()));
        for (size_t r = 0; r < runs_.size(); ++r) {
            runs_[r].Data = std::exchange(parts_->RunBuffers[r], {});
            runs_[r].Data.resize(0);
        }
        firstBytes_ = first_ ? first_->Data.size() : 0;
        firstText_ = first_ ? first_->Text.size() : 0;
    }

    void WriteRun(size_t r)
    {
        Run& run = runs_[r];
        try {
            // Later pages are mostly as long as the first: one buffer instead of growing copies.
            constexpr qsizetype most = qsizetype{64} << 20;
            const qsizetype pages = run.End - run.First;
            ReserveLarge(run.Data, std::min(firstBytes_ * pages, most));
            if (texts_) ReserveLarge(run.Text, std::min(firstText_ * pages, most));
            run.Ends.reserve(static_cast<size_t>(pages));
            Pager pager(document_, job_, full_, cells_);
            for (int64_t p = run.First; p < run.End; ++p) WritePage(run, pager, p);
        } catch (...) {
            run.Error = std::current_exception();
        }
    }

    void WritePage(Run& run, Pager& pager, int64_t p)
    {
        std::vector<PrintWarning> frozen;
        CompileResult compiled;
        if (p == 0 && first_) {
            compiled = std::move(*first_);
            frozen = std::move(firstFrozen_);
        } else if (cellTemplate_ && Records(pager, p)
                   && cellTemplate_->Write(pager.Records, run.Data, texts_ ? &run.Text : nullptr)) {
            run.Ends.push_back(run.Data.size());
            return;
        } else if (Fill(pager, p, frozen)) {
            if (fullTemplate_ && fullTemplate_->Write(pager.Values, run.Data, texts_ ? &run.Text : nullptr)) {
                run.Ends.push_back(run.Data.size());
                PrintWarnings::Merge(run.Warnings, frozen);
                return;
            }
            compiled = CompileFull(pager);
        } else {
            compiled = CompilePart(pager, frozen);
        }
        if (storing_ && compiled.Data.contains("^GFA,")) run.Pictured.emplace_back(run.Ends.size(), compiled.Text);
        run.Data += compiled.Data;
        run.Ends.push_back(run.Data.size());
        if (texts_) run.Text += compiled.Text;
        PrintWarnings::Merge(run.Warnings, frozen);
        PrintWarnings::Merge(run.Warnings, compiled.Warnings);
    }

    // The labels page p holds: its cells but on the last page.
    int64_t OnPage(int64_t p) const { return std::min<int64_t>(cells_, labels_ - p * cells_); }

    CompileResult Join()
    {
        CompileResult result;
        qsizetype bytes = 0;
        for (const Run& run : runs_) {
            if (run.Error) std::rethrow_exception(run.Error);
            bytes += run.Data.size();
        }
        // The bytes a stream's sink is done with are written into again.
        result.Data = std::exchange(parts_->SpentBuffer, {});
        result.Data.resize(0);
        ReserveLarge(result.Data, bytes + bytes / 8);
        if (texts_) ReserveLarge(result.Text, bytes + bytes / 8);
        result.LabelEnds.reserve(static_cast<size_t>(rows_));
        for (size_t r = 0; r < runs_.size(); ++r) {
            Run& run = runs_[r];
            if (run.Pictured.empty())
                JoinPlain(result, run);
            else
                JoinPictured(result, run);
            PrintWarnings::Merge(result.Warnings, run.Warnings);
            parts_->RunBuffers[r] = std::move(run.Data);
            run = Run{};
        }
        return result;
    }

    void JoinPlain(CompileResult& result, const Run& run) const
    {
        const qsizetype at = result.Data.size();
        for (size_t page = 0; page < run.Ends.size(); ++page)
            AddLabelEnd(result.LabelEnds, at + run.Ends[page], OnPage(run.First + static_cast<int64_t>(page)));
        result.Data += run.Data;
        if (texts_) result.Text += run.Text;
    }

    // Pages with pictures are joined with their pictures stored; the others as they came.
    void JoinPictured(CompileResult& result, const Run& run) const
    {
        auto pictured = run.Pictured.begin();
        qsizetype from = 0;
        for (size_t page = 0; page < run.Ends.size(); ++page) {
            const qsizetype to = run.Ends[page];
            if (pictured != run.Pictured.end() && pictured->first == page) {
                const QString text = ZplStoredGraphics::StorePage(*parts_, pictured->second);
                result.Data += text.toUtf8();
                if (texts_) result.Text += text;
                ++pictured;
            } else {
                const QByteArrayView bytesOfPage(run.Data.constData() + from, to - from);
                result.Data.append(bytesOfPage);
                if (texts_) result.Text += QString::fromUtf8(bytesOfPage);
            }
            AddLabelEnd(result.LabelEnds, result.Data.size(), OnPage(run.First + static_cast<int64_t>(page)));
            from = to;
        }
    }

    void Finish(CompileResult& result) const
    {
        auto& w = result.Warnings;
        w.insert(w.begin(),
                 document_.Setup.Media == MediaKind::Sheet
                     ? PrintWarning::Of(WarningCode::SheetComputerValues, std::nullopt,
                                        QString::number(PrintLayout::CellsPerPage(document_.Setup)))
                     : PrintWarning::Of(WarningCode::ColumnsComputerValues, std::nullopt, QString::number(columns_)));
        if (RecordCompiler::IsRecordJob(document_, job_))
            w.insert(w.begin(),
                     PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(SelectedRecords(job_))));
        if (own_ && !own_->Pictures.empty()) {
            result.Text += own_->CleanUp;
            result.Data += own_->CleanUp.toUtf8();
            CloseLabelEnds(result.LabelEnds, result.Data.size());
            w.push_back(
                PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(own_->Pictures.size())));
        }
    }

    const IPrinterLanguage& language_;
    const LabelDocument& document_;
    const PrintJob& job_;
    const CompileOptions& options_;
    const int32_t cells_;
    const int32_t columns_;
    const int64_t labels_;
    const int64_t rows_;
    const PrintJob pageJob_;
    const bool storing_;
    std::shared_ptr<JobParts> own_;
    JobParts* parts_ = nullptr;
    bool texts_ = true;
    const FullPage full_;
    CompileOptions fullOptions_;
    std::vector<Run> runs_;  // once the first page is written
    std::optional<CompileResult> first_;
    std::vector<PrintWarning> firstFrozen_;
    qsizetype firstBytes_ = 0, firstText_ = 0;  // read by the runs, one of which takes the first page
    std::shared_ptr<const RecordTemplate> fullTemplate_;
    // The same reading each value from its cell's record, with no page record made.
    std::shared_ptr<const RecordTemplate> cellTemplate_;
};

}  // namespace

int32_t JobCompiler::Unit(const LabelDocument& document)
{
    // Labels whose counters stand still for a few labels write alike only over whole repetitions;
    // a longer repetition is measured by the label, which counts its values at most once a label.
    int64_t repetition = 1;
    for (const auto& v : document.Variables)
        if (const auto* c = VariableAs<CounterVariable>(v.get())) {
            repetition = std::lcm(repetition, int64_t{std::max(c->Repetition, 1)});
            if (repetition > 64) {
                repetition = 1;
                break;
            }
        }
    return static_cast<int32_t>(repetition * PrintLayout::CellsPerPage(document.Setup));
}

int64_t JobCompiler::JobSize::Of(const LabelDocument& document, const PrintJob& job) const
{
    const Counted c = Count(document, job, Unit);
    const __int128 once = __int128{PerPass} * c.Passes + __int128{PerUnit} * c.Units + __int128{PerCopy} * c.Printed;
    return Saturated(once * (job.Sets() <= 1 ? 1 : Clamped(job.Sets())));
}

JobCompiler::JobSize JobCompiler::Measure(const IPrinterLanguage& language, const LabelDocument& document,
                                          const PrintJob& job, const CompileOptions& options, int64_t enough)
{
    JobSize size;
    size.Unit = Unit(document);
    const PrintRecord* first = nullptr;
    if (RecordCompiler::IsRecordJob(document, job)) {
        for (const PrintRecord& r : *job.Records())
            if (r.Copies > 0) {
                first = &r;
                break;
            }
        if (!first) return size;
    }
    const bool bytesOnly = options.Parts && options.Parts->BytesOnly;
    // Units labels of the job's first record (or of the job), with that many copies, compiled on their own.
    const auto probe = [&](int32_t units, int32_t copies) {
        PrintJobChange change;
        change.Copies = copies;
        change.Sets = 1;
        if (first) {
            PrintRecord record = *first;
            record.Copies = units * size.Unit;
            change.Records = std::vector<PrintRecord>{std::move(record)};
        } else {
            change.Quantity = units * size.Unit;
            change.KeepRecords = true;
        }
        const auto [probeDocument, probeJob] = Expand(document, job.With(std::move(change)));
        CompileOptions own = options;
        own.Parts = std::make_shared<JobParts>(probeDocument);
        own.Parts->BytesOnly = bytesOnly;
        return Held(CompileOnce(language, probeDocument, probeJob, own), bytesOnly);
    };
    // A job of a few Units is its own measure: a probe would cost as much as the job, and what
    // one label may take its objects bound.
    const Counted c = Count(document, job, size.Unit);
    constexpr int64_t few = 16;
    if (c.Passes + c.Printed * Clamped(job.Sets()) <= few) return size;
    // A set-up or a value the compile refuses is refused there, with its own error.
    if (!LabelLayout::SetupFits(document.Setup, job.Dpi().value_or(document.Printer.Dpi))
        || VariableWithLengthOutOfRange(document.Variables))
        return size;
    try {
        const int64_t one = probe(1, 1);
        size.PerPass = size.PerCopy = one;
        if (size.Of(document, job) <= enough) return size;
        const int64_t two = probe(2, 1), copied = probe(1, 2);
        size.PerCopy = std::max<int64_t>(copied - one, 0);
        size.PerUnit = std::max<int64_t>(two - one - size.PerCopy, 0);
        size.PerPass = std::max<int64_t>(one - size.PerUnit - size.PerCopy, 0);
        // A language that counts the labels itself writes a command for so many of them at most:
        // its job grows in steps no probe of a few labels meets. Many labels at once show the
        // steps, and the job takes at most as many such runs as its labels fill.
        if (!first && size.PerUnit == 0 && size.PerCopy == 0) {
            const int64_t labels =
                std::min<int64_t>(int64_t{std::max(job.Quantity(), 1)} * Clamped(job.Copies()), INT32_MAX);
            const int32_t units = std::max<int32_t>(1, (1 << 24) / size.Unit);
            const int64_t measured = int64_t{units} * size.Unit;
            if (labels > measured) {
                const __int128 runs = (labels + measured - 1) / measured;
                size.PerPass = std::max(size.PerPass, Saturated(__int128{probe(units, 1)} * runs));
            }
        }
    } catch (const ArithmeticOverflowError&) {
        return JobSize{0, 0, 0, size.Unit};
    } catch (const ArgumentOutOfRangeError&) {
        return JobSize{0, 0, 0, size.Unit};
    } catch (const std::bad_alloc&) {
        return JobSize{0, 0, 0, size.Unit};
    }
    return size;
}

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
    CompileResult outOfMemory;
    outOfMemory.Warnings.push_back(PrintWarning::Of(WarningCode::JobTooLarge));
    try {
        // A job the budget can't hold is refused before any of it is built.
        if (!options.Measured
            && Measure(language, document, job, options, options.MemoryBudget).Of(document, job) > options.MemoryBudget)
            return outOfMemory;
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
        // The set as compiled is what sets repeat: a language that counts its labels writes a
        // set whose size no measure of a few labels shows. The sets and the set they repeat are
        // held together while they are made.
        const bool bytesOnly = options.Parts && options.Parts->BytesOnly;
        if (__int128{Held(result, bytesOnly)} * (sets + 1) > options.MemoryBudget) return outOfMemory;
        const QByteArray data = result.Data;
        const QString text = result.Text;
        const std::vector<LabelEnd> ends = std::exchange(result.LabelEnds, {});
        result.LabelEnds.reserve(ends.size() * static_cast<size_t>(sets));
        for (int32_t set = 0; set < sets; ++set) AppendLabelEnds(result.LabelEnds, ends, set * data.size());
        result.Data = data.repeated(sets);
        result.Text = text.repeated(sets);
        if (result.Recall) result.Recall = result.Recall->repeated(sets);
        return result;
    } catch (const ArithmeticOverflowError&) {
        return refused;
    } catch (const ArgumentOutOfRangeError&) {
        return refused;
    } catch (const std::bad_alloc&) {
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

int64_t JobCompiler::PrintedLabels(const LabelDocument& document, const PrintJob& job)
{
    const int64_t labels = RecordCompiler::TotalLabels(document, job);
    const int64_t times = int64_t{Clamped(job.Copies())} * Clamped(job.Sets());
    return labels > std::numeric_limits<int64_t>::max() / times ? std::numeric_limits<int64_t>::max() : labels * times;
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
    result.LabelEnds = RowsAsLabels(result.LabelEnds, document, job, cells);
    return WithNote(std::move(result), document.Setup, labels, RecordCompiler::TotalLabels(document, rowsJob));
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
    return !ValueResolver::CountersBehind(document,
                                          CompileTools::SourcesOf(LabelLayout::PrintableObjects(document.Objects)))
                .empty();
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
    if (cells == 1) return SaturatedCount(RecordCompiler::TotalLabels(document, job));
    if (IsConsecutive(document, job)) return SaturatedCount(Rows(RecordCompiler::TotalLabels(document, job), cells));
    return SaturatedCount(RecordCompiler::TotalLabels(document, RowsJob(document, job)));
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
    return WithNote(ConsecutivePages(language, document, job, options, cells, labels, rows).Compile(), document.Setup,
                    labels, rows);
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

    const QString text = FrozenValue(object.Name, *source, document, job, labelIndex, warnings);
    *source = ValueSource::Fixed(text);
    // An image with a fixed source is read from its file path.
    if (image) image->FilePath = text;
}

WarningCode JobCompiler::PagesNote(const LabelSetup& setup)
{
    switch (setup.Media) {
    case MediaKind::Roll:
        return WarningCode::ColumnsConsecutive;
    case MediaKind::Sheet:
        return WarningCode::SheetsConsecutive;
    }
    return WarningCode::ColumnsConsecutive;
}

bool JobCompiler::IsPagesNote(const PrintWarning& warning)
{
    return warning.Code == WarningCode::ColumnsConsecutive || warning.Code == WarningCode::SheetsConsecutive;
}

CompileResult JobCompiler::WithNote(CompileResult result, const LabelSetup& setup, int64_t labels, int64_t rows)
{
    result.Warnings.insert(
        result.Warnings.begin(),
        PrintWarning::Of(PagesNote(setup), std::nullopt, QStringLiteral("%1 → %2").arg(labels).arg(rows)));
    return result;
}

}  // namespace TarelBarcode::Core
