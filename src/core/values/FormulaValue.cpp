/*
 * Builds typed formula values and converts between their kinds. Each factory sets the kind and its
 * one matching field, leaving the others at their defaults, and equality depends on that. The As
 * methods convert on demand: text is the common form, from which dates are read and which error
 * reports quote. A conversion that can't be made throws, except in TryNumber, which returns
 * nothing instead.
 */
#include "core/values/FormulaValue.h"

#include "core/values/FormulaError.h"
#include "core/values/InvariantReading.h"

namespace TarelBarcode::Core {

FormulaValue FormulaValue::FromText(QString text)
{
    FormulaValue v;
    v.text_ = std::move(text);
    return v;
}

FormulaValue FormulaValue::FromNumber(Decimal number)
{
    FormulaValue v;
    v.kind_ = FormulaValueKind::Number;
    v.number_ = number;
    return v;
}

FormulaValue FormulaValue::FromBool(bool flag)
{
    FormulaValue v;
    v.kind_ = FormulaValueKind::Boolean;
    v.flag_ = flag;
    return v;
}

FormulaValue FormulaValue::FromDate(const QDateTime& date)
{
    FormulaValue v;
    v.kind_ = FormulaValueKind::Date;
    v.date_ = WallClock(date);
    return v;
}

QString FormulaValue::AsText() const
{
    switch (kind_) {
    case FormulaValueKind::Text:
        return text_;
    case FormulaValueKind::Number:
        return number_.ToPlainString();
    case FormulaValueKind::Boolean:
        return flag_ ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FormulaValueKind::Date:
        // The time of day is dropped, so a date turned into text and read back lands on midnight.
        return date_.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

std::optional<Decimal> FormulaValue::TryNumber() const
{
    switch (kind_) {
    case FormulaValueKind::Text: {
        const QString trimmed = text_.trimmed();
        // Blank text counts as zero, so an empty field can take part in arithmetic. Other text
        // must be accepted by Decimal::Parse.
        if (trimmed.isEmpty()) return Decimal(0);
        return Decimal::Parse(trimmed);
    }
    case FormulaValueKind::Number:
        return number_;
    case FormulaValueKind::Boolean:
        return Decimal(flag_ ? 1 : 0);
    case FormulaValueKind::Date:
        return std::nullopt;
    }
    return std::nullopt;
}

Decimal FormulaValue::AsNumber() const
{
    if (auto n = TryNumber()) return *n;
    throw FormulaException(FormulaErrorCode::NotANumber, AsText());
}

bool FormulaValue::AsBool() const
{
    switch (kind_) {
    case FormulaValueKind::Boolean:
        return flag_;
    case FormulaValueKind::Number:
        return !number_.IsZero();
    case FormulaValueKind::Text: {
        const QString t = text_.trimmed();
        // Text is stricter than numbers: the number 2 is true, but the text "2" matches neither
        // list and throws. Blank text is false.
        if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1") return true;
        if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t == u"0" || t.isEmpty()) return false;
        break;
    }
    case FormulaValueKind::Date:
        break;
    }
    throw FormulaException(FormulaErrorCode::NotABoolean, AsText());
}

QDateTime FormulaValue::AsDate() const
{
    if (kind_ == FormulaValueKind::Date) return date_;
    // Tried in order, each against the whole text. With slashes the day comes first, so 05/03/2024
    // is 5 March; 5/3/2024 fails the two-digit form and is read by d/M/yyyy.
    static const QString forms[] = {
        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("dd/MM/yyyy"),
        QStringLiteral("dd-MM-yyyy"),
        QStringLiteral("dd/MM/yyyy HH:mm"),
        QStringLiteral("d/M/yyyy"),
        QStringLiteral("yyyyMMdd"),
    };
    // Numbers pass through their text as well, so one written as eight digits can match yyyyMMdd.
    // A boolean gives TRUE or FALSE, fits no form and throws.
    const QString text = AsText().trimmed();
    for (const QString& form : forms) {
        if (auto d = ReadExactDate(text, form)) return *d;
    }
    throw FormulaException(FormulaErrorCode::NotADate, text);
}

bool FormulaValue::operator==(const FormulaValue& other) const
{
    // No conversion takes place: the text "1" and the number 1 differ. Unused fields hold defaults
    // on both sides, so comparing them all is harmless.
    return kind_ == other.kind_ && text_ == other.text_ && number_ == other.number_ && flag_ == other.flag_
        && date_ == other.date_;
}

}  // namespace TarelBarcode::Core
