#include "ui/viewmodels/mainview/RecentFile.h"

#include <QFileInfo>

namespace TarelBarcode::UI::ViewModels {

QString RecentFile::Name() const
{
    return QFileInfo(Path).completeBaseName();
}

QString RecentFile::Folder() const
{
    const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : Path.left(slash == 0 ? 1 : slash);
}

}  // namespace TarelBarcode::UI::ViewModels
