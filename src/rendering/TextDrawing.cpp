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
#include <cstring>
#include <mutex>
#include <optional>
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
    int64_t Id = 0;  // never given to another face, so that kept runs never name the wrong one
};

}  // namespace

namespace {

// One line's outline: its glyphs' outlines each in place, or where the line is left to
// QPainterPath::addText the one path that makes.
struct LineOutline {
    bool Whole = true;
    QPainterPath Path;  // when whole
    std::vector<QPainterPath> Glyphs;
    // What makes each glyph's outline where it stands: its face, its index and its place.
    struct Made {
        int64_t Face = 0;
        quint32 Index = 0;
        QPointF At;
        double Stretch = 1;  // the glyph widened by this
    };
    std::vector<Made> Makes;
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
    static int64_t faceIds = 0;
    constexpr qsizetype mostGlyphs = 50000;  // then the outlines start afresh

    std::vector<std::vector<QPainterPath>> placed;
    placed.reserve(static_cast<size_t>(runs.size()));
    std::vector<int64_t> runFaces;
    std::vector<QList<quint32>> runIndexes;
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
                face = faces.insert(
                    name, {QFontDatabase::isSmoothlyScalable(raw.familyName(), raw.styleName()), {}, ++faceIds});
            if (!face->Scalable) {
                path.addText(QPointF(0, 0), font, text);
                return outline;
            }
            auto& glyphs = placed.emplace_back();
            runFaces.push_back(face->Id);
            runIndexes.push_back(run.glyphIndexes());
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
            outline.Makes.push_back({runFaces[static_cast<size_t>(r)],
                                     runIndexes[static_cast<size_t>(r)][static_cast<qsizetype>(i)],
                                     QPointF(at.x(), at.y() - ascent)});
        }
    }
    return outline;
}

template <class T>
void AddBits(QByteArray& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Fills the runs of one line on the painter, copying the pixels of a run kept from before.
class RunFiller {
public:
    RunFiller(QPainter& painter, const QColor& ink, KeptRuns* kept) : painter_(painter), ink_(ink), kept_(kept)
    {
        // Only a plain fill of an opaque colour into a drawing's own pixels is copied.
        QPaintDevice* device = painter.device();
        image_ = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
        if (!kept || !image_ || image_->format() != DrawingFormat || image_->devicePixelRatio() != 1.0
            || painter.hasClipping() || painter.opacity() != 1.0
            || painter.compositionMode() != QPainter::CompositionMode_SourceOver || ink.alpha() != 255) {
            image_ = nullptr;
            return;
        }
        const QTransform& t = painter.deviceTransform();
        for (const double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            AddBits(prefix_, v);
        AddBits(prefix_, ink.rgba());
        AddBits(prefix_, static_cast<int32_t>(painter.renderHints()));
    }

    // The run's glyphs, as LineOutline::Makes names them, moved by (dx, dy); box is where its
    // control points lie on the device.
    void Fill(const QPainterPath& run, const QRectF& box, const QByteArray& glyphs)
    {
        if (!image_) return painter_.fillPath(run, ink_);
        // The pixels the fill may change: the rasteriser rounds the points to a fraction of a dot.
        constexpr double edge = 1.0 / 32;
        const double left = std::floor(box.left() - edge), top = std::floor(box.top() - edge);
        const double right = std::floor(box.right() + edge) + 1, bottom = std::floor(box.bottom() + edge) + 1;
        if (!(left >= 0 && top >= 0 && right <= image_->width() && bottom <= image_->height()))
            return painter_.fillPath(run, ink_);
        const QRect cells(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                          static_cast<int>(bottom - top));
        const uint32_t beneath = reinterpret_cast<const uint32_t*>(image_->constScanLine(cells.top()))[cells.left()];
        for (int y = cells.top(); y <= cells.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image_->constScanLine(y));
            for (int x = cells.left(); x <= cells.right(); ++x)
                if (row[x] != beneath) return painter_.fillPath(run, ink_);
        }
        QByteArray key = prefix_;
        AddBits(key, beneath);
        key += glyphs;
        if (const auto kept = kept_->Find(key); kept && kept->Box == cells) {
            const qsizetype bytes = qsizetype{cells.width()} * 4;
            for (int y = 0; y < cells.height(); ++y)
                std::memcpy(reinterpret_cast<uint32_t*>(image_->scanLine(cells.top() + y)) + cells.left(),
                            kept->Pixels.constScanLine(y), static_cast<size_t>(bytes));
            return;
        }
        painter_.fillPath(run, ink_);
        kept_->Store(key, {cells, image_->copy(cells)});
    }

private:
    QPainter& painter_;
    QColor ink_;
    KeptRuns* kept_;
    QImage* image_ = nullptr;
    QByteArray prefix_;
};

}  // namespace

