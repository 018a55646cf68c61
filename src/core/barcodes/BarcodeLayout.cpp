#include "core/barcodes/BarcodeLayout.h"

#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/model/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarelBarcode::Core {

namespace {

constexpr int64_t MaxLength = std::numeric_limits<int32_t>::max();
constexpr int64_t MinLength = std::numeric_limits<int32_t>::min();

int32_t Saturated(int64_t value)
{
    return static_cast<int32_t>(std::clamp(value, MinLength, MaxLength));
}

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

namespace {

struct Drawn {
    BarcodeLayout::DotBox Box;  // the whole drawing, turned, on the label
    int64_t Width = 0, Height = 0;  // unturned
    int64_t BarsTop = 0, BarsBottom = 0;  // unturned, from the drawing's top
};

std::optional<Drawn> Drawing(const BarcodeObject& b, const QString& value, int32_t dpi, FieldOrientation orientation)
{
    // The drawing's size as the renderer makes it: whole modules, then bars, bearers and text.
    const BarcodeSymbol symbol = BarcodeEncoder::Encode(b, value);
    if (symbol.Invalid || symbol.IsApproximate) return std::nullopt;
    const auto dots = [dpi](int32_t micrometres) { return int64_t{UnitConverter::ToDots(micrometres, dpi)}; };
    const int64_t m = std::max<int64_t>(dots(b.XDimension), 1);
    Drawn d;
    int64_t& w = d.Width;
    int64_t& h = d.Height;
    if (symbol.FixedSize) {
        // A symbol of one printed size: its modules are laid out within it.
        w = std::max<int64_t>(dots(symbol.FixedSize->Width), 1);
        h = std::max<int64_t>(dots(symbol.FixedSize->Height), 1);
        d.BarsBottom = h;
    } else if (symbol.Modules) {
        const int64_t row = symbol.Kind == BarcodeSymbolKind::Stacked ? m * std::max(symbol.RowHeight, 1) : m;
        w = m * symbol.Modules->Columns();
        h = row * symbol.Modules->Rows();
        d.BarsBottom = h;
    } else {
        const bool text = BarcodeLayout::ShowsHumanReadable(b) && !symbol.Text.isEmpty();
        const bool above = b.HumanReadable && b.HumanReadable->Position == HumanReadablePosition::Above;
        const int64_t bars = std::max<int64_t>(dots(b.BarHeight), 1);
        const int64_t t = text ? dots(BarcodeLayout::HumanReadableHeight(b)) : 0;
        const int64_t bearer = dots(BarcodeLayout::BearerThickness(b));
        w = static_cast<int64_t>(std::ceil(static_cast<double>(m) * symbol.Width));
        h = bars + t + 2 * bearer;
        d.BarsTop = bearer + (above ? t : 0);
        d.BarsBottom = d.BarsTop + bars;
    }
    // Turned about the anchor as the renderer turns it.
    const AnchorFractions a = LabelLayout::AnchorFactors(b.Anchor);
    const double dw = static_cast<double>(w);
    const double dh = static_cast<double>(h);
    const double ax = a.Horizontal * dw;
    const double ay = a.Vertical * dh;
    double x = -ax, y = -ay;
    bool sideways = false;
    switch (orientation) {
    case FieldOrientation::Normal:
        break;
    case FieldOrientation::Rotated90:
        x = ay - dh, y = -ax, sideways = true;
        break;
    case FieldOrientation::Inverted180:
        x = ax - dw, y = ay - dh;
        break;
    case FieldOrientation::Rotated270:
        x = -ay, y = ax - dw, sideways = true;
        break;
    }
    d.Box.X = Saturated(dots(b.X) + static_cast<int64_t>(std::nearbyint(x)));
    d.Box.Y = Saturated(dots(b.Y) + static_cast<int64_t>(std::nearbyint(y)));
    d.Box.Width = Saturated(sideways ? h : w);
    d.Box.Height = Saturated(sideways ? w : h);
    return d;
}

}  // namespace

std::optional<BarcodeLayout::DotBox> BarcodeLayout::DrawingBox(const BarcodeObject& b, const QString& value,
                                                               int32_t dpi, FieldOrientation orientation)
{
    const auto d = Drawing(b, value, dpi, orientation);
    if (!d) return std::nullopt;
    return d->Box;
}

std::optional<BarcodeLayout::DotBox> BarcodeLayout::BarsBox(const BarcodeObject& b, const QString& value, int32_t dpi,
                                                            FieldOrientation orientation)
{
    const auto d = Drawing(b, value, dpi, orientation);
    if (!d) return std::nullopt;
    // The bars' rows of the unturned drawing, where the renderer's quarter turns put them.
    const int64_t top = d->BarsTop, bottom = d->BarsBottom, h = d->Height;
    DotBox box = d->Box;
    switch (orientation) {
    case FieldOrientation::Normal:
        box.Y = Saturated(int64_t{box.Y} + top);
        box.Height = Saturated(bottom - top);
        break;
    case FieldOrientation::Rotated90:
        box.X = Saturated(int64_t{box.X} + h - bottom);
        box.Width = Saturated(bottom - top);
        break;
    case FieldOrientation::Inverted180:
        box.Y = Saturated(int64_t{box.Y} + h - bottom);
        box.Height = Saturated(bottom - top);
        break;
    case FieldOrientation::Rotated270:
        box.X = Saturated(int64_t{box.X} + top);
        box.Width = Saturated(bottom - top);
        break;
    }
    return box;
}

}  // namespace TarelBarcode::Core
