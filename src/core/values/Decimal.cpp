/*
 * Implements decimal arithmetic by widening the 96-bit magnitudes to unbounded integers, computing
 * there and narrowing the result again. ToBig does the widening; FromScaled does most of the
 * narrowing, giving up decimal places until the magnitude fits and throwing DecimalOverflow when
 * even the whole part is too large. FromParts is the gate that enforces the limits on magnitude
 * and scale. Parse turns that exception into an empty result, while the operators let it through.
 */
#include "core/values/Decimal.h"

#include <boost/multiprecision/cpp_int.hpp>

#include <string>

namespace TarelBarcode::Core {

namespace {

using Big = boost::multiprecision::cpp_int;

const Big& Limit()
{
    static const Big limit = Big(1) << 96;
    return limit;
}

// Holds powers 0 to 79. The largest one needed is 60, from Parse with 28 leading zeros, 31 digits
// and the sticky one; at() throws for anything outside the table.
const Big& Pow10(int n)
{
    static const auto table = [] {
        std::vector<Big> t(80);
        t[0] = 1;
        for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
        return t;
    }();
    return table.at(static_cast<size_t>(n));
}

enum class Rounding { HalfEven, HalfAwayFromZero, Floor, TowardZero };

// q = n / d rounded; d > 0.
Big DivideRounded(const Big& n, const Big& d, Rounding mode)
{
    Big q = n / d;  // truncates toward zero
    Big r = n % d;  // sign of n
    if (r == 0) return q;
    const bool negative = n < 0;
    switch (mode) {
    case Rounding::TowardZero:
        return q;
    case Rounding::Floor:
        // q is truncated toward zero, so only a negative inexact value has to move down: -7 / 2
        // goes from -3 to -4.
        return negative ? q - 1 : q;
    case Rounding::HalfAwayFromZero:
    case Rounding::HalfEven: {
        // Comparing twice the remainder with d finds the half without fractions.
        const Big twice = abs(r) * 2;
        bool up = twice > d;
        // On an exact half, 5 / 2 stays at 2 under HalfEven because 2 is even, while 7 / 2 goes
        // from 3 to 4. HalfAwayFromZero takes 5 / 2 to 3.
        if (twice == d) up = mode == Rounding::HalfAwayFromZero || (q % 2 != 0);
        // The direction comes from n, because q may be 0 and carry no sign, as for -1 / 2.
        if (up) q += negative ? -1 : 1;
        return q;
    }
    }
    return q;
}

Big ToBig(const Decimal& d)
{
    Big b = 0;
    auto m = d.MagnitudeValue();
    b = static_cast<uint64_t>(m >> 64);
    b <<= 64;
    b += static_cast<uint64_t>(m);
    // Negating a cpp_int yields an expression object, so it is wrapped to give both branches the
    // same type.
    return d.IsNegative() ? Big(-b) : b;
}

Decimal::Magnitude ToMagnitude(const Big& b)  // 0 <= b < 2^96
{
    const uint64_t high = static_cast<uint64_t>(b >> 64);
    const uint64_t low = static_cast<uint64_t>(b & Big(UINT64_MAX));
    return (static_cast<Decimal::Magnitude>(high) << 64) | low;
}

// The value n / 10^scale at the largest scale (at most 28) whose magnitude fits, rounded once.
Decimal FromScaled(const Big& n, int scale, Rounding mode)
{
    // Each attempt divides the original n, never an already rounded q. Dropping two digits from
    // 1349 gives 13, whereas dropping them one by one would give 135 and then 14.
    for (int drop = std::max(0, scale - Decimal::MaxScale); drop <= scale; ++drop) {
        const Big q = drop == 0 ? n : DivideRounded(n, Pow10(drop), mode);
        // The limit is tested after rounding, since rounding up can carry the magnitude to 2^96.
        if (abs(q) < Limit()) return *Decimal::FromParts(q < 0, ToMagnitude(abs(q)), scale - drop);
    }
    throw DecimalOverflow();
}

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x20 || (u >= 0x09 && u <= 0x0D);
}

}  // namespace

