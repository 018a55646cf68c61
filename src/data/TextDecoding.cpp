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

QString WithQt(QByteArrayView bytes, QStringConverter::Encoding encoding, qsizetype skip)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes.sliced(skip));
}

using Converter = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

Converter OpenConverter(const QString& name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.trimmed().toUtf8().constData(), &status), &ucnv_close);
    if (U_FAILURE(status) || !converter)
        throw DataSourceException(QStringLiteral("DataServerError"), QStringLiteral("Unknown encoding: ") + name);
    return converter;
}

// ICU counts in 32 bits: the bytes go in pieces, the converter keeps what a piece leaves
// half-read for the next one.
void IcuPieces(UConverter* converter, const QString& name, QByteArrayView bytes, bool flush, qsizetype chunkBytes,
               QString& out)
{
    UErrorCode status = U_ZERO_ERROR;
    const qsizetype piece = std::clamp<qsizetype>(chunkBytes, 1, qsizetype(1) << 28);
    const char* source = bytes.data();
    const char* const end = source + bytes.size();
    do {
        const char* const pieceEnd = source + std::min<qsizetype>(piece, end - source);
        const bool last = flush && pieceEnd == end;
        while (true) {
            const qsizetype room = 2 * (pieceEnd - source) + 16;
            const qsizetype used = out.size();
            out.resize(used + room);
            UChar* target = reinterpret_cast<UChar*>(out.data()) + used;
            UChar* const targetStart = target;
            status = U_ZERO_ERROR;
            ucnv_toUnicode(converter, &target, target + room, &source, pieceEnd, nullptr, last, &status);
            out.resize(used + (target - targetStart));
            if (status == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_FAILURE(status))
                throw DataSourceException(QStringLiteral("DataServerError"),
                                          QStringLiteral("Cannot decode as ") + name);
            break;
        }
    } while (source != end);
}

}  // namespace

QString WithIcu(const QByteArray& bytes, const QString& name, qsizetype chunkBytes)
{
    const Converter converter = OpenConverter(name);
    QString out;
    IcuPieces(converter.get(), name, bytes, true, chunkBytes, out);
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
        // UTF-16 without a byte order named follows its mark, and is little-endian without one.
        if (n == u"utf16" && StartsWith(bytes, {0xFE, 0xFF})) return WithQt(bytes, QStringConverter::Utf16BE, 2);
        if (n == u"utf16" || n == u"utf16le" || n == u"unicode")
            return WithQt(bytes, QStringConverter::Utf16LE, StartsWith(bytes, {0xFF, 0xFE}) ? 2 : 0);
        if (n == u"utf16be" || n == u"unicodefffe")
            return WithQt(bytes, QStringConverter::Utf16BE, StartsWith(bytes, {0xFE, 0xFF}) ? 2 : 0);
        if (n == u"windows1252" || n == u"cp1252" || n == u"1252") return FromWindows1252(bytes);
        return WithIcu(bytes, *encoding);
    }
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) return WithQt(bytes, QStringConverter::Utf8, 3);
    if (StartsWith(bytes, {0xFF, 0xFE})) return WithQt(bytes, QStringConverter::Utf16LE, 2);
    if (StartsWith(bytes, {0xFE, 0xFF})) return WithQt(bytes, QStringConverter::Utf16BE, 2);
    QStringDecoder strict(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = strict(bytes);
    if (!strict.hasError()) return text;
    return FromWindows1252(bytes);
}

struct Pieces::Icu {
    Converter Handle{nullptr, &ucnv_close};
};

Pieces::Pieces(const std::optional<QString>& encoding)
{
    if (!encoding || encoding->trimmed().isEmpty()) {
        kind_ = Kind::Auto;
        return;
    }
    const QString n = Normalised(*encoding);
    if (n == u"utf8")
        kind_ = Kind::Utf8;
    else if (n == u"utf16")
        kind_ = Kind::Utf16;
    else if (n == u"utf16le" || n == u"unicode")
        kind_ = Kind::Utf16LE;
    else if (n == u"utf16be" || n == u"unicodefffe")
        kind_ = Kind::Utf16BE;
    else if (n == u"windows1252" || n == u"cp1252" || n == u"1252")
        kind_ = Kind::Windows1252;
    else {
        kind_ = Kind::Icu;
        icuName_ = *encoding;
        icu_ = std::make_unique<Icu>();
        icu_->Handle = OpenConverter(*encoding);
    }
}

