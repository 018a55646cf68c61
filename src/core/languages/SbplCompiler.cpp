/*
 * Writes one pass of a label in SBPL: BeginLabel opens it with the page size, EndLabel closes it
 * with the quantity, and the Write methods add the fields between them through Position and
 * Command. A Write method that returns false does so before it has sent or warned anything, so the
 * caller can still print the object another way. The Mark calls note what another record may
 * replace, and each comes straight after the part it belongs to.
 */
#include "core/languages/SbplCompiler.h"

#include "core/barcodes/BarcodeEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TarelBarcode::Core {

namespace {

using CommandText::N;

// The width is a minimum: 7 in 3 digits gives 007, but 1000 stays four digits and would shift what
// follows, so callers bring the value into range first.
QString Digits(int64_t v, int width)
{
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

int64_t HalfEven(double v)
{
    return static_cast<int64_t>(std::nearbyint(v));
}

const QString CrLf = QStringLiteral("\r\n");

// Sizes are dots at 203 dpi, before FontScale and a multiplier. WriteHumanReadable repeats the
// widths of XS and XU as plain 17 and 5, so they change together.
struct BitmapFont {
    const char* Code;
    int32_t Width;
    int32_t Height;
};
constexpr std::array<BitmapFont, 4> Fonts{{{"XU", 5, 9}, {"XS", 17, 17}, {"XM", 24, 24}, {"XB", 48, 48}}};

// Counts code points, not UTF-16 units: PrinterOutput writes each as one Latin-1 byte, or a
// question mark, so a surrogate pair counts 1.
qsizetype Latin1Count(const QString& text)
{
    return text.toUcs4().size();
}

// Clean leaves it as it is.
bool Plain(char16_t u)
{
    return u != 0x7F;
}

// Code 128 data of digit pairs goes in code set C, any other in B.
bool DigitPairs(const QString& v)
{
    return !v.isEmpty() && v.size() % 2 == 0
        && std::all_of(v.begin(), v.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

}  // namespace

QString SbplCompiler::Clean(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (const QChar ch : text)
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F) s += ch;
    return s;
}

std::optional<QString> SbplCompiler::Code128(const BarcodeObject& barcode, const QString& value)
{
    const QString v = Clean(value);
    // A > in the value would read as the start of a code such as >H, so it is refused. In Auto,
    // 1234 gives >I1234 and 12345 gives >H12345; with C asked for, 12345 gives none.
    if (v.contains(u'>') || !CompileTools::AsciiOnly(v)) return std::nullopt;
    const bool numeric = DigitPairs(v);
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    const Code128Subset subset = details ? details->Subset : Code128Subset::Auto;
    switch (subset) {
    case Code128Subset::A:
        return QStringLiteral(">G") + v;
    case Code128Subset::B:
        return QStringLiteral(">H") + v;
    case Code128Subset::C:
        if (!numeric) return std::nullopt;
        return QStringLiteral(">I") + v;
    case Code128Subset::Auto:
        return (numeric ? QStringLiteral(">I") : QStringLiteral(">H")) + v;
    }
    return std::nullopt;
}

void SbplCompiler::Command(Context& c, const QString& text)
{
    c.Output.Control(QByteArray(1, '\x1b'), QStringLiteral("<ESC>"));
    c.Output.Append(text);
}

void SbplCompiler::Position(Context& c, int64_t x, int64_t y)
{
    // V takes y and H takes x. Both are held to at least 1, so an object at 0 or beyond the top
    // left starts at 1.
    Command(c, u'V' + N(std::max<int64_t>(1, y)));
    Command(c, u'H' + N(std::max<int64_t>(1, x)));
}

double SbplCompiler::FontScale(const Context& c)
{
    return c.Dpi / 203.0;
}

void SbplCompiler::WriteJobHeader(Context&) const
{}

void SbplCompiler::BeginLabel(Context& c, int32_t) const
{
    const auto& defaults = c.Document.PrintDefaults;
    Command(c, QStringLiteral("A"));
    // Length comes before width, four digits each: a page 1218 dots long and 812 wide gives
    // A112180812.
    Command(c,
            QStringLiteral("A1") + Digits(std::clamp(c.Dots(c.Page.PageLength), 1, 9999), 4)
                + Digits(std::clamp(c.Dots(c.Page.PageWidth), 1, 9999), 4));
    if (defaults.Speed) Command(c, QStringLiteral("CS") + N(std::clamp(*defaults.Speed, 1, 14)));
    // Maps the darkness to 1 to 5 in steps of 7.5: 0 gives 1, 15 gives 3, 30 gives 5.
    if (defaults.Darkness)
        Command(c, QStringLiteral("#E") + N(std::clamp<int64_t>(std::llround(*defaults.Darkness / 7.5) + 1, 1, 5)));
    c.Output.Append(CrLf);
}

void SbplCompiler::EndLabel(Context& c, int32_t count) const
{
    Command(c, u'Q' + N(std::clamp(count, 1, 999'999)));
    // Called while the quantity is the last thing written, hence 0; the text and barcode marks
    // pass 2, the length of the line break after their data.
    MarkCopies(c, count, 0);
    Command(c, QStringLiteral("Z"));
    c.Output.Append(CrLf);
}

bool SbplCompiler::WriteText(Context& c, const TextField& f) const
{
    const TextObject& t = f.Text;
    if (f.Orientation != FieldOrientation::Normal) return false;
    if (t.Alignment == TextAlignment::Center || t.Alignment == TextAlignment::Right) return false;

    const double g = t.PrintedWidthScale() / 100.0;
    const double scale = FontScale(c);
    // The limit is 50 dots at 203 dpi and grows with the resolution: at 300 dpi it takes 74 dots.
    const bool outline = f.HeightDots >= 50 * scale;
    QStringList font;  // the font's commands, each sent with its own ESC
    if (outline) {
        const int64_t height = std::clamp(f.HeightDots, 50, 999);
        const int64_t wide = std::llround(height * g);
        const int64_t width = std::clamp<int64_t>(wide, 50, 999);
        if (height != f.HeightDots || width != wide) c.Warn(WarningCode::TextSizeApproximated, &t, N(height));
        font = {QStringLiteral("$A,") + N(width) + u',' + N(height) + QStringLiteral(",0"), QStringLiteral("$=")};
    } else {
        struct Candidate {
            size_t Font;
            int32_t Multiplier;
            int64_t Height;
            int64_t Difference;
        };
        std::optional<Candidate> close;
        std::optional<Candidate> nearest;
        // Close is the smallest multiplier within a fifth of the asked height; nearest serves when
        // nothing is that close. At 203 dpi, 45 dots allow a miss of 9: XU times 5 hits 45
        // exactly, yet XB times 1, 48 dots, wins by its smaller multiplier.
        for (size_t i = 0; i < Fonts.size(); ++i) {
            const int64_t base = HalfEven(Fonts[i].Height * scale);
            for (int32_t m = 1; m <= 12; ++m) {
                const Candidate k{i, m, m * base, std::llabs(m * base - f.HeightDots)};
                if (!nearest || k.Difference < nearest->Difference) nearest = k;
                if (k.Difference <= f.HeightDots / 5
                    && (!close || k.Multiplier < close->Multiplier
                        || (k.Multiplier == close->Multiplier && k.Difference < close->Difference)))
                    close = k;
            }
        }
        const Candidate chosen = close ? *close : *nearest;
        const int64_t wide = std::llround(chosen.Multiplier * g);
        const int64_t across = std::clamp<int64_t>(wide, 1, 12);
        // The width may miss by a fifth in silence: 15 cut to 12 passes, 16 cut to 12 warns.
        if (!close || std::llabs(across - wide) * 5 > wide)
            c.Warn(WarningCode::TextSizeApproximated, &t, N(chosen.Height));
        font = {u'L' + Digits(across, 2) + Digits(chosen.Multiplier, 2), QString::fromLatin1(Fonts[chosen.Font].Code)};
    }

    const int64_t step = int64_t{f.HeightDots} + c.Dots(t.LineSpacing);
    for (qsizetype i = 0; i < f.Lines.size(); ++i) {
        Position(c, f.Box.X, f.Box.Y + i * step);
        for (const QString& command : font) Command(c, command);
        c.Output.Append(Clean(f.Lines[i]) + CrLf);
    }
    MarkText(c, f, 2, Plain);
    return true;
}

bool SbplCompiler::WriteBarcode(Context& c, const BarcodeField& f) const
{
    if (f.Orientation != FieldOrientation::Normal) return false;
    if (f.Command.Writer == SymbolWriter::QrCode) return WriteQr(c, f);

    const double ratio = Ratio(f.Barcode);
    // Ratio gives 2, 2.5 or 3, which pick D, BD and B for the {r} of the symbology's command.
    const QString prefix = ratio <= 2.0 ? QStringLiteral("D")
        : ratio < 3.0                   ? QStringLiteral("BD")
                                        : QStringLiteral("B");
    const QString code = f.Command.Text().replace(QStringLiteral("{r}"), prefix);
    QString data = f.Data;
    if (f.Command.Writer == SymbolWriter::Code128) {
        const auto value = Code128(f.Barcode, f.Data);
        if (!value) return false;
        data = *value;
    }

    const int64_t module = std::clamp(f.Module, 1, 12);
    const int64_t height = Adjusted(c, f, f.BarHeight, 1, 999, WarningCode::BarHeightAdjusted);
    const int64_t top = int64_t{f.Box.Y} + f.BarTop;
    Position(c, f.Box.X, top);
    Command(c, code + Digits(module, 2) + Digits(height, 3) + Clean(data));
    c.Output.Append(CrLf);
    // Only a field with a slot is marked. The first MarkData has to run before the text line is
    // written, while the data and its line break still end the output.
    if (!f.Slot) {
        if (f.ShowText) WriteHumanReadable(c, f, top + height);
        return true;
    }
    // Another value takes the same code set; its interpretation line, centred on a symbol as wide.
    const bool pairs = DigitPairs(f.Data);
    const auto sameSet = [pairs](const QString& v) { return !v.contains(u'>') && DigitPairs(v) == pairs; };
    MarkData(c, f, 2, sameSet);
    if (f.ShowText) {
        WriteHumanReadable(c, f, top + height);
        const BarcodeObject* barcode = &f.Barcode;
        // The text line's offset comes from the text's length and the symbol's width, so both must
        // match for another value to fit. The check keeps a pointer to the barcode, which must
        // outlive it.
        const qsizetype length = f.Data.size();
        const size_t symbols = BarcodeEncoder::Code128Count(*barcode, f.Data);
        MarkData(c, f, 2, [=](const QString& v) {
            return v.size() == length && sameSet(v) && BarcodeEncoder::Code128Count(*barcode, v) == symbols;
        });
    }
    return true;
}

bool SbplCompiler::CarriesData(const BarcodeField& f) const
{
    if (f.Command.Writer == SymbolWriter::QrCode) return !f.Data.contains(QChar(0x1B));
    return Clean(f.Data) == f.Data;
}

// Centres the text by an estimated width: at 203 dpi ten characters of XS count 19 dots each, so
// in a box 300 wide they start 55 dots in. Text wider than the box starts at its left edge.
void SbplCompiler::WriteHumanReadable(Context& c, const BarcodeField& f, int64_t y)
{
    const QString text = Clean(f.Prepared.Text);
    if (text.isEmpty()) return;
    const double scale = FontScale(c);
    const bool large = f.Module > 1;
    const int64_t estimated = HalfEven(((large ? 17 : 5) * scale + 2) * text.size());
    const int64_t offset = (f.Box.Width - estimated) / 2;
    Position(c, offset > 0 ? f.Box.X + offset : f.Box.X, y + HalfEven(2 * scale));
    Command(c, QStringLiteral("L0101"));
    Command(c, large ? QStringLiteral("XS") : QStringLiteral("XU"));
    c.Output.Append(text + CrLf);
}

bool SbplCompiler::WriteQr(Context& c, const BarcodeField& f)
{
    const QrCodeDetails defaults;
    const auto* details = DetailsAs<QrCodeDetails>(f.Barcode.Details);
    if (!details) details = &defaults;
    if (details->Model == 1) return false;
    // The value goes out counted, so line breaks in it are data; only ESC would start a command.
    const qsizetype bytes = Latin1Count(f.Data);
    if (bytes == 0 || bytes > 2953) return false;
    Position(c, f.Box.X, f.Box.Y);
    Command(c,
            f.Command.Text() + EnumName(details->ErrorCorrection) + u',' + Digits(std::clamp(f.Module, 1, 32), 2)
                + QStringLiteral(",1,0"));
    // The count must match the bytes that follow, so the data goes out without Clean; the line
    // break after it isn't counted.
    Command(c, QStringLiteral("DN") + Digits(bytes, 4) + u',');
    c.Output.Append(f.Data + CrLf);
    return true;
}

bool SbplCompiler::WriteBox(Context& c, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, bool white,
                            int32_t radius) const
{
    if (white || radius > 0) return false;
    int32_t width = std::min(t, 99);
    if (t < 2) {
        width = 2;
        c.Warn(WarningCode::StrokeStyleNotSupported, nullptr, QStringLiteral("1 dot → 2"));
    }
    if (t >= std::min(w, h)) {
        const bool vertical = w < h;
        const int64_t n = std::max(std::min(w, h), 2);
        // The thickness has two digits, so a solid box 250 dots across takes strips of 99, 99 and
        // 52 at offsets 0, 99 and 198. A last strip of 1 dot goes out as 2.
        for (int64_t offset = 0; offset < n; offset += 99) {
            const int64_t strip = std::clamp<int64_t>(n - offset, 2, 99);
            if (vertical)
                Position(c, int64_t{x} + offset, y);
            else
                Position(c, x, int64_t{y} + offset);
            Command(c,
                    QStringLiteral("FW") + Digits(strip, 2)
                        + (vertical ? u'V' + N(std::max(h, 1)) : u'H' + N(std::max(w, 1))));
            c.Output.Append(CrLf);
        }
        return true;
    }
    Position(c, x, y);
    Command(c, QStringLiteral("FW") + Digits(width, 2) + Digits(width, 2) + u'V' + N(h) + u'H' + N(w));
    c.Output.Append(CrLf);
    return true;
}

bool SbplCompiler::WriteInverse(Context& c, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (w < 8 || h < 8) return false;
    Position(c, x, y);
    Command(c, u'(' + N(w) + u',' + N(h));
    c.Output.Append(CrLf);
    return true;
}

bool SbplCompiler::CanWriteBitmap(const MonoBitmap& bitmap) const
{
    // Blocks are 8 rows, rounded up: 7992 rows make 999 blocks and pass, 7993 make 1000 and don't.
    return bitmap.BytesPerRow() < 1000 && (int64_t{bitmap.Height()} + 7) / 8 < 1000;
}

void SbplCompiler::WriteBitmap(Context& c, int32_t x, int32_t y, const MonoBitmap& bitmap) const
{
    if (!CanWriteBitmap(bitmap)) return;
    const int64_t perRow = bitmap.BytesPerRow();
    const int64_t blocks = (int64_t{bitmap.Height()} + 7) / 8;
    const auto& data = bitmap.Data();
    QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())).toHex().toUpper());
    // Fills the last block with zero rows, two hex digits a byte, so the data is as long as the
    // command says: 20 rows of 10 bytes make 3 blocks, 4 rows short, so 80 zeros.
    hex += QString((blocks * 8 - bitmap.Height()) * perRow * 2, u'0');
    Position(c, x, y);
    Command(c, QStringLiteral("GH") + Digits(perRow, 3) + Digits(blocks, 3));
    c.Output.Append(hex + CrLf);
}

}  // namespace TarelBarcode::Core
