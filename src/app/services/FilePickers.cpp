#include "app/services/FilePickers.h"

#include "app/localization/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

QString NewPickFolder(const QString& base)
{
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/pick-XXXXXX"));
    if (!::mkdtemp(pattern.data())) throw StorageError(Failure(base, errno));
    return QFile::decodeName(pattern);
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
    if (!failure.isEmpty()) throw StorageError(failure);
    co_return target;
}

}  // namespace TarelBarcode::UI::Services
