#pragma once

#include "core/model/Cancellation.h"
#include "ui/services/UpdateManifest.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

namespace TarelBarcode::UI::Services {

enum class DownloadError { NoPackage = 0, InsecureUrl = 1, Network = 2, HashMismatch = 3 };

class UpdateDownloadException : public std::runtime_error {
public:
    explicit UpdateDownloadException(DownloadError error, std::exception_ptr inner = nullptr);
    DownloadError Error() const { return error_; }
    // Only Network carries the failure behind it.
    std::exception_ptr Inner() const { return inner_; }

private:
    DownloadError error_;
    std::exception_ptr inner_;
};

class UpdateDownloader {
public:
    static constexpr qint64 BlockBytes = 81920;
    // Past the announced size plus this margin the transfer stops.
    static constexpr qint64 SizeMargin = 1024 * 1024;
    // The limit when nothing announces a size.
    static constexpr qint64 MaxUnannouncedBytes = 1024LL * 1024 * 1024;

    // Without a client it makes its own and keeps it.
    explicit UpdateDownloader(QNetworkAccessManager* client = nullptr,
                              std::chrono::milliseconds timeout = std::chrono::minutes(10));

    // "TarelBarcode-Actualizacion" in the user's own cache folder (0700, checked to be the user's).
    static QString DefaultFolder();
    // The address's raw last path segment when it is a plain file name, else
    // "TarelBarcode-<version>.deb".
    static QString FileNameFor(const QUrl& url, const QString& version);

    // The full path of the verified package. UpdateDownloadException for the kinds above;
    // the caller's cancellation raises Core::OperationCanceledException. No partial or
    // unverified file is left behind.
    QCoro::Task<QString> DownloadAsync(UpdateInfo info, QString platform, QString folder,
                                       std::function<void(double)> progress = {}, Core::CancellationToken token = {});

private:
    std::unique_ptr<QNetworkAccessManager> ownClient_;
    QNetworkAccessManager* client_;
    std::chrono::milliseconds timeout_;
};

// Hands a verified package to the system's installer.
class IPackageInstaller {
public:
    virtual ~IPackageInstaller() = default;
    // False when the installer could not be started.
    virtual bool Launch(const QString& packagePath) = 0;
};

// Starts the package installer with the package as one argument, without a shell; only an existing
// .deb file is handed over.
class DebPackageInstaller : public IPackageInstaller {
public:
    // Starts a program with its arguments, detached; false when it could not be started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // The system's package installer, asking for the administrator's password.
    static QStringList DefaultCommand()
    {
        return {QStringLiteral("pkexec"), QStringLiteral("apt-get"), QStringLiteral("install"),
                QStringLiteral("--yes")};
    }

    // Without a starter the command is started as a detached process.
    explicit DebPackageInstaller(QStringList command = DefaultCommand(), Starter start = {});
    bool Launch(const QString& packagePath) override;
    // The program and its arguments for that package.
    QStringList CommandFor(const QString& packagePath) const;

private:
    QStringList command_;
    Starter start_;
};

}  // namespace TarelBarcode::UI::Services
