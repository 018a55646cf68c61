#include "core/values/FormulaEvaluator.h"

#include "core/values/FormatCulture.h"
#include "core/values/FormulaParser.h"
#include "core/values/FormulaValue.h"
#include "core/values/TextComparison.h"
#include "core/values/ValueResolver.h"
#include "core/values/VariableEvaluator.h"

#include <algorithm>
#include <unordered_map>

namespace TarelBarcode::Core {

namespace {

struct FunctionEntry {
    const char16_t* name;
    const char16_t* signature;
    int minArgs;
    int maxArgs;  // -1: no upper limit
};

const FunctionEntry Catalogue[] = {
    {u"CONCAT", u"text1, text2, \u2026", 1, -1},
    {u"LEFT", u"text, count", 2, 2},
    {u"RIGHT", u"text, count", 2, 2},
    {u"MID", u"text, start, count", 3, 3},
    {u"UPPER", u"text", 1, 1},
    {u"LOWER", u"text", 1, 1},
    {u"TRIM", u"text", 1, 1},
    {u"LEN", u"text", 1, 1},
    {u"REPLACE", u"text, find, replacement", 3, 3},
    {u"PADLEFT", u"text, length, [char]", 2, 3},
    {u"ROUND", u"number, [decimals]", 1, 2},
    {u"INT", u"number", 1, 1},
    {u"ABS", u"number", 1, 1},
    {u"MIN", u"number1, number2, \u2026", 1, -1},
    {u"MAX", u"number1, number2, \u2026", 1, -1},
    {u"FORMAT", u"value, format", 2, 2},
    {u"IF", u"condition, then, [else]", 2, 3},
    {u"AND", u"condition1, condition2, \u2026", 1, -1},
    {u"OR", u"condition1, condition2, \u2026", 1, -1},
    {u"NOT", u"condition", 1, 1},
    {u"ISEMPTY", u"value", 1, 1},
    {u"TODAY", u"", 0, 0},
    {u"DATE", u"text | year, month, day", 1, 3},
    {u"ADDDAYS", u"date, days", 2, 2},
    {u"ADDMONTHS", u"date, months", 2, 2},
    {u"ADDYEARS", u"date, years", 2, 2},
    {u"DAYSBETWEEN", u"date1, date2", 2, 2},
    {u"FORMATDATE", u"date, format", 2, 2},
    {u"LOOKUP", u"value, \"table\", [default]", 2, 3},
};

const QString DatePattern = QStringLiteral("dd/MM/yyyy");
constexpr int64_t MillisPerDay = 86400000;

[[noreturn]] void Throw(FormulaErrorCode code, std::optional<QString> detail = std::nullopt, int32_t position = -1)
{
    throw FormulaException(code, std::move(detail), position);
}

// Checked before a text is built, so that a few bytes of formula can't ask for gigabytes.
void CheckLength(qint64 length)
{
    if (length > FormulaEvaluator::MaxText) Throw(FormulaErrorCode::TextTooLong, QString::number(length));
}

const QString& Checked(const QString& text)
{
    CheckLength(text.size());
    return text;
}

// Non-overlapping occurrences, as QString::replace finds them.
qint64 Occurrences(const QString& text, const QString& find)
{
    qint64 count = 0;
    for (qsizetype at = text.indexOf(find); at >= 0; at = text.indexOf(find, at + find.size())) ++count;
    return count;
}

QDateTime Midnight(const QDateTime& d)
{
    return QDateTime(d.date(), QTime(0, 0), Qt::UTC);
}

QDateTime AddDays(const QDateTime& date, const Decimal& days)
{
    const auto millis = (days * Decimal(MillisPerDay)).Round(0).ToInt64();
    if (!millis) throw ValueException(FormulaError{FormulaErrorCode::NotADate, std::nullopt, -1});
    return VariableEvaluator::CheckDateRange(date.addMSecs(*millis));
}

class Scope {
public:
    Scope(const FormulaVariable& variable, const LabelDocument& document, const PrintJob& job, int32_t index)
        : document_(document),
          job_(job),
          index_(index),
          culture_(VariableEvaluator::CultureFor(VariableEvaluator::Culture(variable.Output))),
          clock_(VariableEvaluator::ClockOf(job))
    {}

    bool Missing() const { return missing_; }

    int64_t Nodes() const { return nodes_; }

