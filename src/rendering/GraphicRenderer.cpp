#include "rendering/GraphicRenderer.h"

#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/MonoConversion.h"
#include "core/model/LabelLayout.h"
#include "core/model/TextWrap.h"
#include "core/model/Units.h"
#include "rendering/RenderingSteps.h"
#include "rendering/TextMeasure.h"

#include <QHash>
#include <QPainter>
#include <QSysInfo>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <numbers>

namespace TarelBarcode::Rendering {

using namespace Core;

namespace Steps {

QImage NewBitmap(int64_t width, int64_t height)
{
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
    if (!MonoBitmap::FitsLimits(width, height)) return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), DrawingFormat);
    if (image.isNull()) return {};
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    return image;
}

int32_t RoundEven(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw ArithmeticOverflowError("a length or size overflows its 32-bit range");
    return static_cast<int32_t>(rounded);
}

int32_t Dots(int32_t micrometres, int32_t dpi)
{
    return UnitConverter::ToDots(micrometres, dpi);
}

namespace {

// A line's position is its start on the line's axis, in the middle of its thickness.
AnchorFractions AnchorOf(const LabelObject& object)
{
    return object.Kind() == ObjectKind::Line ? AnchorFractions{0.0, 0.5} : LabelLayout::AnchorFactors(object.Anchor);
}

}  // namespace

std::pair<int32_t, int32_t> TurnedOffsets(int32_t w, int32_t h, const LabelObject& object)
{
    const AnchorFractions f = AnchorOf(object);
    const double ax = f.Horizontal * w;
    const double ay = f.Vertical * h;
    switch (((object.Rotation % 360) + 360) % 360) {
    case 90:
        return {RoundEven(ay - h), RoundEven(-ax)};
    case 180:
        return {RoundEven(ax - w), RoundEven(ay - h)};
    case 270:
        return {RoundEven(-ay), RoundEven(ax - w)};
    default:
        return {RoundEven(-ax), RoundEven(-ay)};
    }
}

TurnedDrawing Rotate(const QImage& drawing, const LabelObject& object)
{
    const AnchorFractions f = AnchorOf(object);
    const int32_t w = drawing.width();
    const int32_t h = drawing.height();
    const double ax = f.Horizontal * w;
    const double ay = f.Vertical * h;
    const int32_t angle = ((object.Rotation % 360) + 360) % 360;
    if (angle == 0) return {drawing, RoundEven(-ax), RoundEven(-ay)};

    if (angle % 90 == 0) {
        // Pixels are moved, not resampled, and the drawing keeps its exact size: sizing the
        // bitmap from rounded corners would drop or add a row of an odd-sized drawing turned
        // about its middle.
        const bool sideways = angle != 180;
        QImage turned = NewBitmap(sideways ? h : w, sideways ? w : h);
        if (turned.isNull()) return {};
        const QImage source = drawing.convertToFormat(DrawingFormat);
        for (int32_t y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(source.constScanLine(y));
            for (int32_t x = 0; x < w; ++x) {
                int32_t tx = x;
                int32_t ty = y;
                if (angle == 90) {
                    tx = h - 1 - y;
                    ty = x;
                } else if (angle == 180) {
                    tx = w - 1 - x;
                    ty = h - 1 - y;
                } else {
                    tx = y;
                    ty = w - 1 - x;
                }
                reinterpret_cast<uint32_t*>(turned.scanLine(ty))[tx] = row[x];
            }
        }
        const auto [offsetX, offsetY] = TurnedOffsets(w, h, object);
        return {turned, offsetX, offsetY};
    }

    const double theta = angle * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {double(w), 0.0}, {0.0, double(h)}, {double(w), double(h)}}) {
        const double mx = (x - ax) * c - (y - ay) * s;
        const double my = (x - ax) * s + (y - ay) * c;
        minX = first ? mx : std::min(minX, mx);
        maxX = first ? mx : std::max(maxX, mx);
        minY = first ? my : std::min(minY, my);
        maxY = first ? my : std::max(maxY, my);
        first = false;
    }
    QImage turned = NewBitmap(int64_t{RoundEven(maxX)} - RoundEven(minX), int64_t{RoundEven(maxY)} - RoundEven(minY));
    if (turned.isNull()) return {};
    {
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.translate(-minX, -minY);
        painter.rotate(angle);
        painter.translate(-ax, -ay);
        painter.drawImage(QPointF(0, 0), drawing);
    }
    return {turned, RoundEven(minX), RoundEven(minY)};
}

}  // namespace Steps

