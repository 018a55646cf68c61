#include "core/languages/ZplValues.h"

#include "core/model/values/ValueResolver.h"
#include "core/model/values/VariableEvaluator.h"

namespace TarelBarcode::Core::ZplValues {

Resolved Resolve(const ValueSource& source, const LabelDocument& document, const PrintJob& job, int32_t labelIndex)
{
    const ResolvedValue r = ValueResolver::Resolve(source, document, job, labelIndex);
    return {r.Text, r.Missing, r.Error.has_value()};
}

const Variable* Find(const LabelDocument& document, const std::optional<QString>& name)
{
    return ValueResolver::Find(document, name);
}

std::vector<const CounterVariable*> CountersBehind(const LabelDocument& document, const ValueSource& source)
{
    return ValueResolver::CountersBehind(document, source);
}

bool IsFormulaWithCounter(const LabelDocument& document, const ValueSource& source)
{
    return ValueResolver::IsFormulaWithCounter(document, source);
}

int64_t StartOf(const CounterVariable& counter, const PrintJob& job) { return VariableEvaluator::StartOf(counter, job); }

int64_t CounterValue(const CounterVariable& counter, int64_t start, int32_t labelIndex)
{
    return VariableEvaluator::CounterValue(counter, start, labelIndex);
}

QString FormatCounter(const CounterVariable& counter, int64_t value)
{
    return VariableEvaluator::FormatCounter(counter, value);
}

}  // namespace TarelBarcode::Core::ZplValues
