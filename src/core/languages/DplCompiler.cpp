#include "core/languages/DplCompiler.h"

#include "core/model/Units.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

int64_t HalfEven(double v)
{
    return static_cast<int64_t>(std::nearbyint(v));
}

// An image's dot-row record counts its bytes in two hexadecimal digits.
constexpr int32_t MaxImageRowBytes = 255;

// The images of one label pass: stored in the printer before the pass's format opens, since no
// image can be sent while a format is open.
struct PassImages : LineLanguageFrame::CompileState {
    PrinterOutput::Mark LabelStart;
    QByteArray Stored;
    QString StoredText;
    QHash<QByteArray, QString> Names;  // a bitmap's width and rows: the name it is stored under
};

QByteArray Hex2(int64_t n)
{
    return QByteArray::number(n, 16).toUpper().rightJustified(2, '0');
}

// The printer's seven-bit image: one record per dot row ("80", the byte count, the bytes in
// hexadecimal), a repeat record for each run of equal rows, and the terminator.
QByteArray ImageRows(const MonoBitmap& bitmap)
{
    const qsizetype perRow = bitmap.BytesPerRow();
    const auto* data = reinterpret_cast<const char*>(bitmap.Data().data());
    QByteArray rows;
    rows.reserve((perRow * 2 + 5) * 8);
    for (int32_t y = 0; y < bitmap.Height();) {
        const QByteArrayView row(data + y * perRow, perRow);
        rows += "80" + Hex2(perRow) + row.toByteArray().toHex().toUpper() + '\r';
        int32_t same = 0;
        while (y + 1 + same < bitmap.Height() && same < 255
               && QByteArrayView(data + (y + 1 + same) * perRow, perRow) == row)
            ++same;
        if (same > 0) rows += "0000FF" + Hex2(same) + '\r';
        y += 1 + same;
    }
    return rows + "FFFF\r";
}

}  // namespace

std::unique_ptr<LineLanguageFrame::CompileState> DplCompiler::NewState(int32_t dpi) const
{
    // Up to 254 dpi a tenth of a millimetre is at most a dot, so boxes find every dot again;
    // above it they can't, and graphics go as images of their own dots.
    if (dpi <= 254) return nullptr;
    return std::make_unique<PassImages>();
}

void DplCompiler::WriteImage(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap)
{
    auto& images = c.StateAs<PassImages>();
    QByteArray key = QByteArray::number(bitmap.Width()) + ':';
    key.append(reinterpret_cast<const char*>(bitmap.Data().data()), static_cast<qsizetype>(bitmap.Data().size()));
    // The field's row is the image's bottom edge.
    const QString placed = Row(c, int64_t{y} + bitmap.Height()) + D(Tenths(c, x), 4);
    QString name = images.Names.value(key);
    if (name.isEmpty()) {
        // Names count within the pass: each pass stores its images afresh over the last pass's.
        name = QStringLiteral("TARELG%1").arg(images.Names.size() + 1);
        const QByteArray stored = "IDF" + name.toLatin1() + '\r' + ImageRows(bitmap);
        images.Stored += '\x02' + stored;
        images.StoredText += QStringLiteral("<STX>") + QString::fromLatin1(stored);
        images.Names.insert(key, name);
    }
    Record(c, QStringLiteral("1Y11000") + placed + name);
}

QString DplCompiler::D(int64_t value, int digits)
{
    int64_t most = 1;
    for (int i = 0; i < digits; ++i) most *= 10;
    return QStringLiteral("%1").arg(std::clamp<int64_t>(value, 0, most - 1), digits, 10, QLatin1Char('0'));
}

QChar DplCompiler::Multiplier(int64_t n)
{
    if (n < 2) return u'1';
    if (n <= 9) return QChar(u'0' + static_cast<char16_t>(n));
    if (n <= 23) return QChar(static_cast<char16_t>(n + 55));
    return u'O';
}

QString DplCompiler::Clean(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20) s += ch;
    return s;
}

int64_t DplCompiler::Tenths(const Context& c, int64_t dots)
{
    const int32_t d = SaturateToInt32(static_cast<double>(dots));
    return HalfEven(UnitConverter::FromDots(d, c.Dpi) / 100.0);
}

QString DplCompiler::Row(const Context& c, int64_t y)
{
    return D(Tenths(c, int64_t{c.Dots(c.Page.PageLength)} - y), 4);
}

void DplCompiler::Record(Context& c, const QString& text)
{
    c.Output.Append(text + u'\r');
}

void DplCompiler::Filled(Context& c, int64_t x, int64_t y, int64_t w, int64_t h)
{
    const int64_t length = c.Dots(c.Page.PageLength);
    const int64_t left = Tenths(c, x);
    const int64_t bottom = Tenths(c, length - y - h);  // rows count up from the bottom edge
    // Up to 254 dpi each dot edge has a tenth of its own; above, a tenth is more than a dot, and
    // two edges rounded each on its own can add a tenth to the size or lose one: it is rounded once.
    const bool fine = c.Dpi <= 254;
    const int64_t width = fine ? Tenths(c, x + w) - left : Tenths(c, w);
    const int64_t height = fine ? Tenths(c, length - y) - bottom : Tenths(c, h);
    Record(c, QStringLiteral("1X11000") + D(bottom, 4) + D(left, 4) + u'l' + D(width, 4) + D(height, 4));
}

