#include "ui/viewmodels/about/UpdateViewModel.h"

#include "ui/localization/Texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QPointer>
#include <QUrl>

#include <cmath>

#ifndef TAREL_PRODUCT_VERSION
#define TAREL_PRODUCT_VERSION ""
#endif

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using namespace Services;

namespace {

bool SameProgress(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool NetworkReportedDown()
{
    // Without a reachability backend nothing is known, and the check may try.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return false;
    const auto* info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

UpdateViewModel::UpdateViewModel(UpdateServices parts, QObject* parent)
    : ObservableObject(parent),
      parts_(std::move(parts))
{
    if (!parts_.Check) {
        checker_ = std::make_unique<UpdateChecker>(UpdateOptions::Default());
        parts_.Check = [this](AppVersion installed) { return checker_->CheckAsync(installed); };
    }
    if (!parts_.Download) {
        downloader_ = std::make_unique<UpdateDownloader>();
        parts_.Download = [this](UpdateInfo info, QString platform, QString folder,
                                 std::function<void(double)> progress) {
            return downloader_->DownloadAsync(std::move(info), std::move(platform), std::move(folder),
                                              std::move(progress));
        };
    }
    if (!parts_.Installer) parts_.Installer = std::make_shared<DebPackageInstaller>();
}

UpdateViewModel::~UpdateViewModel() = default;

QString UpdateViewModel::InstallText() const
{
    return Texts::Current()[QStringLiteral("UpdInstall")];
}

AsyncCommand* UpdateViewModel::CheckCommand()
{
    return LazyCommand(
        checkCommand_, this, [this] { return CheckAsync(); }, [this](const QVariant&) { return !isBusy_; });
}

AsyncCommand* UpdateViewModel::InstallCommand()
{
    return LazyCommand(installCommand_, this, [this] { return InstallAsync(); });
}

Command* UpdateViewModel::OpenNotesCommand()
{
    return LazyCommand(openNotesCommand_, this, [this] { OpenNotes(); });
}

void UpdateViewModel::SetOutcome(std::optional<UpdateOutcome> outcome)
{
    if (outcome_ == outcome) return;
    outcome_ = std::move(outcome);
    for (auto changed : {&UpdateViewModel::OutcomeChanged, &UpdateViewModel::CanInstallChanged,
                         &UpdateViewModel::HasNotesChanged, &UpdateViewModel::InstallTextChanged})
        Notify(changed);
}

void UpdateViewModel::SetStatus(const QString& status)
{
    if (status_ == status) return;
    status_ = status;
    Notify(&UpdateViewModel::StatusChanged);
    Notify(&UpdateViewModel::HasStatusChanged);
}

void UpdateViewModel::SetIsWarning(bool warning)
{
    SetProperty(isWarning_, warning, &UpdateViewModel::IsWarningChanged);
}

void UpdateViewModel::SetProgress(double progress)
{
    if (SameProgress(progress_, progress)) return;
    progress_ = progress;
    Notify(&UpdateViewModel::ProgressChanged);
}

void UpdateViewModel::SetIsBusy(bool busy)
{
    if (isBusy_ == busy) return;
    isBusy_ = busy;
    Notify(&UpdateViewModel::IsBusyChanged);
    Notify(&UpdateViewModel::CanInstallChanged);
    CheckCommand()->NotifyCanExecuteChanged();
}

void UpdateViewModel::Show(const QString& key, const QVariantList& arguments)
{
    SetIsWarning(false);
    SetStatus(arguments.isEmpty() ? Texts::Current()[key] : Texts::Current().Format(key, arguments));
}

void UpdateViewModel::Warn(const QString& key)
{
    SetIsWarning(true);
    SetStatus(Texts::Current()[key]);
}

QCoro::Task<> UpdateViewModel::CheckAsync()
{
    SetIsBusy(true);
    SetProgress(-1);
    Show(QStringLiteral("UpdChecking"));
    const AppVersion installed = parts_.Installed.value_or(InstalledVersion());
    try {
        UpdateOutcome outcome = co_await parts_.Check(installed);
        SetOutcome(outcome);
        ShowAnswer(outcome, installed);
    } catch (...) {
        SetIsBusy(false);
        throw;
    }
    SetIsBusy(false);
}

void UpdateViewModel::ShowAnswer(const UpdateOutcome& outcome, const AppVersion& installed)
{
    switch (outcome.State) {
    case UpdateState::UpToDate:
        Show(QStringLiteral("UpdUpToDate"), {ThreeParts(installed)});
        break;
    case UpdateState::Available:
        Show(QStringLiteral("UpdAvailable"), {outcome.Version()});
        break;
    case UpdateState::Required:
        Show(QStringLiteral("UpdRequired"), {outcome.Version()});
        break;
    case UpdateState::Unreachable:
        Warn(QStringLiteral("UpdNoAnswer"));
        break;
    case UpdateState::Untrusted:
        Warn(QStringLiteral("UpdNotSigned"));
        break;
    default:
        Warn(QStringLiteral("UpdNotConfigured"));
        break;
    }
}

void UpdateViewModel::ShowOne(const QString& key, const QString& argument)
{
    Show(key, {argument});
}

void UpdateViewModel::UseOutcome(const UpdateOutcome& outcome)
{
    SetOutcome(outcome);
    Show(outcome.State == UpdateState::Required ? QStringLiteral("UpdRequired") : QStringLiteral("UpdAvailable"),
         {outcome.Version()});
}

bool UpdateViewModel::KeptPackageHolds(const UpdateInfo& info, const QString& platform) const
{
    if (!kept_ || kept_->Version != info.Version) return false;
    const std::optional<UpdatePackage> package = info.For(platform);
    QFile file(kept_->Path);
    if (!package || QFileInfo(kept_->Path).isSymLink() || !file.open(QIODevice::ReadOnly)) return false;
    // Checked again: the file sat in the folder while the label was being saved.
    return UpdateManifest::HashMatches(package->Sha256, UpdateManifest::HashOf(&file));
}

QCoro::Task<QString> UpdateViewModel::PackageFor(const UpdateInfo& info, QString platform)
{
    if (KeptPackageHolds(info, platform)) co_return kept_->Path;
    kept_.reset();
    const QString folder = parts_.Folder.value_or(UpdateDownloader::DefaultFolder());
    QPointer<UpdateViewModel> self(this);
    auto progress = [self](double fraction) {
        if (self) self->SetProgress(std::min(1.0, fraction) * 100.0);
    };
    co_return co_await parts_.Download(info, std::move(platform), folder, std::move(progress));
}

QCoro::Task<> UpdateViewModel::InstallAsync()
{
    if (!outcome_ || !outcome_->HasUpdate() || !outcome_->Latest) co_return;
    const UpdateInfo info = *outcome_->Latest;
    const QString platform = UpdatePlatform::Current();
    if (Dirty()) {
        Warn(QStringLiteral("UpdSaveFirst"));
        co_return;
    }
    SetIsBusy(true);
    SetProgress(0);
    ShowOne(QStringLiteral("UpdDownloading"), info.Version);
    std::exception_ptr failure;
    try {
        const QString path = co_await PackageFor(info, platform);
        if (Dirty()) {
            // The label changed during the download: the verified package waits for the next press.
            kept_ = KeptPackage{info.Version, path};
            Warn(QStringLiteral("UpdSaveFirst"));
        } else {
            Show(QStringLiteral("UpdLaunching"));
            if (parts_.Installer->Launch(path)) {
                kept_.reset();
                if (ExitApplication) ExitApplication();
            } else {
                Warn(QStringLiteral("UpdLaunchFailed"));
            }
        }
    } catch (const UpdateDownloadException& e) {
        switch (e.Error()) {
        case DownloadError::NoPackage:
            Warn(QStringLiteral("UpdNoPackage"));
            break;
        case DownloadError::InsecureUrl:
            Warn(QStringLiteral("UpdInsecure"));
            break;
        case DownloadError::HashMismatch:
            Warn(QStringLiteral("UpdHashMismatch"));
            break;
        default:
            Warn(QStringLiteral("UpdDownloadFailed"));
            break;
        }
    } catch (const std::runtime_error&) {
        // The folder or the file could not be used.
        Warn(QStringLiteral("UpdLaunchFailed"));
    } catch (...) {
        failure = std::current_exception();
    }
    SetProgress(-1);
    SetIsBusy(false);
    if (failure) std::rethrow_exception(failure);
}

void UpdateViewModel::OpenNotes()
{
    if (!HasNotes() || !OpenLink) return;
    const QString notes = outcome_->Latest->Notes;
    const QUrl url(notes, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) OpenLink(notes);
}

QCoro::Task<std::optional<UpdateOutcome>> UpdateViewModel::CheckQuietlyAsync(Core::CancellationToken token,
                                                                             const UpdateOptions& options,
                                                                             std::function<bool()> networkUp)
{
    const bool up = networkUp ? networkUp() : !NetworkReportedDown();
    if (!up || !options.IsConfigured()) co_return std::nullopt;
    try {
        UpdateChecker checker(options);
        const UpdateOutcome outcome = co_await checker.CheckAsync(InstalledVersion(), token);
        if (outcome.HasUpdate()) co_return outcome;
    } catch (...) {}
    co_return std::nullopt;
}

QCoro::Task<std::optional<UpdateOffer>> UpdateViewModel::QuietOfferAsync()
{
    const std::optional<UpdateOutcome> outcome = co_await CheckQuietlyAsync();
    if (!outcome) co_return std::nullopt;
    UpdateOffer offer;
    offer.Version = outcome->Version();
    offer.Required = outcome->State == UpdateState::Required;
    offer.Outcome = *outcome;
    co_return offer;
}

AppVersion UpdateViewModel::ParseInstalled(const QString& stamped)
{
    const QString text = stamped.section(u'+', 0, 0).trimmed();
    return AppVersion::Parse(text).value_or(AppVersion{{0, 0, 0, -1}});
}

AppVersion UpdateViewModel::InstalledVersion()
{
    QString stamped = QStringLiteral(TAREL_PRODUCT_VERSION);
    if (stamped.isEmpty()) stamped = QCoreApplication::applicationVersion();
    return ParseInstalled(stamped.isEmpty() ? QStringLiteral("0.0.0") : stamped);
}

QString UpdateViewModel::ThreeParts(const AppVersion& version)
{
    const auto part = [&version](int i) { return QString::number(std::max(0, version.Parts[i])); };
    return part(0) + u'.' + part(1) + u'.' + part(2);
}

}  // namespace TarelBarcode::UI::ViewModels
