/*
 * Formats dates and Decimal numbers by custom patterns and changes letter case, using names,
 * separators and signs from a QLocale. Find turns a culture name into the object the other methods
 * work on. FormatDate writes its output in one pass over the pattern, while FormatNumber first
 * splits the pattern into parts, because the meaning of a comma or digit place depends on what
 * surrounds it. Both return none for a pattern they refuse. GeneralNumber and GeneralDate need no
 * pattern.
 */
#include "core/values/FormatCulture.h"

#include <QRegularExpression>

#include <vector>

namespace TarelBarcode::Core {

namespace {

QString Padded(qint64 value, qsizetype width)
{
    // The width is a minimum: 7 at width 2 gives "07", and 12 at width 1 stays "12".
    return QString::number(value).rightJustified(width, u'0');
}

qsizetype RunOf(const QString& pattern, qsizetype at)
{
    qsizetype n = 1;
    while (at + n < pattern.size() && pattern[at + n] == pattern[at]) ++n;
    return n;
}

// Copies quoted text from pattern[at] (the quote) into out; returns the index after the
// closing quote, or -1 when it never closes.
qsizetype CopyQuoted(const QString& pattern, qsizetype at, QString& out)
{
    // Only the same quote character closes the text, so the other kind can stand inside it. A
    // backslash takes the next character literally. When -1 is returned, out may already hold part
    // of the text, so callers discard it.
    const QChar quote = pattern[at];
    for (qsizetype i = at + 1; i < pattern.size(); ++i) {
        if (pattern[i] == u'\\') {
            if (++i >= pattern.size()) return -1;
            out += pattern[i];
        } else if (pattern[i] == quote) {
            return i + 1;
        } else {
            out += pattern[i];
        }
    }
    return -1;
}

bool IsTurkic(const QLocale& locale)
{
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

template <class Map>
QString MapCodePoints(const QString& text, Map map)
{
    QString out;
    out.reserve(text.size());
    // Works on whole code points so that letters stored as surrogate pairs are mapped too. Each
    // code point maps to exactly one, so a letter whose capital form would need two, such as "ß",
    // stays as it is.
    for (char32_t c : text.toUcs4()) {
        const char32_t m = map(c);
        if (QChar::requiresSurrogates(m)) {
            out += QChar(QChar::highSurrogate(m));
            out += QChar(QChar::lowSurrogate(m));
        } else {
            out += QChar(static_cast<char16_t>(m));
        }
    }
    return out;
}

}  // namespace

std::optional<FormatCulture> FormatCulture::Find(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QLocale locale(trimmed);
    // QLocale falls back to the C locale for a name it does not recognise. Getting C without
    // having asked for it therefore means the name is unknown.
    if (locale == QLocale::c() && trimmed.compare(u"C", Qt::CaseInsensitive) != 0) return std::nullopt;
    return FormatCulture(trimmed, locale);
}

std::optional<QString> FormatCulture::FormatDate(const QDateTime& value, const QString& pattern) const
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const qsizetype run = RunOf(pattern, i);
        switch (c.unicode()) {
        case u'd':
            // For the fifth day of a month, "d" gives "5" and "dd" gives "05"; three letters give
            // the short weekday name and longer runs the full one.
            if (run <= 2)
                out += Padded(date.day(), run);
            else
                out += locale_.dayName(date.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += run;
            break;
        case u'M':
            if (run <= 2)
                out += Padded(date.month(), run);
            else
                out += locale_.monthName(date.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += run;
            break;
        case u'y':
            // One or two letters keep the last two digits of the year, so 2005 gives "5" or "05";
            // longer runs write the whole year, padded to the run length.
            out += run <= 2 ? Padded(date.year() % 100, run) : Padded(date.year(), run);
            i += run;
            break;
        case u'h': {
            const int h = time.hour() % 12;
            // On the 12-hour clock, hours 0 and 12 both read 12, and 13 reads 1. Runs longer than
            // two letters give the same as two.
            out += Padded(h == 0 ? 12 : h, std::min<qsizetype>(run, 2));
            i += run;
            break;
        }
        case u'H':
            out += Padded(time.hour(), std::min<qsizetype>(run, 2));
            i += run;
            break;
        case u'm':
            out += Padded(time.minute(), std::min<qsizetype>(run, 2));
            i += run;
            break;
        case u's':
            out += Padded(time.second(), std::min<qsizetype>(run, 2));
            i += run;
            break;
        case u't': {
            const QString designator = time.hour() < 12 ? locale_.amText() : locale_.pmText();
            out += run == 1 ? designator.left(1) : designator;
            i += run;
            break;
        }
        case u'f':
        case u'F': {
            // Seven places is the limit, matching the width the milliseconds are padded to below.
            if (run > 7) return std::nullopt;
            // Milliseconds are all the clock holds; further places are zeros.
            QString digits = Padded(time.msec(), 3).leftJustified(7, u'0').left(run);
            if (c == u'F') {
                while (digits.endsWith(u'0')) digits.chop(1);
                // With "ss.FFF" and no milliseconds nothing is left of the fraction, so the point
                // already written is removed as well.
                if (digits.isEmpty() && out.endsWith(u'.')) out.chop(1);
            }
            out += digits;
            i += run;
            break;
        }
        case u'\'':
        case u'"': {
            const qsizetype next = CopyQuoted(pattern, i, out);
            if (next < 0) return std::nullopt;
            i = next;
            break;
        }
        case u'\\':
            if (i + 1 >= pattern.size()) return std::nullopt;
            out += pattern[i + 1];
            i += 2;
            break;
        case u'%':
            // Marks a one-letter pattern; the letter follows.
            if (i + 1 >= pattern.size() || pattern[i + 1] == u'%') return std::nullopt;
            ++i;
            break;
        // Characters such as ":" and "/" are copied as they are, not replaced by the locale's
        // separators.
        default:
            out += c;
            ++i;
            break;
        }
    }
    return out;
}

std::optional<QString> FormatCulture::FormatNumber(const Decimal& value, const QString& pattern) const
{
    // A single letter with up to nine digits, such as "N2", is refused rather than printed as
    // literal text.
    static const QRegularExpression standard(QStringLiteral("^[A-Za-z][0-9]{0,9}$"));
    static const QRegularExpression exponent(QStringLiteral("[Ee][+-]?0"));
    if (standard.match(pattern).hasMatch()) return std::nullopt;

    enum class Item { Zero, Hash, Point, Comma, Literal };
    struct Part {
        Item kind;
        QString text;
    };
    std::vector<Part> parts;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        switch (c.unicode()) {
        case u'0':
            parts.push_back({Item::Zero, {}});
            ++i;
            break;
        case u'#':
            parts.push_back({Item::Hash, {}});
            ++i;
            break;
        case u'.':
            parts.push_back({Item::Point, {}});
            ++i;
            break;
        case u',':
            parts.push_back({Item::Comma, {}});
            ++i;
            break;
        // These characters are refused when they stand bare; quoted or escaped they become
        // ordinary literals.
        case u';':
        case u'%':
        case u'\u2030':
            return std::nullopt;
        case u'\'':
        case u'"': {
            QString text;
            const qsizetype next = CopyQuoted(pattern, i, text);
            if (next < 0) return std::nullopt;
            parts.push_back({Item::Literal, text});
            i = next;
            break;
        }
        case u'\\':
            if (i + 1 >= pattern.size()) return std::nullopt;
            parts.push_back({Item::Literal, QString(pattern[i + 1])});
            i += 2;
            break;
        case u'E':
        case u'e':
            // "E0", "E+0" and "E-0" would ask for an exponent and are refused; any other E is a
            // literal letter.
            if (exponent
                    .match(pattern, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                    .hasMatch())
                return std::nullopt;
            [[fallthrough]];
        default:
            parts.push_back({Item::Literal, QString(c)});
            ++i;
            break;
        }
    }

    // Only the first point is the decimal point; later ones are ignored.
    size_t point = parts.size();
    // point equal to parts.size() means that no decimal point has been found, and the loops below
    // then treat the whole pattern as the integer side. Later points become empty literals and
    // print nothing.
    for (size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].kind == Item::Point) {
            if (point == parts.size())
                point = k;
            else
                parts[k] = {Item::Literal, {}};
        }
    }
    auto isDigit = [&](size_t k) { return parts[k].kind == Item::Zero || parts[k].kind == Item::Hash; };
    size_t lastIntegerDigit = parts.size();
    int integerPlaces = 0, minInteger = 0, fractionPlaces = 0, minFraction = 0;
    bool seenZero = false;
    for (size_t k = 0; k < point; ++k) {
        if (!isDigit(k)) continue;
        ++integerPlaces;
        lastIntegerDigit = k;
        if (parts[k].kind == Item::Zero) seenZero = true;
        // Every place from the first 0 onward is mandatory, even a #: "0##" requires three integer
        // digits.
        if (seenZero) ++minInteger;
    }
    for (size_t k = point; k < parts.size(); ++k) {
        if (!isDigit(k)) continue;
        ++fractionPlaces;
        // The last 0 sets the minimum, so "0.#0#" allows three decimals and always shows two.
        if (parts[k].kind == Item::Zero) minFraction = fractionPlaces;
    }
    // Commas between integer digit places group; commas right after the last one divide by 1000.
    bool grouping = false;
    int thousands = 0;
    for (size_t k = 0; k < point && k < parts.size(); ++k) {
        if (parts[k].kind != Item::Comma) continue;
        // "#,##0" turns grouping on. A comma with no digit place before it has no effect.
        if (lastIntegerDigit != parts.size() && k < lastIntegerDigit) {
            bool digitBefore = false;
            for (size_t j = 0; j < k; ++j) digitBefore = digitBefore || isDigit(j);
            if (digitBefore) grouping = true;
        } else if (lastIntegerDigit != parts.size()) {
            // Only an unbroken run of commas after the last integer place counts: "0,," divides by
            // a million, but in "0'k'," the literal breaks the run.
            bool adjacent = true;
            for (size_t j = lastIntegerDigit + 1; j < k; ++j) adjacent = adjacent && parts[j].kind == Item::Comma;
            if (adjacent) ++thousands;
        }
    }

