// Bytes of a text file decoded as the file readers do: the first byte picks the encoding (none
// to detect it, or a name a user may give). Decoding may only refuse an unknown name; a UTF
// encoding never leaves a byte-order mark at the start, and detection gives exact UTF-8 back.

#include "FuzzSupport.h"

#include "data/DataSourceException.h"
#include "data/TextDecoding.h"

#include <QStringDecoder>

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const std::optional<QString> encodings[] = {std::nullopt,
                                                       QStringLiteral("UTF-8"),
                                                       QStringLiteral("utf-16le"),
                                                       QStringLiteral("UTF-16BE"),
                                                       QStringLiteral("windows-1252"),
                                                       QStringLiteral("ISO-8859-1"),
                                                       QStringLiteral("latin1"),
                                                       QStringLiteral("no-such-encoding")};
    const std::optional<QString>& encoding = encodings[data[0] & 7];
    const QByteArray bytes = Bytes(data + 1, size - 1);
    QString text;
    try {
        text = TextDecoding::Decode(bytes, encoding);
    } catch (const DataSourceException&) {
        return 0;
    }
    const bool utf = encoding && encoding->startsWith(QStringLiteral("utf"), Qt::CaseInsensitive);
    if (utf && !text.isEmpty() && text.front() == QChar(0xFEFF) && !bytes.startsWith("\xEF\xBB\xBF\xEF\xBB\xBF")
        && !bytes.startsWith("\xFF\xFE\xFF\xFE") && !bytes.startsWith("\xFE\xFF\xFE\xFF"))
        Finding("a byte-order mark left at the start");
    if (!encoding && !bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE")) {
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString utf8 = strict(bytes);
        if (!strict.hasError() && utf8 != text) Finding("valid UTF-8 not read as UTF-8");
    }
    TextDecoding::FromWindows1252(bytes);
    return 0;
}
