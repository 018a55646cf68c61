#include "ui/controls/LabelPreview.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace TarelBarcode::UI::Controls {

namespace {

QPen FlatPen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

}  // namespace

void LabelPreview::SetModel(std::optional<ViewModels::LabelPreviewModel> model)
{
    if (model == model_) return;
    model_ = std::move(model);
    update();
}

void LabelPreview::paintEvent(QPaintEvent*)
{
    if (!model_) return;
    QPainter painter(this);
    Draw(painter, *model_, width(), height());
}

void LabelPreview::Draw(QPainter& painter, const ViewModels::LabelPreviewModel& m, double w, double h)
{
    if (w < 20 || h < 20) return;
    static const QColor pageFill(QStringLiteral("#E6EBF2"));
    static const QPen pageOutline = FlatPen(QColor(QStringLiteral("#8A94A6")), 1.0);
    static const QPen labelOutline = FlatPen(QColor(QStringLiteral("#22C3E6")), 1.5);
    static const QColor letter(QStringLiteral("#0F1E3D"));

    const int64_t c = std::max(1, m.Columns);
    const int64_t r = std::max(1, m.Rows);
    // 64-bit sums: a page beyond the 32-bit range still draws instead of wrapping.
    double pw =
        static_cast<double>(int64_t{m.Margins.Left} + c * m.LabelWidth + (c - 1) * m.HorizontalGap + m.Margins.Right);
    double pl =
        static_cast<double>(int64_t{m.Margins.Top} + r * m.LabelHeight + (r - 1) * m.VerticalGap + m.Margins.Bottom);
    if (m.Sheet) {
        pw = std::max(pw, static_cast<double>(m.PaperWidth));
        pl = std::max(pl, static_cast<double>(m.PaperHeight));
    }
    if (pw <= 0 || pl <= 0) return;
    double s = std::min((w - 24) / pw, (h - 40) / pl);
    if (s <= 0) return;  // too small a control to show anything
    double x0 = (w - pw * s) / 2;
    // The feed arrow the caption speaks of always has its room: a wide page moves left for it.
    if (x0 + pw * s + 10 > w - 6) {
        s = std::min((w - 40) / pw, (h - 40) / pl);
        if (s <= 0) return;
        x0 = (w - 16 - pw * s) / 2;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pageOutline);
    painter.setBrush(pageFill);
    painter.drawRect(QRectF(x0, 8, pw * s, pl * s));

    const QColor parsed(m.Background);
    painter.setBrush(parsed.isValid() ? parsed : QColor(Qt::white));
    const double angle = (m.Landscape ? 90 : 0) + (m.Rotated ? 180 : 0);
    for (int64_t i = 0; i < r; ++i) {
        for (int64_t j = 0; j < c; ++j) {
            const double x = (m.Margins.Left + j * (double(m.LabelWidth) + m.HorizontalGap)) * s + x0;
            const double y = (m.Margins.Top + i * (double(m.LabelHeight) + m.VerticalGap)) * s + 8;
            const double lw = m.LabelWidth * s;
            const double lh = m.LabelHeight * s;
            painter.setPen(labelOutline);
            painter.drawRoundedRect(QRectF(x, y, lw, lh), m.CornerRadius * s, m.CornerRadius * s);

            QFont font = painter.font();
            font.setPixelSize(std::max(1, static_cast<int>(std::max(8.0, std::min(lw, lh) * 0.5))));
            const QFontMetricsF metrics(font);
            const QRectF box = metrics.boundingRect(QStringLiteral("A"));
            painter.save();
            painter.translate(x + lw / 2, y + lh / 2);
            painter.rotate(angle);
            painter.translate(-box.width() / 2, -metrics.height() / 2);
            painter.setFont(font);
            painter.setPen(letter);
            painter.drawText(QPointF(0, metrics.ascent()), QStringLiteral("A"));
            painter.restore();
        }
    }

    const double ax = std::min(x0 + pw * s + 10, w - 6);
    {
        painter.setPen(FlatPen(QColor(QStringLiteral("#8A94A6")), 1.5));
        // Long enough to read as an arrow beside a low page.
        painter.drawLine(QPointF(ax, std::max(8 + pl * s, 32.0)), QPointF(ax, 8));
        painter.drawLine(QPointF(ax - 4, 14), QPointF(ax, 8));
        painter.drawLine(QPointF(ax + 4, 14), QPointF(ax, 8));
    }
    painter.restore();
}

}  // namespace TarelBarcode::UI::Controls
