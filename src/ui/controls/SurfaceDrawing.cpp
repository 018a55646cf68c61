#include "ui/controls/SurfaceDrawing.h"

#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/barcodes/MaxiCodeShape.h"
#include "core/model/LabelLayout.h"
#include "core/model/TextWrap.h"
#include "core/model/Units.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/PrintedMeasure.h"
#include "rendering/TextMeasure.h"
#include "ui/controls/MonoImages.h"
#include "ui/controls/SurfaceGeometry.h"
#include "ui/localization/Texts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QStaticText>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace TarelBarcode::UI::Controls {

using namespace Core;

namespace {

// Fonts are laid out at this pixel size and scaled to the em size wanted.
constexpr double ReferenceEm = 100.0;

QColor Argb(uint32_t argb)
{
    return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

QFont AtReferenceSize(QFont font)
{
    font.setPixelSize(static_cast<int>(ReferenceEm));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QString WithoutTrailingSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

// Width of a line at the reference size, trailing white space left out.
double LayoutWidth(const QFont& font, const QString& line)
{
    return QFontMetricsF(font).horizontalAdvance(WithoutTrailingSpace(line));
}

// A text wraps only within a width.
int32_t WrapLinesOf(const TextObject& text)
{
    return text.Width > 0 ? text.WrapLines : 0;
}

// Draws one line with its top-left corner at (x, y), em size `em`, stretched horizontally by sx.
void DrawTextLine(QPainter& painter, const QFont& font, const QString& line, double x, double y, double em, double sx)
{
    painter.save();
    painter.translate(x, y);
    painter.scale(sx * em / ReferenceEm, em / ReferenceEm);
    painter.setFont(font);
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), line);
    painter.restore();
}

// Draws a text centred in a box by its layout width and height.
void DrawCentred(QPainter& painter, const QFont& font, const QString& text, const QRectF& box, double em)
{
    const QFontMetricsF metrics(font);
    const double k = em / ReferenceEm;
    const double w = LayoutWidth(font, text) * k;
    const double h = metrics.height() * k;
    DrawTextLine(painter, font, text, box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, em, 1.0);
}

QPen FlatPen(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPen CosmeticPen(const QColor& colour)
{
    QPen pen(colour, 1.0);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void ApplyDashes(QPen& pen, StrokeStyle style)
{
    if (style == StrokeStyle::Dot) pen.setDashPattern({1, 1});
    if (style == StrokeStyle::Dash) pen.setDashPattern({3, 2});
}

// --- image caches -------------------------------------------------------------------------

using ImageCacheMap = QHash<QString, QImage>;  // a null image remembers a failure

ImageCacheMap& DecodedImages()
{
    static ImageCacheMap cache;
    return cache;
}

ImageCacheMap& PrintedImages()
{
    static ImageCacheMap cache;
    return cache;
}

void EvictIfFull(ImageCacheMap& cache)
{
    if (cache.size() > 48) cache.clear();
}

// The embedded resource's id, else the file path with its size and modification time, so a
// picture changed on disk is read again; "" when the image names nothing.
QString ImageReference(const ImageObject& image)
{
    if (image.ResourceId && !image.ResourceId->isEmpty()) return QStringLiteral("res:") + *image.ResourceId;
    if (image.FilePath && !image.FilePath->isEmpty()) {
        const QFileInfo info(*image.FilePath);
        const QString sep = QStringLiteral("|");
        return QStringLiteral("file:") + *image.FilePath + sep + QString::number(info.exists() ? info.size() : -1) + sep
            + QString::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1);
    }
    return {};
}

template <class Make>
QImage Cached(ImageCacheMap& cache, const QString& key, Make make)
{
    if (!key.isEmpty()) {
        const auto found = cache.constFind(key);
        if (found != cache.constEnd()) return *found;
    }
    EvictIfFull(cache);
    QImage image = make();
    if (!key.isEmpty()) cache.insert(key, image);
    return image;
}

// --- text looks ---------------------------------------------------------------------------

// Finding a text's face and measure, and laying out a printer font's pieces, cost more than
// drawing the glyphs: kept by what they come from for the next paint (a label of many texts
// repaints them all at every step of a drag).
struct TextLook {
    TextLook(const TextObject& text, int32_t dpi, QFont font) : Font(std::move(font)), Measure(text, dpi) {}
    QFont Font;  // at the reference size, as the surface draws it
    Rendering::TextMeasure Measure;
    QHash<QString, std::vector<Rendering::TextPiece>> Pieces;  // of each line
    QHash<QString, QStaticText> Laid;  // each piece's glyphs, laid out once
};

// Everything of the text the face, the measure and the pieces follow from.
QString LookKey(const TextObject& text, int32_t dpi)
{
    const FontRef& f = text.Font;
    const QChar sep(u'|');
    return QString::number(dpi) + sep + QString::number(f.SizePoints, 'g', 17) + sep
        + QString::number(text.WidthScale, 'g', 17) + sep + QChar(f.IsPrinterFont ? u'p' : u'f')
        + QChar(text.Bold ? u'b' : u'-') + QChar(text.Italic ? u'i' : u'-') + QChar(text.Underline ? u'u' : u'-')
        + QChar(text.Strikeout ? u's' : u'-') + sep + f.PrinterFontId.value_or(QStringLiteral("\\0")) + sep
        + f.Family.value_or(QStringLiteral("\\0"));
}

QHash<QString, std::shared_ptr<TextLook>>& TextLooks()
{
    static QHash<QString, std::shared_ptr<TextLook>> looks;
    return looks;
}

int32_t DocumentDpi(const LabelDocument& document)
{
    return Rendering::PrintedMeasure::Dpi(document);
}

QRectF Shrunk(const QRectF& box, double by)
{
    return box.adjusted(by, by, -by, -by);
}

// One device pixel in the painter's units: what prints is never drawn thinner than that.
double DevicePixel(const QPainter& painter)
{
    const QTransform m = painter.deviceTransform();
    const double scale = std::min(std::hypot(m.m11(), m.m12()), std::hypot(m.m21(), m.m22()));
    return scale > 0 ? 1.0 / scale : 0.0;
}

// The box grown about its middle to at least that width and height.
QRectF AtLeast(const QRectF& box, double size)
{
    const double dx = std::max(size - box.width(), 0.0) / 2;
    const double dy = std::max(size - box.height(), 0.0) / 2;
    return box.adjusted(-dx, -dy, dx, dy);
}

}  // namespace

// --- label -----------------------------------------------------------------------------------

void SurfaceDrawing::DrawLabel(QPainter& painter, const LabelDocument& document, const DrawContext& context)
{
    const double w = document.Setup.Width;
    const double h = document.Setup.Height;
    const double px = context.Pixel();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRectF(-3000, -6000, w + 6000, h + 12000), context.Palette.Paper);

