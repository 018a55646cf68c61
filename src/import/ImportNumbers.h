#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core::ImportNumbers {

// Optional sign, decimal digits only, white space around allowed; none when out of range.
std::optional<int64_t> ParseInt64(QStringView text);
std::optional<int32_t> ParseInt32(QStringView text);
// Sign, decimal point and exponent, invariant; NaN and infinities are unreadable.
std::optional<double> ParseDouble(QStringView text);
// The number a printer reads from the front of a parameter: sign and digits, whatever follows
// (186.966 gives 186); none when no digit leads or the value is out of range.
std::optional<int32_t> LeadingInt32(QStringView text);
// The same with a decimal part: 2.5x gives 2.5.
std::optional<double> LeadingDouble(QStringView text);

// Nearest integer, halves to even; NaN gives 0 and values past the 32-bit range its end.
int32_t RoundEven(double value);
// Rounded to one decimal, halves to even.
double RoundEvenTenths(double value);

// A dot value that does not fit 32 bits fails the import like the unit converter, never wraps.
int32_t Checked32(int64_t value);

}  // namespace TarelBarcode::Core::ImportNumbers
