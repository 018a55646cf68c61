#pragma once

#include <QString>
#include <QUrl>

namespace TarelBarcode::UI::Services {

// The maker's web site, one setting of the build (TAREL_MAKER_SITE) for the about box, the user
// guide's downloads page, the update manifest's default host and the package's home page.
class MakerSite {
public:
    // "www.tarel.example".
    static QString Host();
    // "https://<host>/<path>".
    static QUrl Page(const QString& path = {});
};

}  // namespace TarelBarcode::UI::Services