    const double r = std::max(document.Setup.CornerRadiusX, 1000);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Argb(0x280F1E3D));
    painter.drawRoundedRect(QRectF(0, 600, w, h), r, r);
    QColor face(document.Style.Background);
    if (!face.isValid()) face = Qt::white;
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(0, 0, w, h), r, r);

    if (context.ShowGrid && document.Style.ShowGrid) DrawGrid(painter, document.Setup, document.Style, context.Scale);

    const Margins& m = document.Setup.Margins;
    QPen margin = CosmeticPen(QColor(0xE5, 0x48, 0x4D));
    margin.setDashPattern({4, 3});
    margin.setDashOffset(0);
    painter.setPen(margin);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(Shrunk(QRectF(m.Left, m.Top, w - m.Left - m.Right, h - m.Top - m.Bottom), 1.5 * px));
    painter.restore();
}

void SurfaceDrawing::DrawGrid(QPainter& painter, const LabelSetup& setup, const DesignStyle& style, double scale)
{
    double sx = std::max(style.GridSpacing, 250);
    double sy = std::max(style.GridSpacingY.value_or(style.GridSpacing), 250);
    while (scale * sx < 5) sx *= 2;
    while (scale * sy < 5) sy *= 2;
    const double w = setup.Width;
    const double h = setup.Height;
    const QPen minor = CosmeticPen(QColor(0xEE, 0xF1, 0xF5));
    const QPen major = CosmeticPen(QColor(0xDC, 0xE2, 0xEB));
    const auto isMajor = [](double distance) { return std::fmod(std::abs(distance), 10000.0) == 0.0; };
    const auto start = [](double offset, double step) {
        const double s = std::fmod(std::fmod(offset, step) + step, step);
        return s == 0 ? step : s;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (double x = start(style.GridOffsetX, sx); x < w; x += sx) {
        painter.setPen(isMajor(x - style.GridOffsetX) ? major : minor);
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
    }
    for (double y = start(style.GridOffsetY, sy); y < h; y += sy) {
        painter.setPen(isMajor(y - style.GridOffsetY) ? major : minor);
        painter.drawLine(QPointF(0, y), QPointF(w, y));
    }
    painter.restore();
}

// --- objects ---------------------------------------------------------------------------------

void SurfaceDrawing::DrawObject(QPainter& painter, const LabelDocument& document, const LabelObject& object,
                                const DrawContext& context)
{
    if (const auto* line = ObjectAs<LineObject>(&object)) {
        DrawLine(painter, *line);
        return;
    }
    const QPointF topLeft = SurfaceGeometry::UnrotatedTopLeft(object);
    const QRectF box(topLeft.x(), topLeft.y(), object.Width > 0 ? object.Width : 1,
                     object.Height > 0 ? object.Height : 1);
    painter.save();
    painter.translate(object.X, object.Y);
    painter.rotate(object.Rotation);
    painter.translate(-object.X, -object.Y);
    if (object.NotPrintable) painter.setOpacity(painter.opacity() * 0.45);
    switch (object.Kind()) {
    case ObjectKind::Text:
        DrawText(painter, document, static_cast<const TextObject&>(object), box, context);
        break;
    case ObjectKind::Barcode:
        DrawBarcode(painter, document, static_cast<const BarcodeObject&>(object), box, context);
        break;
    case ObjectKind::Rectangle: {
        const auto& rectangle = static_cast<const RectangleObject&>(object);
        DrawShape(painter, rectangle, box, rectangle.CornerRadius, false);
        break;
    }
    case ObjectKind::Ellipse:
        DrawShape(painter, static_cast<const EllipseObject&>(object), box, 0, true);
        break;
    case ObjectKind::Inverse:
        // Difference with white turns whatever lies beneath around; later objects are untouched.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(box, Qt::white);
        break;
    case ObjectKind::Image:
        DrawImage(painter, document, static_cast<const ImageObject&>(object), box, context);
        break;
    case ObjectKind::Line:
    case ObjectKind::Group:
        break;
    }
    painter.restore();
}

void SurfaceDrawing::DrawText(QPainter& painter, const LabelDocument& document, const TextObject& text,
                              const QRectF& box, const DrawContext& context)
{
    const double size = TextHeight(text, document);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (text.Inverse) painter.fillRect(box, Qt::black);
    painter.setPen(text.Inverse ? Qt::white : Qt::black);
    const int32_t dpi = DocumentDpi(document);
    const QString key = LookKey(text, dpi);
    auto& looks = TextLooks();
    std::shared_ptr<TextLook> look = looks.value(key);
    if (!look) {
        QFont font = AtReferenceSize(TypefaceOf(text));
        if (!text.Font.IsPrinterFont) {
            font.setUnderline(text.Underline);
            font.setStrikeOut(!text.Underline && text.Strikeout);
        }
        if (looks.size() > 64) looks.clear();
        look = std::make_shared<TextLook>(text, dpi, std::move(font));
        looks.insert(key, look);
    }
    const QFont& font = look->Font;
    const double sx = text.PrintedWidthScale() / 100.0;
    // Lines wrap and align by the measure the stored size comes from.
    const Rendering::TextMeasure& measure = look->Measure;
    const auto width = [&](const QString& line) { return measure.LineLength(line); };
    const int32_t wrapLines = WrapLinesOf(text);
    const QStringList lines =
        TextWrap::Kept(TextWrap::Lines(Preview(text.Source, document, &context), wrapLines, text.Width, width),
                       wrapLines, text.CutsOverflow);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double lw = width(lines[i]);
        double x = box.left();
        if (text.Alignment == TextAlignment::Center) x = box.left() + (box.width() - lw) / 2;
        if (text.Alignment == TextAlignment::Right) x = box.left() + box.width() - lw;
        const double y = box.top() + static_cast<double>(TextWrap::Row(i, wrapLines)) * (size + text.LineSpacing);
        // A block's justified lines spread over its width by their spaces, all but the last.
        const QString& line = lines[i];
        const double space = text.Alignment == TextAlignment::Justify && text.Width > 0
            ? TextWrap::JustifiedSpace(line, lw, box.width(), i + 1 == lines.size())
            : 0;
        const auto spread = [&](qsizetype at) {
            return space * static_cast<double>(TextWrap::WordSpacesBefore(line, at));
        };
        if (!text.Font.IsPrinterFont && space > 0) {
            for (qsizetype start = 0; start < line.size();) {
                if (line.at(start).isSpace()) {
                    ++start;
                    continue;
                }
                qsizetype end = start;
                while (end < line.size() && !line.at(end).isSpace()) ++end;
                const double at = measure.LineWidth(line.left(start)) * measure.MicrometresPerDot() + spread(start);
                DrawTextLine(painter, font, line.sliced(start, end - start), x + at, y, size, sx);
                start = end;
            }
            continue;
        }
        if (!text.Font.IsPrinterFont) {
            DrawTextLine(painter, font, line, x, y, size, sx);
            continue;
        }
        // A printer font's glyphs stand where the printer puts its characters.
        auto pieces = look->Pieces.constFind(lines[i]);
        if (pieces == look->Pieces.constEnd()) {
            if (look->Pieces.size() > 512) look->Pieces.clear();
            pieces = look->Pieces.insert(lines[i], measure.Pieces(lines[i]));
        }
        painter.setFont(font);
        const QTransform base = painter.transform();
        // Its baseline where the printer's cell puts it, its capitals as tall as the printer's.
        const Rendering::CellPlace cell = measure.Cell().value_or(Rendering::CellPlace{});
        const double baseline = y + cell.Baseline * measure.MicrometresPerDot();
        const double ascent = QFontMetricsF(font).ascent();
        qsizetype at = 0;
        for (const Rendering::TextPiece& piece : *pieces) {
            const double shift = spread(at);
            at += piece.Text.size();
            auto laid = look->Laid.find(piece.Text);
            if (laid == look->Laid.end()) {
                if (look->Laid.size() > 1024) look->Laid.clear();
                laid = look->Laid.insert(piece.Text, QStaticText(piece.Text));
                laid->setTextFormat(Qt::PlainText);
            }
            painter.setTransform(QTransform(base)
                                     .translate(x + piece.At * measure.MicrometresPerDot() + shift, baseline)
                                     .scale(piece.Stretch * size / ReferenceEm, cell.Rise * size / ReferenceEm));
            painter.drawStaticText(QPointF(0, -ascent), *laid);
        }
        painter.setTransform(base);
    }
    painter.restore();
}

