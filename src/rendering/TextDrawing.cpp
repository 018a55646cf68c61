#include "core/model/Units.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/RenderingSteps.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Rendering::Steps {

using namespace Core;

namespace {

// Measuring needs a device of the working drawings' resolution.
const QImage& MeasureDevice()
{
    thread_local const QImage device = NewBitmap(1, 1);
    return device;
}

}  // namespace

bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void SetSizeInDots(QFont& font, double dots)
{
    font.setPointSizeF(std::max(dots, 0.01));
}

QFont Typeface(const TextObject& text)
{
    // Printer fonts stand in with a bold narrow desktop family. The width comes from the
    // narrow family itself: asking for a condensed stretch would make Qt squeeze a face
    // that has none.
    const bool printerFont = text.Font.IsPrinterFont;
    const QString family = text.Font.Family.value_or(QString()).trimmed();
    const QStringList candidates =
        printerFont || family.isEmpty() ? GraphicRenderer::FallbackFamilies() : QStringList{family};

    auto styled = [&](const QString& name) {
        QFont font(name);
        font.setWeight(printerFont || text.Bold ? QFont::Bold : QFont::Normal);
        font.setItalic(text.Italic);
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    };
    for (const QString& candidate : candidates) {
        QFont font = styled(candidate);
        if (QFontInfo(font).family().compare(candidate, Qt::CaseInsensitive) == 0) return font;
    }
    return styled(candidates.front());
}

void DrawGlyphs(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text, const QColor& ink)
{
    // Filled outlines, not the glyph images Qt caches per font engine: those come out a few
    // dots different once other sizes have been drawn, and a label must print the same each time.
    QPainterPath path;
    // The font as the drawing's resolution measures it, not the screen's.
    path.addText(baseline, QFont(font, painter.device()), text);
    painter.fillPath(path, ink);
}

QFont BarcodeTextFont()
{
    QFont font(GraphicRenderer::FallbackFamilies().front());
    font.setWeight(QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage DrawText(const TextObject& text, const QString& value, int32_t dpi)
{
    if (!FontsAvailable()) return {};
    const int32_t d = std::max(Dots(RoundEven(text.Font.SizePoints * 25400.0 / 72.0), dpi), 1);
    // Glyphs taller than a bitmap may be are never drawn; don't even build the font.
    if (d > MonoBitmap::MaxSide) return {};
    const double scaleX = std::clamp(text.WidthScale, 50, 200) / 100.0;

    QString normalized = value;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalized.split(u'\n');

    QFont font = Typeface(text);
    SetSizeInDots(font, d);
    const QFontMetricsF metrics(font, &MeasureDevice());
    std::vector<double> widths;
    widths.reserve(static_cast<size_t>(lines.size()));
    double boxWidth = 0;
    for (const QString& line : lines) {
        widths.push_back(metrics.horizontalAdvance(line) * scaleX);
        boxWidth = std::max(boxWidth, widths.back());
    }
    if (text.Alignment != TextAlignment::Left && text.Width > 0)
        boxWidth = std::max<double>(boxWidth, Dots(text.Width, dpi));

    const int32_t spacing = Dots(text.LineSpacing, dpi);
    const auto n = static_cast<double>(lines.size());
    QImage drawing = NewBitmap(static_cast<int64_t>(std::ceil(boxWidth)) + 1,
                               static_cast<int64_t>(std::ceil(n * d + (n - 1) * spacing)) + 1);
    if (drawing.isNull()) return {};

    const QColor ink = text.Inverse ? Qt::white : Qt::black;
    if (text.Inverse) drawing.fill(Qt::black);
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(ink);

    const double ascent = metrics.ascent();
    const double descent = metrics.descent();
    const double firstBaseline = d * ascent / std::max(1.0, ascent + descent);
    const double barThickness = std::max(1.0, 0.06 * d);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double baseline = firstBaseline + static_cast<double>(i) * (d + spacing);
        const double width = widths[static_cast<size_t>(i)];
        double x = 0;
        switch (text.Alignment) {
        case TextAlignment::Left:
        case TextAlignment::Justify:
            x = 0;
            break;
        case TextAlignment::Center:
            x = (boxWidth - width) / 2;
            break;
        case TextAlignment::Right:
            x = boxWidth - width;
            break;
        }
        painter.save();
        painter.translate(x, baseline);
        painter.scale(scaleX, 1.0);
        DrawGlyphs(painter, QPointF(0, 0), font, lines[i], ink);
        painter.restore();
        if (text.Underline) painter.fillRect(QRectF(x, baseline + 0.08 * d, width, barThickness), ink);
        if (text.Strikeout) painter.fillRect(QRectF(x, baseline - 0.28 * d, width, barThickness), ink);
    }
    painter.end();
    return drawing;
}

}  // namespace TarelBarcode::Rendering::Steps
