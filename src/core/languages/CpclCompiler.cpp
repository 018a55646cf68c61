/*
 * Writes labels as CPCL command lines: BeginLabel opens a form, the Write methods fill it, and
 * EndLabel prints it. A Write method that can't express an object returns false before it has
 * output a line, so the caller is free to handle the object another way. Magnification and barcode
 * text are printer settings that outlast a command, so the method that sets one also resets it.
 */
#include "core/languages/CpclCompiler.h"

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

using CommandText::N;

int32_t Sat(int64_t v)
{
    // A double holds every 32-bit integer exactly, so the detour changes no value within range.
    return SaturateToInt32(static_cast<double>(v));
}

}  // namespace

QString CpclCompiler::Clean(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20) s += ch;
    return s;
}

// Nothing goes before the first label, since BeginLabel opens a complete form for each.
void CpclCompiler::WriteJobHeader(Context&) const
{}

void CpclCompiler::BeginLabel(Context& c, int32_t count) const
{
    const auto& defaults = c.Document.PrintDefaults;
    // The line ends with the form's length in dots and the number of copies, so the printer
    // repeats the form itself.
    c.Output.Line(QStringLiteral("! 0 200 200 ") + N(c.Dots(c.Page.PageLength)) + u' ' + N(count));
    MarkCopies(c, count, 2);
    c.Output.Line(QStringLiteral("PAGE-WIDTH ") + N(c.Dots(c.Page.PageWidth)));
    if (defaults.Speed) c.Output.Line(QStringLiteral("SPEED ") + N(std::clamp(*defaults.Speed, 0, 5)));
    // The division comes before the clamp: a darkness of 7 gives 0, 20 gives 2, and 24 or more
    // gives 3.
    if (defaults.Darkness) c.Output.Line(QStringLiteral("CONTRAST ") + N(std::clamp(*defaults.Darkness / 8, 0, 3)));
}

void CpclCompiler::EndLabel(Context& c, int32_t) const
{
    // FORM feeds to the top of the next label, which continuous media doesn't have. It must come
    // before PRINT, which ends the form.
    if (c.Document.PrintDefaults.Sensing != MediaSensing::Continuous) c.Output.Line(QStringLiteral("FORM"));
    c.Output.Line(QStringLiteral("PRINT"));
}

bool CpclCompiler::WriteText(Context& c, const TextField& f) const
{
    const TextObject& t = f.Text;
    if (t.Alignment != TextAlignment::Left) return false;

    // The font grows in whole steps of 24 dots, so the height is rounded to the nearest step: 60
    // dots give magnification 3, which prints 72.
    const int32_t heightMag = std::clamp(static_cast<int32_t>(std::round(f.HeightDots / 24.0)), 1, 16);
    // The width's magnification runs 1 to 16, whatever the height's.
    const int32_t wide = static_cast<int32_t>(std::round(t.PrintedWidthScale() * heightMag / 100.0));
    const int32_t widthMag = std::clamp(wide, 1, 16);
    const int32_t printed = heightMag * 24;
    // Tolerates a deviation of up to a fifth. A height of 33 dots prints as 24, and the 9 dots
    // lost exceed 33 / 5 = 6, so it warns. The width is off only where the clamp changed it: 20
    // cut to 16 passes, 21 doesn't.
    if (std::abs(printed - f.HeightDots) > f.HeightDots / 5 || std::abs(widthMag - wide) * 5 > wide)
        c.Warn(WarningCode::TextSizeApproximated, &t, N(printed));

    QString word;
    // The field's orientation turns clockwise and CPCL's text commands counterclockwise, so 90 and
    // 270 change places.
    switch (f.Orientation) {
    case FieldOrientation::Normal:
        word = QStringLiteral("TEXT");
        break;
    case FieldOrientation::Rotated90:
        word = QStringLiteral("TEXT270");
        break;
    case FieldOrientation::Inverted180:
        word = QStringLiteral("TEXT180");
        break;
    case FieldOrientation::Rotated270:
        word = QStringLiteral("TEXT90");
        break;
    }
    c.Output.Line(QStringLiteral("SETMAG ") + N(widthMag) + u' ' + N(heightMag));
    // Lines advance by the height really printed plus a ninth, not by the height asked for: 72
    // dots give a step of 80 before the line spacing.
    const int64_t step = int64_t{printed} * 10 / 9 + c.Dots(t.LineSpacing);
    const DotPoint start = ClockwiseOrigin(f.Box, f.Orientation);
    for (qsizetype i = 0; i < f.Lines.size(); ++i) {
        const DotPoint p = LineStart(start, f.Orientation, step * i);
        c.Output.Line(word + QStringLiteral(" 7 0 ") + N(p.X) + u' ' + N(p.Y) + u' ' + Clean(f.Lines[i]));
    }
    MarkText(c, f, 2);
    // SETMAG stays in force, so without this the text of later fields would be magnified too.
    c.Output.Line(QStringLiteral("SETMAG 0 0"));
    return true;
}

