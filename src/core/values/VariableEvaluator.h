#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/values/FormatCulture.h"
#include "core/values/ResolvedValue.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// The value of a variable of any kind, with its output rules, and the counter arithmetic the
// compilers share.
class VariableEvaluator {
public:
    // Throws ValueException for a pattern the formatter refuses, an unknown culture, a date
    // beyond the years 1 to 9999 or a counter value without a 64-bit magnitude.
    static ResolvedValue Evaluate(const Variable& variable, const LabelDocument& document, const PrintJob& job,
                                  int32_t labelIndex);

    static int64_t StartOf(const CounterVariable& counter, const PrintJob& job);
    // 64-bit arithmetic that wraps as two's complement instead of overflowing.
    static int64_t CounterValue(const CounterVariable& counter, int64_t start, int32_t labelIndex);
    static int64_t NextStart(const CounterVariable& counter, int64_t start, int32_t labels);
    static QString FormatCounter(const CounterVariable& counter, int64_t value);

    // The raw field text; Missing when the record lacks the field.
    static ResolvedValue Field(const DatabaseFieldVariable& variable, const PrintJob& job);
    static QString FormatField(const DatabaseFieldVariable& variable, const QString& text);
    static ResolvedValue Keyboard(const KeyboardInputVariable& variable, const PrintJob& job);
    static std::optional<QString> Value(const PrintJob& job, const std::optional<QString>& name);
    static QString ApplyOutput(const OutputRules& rules, const QString& text);
    // The culture name: OutputRules.Culture when not empty, else "es-419".
    static QString Culture(const OutputRules& rules);
    static bool LooksLikeDateFormat(const QString& pattern);

    // Helpers shared with the formula evaluator.
    // The culture of that name; throws ValueException when the data does not hold it.
    static FormatCulture CultureFor(const QString& name);
    // The job's fixed time, else now, as a wall-clock value.
    static QDateTime ClockOf(const PrintJob& job);
    // Midnight of the clock's date plus years, then months, then days.
    static QDateTime DateFrom(const QDateTime& clock, int32_t years, int32_t months, int32_t days);
    // The clock plus hours, then minutes.
    static QDateTime TimeFrom(const QDateTime& clock, int32_t hours, int32_t minutes);
    // Throws ValueException (NotADate) outside the years 1 to 9999.
    static QDateTime CheckDateRange(const QDateTime& value);
};

}  // namespace TarelBarcode::Core
