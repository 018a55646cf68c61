#pragma once

// Shared by the data-file targets: the bytes become a file, and a table read from it must be
// well formed (named, unique columns; every row exactly as wide as the columns).

#include "FuzzSupport.h"

#include "data/DataTable.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <unistd.h>

namespace TarelBarcode::Fuzzing {

inline QString WriteDataFile(const uint8_t* data, size_t size, const QString& fileName)
{
    static const QString folder = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/tarel-fuzz-data-") + QString::number(getpid());
        QDir().mkpath(p);
        return p;
    }();
    const QString path = folder + u'/' + fileName;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

inline void CheckTable(const Data::DataTableResult& table)
{
    QSet<QString> names;
    for (const QString& column : table.Columns) {
        if (column.trimmed().isEmpty()) Finding("a column without a name");
        if (column != column.trimmed()) Finding("a column name not trimmed:", column);
        const QString folded = column.toCaseFolded();
        if (names.contains(folded)) Finding("two columns of one name:", column);
        names.insert(folded);
    }
    for (const QStringList& row : table.Rows)
        if (row.size() != table.Columns.size()) Finding("a row not as wide as the columns");
}

}  // namespace TarelBarcode::Fuzzing