std::optional<KeptRuns::Run> KeptRuns::Find(const QByteArray& key) const
{
    const std::shared_lock lock(mutex_);
    const auto found = runs_.constFind(key);
    if (found == runs_.constEnd()) return std::nullopt;
    return *found;
}

void KeptRuns::Store(const QByteArray& key, Run run)
{
    constexpr int64_t budget = int64_t{16} * 1024 * 1024;
    const int64_t bytes = run.Pixels.sizeInBytes() + key.size() + 64;
    const std::lock_guard lock(mutex_);
    if (bytes_ + bytes > budget) {
        runs_.clear();
        bytes_ = 0;
    }
    if (runs_.contains(key)) return;
    runs_.insert(key, std::move(run));
    bytes_ += bytes;
}

namespace {

void FillOutline(QPainter& painter, LineOutline& outline, const QPointF& baseline, const QColor& ink, KeptRuns* kept)
{
    // Laid-out text stands at whole 64ths of a dot from a start cut to 64ths.
    const auto cut = [](double v) { return static_cast<double>(static_cast<int>(v * 64.0)) / 64.0; };
    const double dx = cut(baseline.x());
    const double dy = cut(baseline.y());
    if (outline.Whole) {
        outline.Path.translate(dx, dy);
        painter.fillPath(outline.Path, ink);
        return;
    }
    // Glyphs are filled in runs that share no column of the rasteriser's cells with the next run
    // (a rounding of the points apart): a dot's coverage comes from the outlines crossing it and
    // those left of it in its row, and a run's closed outlines add nothing right of it, so the
    // dots are those of the whole line filled at once. The rasteriser goes over a path once per
    // band of rows that its cells fill, so a long line filled whole costs several times its
    // runs; and most glyphs are runs of their own, whose pixels are kept for the next time one
    // is filled at the same place (RunFiller), as a record's value that changes in a digit is.
    const QTransform& device = painter.deviceTransform();
    RunFiller filler(painter, ink, kept);
    constexpr double edge = 1.0 / 32;
    QPainterPath run;
    QRectF runBox;
    QByteArray glyphs;
    for (size_t i = 0; i < outline.Glyphs.size(); ++i) {
        QPainterPath& glyph = outline.Glyphs[i];
        if (glyph.isEmpty()) continue;
        glyph.translate(dx, dy);
        const QRectF box = device.mapRect(glyph.controlPointRect());
        if (!run.isEmpty() && std::floor(box.left() - edge) >= std::ceil(runBox.right() + edge)) {
            filler.Fill(run, runBox, glyphs);
            run = QPainterPath();
            glyphs.clear();
        }
        runBox = run.isEmpty() ? box : runBox.united(box);
        run.addPath(glyph);
        const LineOutline::Made& made = outline.Makes[i];
        AddBits(glyphs, made.Face);
        AddBits(glyphs, made.Index);
        for (const double v : {made.At.x(), made.At.y(), made.Stretch, dx, dy}) AddBits(glyphs, v);
    }
    if (!run.isEmpty()) filler.Fill(run, runBox, glyphs);
}

}  // namespace

void DrawGlyphs(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text, const QColor& ink,
                KeptRuns* kept)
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
    FillOutline(painter, outline, baseline, ink, kept);
}

