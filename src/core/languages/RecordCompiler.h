#pragma once

#include "core/languages/PrinterLanguage.h"

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

class CounterVariable;

// A data-bound job prints one pass per selected record, each with the record's fields and
// copies, while counters keep counting from record to record.
class RecordCompiler {
public:
    // Where one label of a job comes from.
    struct LabelInJob {
        PrintJob Job;  // the record's pass, with its fields and the counters' starts
        int32_t LabelIndex = 0;  // within that pass
        int32_t RecordNumber = 0;  // 1 for the first printed record; 0 without records
    };

    // The one place that decides it: records count only for a label bound to a data source,
    // so previews, confirmations and the history agree with what prints.
    static bool IsRecordJob(const LabelDocument& document, const PrintJob& job);

    static CompileResult Compile(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                                 const CompileOptions& options = {});
    // None when the index is outside the job.
    static std::optional<LabelInJob> LabelAt(const LabelDocument& document, const PrintJob& job, int64_t index);
    // Saturates at the largest 32-bit count.
    static int32_t TotalLabels(const LabelDocument& document, const PrintJob& job);
    // The counter's start for the job after this one.
    static int64_t NextStart(const CounterVariable& counter, const LabelDocument& document, const PrintJob& job);
};

}  // namespace TarelBarcode::Core
