#include "core/languages/EzplCompiler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

using CommandText::N;

int64_t HalfEven(double v)
{
    return static_cast<int64_t>(std::nearbyint(v));
}

struct BitmapFont {
    char Letter;
    int32_t Height;
};
constexpr std::array<BitmapFont, 8> Fonts{
    {{'A', 9}, {'B', 11}, {'C', 16}, {'D', 20}, {'E', 28}, {'F', 36}, {'G', 48}, {'H', 64}}};

qsizetype Latin1Count(const QString& text)
{
    return text.toUcs4().size();
}

}  // namespace

QString EzplCompiler::Mm(int64_t micrometres)
{
    return N(std::max<int64_t>(HalfEven(micrometres / 1000.0), 1));
}

QString EzplCompiler::Clean(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20) s += ch;
    return s;
}

void EzplCompiler::Filled(Context& c, int64_t x, int64_t y, int64_t w, int64_t h)
{
    c.Output.Line(QStringLiteral("Lo,") + N(x) + u',' + N(y) + u',' + N(x + w) + u',' + N(y + h));
}

void EzplCompiler::WriteJobHeader(Context& c) const
{
    const auto& defaults = c.Document.PrintDefaults;
    const bool continuous = defaults.Sensing == MediaSensing::Continuous;
    c.Output.Line(QStringLiteral("^Q") + Mm(c.Page.PageLength) + u',' + (continuous ? u'0' : u'3')
                  + QStringLiteral(",0"));
    c.Output.Line(QStringLiteral("^W") + Mm(c.Page.PageWidth));
    if (defaults.Darkness)
        c.Output.Line(QStringLiteral("^H") + N(std::clamp<int64_t>(int64_t{*defaults.Darkness} * 19 / 30, 0, 19)));
    if (defaults.Speed) c.Output.Line(QStringLiteral("^S") + N(std::clamp(*defaults.Speed, 1, 12)));
    c.Output.Line(c.Document.Setup.Rotated180 ? QStringLiteral("^R1") : QStringLiteral("^R0"));
}

void EzplCompiler::BeginLabel(Context& c, int32_t count) const
{
    c.Output.Line(QStringLiteral("^P") + N(count));
    MarkCopies(c, count, 2);
    c.Output.Line(QStringLiteral("^L"));
}

void EzplCompiler::EndLabel(Context& c, int32_t) const
{
    c.Output.Line(QStringLiteral("E"));
}

bool EzplCompiler::WriteText(Context& c, const TextField& f) const
{
    const TextObject& t = f.Text;
    if (f.Orientation != FieldOrientation::Normal || t.Alignment != TextAlignment::Left) return false;

    const double scale = c.Dpi / 203.0;
    char letter = Fonts[0].Letter;
    int32_t multiplier = 1;
    int64_t printed = 0;
    int64_t best = -1;
    for (const BitmapFont& font : Fonts) {
        const int64_t base = HalfEven(font.Height * scale);
        for (int32_t m = 1; m <= 8; ++m) {
            const int64_t difference = std::llabs(m * base - f.HeightDots);
            if (best < 0 || difference < best) {
                best = difference;
                letter = font.Letter;
                multiplier = m;
                printed = m * base;
            }
        }
    }
    // The width multiplier runs 1 to 8, whatever the height's.
    const int64_t wide = HalfEven(multiplier * t.PrintedWidthScale() / 100.0);
    const int64_t across = std::clamp<int64_t>(wide, 1, 8);
    if (best > f.HeightDots / 5 || std::llabs(across - wide) * 5 > wide)
        c.Warn(WarningCode::TextSizeApproximated, &t, N(printed));

    const int64_t step = printed + c.Dots(t.LineSpacing);
    for (qsizetype i = 0; i < f.Lines.size(); ++i)
        c.Output.Line(u'A' + QString(QChar::fromLatin1(letter)) + u',' + N(f.Box.X) + u',' + N(f.Box.Y + i * step)
                      + u',' + N(across) + u',' + N(multiplier) + QStringLiteral(",0,0,") + Clean(f.Lines[i]));
    MarkText(c, f, 2);
    return true;
}

bool EzplCompiler::WriteBarcode(Context& c, const BarcodeField& f) const
{
    if (f.Orientation != FieldOrientation::Normal) return false;
    if (f.Command.Writer == SymbolWriter::QrCode) {
        const QrCodeDetails defaults;
        const auto* details = DetailsAs<QrCodeDetails>(f.Barcode.Details);
        if (!details) details = &defaults;
        const QString data = Clean(f.Data);
        c.Output.Line(f.Command.Text() + N(f.Box.X) + u',' + N(f.Box.Y) + QStringLiteral(",5,")
                      + N(details->Model == 1 ? 1 : 2) + u',' + EnumName(details->ErrorCorrection)
                      + QStringLiteral(",8,") + N(Adjusted(c, f, f.Module, 1, 8)) + u',' + N(Latin1Count(data))
                      + QStringLiteral(",0"));
        c.Output.Line(data);
        return true;
    }
    if (f.Command.Writer == SymbolWriter::DataMatrix) {
        const QString data = Clean(f.Data);
        c.Output.Line(f.Command.Text() + N(f.Box.X) + u',' + N(f.Box.Y) + u',' + N(std::clamp(f.Module, 1, 20))
                      + QStringLiteral(",0,") + N(Latin1Count(data)));
        c.Output.Line(data);
        return true;
    }
    const int64_t wide = std::llround(Ratio(f.Barcode) * f.Module);
    c.Output.Line(u'B' + f.Command.Text() + u',' + N(f.Box.X) + u',' + N(int64_t{f.Box.Y} + f.BarTop) + u','
                  + N(f.Module) + u',' + N(wide) + u',' + N(f.BarHeight) + QStringLiteral(",0,")
                  + (f.ShowText ? u'1' : u'0') + u',' + Clean(f.Data));
    MarkData(c, f, 2);
    return true;
}

bool EzplCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                            int32_t radius) const
{
    return BoxAsBars(c, x, y, w, h, t, white, radius, &Filled);
}

bool EzplCompiler::WriteInverse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    c.Output.Line(QStringLiteral("Lx,") + N(x) + u',' + N(y) + u',' + N(int64_t{x} + w) + u',' + N(int64_t{y} + h));
    return true;
}

void EzplCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    const auto runs = BitmapRuns::Find(bitmap);
    if (runs.size() > 2000) c.Warn(WarningCode::GraphicHeavy, nullptr, N(static_cast<int64_t>(runs.size())));
    for (const auto& r : runs) Filled(c, int64_t{x} + r.X, int64_t{y} + r.Y, r.Width, r.Height);
}

}  // namespace TarelBarcode::Core
