#pragma once

#include "core/model/DataSourceBinding.h"

#include <QString>
#include <QStringList>

namespace TarelBarcode::UI::Services {

// One entry of a file dialog's type list. Platforms that filter by MIME type use MimeTypes.
struct FileType {
    QString Name;
    QStringList Patterns;  // "*.tlab"
    QStringList MimeTypes;  // may be empty
    bool operator==(const FileType&) const = default;
};

// The types the program's dialogs offer. Names of the translated ones follow the current language
// at the moment of the call.
class FileTypes {
public:
    static const FileType& Label();
    static FileType PrinterCodeImport();
    static FileType Image();
    // "Printer code (.zpl)" with the pattern "*.zpl"; the extension has its leading point.
    static FileType PrinterCode(const QString& extension);
    static const FileType& Excel();
    static const FileType& Sqlite();
    static const FileType& Access();
    static FileType DelimitedText();
    // The dialog's own "all files" entry: a pattern "*" without a name, which the platform names.
    static const FileType& AllFiles();

    // The file type and the dialog title's text key for picking a data file of that kind.
    static FileType ForData(Core::DataProviderKind kind);
    static QString DataTitleKey(Core::DataProviderKind kind);
};

}  // namespace TarelBarcode::UI::Services
