#include "core/model/LabelLayout.h"

#include "core/model/LabelDocument.h"
#include "core/model/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace TarelBarcode::Core {

int32_t SaturateToInt32(double value)
{
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);  // halves away from zero
    if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

namespace {

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::optional<FieldOrientation> LabelLayout::ToOrientation(int32_t degrees)
{
    const int32_t a = ((degrees % 360) + 360) % 360;
    switch (a) {
    case 0:
        return FieldOrientation::Normal;
    case 90:
        return FieldOrientation::Rotated90;
    case 180:
        return FieldOrientation::Inverted180;
    case 270:
        return FieldOrientation::Rotated270;
    default:
        return std::nullopt;
    }
}

AnchorFractions LabelLayout::AnchorFactors(AnchorPoint anchor)
{
    switch (anchor) {
    case AnchorPoint::TopLeft:
        return {0.0, 0.0};
    case AnchorPoint::TopCenter:
        return {0.5, 0.0};
    case AnchorPoint::TopRight:
        return {1.0, 0.0};
    case AnchorPoint::MiddleLeft:
        return {0.0, 0.5};
    case AnchorPoint::MiddleCenter:
        return {0.5, 0.5};
    case AnchorPoint::MiddleRight:
        return {1.0, 0.5};
    case AnchorPoint::BottomLeft:
        return {0.0, 1.0};
    case AnchorPoint::BottomCenter:
        return {0.5, 1.0};
    case AnchorPoint::BottomRight:
        return {1.0, 1.0};
    }
    return {0.0, 0.0};
}

LabelPoint LabelLayout::TopLeft(const LabelObject& object, FieldOrientation orientation)
{
    const auto f = AnchorFactors(object.Anchor);
    const double w = object.Width;
    const double h = object.Height;
    const double left = -f.Horizontal * w;
    const double top = -f.Vertical * h;
    const double right = left + w;
    const double bottom = top + h;

    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
        double tx = x, ty = y;
        switch (orientation) {
        case FieldOrientation::Normal:
            break;
        case FieldOrientation::Rotated90:
            tx = -y;
            ty = x;
            break;
        case FieldOrientation::Inverted180:
            tx = -x;
            ty = -y;
            break;
        case FieldOrientation::Rotated270:
            tx = y;
            ty = -x;
            break;
        }
        minX = std::min(minX, tx);
        minY = std::min(minY, ty);
    }
    return {SaturateToInt32(object.X + minX), SaturateToInt32(object.Y + minY)};
}

namespace {

void CollectPrintable(const LabelObject& object, std::vector<const LabelObject*>& out)
{
    if (!object.Visible || object.NotPrintable) return;
    if (const auto* group = ObjectAs<GroupObject>(&object)) {
        for (const auto& child : group->Children)
            if (child) CollectPrintable(*child, out);
        return;
    }
    out.push_back(&object);
}

}  // namespace

std::vector<const LabelObject*> LabelLayout::PrintableObjects(const ObjectList& objects)
{
    std::vector<const LabelObject*> out;
    for (const auto& object : objects)
        if (object) CollectPrintable(*object, out);
    return out;
}

std::vector<const LabelObject*> LabelLayout::PrintableObjects(const std::vector<const LabelObject*>& objects)
{
    std::vector<const LabelObject*> out;
    for (const auto* object : objects)
        if (object) CollectPrintable(*object, out);
    return out;
}

Box LabelLayout::Bounds(const LabelObject& object)
{
    if (const auto* line = ObjectAs<LineObject>(&object)) {
        const double theta = line->Rotation * std::numbers::pi / 180.0;
        const double endX = line->X + std::cos(theta) * line->Width;
        const double endY = line->Y + std::sin(theta) * line->Width;
        // Flat ends: the thickness lies across the line, half on either side, and not beyond its ends.
        const double t = std::max(line->Thickness, 1) / 2.0;
        const double across = std::abs(std::sin(theta)) * t;
        const double along = std::abs(std::cos(theta)) * t;
        const int64_t left = SaturateToInt32(std::min<double>(line->X, endX) - across);
        const int64_t top = SaturateToInt32(std::min<double>(line->Y, endY) - along);
        const int64_t right = SaturateToInt32(std::max<double>(line->X, endX) + across);
        const int64_t bottom = SaturateToInt32(std::max<double>(line->Y, endY) + along);
        return {static_cast<int32_t>(left), static_cast<int32_t>(top), Clamp32(right - left), Clamp32(bottom - top)};
    }
    if (object.Kind() == ObjectKind::Group) return {object.X, object.Y, object.Width, object.Height};

    const FieldOrientation orientation = LabelLayout::ToOrientation(object.Rotation).value_or(FieldOrientation::Normal);
    const LabelPoint topLeft = LabelLayout::TopLeft(object, orientation);
    const bool turned = orientation == FieldOrientation::Rotated90 || orientation == FieldOrientation::Rotated270;
    return turned ? Box{topLeft.X, topLeft.Y, object.Height, object.Width}
                  : Box{topLeft.X, topLeft.Y, object.Width, object.Height};
}