void DplCompiler::WriteJobHeader(Context&) const
{}

void DplCompiler::BeginLabel(Context& c, int32_t) const
{
    if (auto* images = c.StateIfAny<PassImages>()) {
        images->LabelStart = c.Output.Position();
        images->Stored.clear();
        images->StoredText.clear();
        images->Names.clear();
    }
    c.Output.Control(QByteArray(1, '\x02'), QStringLiteral("<STX>"));
    Record(c, QStringLiteral("L"));
    Record(c, QStringLiteral("m"));
    Record(c, QStringLiteral("D11"));
    if (const auto darkness = c.Document.PrintDefaults.Darkness) Record(c, u'H' + D(*darkness, 2));
}

void DplCompiler::EndLabel(Context& c, int32_t count) const
{
    Record(c, u'Q' + D(count, 4));
    MarkCopies(c, count, 1, 4);
    Record(c, QStringLiteral("E"));
    if (auto* images = c.StateIfAny<PassImages>(); images && !images->Stored.isEmpty())
        c.Output.Insert(images->LabelStart, images->Stored, images->StoredText);
}

bool DplCompiler::WriteText(Context& c, const TextField& f) const
{
    const TextObject& t = f.Text;
    if (f.Orientation != FieldOrientation::Normal || t.Alignment != TextAlignment::Left || t.Inverse) return false;
    const double size = std::isfinite(t.Font.SizePoints) ? std::clamp(t.Font.SizePoints, -1e6, 1e6) : 0.0;
    const int64_t height = std::clamp<int64_t>(HalfEven(size), 4, 999);
    const int64_t wide = HalfEven(height * t.PrintedWidthScale() / 100.0);
    const int64_t width = std::clamp<int64_t>(wide, 4, 999);
    // The font's size is in points; the warning, as every language's, says the dots it prints.
    if (height != HalfEven(size))
        c.Warn(WarningCode::TextSizeApproximated, &t,
               CommandText::N(c.Dots(SaturateToInt32(double(height) * 25400.0 / 72.0))));
    else if (width != wide)
        c.Warn(WarningCode::TextSizeApproximated, &t, CommandText::N(f.HeightDots));
    const int64_t step = int64_t{f.HeightDots} + c.Dots(t.LineSpacing);
    for (qsizetype i = 0; i < f.Lines.size(); ++i)
        Record(c,
               QStringLiteral("1911S01") + Row(c, f.Box.Y + i * step + f.HeightDots) + D(Tenths(c, f.Box.X), 4) + u'P'
                   + D(height, 3) + u'P' + D(width, 3) + Clean(f.Lines[i]));
    MarkText(c, f, 1);
    return true;
}

bool DplCompiler::WriteBarcode(Context& c, const BarcodeField& f) const
{
    if (f.Orientation != FieldOrientation::Normal) return false;
    if (f.Command.Writer == SymbolWriter::QrCode) {
        const QChar m = Multiplier(std::clamp(f.Module, 1, 24));
        Record(c,
               u'1' + f.Command.Text() + m + m + QStringLiteral("000") + Row(c, int64_t{f.Box.Y} + f.Box.Height)
                   + D(Tenths(c, f.Box.X), 4) + Clean(f.Data) + u'\r');
        return true;
    }
    // The height field has three digits of tenths of a millimetre.
    if (Tenths(c, f.BarHeight) > 999)
        c.Warn(WarningCode::BarHeightAdjusted, &f.Barcode, QString::number(c.Dots(99900)));
    const QString letter = f.ShowText ? f.Command.Text() : f.Command.Text().toLower();
    const int64_t wide = std::llround(Ratio(f.Barcode) * f.Module);
    Record(c,
           u'1' + letter + Multiplier(std::clamp<int64_t>(wide, 1, 24)) + Multiplier(std::clamp(f.Module, 1, 24))
               + D(Tenths(c, f.BarHeight), 3) + Row(c, int64_t{f.Box.Y} + f.BarTop + f.BarHeight)
               + D(Tenths(c, f.Box.X), 4) + Clean(f.Data));
    MarkData(c, f, 1);
    return true;
}

bool DplCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                           int32_t radius) const
{
    return BoxAsBars(c, x, y, w, h, t, white, radius, &Filled);
}

bool DplCompiler::WriteInverse(Context&, int32_t, int32_t, int32_t, int32_t) const
{
    return false;
}

void DplCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    if (c.StateIfAny<PassImages>() && bitmap.BytesPerRow() <= MaxImageRowBytes) return WriteImage(c, x, y, bitmap);
    const auto runs = BitmapRuns::Find(bitmap);
    if (runs.size() > 2000) c.Warn(WarningCode::GraphicHeavy, nullptr, QString::number(runs.size()));
    for (const auto& r : runs) Filled(c, int64_t{x} + r.X, int64_t{y} + r.Y, r.Width, r.Height);
}

}  // namespace TarelBarcode::Core
