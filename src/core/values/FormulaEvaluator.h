#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/values/ResolvedValue.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace TarelBarcode::Core {

struct FormulaFunction {
    QString Name;
    QString Signature;
    bool operator==(const FormulaFunction&) const = default;
};

class FormulaEvaluator {
public:
    // A formula's presented value, or empty text with the error. Formula errors never leave
    // it; ValueException does (values beyond range, unknown cultures).
    static ResolvedValue Evaluate(const FormulaVariable& variable, const LabelDocument& document, const PrintJob& job,
                                  int32_t labelIndex);

    // The functions in catalogue order, for the function picker.
    static const std::vector<FormulaFunction>& Functions();

    // Formula variables nested inside one another; a longer chain is reported as Circular.
    static constexpr int MaxChain = 64;
    // Nodes being evaluated at once across the chain.
    static constexpr int MaxEvalDepth = 512;
};

}  // namespace TarelBarcode::Core
