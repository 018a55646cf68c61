#pragma once

#include "core/languages/CompileOptions.h"
#include "ui/services/AppSkin.h"
#include "ui/services/StorageFile.h"
#include "ui/viewmodels/common/DialogsSource.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/mainview/PartLinks.h"
#include "ui/viewmodels/mainview/RecentFile.h"
#include "ui/viewmodels/mainview/UpdateOffer.h"
#include "ui/viewmodels/printers/PrintHistoryViewModel.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {
struct DataConnection;
}

namespace TarelBarcode::Data {
class GlobalCounterSession;
}

namespace TarelBarcode::UI::Services {
struct AppSettings;
}  // namespace TarelBarcode::UI::Services

namespace TarelBarcode::UI::ViewModels {

class AsyncCommand;
class Command;
class DataSourceViewModel;
class EditingViewModel;
class GlobalStoreViewModel;
class IDialogs;
class PrintingViewModel;
class PrintViewModel;
class VariablesPanelViewModel;
class ViewOptionsViewModel;

// What the main view model is built with besides the settings. Every member has a default, so a
// test gives only what it looks at.
struct MainViewModelServices {
    std::unique_ptr<ICodePanel> CodePanel;  // none: a panel that shows nothing
    std::unique_ptr<IPropertiesPanel> Properties;  // none: a panel that shows nothing
    std::unique_ptr<ISkins> Skins;  // none: the settings' skin, applied nowhere
    std::optional<QString> SettingsPath;  // none: the settings store's default file
    // The kind of printer code the bytes hold ("zpl", "tspl", "epl"), else none; none: the importer's.
    std::function<std::optional<QString>(const QByteArray&)> DetectPrinterCode;
    // The quiet update check: an offer only when a newer version is available or required.
    std::function<QCoro::Task<std::optional<UpdateOffer>>()> CheckForUpdate;
    QString InstalledVersion;  // major.minor.build; none: the application's
    std::function<QDateTime()> Now;  // none: the local clock
    std::function<QString()> UserName;  // none: the operating system's user
    std::optional<bool> IsTablet;  // none: TAREL_TABLET is "1"
    // What the compiles of the screens may use (the renderer made at start-up); none: graphics are left out.
    Core::CompileOptions Compile;
    std::optional<QString> SecretsPath;  // none: the secret store's default file
    // Sessions on the global-counter store; none: ODBC to the stored server.
    std::function<std::unique_ptr<Data::GlobalCounterSession>(const Core::DataConnection&,
                                                              const std::optional<QString>&)>
        GlobalSessions;
    PrintHistoryViewModel::Loader LoadHistory;  // none: the print history file
    // Cancelled when the run is to end (a SIGTERM): an open or import under way stops at once.
    Core::CancellationToken Ending;
};

// The main window's view model: the ribbon and backstage state, the file commands, and the parts of
// the main window (the open label's document controller, editing, view options, variables panel,
// data source, global-store form, printing), each a view model of its own reached through it.
// It opens no window: screens go through Dialogs, files through the host's storage provider.
// Everything runs on the user-interface thread.
class MainViewModel : public ObservableObject, public IBackstage {
    Q_OBJECT

public:
    static constexpr int32_t MaxRecentFiles = 10;
    // The backstage pages its menu shows by themselves; the print page comes with its command.
    enum class MenuPage { Home, Options, History };

    // The settings and the measure of the sizes the label stores must outlive the view model.
    MainViewModel(Services::AppSettings& settings, const Core::IObjectMeasure& measure,
                  MainViewModelServices parts = {}, QObject* parent = nullptr);
    ~MainViewModel() override;

    // ---- Panels and files
    // Follows the open label's name and dirty flag.
    QString WindowTitle() const;
    ICodePanel& CodePanel() { return *codePanel_; }
    IPropertiesPanel& Properties() { return *properties_; }
    const std::vector<RecentFile>& RecentFiles() const { return recentFiles_; }
    bool HasRecentFiles() const { return !recentFiles_.empty(); }
    bool CanExit() const { return true; }
    const Services::StorageFile& CurrentFile() const { return currentFile_; }
    Services::AppSettings& Settings() { return settings_; }
    void SaveSettings();
    // The host's dialog service, or none while no host is attached.
    IDialogs* Dialogs() const { return host_; }
    // The host's dialog service; it must outlive the view model or be detached first.
    void SetDialogs(IDialogs* dialogs) { host_ = dialogs; }
    const std::optional<UpdateOffer>& PendingUpdate() const { return pendingUpdate_; }
    // The about view takes the offer over with this.
    std::optional<UpdateOffer> TakePendingUpdate();

