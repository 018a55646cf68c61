#include "rendering/TextMeasure.h"

#include "core/model/LabelLayout.h"
#include "core/model/PrinterFonts.h"
#include "core/model/TextWrap.h"
#include "core/model/Units.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/RenderingSteps.h"

#include <QFontInfo>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace TarelBarcode::Rendering {

using namespace Core;

namespace {

// The working drawings' resolution, the same on every machine: a font's point size is its size in dots.
const QImage& MeasureDevice()
{
    thread_local const QImage device = Steps::NewBitmap(1, 1);
    return device;
}

// A double as a length: towards zero, saturated, NaN gives 0.
int32_t Saturated(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t EmMicrometres(const TextObject& text)
{
    return Saturated(std::nearbyint(text.Font.SizePoints * 25400.0 / 72.0));
}

int32_t DotsOf(const TextObject& text, int32_t dpi)
{
    try {
        return std::max(UnitConverter::ToDots(EmMicrometres(text), dpi), 1);
    } catch (const std::exception&) {
        return std::numeric_limits<int32_t>::max();
    }
}

QFont SizedFont(const TextObject& text, double dots)
{
    QFont font = TextMeasure::Typeface(text);
    // Hinting would round advances to whole pixels where the machine's settings ask for it.
    font.setHintingPreference(QFont::PreferNoHinting);
    Steps::SetSizeInDots(font, dots);
    return font;
}

QString WithoutTrailingSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

// A printer font's width in dots at a height, as the printer-language compilers write it.
int32_t PrintedWidth(int32_t height, double widthScale)
{
    return std::max(SaturateToInt32(static_cast<double>(height) * widthScale / 100.0), 1);
}

QStringList LinesOf(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return value.split(u'\n');
}

}  // namespace

TextMeasure::TextMeasure(const TextObject& text, int32_t dpi)
    : emDots_(DotsOf(text, dpi)),
      fontDots_(std::min(emDots_, MaxFontDots)),
      emLength_(EmLength(text, dpi)),
      widthScale_(text.PrintedWidthScale() / 100.0),
      font_(SizedFont(text, fontDots_)),
      metrics_(font_, &MeasureDevice())
{
    if (!text.Font.IsPrinterFont) return;
    const int32_t width = PrintedWidth(emDots_, text.PrintedWidthScale());
    const double dot = fontDots_ / emDots_;  // a printed dot in dots of the font, below 1 past MaxFontDots
    const QString fontId = text.Font.PrinterFontId.value_or(QString());
    const double capitals = PrinterFonts::CellHeight(fontId, emDots_) * PrinterFonts::BaselineShare * dot;
    double faceCapitals = metrics_.capHeight();
    if (!(faceCapitals > 0)) faceCapitals = -metrics_.tightBoundingRect(QStringLiteral("H")).top();
    cellPlace_ = CellPlace{capitals, faceCapitals > 0 ? capitals / faceCapitals : 1.0};
    printedScale_ = static_cast<double>(width) / emDots_;
    if (const auto cell = PrinterFonts::Bitmap(fontId)) {
        const int32_t times = PrinterFonts::Magnification(width, cell->Width);
        laying_ = Laying::Cells;
        pitch_ = (cell->Width + cell->Gap) * times * dot;
        cell_ = cell->Width * times * dot;
        return;
    }
    laying_ = Laying::Advances;
    thousandth_ = width / 1000.0 * dot;
}

template <class Piece>
double TextMeasure::Walk(const QString& line, Piece&& piece) const
{
    double x = 0;
    qsizetype cells = 0;
    qsizetype run = -1;  // where characters the table lacks start, laid together by the face
    const auto endRun = [&](qsizetype end) {
        if (run < 0) return;
        const QStringView characters = QStringView(line).sliced(run, end - run);
        const double advance = metrics_.horizontalAdvance(characters.toString()) * widthScale_;
        piece(characters, x, advance, false);
        x += advance;
        run = -1;
    };
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype start = i;
        char32_t c = line.at(i).unicode();
        if (line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line.at(i), line.at(i + 1));
            ++i;
        }
        ++i;
        // Accents written after their letter print on it.
        while (i < line.size() && line.at(i).isMark()) ++i;
        const QStringView character = QStringView(line).sliced(start, i - start);
        if (laying_ == Laying::Cells) {
            piece(character, x, cell_, true);
            x += pitch_;
            ++cells;
            continue;
        }
        const auto advance = PrinterFonts::Advance(c);
        if (!advance) {
            if (run < 0) run = start;
            continue;
        }
        endRun(start);
        piece(character, x, *advance * thousandth_, true);
        x += *advance * thousandth_;
    }
    endRun(line.size());
    // A bitmap line ends at its last character's cell, not at the gap after it.
    return cells > 0 ? x - (pitch_ - cell_) : x;
}

bool TextMeasure::Available()
{
    return Steps::FontsAvailable();
}

