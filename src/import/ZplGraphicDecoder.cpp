#include "import/ZplGraphicDecoder.h"

#include "import/ImportNumbers.h"

#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace TarelBarcode::Core {

namespace {

void AppendBigEndian(QByteArray& out, uint32_t v)
{
    out.append(static_cast<char>(v >> 24));
    out.append(static_cast<char>(v >> 16));
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v));
}

void Chunk(QByteArray& out, const char* type, const QByteArray& data)
{
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    QByteArray typed(type, 4);
    typed.append(data);
    out.append(typed);
    AppendBigEndian(out, ZplGraphicDecoder::Crc32(typed));
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Inflates one zlib stream, never past limit bytes. A stream cut short keeps what it gave.
std::optional<QByteArray> Inflate(const QByteArray& compressed, int64_t limit, bool& overLimit)
{
    overLimit = false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = static_cast<uInt>(compressed.size());
    QByteArray out;
    constexpr int64_t Step = 64 * 1024;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (out.size() >= limit) {
            overLimit = true;
            break;
        }
        const int64_t room = std::min<int64_t>(Step, limit - out.size());
        const qsizetype used = out.size();
        out.resize(used + room);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        z.avail_out = static_cast<uInt>(room);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(used + room - z.avail_out);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
            inflateEnd(&z);
            return std::nullopt;
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
    }
    inflateEnd(&z);
    return out;
}

}  // namespace

bool ZplGraphicDecoder::WithinLimits(int64_t totalBytes, int64_t bytesPerRow)
{
    if (bytesPerRow <= 0 || bytesPerRow > MaxBytesPerRow) return false;
    if (totalBytes <= 0) return true;
    return totalBytes <= MaxBytes && (totalBytes + bytesPerRow - 1) / bytesPerRow <= MaxRows;
}

std::optional<GraphicBytes> ZplGraphicDecoder::DecodeGf(const QString& text)
{
    // Five parts; the data keep any further commas.
    QStringList parts;
    qsizetype start = 0;
    for (int i = 0; i < 4; ++i) {
        const qsizetype comma = text.indexOf(u',', start);
        if (comma < 0) return std::nullopt;
        parts << text.mid(start, comma - start);
        start = comma + 1;
    }
    const QStringView data = QStringView(text).mid(start);
    const auto total = ImportNumbers::ParseInt64(parts[2]);
    const auto perRow = ImportNumbers::ParseInt64(parts[3]);
    if (!total || !perRow || *total <= 0 || *perRow <= 0) return std::nullopt;
    if (!WithinLimits(*total, *perRow)) return std::nullopt;
    const QString form = parts[0].trimmed().toUpper();
    std::optional<QByteArray> bytes;
    if (form == u"A") {
        bytes = DecodeData(data, *total, *perRow);
    } else if (form == u"B") {
        QByteArray raw;
        raw.reserve(std::min<qsizetype>(data.size(), *total));
        for (const QChar c : data.first(std::min<qsizetype>(data.size(), *total)))
            raw.append(c.unicode() > 255 ? '?' : static_cast<char>(c.unicode()));
        bytes = raw;
    }
    if (!bytes) return std::nullopt;
    return GraphicBytes{Fit(std::move(*bytes), *total), static_cast<int32_t>(*perRow)};
}