Decimal::Decimal(int64_t value)
{
    negative_ = value < 0;
    // Adding 1 before negating keeps INT64_MIN in range: it becomes INT64_MAX, and the final + 1
    // in the wider type gives 2^63.
    magnitude_ = negative_ ? static_cast<Magnitude>(-(value + 1)) + 1 : static_cast<Magnitude>(value);
}

std::optional<Decimal> Decimal::FromParts(bool negative, Magnitude magnitude, int scale)
{
    if (scale < 0 || scale > MaxScale || (magnitude >> 96) != 0) return std::nullopt;
    Decimal d;
    d.magnitude_ = magnitude;
    d.scale_ = static_cast<uint8_t>(scale);
    // Zero never carries a sign, so no result prints as "-0".
    d.negative_ = negative && magnitude != 0;
    return d;
}

std::optional<Decimal> Decimal::Parse(QStringView text)
{
    qsizetype i = 0, end = text.size();
    while (i < end && IsBlank(text[i])) ++i;
    while (end > i && IsBlank(text[end - 1])) --end;
    bool negative = false, signSeen = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        signSeen = true;
        ++i;
    }
    // A trailing sign counts only without a leading one. In "-5-" the last sign stays in the text
    // and the digit loop rejects it.
    if (!signSeen && end > i && (text[end - 1] == u'-' || text[end - 1] == u'+')) {
        negative = text[end - 1] == u'-';
        --end;
    }
    // Significant digits only; more than 31 cannot change the rounded result except through a
    // non-zero tail, which is kept as one sticky digit.
    std::string digits;
    int scale = 0;
    int64_t leadingZeros = 0;  // fraction zeros before the first significant digit
    bool anyDigit = false, sticky = false, inFraction = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            // Leading zeros are not stored, but those after the point still count toward the
            // scale: "0.0025" gives digits "25", two from the digits plus two zeros, so scale 4.
            if (digits.empty() && c == u'0') {
                if (inFraction) ++leadingZeros;
                continue;
            }
            if (digits.size() < 31) {
                digits.push_back(static_cast<char>(c.unicode()));
                if (inFraction) ++scale;
            } else if (!inFraction) {
                return std::nullopt;  // more integer digits than any decimal holds
            } else if (c != u'0') {
                sticky = true;
            }
        } else if (c == u',' && anyDigit && !inFraction) {
            // Grouping is not checked for position, so "12,34" reads as 1234, but a comma before
            // the first digit or after the point is refused.
            continue;
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    // A first significant digit past the 29th place is below half the last place kept: the
    // value rounds to zero, however many zeros led up to it.
    if (leadingZeros > MaxScale) return FromParts(false, 0, MaxScale);
    scale += static_cast<int>(leadingZeros);
    Big n = 0;
    // digits never starts with 0, which matters because cpp_int reads a string with a leading 0 as
    // octal.
    if (!digits.empty()) n = Big(digits);
    if (sticky) {
        // The extra 1 stands for the whole discarded tail and pushes an apparent tie above the
        // half.
        n = n * 10 + 1;
        ++scale;
    }
    if (negative) n = -n;
    try {
        return FromScaled(n, scale, Rounding::HalfEven);
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    }
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    d.negative_ = !negative_ && magnitude_ != 0;
    return d;
}

