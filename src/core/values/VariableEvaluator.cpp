#include "core/values/VariableEvaluator.h"

#include "core/values/FormulaEvaluator.h"
#include "core/values/InvariantReading.h"

namespace TarelBarcode::Core {

namespace {

const QString DefaultCulture = QStringLiteral("es-419");

[[noreturn]] void Refused(const QString& pattern)
{
    throw ValueException(FormulaError{FormulaErrorCode::InvalidFormat, pattern, -1});
}

QString FormatDateWith(const FormatCulture& culture, const QDateTime& value, const QString& pattern)
{
    if (pattern.isEmpty()) return culture.GeneralDate(value);
    auto text = culture.FormatDate(value, pattern);
    if (!text) Refused(pattern);
    return *text;
}

QString FormatNumberWith(const FormatCulture& culture, const Decimal& value, const QString& pattern)
{
    if (pattern.isEmpty()) return culture.GeneralNumber(value);
    auto text = culture.FormatNumber(value, pattern);
    if (!text) Refused(pattern);
    return *text;
}

// The counter's value at any index, in wrapping two's-complement arithmetic.
int64_t CounterAt(const CounterVariable& counter, int64_t start, int64_t index)
{
    const int64_t r = counter.Repetition < 1 ? 1 : counter.Repetition;
    const int64_t s = counter.Step < 1 ? 1 : counter.Step;
    const uint64_t d = counter.Direction == CounterDirection::Decrement ? UINT64_MAX : 1;
    const uint64_t advance = static_cast<uint64_t>(index / r) * static_cast<uint64_t>(s) * d;
    const auto value = static_cast<int64_t>(static_cast<uint64_t>(start) + advance);
    if (counter.Reset != CounterReset::OnLimit || !counter.Minimum || !counter.Maximum
        || *counter.Maximum < *counter.Minimum)
        return value;
    // 128-bit, so that a range as wide as the whole 64-bit span still wraps.
    const __int128 min = *counter.Minimum;
    const __int128 n = static_cast<__int128>(*counter.Maximum) - min + 1;
    return static_cast<int64_t>(min + (((value - min) % n) + n) % n);
}

}  // namespace

FormatCulture VariableEvaluator::CultureFor(const QString& name)
{
    if (auto culture = FormatCulture::Find(name)) return *culture;
    throw ValueException(FormulaError{FormulaErrorCode::InvalidFormat, name, -1});
}

QDateTime VariableEvaluator::ClockOf(const PrintJob& job)
{
    return WallClock(job.FixedTime() ? *job.FixedTime() : QDateTime::currentDateTime());
}

QDateTime VariableEvaluator::CheckDateRange(const QDateTime& value)
{
    if (!value.isValid() || value.date().year() < 1 || value.date().year() > 9999)
        throw ValueException(FormulaError{FormulaErrorCode::NotADate, std::nullopt, -1});
    return value;
}

QDateTime VariableEvaluator::DateFrom(const QDateTime& clock, int32_t years, int32_t months, int32_t days)
{
    QDateTime d(clock.date(), QTime(0, 0), Qt::UTC);
    d = CheckDateRange(d.addYears(years));
    d = CheckDateRange(d.addMonths(months));
    return CheckDateRange(d.addDays(days));
}

QDateTime VariableEvaluator::TimeFrom(const QDateTime& clock, int32_t hours, int32_t minutes)
{
    const QDateTime t = CheckDateRange(clock.addSecs(static_cast<qint64>(hours) * 3600));
    return CheckDateRange(t.addSecs(static_cast<qint64>(minutes) * 60));
}

ResolvedValue VariableEvaluator::Evaluate(const Variable& variable, const LabelDocument& document, const PrintJob& job,
                                          int32_t labelIndex)
{
    ResolvedValue result;
    switch (variable.Kind()) {
    case VariableKind::Formula:
        result = FormulaEvaluator::Evaluate(*VariableAs<FormulaVariable>(&variable), document, job, labelIndex);
        break;
    case VariableKind::Keyboard:
        result = Keyboard(*VariableAs<KeyboardInputVariable>(&variable), job);
        break;
    case VariableKind::CurrentDate: {
        const auto& v = *VariableAs<CurrentDateVariable>(&variable);
        const QDateTime date = DateFrom(ClockOf(job), v.OffsetYears, v.OffsetMonths, v.OffsetDays);
        result.Text =
            FormatDateWith(CultureFor(Culture(v.Output)), date, v.Output.Format.value_or(QStringLiteral("dd/MM/yyyy")));
        break;
    }
    case VariableKind::CurrentTime: {
        const auto& v = *VariableAs<CurrentTimeVariable>(&variable);
        const QDateTime time = TimeFrom(ClockOf(job), v.OffsetHours, v.OffsetMinutes);
        result.Text =
            FormatDateWith(CultureFor(Culture(v.Output)), time, v.Output.Format.value_or(QStringLiteral("HH:mm")));
        break;
    }
    case VariableKind::Counter: {
        const auto& v = *VariableAs<CounterVariable>(&variable);
        result.Text = FormatCounter(v, CounterValue(v, StartOf(v, job), labelIndex));
        break;
    }
    case VariableKind::DatabaseField: {
        const auto& v = *VariableAs<DatabaseFieldVariable>(&variable);
        result = Field(v, job);
        result.Text = FormatField(v, result.Text);
        break;
    }
    case VariableKind::Rfid:
        result.Text = Value(job, variable.Name).value_or(QString());
        break;
    }
    if (result.Error) return {QString(), result.Missing, result.Error};
    result.Text = ApplyOutput(variable.Output, result.Text);
    return result;
}

int64_t VariableEvaluator::StartOf(const CounterVariable& counter, const PrintJob& job)
{
    if (auto text = Value(job, counter.Name)) {
        if (auto start = ReadWholeNumber(text->trimmed())) return *start;
    }
    return counter.InitialValue;
}

int64_t VariableEvaluator::CounterValue(const CounterVariable& counter, int64_t start, int32_t labelIndex)
{
    return CounterAt(counter, start, labelIndex);
}

int64_t VariableEvaluator::NextStart(const CounterVariable& counter, int64_t start, int32_t labels)
{
    const int64_t k = labels < 1 ? 1 : labels;
    const int64_t r = counter.Repetition < 1 ? 1 : counter.Repetition;
    return CounterAt(counter, start, (k + r - 1) / r * r);
}

QString VariableEvaluator::FormatCounter(const CounterVariable& counter, int64_t value)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    QString digits = QString::number(magnitude);
    if (counter.FixedLength && digits.size() < *counter.FixedLength)
        digits = digits.rightJustified(*counter.FixedLength, u'0');
    return value < 0 ? u'-' + digits : digits;
}

