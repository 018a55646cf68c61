#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>

#include <stdexcept>

namespace TarelBarcode::UI::Localization {

// A pattern with a placeholder beyond the arguments given or with braces that are not well formed.
class TextFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Fills the items {n} and {n:format} of a table text in one pass: what an argument holds is
// copied as it is, so a "{1}" or "%2" inside an argument is never expanded. "{{" and "}}"
// stand for single braces. Formats: "N<d>" (group separators, d decimals) and custom
// "0.#"-style patterns for numbers; other arguments ignore the format. "{n:one|other}" writes the
// first form when the argument counts one and the second otherwise ("{0} {0:label|labels}").
QString FormatText(QStringView pattern, const QVariantList& arguments, const QLocale& culture);

// The number with at most maxDecimals decimals and at least minDecimals, trailing zeros dropped,
// without group separators; a value that rounds to zero shows no sign ("-0.001" at two is "0").
QString TrimmedNumber(double value, int maxDecimals, const QLocale& culture, int minDecimals = 0);

// The culture's short date (and short date and time) with a four-digit year: "3/5/2026", never
// "3/5/26", so a row of the history or a label's date can't be read in the wrong century.
QString ShortDate(const QLocale& culture, const QDate& date);
QString ShortDateTime(const QLocale& culture, const QDateTime& time);

}  // namespace TarelBarcode::UI::Localization
