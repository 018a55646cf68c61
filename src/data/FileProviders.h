#pragma once

#include "data/DataTable.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace TarelBarcode::Data {

// Steps the file providers share.
class FileProviders {
public:
    // The memory the cells of one file may take: the machine's budget.
    static qint64 DefaultMemoryBudget();
    // What a padded cell would cost a caller that takes its row as a list.
    static constexpr qint64 PaddedCellCost = qint64(sizeof(QString));
    // "DataFileTooLarge" with the bytes the file would need, in megabytes.
    [[noreturn]] static void TooLarge(qint64 bytes);
    // "DataFileMissing" for no path, "DataFileNotFound" (with the path) for a missing file.
    static QString RequireFile(const std::optional<QString>& path);
    // Trimmed, non-empty ("Campo n") and unique ignoring case ("Precio_2"); exactly
    // max(count, header size) names.
    static QStringList ColumnNames(const QStringList& header, qsizetype count);
    // The row cut or padded with empty texts to exactly count cells.
    static QStringList Pad(const QStringList& row, qsizetype count);
    // Header, columns and rows (reading as padded) of records that already lost their blank ones.
    static DataTableResult Shape(const DataRows& records, bool hasHeader);
};

}  // namespace TarelBarcode::Data
