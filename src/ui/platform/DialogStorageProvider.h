#pragma once

#include "ui/services/StorageFile.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace TarelBarcode::UI::Platform {

// The file dialogs of one window: window-modal, opened with open() and awaited, never a nested
// event loop. Every file it hands out is a local file.
class DialogStorageProvider final : public Services::IStorageProvider {
public:
    explicit DialogStorageProvider(QWidget* owner) : owner_(owner) {}

    QCoro::Task<Services::StorageFile> OpenFileAsync(Services::PickerOptions options) override;
    QCoro::Task<Services::StorageFile> SaveFileAsync(Services::PickerOptions options) override;
    QCoro::Task<Services::StorageFile> FileFromPathAsync(QString path) override;

    // "Name (*.a *.b)" per type, each pattern once; the catch-all type becomes the toolkit's own all-files entry.
    static QStringList NameFilters(const std::vector<Services::FileType>& types);
    // Where every dialog starts: the folder of the file picked or opened by its path last while the
    // program runs, else
    // the user's documents folder (the home folder without one).
    static QString StartFolder();

private:
    QCoro::Task<Services::StorageFile> RunAsync(Services::PickerOptions options, bool save);

    QPointer<QWidget> owner_;
};

}  // namespace TarelBarcode::UI::Platform
