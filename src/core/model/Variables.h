/*
 * Describes the variables a document can use as plain data, without computing their values. Each
 * concrete class derives from Variable and passes its own kind to the base constructor, and
 * VariableAs compares that tag to get back from a base pointer to the concrete type. VariableList
 * holds the mixed kinds through ClonePtr, and CloneOf copies one through a base reference.
 * Formatting rules sit in the base and apply to each kind, while entry rules belong to keyboard
 * input. Lookup tables are separate value types.
 */
#pragma once

#include "core/model/ClonePtr.h"
#include "core/model/EnumNames.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(InputDataType, Text, Date, Time, Decimal, Currency)
TAREL_ENUM(CounterDirection, Increment, Decrement)
TAREL_ENUM(CounterReset, Never, OnLimit, OnVariableChange, OnDateChange, OnTimeChange)
TAREL_ENUM(CounterSource, PreferPrinter, AlwaysPrinter, AlwaysComputer)
TAREL_ENUM(RfidValue, EpcHex, EpcUri, TidRead)

// The closed set of variable kinds; consumers switch on it.
TAREL_ENUM(VariableKind, Keyboard, CurrentDate, CurrentTime, Counter, DatabaseField, Rfid, Formula)

struct OutputRules {
    std::optional<QString> Prefix;
    std::optional<QString> Suffix;
    std::optional<QChar> PadCharacter;
    bool PadLeft = true;
    std::optional<QString> Format;
    std::optional<QString> Culture;  // none or empty: "es-419"
    std::optional<QString> DecimalSeparator;
    std::optional<QString> ThousandsSeparator;
    std::optional<QString> CurrencySymbol;
    bool CurrencySymbolAfter = false;
    // Compares each field, and an unset optional differs from an empty string: two rule sets with
    // Prefix unset and Prefix "" are unequal.
    bool operator==(const OutputRules&) const = default;
};

struct InputRules {
    std::optional<int32_t> MaxLength;
    bool FixedLength = false;
    std::optional<QString> AllowedCharacters{};
    std::optional<QString> Minimum{};
    std::optional<QString> Maximum{};
    std::optional<QString> InputFormat{};
    bool operator==(const InputRules&) const = default;
};

class Variable {
public:
    // Virtual because variables are owned and deleted through base pointers, as with the result of
    // CloneOf.
    virtual ~Variable() = default;
    VariableKind Kind() const { return kind_; }

    QString Name;
    std::optional<QString> Description;
    OutputRules Output;

protected:
    // Construction and copying are protected, so a bare Variable cannot be created and outside
    // code cannot slice a derived object by copying it through the base.
    explicit Variable(VariableKind kind) : kind_(kind) {}
    Variable(const Variable&) = default;
    Variable& operator=(const Variable&) = default;

private:
    VariableKind kind_;
};

using VariableList = std::vector<ClonePtr<Variable>>;

// The caller owns the returned object.
std::unique_ptr<Variable> CloneOf(const Variable& variable);

class KeyboardInputVariable : public Variable {
public:
    // The same constant feeds the constructor and VariableAs, which keeps the stored tag and the
    // real type in step. A new kind needs its own value here, since two classes sharing one would
    // make the cast in VariableAs invalid.
    static constexpr VariableKind StaticKind = VariableKind::Keyboard;
    KeyboardInputVariable() : Variable(StaticKind) {}

    InputDataType DataType = InputDataType::Text;
    std::optional<QString> InitialValue;
    bool PromptAtPrint = true;
    std::optional<QString> PromptText;
    bool Required = false;
    InputRules Input;
};

class CurrentDateVariable : public Variable {
public:
    static constexpr VariableKind StaticKind = VariableKind::CurrentDate;
    // The default is set in the constructor body because Output belongs to the base. Assigning a
    // fresh OutputRules to Output later drops it.
    CurrentDateVariable() : Variable(StaticKind) { Output.Format = QStringLiteral("dd/MM/yyyy"); }

    int32_t OffsetDays = 0;
    int32_t OffsetMonths = 0;
    int32_t OffsetYears = 0;
};

class CurrentTimeVariable : public Variable {
public:
    static constexpr VariableKind StaticKind = VariableKind::CurrentTime;
    // Case matters in these patterns: FormatCulture::FormatDate reads mm as minutes and MM as the
    // month.
    CurrentTimeVariable() : Variable(StaticKind) { Output.Format = QStringLiteral("HH:mm"); }

    int32_t OffsetHours = 0;
    int32_t OffsetMinutes = 0;
};

class CounterVariable : public Variable {
public:
    static constexpr VariableKind StaticKind = VariableKind::Counter;
    CounterVariable() : Variable(StaticKind) {}

    CounterDirection Direction = CounterDirection::Increment;
    int64_t InitialValue = 1;
    int32_t Step = 1;
    int32_t Repetition = 1;
    std::optional<int32_t> FixedLength;
    std::optional<int64_t> Minimum;
    std::optional<int64_t> Maximum;
    CounterReset Reset = CounterReset::Never;
    // Refers by name rather than by pointer, so a copied counter does not point into the list it
    // came from.
    std::optional<QString> ResetVariableName;
    bool RememberLastValue = false;
    CounterSource Source = CounterSource::PreferPrinter;
    // A name made only of blanks counts as no name in IsGlobal.
    std::optional<QString> GlobalName;

    // Shared through the global-counter table; never written to the file.
    bool IsGlobal() const { return GlobalName && !GlobalName->trimmed().isEmpty(); }
};

class DatabaseFieldVariable : public Variable {
public:
    static constexpr VariableKind StaticKind = VariableKind::DatabaseField;
    DatabaseFieldVariable() : Variable(StaticKind) {}

    QString FieldName;
    std::optional<QString> SampleValue;
};

class RfidVariable : public Variable {
public:
    static constexpr VariableKind StaticKind = VariableKind::Rfid;
    RfidVariable() : Variable(StaticKind) {}

    RfidValue Content = RfidValue::EpcHex;
};

class FormulaVariable : public Variable {
public:
    static constexpr VariableKind StaticKind = VariableKind::Formula;
    FormulaVariable() : Variable(StaticKind) {}

    // Kept as text; this class neither parses nor checks it.
    QString Expression;
};

// Gives null for a null pointer or another kind, so the result must be tested before use:
// VariableAs<CounterVariable> on a keyboard variable returns null. T must declare StaticKind, and
// the match is on that exact kind.
template <class T>
T* VariableAs(Variable* variable)
{
    return variable && variable->Kind() == T::StaticKind ? static_cast<T*>(variable) : nullptr;
}
template <class T>
const T* VariableAs(const Variable* variable)
{
    return variable && variable->Kind() == T::StaticKind ? static_cast<const T*>(variable) : nullptr;
}

struct LookupRow {
    QString Key;
    QString Value;
    bool operator==(const LookupRow&) const = default;
};

// Rows keep their order and equality depends on it. The vector itself does not prevent two rows
// with the same Key.
struct LookupTable {
    QString Name;
    std::vector<LookupRow> Rows;
    bool operator==(const LookupTable&) const = default;
};

}  // namespace TarelBarcode::Core
