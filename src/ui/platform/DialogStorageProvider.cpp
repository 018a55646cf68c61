#include "ui/platform/DialogStorageProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Platform {

using Services::FileType;
using Services::LocalStorageFile;
using Services::PickerOptions;
using Services::StorageFile;

namespace {

// The folder of the file picked last in any of the program's dialogs while it runs.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

// A type's name without the pattern list some names carry ("SQLite (*.db, *.sqlite)"): the filter
// adds the whole list once.
QString BareName(const QString& name)
{
    static const QRegularExpression listed(QStringLiteral(R"(\s*\([^()]*\.[^()]*\)\s*$)"));
    return QString(name).remove(listed);
}

QFileDialog* MakeDialog(QWidget* owner, const PickerOptions& options, bool save)
{
    auto* dialog = new QFileDialog(owner, options.Title);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(DialogStorageProvider::NameFilters(options.Types));
    if (!options.DefaultExtension.isEmpty()) dialog->setDefaultSuffix(options.DefaultExtension);
    // Never the folder the program was started from, which means nothing to the user.
    dialog->setDirectory(DialogStorageProvider::StartFolder());
    if (!options.SuggestedName.isEmpty()) dialog->selectFile(options.SuggestedName);
    return dialog;
}

// What the dialog handed back, read before it goes away.
StorageFile Picked(QFileDialog* dialog, int result)
{
    if (!dialog) return nullptr;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty()) return nullptr;
    LastFolder() = QFileInfo(files.first()).absolutePath();
    return LocalStorageFile::Of(files.first());
}

// A file opened by its path (the command line, the recent list) is the last one used too.
StorageFile ExistingFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) return nullptr;
    LastFolder() = QFileInfo(path).absolutePath();
    return LocalStorageFile::Of(path);
}

}  // namespace

QStringList DialogStorageProvider::NameFilters(const std::vector<FileType>& types)
{
    QStringList filters;
    for (const FileType& type : types) {
        if (type.Name.isEmpty() && type.Patterns == QStringList{QStringLiteral("*")})
            filters << QCoreApplication::translate("QFileDialog", "All Files (*)");
        else
            filters << BareName(type.Name) + QStringLiteral(" (") + type.Patterns.join(QLatin1Char(' '))
                    + QLatin1Char(')');
    }
    return filters;
}

QString DialogStorageProvider::StartFolder()
{
    if (const QString& last = LastFolder(); !last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QCoro::Task<StorageFile> DialogStorageProvider::OpenFileAsync(PickerOptions options)
{
    StorageFile file = co_await RunAsync(std::move(options), false);
    co_return file;
}

QCoro::Task<StorageFile> DialogStorageProvider::SaveFileAsync(PickerOptions options)
{
    StorageFile file = co_await RunAsync(std::move(options), true);
    co_return file;
}

QCoro::Task<StorageFile> DialogStorageProvider::RunAsync(PickerOptions options, bool save)
{
    QPointer<QFileDialog> dialog = MakeDialog(owner_, options, save);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    StorageFile file = Picked(dialog.data(), result);
    co_return file;
}

QCoro::Task<StorageFile> DialogStorageProvider::FileFromPathAsync(QString path)
{
    StorageFile file = ExistingFile(path);
    co_return file;
}

}  // namespace TarelBarcode::UI::Platform
