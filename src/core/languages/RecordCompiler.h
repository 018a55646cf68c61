#pragma once

#include "core/languages/PrinterLanguage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

class CounterVariable;

// A data-bound job prints one pass per selected record, each with the record's fields and
// copies, while counters keep counting from record to record.
class RecordCompiler {
public:
    // A counter's value at the first label of a record's pass.
    struct CounterStart {
        const CounterVariable* Counter;
        int64_t Start;
    };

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
    static int64_t TotalLabels(const LabelDocument& document, const PrintJob& job);
    // The counter's start for the job after this one.
    static int64_t NextStart(const CounterVariable& counter, const LabelDocument& document, const PrintJob& job);

    // The job's labels one after another, as LabelAt gives them: a walk through the whole job
    // reads each record once and makes each record's pass once, however many labels it prints.
    class LabelWalk {
    public:
        LabelWalk(const LabelDocument& document, const PrintJob& job);
        ~LabelWalk();
        LabelWalk(const LabelWalk&) = delete;
        LabelWalk& operator=(const LabelWalk&) = delete;

        struct Label {
            std::shared_ptr<const PrintJob> Job;  // shared by the labels of one record
            int32_t LabelIndex = 0;
            int32_t RecordNumber = 0;
        };
        // The label at index, which is at or after the one asked for before; none outside the job.
        std::optional<Label> At(int64_t index);
        // The record of the label at index, as At goes to it but without making the record's
        // pass, for values the record's fields give alone; null outside the job or without records.
        const PrintRecord* RecordAt(int64_t index);

    private:
        bool MoveTo(int64_t index);

        const PrintJob& job_;
        bool records_ = false;
        int64_t total_ = 0;
        std::vector<CounterStart> starts_;
        size_t next_ = 0;  // the record after the current one
        int64_t first_ = 0;  // the job's index of the current record's first label
        int32_t copies_ = 0;  // of the current record; 0 before the first
        int32_t number_ = 0;
        std::shared_ptr<const PrintJob> pass_;
        bool stale_ = false;  // the pass is of a record before the current one
    };
};

}  // namespace TarelBarcode::Core
