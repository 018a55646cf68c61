#include "import/ImportNumbers.h"

#include "core/model/Units.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace TarelBarcode::Core::ImportNumbers {

namespace {

// The text as ASCII bytes, trimmed; none when it holds anything else.
std::optional<std::string> Ascii(QStringView text)
{
    const QStringView t = text.trimmed();
    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    for (const QChar c : t) {
        if (c.unicode() > 127) return std::nullopt;
        s.push_back(static_cast<char>(c.unicode()));
    }
    return s;
}

// The length of the sign and digits at the front, and whether any digit is there.
std::pair<qsizetype, bool> LeadingDigits(QStringView t)
{
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'+' || t[end] == u'-')) ++end;
    const qsizetype digits = end;
    while (end < t.size() && t[end] >= u'0' && t[end] <= u'9') ++end;
    return {end, end > digits};
}

}  // namespace

std::optional<int64_t> ParseInt64(QStringView text)
{
    const auto s = Ascii(text);
    if (!s || s->empty()) return std::nullopt;
    const char* first = s->data();
    const char* last = first + s->size();
    if (*first == '+' && ++first != last && *first == '-') return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) return std::nullopt;
    return v;
}

std::optional<int32_t> ParseInt32(QStringView text)
{
    const auto v = ParseInt64(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::optional<double> ParseDouble(QStringView text)
{
    const auto s = Ascii(text);
    if (!s || s->empty()) return std::nullopt;
    const char* first = s->data();
    const char* last = first + s->size();
    if (*first == '+' && ++first != last && *first == '-') return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int32_t> LeadingInt32(QStringView text)
{
    const QStringView t = text.trimmed();
    const auto [end, any] = LeadingDigits(t);
    if (!any) return std::nullopt;
    return ParseInt32(t.first(end));
}

std::optional<double> LeadingDouble(QStringView text)
{
    const QStringView t = text.trimmed();
    auto [end, any] = LeadingDigits(t);
    if (!any) return std::nullopt;
    if (end < t.size() && t[end] == u'.') {
        ++end;
        while (end < t.size() && t[end] >= u'0' && t[end] <= u'9') ++end;
    }
    return ParseDouble(t.first(end));
}

int32_t RoundEven(double value)
{
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

double RoundEvenTenths(double value)
{
    return std::nearbyint(value * 10.0) / 10.0;
}

int32_t Checked32(int64_t value)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw ArithmeticOverflowError("a length or size overflows its 32-bit range");
    return static_cast<int32_t>(value);
}

}  // namespace TarelBarcode::Core::ImportNumbers