    FormulaValue ValueOf(const FormulaVariable& variable)
    {
        // A formula that others reach many times (each doubling the one before) is worked out once.
        if (const auto done = done_.find(&variable); done != done_.end()) return done->second;
        if (std::any_of(visiting_.begin(), visiting_.end(),
                        [&](const QString& n) { return SameName(n, variable.Name); }))
            Throw(FormulaErrorCode::Circular, variable.Name);
        // A chain this long is a runaway; deeper nesting would exhaust the stack.
        if (static_cast<int>(visiting_.size()) >= FormulaEvaluator::MaxChain)
            Throw(FormulaErrorCode::Circular, variable.Name);
        visiting_.push_back(variable.Name);
        struct Leave {
            std::vector<QString>& v;
            ~Leave() { v.pop_back(); }
        } leave{visiting_};
        FormulaValue value;
        if (!variable.Expression.trimmed().isEmpty()) {
            const FormulaNodePtr tree = FormulaParser::Parse(variable.Expression);
            value = Eval(*tree);
            if (value.Kind() == FormulaValueKind::Text) CheckLength(value.Text().size());
        }
        done_.emplace(&variable, value);
        return value;
    }

    QString Present(const FormulaValue& value, const OutputRules& rules) const
    {
        const QString format = rules.Format.value_or(QString());
        if (value.Kind() == FormulaValueKind::Number && !format.isEmpty()) return FormatNumber(value.Number(), format);
        if (value.Kind() == FormulaValueKind::Date)
            return FormatDate(value.Date(), format.isEmpty() ? DatePattern : format);
        return value.AsText();
    }

private:
    QString FormatNumber(const Decimal& number, const QString& pattern) const
    {
        if (pattern.isEmpty()) return culture_.GeneralNumber(number);
        auto text = culture_.FormatNumber(number, pattern);
        if (!text) Throw(FormulaErrorCode::InvalidFormat, pattern);
        return *text;
    }

    QString FormatDate(const QDateTime& date, const QString& pattern) const
    {
        auto text = culture_.FormatDate(date, pattern);
        if (!text) Throw(FormulaErrorCode::InvalidFormat, pattern);
        return *text;
    }

    FormulaValue Eval(const FormulaNode& node)
    {
        struct Enter {
            int& depth;
            ~Enter() { --depth; }
        } enter{++depth_};
        ++nodes_;
        try {
            if (depth_ > FormulaEvaluator::MaxEvalDepth)
                Throw(FormulaErrorCode::Circular, visiting_.back(), node.Position);
            switch (node.Kind()) {
            case FormulaNodeKind::Literal:
                return NodeAs<LiteralNode>(&node)->Value;
            case FormulaNodeKind::Reference:
                return Reference(*NodeAs<ReferenceNode>(&node));
            case FormulaNodeKind::Negate:
                return FormulaValue::FromNumber(Decimal(0) - Eval(*NodeAs<NegateNode>(&node)->Operand).AsNumber());
            case FormulaNodeKind::Binary:
                return Binary(*NodeAs<BinaryNode>(&node));
            case FormulaNodeKind::Call:
                return Call(*NodeAs<CallNode>(&node));
            }
            Throw(FormulaErrorCode::Syntax, std::nullopt, node.Position);
        } catch (const FormulaException& e) {
            if (e.Error().Position >= 0) throw;
            FormulaError located = e.Error();
            located.Position = node.Position;
            throw FormulaException(located);
        } catch (const ValueException& e) {
            if (e.Error().Position >= 0) throw;
            FormulaError located = e.Error();
            located.Position = node.Position;
            throw ValueException(located);
        } catch (const DecimalOverflow&) {
            throw ValueException(FormulaError{FormulaErrorCode::NotANumber, OperationOf(node), node.Position});
        }
    }

    static QString OperationOf(const FormulaNode& node)
    {
        if (const auto* b = NodeAs<BinaryNode>(&node)) return b->Operator;
        if (const auto* c = NodeAs<CallNode>(&node)) return c->Name;
        if (NodeAs<NegateNode>(&node)) return QStringLiteral("-");
        return {};
    }

