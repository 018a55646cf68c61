#pragma once

#include "core/values/FormulaError.h"

#include <QString>

#include <optional>

namespace TarelBarcode::Core {

// A printed value with what went wrong on the way: Missing when some needed value was not
// available (empty text stands in for it), Error for a formula error (the text is then empty).
struct ResolvedValue {
    QString Text;
    bool Missing = false;
    std::optional<FormulaError> Error;
    bool operator==(const ResolvedValue&) const = default;
};

}  // namespace TarelBarcode::Core
