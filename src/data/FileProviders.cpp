#include "data/FileProviders.h"

#include "core/model/MachineMemory.h"
#include "data/DataSourceException.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace TarelBarcode::Data {

qint64 FileProviders::DefaultMemoryBudget()
{
    return Core::MachineMemory::Budget();
}

void FileProviders::TooLarge(qint64 bytes)
{
    const qint64 megabytes = (bytes + (1 << 20) - 1) >> 20;
    throw DataSourceException(QStringLiteral("DataFileTooLarge"), QString::number(megabytes) + QStringLiteral(" MB"));
}

QString FileProviders::RequireFile(const std::optional<QString>& path)
{
    if (!path || path->trimmed().isEmpty()) throw DataSourceException(QStringLiteral("DataFileMissing"));
    const QFileInfo info(*path);
    if (!info.exists() || !info.isFile()) throw DataSourceException(QStringLiteral("DataFileNotFound"), *path);
    return *path;
}

QStringList FileProviders::ColumnNames(const QStringList& header, qsizetype count)
{
    QStringList names;
    const qsizetype n = std::max(count, header.size());
    names.reserve(n);
    // Names taken, case folded, and the next suffix to try for each base name: a wide table of
    // equal names costs one look-up per column, not a search of every name before it.
    QSet<QString> taken;
    taken.reserve(n);
    QHash<QString, int> nextSuffix;
    for (qsizetype i = 0; i < n; ++i) {
        QString name = i < header.size() ? header[i].trimmed() : QString();
        if (name.isEmpty()) name = QStringLiteral("Campo ") + QString::number(i + 1);
        if (taken.contains(name.toCaseFolded())) {
            const QString base = name.toCaseFolded();
            int& k = nextSuffix[base];
            if (k < 2) k = 2;
            for (;; ++k) {
                const QString candidate = name + u'_' + QString::number(k);
                if (!taken.contains(candidate.toCaseFolded())) {
                    name = candidate;
                    ++k;
                    break;
                }
            }
        }
        taken.insert(name.toCaseFolded());
        names.append(name);
    }
    return names;
}

QStringList FileProviders::Pad(const QStringList& row, qsizetype count)
{
    if (row.size() >= count) return row.mid(0, count);
    QStringList padded = row;
    while (padded.size() < count) padded.append(QString());
    return padded;
}

DataTableResult FileProviders::Shape(const DataRows& records, bool hasHeader)
{
    qsizetype width = 0;
    for (qsizetype r = 0; r < records.size(); ++r) width = std::max(width, records.CellCount(r));
    const bool header = hasHeader && !records.isEmpty();
    DataTableResult table;
    table.Columns = ColumnNames(header ? records.first() : QStringList(), width);
    table.Rows = records.mid(header ? 1 : 0);
    table.Rows.SetWidth(table.Columns.size());
    return table;
}

}  // namespace TarelBarcode::Data
