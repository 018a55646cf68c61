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

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <new>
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

// The process's peak resident bytes since the last reset; -1 where the system can't tell.
inline qint64 PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Sets the peak to what the process holds now.
inline bool ResetPeakResidentBytes()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAREL_DATA_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TAREL_DATA_ADDRESS_SANITIZER)
// The sanitizer reserves address space by the terabyte: no limit on it can be set.
inline constexpr bool AddressSpaceLimits = false;
#else
inline constexpr bool AddressSpaceLimits = true;
#endif

// Holds the process's address space to `room` bytes more than it maps now; false when it can't.
inline bool LimitAddressSpace(qint64 room)
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(room);
    return pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

// For a child process (EXPECT_EXIT) that reads a result the source would never end: the read
// runs with its address space held to 2 GB more than now, so a read that holds it all fails
// in the child instead of taking the machine's memory. 0 when it read exactly `rows` rows, said
// there were more and grew by less than `most` bytes; 1 when memory ran out, 2 when the limit
// can't be set, 3 for another result or failure (its key on stderr), 4 when it grew past `most`.
inline int ReadsRowsWithin(const std::function<DataTableResult()>& read, qsizetype rows, qint64 most)
{
    if (!LimitAddressSpace(qint64{2} << 30) || !ResetPeakResidentBytes()) return 2;
    const qint64 before = PeakResidentBytes();
    try {
        DataTableResult result;
        const QString key = KeyOf([&] { result = read(); });
        if (key != u"(none)" || result.Rows.size() != rows || !result.Truncated) {
            std::fprintf(stderr, "%s, %lld rows\n", key.toUtf8().constData(), qlonglong(result.Rows.size()));
            return 3;
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    const qint64 grown = PeakResidentBytes() - before;
    std::fprintf(stderr, "grew by %lld MB\n", qlonglong(grown >> 20));
    return grown < most ? 0 : 4;
}

}  // namespace TarelBarcode::Data::Testing
