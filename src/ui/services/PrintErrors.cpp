#include "ui/services/PrintErrors.h"

#include "ui/localization/Texts.h"

namespace TarelBarcode::UI {

using Localization::Texts;

QString PrintErrors::Describe(const Printing::PrintException& error)
{
    QString text = Texts::Current()[QStringLiteral("PrintError") + Core::EnumName(error.Error())];
    if (error.Detail() && !error.Detail()->trimmed().isEmpty()) text += u'\n' + *error.Detail();
    return text;
}

}  // namespace TarelBarcode::UI
