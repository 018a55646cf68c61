/*
 * Breaks a text into lines and works out the rows they take and the extra space that justifying
 * adds. Widths come from the caller, as a function or as numbers, so the results hold in whatever
 * unit it uses. A wrapLines of 0 or less means throughout that the text has no block limit.
 */
#include "core/model/TextWrap.h"

#include "core/model/LabelObjects.h"

#include <algorithm>

namespace TarelBarcode::Core::TextWrap {

QStringList Lines(const QString& value, int32_t wrapLines, double boxWidth,
                  const std::function<double(const QString&)>& width)
{
    const QStringList paragraphs = QString(value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    if (wrapLines <= 0) return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs) {
        QString line;
        // Leading or doubled spaces split into empty words, so an empty line can't tell that no
        // word was taken yet; the flag can, and the spaces survive the joining.
        bool started = false;
        for (const QString& word : paragraph.split(u' ')) {
            if (!started) {
                line = word;
                started = true;
                continue;
            }
            const QString longer = line + u' ' + word;
            // A line of nothing but spaces is not broken off, so an indent stays with its first
            // word even if that runs past the width.
            if (!line.trimmed().isEmpty() && width(longer) > boxWidth) {
                lines << line;
                line = word;
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines;
}

qsizetype Row(qsizetype line, int32_t wrapLines)
{
    return wrapLines > 0 ? std::min<qsizetype>(line, wrapLines - 1) : line;
}

QStringList Kept(QStringList lines, int32_t wrapLines, bool cut)
{
    if (cut && wrapLines > 0 && lines.size() > wrapLines) lines.resize(wrapLines);
    return lines;
}

qsizetype Rows(qsizetype lines, int32_t wrapLines)
{
    return wrapLines > 0 ? wrapLines : std::max<qsizetype>(lines, 1);
}

qsizetype WordSpacesBefore(const QString& line, qsizetype index)
{
    qsizetype first = 0;
    while (first < line.size() && line.at(first).isSpace()) ++first;
    qsizetype end = line.size();
    while (end > first && line.at(end - 1).isSpace()) --end;
    qsizetype count = 0;
    for (qsizetype i = first; i < std::min(index, end); ++i)
        if (line.at(i) == u' ') ++count;
    return count;
}

double JustifiedSpace(const QString& line, double width, double boxWidth, bool last)
{
    const qsizetype spaces = WordSpacesBefore(line, line.size());
    // Written as a negation, the test also gives 0 when a width is NaN.
    if (last || spaces == 0 || !(boxWidth > width)) return 0;
    return (boxWidth - width) / static_cast<double>(spaces);
}

std::optional<qsizetype> Overflow(const ILineBreaks* breaks, const TextObject& text, const QString& value, int32_t dpi)
{
    if (!breaks || text.Width < 1 || text.WrapLines < 1) return std::nullopt;
    const qsizetype needed = breaks->Lines(text, value, dpi).size();
    return needed > text.WrapLines ? std::optional(needed) : std::nullopt;
}

}  // namespace TarelBarcode::Core::TextWrap
