#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"

#include <QCoreApplication>
#include <QVersionNumber>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

QCoro::Task<> MainViewModel::BackstageActionAsync(QString name)
{
    // Both lead to the print page inside the backstage, so it stays open.
    if (name == QLatin1String("Print")) {
        co_await printing_->PrintCommand()->ExecuteAsync();
        co_return;
    }
    if (name == QLatin1String("Store")) {
        co_await StoreLabelAsync();
        co_return;
    }
    SetRibbonIndex(1);
    if (name == QLatin1String("New"))
        co_await NewCommand()->ExecuteAsync();
    else if (name == QLatin1String("NewFromStandard"))
        co_await NewFromStandardCommand()->ExecuteAsync();
    else if (name == QLatin1String("Open"))
        co_await OpenCommand()->ExecuteAsync();
    else if (name == QLatin1String("ImportZpl"))
        co_await ImportCodeCommand()->ExecuteAsync();
    else if (name == QLatin1String("Save"))
        co_await SaveCommand()->ExecuteAsync();
    else if (name == QLatin1String("SaveAs"))
        co_await SaveAsCommand()->ExecuteAsync();
    else if (name == QLatin1String("Close"))
        co_await CloseLabelAsync();
    else if (name == QLatin1String("Properties"))
        co_await LabelPropertiesCommand()->ExecuteAsync();
    else if (name == QLatin1String("Printers"))
        co_await printing_->ManagePrintersCommand()->ExecuteAsync();
    else if (name == QLatin1String("About"))
        OpenAboutCommand()->Execute();
    else if (name == QLatin1String("Exit"))
        Exit();
}

QCoro::Task<> MainViewModel::StoreLabelAsync()
{
    if (!label_->Document().Storage.Enabled) {
        label_->Document().Storage.Enabled = true;
        label_->Commit(std::nullopt, true);
    }
    co_await printing_->PrintCommand()->ExecuteAsync();
}

namespace {

QString InstalledVersion(const QString& given)
{
    if (!given.isEmpty()) return given;
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("%1.%2.%3")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion());
}

}  // namespace

QCoro::Task<> MainViewModel::OfferUpdateAsync()
{
    if (!parts_.CheckForUpdate) co_return;
    const std::optional<UpdateOffer> offer = co_await parts_.CheckForUpdate();
    if (!offer || !dialogs_) co_return;
    const QString key = offer->Required ? QStringLiteral("UpdStartupRequired") : QStringLiteral("UpdStartupAvailable");
    const QString title = QStringLiteral("TAREL Dorivur");
    const QString text = Texts::Current().Format(key, offer->Version, InstalledVersion(parts_.InstalledVersion));
    const QString now = Texts::Current()["UpdStartupNow"];
    const QString later = Texts::Current()["UpdStartupLater"];
    const bool accepted = co_await dialogs_->ConfirmAsync(title, text, now, later);
    if (!accepted) co_return;
    pendingUpdate_ = offer;
    OpenAbout();
}

}  // namespace TarelBarcode::UI::ViewModels
