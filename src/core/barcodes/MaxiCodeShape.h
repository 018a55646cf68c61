#pragma once

#include "core/barcodes/BarcodeSymbol.h"

#include <QPointF>

#include <array>

namespace TarelBarcode::Core::MaxiCodeShape {

// A MaxiCode laid out within its printed size: hexagonal modules, every other row half a module
// to the right, around a finder of three dark rings. One layout for the surface and the printer.

// The printed size, whatever the data: 209 by 201 dots at 203 dpi.
inline constexpr SymbolSize Size{209 * 125, 201 * 125};

// The module at row and column as a hexagon standing on a point, in a symbol width by height.
inline std::array<QPointF, 6> Hexagon(const ModuleMatrix& modules, int32_t row, int32_t column, double width,
                                      double height)
{
    const double pitch = width / (modules.Columns() + 0.5);
    const double rowHeight = height / modules.Rows();
    const double x = (column + 0.5 + (row % 2) * 0.5) * pitch;
    const double y = (row + 0.5) * rowHeight;
    // As wide as the pitch, tall enough to close on the rows above and below.
    const double half = pitch / 2;
    const double tip = rowHeight * 2 / 3;
    return {QPointF(x, y - tip), QPointF(x + half, y - tip / 2), QPointF(x + half, y + tip / 2),
            QPointF(x, y + tip), QPointF(x - half, y + tip / 2), QPointF(x - half, y - tip / 2)};
}

// The finder's circles from the outside in, dark first, as radii in a symbol of that width: the
// diameters are 9.91, 8.49, 6.79, 5.37, 3.67 and 2.25 mm in one 28.14 mm wide.
inline std::array<double, 6> RingRadii(double width)
{
    const double scale = width / 28.14 / 2;
    return {9.91 * scale, 8.49 * scale, 6.79 * scale, 5.37 * scale, 3.67 * scale, 2.25 * scale};
}

}  // namespace TarelBarcode::Core::MaxiCodeShape
