#include "ui/platform/DesktopShell.h"

#include <QDesktopServices>

namespace TarelBarcode::UI::Platform {

bool DesktopShell::OpenLocalFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopShell::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

}  // namespace TarelBarcode::UI::Platform