bool CpclCompiler::WriteBarcode(Context& c, const BarcodeField& f) const
{
    // QR codes branch off before the orientation test, so they are written the same way in any
    // orientation.
    if (f.Command.Writer == SymbolWriter::QrCode) return WriteQr(c, f);
    const bool vertical = f.Orientation == FieldOrientation::Rotated270;
    if (f.Orientation != FieldOrientation::Normal && !vertical) return false;

    const double ratio = Ratio(f.Barcode);
    // The ratio drops to the nearest step below: 2.7 gives code 2, and anything under 2.5 gives
    // code 1.
    const int32_t ratioCode = ratio >= 3.0 ? 3 : ratio >= 2.5 ? 2 : 1;
    // A vertical barcode runs upwards, so it starts at the bottom edge of the box; a horizontal
    // one starts at the top of its bars.
    const int64_t y = vertical ? int64_t{f.Box.Y} + f.Box.Height : int64_t{f.Box.Y} + f.BarTop;
    if (f.ShowText) c.Output.Line(QStringLiteral("BARCODE-TEXT 7 0 5"));
    c.Output.Line((vertical ? QStringLiteral("VBARCODE ") : QStringLiteral("BARCODE ")) + f.Command.Text() + u' '
                  + N(f.Module) + u' ' + N(ratioCode) + u' ' + N(f.BarHeight) + u' ' + N(f.Box.X) + u' ' + N(Sat(y))
                  + u' ' + Clean(f.Data));
    MarkData(c, f, 2);
    // Switched off again, or the next barcode would print its text even with ShowText unset.
    if (f.ShowText) c.Output.Line(QStringLiteral("BARCODE-TEXT OFF"));
    return true;
}

bool CpclCompiler::WriteQr(Context& c, const BarcodeField& f)
{
    const QrCodeDetails defaults;
    const auto* details = DetailsAs<QrCodeDetails>(f.Barcode.Details);
    // Missing details, or those of another symbology, fall back to the default QR settings.
    if (!details) details = &defaults;
    c.Output.Line(QStringLiteral("BARCODE ") + f.Command.Text() + u' ' + N(f.Box.X) + u' ' + N(f.Box.Y)
                  + QStringLiteral(" M ") + N(details->Model == 1 ? 1 : 2) + QStringLiteral(" U ")
                  + N(std::clamp(f.Module, 1, 32)));
    // The data line opens with the error correction level and A for automatic input mode; the
    // comma separates them from the content.
    c.Output.Line(EnumName(details->ErrorCorrection) + QStringLiteral("A,") + Clean(f.Data));
    c.Output.Line(QStringLiteral("ENDQR"));
    return true;
}

bool CpclCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                            int32_t radius) const
{
    if (white || radius > 0) return false;
    if (t < std::min(w, h))
        c.Output.Line(QStringLiteral("BOX ") + N(x) + u' ' + N(y) + u' ' + N(int64_t{x} + w) + u' ' + N(int64_t{y} + h)
                      + u' ' + N(t));
    else
        c.Output.Line(QStringLiteral("LINE ") + N(x) + u' ' + N(y) + u' ' + N(int64_t{x} + w) + u' ' + N(y) + u' '
                      + N(h));
    return true;
}

bool CpclCompiler::WriteInverse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    // Inverts what the form already holds in this area, so it must follow the objects it is meant
    // to turn.
    c.Output.Line(QStringLiteral("INVERSE-LINE ") + N(x) + u' ' + N(y) + u' ' + N(int64_t{x} + w) + u' ' + N(y) + u' '
                  + N(h));
    return true;
}

void CpclCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    const auto& data = bitmap.Data();
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())).toHex().toUpper();
    // The width is given in bytes, so rows go out whole, padding bits included: 10 bytes by 20
    // rows make 400 hexadecimal digits.
    c.Output.Line(QStringLiteral("EG ") + N(bitmap.BytesPerRow()) + u' ' + N(bitmap.Height()) + u' ' + N(x) + u' '
                  + N(y) + u' ' + QString::fromLatin1(hex));
}

}  // namespace TarelBarcode::Core