void LabelLayout::MoveBy(LabelObject& object, int32_t dx, int32_t dy)
{
    object.X = Clamp32(int64_t{object.X} + dx);
    object.Y = Clamp32(int64_t{object.Y} + dy);
    if (auto* group = ObjectAs<GroupObject>(&object))
        for (const auto& child : group->Children)
            if (child) MoveBy(*child, dx, dy);
}

bool LabelLayout::GridFitsAPage(const LabelSetup& setup)
{
    const int64_t columns = std::max(setup.Grid.Columns, 1);
    const int64_t rows = std::max(setup.Grid.Rows, 1);
    if (columns == 1 && rows == 1) return true;
    if (columns * rows > MaxCellsPerPage) return false;
    const bool landscape = setup.Orientation == LabelOrientation::Landscape;
    const int64_t printedWidth = landscape ? setup.Height : setup.Width;
    const int64_t printedLength = landscape ? setup.Width : setup.Height;
    const int64_t width = int64_t{setup.Margins.Left} + setup.Margins.Right + columns * printedWidth
        + (columns - 1) * setup.Grid.HorizontalGap;
    const int64_t length =
        int64_t{setup.Margins.Top} + setup.Margins.Bottom + rows * printedLength + (rows - 1) * setup.Grid.VerticalGap;
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    return std::abs(width) <= most && std::abs(length) <= most;
}

bool LabelLayout::FitsInDots(int64_t micrometres, int32_t dpi)
{
    if (micrometres < std::numeric_limits<int32_t>::min() || micrometres > std::numeric_limits<int32_t>::max())
        return false;
    try {
        UnitConverter::ToDots(static_cast<int32_t>(micrometres), dpi);
        return true;
    } catch (const ArithmeticOverflowError&) {
        return false;
    }
}

bool LabelLayout::SetupFits(const LabelSetup& setup, int32_t dpi)
{
    return dpi > 0 && GridFitsAPage(setup) && FitsInDots(setup.Width, dpi) && FitsInDots(setup.Height, dpi)
        && FitsInDots(int64_t{setup.Width} + setup.Margins.Left + setup.Margins.Right, dpi)
        && FitsInDots(int64_t{setup.Height} + setup.Margins.Top + setup.Margins.Bottom, dpi);
}

int32_t DiagonalDots::RunStart(int32_t row) const
{
    const double along = Height > 1 ? static_cast<double>(row) / (Height - 1) : 0.0;
    const auto start = static_cast<int32_t>(std::lround(along * (Width - Thickness)));
    return Falling ? start : Width - Thickness - start;
}

std::optional<DiagonalDots> LabelLayout::Diagonal(const LineObject& line, int32_t dpi)
{
    const double a = line.Rotation * std::numbers::pi / 180.0;
    const double x1 = line.X;
    const double y1 = line.Y;
    const double x2 = x1 + std::cos(a) * line.Width;
    const double y2 = y1 + std::sin(a) * line.Width;
    // The box as the languages' diagonal commands take it.
    const int32_t dx = UnitConverter::ToDots(SaturateToInt32(std::abs(x2 - x1)), dpi);
    const int32_t dy = UnitConverter::ToDots(SaturateToInt32(std::abs(y2 - y1)), dpi);
    if (dx == 0 || dy == 0) return std::nullopt;
    const int32_t t = std::max(UnitConverter::ToDots(line.Thickness, dpi), 1);
    return DiagonalDots{UnitConverter::ToDots(SaturateToInt32(std::min(x1, x2)), dpi),
                        UnitConverter::ToDots(SaturateToInt32(std::min(y1, y2)), dpi),
                        std::max(dx, t),
                        std::max(dy, t),
                        t,
                        (y2 - y1) * (x2 - x1) > 0};
}

int32_t LabelLayout::LineEdgeDots(double middle, int32_t thickness, int32_t dpi)
{
    return UnitConverter::ToDots(SaturateToInt32(middle - std::max(thickness, 0) / 2.0), dpi);
}

}  // namespace TarelBarcode::Core
