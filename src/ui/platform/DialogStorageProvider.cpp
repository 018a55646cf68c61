#include "ui/platform/DialogStorageProvider.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Platform {

using Services::FileType;
using Services::LocalStorageFile;
using Services::PickerOptions;
using Services::StorageFile;

namespace {

QFileDialog* MakeDialog(QWidget* owner, const PickerOptions& options, bool save)
{
    auto* dialog = new QFileDialog(owner, options.Title);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(DialogStorageProvider::NameFilters(options.Types));
    if (!options.DefaultExtension.isEmpty()) dialog->setDefaultSuffix(options.DefaultExtension);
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
    return LocalStorageFile::Of(files.first());
}

StorageFile ExistingFile(const QString& path)
{
    return QFileInfo(path).isFile() ? LocalStorageFile::Of(path) : nullptr;
}

}  // namespace

QStringList DialogStorageProvider::NameFilters(const std::vector<FileType>& types)
{
    QStringList filters;
    for (const FileType& type : types) {
        if (type.Name.isEmpty() && type.Patterns == QStringList{QStringLiteral("*")})
            filters << QCoreApplication::translate("QFileDialog", "All Files (*)");
        else
            filters << type.Name + QStringLiteral(" (") + type.Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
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
