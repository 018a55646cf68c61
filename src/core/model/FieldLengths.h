#pragma once

#include "core/model/PrintWarning.h"
#include "core/model/Variables.h"

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// The longest value any printer field takes, in characters; a length rule beyond it (a counter's
// digits, a keyboard value's maximum) would only make a huge job, so labels holding one are refused.
constexpr int32_t MaxFieldLength = 4000;

// The length a variable pads or limits its value to: a counter's digits, a keyboard value's maximum.
std::optional<int32_t> LengthRuleOf(const Variable& variable);
// The first variable whose length rule is beyond MaxFieldLength, or none.
const Variable* VariableWithLengthOutOfRange(const VariableList& variables);
// LengthOutOfRange for the variable, its name and its length.
PrintWarning LengthOutOfRangeWarning(const Variable& variable);

}  // namespace TarelBarcode::Core
