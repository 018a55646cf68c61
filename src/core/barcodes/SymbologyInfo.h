#pragma once

#include "core/model/BarcodeOptions.h"
#include "core/model/EnumNames.h"

#include <QString>

#include <array>

#include <cstdint>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(SymbologyFamily, Linear, Gs1, Postal, DataBar, TwoD)

// What a symbology offers; the properties panel shows an editor only for the features a row has.
enum class SymbologyFeatures : int32_t {
    None = 0,
    BarHeight = 1,
    Ratio = 2,
    OptionalCheckDigit = 4,
    HumanReadable = 8,
    Matrix = 16,
    Stacked = 32,
    BearerBars = 64,
    Gs1Data = 128,
    FixedSize = 256,
};

constexpr SymbologyFeatures operator|(SymbologyFeatures a, SymbologyFeatures b)
{
    return static_cast<SymbologyFeatures>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr SymbologyFeatures operator&(SymbologyFeatures a, SymbologyFeatures b)
{
    return static_cast<SymbologyFeatures>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}

// True when every flag of `wanted` is set in `features`.
constexpr bool HasFeatures(SymbologyFeatures features, SymbologyFeatures wanted)
{
    return (features & wanted) == wanted;
}

// One row of the catalogue of symbologies; the catalogue is built once and never changes.
struct SymbologyInfo {
    Core::Symbology Symbology = Core::Symbology::Code128;
    QString Name;
    SymbologyFamily Family = SymbologyFamily::Linear;
    SymbologyFeatures Features = SymbologyFeatures::None;
    QString Sample;  // a value that prepares without a problem
    int32_t ModuleDots = 2;  // default module width in dots at 203 dpi

    bool IsTwoDimensional() const { return Family == SymbologyFamily::TwoD; }
    bool Has(SymbologyFeatures wanted) const { return HasFeatures(Features, wanted); }
    bool operator==(const SymbologyInfo&) const = default;

    // Every symbology once, in display order.
    static const std::array<SymbologyInfo, EnumSize<Core::Symbology>>& All();
    // The row of a symbology; a value outside the enumeration throws std::out_of_range.
    static const SymbologyInfo& Get(Core::Symbology symbology);
};

}  // namespace TarelBarcode::Core
