#pragma once

#include "core/model/LabelObjects.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Rendering {

// A text's width and height in micrometres.
struct TextSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TextSize&) const = default;
};

// One piece of a printer-font line as the printer lays it out: a character of its font (with the
// marks on it), or a run of characters the printer's table lacks at the stand-in face's width.
// Lengths are dots of the measure's font, the width scale included.
struct TextPiece {
    QString Text;
    double Left = 0;  // where the piece starts
    double Advance = 0;  // how far it takes the line on
    double At = 0;  // where the face's glyphs start: they stand in the middle of the advance
    double Stretch = 1;  // how much wider than the face at its em size the glyphs are drawn
};

// Where a printer font's line stands in the printer's cell, in dots of the measure's font.
struct CellPlace {
    double Baseline = 0;  // below the line's top
    double Rise = 1;  // how much taller than the face the glyphs are drawn, the capitals as tall as the printer's
};

// The one measure of a text: the design surface stores it, the importers place by it and the
// graphic renderer draws by it. Fonts are laid out on a fixed 72-dpi image with hinting off, so a
// size depends neither on the screen, nor on the platform plugin, nor on the machine's font settings.
// Printer fonts are laid out as the printer lays them: font 0 at its measured advances, bitmap
// fonts a cell per character, whatever the stand-in face's own widths.
class TextMeasure {
public:
    // The text's face at its em size in dots of a working drawing, at most MaxFontDots.
    TextMeasure(const Core::TextObject& text, int32_t dpi);

    // Fonts need a GUI application; without one no text is measured or drawn.
    static bool Available();
    // The face a text draws with: printer fonts and texts without a family stand in with a bold
    // narrow desktop family.
    static QFont Typeface(const Core::TextObject& text);
    // The em size in micrometres, snapped to whole printer dots, at least one dot; a size beyond
    // what dots can hold stays in micrometres.
    static int32_t EmLength(const Core::TextObject& text, int32_t dpi);
    // The size the document stores for a text showing value: every line at the em size (an empty
    // one as a space, trailing white space left out); a block that wraps keeps its width and its
    // count of lines, and text that isn't left-aligned keeps a width it has.
    static TextSize Measure(const Core::TextObject& text, const QString& value, int32_t dpi);
    // How wide the widest of the value's lines is drawn, in dots; none without fonts or for a text
    // too large to draw.
    static std::optional<double> DrawnWidth(const Core::TextObject& text, const QString& value, int32_t dpi);

    // Larger faces are measured at this size and scaled: no drawing is ever that large.
    static constexpr int32_t MaxFontDots = 32767;

    // The em size in whole dots at the resolution (MaxFontDots more).
    int32_t EmDots() const { return emDots_; }
    // The font as the drawing lays it out; fontDots() of it is EmDots() at most.
    const QFont& Font() const { return font_; }
    const QFontMetricsF& Metrics() const { return metrics_; }
    // How wide a line is drawn, the width scale included, in dots.
    double LineWidth(const QString& line) const;
    // The line's width in micrometres, trailing white space left out.
    double LineLength(const QString& line) const;
    // Where the line's glyphs stand: for a printer font its pieces, else the whole line as one.
    std::vector<TextPiece> Pieces(const QString& line) const;
    // A printer font's place in its cell; none for a desktop font, which stands by its face's ascent.
    std::optional<CellPlace> Cell() const { return cellPlace_; }
    // Micrometres of the text's em size per dot of the measure's font.
    double MicrometresPerDot() const { return emLength_ / fontDots_; }
    // The lines the text's value is drawn in at the resolution, before a block's limit: its own
    // breaks, and in a block that wraps the words carried over by LineWidth.
    QStringList Wrapped(const Core::TextObject& text, const QString& value, int32_t dpi) const;

private:
    enum class Laying { Face, Advances, Cells };
    // Calls piece(text, left, advance, inFont) for each piece of the line and gives the line's width.
    template <class Piece>
    double Walk(const QString& line, Piece&& piece) const;

    int32_t emDots_ = 1;
    double fontDots_ = 1;
    double emLength_ = 1;  // micrometres
    double widthScale_ = 1;
    QFont font_;
    QFontMetricsF metrics_;
    Laying laying_ = Laying::Face;
    double printedScale_ = 1;  // the printer's width over its height, in whole dots
    double thousandth_ = 0;  // font 0: dots of a thousandth of the font's width
    double pitch_ = 0;  // bitmap fonts: from one character to the next
    double cell_ = 0;  // and the width a character's glyph takes of it
    std::optional<CellPlace> cellPlace_;
};

}  // namespace TarelBarcode::Rendering
