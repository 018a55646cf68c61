#include "ui/services/FileTypes.h"

#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::Services {

using Localization::Texts;

const FileType& FileTypes::Label()
{
    static const FileType type{QStringLiteral("TAREL Dorivur (*.tlab)"),
                               {QStringLiteral("*.tlab")},
                               {QStringLiteral("application/json"), QStringLiteral("application/octet-stream")}};
    return type;
}

FileType FileTypes::PrinterCodeImport()
{
    return {Texts::Current()["ImpFileType"],
            {"*.zpl", "*.tspl", "*.epl", "*.prn", "*.txt", "*.lbl"},
            {"text/plain", "application/octet-stream"}};
}

FileType FileTypes::Image()
{
    return {Texts::Current()["ImageFileType"],
            {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.webp"},
            {"image/png", "image/jpeg", "image/bmp", "image/gif", "image/webp"}};
}

FileType FileTypes::PrinterCode(const QString& extension)
{
    return {Texts::Current().Format("PrintFileType", extension), {QStringLiteral("*") + extension}, {}};
}

const FileType& FileTypes::Excel()
{
    static const FileType type{QStringLiteral("Excel (*.xlsx)"),
                               {"*.xlsx", "*.xlsm"},
                               {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
    return type;
}

const FileType& FileTypes::Sqlite()
{
    static const FileType type{QStringLiteral("SQLite (*.db, *.sqlite)"),
                               {"*.db", "*.sqlite", "*.sqlite3", "*.db3"},
                               {"application/vnd.sqlite3", "application/x-sqlite3", "application/octet-stream"}};
    return type;
}

const FileType& FileTypes::Access()
{
    static const FileType type{QStringLiteral("Access (*.accdb, *.mdb)"),
                               {"*.accdb", "*.mdb"},
                               {"application/msaccess", "application/x-msaccess"}};
    return type;
}

FileType FileTypes::DelimitedText()
{
    return {Texts::Current()["DataTextFiles"],
            {"*.csv", "*.txt", "*.tsv"},
            {"text/csv", "text/plain", "text/tab-separated-values"}};
}

const FileType& FileTypes::AllFiles()
{
    static const FileType type{QString(), {QStringLiteral("*")}, {}};
    return type;
}

FileType FileTypes::ForData(Core::DataProviderKind kind)
{
    using Core::DataProviderKind;
    switch (kind) {
    case DataProviderKind::Excel:
        return Excel();
    case DataProviderKind::Sqlite:
        return Sqlite();
    case DataProviderKind::Access:
        return Access();
    case DataProviderKind::Csv:
    case DataProviderKind::SqlServer:
    case DataProviderKind::MySql:
    case DataProviderKind::Db2i:
    case DataProviderKind::Odbc:
        return DelimitedText();
    }
    return DelimitedText();
}

QString FileTypes::DataTitleKey(Core::DataProviderKind kind)
{
    using Core::DataProviderKind;
    switch (kind) {
    case DataProviderKind::Excel:
        return QStringLiteral("DataPickExcel");
    case DataProviderKind::Sqlite:
        return QStringLiteral("DataPickSqlite");
    case DataProviderKind::Access:
        return QStringLiteral("DataPickAccess");
    case DataProviderKind::Csv:
    case DataProviderKind::SqlServer:
    case DataProviderKind::MySql:
    case DataProviderKind::Db2i:
    case DataProviderKind::Odbc:
        return QStringLiteral("DataPickText");
    }
    return QStringLiteral("DataPickText");
}

}  // namespace TarelBarcode::UI::Services
