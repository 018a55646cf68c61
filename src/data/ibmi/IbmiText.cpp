/*
 * Finds the ICU converter for a CCSID and converts text with it. For picks a converter name, and
 * Probe opens it once to learn whether it exists and is single-byte, and remembers the answer. An
 * IbmiEncoding keeps just the name and opens its own converter for every call, so copies share no
 * conversion state. A conversion that fails gives an empty result, not an exception.
 */
#include "data/ibmi/IbmiText.h"

#include <QHash>

#include <unicode/ucnv.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace TarelBarcode::Data {

namespace {

// Owns one ICU handle, null if opening failed. Copying is disabled because two owners would close
// the same handle twice.
struct Converter {
    explicit Converter(const QByteArray& name)
    {
        UErrorCode status = U_ZERO_ERROR;
        handle = ucnv_open(name.constData(), &status);
        if (U_FAILURE(status)) handle = nullptr;
    }
    ~Converter()
    {
        if (handle) ucnv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    UConverter* handle = nullptr;
};

std::optional<IbmiEncoding> Probe(const QByteArray& name)
{
    static std::mutex lock;
    // Failed names are kept too, so an unknown CCSID isn't looked up in ICU again. The lock covers
    // lookup, opening and insertion.
    static QHash<QByteArray, std::optional<IbmiEncoding>> known;
    std::lock_guard guard(lock);
    if (const auto it = known.constFind(name); it != known.cend()) return *it;
    std::optional<IbmiEncoding> found;
    Converter converter(name);
    if (converter.handle) found = IbmiEncoding(name, ucnv_getMaxCharSize(converter.handle) == 1);
    known.insert(name, found);
    return found;
}

bool IsNational(int ccsid)
{
    static constexpr int national[] = {273, 277, 278, 280, 284, 285, 290, 297, 420,
                                       423, 424, 833, 838, 871, 880, 905, 924};
    return std::find(std::begin(national), std::end(national), ccsid) != std::end(national);
}

}  // namespace

QString IbmiEncoding::Decode(QByteArrayView bytes) const
{
    if (bytes.isEmpty()) return {};
    Converter converter(converter_);
    if (!converter.handle) return {};
    // Allows two UTF-16 units per byte plus a margin. A result that didn't fit would count as a
    // failure and come back empty.
    std::vector<UChar> out(static_cast<size_t>(bytes.size()) * 2 + 4);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(converter.handle, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return {};
    return QString(reinterpret_cast<const QChar*>(out.data()), n);
}

QByteArray IbmiEncoding::Encode(QStringView text) const
{
    if (text.isEmpty()) return {};
    Converter converter(converter_);
    if (!converter.handle) return {};
    QByteArray out(static_cast<qsizetype>(text.size()) * 4 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(converter.handle, out.data(), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) return {};
    out.truncate(n);
    return out;
}

namespace IbmiText {

std::optional<IbmiEncoding> TryGet(int codePage)
{
    if (codePage <= 0 || codePage > 65535) return std::nullopt;
    const QByteArray number = QByteArray::number(codePage);
    if (auto e = Probe("ibm-" + number)) return e;
    return Probe("windows-" + number);
}

std::optional<IbmiEncoding> For(int ccsid)
{
    switch (ccsid) {
    case 0:
    case 65535:
        return std::nullopt;
    case 1200:
    case 13488:
    case 61952:
        // Naming the byte order keeps a byte order mark out of encoded text.
        return Probe("UTF-16BE");
    case 1208:
        return Probe("UTF-8");
    case 367:
        return Probe("US-ASCII");
    case 819:
        return Probe("ISO-8859-1");
    default:
        break;
    }
    // The national EBCDIC pages are numbered 20000 higher in one vendor's scheme; by their own
    // number they are the IBM code pages.
    if (IsNational(ccsid)) return Probe("ibm-" + QByteArray::number(ccsid));
    return TryGet(ccsid);
}

bool IsSingleByteEbcdic(int ccsid)
{
    if (ccsid < 1 || ccsid > 4999 || ccsid == 367 || ccsid == 819 || ccsid == 1200 || ccsid == 1208) return false;
    const auto encoding = For(ccsid);
    if (!encoding || !encoding->IsSingleByte()) return false;
    // Tells EBCDIC by its effect: "A" is 0xC1 there but 0x41 in ASCII-based pages.
    return encoding->Encode(u"A") == QByteArray(1, char(0xC1));
}

IbmiEncoding ForOr(int ccsid, int fallback)
{
    if (auto e = For(ccsid)) return *e;
    if (auto e = For(fallback)) return *e;
    // The last resort is dereferenced unchecked, so ICU must provide CCSID 37.
    return *For(37);
}

}  // namespace IbmiText

}  // namespace TarelBarcode::Data
