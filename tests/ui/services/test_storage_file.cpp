#include "ui/services/StorageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace TarelBarcode::UI::Services;

namespace {

int FullDisk(int)
{
    errno = ENOSPC;
    return -1;
}

QByteArray Content(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

}  // namespace

TEST(LocalStorageFile, AFailedSyncReportsTheSystemsReasonAndKeepsTheOldFile)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> before;  // none: no file yet
    };
    const Case cases[] = {
        {"over an existing file", QByteArray("^XA^FDviejo^FS^XZ")},
        {"a new file", std::nullopt},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("etiqueta.tlab"));
        if (c.before) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.before);
        }
        QString reason;
        try {
            LocalStorageFile(path, FullDisk).WriteAll("^XA^FDnuevo^FS^XZ");
        } catch (const StorageError& e) {
            reason = e.Message();
        }
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOSPC))) << c.name;
        EXPECT_EQ(Content(path), c.before.value_or("(none)")) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  c.before ? QStringList{QStringLiteral("etiqueta.tlab")} : QStringList())
            << c.name << ": nothing half written is left behind";
    }
    // With the system's sync the same write goes through.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("etiqueta.tlab"));
    LocalStorageFile(path).WriteAll("^XA^XZ");
    EXPECT_EQ(Content(path), "^XA^XZ");
}