namespace {

std::optional<MonoBitmap> ToMono(const QImage& drawing, DitheringMode mode, int32_t threshold, int32_t brightness,
                                 int32_t contrast, bool invert)
{
    if (drawing.isNull()) return std::nullopt;
    // Qt's 32-bit pixels lie blue first in memory on a little-endian machine.
    const bool native = drawing.format() == Steps::DrawingFormat && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const QImage pixels = native ? drawing : drawing.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull()) return std::nullopt;
    const ColourPixels view{pixels.width(), pixels.height(), static_cast<int32_t>(pixels.bytesPerLine()),
                            pixels.constBits(), native ? ChannelOrder::Bgra : ChannelOrder::Rgba};
    return MonoConversion::ToMono(view, mode, threshold, brightness, contrast, invert);
}

// A drawing in black and white ink turned by right angles, if at all, holds greys alone: every
// channel is its level, and a dot is black where that is below half, as ToMono's threshold of 128
// finds. One byte of each pixel is read, eight pixels to a byte of the bitmap.
std::optional<MonoBitmap> GreyToMono(const QImage& drawing)
{
    const int32_t w = drawing.width();
    const int32_t h = drawing.height();
    if (!MonoBitmap::FitsLimits(w, h)) return std::nullopt;
    MonoBitmap bitmap(w, h);
    const int32_t bytesPerRow = bitmap.BytesPerRow();
    uint8_t* out = bitmap.Data().data();
    for (int32_t y = 0; y < h; ++y) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(drawing.constScanLine(y));
        uint8_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(bytesPerRow);
        for (int32_t x0 = 0; x0 < w; x0 += 8) {
            const int32_t n = std::min(8, w - x0);
            // Most of a drawing is paper, which the bitmap already is.
            if (n == 8) {
                uint32_t all = pixels[x0];
                for (int32_t i = 1; i < 8; ++i) all &= pixels[x0 + i];
                if (all == 0xFFFFFFFFu) continue;
            }
            uint32_t bits = 0;
            for (int32_t i = 0; i < n; ++i) bits |= ((~pixels[x0 + i] >> 7) & 1u) << (7 - i);
            row[x0 / 8] = static_cast<uint8_t>(bits);
        }
    }
    return bitmap;
}

// A drawing's dots at the threshold of 128; greys is whether it was drawn in black and white ink.
std::optional<MonoBitmap> InkToMono(const QImage& drawing, bool greys, int32_t rotation)
{
    if (greys && rotation % 90 == 0 && drawing.format() == Steps::DrawingFormat) return GreyToMono(drawing);
    return ToMono(drawing, DitheringMode::Threshold, 128, 0, 0, false);
}

// Across its thickness a level or upright line covers the dots the languages' bars cover.
void LineEdge(const LabelObject& item, int32_t& offsetX, int32_t& offsetY, int32_t dpi)
{
    const auto* line = ObjectAs<LineObject>(&item);
    if (!line || line->Rotation % 90 != 0) return;
    const bool upright = line->Rotation % 180 != 0;
    const int32_t middle = upright ? line->X : line->Y;
    const int32_t edge = LabelLayout::LineEdgeDots(middle, line->Thickness, dpi) - Steps::Dots(middle, dpi);
    (upright ? offsetX : offsetY) = edge;
}

// Cuts off the columns left of and the rows above the label's edge. None when nothing is left.
std::optional<RenderedGraphic> CutAtLabelEdge(std::shared_ptr<const MonoBitmap> bitmap, int32_t offsetX,
                                              int32_t offsetY, int64_t anchorX, int64_t anchorY)
{
    const int64_t cutX = std::max<int64_t>(0, -(anchorX + offsetX));
    const int64_t cutY = std::max<int64_t>(0, -(anchorY + offsetY));
    if (cutX >= bitmap->Width() || cutY >= bitmap->Height()) return std::nullopt;
    if (cutX == 0 && cutY == 0) return RenderedGraphic{std::move(bitmap), offsetX, offsetY};

    MonoBitmap cut(bitmap->Width() - static_cast<int32_t>(cutX), bitmap->Height() - static_cast<int32_t>(cutY));
    for (int32_t y = 0; y < cut.Height(); ++y)
        for (int32_t x = 0; x < cut.Width(); ++x)
            if (bitmap->Get(x + static_cast<int32_t>(cutX), y + static_cast<int32_t>(cutY))) cut.Set(x, y, true);
    return RenderedGraphic{std::make_shared<const MonoBitmap>(std::move(cut)), offsetX + static_cast<int32_t>(cutX),
                           offsetY + static_cast<int32_t>(cutY)};
}

