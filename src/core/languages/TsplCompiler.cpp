/*
 * Writes a label job as TSPL commands. WriteJobHeader sets page size, media sensing and print
 * settings; then a label is opened with CLS, filled by the Write methods and printed by EndLabel.
 * WriteText and WriteBox return false before any output when they can't express a field, so the
 * caller is free to draw it another way. The methods are const or static and pass their results
 * through the context's output, so commands stand in the order of the calls.
 */
#include "core/languages/TsplCompiler.h"

#include "core/model/LabelLayout.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

using CommandText::N;

constexpr int32_t MaxTextDots = 32'000;

QString Quoted(const QString& text)
{
    return u'"' + TsplCompiler::Escape(text) + u'"';
}

// Escape leaves it as it is.
bool Plain(char16_t u)
{
    return u != u'"';
}

bool PlainData(const QString& value)
{
    return !value.contains(u'"');
}

}  // namespace

// Works on the magnitude so that halves round the same way on both sides of zero. 101,600 gives
// 10160 hundredths and "101.6"; -4 gives 0 hundredths and "0", without a minus.
QString TsplCompiler::Mm(int64_t micrometres)
{
    // Hundredths of a millimetre, halves away from zero.
    const int64_t magnitude = micrometres < 0 ? -micrometres : micrometres;
    const int64_t hundredths = (magnitude + 5) / 10;
    QString s = N(hundredths / 100);
    // The padding to two digits keeps 50,050 at "50.05" rather than "50.5". The fraction isn't
    // zero here, so the trimming stops at a digit before it reaches the point.
    if (const int64_t fraction = hundredths % 100; fraction != 0) {
        s += u'.' + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        while (s.endsWith(u'0')) s.chop(1);
    }
    return micrometres < 0 && hundredths != 0 ? u'-' + s : s;
}

QString TsplCompiler::Escape(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text) {
        // Control characters are dropped: a line break inside the quotes would end the command
        // early.
        if (ch.unicode() < 0x20) continue;
        if (ch == u'"')
            s += QStringLiteral("\\[\"]");
        else
            s += ch;
    }
    return s;
}

void TsplCompiler::WriteJobHeader(Context& c) const
{
    const auto& defaults = c.Document.PrintDefaults;
    c.Output.Line(QStringLiteral("SIZE ") + Mm(c.Page.PageWidth) + QStringLiteral(" mm,") + Mm(c.Page.PageLength)
                  + QStringLiteral(" mm"));
    const MediaSensing sensing = defaults.Sensing.value_or(MediaSensing::Gap);
    switch (sensing) {
    case MediaSensing::BlackMark:
        c.Output.Line(QStringLiteral("BLINE 3 mm,0 mm"));
        break;
    case MediaSensing::Continuous:
        c.Output.Line(QStringLiteral("GAP 0 mm,0 mm"));
        break;
    case MediaSensing::Gap:
        c.Output.Line(QStringLiteral("GAP 3 mm,0 mm"));
        break;
    }
    c.Output.Line(c.Document.Setup.Rotated180 ? QStringLiteral("DIRECTION 1") : QStringLiteral("DIRECTION 0"));
    c.Output.Line(QStringLiteral("REFERENCE 0,0"));
    if (defaults.Speed) c.Output.Line(QStringLiteral("SPEED ") + N(std::clamp(*defaults.Speed, 1, 14)));
    // Halves the darkness and rounds up to reach TSPL's scale of 0 to 15: 30 gives 15, 15 gives 8,
    // 1 gives 1. The sum is done in 64 bits so that the largest int doesn't overflow.
    if (defaults.Darkness)
        c.Output.Line(QStringLiteral("DENSITY ")
                      + N(std::clamp<int64_t>((int64_t{*defaults.Darkness} + 1) / 2, 0, 15)));
    c.Output.Line(QStringLiteral("CODEPAGE UTF-8"));
}

void TsplCompiler::BeginLabel(Context& c, int32_t) const
{
    // Clears the printer's image buffer; without it, the fields of the label before would print
    // again.
    c.Output.Line(QStringLiteral("CLS"));
}

