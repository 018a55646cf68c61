#pragma once

#include "core/model/EnumNames.h"
#include "core/model/ValueSource.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(DataProviderKind, Csv, Excel, SqlServer, MySql, Db2i, Odbc, Sqlite, Access)
TAREL_ENUM(DataSourceCommandKind, Table, Query)
TAREL_ENUM(FilterJoin, And, Or)
TAREL_ENUM(DataFilterOperator, Equals, NotEquals, Greater, GreaterOrEqual, Less, LessOrEqual, Contains, StartsWith)
TAREL_ENUM(DataOfflineMode, SourceThenCopy, SourceOnly, CopyOnly)
TAREL_ENUM(DataCopiesMode, Fixed, FromField, SameRecord)

// Where a binding's rows are; it never holds a password.
struct DataConnection {
    std::optional<QString> FilePath;
    std::optional<QString> Delimiter;
    bool HasHeader = true;
    std::optional<QString> Encoding;
    std::optional<QString> Server;
    std::optional<int32_t> Port;
    std::optional<QString> Database;
    std::optional<QString> User;
    bool IntegratedSecurity = false;
    bool TrustServerCertificate = false;
    bool Secure = false;
    bool UseOdbcDriver = false;
    std::optional<QString> Dsn;
    std::optional<QString> Options;
    bool operator==(const DataConnection&) const = default;
};

struct DataFilter {
    FilterJoin Join = FilterJoin::And;
    QString Field;
    DataFilterOperator Operator = DataFilterOperator::Equals;
    ValueSource Value = ValueSource::Fixed(QString());
    bool operator==(const DataFilter&) const = default;
};

struct DataSortKey {
    QString Field;
    bool Descending = false;
    bool operator==(const DataSortKey&) const = default;
};

// The minimum date-time: the copy was never taken.
inline QDateTime MinDateTime()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0));
}

struct DataSnapshot {
    QDateTime TakenAt = MinDateTime();
    QStringList Columns;
    QList<QStringList> Rows;  // a row may hold fewer cells than there are columns
    bool Truncated = false;
    bool operator==(const DataSnapshot&) const = default;
};

struct DataSourceBinding {
    DataProviderKind Provider = DataProviderKind::Csv;
    std::optional<DataConnection> Connection = DataConnection{};
    DataSourceCommandKind CommandKind = DataSourceCommandKind::Table;
    std::optional<QString> Container;
    std::optional<QString> Table;
    std::optional<QString> Sql;
    QStringList Fields;
    std::vector<DataFilter> Filters;
    std::vector<DataSortKey> Sort;
    std::optional<DataSnapshot> Snapshot;
    DataOfflineMode OfflineMode = DataOfflineMode::SourceThenCopy;
    DataCopiesMode CopiesMode = DataCopiesMode::Fixed;
    int32_t Copies = 1;
    std::optional<QString> QuantityField;

    // Short name of the source for the screens; never empty of meaning: "—" when nothing names it.
    QString DisplayName() const;

    // Older files kept one sort field and direction; they fold into Sort as they are met.
    void ApplyLegacySortDescending(std::optional<bool> descending);
    void ApplyLegacySortField(const std::optional<QString>& field);

    bool operator==(const DataSourceBinding& other) const
    {
        return Provider == other.Provider && Connection == other.Connection && CommandKind == other.CommandKind
            && Container == other.Container && Table == other.Table && Sql == other.Sql && Fields == other.Fields
            && Filters == other.Filters && Sort == other.Sort && Snapshot == other.Snapshot
            && OfflineMode == other.OfflineMode && CopiesMode == other.CopiesMode && Copies == other.Copies
            && QuantityField == other.QuantityField;
    }

private:
    bool pendingDescending_ = false;
};

}  // namespace TarelBarcode::Core
