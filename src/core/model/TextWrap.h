#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace TarelBarcode::Core {
class TextObject;
}

namespace TarelBarcode::Core::TextWrap {

// The lines a text takes by the one measure it is drawn with, for those that never draw it (the
// compilers, the label check).
class ILineBreaks {
public:
    virtual ~ILineBreaks() = default;
    // The value's lines at the resolution, wrapped as Lines does, before a block's limit.
    virtual QStringList Lines(const TextObject& text, const QString& value, int32_t dpi) const = 0;
};

// The lines a text prints, in order: its own line breaks, and in a text that wraps (wrapLines
// above 0) the words carried to a new line where the next one would run past the width. A word
// wider than the width keeps a line of its own. width measures a line in the unit of boxWidth.
QStringList Lines(const QString& value, int32_t wrapLines, double boxWidth,
                  const std::function<double(const QString&)>& width);

// The row a line stands on: lines past a block's last one print over it, as the printer does.
qsizetype Row(qsizetype line, int32_t wrapLines);

// How many rows a text of that many lines takes.
qsizetype Rows(qsizetype lines, int32_t wrapLines);

// The lines that print: a block that cuts (cut) drops those past its last one.
QStringList Kept(QStringList lines, int32_t wrapLines, bool cut);

// How much wider than its own each space between a justified line's words is drawn, in the
// unit of width (the line's, trailing white space left out): every line but the text's last
// spreads over the block's width. 0 for the last line, one without such a space or one as wide.
double JustifiedSpace(const QString& line, double width, double boxWidth, bool last);

// How many spaces between words, which a justified line widens, stand before index.
qsizetype WordSpacesBefore(const QString& line, qsizetype index);

// How many lines a block's text needs, when that is more than the block holds; none for a text
// that fits, that doesn't wrap, or without a measure.
std::optional<qsizetype> Overflow(const ILineBreaks* breaks, const TextObject& text, const QString& value, int32_t dpi);

}  // namespace TarelBarcode::Core::TextWrap
