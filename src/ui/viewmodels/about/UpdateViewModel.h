#pragma once

#include "ui/services/UpdateChecker.h"
#include "ui/services/UpdateDownloader.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/UpdateOffer.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// What the update panel works with; every member has a default, so a test gives only its fakes.
struct UpdateServices {
    // none: an UpdateChecker over the build's options
    std::function<QCoro::Task<Services::UpdateOutcome>(Services::AppVersion)> Check;
    // none: an UpdateDownloader with a 10-minute time-out; answers the verified package's path
    std::function<QCoro::Task<QString>(Services::UpdateInfo, QString platform, QString folder,
                                       std::function<void(double)> progress)>
        Download;
    std::shared_ptr<Services::IPackageInstaller> Installer;  // none: the system's .deb installer
    std::optional<Services::AppVersion> Installed;  // none: InstalledVersion()
    std::optional<QString> Folder;  // none: UpdateDownloader::DefaultFolder()
};

// The update panel of the about box: checks for a new version, downloads and verifies its package,
// hands it to the system's installer and asks the host to end the program.
class UpdateViewModel : public ObservableObject {
    Q_OBJECT
public:
    explicit UpdateViewModel(UpdateServices parts = {}, QObject* parent = nullptr);
    ~UpdateViewModel() override;

    // Set by the host.
    std::function<bool()> HasUnsavedChanges;
    std::function<void()> ExitApplication;
    std::function<void(const QString&)> OpenLink;

    const std::optional<Services::UpdateOutcome>& Outcome() const { return outcome_; }
    const QString& Status() const { return status_; }
    bool IsWarning() const { return isWarning_; }
    double Progress() const { return progress_; }
    bool IsBusy() const { return isBusy_; }
    bool HasStatus() const { return !status_.isEmpty(); }
    bool IsDownloading() const { return progress_ >= 0; }  // changes with Progress, announced by ProgressChanged
    bool CanInstall() const { return outcome_ && outcome_->HasUpdate() && !isBusy_; }
    QString InstallText() const;
    bool HasNotes() const { return outcome_ && outcome_->Latest && !outcome_->Latest->Notes.isEmpty(); }

    AsyncCommand* CheckCommand();
    AsyncCommand* InstallCommand();
    Command* OpenNotesCommand();

    QCoro::Task<> CheckAsync();
    void UseOutcome(const Services::UpdateOutcome& outcome);
    QCoro::Task<> InstallAsync();
    // Only an https address is handed on.
    void OpenNotes();

    void Show(const QString& key, const QVariantList& arguments = {});
    void Warn(const QString& key);

    // The start-up check: none without a network, without a configured build, when up to date or
    // on any failure.
    static QCoro::Task<std::optional<Services::UpdateOutcome>>
    CheckQuietlyAsync(Core::CancellationToken token = {},
                      const Services::UpdateOptions& options = Services::UpdateOptions::Default(),
                      std::function<bool()> networkUp = {});
    // The quiet check as the main view model's start-up offer.
    static QCoro::Task<std::optional<UpdateOffer>> QuietOfferAsync();
    // The build's stamped version, 0.0.0 when it does not parse.
    static Services::AppVersion InstalledVersion();
    // The stamped text up to its first "+", parsed; 0.0.0 when it does not parse.
    static Services::AppVersion ParseInstalled(const QString& stamped);
    // major.minor.build, missing parts as 0.
    static QString ThreeParts(const Services::AppVersion& version);

signals:
    void CanInstallChanged();
    void HasNotesChanged();
    void HasStatusChanged();
    void InstallTextChanged();
    void IsBusyChanged();
    void IsWarningChanged();
    void OutcomeChanged();
    void ProgressChanged();
    void StatusChanged();

private:
    // Plain functions: list arguments are built outside the coroutines.
    void ShowAnswer(const Services::UpdateOutcome& outcome, const Services::AppVersion& installed);
    void ShowOne(const QString& key, const QString& argument);
    void SetOutcome(std::optional<Services::UpdateOutcome> outcome);
    void SetStatus(const QString& status);
    void SetIsWarning(bool warning);
    void SetProgress(double progress);
    void SetIsBusy(bool busy);
    bool Dirty() const { return HasUnsavedChanges && HasUnsavedChanges(); }
    QCoro::Task<QString> PackageFor(const Services::UpdateInfo& info, QString platform);
    bool KeptPackageHolds(const Services::UpdateInfo& info, const QString& platform) const;

    UpdateServices parts_;
    std::unique_ptr<Services::UpdateChecker> checker_;
    std::unique_ptr<Services::UpdateDownloader> downloader_;
    std::optional<Services::UpdateOutcome> outcome_;
    QString status_;
    bool isWarning_ = false;
    double progress_ = -1;
    bool isBusy_ = false;
    // A verified package whose launch waited for the label to be saved.
    struct KeptPackage {
        QString Version;
        QString Path;
    };
    std::optional<KeptPackage> kept_;
    AsyncCommand* checkCommand_ = nullptr;
    AsyncCommand* installCommand_ = nullptr;
    Command* openNotesCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
