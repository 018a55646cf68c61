#include "ui/services/UserManual.h"

#include "ui/localization/Texts.h"
#include "ui/services/MakerSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace TarelBarcode::UI::Services {

namespace {

using Localization::Texts;

std::optional<QString> Open(const QObject* topLevel, ISystemShell& shell, const QString& programFolder)
{
    if (!topLevel) return std::nullopt;
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QString guide = QDir(folder).filePath(UserManual::GuideFileName());
    const bool present = QFileInfo(guide).isFile();
    if (present && shell.OpenLocalFile(guide)) return std::nullopt;
    const QString page = UserManual::DownloadsPage().toString();
    const bool pageOpened = shell.OpenUrl(UserManual::DownloadsPage());
    // Without a program for PDF files the page alone leaves the user without the guide at hand.
    if (present) return Texts::Current().Format("ManualNoViewer", QDir::toNativeSeparators(guide), page);
    if (!pageOpened) return Texts::Current().Format("ManualOnline", page);
    return std::nullopt;
}

}  // namespace

QUrl UserManual::DownloadsPage()
{
    return MakerSite::Page(QStringLiteral("Descargas"));
}

QCoro::Task<std::optional<QString>> UserManual::OpenAsync(const QObject* topLevel, ISystemShell& shell,
                                                          QString programFolder)
{
    // The desktop's open calls hand over and return at once, so there is nothing to await.
    co_return Open(topLevel, shell, programFolder);
}

}  // namespace TarelBarcode::UI::Services
