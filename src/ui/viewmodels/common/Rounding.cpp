#include "ui/viewmodels/common/Rounding.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;

int32_t NearestInt32(double value)
{
    if (std::isnan(value)) return 0;
    constexpr double hi = std::numeric_limits<int32_t>::max();
    constexpr double lo = std::numeric_limits<int32_t>::min();
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int saved = std::fegetround();
    if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const double n = std::nearbyint(value);
    if (saved != FE_TONEAREST) std::fesetround(saved);
    if (n >= hi) return std::numeric_limits<int32_t>::max();
    if (n <= lo) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

int32_t NearestInt32(const Decimal& value)
{
    const Decimal whole = value.Truncate();
    const Decimal fraction = (value - whole).Abs();
    const Decimal half = *Decimal::FromParts(false, 5, 1);
    Decimal result = whole;
    const auto cmp = fraction <=> half;
    const int64_t wholeValue =
        whole.ToInt64Clamped(std::numeric_limits<int64_t>::min() + 1, std::numeric_limits<int64_t>::max());
    const bool away = cmp > 0 || (cmp == 0 && wholeValue % 2 != 0);
    if (away) result = value.IsNegative() ? whole - Decimal(1) : whole + Decimal(1);
    return static_cast<int32_t>(
        result.ToInt64Clamped(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

Decimal MillimetresOf(int32_t micrometres)
{
    const bool negative = micrometres < 0;
    const auto magnitude = static_cast<Decimal::Magnitude>(negative ? -int64_t{micrometres} : int64_t{micrometres});
    return *Decimal::FromParts(negative, magnitude, 3);
}

}  // namespace TarelBarcode::UI::ViewModels
