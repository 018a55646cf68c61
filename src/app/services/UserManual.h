#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace TarelBarcode::UI::Services {

// The system's way of opening a document or an address; true when it says it did.
class ISystemShell {
public:
    virtual ~ISystemShell() = default;
    virtual bool OpenLocalFile(const QString& path) = 0;
    virtual bool OpenUrl(const QUrl& url) = 0;
};

// The user guide: the PDF beside the program, else the downloads page of the maker's site.
class UserManual {
public:
    static QString GuideFileName() { return QStringLiteral("TAREL_Barcode_Guia_de_usuario.pdf"); }
    static QUrl DownloadsPage();

    // Without a top-level window nothing happens. Reports no failure: a guide that can't be opened
    // falls back to the page, and a page that can't be opened is ignored. The program folder is
    // the executable's unless given.
    static QCoro::Task<> OpenAsync(const QObject* topLevel, ISystemShell& shell, QString programFolder = {});
};

}  // namespace TarelBarcode::UI::Services
