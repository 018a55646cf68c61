#include "ui/services/PrinterStatusText.h"

#include "ui/localization/Texts.h"

#include <QStringList>

namespace TarelBarcode::UI {

using Localization::Texts;

QString PrinterStatusText::Problem(Printing::PrinterProblem problem)
{
    return Texts::Current()[QStringLiteral("PrinterProblem") + Core::EnumName(problem)];
}

QString PrinterStatusText::Describe(const Printing::PrinterStatus& status)
{
    if (status.Problems.isEmpty())
        return Texts::Current().Format(QStringLiteral("PrinterStatusReady"), status.FormatsInBuffer);
    QStringList texts;
    for (const auto problem : status.Problems) texts.append(Problem(problem));
    return texts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace TarelBarcode::UI
