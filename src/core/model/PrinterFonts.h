#pragma once

#include <QString>

namespace TarelBarcode::Core::PrinterFonts {

// The characters of the text that no resident font of the language's printers holds, each once
// in order of appearance: the languages that take UTF-8 have Latin, Greek, Cyrillic and the common
// signs, the others Latin-1 alone. Right-to-left script is not among them: it goes as a graphic
// with its own warning.
QString Missing(const QString& text, const QString& language);

// No character of the text is missing: Missing's answer, quick for text that is all ASCII.
bool HoldAll(const QString& text, const QString& language);

}  // namespace TarelBarcode::Core::PrinterFonts
