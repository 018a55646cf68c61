#include "core/barcodes/BarcodeSymbol.h"

#include <cmath>
#include <limits>

namespace TarelBarcode::Core {

int32_t BarcodeSymbol::Columns() const
{
    if (Modules) return Modules->Columns();
    const double up = std::ceil(Width);
    if (!(up < static_cast<double>(std::numeric_limits<int32_t>::max()))) return std::numeric_limits<int32_t>::max();
    return up < 0 ? 0 : static_cast<int32_t>(up);
}

}  // namespace TarelBarcode::Core
