/*
 * Finds a document's global counters and works out how a print job uses and advances them.
 * NextAfter first puts the reserved start into a copy of the job through WithStarts, then lets
 * VariableEvaluator do the counting.
 */
#include "core/values/GlobalCounters.h"

#include "core/values/VariableEvaluator.h"

namespace TarelBarcode::Core {

std::vector<const CounterVariable*> GlobalCounters::Of(const LabelDocument& document)
{
    std::vector<const CounterVariable*> counters;
    // The pointers refer to variables the document owns and are valid only as long as those are.
    for (const auto& v : document.Variables)
        if (const auto* c = VariableAs<CounterVariable>(v.get()); c && c->IsGlobal()) counters.push_back(c);
    return counters;
}

int64_t GlobalCounters::NextAfter(const CounterVariable& counter, const PrintJob& job, int64_t start)
{
    const PrintJob started = WithStarts(job, {{counter.Name, start}});
    int64_t next = VariableEvaluator::StartOf(counter, started);
    if (!started.Records()) return VariableEvaluator::NextStart(counter, next, started.Quantity());
    // Each record advances the counter from where the previous one left it; records without copies
    // are skipped. With an empty record list the start comes back unadvanced.
    for (const PrintRecord& record : *started.Records())
        if (record.Copies > 0) next = VariableEvaluator::NextStart(counter, next, record.Copies);
    return next;
}

PrintJob GlobalCounters::WithStarts(const PrintJob& job, const CounterStarts& starts)
{
    TextMap values = job.Values();
    // Replaces a value already held under that name; the job passed in is left untouched.
    for (const auto& [name, start] : starts) values[name] = QString::number(start);
    PrintJobChange change;
    change.Values = std::move(values);
    change.KeepRecords = true;
    return job.With(std::move(change));
}

}  // namespace TarelBarcode::Core
