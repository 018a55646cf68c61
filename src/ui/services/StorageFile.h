#pragma once

#include "ui/services/FileTypes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace TarelBarcode::UI::Services {

// A file that could not be read or written; the message names the reason.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A file handed out by a platform's pickers. It may have no local path (a virtual location);
// then its content is reached only through its stream.
class IStorageFile {
public:
    virtual ~IStorageFile() = default;
    // The last component of its name, without any folder.
    virtual QString Name() const = 0;
    virtual std::optional<QString> LocalPath() const = 0;
    // An open stream positioned at the start; throws StorageError.
    virtual std::unique_ptr<QIODevice> OpenRead() = 0;
    // Replaces the whole content at once: after a failure the file is as it was. Throws StorageError.
    virtual void WriteAll(const QByteArray& bytes) = 0;

    QByteArray ReadAll();
};

using StorageFile = std::shared_ptr<IStorageFile>;

// A file of the local file system.
class LocalStorageFile final : public IStorageFile {
public:
    // The step that makes written bytes durable, as fsync: 0, or -1 with errno set. None: fsync.
    using SyncStep = int (*)(int descriptor);
    explicit LocalStorageFile(QString path, SyncStep sync = nullptr);
    static StorageFile Of(const QString& path) { return std::make_shared<LocalStorageFile>(path); }

    QString Name() const override;
    std::optional<QString> LocalPath() const override { return path_; }
    std::unique_ptr<QIODevice> OpenRead() override;
    void WriteAll(const QByteArray& bytes) override;

private:
    QString path_;
    SyncStep sync_;
};

// What one open or save dialog shows.
struct PickerOptions {
    QString Title;
    std::vector<FileType> Types;  // in the order offered; FileTypes::AllFiles for the catch-all entry
    QString SuggestedName;  // save dialogs only
    QString DefaultExtension;  // save dialogs only, without the point
};

// The file dialogs of the window that owns them. Results are none when the user cancels;
// failures of the platform's dialogs propagate.
class IStorageProvider {
public:
    virtual ~IStorageProvider() = default;
    virtual QCoro::Task<StorageFile> OpenFileAsync(PickerOptions options) = 0;
    virtual QCoro::Task<StorageFile> SaveFileAsync(PickerOptions options) = 0;
    // The provider's file for an existing local path, or none.
    virtual QCoro::Task<StorageFile> FileFromPathAsync(QString path) = 0;
};

}  // namespace TarelBarcode::UI::Services
