#include "rendering/TextMeasure.h"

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
      widthScale_(std::clamp(text.WidthScale, 50, 200) / 100.0),
      font_(SizedFont(text, fontDots_)),
      metrics_(font_, &MeasureDevice())
{}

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
    return metrics_.horizontalAdvance(line) * widthScale_;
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
