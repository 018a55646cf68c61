#include "core/languages/EplCompiler.h"

#include "core/model/LabelLayout.h"
#include "core/model/Units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace TarelBarcode::Core {

namespace {

using CommandText::N;

QString Quoted(const QString& text)
{
    return u'"' + EplCompiler::Escape(text) + u'"';
}

// Escape leaves it as it is.
bool Plain(char16_t u)
{
    return u != u'"' && u != u'\\';
}

bool PlainData(const QString& value)
{
    return std::all_of(value.begin(), value.end(), [](QChar ch) { return Plain(ch.unicode()); });
}

struct ResidentFont {
    int32_t Number;
    int32_t Width;
    int32_t Height;
};

// The heights hold at every resolution.
constexpr std::array<ResidentFont, 5> Fonts{{{1, 8, 12}, {2, 10, 16}, {3, 12, 20}, {4, 14, 24}, {5, 32, 48}}};

}  // namespace

QString EplCompiler::Escape(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20) continue;
        if (ch == u'\\' || ch == u'"') s += u'\\';
        s += ch;
    }
    return s;
}

int32_t EplCompiler::WidthMultiplier(int32_t multiplier, double widthScale)
{
    return SaturateToInt32(multiplier * widthScale / 100.0);
}

EplCompiler::FontChoice EplCompiler::ChooseFont(int32_t heightDots, double widthScale)
{
    struct Candidate {
        FontChoice Choice;
        int64_t Difference;
        bool Fits;  // the width multiplier stays within the printer's 1 to 6
        double WidthError;
    };
    // Fonts 1 and 5 are two thirds as wide as high: the shape a text of scale 100 is laid out in.
    const double wanted = heightDots * 2.0 / 3.0 * widthScale / 100.0;
    std::vector<Candidate> candidates;
    for (const ResidentFont& font : Fonts)
        for (int32_t m = 1; m <= 9; ++m) {
            const int32_t horizontal = WidthMultiplier(m, widthScale);
            const bool fits = horizontal >= 1 && horizontal <= 6;
            candidates.push_back({{font.Number, m, font.Height * m},
                                  std::llabs(int64_t{font.Height} * m - heightDots),
                                  fits,
                                  std::abs(font.Width * static_cast<double>(std::clamp(horizontal, 1, 6)) - wanted)});
        }
    int64_t nearest = INT64_MAX;
    for (const Candidate& c : candidates) nearest = std::min(nearest, c.Difference);
    const Candidate* first = nullptr;
    const Candidate* widest = nullptr;
    for (const Candidate& c : candidates) {
        if (c.Difference != nearest) continue;
        if (!first) first = &c;
        if (c.Fits && (!widest || c.WidthError < widest->WidthError)) widest = &c;
    }
    // The earlier pair, unless its width would be cut at 6: then the one that keeps the width best.
    return first->Fits || !widest ? first->Choice : widest->Choice;
}

void EplCompiler::WriteJobHeader(Context& c) const
{
    const auto& defaults = c.Document.PrintDefaults;
    c.Output.Line(QString());
    c.Output.Line(QStringLiteral("I8,A,001"));
    c.Output.Line(u'q' + N(c.Dots(c.Page.PageWidth)));
    QString gap;
    switch (defaults.Sensing.value_or(MediaSensing::Gap)) {
    case MediaSensing::BlackMark:
        gap = QStringLiteral(",B24");
        break;
    case MediaSensing::Continuous:
        gap = QStringLiteral(",0");
        break;
    case MediaSensing::Gap:
        gap = QStringLiteral(",24");
        break;
    }
    c.Output.Line(u'Q' + N(c.Dots(c.Page.PageLength)) + gap);
    if (defaults.Speed) c.Output.Line(u'S' + N(std::clamp(*defaults.Speed, 1, 6)));
    if (defaults.Darkness) c.Output.Line(u'D' + N(std::clamp<int64_t>((int64_t{*defaults.Darkness} + 1) / 2, 0, 15)));
    c.Output.Line(c.Document.Setup.Rotated180 ? QStringLiteral("ZB") : QStringLiteral("ZT"));
}

void EplCompiler::BeginLabel(Context& c, int32_t) const
{
    c.Output.Line(QStringLiteral("N"));
}

