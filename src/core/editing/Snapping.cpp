#include "core/editing/Snapping.h"

#include <cmath>

namespace TarelBarcode::Core {

namespace {

bool SameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

bool SnapBox::operator==(const SnapBox& other) const
{
    return SameValue(Left, other.Left) && SameValue(Top, other.Top) && SameValue(Right, other.Right)
        && SameValue(Bottom, other.Bottom);
}

SnapLines Snapping::Lines(const std::vector<SnapBox>& boxes)
{
    SnapLines lines;
    for (const auto& box : boxes) {
        lines.X.insert(lines.X.end(), {box.Left, box.CenterX(), box.Right});
        lines.Y.insert(lines.Y.end(), {box.Top, box.CenterY(), box.Bottom});
    }
    return lines;
}

AxisSnap Snapping::Nearest(const std::vector<double>& candidates, const std::vector<double>& lines, double tolerance)
{
    AxisSnap result;
    double best = tolerance;
    for (const double c : candidates) {
        for (const double d : lines) {
            const double distance = std::abs(d - c);
            if (distance <= best) {
                best = distance;
                result = {d - c, true, d};
            }
        }
    }
    return result;
}

BoxSnap Snapping::Align(const SnapBox& box, const std::vector<double>& xLines, const std::vector<double>& yLines,
                        double tolerance)
{
    const AxisSnap x = Nearest({box.Left, box.CenterX(), box.Right}, xLines, tolerance);
    const AxisSnap y = Nearest({box.Top, box.CenterY(), box.Bottom}, yLines, tolerance);
    return {x.Offset, y.Offset, x.Found, x.Line, y.Found, y.Line};
}

EdgeSnap Snapping::Edge(double value, const std::vector<double>& lines, double tolerance)
{
    const AxisSnap s = Nearest({value}, lines, tolerance);
    return {value + s.Offset, s.Found, s.Line};
}

double Snapping::ToGrid(double value, int32_t spacing, int32_t offset)
{
    if (spacing <= 0) return value;
    return std::nearbyint((value - offset) / spacing) * spacing + offset;
}

}  // namespace TarelBarcode::Core