void SurfaceDrawing::DrawShape(QPainter& painter, const ShapeObject& shape, const QRectF& box, double radius,
                               bool ellipse)
{
    QBrush fill = Qt::NoBrush;
    if (shape.Fill == FillStyle::Clear)
        fill = Qt::white;
    else if (shape.Fill == FillStyle::Solid)
        fill = Qt::black;
    else if (IsPatterned(shape.Fill))
        fill = Argb(0x6E000000);
    const double px = DevicePixel(painter);
    const double t = std::max(shape.OutlineThickness > 0 ? double(shape.OutlineThickness) : 1.0, px);
    QPen pen = Qt::NoPen;
    if (shape.OutlineStyle != StrokeStyle::None) {
        pen = FlatPen(shape.OutlineStyle == StrokeStyle::Clear ? Qt::white : Qt::black, t);
        pen.setJoinStyle(Qt::MiterJoin);
        ApplyDashes(pen, shape.OutlineStyle);
    }
    // Only an outline is drawn inside the box; a fill alone covers all of it, however thin.
    const QRectF r = pen.style() == Qt::NoPen ? AtLeast(box, px) : AtLeast(Shrunk(box, t / 2), 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    painter.setBrush(fill);
    if (ellipse) {
        if (fill.style() != Qt::NoBrush || pen.style() != Qt::NoPen) painter.drawEllipse(r);
    } else {
        painter.drawRoundedRect(r, radius, radius);
    }
    painter.restore();
}

void SurfaceDrawing::DrawLine(QPainter& painter, const LineObject& line)
{
    if (line.Style == StrokeStyle::None) return;
    const auto [a, b] = SurfaceGeometry::LineEnds(line);
    if (line.Rotation % 90 != 0 && a.x() != b.x() && a.y() != b.y()) {
        // A slanting line prints as the printers' diagonal: in the box from end to end, each row
        // a run as long as the line is thick.
        const double t = std::max(line.Thickness > 0 ? double(line.Thickness) : 1.0, DevicePixel(painter));
        const double left = std::min(a.x(), b.x()), top = std::min(a.y(), b.y());
        const double w = std::max(std::abs(b.x() - a.x()), t), h = std::max(std::abs(b.y() - a.y()), t);
        const bool falling = (b.y() - a.y()) * (b.x() - a.x()) > 0;
        QPolygonF band;
        if (falling)
            band << QPointF(left, top) << QPointF(left + t, top) << QPointF(left + w, top + h)
                 << QPointF(left + w - t, top + h);
        else
            band << QPointF(left + w - t, top) << QPointF(left + w, top) << QPointF(left + t, top + h)
                 << QPointF(left, top + h);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(line.Style == StrokeStyle::Clear ? Qt::white : Qt::black);
        painter.drawPolygon(band);
        painter.restore();
        return;
    }
    QPen pen = FlatPen(line.Style == StrokeStyle::Clear ? Qt::white : Qt::black,
                       std::max(line.Thickness > 0 ? double(line.Thickness) : 1.0, DevicePixel(painter)));
    ApplyDashes(pen, line.Style);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    painter.drawLine(a, b);
    painter.restore();
}

void SurfaceDrawing::DrawImage(QPainter& painter, const LabelDocument& document, const ImageObject& image,
                               const QRectF& box, const DrawContext& context)
{
    if (context.Printing()) {
        DrawPrintedImage(painter, document, image, box);
        return;
    }
    const QImage picture = Cached(DecodedImages(), ImageReference(image), [&] {
        const auto bytes = Rendering::GraphicRenderer::ImageBytes(image, document, std::nullopt);
        return bytes ? QImage::fromData(*bytes) : QImage();
    });
    painter.save();
    if (!picture.isNull()) {
        const double pw = picture.width();
        const double ph = picture.height();
        QRectF target = box;
        switch (image.ResizeMode) {
        case ImageResizeMode::KeepOriginal: {
            const int32_t dpi = DocumentDpi(document);
            target = QRectF(box.left(), box.top(), UnitConverter::FromDots(picture.width(), dpi),
                            UnitConverter::FromDots(picture.height(), dpi));
            break;
        }
        case ImageResizeMode::Proportional: {
            const double k = std::min(box.width() / pw, box.height() / ph);
            target = QRectF(box.left() + (box.width() - pw * k) / 2, box.top() + (box.height() - ph * k) / 2, pw * k,
                            ph * k);
            break;
        }
        case ImageResizeMode::FitDesignedSize:
            break;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, picture);
    } else {
        painter.fillRect(box, Argb(0x140F1E3D));
        QPen pen = CosmeticPen(QColor(0x80, 0x80, 0x80));
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawRect(box);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        DrawCentred(painter, AtReferenceSize(InterfaceTypeface()), QStringLiteral("?"), box,
                    std::max(500.0, 0.6 * std::min(box.width(), box.height())));
    }
    painter.restore();
}

void SurfaceDrawing::DrawPrintedImage(QPainter& painter, const LabelDocument& document, const ImageObject& image,
                                      const QRectF& box)
{
    const QString sep = QStringLiteral("|");
    const QString reference = ImageReference(image);
    const QString key = reference + sep + QString::number(image.Width) + QStringLiteral("x")
        + QString::number(image.Height) + sep + EnumName(image.Dithering) + sep + QString::number(image.Threshold) + sep
        + QString::number(image.Brightness) + sep + QString::number(image.Contrast) + sep
        + (image.Invert ? QStringLiteral("True") : QStringLiteral("False")) + sep + EnumName(image.ResizeMode) + sep
        + QString::number(DocumentDpi(document));
    const QImage bitmap = Cached(PrintedImages(), reference.isEmpty() ? QString() : key, [&] {
        const auto mono = Rendering::GraphicRenderer::PreviewImage(image, document, DocumentDpi(document));
        return mono ? MonoImages::ToBitmap(*mono, false) : QImage();
    });
    if (bitmap.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(box, bitmap);
    painter.restore();
}

void SurfaceDrawing::DrawPrintedLabel(QPainter& painter, const LabelDocument& document, const PrintJob& job,
                                      int32_t index, double scale)
{
    DrawContext context;
    context.Scale = scale;
    context.ShowGrid = false;
    context.Job = &job;
    context.LabelIndex = index;
    // The same objects the printer-language compilers print: hidden or not-printable groups drop their children.
    for (const LabelObject* object : LabelLayout::PrintableObjects(document.Objects))
        DrawObject(painter, document, *object, context);
}

// --- values and text -------------------------------------------------------------------------

QString SurfaceDrawing::Preview(const ValueSource& source, const LabelDocument& document, const DrawContext* context)
{
    const PrintJob designJob;
    const bool printing = context && context->Printing();
    return Rendering::PrintedMeasure::ShownValue(source, document, printing ? *context->Job : designJob,
                                                 printing ? context->LabelIndex : 0);
}

QFont SurfaceDrawing::PrinterTypeface()
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("Roboto Condensed"), QStringLiteral("Arial"), QStringLiteral("sans-serif")});
    font.setWeight(QFont::Bold);
    font.setStretch(QFont::Condensed);
    return font;
}