void EplCompiler::EndLabel(Context& c, int32_t count) const
{
    c.Output.Line(u'P' + N(count));
    MarkCopies(c, count, 2);
}

bool EplCompiler::WriteText(Context& c, const TextField& f) const
{
    const TextObject& t = f.Text;
    if (t.Alignment != TextAlignment::Left) return false;

    const FontChoice font = ChooseFont(f.HeightDots, t.PrintedWidthScale());
    const int32_t wide = WidthMultiplier(font.Multiplier, t.PrintedWidthScale());
    const int32_t horizontal = std::clamp(wide, 1, 6);
    // Either side a fifth off, as the multipliers can't come closer.
    if (std::abs(font.Height - f.HeightDots) > f.HeightDots / 5 || std::abs(horizontal - wide) * 5 > wide)
        c.Warn(WarningCode::TextSizeApproximated, &t, N(font.Height));

    const int64_t step = int64_t{font.Height} + c.Dots(t.LineSpacing);
    const DotPoint start = ClockwiseOrigin(f.Box, f.Orientation);
    for (qsizetype i = 0; i < f.Lines.size(); ++i) {
        const DotPoint p = LineStart(start, f.Orientation, step * i);
        c.Output.Line(QStringLiteral("A%1,%2,%3,%4,%5,%6,N,")
                          .arg(p.X)
                          .arg(p.Y)
                          .arg(Degrees(f.Orientation) / 90)
                          .arg(font.Font)
                          .arg(horizontal)
                          .arg(font.Multiplier)
                      + Quoted(f.Lines[i]));
    }
    MarkText(c, f, 3, Plain);
    return true;
}

bool EplCompiler::WriteBarcode(Context& c, const BarcodeField& f) const
{
    DotPoint p = ClockwiseOrigin(f.Box, f.Orientation);
    p.Y = SaturateToInt32(static_cast<double>(int64_t{p.Y} + f.BarTop));
    // The wide bar goes in dots: the ratio needs no rounding to halves first (3:7 stays 3:7).
    const double ratio = std::isfinite(f.Barcode.WideToNarrowRatio) ? std::clamp(f.Barcode.WideToNarrowRatio, 2.0, 3.0)
                                                                    : Ratio(f.Barcode);
    c.Output.Line(QStringLiteral("B%1,%2,%3,%4,%5,%6,%7,%8,")
                      .arg(p.X)
                      .arg(p.Y)
                      .arg(Degrees(f.Orientation) / 90)
                      .arg(f.Command.Text())
                      .arg(f.Module)
                      .arg(SaturateToInt32(ratio * f.Module))
                      .arg(f.BarHeight)
                      .arg(f.ShowText ? QStringLiteral("B") : QStringLiteral("N"))
                  + Quoted(f.Data));
    MarkData(c, f, 3, PlainData);
    return true;
}

bool EplCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                           int32_t radius) const
{
    if (radius > 0) return false;
    if (t < std::min(w, h)) {
        if (white) return false;
        c.Output.Line(QStringLiteral("X%1,%2,%3,%4,%5").arg(x).arg(y).arg(t).arg(int64_t{x} + w).arg(int64_t{y} + h));
        return true;
    }
    c.Output.Line((white ? QStringLiteral("LW") : QStringLiteral("LO"))
                  + QStringLiteral("%1,%2,%3,%4").arg(x).arg(y).arg(w).arg(h));
    return true;
}

bool EplCompiler::WriteDiagonal(Context& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t t) const
{
    c.Output.Line(QStringLiteral("LS%1,%2,%3,%4,%5").arg(x1).arg(y1).arg(t).arg(x2).arg(y2));
    return true;
}

bool EplCompiler::WriteInverse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    c.Output.Line(QStringLiteral("LE%1,%2,%3,%4").arg(x).arg(y).arg(w).arg(h));
    return true;
}

void EplCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    c.Output.Append(QStringLiteral("GW%1,%2,%3,%4,").arg(x).arg(y).arg(bitmap.BytesPerRow()).arg(bitmap.Height()));
    c.Output.Binary(InvertedRows(bitmap));
    c.Output.Append(QStringLiteral("\r\n"));
}

}  // namespace TarelBarcode::Core
