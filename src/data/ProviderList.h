#pragma once

#include "data/DataProvider.h"

#include <vector>

namespace TarelBarcode::Data {

// The providers of this system, one shared instance each, made on first use.
const std::vector<const IDataProvider*>& Providers();

}  // namespace TarelBarcode::Data