void TsplCompiler::EndLabel(Context& c, int32_t count) const
{
    c.Output.Line(QStringLiteral("PRINT ") + N(count));
    MarkCopies(c, count, 2);
}

bool TsplCompiler::WriteText(Context& c, const TextField& f) const
{
    const TextObject& t = f.Text;
    if (t.Alignment == TextAlignment::Justify) return false;
    // Centre and right alignment below move the start along X, which is the reading direction only
    // in an unturned field.
    if (t.Alignment != TextAlignment::Left && f.Orientation != FieldOrientation::Normal) return false;

    const int32_t designedHeight = std::max(SaturateToInt32(t.Font.SizePoints), 1);
    const int32_t designedWidth = std::max(SaturateToInt32(t.Font.SizePoints * t.PrintedWidthScale() / 100.0), 1);
    // Points, at most as tall as the largest printer-font text ZPL takes.
    const int32_t most = std::max(static_cast<int32_t>(int64_t{MaxTextDots} * 72 / std::max(c.Dpi, 1)), 1);
    // Height and width are cut separately, so a text with only one of them over the limit changes
    // its proportions. At 300 dpi the limit is 32,000 * 72 / 300 = 7680 points.
    const int32_t heightMultiplier = std::min(designedHeight, most);
    const int32_t widthMultiplier = std::min(designedWidth, most);
    if (heightMultiplier != designedHeight || widthMultiplier != designedWidth)
        c.Warn(WarningCode::TextSizeApproximated, &t, N(heightMultiplier));
    const int64_t step = int64_t{f.HeightDots} + c.Dots(t.LineSpacing);
    const DotPoint origin = ClockwiseOrigin(f.Box, f.Orientation);

    QString alignment;
    DotPoint start = origin;
    switch (t.Alignment) {
    case TextAlignment::Left:
    case TextAlignment::Justify:
        break;
    case TextAlignment::Center:
        start.X = f.Box.X + f.Box.Width / 2;
        alignment = QStringLiteral("2,");
        break;
    case TextAlignment::Right:
        start.X = f.Box.X + f.Box.Width;
        alignment = QStringLiteral("3,");
        break;
    }
    for (qsizetype i = 0; i < f.Lines.size(); ++i) {
        const DotPoint p = LineStart(start, f.Orientation, step * i);
        c.Output.Line(QStringLiteral("TEXT %1,%2,\"0\",%3,%4,%5,")
                          .arg(p.X)
                          .arg(p.Y)
                          .arg(Degrees(f.Orientation))
                          .arg(widthMultiplier)
                          .arg(heightMultiplier)
                      + alignment + Quoted(f.Lines[i]));
    }
    MarkText(c, f, 3, Plain);
    return true;
}

bool TsplCompiler::WriteBarcode(Context& c, const BarcodeField& f) const
{
    if (f.Command.Writer == SymbolWriter::QrCode) return WriteQr(c, f);
    if (f.Command.Writer == SymbolWriter::DataMatrix) return WriteDataMatrix(c, f);

    DotPoint p = ClockwiseOrigin(f.Box, f.Orientation);
    p.Y = SaturateToInt32(static_cast<double>(int64_t{p.Y} + f.BarTop));
    // TSPL takes the wide bar in dots, not as a ratio: ratio 3 with a module of 2 dots gives 6.
    const int32_t wide = SaturateToInt32(Ratio(f.Barcode) * f.Module);
    c.Output.Line(QStringLiteral("BARCODE %1,%2,\"%3\",%4,%5,%6,%7,%8,")
                      .arg(p.X)
                      .arg(p.Y)
                      .arg(f.Command.Text())
                      .arg(f.BarHeight)
                      .arg(f.ShowText ? 2 : 0)  // centred under the bars, as the preview draws it
                      .arg(Degrees(f.Orientation))
                      .arg(f.Module)
                      .arg(wide)
                  + Quoted(f.Data));
    MarkData(c, f, 3, PlainData);
    return true;
}

