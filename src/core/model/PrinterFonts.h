#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core::PrinterFonts {

// The characters of the text that no resident font of the language's printers holds, each once
// in order of appearance: the languages that take UTF-8 have Latin, Greek, Cyrillic and the common
// signs, the others Latin-1 alone. Right-to-left script is not among them: it goes as a graphic
// with its own warning.
QString Missing(const QString& text, const QString& language);

// No character of the text is missing: Missing's answer, quick for text that is all ASCII.
bool HoldAll(const QString& text, const QString& language);

// Font 0's advance of a character in thousandths of the font's width, as the printers lay it
// out; none for a character outside its table, which keeps the stand-in face's own width.
std::optional<int32_t> Advance(char32_t c);

// A bitmap font's character cell in dots at magnification 1, and the gap after each character.
struct BitmapCell {
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Gap = 0;
};
// The cell of bitmap fonts A to H; none for font 0 and any other name.
std::optional<BitmapCell> Bitmap(const QString& fontId);
// The whole multiple of a cell's side that a size asked in dots prints at: the nearest, 1 to 10.
int32_t Magnification(int64_t dots, int32_t side);

// How tall a line of a printer font prints asked at a height in dots: font 0 at the height, a
// bitmap font at whole multiples of its cell.
int32_t CellHeight(const QString& fontId, int32_t dots);
// The share of the cell's height below its top at which the baseline lies ("3/4 down from the top
// of the cell"); the capitals are as tall, so under ^FO their tops stand on the field's origin.
constexpr double BaselineShare = 0.75;

}  // namespace TarelBarcode::Core::PrinterFonts
