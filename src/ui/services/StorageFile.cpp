#include "ui/services/StorageFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace TarelBarcode::UI::Services {

QByteArray IStorageFile::ReadAll()
{
    const auto stream = OpenRead();
    QByteArray bytes = stream->readAll();
    if (auto* file = qobject_cast<QFileDevice*>(stream.get()); file && file->error() != QFileDevice::NoError)
        throw StorageError(file->errorString());
    return bytes;
}

LocalStorageFile::LocalStorageFile(QString path, SyncStep sync) : path_(std::move(path)), sync_(sync ? sync : ::fsync)
{}

QString LocalStorageFile::Name() const
{
    return QFileInfo(path_).fileName();
}

std::unique_ptr<QIODevice> LocalStorageFile::OpenRead()
{
    auto file = std::make_unique<QFile>(path_);
    if (!file->open(QIODevice::ReadOnly)) throw StorageError(file->errorString());
    return file;
}

void LocalStorageFile::WriteAll(const QByteArray& bytes)
{
    // A save file would rename over a file the user made read-only; honour the protection (also
    // for a user whom the system lets write anything).
    struct stat st {};
    const bool exists = ::stat(QFile::encodeName(path_).constData(), &st) == 0;
    if (exists && (!QFileInfo(path_).isWritable() || (st.st_mode & 0222) == 0))
        throw StorageError(QString::fromLocal8Bit(std::strerror(EACCES)));
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) throw StorageError(file.errorString());
    // Written straight to the descriptor and synced: a full disk then fails here with the
    // system's reason, where the buffered flush inside commit only knows "Unknown error".
    const int fd = file.handle();
    const auto fail = [&file](int error) {
        file.cancelWriting();
        throw StorageError(QString::fromLocal8Bit(std::strerror(error)));
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        written += n;
    }
    if (sync_(fd) != 0) fail(errno);
    if (!file.commit()) throw StorageError(file.errorString());
}

}  // namespace TarelBarcode::UI::Services
