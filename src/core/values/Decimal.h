#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace TarelBarcode::Core {

// A result beyond the range of a Decimal (about ±7.9 × 10^28).
class DecimalOverflow : public std::overflow_error {
public:
    DecimalOverflow() : std::overflow_error("decimal overflow") {}
};

// An exact decimal number: a 96-bit magnitude, a sign and a scale of 0 to 28 decimal places.
// The scale is kept as the arithmetic gives it (1.50 stays 1.50); comparison is by value.
class Decimal {
public:
    using Magnitude = unsigned __int128;
    static constexpr int MaxScale = 28;

    Decimal() = default;
    Decimal(int64_t value);  // NOLINT: whole numbers convert implicitly

    // Magnitude below 2^96 and scale 0..28, else none.
    static std::optional<Decimal> FromParts(bool negative, Magnitude magnitude, int scale);
    // The invariant reading: blanks around, a leading or trailing sign, "." as decimal point and
    // "," between integer digits. Digits beyond the precision are rounded; too large gives none.
    static std::optional<Decimal> Parse(QStringView text);

    bool IsZero() const { return magnitude_ == 0; }
    bool IsNegative() const { return negative_; }
    int Scale() const { return scale_; }
    Magnitude MagnitudeValue() const { return magnitude_; }

    Decimal operator-() const;
    Decimal Abs() const;
    // Halves go to the even neighbour where precision runs out, as decimal arithmetic does.
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // The exact quotient when it fits in 28 decimals, else 28 to 29 significant digits.
    // The divisor must not be zero (std::domain_error).
    friend Decimal operator/(const Decimal& a, const Decimal& b);

    std::strong_ordering Compare(const Decimal& other) const;
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return a.Compare(b); }

    // Halves away from zero; a value with fewer decimals is returned unchanged.
    Decimal Round(int decimals) const;
    Decimal Floor() const;
    Decimal Truncate() const;

    // The whole part (toward zero), limited to lo..hi.
    int64_t ToInt64Clamped(int64_t lo, int64_t hi) const;
    // The whole part (toward zero), none beyond the 64-bit range.
    std::optional<int64_t> ToInt64() const;

    // Invariant digits with the scale kept ("1.50", "-0.5").
    QString ToString() const;
    // Invariant digits without trailing zeros ("1.5", "2").
    QString ToPlainString() const;
    // The decimal digits of the magnitude, without sign or point ("150" for 1.50).
    QString MagnitudeDigits() const;

private:
    Magnitude magnitude_ = 0;
    uint8_t scale_ = 0;
    bool negative_ = false;
};

}  // namespace TarelBarcode::Core
