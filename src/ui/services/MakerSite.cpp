#include "ui/services/MakerSite.h"

namespace TarelBarcode::UI::Services {

QString MakerSite::Host()
{
    return QStringLiteral(TAREL_MAKER_SITE);
}

QUrl MakerSite::Page(const QString& path)
{
    return QUrl(QStringLiteral("https://") + Host() + u'/' + path);
}

}  // namespace TarelBarcode::UI::Services
