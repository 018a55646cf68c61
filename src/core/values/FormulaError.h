#pragma once

#include "core/model/EnumNames.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace TarelBarcode::Core {

// The text key of each is "FormulaErr" + the member name.
TAREL_ENUM(FormulaErrorCode, Syntax, UnexpectedEnd, UnclosedText, UnclosedReference, UnknownFunction,
           WrongArgumentCount, UnknownVariable, Circular, NotANumber, NotADate, NotABoolean, DivisionByZero,
           UnknownTable, InvalidFormat, TextTooLong)

struct FormulaError {
    FormulaErrorCode Code = FormulaErrorCode::Syntax;
    std::optional<QString> Detail;
    int32_t Position = -1;  // counted from 0; -1 while none is assigned
    bool operator==(const FormulaError&) const = default;

    QString TextKey() const { return QStringLiteral("FormulaErr") + EnumName(Code); }
};

// Carries a FormulaError out of the parser and the evaluator; its message is the code's name.
class FormulaException : public std::runtime_error {
public:
    explicit FormulaException(FormulaError error)
        : std::runtime_error(EnumName(error.Code).toStdString()),
          error_(std::move(error))
    {}
    FormulaException(FormulaErrorCode code, std::optional<QString> detail, int32_t position = -1)
        : FormulaException(FormulaError{code, std::move(detail), position})
    {}
    const FormulaError& Error() const { return error_; }

private:
    FormulaError error_;
};

// A value that cannot be worked out for a reason outside the formula language: a pattern the
// formatter refuses on a date, time, number or field, an unknown culture, a date beyond the
// years 1 to 9999, arithmetic beyond the decimal range, a counter value without a magnitude.
// VariableEvaluator::Evaluate passes it to its caller; ValueResolver::Resolve reports it as
// its error output.
class ValueException : public std::runtime_error {
public:
    explicit ValueException(FormulaError error)
        : std::runtime_error(EnumName(error.Code).toStdString()),
          error_(std::move(error))
    {}
    const FormulaError& Error() const { return error_; }

private:
    FormulaError error_;
};

}  // namespace TarelBarcode::Core
