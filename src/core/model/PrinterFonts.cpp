/*
 * Decides which characters the resident fonts of a printer language can print, and how large a
 * text set in one of them comes out. Missing and HoldAll rest on one test per character, whose
 * ranges depend on the language name; CellHeight combines the cell from Bitmap with the factor
 * from Magnification. Nothing is kept between calls.
 */
#include "core/model/PrinterFonts.h"

#include <QList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace TarelBarcode::Core::PrinterFonts {

namespace {

bool RightToLeft(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool Held(char32_t c, bool unicode)
{
    // Control characters such as line breaks count as held, so a text of several lines isn't
    // reported for them.
    if (c < 0x20 || RightToLeft(c)) return true;
    if (!unicode) return c <= 0xFF;
    return c < 0x0590 || (c >= 0x1E00 && c <= 0x1FFF) || (c >= 0x2000 && c <= 0x215F) || (c >= 0x2190 && c <= 0x21FF);
}

bool Unicode(const QString& language)
{
    return language == u"zpl" || language == u"tspl";
}

}  // namespace

QString Missing(const QString& text, const QString& language)
{
    const bool unicode = Unicode(language);
    QString missing;
    // Going by code points keeps a surrogate pair together as one character.
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (!Held(c, unicode) && !missing.contains(character)) missing += character;
    }
    return missing;
}

bool HoldAll(const QString& text, const QString& language)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) return true;
    return Missing(text, language).isEmpty();
}

std::optional<int32_t> Advance(char32_t c)
{
    // Measured from the printers' font, in code point order.
    static constexpr std::pair<char32_t, int32_t> advances[] = {
#include "PrinterFont0Widths.inc"
    };
    // The binary search relies on the rows' order: one out of place could make a listed character
    // look absent.
    const auto found = std::lower_bound(std::begin(advances), std::end(advances), c,
                                        [](const auto& row, char32_t key) { return row.first < key; });
    if (found == std::end(advances) || found->first != c) return std::nullopt;
    return found->second;
}

std::optional<BitmapCell> Bitmap(const QString& fontId)
{
    // The 203-dpi font matrices: height and width of a character, then the space before the next.
    static constexpr std::pair<char16_t, BitmapCell> cells[] = {
        {u'A', {9, 5, 1}},   {u'B', {11, 7, 2}},  {u'C', {18, 10, 2}}, {u'D', {18, 10, 2}},
        {u'E', {28, 15, 5}}, {u'F', {26, 13, 3}}, {u'G', {60, 40, 8}}, {u'H', {21, 13, 6}},
    };
    if (fontId.size() != 1) return std::nullopt;
    for (const auto& [letter, cell] : cells)
        if (fontId[0].toUpper() == letter) return cell;
    return std::nullopt;
}

int32_t Magnification(int64_t dots, int32_t side)
{
    if (side < 1) return 1;
    // Adding half the side rounds to the nearest multiple: 30 dots on a side of 9 give (30 + 4) /
    // 9 = 3, and 2 dots give 0, raised to 1.
    return static_cast<int32_t>(std::clamp<int64_t>((dots + side / 2) / side, 1, 10));
}

int32_t CellHeight(const QString& fontId, int32_t dots)
{
    const auto cell = Bitmap(fontId);
    // Font A asked at 30 dots prints at 9 * 3 = 27.
    return cell ? cell->Height * Magnification(dots, cell->Height) : dots;
}

}  // namespace TarelBarcode::Core::PrinterFonts