QFont TextMeasure::Typeface(const TextObject& text)
{
    // The width of a printer font comes from the narrow family itself: asking for a condensed
    // stretch would make Qt squeeze a face that has none.
    const bool printerFont = text.Font.IsPrinterFont;
    const QString family = text.Font.Family.value_or(QString()).trimmed();
    const QStringList candidates =
        printerFont || family.isEmpty() ? GraphicRenderer::FallbackFamilies() : QStringList{family};

    auto styled = [&](const QString& name) {
        QFont font(name);
        font.setWeight(printerFont || text.Bold ? QFont::Bold : QFont::Normal);
        font.setItalic(text.Italic);
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    };
    for (const QString& candidate : candidates) {
        QFont font = styled(candidate);
        if (QFontInfo(font).family().compare(candidate, Qt::CaseInsensitive) == 0) return font;
    }
    return styled(candidates.front());
}

int32_t TextMeasure::EmLength(const TextObject& text, int32_t dpi)
{
    const int32_t micrometres = EmMicrometres(text);
    try {
        return UnitConverter::FromDots(std::max(1, UnitConverter::ToDots(micrometres, dpi)), dpi);
    } catch (const std::exception&) {
        return std::max(micrometres, 1);
    }
}

TextSize TextMeasure::Measure(const TextObject& text, const QString& value, int32_t dpi)
{
    const double size = EmLength(text, dpi);
    const auto across = [&](double n) { return Saturated(std::ceil(n * size + (n - 1) * text.LineSpacing)); };
    // A block that wraps keeps its width and its count of lines, as the printer's does.
    const int32_t wrapLines = text.Width > 0 ? text.WrapLines : 0;
    if (wrapLines > 0) return {text.Width, across(wrapLines)};

    const QStringList lines = LinesOf(value);
    double widest = 0;
    if (Available()) {
        const TextMeasure measure(text, dpi);
        for (const QString& line : lines)
            widest = std::max(widest, measure.LineLength(line.isEmpty() ? QStringLiteral(" ") : line));
    }
    const bool measured = text.Alignment == TextAlignment::Left || text.Width < 1;
    return {measured ? Saturated(std::ceil(widest)) : text.Width, across(static_cast<double>(lines.size()))};
}

double TextMeasure::LineWidth(const QString& line) const
{
    if (laying_ == Laying::Face) return metrics_.horizontalAdvance(line) * widthScale_;
    return Walk(line, [](QStringView, double, double, bool) {});
}

std::vector<TextPiece> TextMeasure::Pieces(const QString& line) const
{
    if (laying_ == Laying::Face) return {TextPiece{line, 0, LineWidth(line), 0, widthScale_}};
    std::vector<TextPiece> pieces;
    // A bitmap font's glyphs are as wide as the face's digit fits its cell, a wider one narrowed to it.
    const double digit = laying_ == Laying::Cells ? metrics_.horizontalAdvance(QChar(u'0')) : 0;
    Walk(line, [&](QStringView characters, double left, double advance, bool inFont) {
        TextPiece& p = pieces.emplace_back(TextPiece{characters.toString(), left, advance, left, widthScale_});
        // A Latin letter alone needs no shaping: its glyph's advance is found without laying out a text.
        const bool plain = characters.size() == 1 && characters.front().unicode() < 0x300;
        const double face = !inFont ? 0
            : plain                 ? metrics_.horizontalAdvance(characters.front())
                                    : metrics_.horizontalAdvance(p.Text);
        if (face <= 0) return;
        if (laying_ == Laying::Cells)
            p.Stretch = std::min(digit > 0 ? advance / digit : printedScale_, advance / face);
        else
            // The stand-in's glyph fills the printer's advance, within bounds that keep its shape.
            p.Stretch = printedScale_ * std::clamp(advance / (face * printedScale_), 0.8, 1.3);
        p.At = left + (advance - face * p.Stretch) / 2;
    });
    return pieces;
}

std::optional<double> TextMeasure::DrawnWidth(const TextObject& text, const QString& value, int32_t dpi)
{
    if (!Available() || DotsOf(text, dpi) > MaxFontDots) return std::nullopt;
    const TextMeasure measure(text, dpi);
    double widest = 0;
    for (const QString& line : LinesOf(value)) widest = std::max(widest, measure.LineWidth(line));
    return widest;
}

QStringList TextMeasure::Wrapped(const TextObject& text, const QString& value, int32_t dpi) const
{
    return TextWrap::Lines(value, text.Width > 0 ? text.WrapLines : 0, Steps::Dots(text.Width, dpi),
                           [&](const QString& line) { return LineWidth(line); });
}

double TextMeasure::LineLength(const QString& line) const
{
    return LineWidth(WithoutTrailingSpace(line)) * emLength_ / fontDots_;
}

}  // namespace TarelBarcode::Rendering
