#include "ui/viewmodels/data/DataErrors.h"

#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

QString DataErrors::Scrub(QString text, const std::optional<QString>& password)
{
    if (password && !password->isEmpty()) text.replace(*password, QStringLiteral("***"));
    return text;
}

QString DataErrors::Describe(const Data::DataSourceException& failure, const std::optional<QString>& password)
{
    const Texts& texts = Texts::Current();
    const QString detail = Scrub(failure.Detail().value_or(QString()), password);
    QString text = texts.Format(failure.Key(), detail);
    // A key without {0} still shows its detail, so no server message is lost.
    if (!detail.isEmpty() && !text.contains(detail)) text += QStringLiteral(" (") + detail + QStringLiteral(")");
    return Scrub(text, password);
}

}  // namespace TarelBarcode::UI::ViewModels
