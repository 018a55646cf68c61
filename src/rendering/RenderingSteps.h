#pragma once

// The drawing steps of GraphicRenderer, shared by its files only.

#include "core/barcodes/MonoBitmap.h"
#include "core/languages/GraphicRenderer.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelLayout.h"
#include "core/model/LabelObjects.h"
#include "rendering/ImageCache.h"
#include "rendering/TextMeasure.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <utility>

namespace TarelBarcode::Rendering::Steps {

// Working drawings are opaque at 72 dpi, so that a font's point size is its size in dots, in Qt's
// own premultiplied pixels: Qt fills those on the calling thread, where for other formats it hands
// every few hundred spans of a fill to a thread pool and waits, which costs more than the fill.
constexpr QImage::Format DrawingFormat = QImage::Format_ARGB32_Premultiplied;

// A white drawing of at least 1 by 1; a null image past the size caps of MonoBitmap or when
// the memory isn't there.
QImage NewBitmap(int64_t width, int64_t height);

// Nearest integer, halves to even; throws ArithmeticOverflowError outside int32 or for NaN.
int32_t RoundEven(double value);

// Micrometres to dots at dpi (UnitConverter::ToDots).
int32_t Dots(int32_t micrometres, int32_t dpi);

// Fonts need a GUI application; without one nothing with text is drawn.
bool FontsAvailable();

// The pixels of runs of glyphs DrawGlyphs filled, by everything that makes them: the glyphs'
// faces, indexes and places, the painter's transform, ink and hints, and the even colour
// beneath. A run filled again at the same place over the same colour gets the same pixels, so
// they are copied. A renderer keeps one for its drawings; safe from several threads.
class KeptRuns {
public:
    struct Run {
        QRect Box;
        QImage Pixels;
    };
    std::optional<Run> Find(const QByteArray& key) const;
    // Past a budget of bytes the runs start afresh.
    void Store(const QByteArray& key, Run run);

private:
    mutable std::shared_mutex mutex_;  // the threads of a record job read it at once
    QHash<QByteArray, Run> runs_;
    int64_t bytes_ = 0;
};

// The font of a barcode's human-readable text.
QFont BarcodeTextFont();
// Draws the text with its baseline starting at the point; with kept, runs filled before are copied.
void DrawGlyphs(QPainter& painter, const QPointF& baseline, const QFont& font, const QString& text, const QColor& ink,
                KeptRuns* kept = nullptr);
// Draws a printer font's line with its baseline starting at the painter's origin: each piece's
// glyphs where TextMeasure::Pieces puts them, stretched as it says.
void DrawPieces(QPainter& painter, const QFont& font, const std::vector<TextPiece>& pieces, const QColor& ink,
                KeptRuns* kept = nullptr);
// The outline of one line of text, its baseline starting at the origin: the path
// QPainterPath::addText makes, from glyph outlines kept per font, size and glyph.
QPainterPath TextOutline(const QFont& font, const QString& text);
// Sets the font's size in dots of a working drawing.
void SetSizeInDots(QFont& font, double dots);

// The text's drawing, its box at the bottom: above it, rows of the given headroom for what rises
// above a printer font's cell (accents over its capitals), in a text turned by right angles if at all.
QImage DrawText(const Core::TextObject& text, const QString& value, int32_t dpi, KeptRuns* kept = nullptr,
                int32_t* headroom = nullptr);
QImage DrawBarcode(const Core::BarcodeObject& barcode, const QString& value, int32_t dpi, Core::GraphicProblem& problem,
                   KeptRuns* kept = nullptr);
QImage DrawImage(const Core::ImageObject& image, const Core::LabelDocument& document,
                 const std::optional<QString>& value, int32_t dpi, Core::GraphicProblem& problem);
// Where a picture of the given size of its own lands in the image object's drawing, by its
// resize mode: the drawing's size and the rectangle the picture fills.
struct PicturePlacement {
    int32_t Width = 0;
    int32_t Height = 0;
    QRectF Rectangle;
};
PicturePlacement PlacePicture(const Core::ImageObject& image, QSize picture, int32_t dpi);
// The size the image object draws a picture at, for the decoders that shrink.
NeededSize NeededBy(const Core::ImageObject& image, int32_t dpi);
// The decoded picture, which may be smaller than fullSize, scaled into its placement.
QImage DrawPicture(const Core::ImageObject& image, const QImage& picture, QSize fullSize, int32_t dpi);
QImage DrawShape(const Core::LabelObject& shape, int32_t dpi);
// The dots of a line, a solid rectangle or a square-cornered outline with a hole, turned by a
// right angle if at all, set as the bars they are: the dots DrawShape's drawing holds, turned as
// the shape is. None for every other shape, which is drawn.
std::optional<Core::MonoBitmap> ShapeBars(const Core::LabelObject& shape, int32_t dpi);
// The dots of a slanting line as the printers draw a diagonal (LabelLayout::Diagonal); none
// for a level or upright one or one too large.
std::optional<Core::MonoBitmap> DiagonalBand(const Core::DiagonalDots& diagonal);

// Where an image's bytes come from: its resource's bytes when they are not empty, else the file
// its variable's value or its fixed path names (none when blank).
QByteArray ResourceBytes(const Core::ImageObject& image, const Core::LabelDocument& document);
std::optional<QString> ImagePath(const Core::ImageObject& image, const std::optional<QString>& value);
// Decodes raster image bytes by their content alone; null for anything else or past the caps,
// and then tooLarge (when given) tells which.
QImage DecodeImage(const QByteArray& bytes, bool* tooLarge = nullptr);
// The picture a graphic is made of: a JPEG straight to grey levels, shrunk by the decoder by 2,
// 4 or 8 where it stays at least the needed size; anything else as DecodeImage gives it.
DecodedPicture DecodeForDots(const QByteArray& bytes, const NeededSize& needed);
// The JPEG way of DecodeForDots; none where libjpeg gives no grey (CMYK) or fails.
std::optional<DecodedPicture> DecodeJpegGrey(const QByteArray& bytes, const NeededSize& needed);
// The largest of 8, 4 and 2 that a picture of the size full can be shrunk by and still be at
// least needed, else 1.
int32_t ReductionFor(QSize full, QSizeF needed);
// The bytes of a regular file of at most maxBytes; none for anything else.
std::optional<QByteArray> ReadRegularFile(const QString& path, int64_t maxBytes);
// Draws the picture into the target's rectangle over what the target holds: an area average
// where it shrinks, linear interpolation where it grows, a copy at one to one; integer
// arithmetic, so the cost follows the pixels read and written.
void DrawResampled(QImage& target, const QImage& picture, const QRectF& rectangle);

struct TurnedDrawing {
    QImage Drawing;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
};
// Turns the drawing clockwise by the object's rotation about its anchor; offsets are where
// the turned drawing's top-left corner lies relative to the anchor.
TurnedDrawing Rotate(const QImage& drawing, const Core::LabelObject& object);
// Where a drawing w by h turned by a right angle lands, as Rotate puts it.
std::pair<int32_t, int32_t> TurnedOffsets(int32_t w, int32_t h, const Core::LabelObject& object);

}  // namespace TarelBarcode::Rendering::Steps