// A shape set as bars, turned by right angles: where it lands and its cut.
std::optional<RenderedGraphic> PlaceShape(const LabelObject& item, MonoBitmap bars, int32_t dpi,
                                          GraphicProblem& problem)
{
    // Where the unturned drawing lands, w by h.
    const bool turned = item.Rotation % 180 != 0;
    const int32_t w = turned ? bars.Height() : bars.Width();
    const int32_t h = turned ? bars.Width() : bars.Height();
    auto [offsetX, offsetY] = Steps::TurnedOffsets(w, h, item);
    LineEdge(item, offsetX, offsetY, dpi);
    auto graphic = CutAtLabelEdge(std::make_shared<const MonoBitmap>(std::move(bars)), offsetX, offsetY,
                                  Steps::Dots(item.X, dpi), Steps::Dots(item.Y, dpi));
    if (!graphic) problem = GraphicProblem::Empty;
    return graphic;
}

// A slanting line, drawn as the printers draw a diagonal.
std::optional<RenderedGraphic> PlaceDiagonal(const DiagonalDots& diagonal, const LabelObject& item, int32_t dpi,
                                             GraphicProblem& problem)
{
    auto band = Steps::DiagonalBand(diagonal);
    if (!band) {
        problem = GraphicProblem::Empty;
        return std::nullopt;
    }
    const int32_t x = Steps::Dots(item.X, dpi), y = Steps::Dots(item.Y, dpi);
    auto graphic =
        CutAtLabelEdge(std::make_shared<const MonoBitmap>(std::move(*band)), SaturateToInt32(double(diagonal.Left) - x),
                       SaturateToInt32(double(diagonal.Top) - y), x, y);
    if (!graphic) problem = GraphicProblem::Empty;
    return graphic;
}

}  // namespace

// Text graphics before the cut at the label's edge, by everything that makes one: an unchanged
// text is drawn once. Past a budget of bytes the cache starts afresh. Safe from several threads.
class GraphicRenderer::TextGraphics {
public:
    static QString Key(const TextObject& text, const QString& value, int32_t dpi)
    {
        QString key;
        key.reserve(value.size() + 96);
        const auto add = [&key](int64_t n) {
            key += QString::number(n);
            key += u'\x1f';
        };
        add(dpi);
        add(text.Font.IsPrinterFont);
        key += text.Font.PrinterFontId.value_or(QString());
        key += u'\x1f';
        key += text.Font.Family.value_or(QString());
        key += u'\x1f';
        key += QString::number(text.Font.SizePoints, 'g', 17);
        key += u'\x1f';
        for (const bool flag :
             {text.Bold, text.Italic, text.Underline, text.Strikeout, text.Inverse, text.CutsOverflow})
            add(flag);
        key += QString::number(text.WidthScale, 'g', 17);
        key += u'\x1f';
        for (const int32_t n : {text.Width, text.WrapLines, text.LineSpacing, text.Rotation}) add(n);
        add(static_cast<int64_t>(text.Alignment));
        add(static_cast<int64_t>(text.Anchor));
        key += value;
        return key;
    }

    std::optional<CachedImageGraphic> Find(const QString& key) const
    {
        const std::lock_guard lock(mutex_);
        const auto found = graphics_.find(key);
        if (found == graphics_.end()) return std::nullopt;
        return *found;
    }

    void Store(const QString& key, const CachedImageGraphic& graphic)
    {
        constexpr int64_t budget = int64_t{32} * 1024 * 1024;
        const int64_t bytes = static_cast<int64_t>(graphic.Bitmap->Data().size()) + key.size() * 2 + 64;
        const std::lock_guard lock(mutex_);
        if (bytes_ + bytes > budget) {
            graphics_.clear();
            bytes_ = 0;
        }
        if (graphics_.contains(key)) return;
        graphics_.insert(key, graphic);
        bytes_ += bytes;
    }

private:
    mutable std::mutex mutex_;
    QHash<QString, CachedImageGraphic> graphics_;
    int64_t bytes_ = 0;
};