ResolvedValue VariableEvaluator::Field(const DatabaseFieldVariable& variable, const PrintJob& job)
{
    if (const auto& fields = job.Fields()) {
        const auto it = fields->find(variable.FieldName);
        if (it == fields->end()) return {QString(), true, std::nullopt};
        return {it->second, false, std::nullopt};
    }
    if (auto value = Value(job, variable.Name)) return {*value, false, std::nullopt};
    return {variable.SampleValue.value_or(QString()), false, std::nullopt};
}

QString VariableEvaluator::FormatField(const DatabaseFieldVariable& variable, const QString& text)
{
    const QString pattern = variable.Output.Format.value_or(QString());
    if (pattern.isEmpty() || text.isEmpty()) return text;
    if (!LooksLikeDateFormat(pattern)) {
        if (auto number = Decimal::Parse(text))
            return FormatNumberWith(CultureFor(Culture(variable.Output)), *number, pattern);
    }
    for (const QString& form :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        if (auto date = ReadExactDate(text, form))
            return FormatDateWith(CultureFor(Culture(variable.Output)), *date, pattern);
    }
    return text;
}

ResolvedValue VariableEvaluator::Keyboard(const KeyboardInputVariable& variable, const PrintJob& job)
{
    std::optional<QString> value = Value(job, variable.Name);
    if (!value) value = variable.InitialValue;
    if (!value) return {QString(), true, std::nullopt};
    const QString& text = *value;
    const OutputRules& output = variable.Output;
    if ((variable.DataType == InputDataType::Decimal || variable.DataType == InputDataType::Currency)
        && output.Format) {
        if (auto number = Decimal::Parse(text))
            return {FormatNumberWith(CultureFor(Culture(output)), *number, *output.Format), false, std::nullopt};
    }
    const auto& input = variable.Input;
    if (input.MaxLength && input.FixedLength && text.size() < *input.MaxLength && output.PadCharacter) {
        return {output.PadLeft ? text.rightJustified(*input.MaxLength, *output.PadCharacter)
                               : text.leftJustified(*input.MaxLength, *output.PadCharacter),
                false, std::nullopt};
    }
    return {text, false, std::nullopt};
}

std::optional<QString> VariableEvaluator::Value(const PrintJob& job, const std::optional<QString>& name)
{
    const auto it = job.Values().find(name.value_or(QString()));
    if (it == job.Values().end()) return std::nullopt;
    return it->second;
}

QString VariableEvaluator::ApplyOutput(const OutputRules& rules, const QString& text)
{
    // Most values have neither: the text itself, not a copy.
    if ((!rules.Prefix || rules.Prefix->isEmpty()) && (!rules.Suffix || rules.Suffix->isEmpty())) return text;
    return rules.Prefix.value_or(QString()) + text + rules.Suffix.value_or(QString());
}

QString VariableEvaluator::Culture(const OutputRules& rules)
{
    return rules.Culture && !rules.Culture->isEmpty() ? *rules.Culture : DefaultCulture;
}

bool VariableEvaluator::LooksLikeDateFormat(const QString& pattern)
{
    for (const QChar c : pattern) {
        if (QStringView(u"dMyHhms").contains(c)) return true;
    }
    return false;
}

}  // namespace TarelBarcode::Core
