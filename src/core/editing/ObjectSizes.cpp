#include "core/editing/ObjectSizes.h"

#include "core/barcodes/SymbologyInfo.h"

namespace TarelBarcode::Core {

KindSize SizeOf(ObjectKind kind)
{
    // No default: a new kind does not build until it has its row.
    switch (kind) {
    case ObjectKind::Rectangle:
    case ObjectKind::Ellipse:
    case ObjectKind::Image:
    case ObjectKind::Inverse:
    case ObjectKind::Line:
        return {.Fields = true, .Handles = true};
    case ObjectKind::Barcode:
        return {.Handles = true, .BySymbology = true};
    case ObjectKind::Text:
    case ObjectKind::Group:
        return {};
    }
    return {};
}

bool IsResizable(const LabelObject& object)
{
    if (object.Locked || object.Rotation % 360 != 0) return false;
    const KindSize size = SizeOf(object.Kind());
    if (!size.Handles) return false;
    if (!size.BySymbology) return true;
    return !SymbologyInfo::Get(static_cast<const BarcodeObject&>(object).Symbology).Has(SymbologyFeatures::FixedSize);
}

}  // namespace TarelBarcode::Core