bool TsplCompiler::WriteQr(Context& c, const BarcodeField& f)
{
    // Declared at function level because details may point to it until the command is written.
    const QrCodeDetails defaults;
    const auto* details = DetailsAs<QrCodeDetails>(f.Barcode.Details);
    if (!details) details = &defaults;
    const DotPoint p = ClockwiseOrigin(f.Box, f.Orientation);
    c.Output.Line(f.Command.Text()
                  + QStringLiteral(" %1,%2,%3,%4,A,%5,M%6,")
                        .arg(p.X)
                        .arg(p.Y)
                        .arg(EnumName(details->ErrorCorrection))
                        .arg(f.Module)
                        .arg(Degrees(f.Orientation))
                        .arg(details->Model == 1 ? 1 : 2)
                  + Quoted(f.Data));
    return true;
}

// No rotation is written: the table gives this command the Upright condition, so a turned field
// has to be held back by TakesOrientation before it gets here.
bool TsplCompiler::WriteDataMatrix(Context& c, const BarcodeField& f)
{
    QString line = f.Command.Text()
        + QStringLiteral(" %1,%2,%3,%4,x%5,")
              .arg(f.Box.X)
              .arg(f.Box.Y)
              .arg(f.ObjectBox.Width)
              .arg(f.ObjectBox.Height)
              .arg(f.Module);
    // Both counts are needed; with either at zero the pair is left out and the printer picks the
    // size.
    if (const auto* d = DetailsAs<DataMatrixDetails>(f.Barcode.Details); d && d->Rows > 0 && d->Columns > 0)
        line += QStringLiteral("%1,%2,").arg(d->Rows).arg(d->Columns);
    c.Output.Line(line + Quoted(f.Data));
    return true;
}

bool TsplCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                            int32_t radius) const
{
    // A border at least as thick as the shorter side leaves no hole, so it is treated as a solid
    // area: 100 by 50 dots with thickness 4 is a BOX, with thickness 50 a BAR.
    if (t < std::min(w, h)) {
        if (white) return false;
        QString line =
            QStringLiteral("BOX %1,%2,%3,%4,%5").arg(x).arg(y).arg(int64_t{x} + w).arg(int64_t{y} + h).arg(t);
        if (radius > 0) line += u',' + N(radius);
        c.Output.Line(line);
        return true;
    }
    if (radius > 0) return false;
    c.Output.Line(QStringLiteral("%1 %2,%3,%4,%5")
                      .arg(white ? QStringLiteral("ERASE") : QStringLiteral("BAR"))
                      .arg(x)
                      .arg(y)
                      .arg(w)
                      .arg(h));
    return true;
}

bool TsplCompiler::WriteEllipse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t) const
{
    if (w == h)
        c.Output.Line(QStringLiteral("CIRCLE %1,%2,%3,%4").arg(x).arg(y).arg(h).arg(t));
    else
        c.Output.Line(QStringLiteral("ELLIPSE %1,%2,%3,%4,%5").arg(x).arg(y).arg(w).arg(h).arg(t));
    return true;
}

bool TsplCompiler::WriteInverse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    // REVERSE flips dots already in the buffer, so it has to follow the fields it inverts.
    c.Output.Line(QStringLiteral("REVERSE %1,%2,%3,%4").arg(x).arg(y).arg(w).arg(h));
    return true;
}

void TsplCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    c.Output.Append(
        QStringLiteral("BITMAP %1,%2,%3,%4,0,").arg(x).arg(y).arg(bitmap.BytesPerRow()).arg(bitmap.Height()));
    // In TSPL a 0 bit prints and a 1 bit stays blank, hence the inverted rows. The bytes follow
    // the last comma directly and must number exactly BytesPerRow times Height, or the printer
    // would take commands for image data.
    c.Output.Binary(InvertedRows(bitmap));
    c.Output.Append(QStringLiteral("\r\n"));
}

}  // namespace TarelBarcode::Core