void DrawPieces(QPainter& painter, const QFont& font, const std::vector<TextPiece>& pieces, const QColor& ink,
                KeptRuns* kept)
{
    const QFont measured(font, painter.device());
    LineOutline line;
    line.Whole = false;
    // Where the face gives each character of the line one glyph, the line is laid out once and each
    // glyph moved to its piece; otherwise each piece is laid out on its own.
    QString text;
    for (const TextPiece& piece : pieces) text += piece.Text;
    if (static_cast<size_t>(text.size()) == pieces.size()) {
        LineOutline laid = OutlineOf(measured, text);
        if (!laid.Whole && laid.Glyphs.size() == pieces.size()) {
            for (size_t i = 0; i < pieces.size(); ++i) {
                const TextPiece& piece = pieces[i];
                LineOutline::Made made = laid.Makes[i];
                const QTransform placed(piece.Stretch, 0, 0, 1, piece.At - made.At.x() * piece.Stretch, 0);
                line.Glyphs.push_back(placed.map(laid.Glyphs[i]));
                made.At = QPointF(piece.At, made.At.y());
                made.Stretch = piece.Stretch;
                line.Makes.push_back(made);
            }
            FillOutline(painter, line, QPointF(0, 0), ink, kept);
            return;
        }
    }
    for (const TextPiece& piece : pieces) {
        LineOutline outline = OutlineOf(measured, piece.Text);
        const QTransform placed(piece.Stretch, 0, 0, 1, piece.At, 0);
        if (outline.Whole) {
            line.Path.addPath(placed.map(outline.Path));
            continue;
        }
        for (size_t i = 0; i < outline.Glyphs.size(); ++i) {
            line.Glyphs.push_back(placed.map(outline.Glyphs[i]));
            LineOutline::Made made = outline.Makes[i];
            made.At = QPointF(piece.At + made.At.x() * piece.Stretch, made.At.y());
            made.Stretch = piece.Stretch;
            line.Makes.push_back(made);
        }
    }
    // A piece Qt lays out whole makes the line one path.
    if (!line.Path.isEmpty()) {
        for (const QPainterPath& glyph : line.Glyphs) line.Path.addPath(glyph);
        line.Whole = true;
    }
    FillOutline(painter, line, QPointF(0, 0), ink, kept);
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

QImage DrawText(const TextObject& text, const QString& value, int32_t dpi, KeptRuns* kept, int32_t* headroom)
{
    if (headroom) *headroom = 0;
    if (!FontsAvailable()) return {};
    const int32_t d = std::max(Dots(RoundEven(text.Font.SizePoints * 25400.0 / 72.0), dpi), 1);
    // Glyphs taller than a bitmap may be are never drawn; don't even build the font.
    if (d > MonoBitmap::MaxSide) return {};
    const double scaleX = text.PrintedWidthScale() / 100.0;
    const bool printerFont = text.Font.IsPrinterFont;

    const TextMeasure measure(text, dpi);
    const QFont& font = measure.Font();
    const QFontMetricsF& metrics = measure.Metrics();
    const int32_t wrapLines = text.Width > 0 ? text.WrapLines : 0;
    const QStringList lines = TextWrap::Kept(measure.Wrapped(text, value, dpi), wrapLines, text.CutsOverflow);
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
    // A printer font's capitals fill its cell from the top; accents on them, and ascenders taller
    // than they are, rise above the first line's top.
    const std::optional<CellPlace> cell = measure.Cell();
    int32_t above = 0;
    if (cell && headroom && !text.Inverse && text.Rotation % 90 == 0) {
        double rise = 0;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (TextWrap::Row(i, wrapLines) == 0) rise = std::max(rise, -metrics.tightBoundingRect(lines[i]).top());
        above = static_cast<int32_t>(std::ceil(std::max(0.0, rise * cell->Rise - cell->Baseline)));
    }
    QImage drawing = NewBitmap(static_cast<int64_t>(std::ceil(boxWidth)) + 1,
                               static_cast<int64_t>(std::ceil(n * d + (n - 1) * spacing)) + 1 + above);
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
    // A printer font stands in the printer's cell, a desktop font by its face.
    const double firstBaseline = above + (cell ? cell->Baseline : d * ascent / std::max(1.0, ascent + descent));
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
        const QString& line = lines[i];
        // A block's justified lines spread over its width by their spaces, all but the last.
        const double space = text.Alignment == TextAlignment::Justify && text.Width > 0
            ? TextWrap::JustifiedSpace(line, measure.LineLength(line) / measure.MicrometresPerDot(), boxWidth,
                                       i + 1 == lines.size())
            : 0;
        const double drawn = space > 0 ? boxWidth : width;
        painter.save();
        painter.translate(x, baseline);
        if (printerFont) {
            if (cell) painter.scale(1.0, cell->Rise);
            std::vector<TextPiece> pieces = measure.Pieces(line);
            qsizetype at = 0;
            for (TextPiece& piece : pieces) {
                const double shift = space * static_cast<double>(TextWrap::WordSpacesBefore(line, at));
                piece.Left += shift;
                piece.At += shift;
                at += piece.Text.size();
            }
            DrawPieces(painter, font, pieces, ink, kept);
        } else if (space > 0) {
            for (qsizetype start = 0; start < line.size();) {
                if (line.at(start).isSpace()) {
                    ++start;
                    continue;
                }
                qsizetype end = start;
                while (end < line.size() && !line.at(end).isSpace()) ++end;
                painter.save();
                painter.translate(measure.LineWidth(line.left(start))
                                      + space * static_cast<double>(TextWrap::WordSpacesBefore(line, start)),
                                  0);
                painter.scale(scaleX, 1.0);
                DrawGlyphs(painter, QPointF(0, 0), font, line.sliced(start, end - start), ink, kept);
                painter.restore();
                start = end;
            }
        } else {
            painter.scale(scaleX, 1.0);
            DrawGlyphs(painter, QPointF(0, 0), font, line, ink, kept);
        }
        painter.restore();
        if (text.Underline) painter.fillRect(QRectF(x, baseline + 0.08 * d, drawn, barThickness), ink);
        if (text.Strikeout) painter.fillRect(QRectF(x, baseline - 0.28 * d, drawn, barThickness), ink);
    }
    painter.end();
    if (headroom) *headroom = above;
    return drawing;
}

}  // namespace TarelBarcode::Rendering::Steps