    // ---- Ribbon and backstage
    int RibbonIndex() const { return ribbonIndex_; }
    void SetRibbonIndex(int index);
    bool IsBackstageOpen() const { return ribbonIndex_ == 0; }
    int BackstagePage() const { return backstagePage_; }
    void SetBackstagePage(int page);
    bool IsBackstageHome() const { return backstagePage_ == 0; }
    bool IsBackstageOptions() const { return backstagePage_ == 1; }
    bool IsBackstagePrint() const { return backstagePage_ == 2; }
    bool IsBackstageHistory() const { return backstagePage_ == 3; }
    void ShowBackstagePage(MenuPage page);
    void CloseBackstage() override { SetRibbonIndex(1); }
    void ShowPrintPage() override;
    // The history page's view model, made on first use; it reloads each time its page is shown.
    PrintHistoryViewModel& HistoryPage();

    // ---- The parts of the main window, each with its own properties and commands
    DocumentController& Controller() { return *label_; }
    const DocumentController& Controller() const { return *label_; }
    // The measure the label's stored sizes come from, for the screens that make labels.
    const Core::IObjectMeasure& Measure() const { return measure_; }
    EditingViewModel& Editing() { return *editing_; }
    ViewOptionsViewModel& ViewOptions() { return *viewOptions_; }
    VariablesPanelViewModel& VariablesPanel() { return *variablesPanel_; }
    DataSourceViewModel& DataSource() { return *dataSource_; }
    GlobalStoreViewModel& GlobalStore() { return *globalStore_; }
    PrintingViewModel& Printing() { return *printing_; }

    // Every command of the main window and its parts asks again whether it can run.
    void NotifyCommands();

    // ---- File commands
    // True when the caller may replace the open label: clean, discarded, or saved.
    QCoro::Task<bool> ConfirmDiscardAsync();
    // True when the run may end: no job on its way (waited for, or stopped as Cancel stops it),
    // and the label clean, discarded or saved.
    QCoro::Task<bool> ConfirmQuitAsync();
    QCoro::Task<> NewAsync();
    QCoro::Task<> NewFromStandardAsync();
    QCoro::Task<> LabelPropertiesAsync();
    QCoro::Task<> OpenAsync();
    // Opens without the discard question (its callers asked it).
    QCoro::Task<> OpenFileAsync(Services::StorageFile file);
    // Content handed over by a host, under its name; it has no current file.
    QCoro::Task<> OpenBytesAsync(QString name, QByteArray content);
    // The language of the printer code the content holds; none for a label file, always so when
    // the name ends in ".tlab".
    std::optional<QString> PrinterCodeLanguage(const QString& name, const QByteArray& content) const;
    // The import dialog with an empty editor for pasted code.
    QCoro::Task<> ImportCodeAsync();
    // The language, when the content's is already known, goes on to the import.
    QCoro::Task<> ImportCodeAsync(QString name, std::optional<QByteArray> content,
                                  std::optional<QString> language = std::nullopt);
    QCoro::Task<> SaveAsync();
    QCoro::Task<> SaveAsAsync();
    QCoro::Task<bool> SaveCoreAsync(bool saveAs);
    QCoro::Task<> CloseLabelAsync();
    // The stored paths that exist now, at most ten; the stored list is not changed.
    void LoadRecent();
    void RememberRecent(const Services::StorageFile& file);
    QCoro::Task<> OpenRecentAsync(RecentFile entry);

    // ---- Storing in the printer, about, guide, update offer, exit
    // Marks the label as one the printer keeps (one step, once) and opens the print page.
    QCoro::Task<> StoreLabelAsync();
    void OpenAbout() { emit AboutWindowRequested(); }
    void OpenManual() { emit ManualRequested(); }
    void Exit() { emit ExitRequested(); }
    QCoro::Task<> ShowMessageAsync(QString title, QString text);
    // Started once by the main window after it opened; never awaited there.
    QCoro::Task<> OfferUpdateAsync();

    // ---- Panels, skin, splash and language
    bool IsToolboxVisible() const { return isToolboxVisible_; }
    void SetIsToolboxVisible(bool visible);
    bool IsPropertiesVisible() const { return isPropertiesVisible_; }
    void SetIsPropertiesVisible(bool visible);
    bool IsCompact() const { return isCompact_; }
    void SetIsCompact(bool compact);
    bool ShowToolbox() const { return isToolboxVisible_ && !isCompact_; }
    bool ShowProperties() const { return isPropertiesVisible_ && !isCompact_; }
    bool ShowPanelEdges() const { return isTablet_ && !isCompact_; }
    // The tablet layout is on (TAREL_TABLET is "1" unless the parts said otherwise).
    bool IsTablet() const { return isTablet_; }
    static bool IsCompactSize(bool tablet, double width, double height);
    std::vector<Services::AppSkin> SkinOptions() const { return skinOptions_; }
    Services::AppSkin SelectedSkin() const { return selectedSkin_; }
    void SetSelectedSkin(Services::AppSkin skin);
    // The skin's name in the current language.
    bool ShowSplashOnStartup() const;
    void SetShowSplashOnStartup(bool show);
    bool IsSpanish() const;
    bool IsEnglish() const { return !IsSpanish(); }
    // "en" is English, any other code Spanish.
    void UseLanguage(const QString& code);
    void OnLanguageChanged();

