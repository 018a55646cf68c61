#include "data/ZipArchive.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>

namespace TarelBarcode::Data {

namespace {

uint16_t U16(const QByteArray& b, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t U32(const QByteArray& b, qsizetype at)
{
    return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

QString Key(const QString& name)
{
    return name.toLower();
}

constexpr uint32_t EndSignature = 0x06054b50, CentralSignature = 0x02014b50, LocalSignature = 0x04034b50;
constexpr qsizetype EndSize = 22, CentralSize = 46, LocalSize = 30;

}  // namespace

ZipArchive ZipArchive::Open(const QString& path, const Limits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(file.errorString().toStdString());
    if (file.size() > limits.MaxFileSize) throw Error("the file is too large");
    return FromBytes(file.readAll(), limits);
}

ZipArchive ZipArchive::FromBytes(QByteArray bytes, const Limits& limits)
{
    ZipArchive zip;
    zip.limits_ = limits;
    zip.bytes_ = std::move(bytes);
    const QByteArray& b = zip.bytes_;
    if (b.size() > limits.MaxFileSize) throw Error("the file is too large");
    if (b.size() < EndSize) throw Error("not a ZIP archive");

    // The end record sits within the last 64 KiB (its comment can be that long).
    qsizetype end = -1;
    for (qsizetype at = b.size() - EndSize; at >= 0 && at >= b.size() - EndSize - 0xFFFF; --at)
        if (U32(b, at) == EndSignature) {
            end = at;
            break;
        }
    if (end < 0) throw Error("not a ZIP archive");
    const uint16_t count = U16(b, end + 10);
    const uint32_t directorySize = U32(b, end + 12), directoryOffset = U32(b, end + 16);
    if (U16(b, end + 4) != 0 || U16(b, end + 6) != 0) throw Error("multi-part archives are not supported");
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFFu) throw Error("ZIP64 archives are not supported");
    if (count > limits.MaxEntries) throw Error("too many entries");
    if (qint64(directoryOffset) + directorySize > end) throw Error("damaged central directory");

    qsizetype at = directoryOffset;
    for (uint16_t i = 0; i < count; ++i) {
        if (at + CentralSize > end || U32(b, at) != CentralSignature) throw Error("damaged central directory");
        Entry e;
        const uint16_t flags = U16(b, at + 8);
        e.Method = U16(b, at + 10);
        e.Crc = U32(b, at + 16);
        e.CompressedSize = U32(b, at + 20);
        e.Size = U32(b, at + 24);
        const uint16_t nameLength = U16(b, at + 28), extraLength = U16(b, at + 30), commentLength = U16(b, at + 32);
        e.LocalOffset = U32(b, at + 42);
        if (at + CentralSize + nameLength > end) throw Error("damaged central directory");
        const QByteArray rawName = b.mid(at + CentralSize, nameLength);
        const QString name = (flags & 0x800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        at += CentralSize + nameLength + extraLength + commentLength;
        if (flags & 0x1) continue;  // encrypted: never readable, so never found
        zip.entries_.insert(Key(name), e);
    }
    return zip;
}

bool ZipArchive::Contains(const QString& name) const
{
    return entries_.contains(Key(name));
}

qint64 ZipArchive::SizeOf(const QString& name) const
{
    const auto it = entries_.constFind(Key(name));
    return it == entries_.constEnd() ? -1 : qint64(it->Size);
}

QByteArray ZipArchive::Read(const QString& name)
{
    const auto it = entries_.constFind(Key(name));
    if (it == entries_.constEnd()) throw Error("missing entry");
    const Entry& e = *it;
    const QByteArray& b = bytes_;
    const qsizetype local = e.LocalOffset;
    if (local + LocalSize > b.size() || U32(b, local) != LocalSignature) throw Error("damaged entry");
    const qsizetype data = local + LocalSize + U16(b, local + 26) + U16(b, local + 28);
    if (data + qsizetype(e.CompressedSize) > b.size()) throw Error("damaged entry");
    if (e.Size > limits_.MaxEntrySize || inflated_ + e.Size > limits_.MaxTotalSize) throw Error("entry too large");

    QByteArray out;
    if (e.Method == 0) {
        if (e.CompressedSize != e.Size) throw Error("damaged entry");
        out = b.mid(data, e.Size);
    } else if (e.Method == 8) {
        // Inflate into exactly the declared size; a stream that wants more breaks the caps.
        out.resize(e.Size);
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw Error("inflate failed");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.constData() + data));
        z.avail_in = e.CompressedSize;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = e.Size;
        int rc = inflate(&z, Z_FINISH);
        if (rc == Z_BUF_ERROR && z.avail_out == 0) {
            // Everything declared came out; make sure the stream really ends here.
            char probe;
            z.next_out = reinterpret_cast<Bytef*>(&probe);
            z.avail_out = 1;
            rc = inflate(&z, Z_FINISH);
            if (rc != Z_STREAM_END || z.avail_out == 0) rc = Z_DATA_ERROR;
        }
        const uLong produced = z.total_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != e.Size) throw Error("damaged entry");
    } else {
        throw Error("unsupported compression method");
    }
    if (crc32(0, reinterpret_cast<const Bytef*>(out.constData()), static_cast<uInt>(out.size())) != e.Crc)
        throw Error("checksum mismatch");
    inflated_ += out.size();
    return out;
}

}  // namespace TarelBarcode::Data
