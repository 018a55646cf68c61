#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace TarelBarcode::Data {

// A ZIP file that can't be trusted: read through its central directory, stored or deflated
// entries only, with caps on entry count and inflated sizes. Entry names are only keys here;
// nothing is ever written to disk.
class ZipArchive {
public:
    struct Limits {
        int64_t MaxFileSize = int64_t(512) << 20;
        int32_t MaxEntries = 20000;
        int64_t MaxEntrySize = int64_t(512) << 20;
        int64_t MaxTotalSize = int64_t(1) << 30;
    };

    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static ZipArchive Open(const QString& path) { return Open(path, Limits{}); }
    static ZipArchive Open(const QString& path, const Limits& limits);
    static ZipArchive FromBytes(QByteArray bytes, const Limits& limits);

    // Names ignore letter case, as package part names do.
    bool Contains(const QString& name) const;
    // The inflated size the directory gives for the entry, which Read holds to; -1 without it.
    qint64 SizeOf(const QString& name) const;
    // The entry's bytes, checked against its CRC; Error when it can't be read or breaks a cap.
    QByteArray Read(const QString& name);

private:
    struct Entry {
        uint16_t Method = 0;
        uint32_t Crc = 0;
        uint32_t CompressedSize = 0;
        uint32_t Size = 0;
        uint32_t LocalOffset = 0;
    };
    QByteArray bytes_;
    QHash<QString, Entry> entries_;
    Limits limits_;
    int64_t inflated_ = 0;
};

}  // namespace TarelBarcode::Data