Decimal Decimal::Abs() const
{
    Decimal d = *this;
    d.negative_ = false;
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    const int s = std::max(a.Scale(), b.Scale());
    // Both sides are brought to the larger scale and summed exactly before any rounding: 1.5 +
    // 0.25 becomes 150 + 25 at scale 2, so 1.75.
    return FromScaled(ToBig(a) * Pow10(s - a.Scale()) + ToBig(b) * Pow10(s - b.Scale()), s, Rounding::HalfEven);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return FromScaled(ToBig(a) * ToBig(b), a.Scale() + b.Scale(), Rounding::HalfEven);
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    if (b.IsZero()) throw std::domain_error("decimal division by zero");
    // a / b * 10^t = Na * 10^(sb + t) / (Nb * 10^sa)
    const Big den = ToBig(b) * Pow10(a.Scale());
    const Big na = ToBig(a);
    // Looks for the smallest scale with an exact quotient, starting at the difference of the
    // scales: 1 / 4 succeeds at t = 2 with 25, giving 0.25, and 3.00 / 2 starts at t = 2 and gives
    // 1.50.
    for (int t = std::max(a.Scale() - b.Scale(), 0); t <= Decimal::MaxScale; ++t) {
        const Big num = na * Pow10(b.Scale() + t);
        if (num % den == 0) {
            const Big q = num / den;
            if (abs(q) < Limit()) return *Decimal::FromParts(q < 0, ToMagnitude(abs(q)), t);
            break;
        }
    }
    for (int t = Decimal::MaxScale; t >= 0; --t) {
        const Big q = DivideRounded(na * Pow10(b.Scale() + t), den, Rounding::HalfEven);
        if (abs(q) < Limit()) return *Decimal::FromParts(q < 0, ToMagnitude(abs(q)), t);
    }
    throw DecimalOverflow();
}

std::strong_ordering Decimal::Compare(const Decimal& other) const
{
    // Scaling happens in unbounded integers, so it cannot overflow. 1.50 and 1.5 both become 150
    // and compare equal, although their Scale and ToString differ.
    const int s = std::max(Scale(), other.Scale());
    const Big x = ToBig(*this) * Pow10(s - Scale());
    const Big y = ToBig(other) * Pow10(s - other.Scale());
    return x < y ? std::strong_ordering::less : x > y ? std::strong_ordering::greater : std::strong_ordering::equal;
}

Decimal Decimal::Round(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (scale_ <= decimals) return *this;
    // DivideRounded does the only rounding: 2.345 to two places is 2345 / 10, which gives 235, and
    // -2.345 gives -2.35. The quotient already fits, so FromScaled drops nothing more.
    return FromScaled(DivideRounded(ToBig(*this), Pow10(scale_ - decimals), Rounding::HalfAwayFromZero), decimals,
                      Rounding::HalfAwayFromZero);
}

Decimal Decimal::Floor() const
{
    // Moves toward minus infinity, so -1.5 gives -2 where Truncate gives -1.
    return FromScaled(DivideRounded(ToBig(*this), Pow10(scale_), Rounding::Floor), 0, Rounding::Floor);
}

Decimal Decimal::Truncate() const
{
    return FromScaled(DivideRounded(ToBig(*this), Pow10(scale_), Rounding::TowardZero), 0, Rounding::TowardZero);
}

int64_t Decimal::ToInt64Clamped(int64_t lo, int64_t hi) const
{
    const Big whole = ToBig(*this) / Pow10(scale_);
    // The bounds are applied before narrowing, while the value is still unbounded.
    if (whole < lo) return lo;
    if (whole > hi) return hi;
    return static_cast<int64_t>(whole);
}

std::optional<int64_t> Decimal::ToInt64() const
{
    const Big whole = ToBig(*this) / Pow10(scale_);
    if (whole < INT64_MIN || whole > INT64_MAX) return std::nullopt;
    return static_cast<int64_t>(whole);
}

QString Decimal::MagnitudeDigits() const
{
    // The loop below would produce no digits for zero.
    if (magnitude_ == 0) return QStringLiteral("0");
    QString s;
    for (Magnitude m = magnitude_; m != 0; m /= 10) s.prepend(QChar(u'0' + static_cast<int>(m % 10)));
    return s;
}

QString Decimal::ToString() const
{
    QString digits = MagnitudeDigits();
    if (scale_ > 0) {
        // Adds enough zeros to leave one digit before the point: 5 at scale 2 becomes "005" and
        // then "0.05".
        if (digits.size() <= scale_) digits.prepend(QString(scale_ - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale_, u'.');
    }
    return negative_ ? u'-' + digits : digits;
}

QString Decimal::ToPlainString() const
{
    QString s = ToString();
    // Without this test, the zeros of a whole number such as 100 would be removed as well.
    if (scale_ > 0) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

}  // namespace TarelBarcode::Core
