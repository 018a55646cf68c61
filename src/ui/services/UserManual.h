#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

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

    // Without a top-level window nothing happens. A guide that can't be opened falls back to the
    // page. The result is what the host shows when the system opened no guide: where the guide
    // lies and the page's address; none when the guide opened, or the page did for a missing
    // guide. The program folder is the executable's unless given.
    static QCoro::Task<std::optional<QString>> OpenAsync(const QObject* topLevel, ISystemShell& shell,
                                                         QString programFolder = {});
};

}  // namespace TarelBarcode::UI::Services
