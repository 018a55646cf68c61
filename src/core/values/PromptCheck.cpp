/*
 * Checks values typed at the print prompt and names the first broken rule by a text key. Nothing
 * is thrown or changed; no result means the value is accepted.
 */
#include "core/values/PromptCheck.h"

#include "core/values/Decimal.h"
#include "core/values/InvariantReading.h"

namespace TarelBarcode::Core {

namespace {

PromptProblem NotNumber()
{
    return {QStringLiteral("PromptNotNumber"), std::nullopt};
}

}  // namespace

std::optional<PromptProblem> PromptCheck::Keyboard(const KeyboardInputVariable& variable, const QString& value)
{
    if (value.isEmpty()) {
        if (variable.Required) return PromptProblem{QStringLiteral("PromptRequired"), std::nullopt};
        // An optional value left empty skips the rules below, even a fixed length or a decimal
        // type.
        return std::nullopt;
    }
    const InputRules& input = variable.Input;
    if (input.MaxLength) {
        const QString max = QString::number(*input.MaxLength);
        if (value.size() > *input.MaxLength) return PromptProblem{QStringLiteral("PromptTooLong"), max};
        // Longer values have already returned, so this catches shorter ones: with a fixed length
        // of 5, six characters give PromptTooLong and three give PromptExactLength. Without
        // MaxLength, FixedLength isn't looked at.
        if (input.FixedLength && value.size() != *input.MaxLength)
            return PromptProblem{QStringLiteral("PromptExactLength"), max};
    }
    if (input.AllowedCharacters) {
        for (const QChar c : value) {
            if (!input.AllowedCharacters->contains(c))
                return PromptProblem{QStringLiteral("PromptBadCharacters"), std::nullopt};
        }
    }
    if ((variable.DataType == InputDataType::Decimal || variable.DataType == InputDataType::Currency)
        && !Decimal::Parse(value))
        return NotNumber();
    return std::nullopt;
}

std::optional<PromptProblem> PromptCheck::CounterStart(const QString& value)
{
    // Empty text and numbers beyond 64 bits are refused too.
    if (!ReadWholeNumber(value)) return NotNumber();
    return std::nullopt;
}

}  // namespace TarelBarcode::Core
