#pragma once

#include "core/model/LabelDocument.h"
#include "data/DataSourceException.h"
#include "data/DataTable.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace TarelBarcode::Data::Testing {

inline QString Fixture(const QString& name)
{
    return TarelBarcode::Testing::TestDataFolder() + QStringLiteral("/fixtures/") + name;
}

inline QStringList Row(std::initializer_list<const char*> cells)
{
    QStringList row;
    for (const char* c : cells) row.append(QString::fromUtf8(c));
    return row;
}

// The key of the DataSourceException the call raises; "(none)" when it raises nothing.
inline QString KeyOf(const std::function<void()>& call, std::optional<QString>* detail = nullptr)
{
    try {
        call();
    } catch (const DataSourceException& e) {
        if (detail) *detail = e.Detail();
        return e.Key();
    }
    return QStringLiteral("(none)");
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

}  // namespace TarelBarcode::Data::Testing
