#pragma once

#include "core/model/EnumNames.h"

#include <cstdint>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(SnapMode, Objects, Grid, None)

// A box on the design surface in micrometres.
struct SnapBox {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    double CenterX() const { return (Left + Right) * 0.5; }
    double CenterY() const { return (Top + Bottom) * 0.5; }
    SnapBox Offset(double dx, double dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    // Two NaN members count as equal.
    bool operator==(const SnapBox& other) const;
};

struct SnapLines {
    std::vector<double> X;
    std::vector<double> Y;
};

struct AxisSnap {
    double Offset = 0;
    bool Found = false;
    double Line = 0;
    bool operator==(const AxisSnap&) const = default;
};

struct BoxSnap {
    double X = 0;
    double Y = 0;
    bool XFound = false;
    double XLine = 0;
    bool YFound = false;
    double YLine = 0;
    bool operator==(const BoxSnap&) const = default;
};

struct EdgeSnap {
    double Value = 0;
    bool Found = false;
    double Line = 0;
    bool operator==(const EdgeSnap&) const = default;
};

// The arithmetic of pulling dragged positions to other objects or the grid.
class Snapping {
public:
    // Left, centre and right of every box as x lines; top, centre and bottom as y lines.
    static SnapLines Lines(const std::vector<SnapBox>& boxes);
    // A distance equal to the tolerance still snaps; among equal distances the later pair wins.
    static AxisSnap Nearest(const std::vector<double>& candidates, const std::vector<double>& lines, double tolerance);
    static BoxSnap Align(const SnapBox& box, const std::vector<double>& xLines, const std::vector<double>& yLines,
                         double tolerance);
    static EdgeSnap Edge(double value, const std::vector<double>& lines, double tolerance);
    // Grid lines are offset + k * spacing; halves go to the even k. No grid when spacing <= 0.
    static double ToGrid(double value, int32_t spacing, int32_t offset);
};

}  // namespace TarelBarcode::Core
