#include "data/TextDecoding.h"

#include "data/DataSourceException.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace TarelBarcode::Data::TextDecoding {

namespace {

// 0x80..0x9F of Windows-1252; the five bytes it leaves undefined map to the C1 controls.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString Normalised(const QString& name)
{
    return name.trimmed().toLower().remove(u'-').remove(u'_');
}

QString WithQt(const QByteArray& bytes, QStringConverter::Encoding encoding, qsizetype skip)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(bytes).sliced(skip));
}

}  // namespace

QString WithIcu(const QByteArray& bytes, const QString& name, qsizetype chunkBytes)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open(name.trimmed().toUtf8().constData(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter)
        throw DataSourceException(QStringLiteral("DataServerError"), QStringLiteral("Unknown encoding: ") + name);
    // ICU counts in 32 bits: the bytes go in pieces, the converter keeps what a piece leaves
    // half-read for the next one.
    const qsizetype piece = std::clamp<qsizetype>(chunkBytes, 1, qsizetype(1) << 28);
    QString out;
    const char* source = bytes.constData();
    const char* const end = source + bytes.size();
    do {
        const char* const pieceEnd = source + std::min<qsizetype>(piece, end - source);
        const bool last = pieceEnd == end;
        while (true) {
            const qsizetype room = 2 * (pieceEnd - source) + 16;
            const qsizetype used = out.size();
            out.resize(used + room);
            UChar* target = reinterpret_cast<UChar*>(out.data()) + used;
            UChar* const targetStart = target;
            status = U_ZERO_ERROR;
            ucnv_toUnicode(converter.get(), &target, target + room, &source, pieceEnd, nullptr, last, &status);
            out.resize(used + (target - targetStart));
            if (status == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_FAILURE(status))
                throw DataSourceException(QStringLiteral("DataServerError"),
                                          QStringLiteral("Cannot decode as ") + name);
            break;
        }
    } while (source != end);
    return out;
}

namespace {

bool StartsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < static_cast<qsizetype>(prefix.size())) return false;
    qsizetype i = 0;
    for (unsigned char b : prefix)
        if (static_cast<unsigned char>(bytes[i++]) != b) return false;
    return true;
}

}  // namespace

QString FromWindows1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *d++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return out;
}

QString Decode(const QByteArray& bytes, const std::optional<QString>& encoding)
{
    if (encoding && !encoding->trimmed().isEmpty()) {
        const QString n = Normalised(*encoding);
        if (n == u"utf8") return WithQt(bytes, QStringConverter::Utf8, StartsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0);
        if (n == u"utf16" || n == u"utf16le" || n == u"unicode")
            return WithQt(bytes, QStringConverter::Utf16LE, StartsWith(bytes, {0xFF, 0xFE}) ? 2 : 0);
        if (n == u"utf16be" || n == u"unicodefffe")
            return WithQt(bytes, QStringConverter::Utf16BE, StartsWith(bytes, {0xFE, 0xFF}) ? 2 : 0);
        if (n == u"windows1252" || n == u"cp1252" || n == u"1252") return FromWindows1252(bytes);
        return WithIcu(bytes, *encoding);
    }
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return WithQt(bytes, QStringConverter::Utf8, 3);
    if (StartsWith(bytes, {0xFF, 0xFE})) return WithQt(bytes, QStringConverter::Utf16LE, 2);
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict(bytes);
    if (!strict.hasError()) return text;
    return FromWindows1252(bytes);
}

}  // namespace TarelBarcode::Data::TextDecoding
