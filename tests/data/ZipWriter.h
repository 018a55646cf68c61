#pragma once

// Builds small ZIP archives in memory for tests of hostile workbooks; real workbooks come from a
// spreadsheet program (see fixtures/xlsx).

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Data::Testing {

struct ZipEntry {
    QString Name;
    QByteArray Data;
    bool Deflate = true;
    std::optional<uint32_t> DeclaredSize{};  // a lie about the inflated size
};

inline void Put16(QByteArray& b, uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
inline void Put32(QByteArray& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline QByteArray RawDeflate(const QByteArray& data)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

inline QByteArray MakeZip(const std::vector<ZipEntry>& entries)
{
    QByteArray zip, directory;
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.Name.toUtf8();
        const QByteArray stored = e.Deflate ? RawDeflate(e.Data) : e.Data;
        const uint32_t crc =
            uint32_t(crc32(0, reinterpret_cast<const Bytef*>(e.Data.constData()), uInt(e.Data.size())));
        const uint32_t size = e.DeclaredSize.value_or(uint32_t(e.Data.size()));
        const uint32_t offset = uint32_t(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        Put16(zip, 0x800);
        Put16(zip, e.Deflate ? 8 : 0);
        Put32(zip, 0);
        Put32(zip, crc);
        Put32(zip, uint32_t(stored.size()));
        Put32(zip, size);
        Put16(zip, uint32_t(name.size()));
        Put16(zip, 0);
        zip += name;
        zip += stored;

        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0x800);
        Put16(directory, e.Deflate ? 8 : 0);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, uint32_t(stored.size()));
        Put32(directory, size);
        Put16(directory, uint32_t(name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    const uint32_t directoryOffset = uint32_t(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, uint32_t(entries.size()));
    Put16(zip, uint32_t(entries.size()));
    Put32(zip, uint32_t(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

}  // namespace TarelBarcode::Data::Testing
