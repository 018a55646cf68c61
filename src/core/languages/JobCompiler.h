#pragma once

#include "core/languages/RecordCompiler.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace TarelBarcode::Core {

// The top of the compile pipeline: identical copies become ordinary labels, multi-cell media
// are laid out page by page, and label sets repeat the whole output.
class JobCompiler {
public:
    // What a job's compiled bytes and text take, worked out from compiles of its first labels:
    // each pass writes something of its own and something for its labels, some of which copies
    // repeat (a raster per printed label) and some not (a quantity command).
    struct JobSize {
        int64_t PerPass = 0;  // a record's pass, or the one pass of a job without records
        int64_t PerUnit = 0;  // each Unit labels of a pass, copies not counted
        int64_t PerCopy = 0;  // each Unit labels printed, copies counted
        // Labels measured together: a page's cells times the counters' repetition, so that
        // every Unit of a pass writes the same.
        int32_t Unit = 1;
        // The bytes of a job of the document at this size, sets counted.
        int64_t Of(const LabelDocument& document, const PrintJob& job) const;
    };
    // The job's size as its first labels compile. When one compile of a Unit already shows the
    // job within enough, that bound (each Unit taken as a pass of its own) is the answer. A job
    // of a few Units, or one its compile refuses for its set-up or values, measures as nothing:
    // its compile answers for it. Never throws for what the document holds.
    static JobSize Measure(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                           const CompileOptions& options, int64_t enough = 0);
    // The labels measured together (JobSize::Unit).
    static int32_t Unit(const LabelDocument& document);

    static CompileResult Compile(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                                 const CompileOptions& options = {});
    // The document and job with identical copies applied (counters repeat instead).
    static std::pair<LabelDocument, PrintJob> Expand(const LabelDocument& document, const PrintJob& job);
    // Labels the job prints, copies and sets included.
    static int64_t PrintedLabels(const LabelDocument& document, const PrintJob& job);
    // Pages (rows of a roll, sheets, or single labels) the job fills.
    static int32_t Pages(const LabelDocument& document, const PrintJob& job);
    static std::optional<RecordCompiler::LabelInJob> CellLabel(const LabelDocument& document, const PrintJob& job,
                                                               int32_t page, int32_t column, int32_t row);
    // The note of how labels fill the pages of a multi-cell layout: rows of a roll, or sheets.
    static WarningCode PagesNote(const LabelSetup& setup);
    static bool IsPagesNote(const PrintWarning& warning);
    // Whether consecutive labels differ on a multi-cell page, so that every page is its own compile.
    static bool IsConsecutive(const LabelDocument& document, const PrintJob& job);

    // Copies and sets as used: 1 to 9999.
    static int32_t Clamped(int32_t count);
    static int64_t Rows(int64_t labels, int64_t cells);
    // The job's label index in a cell, or -1 for an empty cell.
    static int64_t LabelInCell(const LabelSetup& setup, int64_t labels, int64_t page, int32_t column, int32_t row);
    static bool Varies(const LabelDocument& document, const PrintJob& job);
    static PrintJob RowsJob(const LabelDocument& document, const PrintJob& job);
    // The document one page prints as: a single label the size of the whole page.
    static LabelDocument PageDocument(const LabelDocument& document);
    // Turns the object's value for that label into a fixed text; what went wrong goes to the warnings.
    static void Freeze(LabelObject& object, const LabelDocument& document, const RecordCompiler::LabelInJob& label,
                       std::vector<PrintWarning>& warnings);
    static void Freeze(LabelObject& object, const LabelDocument& document, const PrintJob& job, int32_t labelIndex,
                       std::vector<PrintWarning>& warnings);

private:
    static CompileResult CompileOnce(const IPrinterLanguage& language, const LabelDocument& document,
                                     const PrintJob& job, const CompileOptions& options);
    static CompileResult CompileConsecutive(const IPrinterLanguage& language, const LabelDocument& document,
                                            const PrintJob& job, const CompileOptions& options, int32_t cells,
                                            int64_t labels, int64_t rows);
    static CompileResult WithNote(CompileResult result, const LabelSetup& setup, int64_t labels, int64_t rows);
};

}  // namespace TarelBarcode::Core
