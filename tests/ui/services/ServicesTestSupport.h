#pragma once

#include "ui/services/CrashGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "support/AwaitTask.h"

#include <gtest/gtest.h>

namespace TarelBarcode::Testing {

// The one application object of this test program; every delivery is guarded as in the program.
inline QCoreApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "tests_ui_services";
    static char* argv[] = {name, nullptr};
    static auto* app = new UI::Services::GuardedApplication<QCoreApplication>(argc, argv);
    return *app;
}

// Runs the openssl command line; the test fails when it does.
inline QByteArray Openssl(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

}  // namespace TarelBarcode::Testing