std::optional<QByteArray> ZplGraphicDecoder::DecodeData(QStringView data, int64_t totalBytes, int64_t bytesPerRow)
{
    if (!WithinLimits(totalBytes, bytesPerRow)) return std::nullopt;
    const QStringView t = data.trimmed();
    const bool base64 = t.size() >= 5 && t[0] == u':' && t[4] == u':' && t[2] == u'6' && t[3] == u'4'
        && QStringView(u"ZzBb").contains(t[1]);
    if (!base64) return DecodeHex(t, totalBytes, bytesPerRow);

    // What follows the second colon is the sender's CRC of the Base64 text; it is not checked.
    QStringView body = t.mid(5);
    if (const qsizetype colon = body.indexOf(u':'); colon >= 0) body = body.first(colon);
    const auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    QByteArray bytes = *decoded;
    if (t[1] == u'Z' || t[1] == u'z') {
        // Inflation stops at the size asked for, or at the cap when none was given.
        bool overLimit = false;
        const int64_t limit = totalBytes > 0 ? totalBytes : MaxBytes + 1;
        auto inflated = Inflate(bytes, limit, overLimit);
        if (!inflated) return std::nullopt;
        if (overLimit && totalBytes <= 0) return std::nullopt;
        bytes = std::move(*inflated);
    }
    if (totalBytes > 0) return Fit(std::move(bytes), totalBytes);
    if (bytes.size() > MaxBytes || bytes.size() / bytesPerRow > MaxRows) return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ZplGraphicDecoder::DecodeHex(QStringView data, int64_t totalBytes, int64_t bytesPerRow)
{
    if (!WithinLimits(totalBytes, bytesPerRow)) return std::nullopt;
    const int64_t rowDigits = 2 * bytesPerRow;
    // Past the size asked for nothing more is kept (the rest is only checked); without a size,
    // going past the cap is a failure.
    const int64_t limit = totalBytes > 0 ? totalBytes : MaxBytes;
    QByteArray out;
    int64_t digits = 0;  // digits of the current row
    int64_t count = 0;  // pending repeat count
    bool full = false;

    const auto finishRow = [&](char fill) {
        if (digits % 2 == 1) {
            if (fill) out.back() = static_cast<char>(out.back() | 0x0F);
            ++digits;
        }
        out.append(static_cast<qsizetype>((rowDigits - digits) / 2), fill);
        digits = 0;
    };
    // False when the graphic grew past the cap.
    const auto keep = [&]() {
        if (out.size() <= limit) return true;
        full = true;
        return totalBytes > 0;
    };

    for (const QChar ch : data) {
        const char16_t c = ch.unicode();
        if (c >= u'G' && c <= u'Y') {
            count = std::min<int64_t>(count + (c - u'G' + 1), 2 * MaxBytes + 2);
        } else if (c >= u'g' && c <= u'z') {
            count = std::min<int64_t>(count + 20 * (c - u'g' + 1), 2 * MaxBytes + 2);
        } else if (const int v = HexValue(c); v >= 0) {
            for (int64_t times = count == 0 ? 1 : count; times > 0 && !full; --times) {
                if (digits % 2 == 0)
                    out.append(static_cast<char>(v << 4));
                else
                    out.back() = static_cast<char>(out.back() | v);
                if (++digits == rowDigits) digits = 0;
                if (!keep()) return std::nullopt;
            }
            count = 0;
        } else if (c == u',' || c == u'!') {
            if (full) continue;
            finishRow(c == u',' ? '\0' : '\xFF');
            if (!keep()) return std::nullopt;
        } else if (c == u':') {
            if (full) continue;
            if (digits > 0) finishRow('\0');
            if (out.size() >= bytesPerRow)
                out.append(out.mid(out.size() - bytesPerRow, bytesPerRow));
            else
                out.append(static_cast<qsizetype>(bytesPerRow), '\0');
            if (!keep()) return std::nullopt;
        } else if (!ch.isSpace()) {
            return std::nullopt;
        }
    }
    if (!full && digits > 0) finishRow('\0');
    if (totalBytes > 0) return Fit(std::move(out), totalBytes);
    if (out.size() / bytesPerRow > MaxRows) return std::nullopt;
    return out;
}

QByteArray ZplGraphicDecoder::Fit(QByteArray bytes, int64_t length)
{
    if (bytes.size() == length) return bytes;
    if (bytes.size() > length) return bytes.first(static_cast<qsizetype>(length));
    bytes.append(static_cast<qsizetype>(length - bytes.size()), '\0');
    return bytes;
}

QByteArray ZplGraphicDecoder::ToPng(const QByteArray& bytes, int32_t bytesPerRow, int32_t rows)
{
    const int32_t height = std::max(rows, 1);
    const qsizetype line = static_cast<qsizetype>(bytesPerRow) + 1;
    QByteArray scan(line * height, '\xFF');
    for (int32_t r = 0; r < height; ++r) {
        char* dst = scan.data() + r * line;
        dst[0] = 0;  // no filter
        const qsizetype from = static_cast<qsizetype>(r) * bytesPerRow;
        const qsizetype n = std::clamp<qsizetype>(bytes.size() - from, 0, bytesPerRow);
        // A set bit is a black dot, which is sample 0 in a greyscale PNG.
        for (qsizetype j = 0; j < n; ++j) dst[1 + j] = static_cast<char>(~bytes[from + j]);
    }
    // Runs of equal bytes are what one-bit rows hold: run-length deflate at the fastest level
    // compresses them nearly as well as the default, several times faster.
    QByteArray zipped;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) == Z_OK) {
        zipped.resize(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(scan.size()))));
        z.next_in = reinterpret_cast<Bytef*>(scan.data());
        z.avail_in = static_cast<uInt>(scan.size());
        z.next_out = reinterpret_cast<Bytef*>(zipped.data());
        z.avail_out = static_cast<uInt>(zipped.size());
        const int done = deflate(&z, Z_FINISH);
        zipped.resize(done == Z_STREAM_END ? static_cast<qsizetype>(z.total_out) : 0);
        deflateEnd(&z);
    }

    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    AppendBigEndian(header, static_cast<uint32_t>(bytesPerRow) * 8);
    AppendBigEndian(header, static_cast<uint32_t>(height));
    header.append("\x01\x00\x00\x00\x00", 5);  // bit depth 1, greyscale, deflate, no filter, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", zipped);
    Chunk(png, "IEND", {});
    return png;
}

uint32_t ZplGraphicDecoder::Crc32(QByteArrayView bytes)
{
    if (bytes.isEmpty()) return 0;
    return static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

}  // namespace TarelBarcode::Core
