#pragma once

#include "core/model/Variables.h"

#include <QString>

#include <optional>

namespace TarelBarcode::Core {

// Why a value typed at the print prompt is refused: a text key and its argument, if any.
struct PromptProblem {
    QString Key;
    std::optional<QString> Argument;
    bool operator==(const PromptProblem&) const = default;
};

class PromptCheck {
public:
    // The first rule the value breaks, in the order the prompt shows them, or none.
    static std::optional<PromptProblem> Keyboard(const KeyboardInputVariable& variable, const QString& value);
    // A counter's start value must be a whole number.
    static std::optional<PromptProblem> CounterStart(const QString& value);
};

}  // namespace TarelBarcode::Core
