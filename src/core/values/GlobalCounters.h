#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <cstdint>
#include <map>
#include <vector>

namespace TarelBarcode::Core {

// Counter name -> reserved start; names ignore case.
using CounterStarts = std::map<QString, int64_t, NameLess>;

// Counters shared between stations through the global-counter table: which they are, what the
// table stores after a job, and how the reserved starts enter the job.
class GlobalCounters {
public:
    // The document's counters with a global name, in the order of its variables.
    static std::vector<const CounterVariable*> Of(const LabelDocument& document);
    // The value to store for the next job when this job starts the counter at start: advanced
    // past every label the job prints (its quantity, or record by record their copies).
    static int64_t NextAfter(const CounterVariable& counter, const PrintJob& job, int64_t start);
    // The job with each start written under its counter's name, records and all else kept.
    static PrintJob WithStarts(const PrintJob& job, const CounterStarts& starts);
};

}  // namespace TarelBarcode::Core