    Decimal scaled = value;
    // Scaling comes before rounding, so with "0," the value 1500 becomes 1.5 and then 2.
    for (int k = 0; k < thousands; ++k) scaled = scaled / Decimal(1000);
    const Decimal rounded = scaled.Round(fractionPlaces);
    QString digits = rounded.MagnitudeDigits();
    const int scale = rounded.Scale();
    // Ensures at least one digit before the split, as 0.05 has only the digit "5" at scale 2.
    if (digits.size() <= scale) digits.prepend(QString(scale - digits.size() + 1, u'0'));
    QString integer = digits.left(digits.size() - scale);
    // Rounding has already limited the scale to fractionPlaces, so this only adds zeros: 1.5 under
    // "0.00" gets "50". Optional zeros are trimmed again next.
    QString fraction = digits.mid(digits.size() - scale).leftJustified(fractionPlaces, u'0');
    while (fraction.size() > minFraction && fraction.endsWith(u'0')) fraction.chop(1);
    while (integer.startsWith(u'0')) integer.remove(0, 1);
    // All leading zeros are gone by now, so only the pattern brings them back: 0.5 prints as ".5"
    // under "#.##" and as "0.5" under "0.##".
    if (integer.size() < minInteger) integer = integer.rightJustified(minInteger, u'0');

