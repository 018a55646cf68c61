#include "core/model/TextWrap.h"
#include "core/model/Units.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/RenderingSteps.h"
#include "rendering/TextMeasure.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace TarelBarcode::Rendering::Steps {

using namespace Core;

bool FontsAvailable()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void SetSizeInDots(QFont& font, double dots)
{
    font.setPointSizeF(std::max(dots, 0.01));
}

namespace {

// One font at one size, as the layout names it, with the outlines of its glyphs made so far.
struct FaceOutlines {
    bool Scalable = false;  // a bitmap face's glyphs are drawn from its bitmaps, not its outlines
    QHash<quint32, QPainterPath> Glyphs;
};

}  // namespace

namespace {

// One line's outline: its glyphs' outlines each in place, or where the line is left to
// QPainterPath::addText the one path that makes.
struct LineOutline {
    bool Whole = true;
    QPainterPath Path;  // when whole
    std::vector<QPainterPath> Glyphs;
};

LineOutline OutlineOf(const QFont& font, const QString& text)
{
    LineOutline outline;
    QPainterPath& path = outline.Path;
    if (text.isEmpty()) return outline;
    // A tab's width depends on where it is measured from, which differs between a laid-out
    // line's runs and addText: such a line is left to addText.
    if (text.contains(u'\t') || text.contains(QChar::ObjectReplacementCharacter)) {
        path.addText(QPointF(0, 0), font, text);
        return outline;
    }
    // Laid out as QPainterPath::addText lays text out: one line, the same shaping and glyphs.
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return outline;
    const double ascent = line.ascent();  // runs are placed from the line's top, outlines from the baseline
    const QList<QGlyphRun> runs = line.glyphRuns();

    // A glyph's outline is the same wherever it stands: made once per font, size and glyph and
    // moved into place, instead of read from the font file again for every glyph drawn.
    static std::mutex mutex;
    static QHash<QString, FaceOutlines> faces;
    static qsizetype glyphCount = 0;
    constexpr qsizetype mostGlyphs = 50000;  // then the outlines start afresh

    std::vector<std::vector<QPainterPath>> placed;
    placed.reserve(static_cast<size_t>(runs.size()));
    {
        const std::lock_guard lock(mutex);
        if (glyphCount > mostGlyphs) {
            faces.clear();
            glyphCount = 0;
        }
        for (const QGlyphRun& run : runs) {
            const QRawFont raw = run.rawFont();
            const QString name = raw.familyName() + u'\n' + raw.styleName() + u'\n'
                + QString::number(raw.pixelSize(), 'g', 17) + u'\n' + QString::number(raw.weight()) + u'\n'
                + QString::number(static_cast<int>(raw.style()));
            auto face = faces.find(name);
            if (face == faces.end())
                face = faces.insert(name, {QFontDatabase::isSmoothlyScalable(raw.familyName(), raw.styleName()), {}});
            if (!face->Scalable) {
                path.addText(QPointF(0, 0), font, text);
                return outline;
            }
            auto& glyphs = placed.emplace_back();
            for (const quint32 index : run.glyphIndexes()) {
                auto glyph = face->Glyphs.find(index);
                if (glyph == face->Glyphs.end()) {
                    glyph = face->Glyphs.insert(index, raw.pathForGlyph(index));
                    ++glyphCount;
                }
                glyphs.push_back(*glyph);
            }
        }
    }
    outline.Whole = false;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QList<QPointF> positions = runs[r].positions();
        const auto& glyphs = placed[static_cast<size_t>(r)];
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const QPointF& at = positions[static_cast<qsizetype>(i)];
            outline.Glyphs.push_back(glyphs[i].translated(at.x(), at.y() - ascent));
        }
    }
    return outline;
}

}  // namespace

void DrawGlyphs(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text, const QColor& ink)
{
    // Filled outlines, not the glyph images Qt caches per font engine: those come out a few
    // dots different once other sizes have been drawn, and a label must print the same each time.
    // The font as the drawing's resolution measures it, not the screen's.
    const QFont measured(font, painter.device());
    if (baseline.x() < 0) {
        // Left of the edge each run of the line is cut to 64ths from its own start: Qt places it.
        QPainterPath path;
        path.addText(baseline, measured, text);
        painter.fillPath(path, ink);
        return;
    }
    LineOutline outline = OutlineOf(measured, text);
    // Laid-out text stands at whole 64ths of a dot from a start cut to 64ths.
    const auto cut = [](double v) { return static_cast<double>(static_cast<int>(v * 64.0)) / 64.0; };
    const double dx = cut(baseline.x());
    const double dy = cut(baseline.y());
    if (outline.Whole) {
        outline.Path.translate(dx, dy);
        painter.fillPath(outline.Path, ink);
        return;
    }
    // Glyphs are filled in runs that share no column of dots with the next run: a dot's coverage
    // comes from the outlines crossing it and those left of it in its row, and a run's closed
    // outlines add nothing right of it, so the dots are those of the whole line filled at once.
    // The rasteriser goes over a path once per band of rows that its cells fill, so a long
    // line filled whole costs several times its runs.
    const QTransform& device = painter.deviceTransform();
    QPainterPath run;
    double right = 0;
    for (QPainterPath& glyph : outline.Glyphs) {
        if (glyph.isEmpty()) continue;
        glyph.translate(dx, dy);
        const QRectF box = device.mapRect(glyph.controlPointRect());
        if (!run.isEmpty() && std::floor(box.left()) > std::ceil(right) + 1) {
            painter.fillPath(run, ink);
            run = QPainterPath();
        }
        right = run.isEmpty() ? box.right() : std::max(right, box.right());
        run.addPath(glyph);
    }
    if (!run.isEmpty()) painter.fillPath(run, ink);
}

QPainterPath TextOutline(const QFont& font, const QString& text)
{
    LineOutline outline = OutlineOf(font, text);
    if (outline.Whole) return outline.Path;
    QPainterPath path;
    for (const QPainterPath& glyph : outline.Glyphs) path.addPath(glyph);
    return path;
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

    const TextMeasure measure(text, dpi);
    const QFont& font = measure.Font();
    const QFontMetricsF& metrics = measure.Metrics();
    const int32_t wrapLines = text.Width > 0 ? text.WrapLines : 0;
    const QStringList lines = TextWrap::Lines(value, wrapLines, Dots(text.Width, dpi),
                                              [&](const QString& line) { return measure.LineWidth(line); });
    std::vector<double> widths;
    widths.reserve(static_cast<size_t>(lines.size()));
    double boxWidth = 0;
    for (const QString& line : lines) {
        widths.push_back(measure.LineWidth(line));
        boxWidth = std::max(boxWidth, widths.back());
    }
    if ((text.Alignment != TextAlignment::Left || wrapLines > 0) && text.Width > 0)
        boxWidth = std::max<double>(boxWidth, Dots(text.Width, dpi));

    const int32_t spacing = Dots(text.LineSpacing, dpi);
    const auto n = static_cast<double>(TextWrap::Rows(lines.size(), wrapLines));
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
        const double baseline = firstBaseline + static_cast<double>(TextWrap::Row(i, wrapLines)) * (d + spacing);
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
