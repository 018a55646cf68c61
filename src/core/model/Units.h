#pragma once

#include "core/model/EnumNames.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace TarelBarcode::Core {

TAREL_ENUM(LengthUnit, Millimeter, Centimeter, Inch, Point, Dot)

// Raised for a dpi, unit or value that a conversion can't take.
class ArgumentOutOfRangeError : public std::out_of_range {
public:
    ArgumentOutOfRangeError(std::string parameter, std::string value);
    const std::string& Parameter() const { return parameter_; }
    const std::string& Value() const { return value_; }

private:
    std::string parameter_;
    std::string value_;
};

// Raised when a length or an intermediate product does not fit; nothing is ever wrapped.
class ArithmeticOverflowError : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// The one place where micrometres become printer dots or display units and back.
class UnitConverter {
public:
    static int32_t ToDots(int32_t micrometres, int32_t dpi);
    static int32_t FromDots(int32_t dots, int32_t dpi);
    static double ToUnit(int32_t micrometres, LengthUnit unit, int32_t dpi);
    static int32_t FromUnit(double value, LengthUnit unit, int32_t dpi);

    // Exact ratio of dots per micrometres: label printers print whole dots per millimetre.
    static std::pair<int64_t, int64_t> Resolution(int32_t dpi);

    // n / d rounded to nearest, halves toward plus infinity; d > 0.
    static int32_t RoundHalfUp(int64_t n, int64_t d);
    static int64_t FloorDiv(int64_t a, int64_t d);
    // Half away from zero, then a checked conversion to 32 bits.
    static int32_t RoundAwayToInt32(double value);
};

}  // namespace TarelBarcode::Core