    const QString decimalSeparator = locale_.decimalPoint();
    const QString groupSeparator = locale_.groupSeparator();
    QString out;
    auto emitDigit = [&](qsizetype index) {
        out += integer[index];
        // Groups are three digits in every locale and include padding zeros, so 5 under "0,000"
        // shows four digits and one separator.
        const qsizetype fromRight = integer.size() - 1 - index;
        if (grouping && fromRight > 0 && fromRight % 3 == 0) out += groupSeparator;
    };
    int integerSeen = 0, fractionSeen = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const Part& part = parts[k];
        if (k < point && isDigit(k)) {
            const int fromRight = integerPlaces - 1 - integerSeen;  // this place's digit position
            // Digits beyond the number of places go out before the first one. With "00-00" and
            // 12345, the first place writes "12", the next "3", and after the dash come "45".
            if (integerSeen == 0) {
                for (qsizetype d = 0; d < integer.size() - integerPlaces; ++d) emitDigit(d);
            }
            const qsizetype index = integer.size() - 1 - fromRight;
            // The index is negative when the number has fewer digits than the pattern has places;
            // such a # prints nothing.
            if (index >= 0) emitDigit(index);
            ++integerSeen;
        } else if (k > point && isDigit(k)) {
            if (fractionSeen < fraction.size()) out += fraction[fractionSeen];
            ++fractionSeen;
        } else if (part.kind == Item::Point) {
            // The separator appears only if decimals survived the trimming, so 2 under "0.##"
            // prints "2".
            if (!fraction.isEmpty()) out += decimalSeparator;
        } else if (part.kind == Item::Literal) {
            out += part.text;
        }
    }
    const bool nonZero = !rounded.IsZero() && (integerPlaces > 0 || fractionPlaces > 0);
    // The sign goes before any literals, so -5 under "'$'0" prints "-$5". It is decided on the
    // rounded value: -0.001 under "0.00" prints without a sign, as does a pattern with no digit
    // places.
    if (rounded.IsNegative() && nonZero) out.prepend(locale_.negativeSign());
    return out;
}

QString FormatCulture::GeneralNumber(const Decimal& value) const
{
    // Keeps the scale and adds no grouping: 1234.50 becomes "1234,50" where the locale's decimal
    // point is a comma.
    QString text = value.ToString();
    text.replace(u'.', locale_.decimalPoint());
    if (text.startsWith(u'-')) text.replace(0, 1, locale_.negativeSign());
    return text;
}

QString FormatCulture::GeneralDate(const QDateTime& value) const
{
    // The date follows the locale's short format, but the time is written with a 24-hour clock and
    // seconds in every culture.
    return locale_.toString(value.date(), QLocale::ShortFormat) + u' '
        + locale_.toString(value.time(), QStringLiteral("HH:mm:ss"));
}

QString FormatCulture::ToUpper(const QString& text) const
{
    const bool turkic = IsTurkic(locale_);
    return MapCodePoints(text, [turkic](char32_t c) -> char32_t {
        // In Turkish and Azerbaijani the capital of "i" keeps its dot. QChar::toUpper ignores the
        // locale and would return a plain "I".
        if (turkic && c == U'i') return U'\u0130';
        return QChar::toUpper(c);
    });
}

QString FormatCulture::ToLower(const QString& text) const
{
    const bool turkic = IsTurkic(locale_);
    return MapCodePoints(text, [turkic](char32_t c) -> char32_t {
        // The reverse pairs: "I" becomes the dotless "ı", and the dotted capital becomes a plain
        // "i".
        if (turkic && c == U'I') return U'\u0131';
        if (turkic && c == U'\u0130') return U'i';
        return QChar::toLower(c);
    });
}

}  // namespace TarelBarcode::Core
