#include "ui/services/FilePickers.h"

#include "ui/localization/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TarelBarcode::UI::Services {

using Localization::Texts;

// GCC 12 mishandles braced lists and some temporaries inside a coroutine, so the coroutines below
// take their arguments from named locals built by plain functions.
namespace {

QString Failure(const QString& path, int error)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// A folder of the shared temporary folder is only used when it is a real folder of ours.
void EnsurePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0) return;
    if (errno != EEXIST) throw StorageError(Failure(path, errno));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) throw StorageError(Failure(path, errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) throw StorageError(Failure(path, EPERM));
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) throw StorageError(Failure(path, errno));
}

constexpr const char* InUseName = "/.in-use";

// The pick folders of this program: each holds a lock on its ".in-use" file while the program
// runs, so another instance's sweep leaves it alone; all are removed when the program ends.
class PickFolders {
public:
    ~PickFolders() { RemoveAll(); }

    void Add(const std::string& folder)
    {
        const int fd = ::open((folder + InUseName).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        std::lock_guard lock(mutex_);
        held_.push_back({folder, fd});
    }
    void RemoveAll()
    {
        std::lock_guard lock(mutex_);
        for (const auto& [folder, fd] : held_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            if (fd >= 0) ::close(fd);
        }
        held_.clear();
    }
    void Forget(const std::string& folder)
    {
        std::lock_guard lock(mutex_);
        for (auto it = held_.begin(); it != held_.end(); ++it)
            if (it->first == folder) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
                if (it->second >= 0) ::close(it->second);
                held_.erase(it);
                return;
            }
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, int>> held_;
};

PickFolders& OwnFolders()
{
    static PickFolders folders;
    return folders;
}

QString NewPickFolder(const QString& base)
{
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/pick-XXXXXX"));
    if (!::mkdtemp(pattern.data())) throw StorageError(Failure(base, errno));
    OwnFolders().Add(pattern.toStdString());
    return QFile::decodeName(pattern);
}

// A folder left by a program that ended without removing it (a crash): nobody holds its lock.
// A folder younger than a minute may be one another program is just making.
bool IsStale(const std::filesystem::path& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if (::time(nullptr) - st.st_mtime < 60) return false;
    const int fd = ::open((folder.string() + InUseName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Only the last component of what the platform calls the file, never a way out of the folder.
QString SafeFileName(const QString& name)
{
    const QString last = QFileInfo(name).fileName();
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) return QStringLiteral("datos");
    return last;
}

// Runs on the thread pool; the empty text means success.
QString CopyStream(QIODevice* source, const QString& target)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return target + QStringLiteral(": ") + out.errorString();
    for (;;) {
        const QByteArray chunk = source->read(1 << 16);
        if (chunk.isEmpty()) break;
        if (out.write(chunk) != chunk.size()) return target + QStringLiteral(": ") + out.errorString();
    }
    if (auto* file = qobject_cast<QFileDevice*>(source); file && file->error() != QFileDevice::NoError)
        return file->errorString();
    if (!out.flush()) return target + QStringLiteral(": ") + out.errorString();
    return {};
}

QFuture<QString> StartCopy(StorageFile file, const QString& target)
{
    std::shared_ptr<QIODevice> source = file->OpenRead();
    return QtConcurrent::run([source, target] { return CopyStream(source.get(), target); });
}

QString PickTarget(const IStorageFile& file)
{
    const QString base = FilePickers::CopiesFolder();
    EnsurePrivateFolder(base);
    FilePickers::RemoveStaleCopies();
    return NewPickFolder(base) + QLatin1Char('/') + SafeFileName(file.Name());
}

bool IsExistingFile(const std::optional<QString>& path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

PickerOptions OpenOptions(const QString& titleKey, std::vector<FileType> types)
{
    PickerOptions options;
    options.Title = Texts::Current()[titleKey];
    options.Types = std::move(types);
    return options;
}

PickerOptions LabelOpenOptions()
{
    return OpenOptions(QStringLiteral("CmdOpen"),
                       {FileTypes::Label(), FileTypes::PrinterCodeImport(), FileTypes::AllFiles()});
}

PickerOptions ImageOpenOptions()
{
    return OpenOptions(QStringLiteral("ImagePickTitle"), {FileTypes::Image()});
}

PickerOptions LabelSaveOptions(const QString& suggestedName)
{
    PickerOptions options = OpenOptions(QStringLiteral("CmdSave"), {FileTypes::Label()});
    options.SuggestedName = suggestedName + QStringLiteral(".tlab");
    options.DefaultExtension = QStringLiteral("tlab");
    return options;
}

PickerOptions PrintFileSaveOptions(const QString& suggestedName, const QString& extension)
{
    PickerOptions options =
        OpenOptions(QStringLiteral("PrintToFile"), {FileTypes::PrinterCode(extension), FileTypes::AllFiles()});
    options.SuggestedName = suggestedName + extension;
    QString bare = extension;
    while (bare.startsWith(QLatin1Char('.'))) bare.remove(0, 1);
    options.DefaultExtension = bare;
    return options;
}

PickerOptions DataOpenOptions(Core::DataProviderKind kind)
{
    return OpenOptions(FileTypes::DataTitleKey(kind), {FileTypes::ForData(kind), FileTypes::AllFiles()});
}

}  // namespace

QCoro::Task<StorageFile> FilePickers::OpenLabelAsync(IStorageProvider& storage)
{
    PickerOptions options = LabelOpenOptions();
    StorageFile file = co_await storage.OpenFileAsync(std::move(options));
    co_return file;
}

QCoro::Task<StorageFile> FilePickers::OpenImageAsync(IStorageProvider& storage)
{
    PickerOptions options = ImageOpenOptions();
    StorageFile file = co_await storage.OpenFileAsync(std::move(options));
    co_return file;
}

QCoro::Task<StorageFile> FilePickers::SaveLabelAsync(IStorageProvider& storage, QString suggestedName)
{
    PickerOptions options = LabelSaveOptions(suggestedName);
    StorageFile file = co_await storage.SaveFileAsync(std::move(options));
    co_return file;
}

QCoro::Task<StorageFile> FilePickers::SavePrintFileAsync(IStorageProvider& storage, QString suggestedName,
                                                         QString extension)
{
    PickerOptions options = PrintFileSaveOptions(suggestedName, extension);
    StorageFile file = co_await storage.SaveFileAsync(std::move(options));
    co_return file;
}

QCoro::Task<std::optional<QString>> FilePickers::OpenDataFileAsync(IStorageProvider& storage,
                                                                   Core::DataProviderKind kind)
{
    PickerOptions options = DataOpenOptions(kind);
    StorageFile file = co_await storage.OpenFileAsync(std::move(options));
    std::optional<QString> path;
    if (file) path = co_await LocalCopyAsync(file);
    co_return path;
}

QCoro::Task<StorageFile> FilePickers::FileFromPathAsync(IStorageProvider& storage, QString path)
{
    StorageFile file;
    if (IsExistingFile(path)) file = co_await storage.FileFromPathAsync(path);
    co_return file;
}

QString FilePickers::CopiesFolder()
{
    return QDir::tempPath() + QStringLiteral("/TarelBarcode-datos");
}

QCoro::Task<QString> FilePickers::LocalCopyAsync(StorageFile file)
{
    std::optional<QString> local = file->LocalPath();
    if (IsExistingFile(local)) co_return *local;

    QString target = PickTarget(*file);
    QFuture<QString> copying = StartCopy(file, target);
    QString failure = co_await copying;
    if (!failure.isEmpty()) {
        OwnFolders().Forget(QFile::encodeName(QFileInfo(target).path()).toStdString());
        throw StorageError(failure);
    }
    co_return target;
}

void FilePickers::RemoveCopies()
{
    OwnFolders().RemoveAll();
}

void FilePickers::RemoveStaleCopies()
{
    std::error_code error;
    const std::filesystem::path base(QFile::encodeName(CopiesFolder()).toStdString());
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const auto name = entry.path().filename().string();
        if (name.rfind("pick-", 0) != 0 || !IsStale(entry.path())) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace TarelBarcode::UI::Services
