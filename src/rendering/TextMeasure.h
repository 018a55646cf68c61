#pragma once

#include "core/model/LabelObjects.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Rendering {

// A text's width and height in micrometres.
struct TextSize {
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const TextSize&) const = default;
};

// The one measure of a text: the design surface stores it, the importers place by it and the
// graphic renderer draws by it. Fonts are laid out on a fixed 72-dpi image with hinting off, so a
// size depends neither on the screen, nor on the platform plugin, nor on the machine's font settings.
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
    // The lines the text's value is drawn in at the resolution, before a block's limit: its own
    // breaks, and in a block that wraps the words carried over by LineWidth.
    QStringList Wrapped(const Core::TextObject& text, const QString& value, int32_t dpi) const;

private:
    int32_t emDots_ = 1;
    double fontDots_ = 1;
    double emLength_ = 1;  // micrometres
    double widthScale_ = 1;
    QFont font_;
    QFontMetricsF metrics_;
};

}  // namespace TarelBarcode::Rendering