    FormulaValue Reference(const ReferenceNode& node)
    {
        const Variable* variable = ValueResolver::Find(document_, node.Name);
        if (!variable) {
            if (auto value = VariableEvaluator::Value(job_, node.Name)) return FormulaValue::FromText(*value);
            Throw(FormulaErrorCode::UnknownVariable, node.Name, node.Position);
        }
        switch (variable->Kind()) {
        case VariableKind::Formula:
            return ValueOf(*VariableAs<FormulaVariable>(variable));
        case VariableKind::Keyboard: {
            const auto& v = *VariableAs<KeyboardInputVariable>(variable);
            std::optional<QString> value = VariableEvaluator::Value(job_, v.Name);
            if (!value) value = v.InitialValue;
            if (!value) missing_ = true;
            return FormulaValue::FromText(value.value_or(QString()));
        }
        case VariableKind::CurrentDate: {
            const auto& v = *VariableAs<CurrentDateVariable>(variable);
            return FormulaValue::FromDate(
                VariableEvaluator::DateFrom(clock_, v.OffsetYears, v.OffsetMonths, v.OffsetDays));
        }
        case VariableKind::CurrentTime: {
            const auto& v = *VariableAs<CurrentTimeVariable>(variable);
            return FormulaValue::FromDate(VariableEvaluator::TimeFrom(clock_, v.OffsetHours, v.OffsetMinutes));
        }
        case VariableKind::Counter: {
            const auto& v = *VariableAs<CounterVariable>(variable);
            return FormulaValue::FromText(VariableEvaluator::FormatCounter(
                v, VariableEvaluator::CounterValue(v, VariableEvaluator::StartOf(v, job_), index_)));
        }
        case VariableKind::DatabaseField: {
            const ResolvedValue field = VariableEvaluator::Field(*VariableAs<DatabaseFieldVariable>(variable), job_);
            missing_ = missing_ || field.Missing;
            return FormulaValue::FromText(field.Text);
        }
        case VariableKind::Rfid: {
            const ResolvedValue value =
                ValueResolver::Resolve(ValueSource::Variable(variable->Name), document_, job_, index_);
            missing_ = missing_ || value.Missing;
            return FormulaValue::FromText(value.Text);
        }
        }
        return {};
    }

