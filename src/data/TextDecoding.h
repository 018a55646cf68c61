#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace TarelBarcode::Data {

namespace TextDecoding {

// Bytes of a text file. Without a name: a UTF-8 or UTF-16LE byte-order mark decides, else strict
// UTF-8, else Windows-1252. A named encoding decodes every byte; for the UTF encodings one
// leading byte-order mark is dropped so that it does not end up in the first column's name.
// An unknown name is a DataSourceException.
QString Decode(const QByteArray& bytes, const std::optional<QString>& encoding);

QString FromWindows1252(const QByteArray& bytes);
// Through ICU's converter of that name, chunkBytes at a time (ICU takes 32-bit sizes).
QString WithIcu(const QByteArray& bytes, const QString& name, qsizetype chunkBytes = qsizetype(1) << 24);

}  // namespace TextDecoding

}  // namespace TarelBarcode::Data