QFont SurfaceDrawing::InterfaceTypeface()
{
    QFont font;
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    return font;
}

QFont SurfaceDrawing::TypefaceOf(const TextObject& text)
{
    return Rendering::TextMeasure::Typeface(text);
}

int32_t SurfaceDrawing::TextHeight(const TextObject& text, const LabelDocument& document)
{
    return Rendering::TextMeasure::EmLength(text, DocumentDpi(document));
}

Measured SurfaceDrawing::MeasureText(const TextObject& text, const LabelDocument& document)
{
    const MeasuredSize size = Rendering::PrintedMeasure().MeasureText(text, document);
    return {size.Width, size.Height};
}

// --- barcodes ---------------------------------------------------------------------------------

namespace {

// Dark modules one rectangle each, without antialiasing so neighbours leave no seam.
void DrawModules(QPainter& painter, const BarcodeSymbol& symbol, double x, double y, double mw, double mh)
{
    if (!symbol.Modules) return;
    const ModuleMatrix& grid = *symbol.Modules;
    for (int32_t i = 0; i < grid.Rows(); ++i)
        for (int32_t j = 0; j < grid.Columns(); ++j)
            if (grid(i, j)) painter.fillRect(QRectF(x + j * mw, y + i * mh, mw, mh), Qt::black);
}

void DrawInvalid(QPainter& painter, const BarcodeObject& barcode, const QRectF& box)
{
    // Dark enough to read on its tint at 4.5:1 with the antialiased edges of small text.
    const QColor red(0xA3, 0x1F, 0x1F);
    painter.fillRect(box, Argb(0x28DC3C3C));
    QPen pen(red, std::max(barcode.XDimension, 200));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.setPen(red);
    DrawCentred(painter, AtReferenceSize(SurfaceDrawing::PrinterTypeface()),
                Localization::Texts::Current()[QStringLiteral("BarcodeInvalidPreview")], box,
                std::clamp(box.height() * 0.22, 1200.0, 3000.0));
}

}  // namespace

