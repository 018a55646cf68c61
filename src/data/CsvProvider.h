#pragma once

#include "data/DataProvider.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace TarelBarcode::Data {

// Delimited text files: the whole file as text cells, neither filtered nor sorted.
class CsvProvider : public IDataProvider {
public:
    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Csv; }
    bool IsServer() const override { return false; }
    // The file's name, extension included.
    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const override;

    static QString Decode(const QByteArray& bytes, const std::optional<QString>& encoding);
    // ";", ",", TAB, "|" scored over the first ten non-blank lines; "," when none occurs.
    static QChar DetectDelimiter(const QString& text);
    // Columns and padded rows; the setting "\t" means TAB, an empty one asks DetectDelimiter.
    static DataTableResult Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader);
    static QList<QStringList> Split(const QString& text, QChar delimiter);
    static int CountOutsideQuotes(QStringView line, QChar c);
};

}  // namespace TarelBarcode::Data
