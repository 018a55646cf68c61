#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace TarelBarcode::Core::TextWrap {

// The lines a text prints, in order: its own line breaks, and in a text that wraps (wrapLines
// above 0) the words carried to a new line where the next one would run past the width. A word
// wider than the width keeps a line of its own. width measures a line in the unit of boxWidth.
QStringList Lines(const QString& value, int32_t wrapLines, double boxWidth,
                  const std::function<double(const QString&)>& width);

// The row a line stands on: lines past a block's last one print over it, as the printer does.
qsizetype Row(qsizetype line, int32_t wrapLines);

// How many rows a text of that many lines takes.
qsizetype Rows(qsizetype lines, int32_t wrapLines);

}  // namespace TarelBarcode::Core::TextWrap
