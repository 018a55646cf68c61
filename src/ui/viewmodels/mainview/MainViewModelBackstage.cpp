/*
 * Stores the label through the printing view model and offers the user a newer program version.
 * The update check is an optional callback, so without one, or without an offer, nothing is shown.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"

#include <QCoreApplication>
#include <QVersionNumber>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

QCoro::Task<> MainViewModel::StoreLabelAsync()
{
    AsyncCommand* print = printing_->PrintCommand();
    // Storing shares the print command's condition: while printing is not possible, the call ends
    // without doing anything.
    if (!print->CanExecute()) co_return;
    co_await printing_->StoreAsync();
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
    if (!offer) co_return;
    const QString key = offer->Required ? QStringLiteral("UpdStartupRequired") : QStringLiteral("UpdStartupAvailable");
    const QString title = QStringLiteral("TAREL Dorivur");
    const QString text = Texts::Current().Format(key, offer->Version, InstalledVersion(parts_.InstalledVersion));
    const QString now = Texts::Current()["UpdStartupNow"];
    const QString later = Texts::Current()["UpdStartupLater"];
    const bool accepted = co_await dialogs_().ConfirmAsync(title, text, now, later);
    if (!accepted) co_return;
    // Kept before OpenAbout runs, so the accepted offer is already in place when the page opens.
    pendingUpdate_ = offer;
    OpenAbout();
}

}  // namespace TarelBarcode::UI::ViewModels
