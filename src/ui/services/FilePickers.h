#pragma once

#include "core/model/DataSourceBinding.h"
#include "ui/services/FileTypes.h"
#include "ui/services/StorageFile.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace TarelBarcode::UI::Services {

// The program's open and save dialogs, on the storage provider of the window that owns them.
// Every result is none when the user cancels. Awaited on the user-interface thread; the
// provider must outlive the call.
class FilePickers {
public:
    static QCoro::Task<StorageFile> OpenLabelAsync(IStorageProvider& storage);
    static QCoro::Task<StorageFile> OpenImageAsync(IStorageProvider& storage);
    // Suggests name + ".tlab".
    static QCoro::Task<StorageFile> SaveLabelAsync(IStorageProvider& storage, QString suggestedName);
    // The extension has its leading point (".zpl", ".csv").
    static QCoro::Task<StorageFile> SavePrintFileAsync(IStorageProvider& storage, QString suggestedName,
                                                       QString extension);
    // A local path that the data providers can open: the picked file itself when it has one,
    // else a private copy (LocalCopyAsync).
    static QCoro::Task<std::optional<QString>> OpenDataFileAsync(IStorageProvider& storage,
                                                                 Core::DataProviderKind kind);
    // None for a path where no file exists, without asking the provider.
    static QCoro::Task<StorageFile> FileFromPathAsync(IStorageProvider& storage, QString path);
    // The file's own local path when it has one that exists; else its content copied into a new
    // private folder inside CopiesFolder, so copies of two files of the same name never replace
    // each other. Read and write failures throw StorageError and remove the partial copy. The
    // copies last while the program runs and go when it ends (RemoveCopies).
    static QCoro::Task<QString> LocalCopyAsync(StorageFile file);
    // Removes this program's copies; also done when the program ends.
    static void RemoveCopies();
    // Removes copies that no running program holds (left by one that crashed); done before each
    // new copy.
    static void RemoveStaleCopies();

    // "TarelBarcode-datos" in the temporary folder; made private to the user when missing.
    static QString CopiesFolder();
};

}  // namespace TarelBarcode::UI::Services
