#pragma once

#include "core/model/EnumNames.h"
#include "core/values/Decimal.h"

#include <QDateTime>
#include <QString>

namespace TarelBarcode::Core {

TAREL_ENUM(FormulaValueKind, Text, Number, Boolean, Date)

// The typed value that flows through a formula. Dates are wall-clock values (held on Qt::UTC,
// no time zone). Failed conversions throw FormulaException without a position.
class FormulaValue {
public:
    FormulaValue() = default;
    static FormulaValue FromText(QString text);
    static FormulaValue FromNumber(Decimal number);
    static FormulaValue FromBool(bool flag);
    static FormulaValue FromDate(const QDateTime& date);

    FormulaValueKind Kind() const { return kind_; }
    const QString& Text() const { return text_; }
    const Decimal& Number() const { return number_; }
    bool Boolean() const { return flag_; }
    const QDateTime& Date() const { return date_; }

    QString AsText() const;
    std::optional<Decimal> TryNumber() const;
    Decimal AsNumber() const;
    bool AsBool() const;
    QDateTime AsDate() const;

    bool operator==(const FormulaValue& other) const;

private:
    FormulaValueKind kind_ = FormulaValueKind::Text;
    QString text_;
    Decimal number_;
    bool flag_ = false;
    QDateTime date_;
};

}  // namespace TarelBarcode::Core
