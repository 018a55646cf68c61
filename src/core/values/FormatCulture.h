#pragma once

#include "core/values/Decimal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace TarelBarcode::Core {

// The culture a variable's value is printed in: month and day names, AM/PM designators,
// separators and case mapping, all from the platform's CLDR data, and the custom patterns
// that format dates and numbers with them.
class FormatCulture {
public:
    // The culture of that name ("es-419", "en-US" ...), or none when the data does not hold it.
    static std::optional<FormatCulture> Find(const QString& name);

    const QString& Name() const { return name_; }

    // Custom date and time pattern: d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy, h hh, H HH,
    // m mm, s ss, f and F (up to 7), t tt, quoted text and \ escapes; other characters are copied.
    // None when the pattern is refused (an open quote, a trailing \ or %, more than 7 f).
    std::optional<QString> FormatDate(const QDateTime& value, const QString& pattern) const;
    // Custom number pattern: 0, #, ".", "," (grouping between digit places, scaling by 1000
    // before the point), quoted text and \ escapes; other characters are copied. Halves round
    // away from zero. None for what this formatter does not do: standard specifiers such as
    // "N2", sections, percent and exponents.
    std::optional<QString> FormatNumber(const Decimal& value, const QString& pattern) const;

    // The forms used when a pattern is empty.
    QString GeneralNumber(const Decimal& value) const;
    QString GeneralDate(const QDateTime& value) const;

    // Simple, length-keeping case mapping, with the dotted and dotless i of Turkish and Azeri.
    QString ToUpper(const QString& text) const;
    QString ToLower(const QString& text) const;

private:
    FormatCulture(QString name, QLocale locale) : name_(std::move(name)), locale_(std::move(locale)) {}

    QString name_;
    QLocale locale_;
};

}  // namespace TarelBarcode::Core
