#include "core/model/PrinterFonts.h"

#include <QList>

#include <algorithm>

namespace TarelBarcode::Core::PrinterFonts {

namespace {

bool RightToLeft(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool Held(char32_t c, bool unicode)
{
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

}  // namespace TarelBarcode::Core::PrinterFonts
