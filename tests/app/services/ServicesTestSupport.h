#pragma once

#include "app/services/CrashGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

#include <gtest/gtest.h>

namespace TarelBarcode::Testing {

// The one application object of this test program; every delivery is guarded as in the program.
inline QCoreApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "tests_app_services";
    static char* argv[] = {name, nullptr};
    static auto* app = new UI::Services::GuardedApplication<QCoreApplication>(argc, argv);
    return *app;
}

namespace Detail {
template <class T>
QCoro::Task<> Run(QEventLoop& loop, bool& done, std::optional<T>& result, std::exception_ptr& error,
                  QCoro::Task<T> task)
{
    try {
        result = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace Detail

// Waits for a task in a nested loop and rethrows what it threw (QCoro's own waitFor never
// returns when the task throws).
template <class T>
T Await(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    bool done = false;
    std::optional<T> result;
    std::exception_ptr error;
    Detail::Run(loop, done, result, error, std::move(task));
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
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