GraphicRenderer::GraphicRenderer(ImageCache::Limits limits)
    : images_(std::make_shared<ImageCache>(limits)),
      texts_(std::make_shared<TextGraphics>()),
      runs_(std::make_shared<Steps::KeptRuns>())
{}

const QStringList& GraphicRenderer::FallbackFamilies()
{
    static const QStringList families{QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                                      QStringLiteral("Roboto Condensed"), QStringLiteral("Arial"),
                                      QStringLiteral("Liberation Sans")};
    return families;
}

QStringList GraphicRenderer::Lines(const TextObject& text, const QString& value, int32_t dpi) const
{
    if (!TextMeasure::Available()) return TextWrap::Lines(value, 0, 0, {});
    return TextMeasure(text, dpi).Wrapped(text, value, dpi);
}

std::optional<RenderedGraphic> GraphicRenderer::Render(const LabelObject& item, const LabelDocument& document,
                                                       const std::optional<QString>& value, int32_t dpi,
                                                       GraphicProblem& problem) const
{
    problem = GraphicProblem::None;
    const QString text = value.value_or(QString());
    try {
        QImage drawing;
        switch (item.Kind()) {
        case ObjectKind::Text:
            return RenderText(*ObjectAs<TextObject>(&item), text, dpi, problem);
        case ObjectKind::Barcode:
            drawing = Steps::DrawBarcode(*ObjectAs<BarcodeObject>(&item), text, dpi, problem, runs_.get());
            break;
        case ObjectKind::Image:
            return RenderImage(*ObjectAs<ImageObject>(&item), document, value, dpi, problem);
        case ObjectKind::Rectangle:
        case ObjectKind::Ellipse:
        case ObjectKind::Line:
            if (const auto* line = ObjectAs<LineObject>(&item))
                if (const auto diagonal = LabelLayout::Diagonal(*line, dpi))
                    return PlaceDiagonal(*diagonal, item, dpi, problem);
            if (auto bars = Steps::ShapeBars(item, dpi)) return PlaceShape(item, std::move(*bars), dpi, problem);
            drawing = Steps::DrawShape(item, dpi);
            break;
        case ObjectKind::Inverse:
        case ObjectKind::Group:
            problem = GraphicProblem::NotSupported;
            return std::nullopt;
        }
        if (drawing.isNull()) {
            if (problem == GraphicProblem::None) problem = GraphicProblem::Empty;
            return std::nullopt;
        }

        Steps::TurnedDrawing turned = Steps::Rotate(drawing, item);
        drawing = QImage();
        LineEdge(item, turned.OffsetX, turned.OffsetY, dpi);
        // A barcode is black bars and text on white; a shape black ink on white.
        std::optional<MonoBitmap> mono = InkToMono(turned.Drawing, item.Kind() != ObjectKind::Image, item.Rotation);
        turned.Drawing = QImage();
        if (!mono) {
            problem = GraphicProblem::Empty;
            return std::nullopt;
        }
        auto graphic = CutAtLabelEdge(std::make_shared<const MonoBitmap>(std::move(*mono)), turned.OffsetX,
                                      turned.OffsetY, Steps::Dots(item.X, dpi), Steps::Dots(item.Y, dpi));
        if (!graphic) problem = GraphicProblem::Empty;
        return graphic;
    } catch (const ArithmeticOverflowError&) {
        // A length whose dots don't fit draws nothing.
        problem = GraphicProblem::Empty;
        return std::nullopt;
    }
}

