#pragma once

// The value layer as the ZPL compiler uses it; one place to meet ValueResolver and VariableEvaluator.

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core::ZplValues {

struct Resolved {
    QString Text;
    bool Missing = false;
    bool Error = false;
};

Resolved Resolve(const ValueSource& source, const LabelDocument& document, const PrintJob& job, int32_t labelIndex);
const Variable* Find(const LabelDocument& document, const std::optional<QString>& name);
std::vector<const CounterVariable*> CountersBehind(const LabelDocument& document, const ValueSource& source);
bool IsFormulaWithCounter(const LabelDocument& document, const ValueSource& source);
int64_t StartOf(const CounterVariable& counter, const PrintJob& job);
int64_t CounterValue(const CounterVariable& counter, int64_t start, int32_t labelIndex);
QString FormatCounter(const CounterVariable& counter, int64_t value);

}  // namespace TarelBarcode::Core::ZplValues
