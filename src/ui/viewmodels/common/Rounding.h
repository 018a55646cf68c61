#pragma once

#include "core/values/Decimal.h"

#include <cstdint>

namespace TarelBarcode::UI::ViewModels {

// The nearest integer with halves to even, saturating at the 32-bit range; not a number gives 0.
int32_t NearestInt32(double value);

// The nearest integer with halves to even, exact in decimal, saturating at the 32-bit range.
int32_t NearestInt32(const Core::Decimal& value);

// Micrometres as exact millimetres (12346 -> 12.346).
Core::Decimal MillimetresOf(int32_t micrometres);

}  // namespace TarelBarcode::UI::ViewModels
