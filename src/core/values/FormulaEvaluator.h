#pragma once

#include "core/model/FieldLengths.h"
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
    // it; ValueException does (values beyond range, unknown cultures). Each formula it reaches
    // is worked out once, so the nodes evaluated (added to *nodes when given) never exceed
    // those of the formulas' trees.
    static ResolvedValue Evaluate(const FormulaVariable& variable, const LabelDocument& document, const PrintJob& job,
                                  int32_t labelIndex, int64_t* nodes = nullptr);

    // The functions in catalogue order, for the function picker.
    static const std::vector<FormulaFunction>& Functions();

    // Formula variables nested inside one another; a longer chain is reported as Circular.
    static constexpr int MaxChain = 64;
    // Nodes being evaluated at once across the chain.
    static constexpr int MaxEvalDepth = 512;
    // A text longer than any printer field takes is TextTooLong, refused before it is built.
    static constexpr int32_t MaxText = MaxFieldLength;
};

}  // namespace TarelBarcode::Core
