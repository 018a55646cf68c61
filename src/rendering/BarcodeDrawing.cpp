#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/MaxiCodeShape.h"
#include "rendering/RenderingSteps.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Rendering::Steps {

using namespace Core;

namespace {

QImage DrawModules(const BarcodeSymbol& symbol, int32_t m)
{
    const ModuleMatrix& modules = *symbol.Modules;
    const int64_t h = symbol.Kind == BarcodeSymbolKind::Stacked ? int64_t{m} * std::max(symbol.RowHeight, 1) : m;
    QImage drawing = NewBitmap(int64_t{m} * modules.Columns(), h * modules.Rows());
    if (drawing.isNull()) return {};
    QPainter painter(&drawing);
    for (int32_t r = 0; r < modules.Rows(); ++r)
        for (int32_t c = 0; c < modules.Columns(); ++c)
            if (modules(r, c))
                painter.fillRect(QRect(c * m, static_cast<int>(r * h), m, static_cast<int>(h)), Qt::black);
    return drawing;
}

QImage DrawMaxiCode(const BarcodeSymbol& symbol, int32_t dpi)
{
    const ModuleMatrix& modules = *symbol.Modules;
    const int32_t w = std::max(Dots(symbol.FixedSize->Width, dpi), 1);
    const int32_t h = std::max(Dots(symbol.FixedSize->Height, dpi), 1);
    QImage drawing = NewBitmap(w, h);
    if (drawing.isNull()) return {};
    QPainter painter(&drawing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int32_t r = 0; r < modules.Rows(); ++r)
        for (int32_t c = 0; c < modules.Columns(); ++c)
            if (modules(r, c)) painter.drawPolygon(MaxiCodeShape::Hexagon(modules, r, c, w, h).data(), 6);
    const auto radii = MaxiCodeShape::RingRadii(w);
    for (size_t i = 0; i < radii.size(); ++i) {
        painter.setBrush(i % 2 == 0 ? Qt::black : Qt::white);
        painter.drawEllipse(QPointF(w / 2.0, h / 2.0), radii[i], radii[i]);
    }
    return drawing;
}

QImage DrawBars(const BarcodeObject& barcode, const BarcodeSymbol& symbol, int32_t m, int32_t dpi, KeptRuns* kept)
{
    const int32_t barHeight = std::max(Dots(barcode.BarHeight, dpi), 1);
    const int32_t b = Dots(BarcodeLayout::BearerThickness(barcode), dpi);
    const bool withText = BarcodeLayout::ShowsHumanReadable(barcode) && !symbol.Text.isEmpty();
    const int32_t t = withText ? Dots(BarcodeLayout::HumanReadableHeight(barcode), dpi) : 0;
    const bool above = barcode.HumanReadable && barcode.HumanReadable->Position == HumanReadablePosition::Above;
    if (t > 0 && !FontsAvailable()) return {};
    const int64_t y0 = int64_t{b} + (above ? t : 0);
    const int64_t w = static_cast<int64_t>(std::ceil(m * symbol.Width));
    QImage drawing = NewBitmap(w, int64_t{barHeight} + t + 2 * int64_t{b});
    if (drawing.isNull()) return {};

    QPainter painter(&drawing);
    for (const Bar& bar : symbol.Bars) {
        const int32_t x0 = RoundEven(bar.Start * m);
        const int32_t x1 = RoundEven((bar.Start + bar.Width) * m);
        const int64_t top = y0 + RoundEven(bar.Top * barHeight);
        const int64_t bottom = y0 + RoundEven(bar.Bottom * barHeight);
        painter.fillRect(QRect(x0, static_cast<int>(top), x1 - x0, static_cast<int>(bottom - top)), Qt::black);
    }
    if (b > 0) {
        const int iw = static_cast<int>(w);
        painter.fillRect(QRect(0, static_cast<int>(y0 - b), iw, b), Qt::black);
        painter.fillRect(QRect(0, static_cast<int>(y0 + barHeight), iw, b), Qt::black);
        if (barcode.BearerBar && barcode.BearerBar->ShowVerticalBars) {
            const int sideHeight = barHeight + 2 * b;
            painter.fillRect(QRect(0, static_cast<int>(y0 - b), b, sideHeight), Qt::black);
            painter.fillRect(QRect(iw - b, static_cast<int>(y0 - b), b, sideHeight), Qt::black);
        }
    }
    if (t > 0) {
        QFont font = BarcodeTextFont();
        SetSizeInDots(font, 0.85 * t);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        const double advance = QFontMetricsF(font, &drawing).horizontalAdvance(symbol.Text);
        const double baseline = above ? 0.8 * t : static_cast<double>(y0 + barHeight + b) + 0.85 * t;
        DrawGlyphs(painter, QPointF(static_cast<double>(w) / 2 - advance / 2, baseline), font, symbol.Text, Qt::black,
                   kept);
    }
    painter.end();
    return drawing;
}

}  // namespace

QImage DrawBarcode(const BarcodeObject& barcode, const QString& value, int32_t dpi, GraphicProblem& problem,
                   KeptRuns* kept)
{
    const BarcodeSymbol symbol = BarcodeEncoder::Encode(barcode, value);
    if (symbol.Invalid) {
        problem = GraphicProblem::Empty;
        return {};
    }
    if (symbol.IsApproximate) {
        // Printers draw these symbologies natively or not at all.
        problem = GraphicProblem::NoEncoder;
        return {};
    }
    const int32_t m = std::max(Dots(barcode.XDimension, dpi), 1);
    switch (symbol.Kind) {
    case BarcodeSymbolKind::Linear:
        return DrawBars(barcode, symbol, m, dpi, kept);
    case BarcodeSymbolKind::Matrix:
    case BarcodeSymbolKind::Stacked:
        return symbol.Modules ? DrawModules(symbol, m) : QImage();
    case BarcodeSymbolKind::MaxiCode:
        return symbol.Modules && symbol.FixedSize ? DrawMaxiCode(symbol, dpi) : QImage();
    }
    return {};
}

}  // namespace TarelBarcode::Rendering::Steps
