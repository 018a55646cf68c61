#include "ui/localization/TextFormat.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>

#include <cmath>
#include <optional>

namespace TarelBarcode::UI::Localization {

namespace {

[[noreturn]] void Fail(const char* what, qsizetype at)
{
    throw TextFormatError(std::string("The text could not be formatted: ") + what + " at position " + std::to_string(at)
                          + ".");
}

bool IsInteger(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloating(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

QLocale WithOptions(const QLocale& culture, QLocale::NumberOptions options)
{
    QLocale copy = culture;
    copy.setNumberOptions(options);
    return copy;
}

QString Integer(const QVariant& value, const QLocale& culture)
{
    const int type = value.typeId();
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) return culture.toString(value.toULongLong());
    return culture.toString(value.toLongLong());
}

QString Plain(const QVariant& value, const QLocale& culture)
{
    const int type = value.typeId();
    if (!value.isValid() || value.isNull()) return {};
    if (IsInteger(type)) return Integer(value, WithOptions(culture, QLocale::OmitGroupSeparator));
    if (IsFloating(type))
        return WithOptions(culture, QLocale::OmitGroupSeparator)
            .toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (type == QMetaType::QDateTime) return ShortDateTime(culture, value.toDateTime());
    if (type == QMetaType::QDate) return ShortDate(culture, value.toDate());
    if (type == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// "N<d>": whole part with group separators, d decimals (two when d is left out).
std::optional<QString> Standard(QStringView format, double number, const QLocale& culture)
{
    if (format.isEmpty() || (format[0] != u'N' && format[0] != u'n')) return std::nullopt;
    int decimals = 2;
    if (format.size() > 1) {
        bool ok = false;
        decimals = format.mid(1).toInt(&ok);
        if (!ok || decimals < 0 || decimals > 99) return std::nullopt;
    }
    return WithOptions(culture, QLocale::DefaultNumberOptions).toString(number, 'f', decimals);
}

// "0.0#"-style: at least as many decimals as zeros after the point, at most zeros plus hashes.
std::optional<QString> Custom(QStringView format, double number, const QLocale& culture)
{
    qsizetype i = 0;
    while (i < format.size() && format[i] == u'0') ++i;
    if (i == 0) return std::nullopt;
    int minDecimals = 0;
    int maxDecimals = 0;
    if (i < format.size()) {
        if (format[i] != u'.') return std::nullopt;
        ++i;
        while (i < format.size() && format[i] == u'0') ++i, ++minDecimals;
        maxDecimals = minDecimals;
        while (i < format.size() && format[i] == u'#') ++i, ++maxDecimals;
        if (i != format.size()) return std::nullopt;
    }
    return TrimmedNumber(number, maxDecimals, culture, minDecimals);
}

// Whether a count reads as one: a number, or a number already written as text.
bool IsOne(const QVariant& value, const QLocale& culture)
{
    const int type = value.typeId();
    if (IsInteger(type) || IsFloating(type)) return value.toDouble() == 1;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong number = culture.toLongLong(text, &ok);
    return ok ? number == 1 : text == u"1";
}

// "one|other": the first form for a count of one, the second for any other count, zero too; the
// rule of both languages of the table.
QString PluralForm(const QVariant& value, QStringView format, const QLocale& culture, qsizetype at)
{
    const qsizetype bar = format.indexOf(u'|');
    if (format.indexOf(u'|', bar + 1) >= 0) Fail("a plural choice with more than two forms", at);
    return (IsOne(value, culture) ? format.left(bar) : format.mid(bar + 1)).toString();
}

QString Item(const QVariant& value, QStringView format, const QLocale& culture, qsizetype at)
{
    if (format.isEmpty()) return Plain(value, culture);
    if (format.contains(u'|')) return PluralForm(value, format, culture, at);
    const int type = value.typeId();
    if (!IsInteger(type) && !IsFloating(type)) return Plain(value, culture);
    const double number = value.toDouble();
    // Whole numbers keep all their digits, beyond what a double holds.
    if (IsInteger(type) && (format == u"N0" || format == u"n0"))
        return Integer(value, WithOptions(culture, QLocale::DefaultNumberOptions));
    if (auto text = Standard(format, number, culture)) return *text;
    if (auto text = Custom(format, number, culture)) return *text;
    Fail("an unknown number format", at);
}

}  // namespace

QString FormatText(QStringView pattern, const QVariantList& arguments, const QLocale& culture)
{
    QString out;
    out.reserve(pattern.size() + 16);
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == u'}') {
            if (i + 1 < n && pattern[i + 1] == u'}') {
                out += u'}';
                ++i;
                continue;
            }
            Fail("a closing brace without its opening brace", i);
        }
        if (c != u'{') {
            out += c;
            continue;
        }
        if (i + 1 < n && pattern[i + 1] == u'{') {
            out += u'{';
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype j = i + 1;
        qint64 index = 0;
        const qsizetype digitsAt = j;
        while (j < n && pattern[j].isDigit() && pattern[j].unicode() < 128) {
            index = index * 10 + (pattern[j].unicode() - u'0');
            if (index > 1000000) Fail("a placeholder index that is too large", start);
            ++j;
        }
        if (j == digitsAt) Fail("a placeholder without an index", start);
        QStringView format;
        if (j < n && pattern[j] == u':') {
            const qsizetype formatAt = ++j;
            while (j < n && pattern[j] != u'}' && pattern[j] != u'{') ++j;
            format = pattern.mid(formatAt, j - formatAt);
        }
        if (j >= n || pattern[j] != u'}') Fail("a placeholder that is not closed", start);
        if (index >= arguments.size()) Fail("a placeholder beyond the arguments given", start);
        out += Item(arguments[static_cast<qsizetype>(index)], format, culture, start);
        i = j;
    }
    return out;
}

namespace {

// A run of exactly two 'y' becomes four; quoted literal text is left alone.
QString WithFullYear(const QString& pattern)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || c != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < pattern.size() && pattern[i + run] == u'y') ++run;
        out += QString(run == 2 ? 4 : run, u'y');
        i += run;
    }
    return out;
}

}  // namespace

QString TrimmedNumber(double value, int maxDecimals, const QLocale& culture, int minDecimals)
{
    const QLocale plain = WithOptions(culture, QLocale::OmitGroupSeparator);
    QString text = plain.toString(value, 'f', maxDecimals);
    const QString point = culture.decimalPoint();
    const qsizetype pointAt = text.indexOf(point);
    if (pointAt >= 0) {
        qsizetype end = text.size();
        while (end > pointAt + point.size() + minDecimals && text[end - 1] == u'0') --end;
        if (end == pointAt + point.size()) end = pointAt;
        text.truncate(end);
    }
    if (text.startsWith(culture.negativeSign()) && plain.toDouble(text.mid(culture.negativeSign().size())) == 0)
        text.remove(0, culture.negativeSign().size());
    return text;
}

QString ShortDate(const QLocale& culture, const QDate& date)
{
    return culture.toString(date, WithFullYear(culture.dateFormat(QLocale::ShortFormat)));
}

QString ShortDateTime(const QLocale& culture, const QDateTime& time)
{
    return culture.toString(time, WithFullYear(culture.dateTimeFormat(QLocale::ShortFormat)));
}

}  // namespace TarelBarcode::UI::Localization
