#include "core/barcodes/BarcodeLayout.h"

#include "core/barcodes/SymbologyInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarelBarcode::Core {

namespace {

constexpr int64_t MaxLength = std::numeric_limits<int32_t>::max();
constexpr int64_t MinLength = std::numeric_limits<int32_t>::min();

int32_t Saturated(int64_t value) { return static_cast<int32_t>(std::clamp(value, MinLength, MaxLength)); }

bool SymbologyHas(const BarcodeObject& barcode, SymbologyFeatures feature)
{
    return IsDefined(barcode.Symbology) && SymbologyInfo::Get(barcode.Symbology).Has(feature);
}

}  // namespace

int32_t BarcodeLayout::HumanReadableHeight(const BarcodeObject& barcode)
{
    return Saturated(std::max<int64_t>(int64_t{10} * barcode.XDimension, 2000));
}

bool BarcodeLayout::ShowsHumanReadable(const BarcodeObject& barcode)
{
    const auto options = barcode.HumanReadable.value_or(HumanReadableOptions{});
    return options.Position != HumanReadablePosition::None && SymbologyHas(barcode, SymbologyFeatures::HumanReadable);
}

int32_t BarcodeLayout::BearerThickness(const BarcodeObject& barcode)
{
    const auto options = barcode.BearerBar.value_or(BearerBarOptions{});
    if (options.Mode == BearerBarMode::None || !SymbologyHas(barcode, SymbologyFeatures::BearerBars)) return 0;
    if (options.Mode == BearerBarMode::Fixed && options.Thickness > 0) return options.Thickness;
    return Saturated(int64_t{std::max(options.Multiplier, 1)} * barcode.XDimension);
}

int32_t BarcodeLayout::BarsTop(const BarcodeObject& barcode)
{
    int64_t top = BearerThickness(barcode);
    const auto options = barcode.HumanReadable.value_or(HumanReadableOptions{});
    if (ShowsHumanReadable(barcode) && options.Position == HumanReadablePosition::Above)
        top += HumanReadableHeight(barcode);
    return Saturated(top);
}

std::optional<int32_t> BarcodeLayout::KnownWidth(const BarcodeObject& barcode, const QString& data)
{
    // A ratio that is not a number counts as the object's default of 3.
    const double ratio = std::isnan(barcode.WideToNarrowRatio) ? 3.0 : std::clamp(barcode.WideToNarrowRatio, 2.0, 3.0);
    const double n = static_cast<double>(data.size());
    const auto s = barcode.Symbology;
    double modules = 0;
    if (s == Symbology::Code39 || s == Symbology::Code39FullAscii || s == Symbology::Code32)
        modules = (3 * ratio + 6) * (n + 2) + n + 1;
    else if (s == Symbology::Itf14 || s == Symbology::Itf16 || s == Symbology::Interleaved2Of5)
        modules = (2 * ratio + 3) * n + ratio + 6;
    else
        return std::nullopt;
    const double width = std::ceil(modules * barcode.XDimension);
    if (width >= static_cast<double>(MaxLength)) return static_cast<int32_t>(MaxLength);
    if (width <= static_cast<double>(MinLength)) return static_cast<int32_t>(MinLength);
    return static_cast<int32_t>(width);
}

}  // namespace TarelBarcode::Core
