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

}  // namespace

QImage DrawShape(const LabelObject& shape, int32_t dpi)
{
    if (const auto* line = ObjectAs<LineObject>(&shape)) {
        QImage drawing = NewBitmap(std::max(Dots(line->Width, dpi), 1), std::max(Dots(line->Thickness, dpi), 1));
        if (!drawing.isNull()) drawing.fill(Qt::black);
        return drawing;
    }
    const ShapeObject* outline = AsShape(&shape);
    if (!outline) return {};
    // A side thinner than a dot still prints as one.
    if (shape.Width <= 0 || shape.Height <= 0) return {};
    const int32_t w = std::max(Dots(shape.Width, dpi), 1);
    const int32_t h = std::max(Dots(shape.Height, dpi), 1);
    QImage drawing = NewBitmap(w, h);
    if (drawing.isNull()) return {};

    const auto* rectangle = ObjectAs<RectangleObject>(&shape);
    const double radius = rectangle ? std::max(Dots(rectangle->CornerRadius, dpi), 0) : 0.0;
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF box(0, 0, w, h);
    if (outline->Fill == FillStyle::Solid) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
    } else {
        const double stroke = std::max(Dots(outline->OutlineThickness, dpi), 1);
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
    int32_t w = 0, h = 0;
    if (const auto* line = ObjectAs<LineObject>(&shape)) {
        w = std::max(Dots(line->Width, dpi), 1);
        h = std::max(Dots(line->Thickness, dpi), 1);
    } else {
        const auto* rectangle = ObjectAs<RectangleObject>(&shape);
        if (!rectangle || shape.Width <= 0 || shape.Height <= 0 || Dots(rectangle->CornerRadius, dpi) > 0)
            return std::nullopt;
        w = std::max(Dots(shape.Width, dpi), 1);
        h = std::max(Dots(shape.Height, dpi), 1);
    }
    if (!MonoBitmap::FitsLimits(w, h)) return std::nullopt;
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

}  // namespace TarelBarcode::Rendering::Steps
