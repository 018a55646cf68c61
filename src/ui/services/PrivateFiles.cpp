#include "ui/services/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace TarelBarcode::UI::Services::PrivateFiles {

bool EnsureFolder(const QString& path)
{
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    struct stat st {};
    if (lstat(native.constData(), &st) != 0) {
        const QString parent = QFileInfo(QDir::cleanPath(path)).path();
        if (parent != path && !QDir().mkpath(parent)) return false;
        if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
        if (lstat(native.constData(), &st) != 0) return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0) return false;
    return true;
}

void WriteAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Can't create " + path.toStdString() + ": " + file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("Can't write " + path.toStdString() + ": " + file.errorString().toStdString());
}

int CreateExclusive(const QString& path)
{
    return open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::optional<QByteArray> ReadOwned(const QString& path, qint64 maxBytes, bool privateOnly)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> result;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size <= maxBytes
        && (!privateOnly || (st.st_mode & 077) == 0)) {
        QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0) break;
            done += n;
        }
        if (done == bytes.size()) result = std::move(bytes);
    }
    close(fd);
    return result;
}

QString Redact(const QString& text)
{
    // The value as a connection string reads it: quoted with doubled quotes inside, braced with
    // doubled closing braces inside, or else everything up to the next ';' (blanks included).
    // A value left open runs to the end of the line.
    static const QRegularExpression pattern(
        QStringLiteral(R"(\b(pwd|password|passwd|contrase[ñn]a)([ \t]*[=:][ \t]*))"
                       R"(("(?:[^"\r\n]|"")*"?|'(?:[^'\r\n]|'')*'?|\{(?:[^}\r\n]|\}\})*\}?|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(pattern, QStringLiteral("\\1\\2***"));
    return out;
}

}  // namespace TarelBarcode::UI::Services::PrivateFiles
