#include "core/model/Units.h"

#include <cmath>
#include <limits>

namespace TarelBarcode::Core {

namespace {

int64_t CheckedAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) throw ArithmeticOverflowError("a length or size overflows its 32-bit range");
    return r;
}

int64_t CheckedMul(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r)) throw ArithmeticOverflowError("a length or size overflows its 32-bit range");
    return r;
}

void CheckDpi(int32_t dpi)
{
    if (dpi <= 0) throw ArgumentOutOfRangeError("dpi", std::to_string(dpi));
}

std::string FormatDouble(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return std::to_string(value);
}

}  // namespace

// The base class is initialised first, so the message is built before either string is moved from.
ArgumentOutOfRangeError::ArgumentOutOfRangeError(std::string parameter, std::string value)
    : std::out_of_range(parameter + " is out of range: " + value),
      parameter_(std::move(parameter)),
      value_(std::move(value))
{}

std::pair<int64_t, int64_t> UnitConverter::Resolution(int32_t dpi)
{
    CheckDpi(dpi);
    // These nominal densities map to whole dots per millimetre: at 203, 25400 micrometres give
    // 25400 * 8 / 1000 = 203.2, so 203 dots. Other values use dots per 25400 micrometres.
    switch (dpi) {
    case 152:
        return {6, 1000};
    case 203:
        return {8, 1000};
    case 300:
        return {12, 1000};
    case 406:
        return {16, 1000};
    case 600:
        return {24, 1000};
    default:
        return {dpi, 25400};
    }
}

int64_t UnitConverter::FloorDiv(int64_t a, int64_t d)
{
    // Division truncates toward zero, so an inexact negative quotient is one too high: -7 / 2
    // gives -3 and becomes -4.
    const int64_t q = a / d;
    const int64_t r = a % d;
    return (r != 0 && ((r < 0) != (d < 0))) ? q - 1 : q;
}

int32_t UnitConverter::RoundHalfUp(int64_t n, int64_t d)
{
    // Computes floor((2n + d) / 2d), which stays in integers: 5 / 2 becomes 12 / 4 = 3, and -5 / 2
    // becomes -8 / 4 = -2.
    const int64_t twoN = CheckedMul(n, 2);
    const int64_t numerator = CheckedAdd(twoN, d);
    const int64_t twoD = CheckedMul(d, 2);
    const int64_t q = FloorDiv(numerator, twoD);
    if (q < std::numeric_limits<int32_t>::min() || q > std::numeric_limits<int32_t>::max())
        throw ArithmeticOverflowError("a length or size overflows its 32-bit range");
    return static_cast<int32_t>(q);
}

int32_t UnitConverter::ToDots(int32_t micrometres, int32_t dpi)
{
    const auto [dots, um] = Resolution(dpi);
    return RoundHalfUp(CheckedMul(micrometres, dots), um);
}

int32_t UnitConverter::FromDots(int32_t dots, int32_t dpi)
{
    const auto [n, um] = Resolution(dpi);
    return RoundHalfUp(CheckedMul(dots, um), n);
}

double UnitConverter::ToUnit(int32_t micrometres, LengthUnit unit, int32_t dpi)
{
    const double value = static_cast<double>(micrometres);
    switch (unit) {
    case LengthUnit::Millimeter:
        return value / 1000.0;
    case LengthUnit::Centimeter:
        return value / 10000.0;
    case LengthUnit::Inch:
        return value / 25400.0;
    case LengthUnit::Point:
        return value * 72.0 / 25400.0;
    case LengthUnit::Dot:
        return static_cast<double>(ToDots(micrometres, dpi));
    }
    throw ArgumentOutOfRangeError("unit", std::to_string(static_cast<int32_t>(unit)));
}

int32_t UnitConverter::RoundAwayToInt32(double value)
{
    // The constant is the largest double below 0.5. Adding 0.5 itself would lift
    // 0.49999999999999994 to 1.0, while 0.5 and 2.5 still reach 1 and 3 through the rounding of
    // the sum.
    const double rounded = std::trunc(value + std::copysign(0.49999999999999994, value));
    // Written as a negated range test so that NaN fails it too; casting an unrepresentable double
    // would be undefined.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw ArithmeticOverflowError("a length or size overflows its 32-bit range");
    return static_cast<int32_t>(rounded);
}

int32_t UnitConverter::FromUnit(double value, LengthUnit unit, int32_t dpi)
{
    if (!std::isfinite(value)) throw ArgumentOutOfRangeError("value", FormatDouble(value));
    switch (unit) {
    case LengthUnit::Millimeter:
        return RoundAwayToInt32(value * 1000.0);
    case LengthUnit::Centimeter:
        return RoundAwayToInt32(value * 10000.0);
    case LengthUnit::Inch:
        return RoundAwayToInt32(value * 25400.0);
    case LengthUnit::Point:
        return RoundAwayToInt32(value * 25400.0 / 72.0);
    case LengthUnit::Dot: {
        // Checked before rounding, so a bad dpi is reported ahead of an overflow in the value.
        CheckDpi(dpi);
        return FromDots(RoundAwayToInt32(value), dpi);
    }
    }
    throw ArgumentOutOfRangeError("unit", std::to_string(static_cast<int32_t>(unit)));
}

}  // namespace TarelBarcode::Core
