#include "ui/services/UpdateDownloader.h"

#include "ui/services/PrivateFiles.h"
#include "ui/services/ReplyGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <qcoro/qcoronetworkreply.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace TarelBarcode::UI::Services {

namespace {

const char* ErrorName(DownloadError error)
{
    switch (error) {
    case DownloadError::NoPackage:
        return "NoPackage";
    case DownloadError::InsecureUrl:
        return "InsecureUrl";
    case DownloadError::Network:
        return "Network";
    case DownloadError::HashMismatch:
        return "HashMismatch";
    }
    return "Network";
}

bool IsPlainFileName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return !name.isEmpty() && !name.startsWith(u'.') && allowed.match(name).hasMatch();
}

[[noreturn]] void ThrowNetwork(const std::string& why)
{
    throw UpdateDownloadException(DownloadError::Network, std::make_exception_ptr(std::runtime_error(why)));
}

}  // namespace

UpdateDownloadException::UpdateDownloadException(DownloadError error, std::exception_ptr inner)
    : std::runtime_error(ErrorName(error)),
      error_(error),
      inner_(error == DownloadError::Network ? inner : nullptr)
{}

UpdateDownloader::UpdateDownloader(QNetworkAccessManager* client, std::chrono::milliseconds timeout)
    : ownClient_(client ? nullptr : std::make_unique<QNetworkAccessManager>()),
      client_(client ? client : ownClient_.get()),
      timeout_(timeout)
{}

QString UpdateDownloader::DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("TarelBarcode/TarelBarcode-Actualizacion"));
}

QString UpdateDownloader::FileNameFor(const QUrl& url, const QString& version)
{
    const QString path = url.path(QUrl::FullyEncoded);
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    if (IsPlainFileName(segment)) return segment;
    const QString fallBack = QStringLiteral("TarelBarcode-") + version + QStringLiteral(".deb");
    return IsPlainFileName(fallBack) ? fallBack : QStringLiteral("TarelBarcode-update.deb");
}

QCoro::Task<QString> UpdateDownloader::DownloadAsync(UpdateInfo info, QString platform, QString folder,
                                                     std::function<void(double)> progress,
                                                     Core::CancellationToken token)
{
    const auto package = info.For(platform);
    if (!package || package->Sha256.trimmed().isEmpty()) throw UpdateDownloadException(DownloadError::NoPackage);
    const QUrl url(package->Url, QUrl::StrictMode);
    if (package->Url.isEmpty() || !url.isValid() || url.isRelative() || url.scheme() != u"https"
        || url.host().isEmpty())
        throw UpdateDownloadException(DownloadError::InsecureUrl);

    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!PrivateFiles::EnsureFolder(folder))
        throw std::runtime_error("The update folder can't be used: " + folder.toStdString());
    const QString target = QDir(folder).filePath(FileNameFor(url, info.Version));
    if (QFileInfo(target).absolutePath() != folder) throw std::runtime_error("Bad file name for the update");
    token.ThrowIfCancellationRequested();

    // The body goes to a new private file first; only the verified file carries the real name.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    if (!part.open()) ThrowNetwork("Can't create the download file: " + part.errorString().toStdString());
    const QString partPath = part.fileName();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    ReplyHandle reply(client_->get(request));
    reply->setReadBufferSize(4 * BlockBytes);
    ReplyGuard guard(reply.get(), timeout_, token);

    qint64 expected = -1;
    qint64 cap = MaxUnannouncedBytes;
    qint64 written = 0;
    std::string failure;
    auto copy = [&, r = reply.get()] {
        if (!failure.empty()) return;
        if (expected < 0) {
            const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
            expected = announced.isValid() ? announced.toLongLong() : package->Bytes;
            if (expected > 0) cap = std::min(expected, MaxUnannouncedBytes) + SizeMargin;
        }
        QByteArray block;
        while (!(block = r->read(BlockBytes)).isEmpty()) {
            if (written + block.size() > cap) {
                failure = "The server sent more than announced";
                QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                return;
            }
            if (part.write(block) != block.size()) {
                failure = "Can't write the download file: " + part.errorString().toStdString();
                QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                return;
            }
            written += block.size();
            if (expected > 0 && progress) progress(std::min(1.0, double(written) / double(expected)));
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), copy);
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299) copy();

    const bool flushed = part.flush() && fsync(part.handle()) == 0;
    part.close();
    if (guard.Cancelled()) throw Core::OperationCanceledException();  // the part file goes with `part`
    if (!failure.empty()) ThrowNetwork(failure);
    if (guard.TimedOut()) ThrowNetwork("The download took too long");
    if (reply->error() != QNetworkReply::NoError) ThrowNetwork(reply->errorString().toStdString());
    if (status < 200 || status > 299) ThrowNetwork("HTTP status " + std::to_string(status));
    if (!flushed) ThrowNetwork("Can't write the download file");

    // The part file is hashed where it lies; only a match takes the real name, so a failed
    // download never touches an earlier verified package of that name. A failure here leaves
    // the part file to `part`, which removes it.
    QString hash;
    {
        const int fd = open(QFile::encodeName(partPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        QFile file;
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0) close(fd);
            throw std::runtime_error("Can't read the downloaded file back");
        }
        hash = UpdateManifest::HashOf(&file);
    }
    if (!UpdateManifest::HashMatches(package->Sha256, hash)) throw UpdateDownloadException(DownloadError::HashMismatch);

    // rename() replaces an existing file (or link) of that name rather than writing through it.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) != 0)
        ThrowNetwork("Can't move the download into place");
    part.setAutoRemove(false);
    if (progress) progress(1.0);
    co_return target;
}

DebPackageInstaller::DebPackageInstaller(QStringList command, Starter start)
    : command_(std::move(command)),
      start_(std::move(start))
{
    if (!start_)
        start_ = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

QStringList DebPackageInstaller::CommandFor(const QString& packagePath) const
{
    // An absolute path is read as a package file and can never pass for an option.
    return command_ + QStringList{QFileInfo(packagePath).absoluteFilePath()};
}

bool DebPackageInstaller::Launch(const QString& packagePath)
{
    // Only a package file goes to the package installer; nothing else is ever started.
    const QFileInfo file(packagePath);
    if (command_.isEmpty() || !file.isFile() || file.suffix().compare(u"deb", Qt::CaseInsensitive) != 0) return false;
    const QStringList command = CommandFor(packagePath);
    return start_(command.first(), command.mid(1));
}

}  // namespace TarelBarcode::UI::Services