std::optional<RenderedGraphic> GraphicRenderer::RenderText(const TextObject& text, const QString& value, int32_t dpi,
                                                           GraphicProblem& problem) const
{
    const QString key = TextGraphics::Key(text, value, dpi);
    auto graphic = texts_->Find(key);
    if (!graphic) {
        int32_t headroom = 0;
        QImage drawing = Steps::DrawText(text, value, dpi, runs_.get(), &headroom);
        if (drawing.isNull()) {
            problem = GraphicProblem::Empty;
            return std::nullopt;
        }
        const int32_t boxWidth = drawing.width(), boxHeight = drawing.height() - headroom;
        Steps::TurnedDrawing turned = Steps::Rotate(drawing, text);
        if (headroom > 0) {
            // The box stands where it would without the rows above it, which go on its top turned.
            auto [x, y] = Steps::TurnedOffsets(boxWidth, boxHeight, text);
            const int32_t angle = ((text.Rotation % 360) + 360) % 360;
            if (angle == 0) y -= headroom;
            if (angle == 270) x -= headroom;
            turned.OffsetX = x;
            turned.OffsetY = y;
        }
        drawing = QImage();
        // Text is black on white or white on black.
        auto mono = InkToMono(turned.Drawing, true, text.Rotation);
        if (!mono) {
            problem = GraphicProblem::Empty;
            return std::nullopt;
        }
        graphic =
            CachedImageGraphic{std::make_shared<const MonoBitmap>(std::move(*mono)), turned.OffsetX, turned.OffsetY};
        texts_->Store(key, *graphic);
    }
    auto placed = CutAtLabelEdge(graphic->Bitmap, graphic->OffsetX, graphic->OffsetY, Steps::Dots(text.X, dpi),
                                 Steps::Dots(text.Y, dpi));
    if (!placed) problem = GraphicProblem::Empty;
    return placed;
}

// Decoding, scaling, turning and dithering happen once per source and settings; only the cut
// at the label's edge depends on where the image stands.
std::optional<RenderedGraphic> GraphicRenderer::RenderImage(const ImageObject& image, const LabelDocument& document,
                                                            const std::optional<QString>& value, int32_t dpi,
                                                            GraphicProblem& problem) const
{
    const auto source = ImageCache::SourceOf(image, document, value, MaxImageFileBytes);
    if (!source) {
        problem = GraphicProblem::ImageNotFound;
        return std::nullopt;
    }
    const ImageGraphicSettings settings = ImageGraphicSettings::Of(image, dpi);
    auto graphic = images_->FindGraphic(*source, settings);
    if (!graphic) {
        const NeededSize needed = Steps::NeededBy(image, dpi);
        const DecodedPicture decoded = images_->Decoded(*source, needed, [&source, &needed] {
            if (source->Path.isEmpty()) return Steps::DecodeForDots(source->Embedded, needed);
            const auto bytes = Steps::ReadRegularFile(source->Path, MaxImageFileBytes);
            return bytes ? Steps::DecodeForDots(*bytes, needed) : DecodedPicture{};
        });
        const QImage& picture = decoded.Picture;
        if (picture.isNull()) {
            problem = decoded.TooLarge ? GraphicProblem::TooLarge : GraphicProblem::ImageNotFound;
            return std::nullopt;
        }
        QImage drawing = Steps::DrawPicture(image, picture, decoded.FullSize, dpi);
        if (drawing.isNull()) {
            problem = GraphicProblem::Empty;
            return std::nullopt;
        }
        Steps::TurnedDrawing turned = Steps::Rotate(drawing, image);
        drawing = QImage();
        auto mono =
            ToMono(turned.Drawing, image.Dithering, image.Threshold, image.Brightness, image.Contrast, image.Invert);
        if (!mono) {
            problem = GraphicProblem::Empty;
            return std::nullopt;
        }
        graphic =
            CachedImageGraphic{std::make_shared<const MonoBitmap>(std::move(*mono)), turned.OffsetX, turned.OffsetY};
        images_->StoreGraphic(*source, settings, *graphic);
    }
    auto placed = CutAtLabelEdge(graphic->Bitmap, graphic->OffsetX, graphic->OffsetY, Steps::Dots(image.X, dpi),
                                 Steps::Dots(image.Y, dpi));
    if (!placed) problem = GraphicProblem::Empty;
    return placed;
}

std::optional<MonoBitmap> GraphicRenderer::PreviewImage(const ImageObject& image, const LabelDocument& document,
                                                        int32_t dpi)
{
    GraphicProblem problem = GraphicProblem::None;
    try {
        const QImage drawing = Steps::DrawImage(image, document, std::nullopt, dpi, problem);
        return ToMono(drawing, image.Dithering, image.Threshold, image.Brightness, image.Contrast, image.Invert);
    } catch (const ArithmeticOverflowError&) {
        return std::nullopt;
    }
}

}  // namespace TarelBarcode::Rendering
