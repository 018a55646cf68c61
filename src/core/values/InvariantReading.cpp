/*
 * Reads whole numbers and dates from text by fixed rules that don't depend on the system locale.
 * Both readers must consume the whole text and return nothing on a mismatch, so callers can try
 * one pattern after another.
 */
#include "core/values/InvariantReading.h"

namespace TarelBarcode::Core {

namespace {

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x20 || (u >= 0x09 && u <= 0x0D);
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

}  // namespace

std::optional<int64_t> ReadWholeNumber(QStringView text)
{
    qsizetype i = 0, end = text.size();
    while (i < end && IsBlank(text[i])) ++i;
    while (end > i && IsBlank(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    // Rejects empty or blank text and a sign standing alone.
    if (i == end) return std::nullopt;
    // Accumulate as a negative number so that the most negative value reads too.
    int64_t value = 0;
    for (; i < end; ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        const int digit = text[i].unicode() - u'0';
        // Checks before multiplying, since signed overflow is undefined. Division truncates
        // towards zero: at -922337203685477580 a digit 8 gives that same limit and passes,
        // reaching INT64_MIN, while a digit 9 gives a limit ending in 579 and is refused.
        if (value < (INT64_MIN + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // INT64_MIN has no positive counterpart, so 9223372036854775808 without a minus is out of
        // range.
        if (value == INT64_MIN) return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<QDateTime> ReadExactDate(QStringView text, QStringView pattern)
{
    // Fields the pattern doesn't mention keep these values, so a date-only pattern gives midnight.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    qsizetype t = 0;
    for (qsizetype p = 0; p < pattern.size();) {
        const QChar c = pattern[p];
        // A run of the same letter is one field. Case matters: M is the month, m the minute.
        qsizetype run = 1;
        while (p + run < pattern.size() && pattern[p + run] == c) ++run;
        int* field = nullptr;
        switch (c.unicode()) {
        case u'y':
            field = &year;
            break;
        case u'M':
            field = &month;
            break;
        case u'd':
            field = &day;
            break;
        case u'H':
            field = &hour;
            break;
        case u'm':
            field = &minute;
            break;
        case u's':
            field = &second;
            break;
        default:
            break;
        }
        if (!field) {
            // Other characters, such as the T between date and time, must match the text one for
            // one.
            for (qsizetype k = 0; k < run; ++k, ++t) {
                if (t >= text.size() || text[t] != c) return std::nullopt;
            }
            p += run;
            continue;
        }
        // A single letter takes one or two digits, a longer run exactly that many.
        const qsizetype least = run, most = run == 1 ? 2 : run;
        qsizetype n = 0;
        int value = 0;
        while (n < most && t + n < text.size() && IsDigit(text[t + n])) {
            // No date or time field holds more than five digits; a longer run can't overflow.
            if (value > 99999) return std::nullopt;
            value = value * 10 + (text[t + n++].unicode() - u'0');
        }
        // Too few digits: 5/3/2024 fails dd/MM/yyyy here, as dd needs two and finds one.
        if (n < least) return std::nullopt;
        *field = value;
        t += n;
        p += run;
    }
    // Text left over is a mismatch; this keeps yyyy-MM-dd from accepting a value that also has a
    // time.
    if (t != text.size()) return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Impossible dates such as 30/02/2024 are refused, not rolled over into March.
    if (year < 1 || !date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QDateTime WallClock(const QDateTime& value)
{
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

}  // namespace TarelBarcode::Core
