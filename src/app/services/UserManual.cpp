#include "app/services/UserManual.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// A build may point the guide's fall-back at another page.
#ifndef TAREL_DOWNLOADS_PAGE
#define TAREL_DOWNLOADS_PAGE "https://www.tarel-dorivur.com/Descargas"
#endif

namespace TarelBarcode::UI::Services {

namespace {

void Open(const QObject* topLevel, ISystemShell& shell, const QString& programFolder)
{
    if (!topLevel) return;
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QString guide = QDir(folder).filePath(UserManual::GuideFileName());
    if (QFileInfo(guide).isFile() && shell.OpenLocalFile(guide)) return;
    shell.OpenUrl(UserManual::DownloadsPage());
}

}  // namespace

QUrl UserManual::DownloadsPage()
{
    return QUrl(QStringLiteral(TAREL_DOWNLOADS_PAGE));
}

QCoro::Task<> UserManual::OpenAsync(const QObject* topLevel, ISystemShell& shell, QString programFolder)
{
    // The desktop's open calls hand over and return at once, so there is nothing to await.
    Open(topLevel, shell, programFolder);
    co_return;
}

}  // namespace TarelBarcode::UI::Services