    // ---- Commands, made on first read and kept
    Command* CloseBackstageCommand();
    Command* ShowBackstagePageCommand();  // parameter: a MenuPage
    AsyncCommand* OpenRecentCommand();  // parameter: the path of a RecentFile
    AsyncCommand* NewCommand();
    AsyncCommand* NewFromStandardCommand();
    AsyncCommand* LabelPropertiesCommand();
    AsyncCommand* OpenCommand();
    AsyncCommand* ImportCodeCommand();
    AsyncCommand* SaveCommand();
    AsyncCommand* SaveAsCommand();
    AsyncCommand* CloseLabelCommand();
    // Off while the print command is.
    AsyncCommand* StoreLabelCommand();
    Command* OpenAboutCommand();
    Command* OpenManualCommand();
    Command* ExitCommand();

signals:
    void BackstagePageChanged();
    void HasRecentFilesChanged();
    void IsBackstageOpenChanged();
    void IsCompactChanged();
    void IsPropertiesVisibleChanged();
    void IsToolboxVisibleChanged();
    void RecentFilesChanged();
    void RibbonIndexChanged();
    void SelectedSkinChanged();
    void ShowPanelEdgesChanged();
    void ShowPropertiesChanged();
    void ShowSplashOnStartupChanged();
    void ShowToolboxChanged();
    void WindowTitleChanged();
    void AboutWindowRequested();
    void ManualRequested();
    void ExitRequested();

private:
    QString UntitledName() const;
    QString DocumentDisplayName() const;
    QDateTime Now() const;
    QString UserName() const;
    void FollowLabel();
    QCoro::Task<> OpenCoreAsync(QString name, QByteArray content, Services::StorageFile file);

    Services::AppSettings& settings_;
    const Core::IObjectMeasure& measure_;
    MainViewModelServices parts_;
    std::unique_ptr<ICodePanel> codePanel_;
    std::unique_ptr<IPropertiesPanel> properties_;
    std::unique_ptr<ISkins> skins_;
    std::unique_ptr<PrintHistoryViewModel> historyPage_;
    std::unique_ptr<DocumentController> label_;
    std::unique_ptr<EditingViewModel> editing_;
    std::unique_ptr<ViewOptionsViewModel> viewOptions_;
    std::unique_ptr<VariablesPanelViewModel> variablesPanel_;
    std::unique_ptr<DataSourceViewModel> dataSource_;
    std::unique_ptr<GlobalStoreViewModel> globalStore_;
    std::unique_ptr<PrintingViewModel> printing_;
    Services::StorageFile currentFile_;
    IDialogs* host_ = nullptr;
    DialogsSource dialogs_{[this] { return host_; }};
    std::optional<UpdateOffer> pendingUpdate_;
    std::vector<RecentFile> recentFiles_;
    int ribbonIndex_ = 1;
    int backstagePage_ = 0;
    bool isToolboxVisible_ = true;
    bool isPropertiesVisible_ = true;
    bool isCompact_ = false;
    bool isTablet_ = false;
    std::vector<Services::AppSkin> skinOptions_;
    Services::AppSkin selectedSkin_ = Services::AppSkin::TarelLight;

    Command* closeBackstageCommand_ = nullptr;
    Command* showBackstagePageCommand_ = nullptr;
    AsyncCommand* openRecentCommand_ = nullptr;
    AsyncCommand* newCommand_ = nullptr;
    AsyncCommand* newFromStandardCommand_ = nullptr;
    AsyncCommand* labelPropertiesCommand_ = nullptr;
    AsyncCommand* openCommand_ = nullptr;
    AsyncCommand* importCodeCommand_ = nullptr;
    AsyncCommand* saveCommand_ = nullptr;
    AsyncCommand* saveAsCommand_ = nullptr;
    AsyncCommand* closeLabelCommand_ = nullptr;
    AsyncCommand* storeLabelCommand_ = nullptr;
    Command* openAboutCommand_ = nullptr;
    Command* openManualCommand_ = nullptr;
    Command* exitCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
