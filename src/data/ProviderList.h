#pragma once

#include "data/DataProvider.h"

#include <vector>

namespace TarelBarcode::Data {

// The providers of this system, one shared instance each, made on first use.
const std::vector<const IDataProvider*>& Providers();

// Adds a provider from a library built on this one (which this list can't name). Call it at
// start-up, before any data work runs; a kind already listed keeps its provider.
void RegisterProvider(const IDataProvider& provider);

}  // namespace TarelBarcode::Data
