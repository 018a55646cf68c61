#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// One-bit graphic bytes: rows one after another, the leftmost dot in the high bit, 1 black.
struct GraphicBytes {
    QByteArray Bytes;
    int32_t BytesPerRow = 0;
    bool operator==(const GraphicBytes&) const = default;
};

// Decodes ZPL graphic data (hexadecimal with run-length compression, binary, Base64 and
// Base64 of zlib data) and writes one-bit PNG files. Every failure is a result, never a throw.
// Import files are untrusted, so sizes are checked before anything is allocated.
class ZplGraphicDecoder {
public:
    static constexpr int64_t MaxBytesPerRow = 8192;
    static constexpr int64_t MaxRows = 65535;
    static constexpr int64_t MaxBytes = int64_t{32} * 1024 * 1024;

    // Whether a graphic of that many bytes (0 or less: not known yet) and row width may be decoded.
    static bool WithinLimits(int64_t totalBytes, int64_t bytesPerRow);

    // The text after "^GF": format, binary byte count, graphic field count, bytes per row, data.
    static std::optional<GraphicBytes> DecodeGf(const QString& text);
    // Hexadecimal or ":Z64:"/":B64:" data; a total of 0 or less keeps the length the data give.
    static std::optional<QByteArray> DecodeData(QStringView data, int64_t totalBytes, int64_t bytesPerRow);
    static std::optional<QByteArray> DecodeHex(QStringView data, int64_t totalBytes, int64_t bytesPerRow);
    // Exactly length bytes: cut, or padded with white.
    static QByteArray Fit(QByteArray bytes, int64_t length);

    // A greyscale one-bit PNG bytesPerRow x 8 dots wide and at least one row high.
    static QByteArray ToPng(const QByteArray& bytes, int32_t bytesPerRow, int32_t rows);
    static uint32_t Crc32(QByteArrayView bytes);
};

}  // namespace TarelBarcode::Core
