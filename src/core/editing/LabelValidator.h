#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintWarning.h"
#include "core/model/TextWrap.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace TarelBarcode::Core {

// Checks a label against its size and the printer's resolution; never changes the document.
class LabelValidator {
public:
    // With breaks, a block whose text needs more lines than it holds is told too.
    static std::vector<PrintWarning> Validate(const LabelDocument& document, int32_t dpi,
                                              const TextWrap::ILineBreaks* breaks = nullptr);
    // Both lists without repeats, errors first, then warnings, then information; otherwise in order.
    static std::vector<PrintWarning> Merge(const std::vector<PrintWarning>& first,
                                           const std::vector<PrintWarning>& second);
    // micrometres / 1000 with at most one decimal, a point as separator.
    static QString Millimeters(int64_t micrometres);
    // At most one decimal, a point as separator.
    static QString OneDecimal(double value);
};

}  // namespace TarelBarcode::Core
