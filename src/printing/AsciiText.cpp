#include "printing/AsciiText.h"

namespace TarelBarcode::Printing {

QString AsciiText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        text.append(c < 0x80 ? QChar(c) : QChar(u'?'));
    }
    return text;
}

}  // namespace TarelBarcode::Printing