    static int Compare(const FormulaValue& a, const FormulaValue& b)
    {
        if (a.Kind() == FormulaValueKind::Date || b.Kind() == FormulaValueKind::Date) {
            const QDateTime x = a.AsDate(), y = b.AsDate();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const auto x = a.TryNumber(), y = b.TryNumber();
        const bool bothTexts = a.Kind() == FormulaValueKind::Text && b.Kind() == FormulaValueKind::Text;
        if (x && y && (!bothTexts || (!a.Text().trimmed().isEmpty() && !b.Text().trimmed().isEmpty()))) {
            return *x < *y ? -1 : *x > *y ? 1 : 0;
        }
        return CompareIgnoringCase(a.AsText(), b.AsText());
    }

    FormulaValue Binary(const BinaryNode& node)
    {
        const FormulaValue left = Eval(*node.Left);
        const FormulaValue right = Eval(*node.Right);
        const QString& op = node.Operator;
        const bool leftDate = left.Kind() == FormulaValueKind::Date;
        const bool rightDate = right.Kind() == FormulaValueKind::Date;
        if (op == u"&") {
            const QString l = left.AsText(), r = right.AsText();
            CheckLength(qint64(l.size()) + r.size());
            return FormulaValue::FromText(l + r);
        }
        if (op == u"+") {
            if (leftDate) return FormulaValue::FromDate(AddDays(left.Date(), right.AsNumber()));
            if (rightDate) return FormulaValue::FromDate(AddDays(right.Date(), left.AsNumber()));
            return FormulaValue::FromNumber(left.AsNumber() + right.AsNumber());
        }
        if (op == u"-") {
            if (!leftDate) {
                const Decimal l = left.AsNumber();
                return FormulaValue::FromNumber(l - right.AsNumber());
            }
            if (rightDate) return FormulaValue::FromNumber(Decimal(right.Date().date().daysTo(left.Date().date())));
            return FormulaValue::FromDate(AddDays(left.Date(), -right.AsNumber()));
        }
        if (op == u"*") {
            const Decimal l = left.AsNumber();
            return FormulaValue::FromNumber(l * right.AsNumber());
        }
        if (op == u"/") {
            const Decimal divisor = right.AsNumber();
            if (divisor.IsZero()) Throw(FormulaErrorCode::DivisionByZero);
            return FormulaValue::FromNumber(left.AsNumber() / divisor);
        }
        const int c = Compare(left, right);
        if (op == u"=") return FormulaValue::FromBool(c == 0);
        if (op == u"<>") return FormulaValue::FromBool(c != 0);
        if (op == u"<") return FormulaValue::FromBool(c < 0);
        if (op == u">") return FormulaValue::FromBool(c > 0);
        if (op == u"<=") return FormulaValue::FromBool(c <= 0);
        if (op == u">=") return FormulaValue::FromBool(c >= 0);
        Throw(FormulaErrorCode::Syntax, op, node.Position);
    }

    FormulaValue Call(const CallNode& node)
    {
        const auto& args = node.Arguments;
        const int count = static_cast<int>(args.size());
        const auto entry = std::find_if(std::begin(Catalogue), std::end(Catalogue),
                                        [&](const FunctionEntry& s) { return node.Name == s.name; });
        if (entry == std::end(Catalogue)) Throw(FormulaErrorCode::UnknownFunction, node.Name, node.Position);
        if (count < entry->minArgs || (entry->maxArgs >= 0 && count > entry->maxArgs)
            || (node.Name == u"DATE" && count == 2))
            Throw(FormulaErrorCode::WrongArgumentCount, node.Name, node.Position);

        auto arg = [&](int i) { return Eval(*args[static_cast<size_t>(i)]); };
        auto text = [&](int i) { return arg(i).AsText(); };
        auto whole = [](const FormulaValue& v) { return v.AsNumber().ToInt64Clamped(-100000, 100000); };
        auto wholeArg = [&](int i) { return whole(arg(i)); };
        auto textValue = FormulaValue::FromText;
        const QString& name = node.Name;

        if (name == u"CONCAT") {
            QString out;
            for (int i = 0; i < count; ++i) {
                const QString next = text(i);
                CheckLength(qint64(out.size()) + next.size());
                out += next;
            }
            return textValue(out);
        }
        if (name == u"LEFT" || name == u"RIGHT") {
            const QString s = text(0);
            const int64_t n = wholeArg(1);
            if (n < 0) return textValue(QString());
            return textValue(name == u"LEFT" ? s.left(n) : s.right(n));
        }
        if (name == u"MID") {
            const QString s = text(0);
            const int64_t start = std::max<int64_t>(wholeArg(1), 1);
            const int64_t n = wholeArg(2);
            if (start > s.size() || n < 0) return textValue(QString());
            return textValue(s.mid(start - 1, n));
        }
        if (name == u"UPPER") return textValue(Checked(culture_.ToUpper(text(0))));
        if (name == u"LOWER") return textValue(Checked(culture_.ToLower(text(0))));
        if (name == u"TRIM") return textValue(text(0).trimmed());
        if (name == u"LEN") return FormulaValue::FromNumber(Decimal(text(0).size()));
        if (name == u"REPLACE") {
            const QString find = text(1);
            if (find.isEmpty()) return textValue(text(0));
            QString s = text(0);
            const QString replacement = text(2);
            CheckLength(s.size() + Occurrences(s, find) * (qint64(replacement.size()) - find.size()));
            return textValue(s.replace(find, replacement, Qt::CaseSensitive));
        }
        if (name == u"PADLEFT") {
            QChar pad = u'0';
            if (count == 3) {
                const QString p = text(2);
                if (!p.isEmpty()) pad = p[0];
            }
            const QString s = text(0);
            const int64_t length = std::clamp<int64_t>(wholeArg(1), 0, 4000);
            return textValue(s.rightJustified(length, pad));
        }
        if (name == u"ROUND") {
            const int64_t decimals = count == 2 ? std::clamp<int64_t>(wholeArg(1), 0, 10) : 0;
            return FormulaValue::FromNumber(arg(0).AsNumber().Round(static_cast<int>(decimals)));
        }
        if (name == u"INT") return FormulaValue::FromNumber(arg(0).AsNumber().Floor());
        if (name == u"ABS") return FormulaValue::FromNumber(arg(0).AsNumber().Abs());
        if (name == u"MIN" || name == u"MAX") {
            Decimal best = arg(0).AsNumber();
            for (int i = 1; i < count; ++i) {
                const Decimal n = arg(i).AsNumber();
                if (name == u"MIN" ? n < best : n > best) best = n;
            }
            return FormulaValue::FromNumber(best);
        }
        if (name == u"FORMAT") {
            const FormulaValue value = arg(0);
            if (value.Kind() == FormulaValueKind::Date) return FormatDateFunction(value.Date(), text(1));
            const Decimal number = value.AsNumber();
            return textValue(FormatNumber(number, text(1)));
        }
        if (name == u"IF") {
            if (arg(0).AsBool()) return arg(1);
            return count == 3 ? arg(2) : textValue(QString());
        }
        if (name == u"AND") {
            for (int i = 0; i < count; ++i) {
                if (!arg(i).AsBool()) return FormulaValue::FromBool(false);
            }
            return FormulaValue::FromBool(true);
        }
        if (name == u"OR") {
            for (int i = 0; i < count; ++i) {
                if (arg(i).AsBool()) return FormulaValue::FromBool(true);
            }
            return FormulaValue::FromBool(false);
        }
        if (name == u"NOT") return FormulaValue::FromBool(!arg(0).AsBool());
        if (name == u"ISEMPTY") return FormulaValue::FromBool(text(0).trimmed().isEmpty());
        if (name == u"TODAY") return FormulaValue::FromDate(Midnight(clock_));
        if (name == u"DATE") {
            if (count == 1) return FormulaValue::FromDate(arg(0).AsDate());
            const FormulaValue y = arg(0), m = arg(1), d = arg(2);
            const int64_t year = whole(y), month = whole(m), day = whole(d);
            const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
            if (year < 1 || year > 9999 || !date.isValid())
                Throw(FormulaErrorCode::NotADate, y.AsText() + u'-' + m.AsText() + u'-' + d.AsText());
            return FormulaValue::FromDate(QDateTime(date, QTime(0, 0), Qt::UTC));
        }
        if (name == u"ADDDAYS" || name == u"ADDMONTHS" || name == u"ADDYEARS") {
            const QDateTime date = arg(0).AsDate();
            const int64_t n = wholeArg(1);
            QDateTime result;
            if (name == u"ADDDAYS")
                result = date.addDays(n);
            else if (name == u"ADDMONTHS")
                result = date.addMonths(static_cast<int>(n));
            else
                result = date.addYears(static_cast<int>(std::clamp<int64_t>(n, -1000, 1000)));
            return FormulaValue::FromDate(VariableEvaluator::CheckDateRange(result));
        }
        if (name == u"DAYSBETWEEN") {
            const QDateTime second = arg(1).AsDate();
            const QDateTime first = arg(0).AsDate();
            return FormulaValue::FromNumber(Decimal(first.date().daysTo(second.date())));
        }
        if (name == u"FORMATDATE") {
            const QDateTime date = arg(0).AsDate();
            return FormatDateFunction(date, text(1));
        }
        if (name == u"LOOKUP") {
            const QString key = text(0).trimmed();
            const QString tableName = text(1).trimmed();
            const auto& tables = document_.LookupTables;
            const auto table = std::find_if(tables.begin(), tables.end(),
                                            [&](const LookupTable& t) { return SameName(t.Name, tableName); });
            if (table == tables.end()) Throw(FormulaErrorCode::UnknownTable, tableName);
            for (const LookupRow& row : table->Rows) {
                if (SameName(row.Key.trimmed(), key)) return textValue(row.Value);
            }
            return count == 3 ? arg(2) : textValue(QString());
        }
        Throw(FormulaErrorCode::UnknownFunction, node.Name, node.Position);
    }

    FormulaValue FormatDateFunction(const QDateTime& date, const QString& pattern) const
    {
        return FormulaValue::FromText(FormatDate(date, pattern.isEmpty() ? DatePattern : pattern));
    }

    const LabelDocument& document_;
    const PrintJob& job_;
    int32_t index_;
    FormatCulture culture_;
    QDateTime clock_;
    std::vector<QString> visiting_;
    std::unordered_map<const FormulaVariable*, FormulaValue> done_;
    bool missing_ = false;
    int depth_ = 0;
    int64_t nodes_ = 0;
};

}  // namespace

ResolvedValue FormulaEvaluator::Evaluate(const FormulaVariable& variable, const LabelDocument& document,
                                         const PrintJob& job, int32_t labelIndex, int64_t* nodes)
{
    Scope scope(variable, document, job, labelIndex);
    struct Count {
        const Scope& scope;
        int64_t* nodes;
        ~Count()
        {
            if (nodes) *nodes += scope.Nodes();
        }
    } count{scope, nodes};
    try {
        const FormulaValue value = scope.ValueOf(variable);
        return {Checked(scope.Present(value, variable.Output)), scope.Missing(), std::nullopt};
    } catch (const FormulaException& e) {
        return {QString(), scope.Missing(), e.Error()};
    }
}

const std::vector<FormulaFunction>& FormulaEvaluator::Functions()
{
    static const std::vector<FormulaFunction> functions = [] {
        std::vector<FormulaFunction> list;
        for (const FunctionEntry& s : Catalogue)
            list.push_back({QString::fromUtf16(s.name), QString::fromUtf16(s.signature)});
        return list;
    }();
    return functions;
}

}  // namespace TarelBarcode::Core
