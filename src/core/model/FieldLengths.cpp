#include "core/model/FieldLengths.h"

namespace TarelBarcode::Core {

std::optional<int32_t> LengthRuleOf(const Variable& variable)
{
    if (const auto* counter = VariableAs<CounterVariable>(&variable)) return counter->FixedLength;
    if (const auto* keyboard = VariableAs<KeyboardInputVariable>(&variable)) return keyboard->Input.MaxLength;
    return std::nullopt;
}

const Variable* VariableWithLengthOutOfRange(const VariableList& variables)
{
    for (const auto& variable : variables)
        if (const auto length = LengthRuleOf(*variable); length && *length > MaxFieldLength) return variable.get();
    return nullptr;
}

PrintWarning LengthOutOfRangeWarning(const Variable& variable)
{
    return PrintWarning::Of(WarningCode::LengthOutOfRange, variable.Name,
                            QString::number(LengthRuleOf(variable).value_or(0)));
}

}  // namespace TarelBarcode::Core
