#include "core/editing/LabelScaler.h"

#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/model/LabelLayout.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

constexpr int32_t MinStroke = 125;

// Tenths of a point, ties to the even neighbour.
double RoundToTenth(double points)
{
    return std::nearbyint(points * 10.0) / 10.0;
}

}  // namespace

void LabelScaler::Scale(LabelDocument& document, int32_t width, int32_t height)
{
    LabelSetup& setup = document.Setup;
    if (width <= 0 || height <= 0 || setup.Width <= 0 || setup.Height <= 0) return;
    if (width == setup.Width && height == setup.Height) return;
    const double sx = static_cast<double>(width) / setup.Width;
    const double sy = static_cast<double>(height) / setup.Height;
    for (auto& object : document.Objects)
        if (object) Scale(*object, sx, sy);
    setup.Width = width;
    setup.Height = height;
}

void LabelScaler::Scale(LabelObject& object, double sx, double sy)
{
    const double m = std::min(sx, sy);
    object.X = SaturateToInt32(object.X * sx);
    object.Y = SaturateToInt32(object.Y * sy);
    object.Width = SaturateToInt32(object.Width * sx);
    object.Height = SaturateToInt32(object.Height * sy);

    switch (object.Kind()) {
    case ObjectKind::Text: {
        auto& text = static_cast<TextObject&>(object);
        // Never past what a label file reads back.
        text.Font.SizePoints = std::clamp(RoundToTenth(text.Font.SizePoints * m), 4.0, FontRef::MaxPoints);
        break;
    }
    case ObjectKind::Barcode:
        ScaleBarcode(static_cast<BarcodeObject&>(object), sx, sy, m);
        break;
    case ObjectKind::Rectangle: {
        auto& rect = static_cast<RectangleObject&>(object);
        rect.OutlineThickness = std::max(SaturateToInt32(rect.OutlineThickness * m), MinStroke);
        rect.CornerRadius = SaturateToInt32(rect.CornerRadius * m);
        break;
    }
    case ObjectKind::Ellipse: {
        auto& ellipse = static_cast<EllipseObject&>(object);
        ellipse.OutlineThickness = std::max(SaturateToInt32(ellipse.OutlineThickness * m), MinStroke);
        break;
    }
    case ObjectKind::Line: {
        auto& line = static_cast<LineObject&>(object);
        line.Thickness = std::max(SaturateToInt32(line.Thickness * m), MinStroke);
        break;
    }
    case ObjectKind::Group:
        for (auto& child : static_cast<GroupObject&>(object).Children)
            if (child) Scale(*child, sx, sy);
        break;
    case ObjectKind::Image:
    case ObjectKind::Inverse:
        break;
    }
}

void LabelScaler::ScaleBarcode(BarcodeObject& barcode, double sx, double sy, double factor)
{
    const int32_t oldModule = barcode.XDimension;
    const int32_t newModule = std::max(SaturateToInt32(oldModule * factor), MinStroke);
    const double f = oldModule > 0 ? static_cast<double>(newModule) / oldModule : factor;
    barcode.XDimension = newModule;

    // The box was scaled already; the sizes before that follow back from it.
    const double oldWidth = barcode.Width / sx;
    const double oldHeight = barcode.Height / sy;
    barcode.RowHeight = SaturateToInt32(barcode.RowHeight * f);
    barcode.Width = SaturateToInt32(oldWidth * f);

    if (SymbologyInfo::Get(barcode.Symbology).IsTwoDimensional()) {
        barcode.Height = SaturateToInt32(oldHeight * f);
        return;
    }
    const int32_t oldBar = barcode.BarHeight;
    barcode.BarHeight = std::max(SaturateToInt32(oldBar * sy), MinStroke);
    // What lies outside the bars (the human-readable text) keeps its height.
    barcode.Height = std::max(barcode.BarHeight, SaturateToInt32(barcode.BarHeight + oldHeight - oldBar));

    if (barcode.Source.Kind == ValueSourceKind::Fixed) {
        if (const auto known = BarcodeLayout::KnownWidth(barcode, barcode.Source.FixedValue.value_or(QString())))
            barcode.Width = *known;
    }
}

}  // namespace TarelBarcode::Core
