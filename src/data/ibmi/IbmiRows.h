#pragma once

#include "data/ibmi/IbmiFrames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace TarelBarcode::Data {

struct IbmiField {
    QString Name;  // as shown: decoded with the CCSID the server tags it with
    int32_t SqlType = 0;
    int32_t Length = 0;
    int32_t Scale = 0;
    int32_t Precision = 0;
    int32_t Ccsid = 0;
    QString SqlName;  // as the server takes it in SQL text
    bool operator==(const IbmiField&) const = default;
};

struct IbmiFormat {
    QList<IbmiField> Fields;
    int32_t RowSize = 0;
    bool operator==(const IbmiFormat&) const = default;
};

// Column descriptions and row records of database replies. A description or record that runs
// past the reply throws std::out_of_range.
namespace IbmiRows {

std::optional<IbmiFormat> Format(const IbmiReply& reply, int serverCcsid);
IbmiFormat SuperExtended(const IbmiReply& reply, qint64 dataStart, int serverCcsid);
IbmiFormat Extended(const IbmiReply& reply, qint64 dataStart);
// Appends the reply's rows, never beyond maxRows in all.
void Read(const IbmiReply& reply, const std::optional<IbmiFormat>& format, int serverCcsid, QList<QStringList>& rows,
          qsizetype maxRows);
QString Value(const IbmiField& field, const QByteArray& bytes, int serverCcsid);
QString Graphic(const QByteArray& bytes, int ccsid);
QString Packed(const QByteArray& bytes, int scale);
QString Zoned(const QByteArray& bytes, int scale);
QString Number(const QString& digits, int scale, bool negative);
QString Timestamp(const QString& text);

}  // namespace IbmiRows

}  // namespace TarelBarcode::Data