void SurfaceDrawing::DrawBarcode(QPainter& painter, const LabelDocument& document, const BarcodeObject& barcode,
                                 const QRectF& box, const DrawContext& context)
{
    const BarcodeSymbol symbol = BarcodeEncoder::Encode(barcode, Preview(barcode.Source, document, &context));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (symbol.Invalid) {
        DrawInvalid(painter, barcode, box);
        painter.restore();
        return;
    }
    const double m = barcode.XDimension;
    const double left = box.left();
    switch (symbol.Kind) {
    case BarcodeSymbolKind::Linear: {
        const double bh = barcode.BarHeight;
        const double top = box.top() + BarcodeLayout::BarsTop(barcode);
        for (const Bar& bar : symbol.Bars)
            painter.fillRect(
                QRectF(left + bar.Start * m, top + bar.Top * bh, bar.Width * m, (bar.Bottom - bar.Top) * bh),
                Qt::black);
        const double t = BarcodeLayout::BearerThickness(barcode);
        if (t > 0) {
            const double sw = m * symbol.Width;
            painter.fillRect(QRectF(left, top - t, sw, t), Qt::black);
            painter.fillRect(QRectF(left, top + bh, sw, t), Qt::black);
            if (barcode.BearerBar && barcode.BearerBar->ShowVerticalBars) {
                painter.fillRect(QRectF(left, top - t, t, bh + 2 * t), Qt::black);
                painter.fillRect(QRectF(left + sw - t, top - t, t, bh + 2 * t), Qt::black);
            }
        }
        if (BarcodeLayout::ShowsHumanReadable(barcode) && !symbol.Text.isEmpty()) {
            const double fs = BarcodeLayout::HumanReadableHeight(barcode) * 0.85;
            const QFont font = AtReferenceSize(PrinterTypeface());
            const double width = LayoutWidth(font, symbol.Text) * fs / ReferenceEm;
            const bool above = barcode.HumanReadable && barcode.HumanReadable->Position == HumanReadablePosition::Above;
            const double y = above ? box.top() : top + bh + t + 0.1 * fs;
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::black);
            DrawTextLine(painter, font, symbol.Text, left + (box.width() - width) / 2, y, fs, 1.0);
        }
        break;
    }
    case BarcodeSymbolKind::Matrix:
    case BarcodeSymbolKind::Stacked:
        DrawModules(painter, symbol, left, box.top(), m, symbol.RowHeight * m);
        break;
    case BarcodeSymbolKind::MaxiCode: {
        if (!symbol.Modules) break;
        // Laid out as the printer draws it, within the box.
        const ModuleMatrix& modules = *symbol.Modules;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QPointF origin(left, box.top());
        for (int32_t r = 0; r < modules.Rows(); ++r)
            for (int32_t c = 0; c < modules.Columns(); ++c)
                if (modules(r, c)) {
                    auto hexagon = MaxiCodeShape::Hexagon(modules, r, c, box.width(), box.height());
                    for (QPointF& corner : hexagon) corner += origin;
                    painter.drawPolygon(hexagon.data(), 6);
                }
        const auto radii = MaxiCodeShape::RingRadii(box.width());
        for (size_t i = 0; i < radii.size(); ++i) {
            painter.setBrush(i % 2 == 0 ? Qt::black : Qt::white);
            painter.drawEllipse(box.center(), radii[i], radii[i]);
        }
        break;
    }
    }
    if (symbol.IsApproximate) {
        QPen pen(QColor(0x8A, 0x94, 0xA6), std::max(barcode.XDimension / 2, 100));
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
    painter.restore();
}

Measured SurfaceDrawing::MeasureBarcode(const BarcodeObject& barcode, const LabelDocument& document)
{
    const MeasuredSize size = Rendering::PrintedMeasure().MeasureBarcode(barcode, document);
    return {size.Width, size.Height};
}

double SurfaceDrawing::InterfaceTextWidth(const QString& text, double size)
{
    return LayoutWidth(AtReferenceSize(InterfaceTypeface()), text) * size / ReferenceEm;
}

double SurfaceDrawing::InterfaceTextHeight(double size)
{
    return QFontMetricsF(AtReferenceSize(InterfaceTypeface())).height() * size / ReferenceEm;
}

void SurfaceDrawing::DrawInterfaceText(QPainter& painter, const QString& text, QPointF topLeft, double size)
{
    DrawTextLine(painter, AtReferenceSize(InterfaceTypeface()), text, topLeft.x(), topLeft.y(), size, 1.0);
}

void SurfaceDrawing::ClearImageCaches()
{
    DecodedImages().clear();
    PrintedImages().clear();
    TextLooks().clear();
}

}  // namespace TarelBarcode::UI::Controls
