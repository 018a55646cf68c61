#include "rendering/RenderingSteps.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <utility>

namespace TarelBarcode::Rendering::Steps {

using namespace Core;

namespace {

bool SolidShape(const LabelObject& shape)
{
    const ShapeObject* outline = AsShape(&shape);
    return outline && outline->Fill == FillStyle::Solid;
}

// An outline's thickness in dots, at least one.
int32_t OutlineDots(const LabelObject& shape, int32_t dpi)
{
    const ShapeObject* outline = AsShape(&shape);
    return outline ? std::max(Dots(outline->OutlineThickness, dpi), 1) : 1;
}

// Black bars of that thickness along the bitmap's four edges.
void OutlineBars(MonoBitmap& bitmap, int32_t stroke)
{
    const int32_t w = bitmap.Width();
    const int32_t h = bitmap.Height();
    bitmap.Fill(0, 0, w, stroke, true);
    bitmap.Fill(0, h - stroke, w, h, true);
    bitmap.Fill(0, stroke, stroke, h - stroke, true);
    bitmap.Fill(w - stroke, stroke, w, h - stroke, true);
}

// A line's length by its thickness, or a shape's box, in dots: a side thinner than a dot still
// prints as one. None for a shape of no size.
std::optional<QSize> ShapeDots(const LabelObject& shape, int32_t dpi)
{
    if (const auto* line = ObjectAs<LineObject>(&shape))
        return QSize(std::max(Dots(line->Width, dpi), 1), std::max(Dots(line->Thickness, dpi), 1));
    if (!AsShape(&shape) || shape.Width <= 0 || shape.Height <= 0) return std::nullopt;
    return QSize(std::max(Dots(shape.Width, dpi), 1), std::max(Dots(shape.Height, dpi), 1));
}

}  // namespace

QImage DrawShape(const LabelObject& shape, int32_t dpi)
{
    const std::optional<QSize> size = ShapeDots(shape, dpi);
    if (!size) return {};
    QImage drawing = NewBitmap(size->width(), size->height());
    if (drawing.isNull()) return {};
    if (shape.Kind() == ObjectKind::Line) {
        drawing.fill(Qt::black);
        return drawing;
    }
    const ShapeObject* outline = AsShape(&shape);
    const int32_t w = size->width();
    const int32_t h = size->height();

    const auto* rectangle = ObjectAs<RectangleObject>(&shape);
    const double radius = rectangle ? std::max(Dots(rectangle->CornerRadius, dpi), 0) : 0.0;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF box(0, 0, w, h);
    if (outline->Fill == FillStyle::Solid) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
    } else {
        const double stroke = OutlineDots(shape, dpi);
        painter.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        const double half = stroke / 2;
        box = QRectF(half, half, std::max(w - stroke, 0.0), std::max(h - stroke, 0.0));
    }
    if (rectangle)
        painter.drawRoundedRect(box, radius, radius, Qt::AbsoluteSize);
    else
        painter.drawEllipse(box);
    painter.end();
    return drawing;
}

std::optional<MonoBitmap> ShapeBars(const LabelObject& shape, int32_t dpi)
{
    if (shape.Rotation % 90 != 0) return std::nullopt;
    const auto* rectangle = ObjectAs<RectangleObject>(&shape);
    if (shape.Kind() != ObjectKind::Line && (!rectangle || Dots(rectangle->CornerRadius, dpi) > 0)) return std::nullopt;
    const std::optional<QSize> size = ShapeDots(shape, dpi);
    if (!size || !MonoBitmap::FitsLimits(size->width(), size->height())) return std::nullopt;
    int32_t w = size->width();
    int32_t h = size->height();
    // Bars across a whole line or on the edges of a box are the same bars turned, the sides swapped.
    if (shape.Rotation % 180 != 0) std::swap(w, h);
    MonoBitmap bars(w, h);
    if (shape.Kind() == ObjectKind::Line || SolidShape(shape)) {
        bars.Fill(0, 0, w, h, true);
        return bars;
    }
    // An outline whose sides meet or overlap is left to the drawing.
    const int32_t stroke = OutlineDots(shape, dpi);
    if (w <= 2 * stroke || h <= 2 * stroke) return std::nullopt;
    OutlineBars(bars, stroke);
    return bars;
}

std::optional<MonoBitmap> DiagonalBand(const DiagonalDots& diagonal)
{
    if (!MonoBitmap::FitsLimits(diagonal.Width, diagonal.Height)) return std::nullopt;
    MonoBitmap band(diagonal.Width, diagonal.Height);
    for (int32_t row = 0; row < diagonal.Height; ++row) {
        const int32_t left = diagonal.RunStart(row);
        band.Fill(left, row, int64_t{left} + diagonal.Thickness, row + 1, true);
    }
    return band;
}

}  // namespace TarelBarcode::Rendering::Steps