Pieces::~Pieces() = default;

QString Pieces::Next(QByteArrayView bytes, bool last)
{
    QByteArray joined;
    if (!carry_.isEmpty()) {
        joined = carry_;
        joined.append(bytes);
        carry_.clear();
        bytes = joined;
    }
    qsizetype skip = 0;
    if (!started_) {
        // The mark is looked for in the file's first bytes.
        if (bytes.size() < 3 && !last) {
            carry_ = bytes.toByteArray();
            return {};
        }
        started_ = true;
        const QByteArray start = bytes.first(std::min<qsizetype>(3, bytes.size())).toByteArray();
        if (kind_ == Kind::Auto) {
            if (StartsWith(start, {0xEF, 0xBB, 0xBF}))
                kind_ = Kind::Utf8;
            else if (StartsWith(start, {0xFF, 0xFE}))
                kind_ = Kind::Utf16LE;
            else if (StartsWith(start, {0xFE, 0xFF}))
                kind_ = Kind::Utf16BE;
        }
        if (kind_ == Kind::Utf16) kind_ = StartsWith(start, {0xFE, 0xFF}) ? Kind::Utf16BE : Kind::Utf16LE;
        if (kind_ == Kind::Utf8 && StartsWith(start, {0xEF, 0xBB, 0xBF})) skip = 3;
        if (kind_ == Kind::Utf16LE && StartsWith(start, {0xFF, 0xFE})) skip = 2;
        if (kind_ == Kind::Utf16BE && StartsWith(start, {0xFE, 0xFF})) skip = 2;
    }
    bytes = bytes.sliced(skip);
    // Where the piece may be cut without splitting a character.
    qsizetype cut = bytes.size();
    if (!last && (kind_ == Kind::Auto || kind_ == Kind::Utf8)) {
        for (qsizetype k = 1; k <= std::min<qsizetype>(3, bytes.size()); ++k) {
            const auto b = static_cast<unsigned char>(bytes[bytes.size() - k]);
            if ((b & 0xC0) == 0x80) continue;
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (length > k) cut = bytes.size() - k;
            break;
        }
    } else if (!last && (kind_ == Kind::Utf16LE || kind_ == Kind::Utf16BE)) {
        cut &= ~qsizetype(1);
        if (cut >= 2) {
            const auto hi = static_cast<unsigned char>(bytes[kind_ == Kind::Utf16LE ? cut - 1 : cut - 2]);
            if (hi >= 0xD8 && hi <= 0xDB) cut -= 2;  // a pair's first half waits for its second
        }
    }
    carry_ = bytes.sliced(cut).toByteArray();
    bytes = bytes.first(cut);
    switch (kind_) {
    case Kind::Auto: {
        QStringDecoder strict(QStringConverter::Utf8,
                              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = strict(bytes);
        if (strict.hasError()) notUtf8_ = true;
        return text;
    }
    case Kind::Utf8:
        return WithQt(bytes, QStringConverter::Utf8, 0);
    case Kind::Utf16LE:
        return WithQt(bytes, QStringConverter::Utf16LE, 0);
    case Kind::Utf16BE:
        return WithQt(bytes, QStringConverter::Utf16BE, 0);
    case Kind::Windows1252:
        return FromWindows1252(bytes.toByteArray());
    case Kind::Icu: {
        QString out;
        IcuPieces(icu_->Handle.get(), icuName_, bytes, last, qsizetype(1) << 24, out);
        return out;
    }
    case Kind::Unknown:
    case Kind::Utf16:
        break;
    }
    return {};
}

}  // namespace TarelBarcode::Data::TextDecoding
