#pragma once

#include "app/services/AppSettings.h"
#include "app/services/PrinterStore.h"
#include "app/services/StorageFile.h"
#include "app/services/UpdateChecker.h"
#include "core/editing/LabelEditing.h"
#include "core/editing/ObjectFactory.h"
#include "core/editing/UndoHistory.h"
#include "core/languages/CompileOptions.h"
#include "core/model/LabelDocument.h"
#include "core/values/Decimal.h"
#include "core/values/GlobalCounters.h"
#include "data/SqlServerProvider.h"
#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/mainview/RecentFile.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/printers/PrintHistoryViewModel.h"

#include <QDateTime>
#include <QPointF>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// An update the user may install: the manifest's version text and whether it is required, with the
// check's outcome that the about box installs from.
struct UpdateOffer {
    QString Version;
    bool Required = false;
    std::optional<Services::UpdateOutcome> Outcome;
};

// One row of the variables panel, rebuilt after every change; it points into the document of the
// moment it was built.
struct VariableItem {
    const Core::Variable* Variable = nullptr;
    QString Summary;  // the sample value, or "—"
    int32_t UseCount = 0;

    QString Name() const { return Variable ? Variable->Name : QString(); }
    // The kind's name in the current language.
    QString TypeName() const;
    // The summary, and " · n obj." when objects show the variable.
    QString Details() const;
    // The kind's text key: "VarKeyboard", "VarDate", … ; "VarDatabase" for any other kind.
    static QString TypeKey(const Core::Variable* variable);
};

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
    Data::SqlServerProvider::SessionFactory GlobalSessions;
    PrintHistoryViewModel::Loader LoadHistory;  // none: the print history file
};

// The controller of the one open label: its undo history, the selection, the active printer,
// the panels' view models, the ribbon and backstage state, and every command of the main window.
// It opens no window: screens go through Dialogs, files through the host's storage provider.
// Everything runs on the user-interface thread. Properties are readable by name (Q_PROPERTY) and
// announce every change through PropertyChanged with that name.
class MainViewModel : public ObservableObject {
    Q_OBJECT
    Q_PROPERTY(bool IsDirty READ IsDirty)
    Q_PROPERTY(QString WindowTitle READ WindowTitle)
    Q_PROPERTY(QString SelectionText READ SelectionText)
    Q_PROPERTY(bool HasRecentFiles READ HasRecentFiles)
    Q_PROPERTY(bool CanExit READ CanExit CONSTANT)
    Q_PROPERTY(int RibbonIndex READ RibbonIndex WRITE SetRibbonIndex)
    Q_PROPERTY(bool IsBackstageOpen READ IsBackstageOpen)
    Q_PROPERTY(int BackstagePage READ BackstagePage WRITE SetBackstagePage)
    Q_PROPERTY(bool IsBackstageHome READ IsBackstageHome)
    Q_PROPERTY(bool IsBackstageOptions READ IsBackstageOptions)
    Q_PROPERTY(bool IsBackstagePrint READ IsBackstagePrint)
    Q_PROPERTY(bool IsBackstageHistory READ IsBackstageHistory)
    Q_PROPERTY(bool IsPlacing READ IsPlacing)
    Q_PROPERTY(double Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(QString ZoomEntry READ ZoomEntry WRITE SetZoomEntry)
    Q_PROPERTY(QString ZoomPercentText READ ZoomPercentText)
    Q_PROPERTY(QStringList ZoomPresets READ ZoomPresets CONSTANT)
    Q_PROPERTY(QString CursorText READ CursorText)
    Q_PROPERTY(bool ShowGrid READ ShowGrid WRITE SetShowGrid)
    Q_PROPERTY(bool SnapToObjects READ SnapToObjects WRITE SetSnapToObjects)
    Q_PROPERTY(bool SnapToGrid READ SnapToGrid WRITE SetSnapToGrid)
    Q_PROPERTY(bool SnapNone READ SnapNone WRITE SetSnapNone)
    Q_PROPERTY(int ViewRotation READ ViewRotation WRITE SetViewRotation)
    Q_PROPERTY(bool ShowObjectNames READ ShowObjectNames WRITE SetShowObjectNames)
    Q_PROPERTY(bool ShowPrinterElements READ ShowPrinterElements WRITE SetShowPrinterElements)
    Q_PROPERTY(bool ShowDataSources READ ShowDataSources WRITE SetShowDataSources)
    Q_PROPERTY(QString UnitSuffix READ UnitSuffix)
    Q_PROPERTY(QString LabelSizeText READ LabelSizeText)
    Q_PROPERTY(QString DpiText READ DpiText)
    Q_PROPERTY(bool IsToolboxVisible READ IsToolboxVisible WRITE SetIsToolboxVisible)
    Q_PROPERTY(bool IsPropertiesVisible READ IsPropertiesVisible WRITE SetIsPropertiesVisible)
    Q_PROPERTY(bool IsCompact READ IsCompact WRITE SetIsCompact)
    Q_PROPERTY(bool ShowToolbox READ ShowToolbox)
    Q_PROPERTY(bool ShowProperties READ ShowProperties)
    Q_PROPERTY(bool ShowPanelEdges READ ShowPanelEdges)
    Q_PROPERTY(bool ShowSplashOnStartup READ ShowSplashOnStartup WRITE SetShowSplashOnStartup)
    Q_PROPERTY(bool IsSpanish READ IsSpanish)
    Q_PROPERTY(bool IsEnglish READ IsEnglish)
    Q_PROPERTY(bool HasVariables READ HasVariables)
    Q_PROPERTY(bool HasDataSource READ HasDataSource)
    Q_PROPERTY(bool HasDataCopy READ HasDataCopy)
    Q_PROPERTY(QString DataSourceText READ DataSourceText)
    Q_PROPERTY(QString DataCopyTip READ DataCopyTip)
    Q_PROPERTY(bool IsRfidEnabled READ IsRfidEnabled)
    Q_PROPERTY(bool CanEditRfid READ CanEditRfid)
    Q_PROPERTY(QString RfidButtonTip READ RfidButtonTip)
    Q_PROPERTY(QString GlobalServerName READ GlobalServerName WRITE SetGlobalServerName)
    Q_PROPERTY(QString GlobalDatabase READ GlobalDatabase WRITE SetGlobalDatabase)
    Q_PROPERTY(bool GlobalWindowsAuth READ GlobalWindowsAuth WRITE SetGlobalWindowsAuth)
    Q_PROPERTY(
        bool GlobalTrustServerCertificate READ GlobalTrustServerCertificate WRITE SetGlobalTrustServerCertificate)
    Q_PROPERTY(QString GlobalUser READ GlobalUser WRITE SetGlobalUser)
    Q_PROPERTY(QString GlobalPassword READ GlobalPassword WRITE SetGlobalPassword)
    Q_PROPERTY(QString GlobalStatus READ GlobalStatus)
    Q_PROPERTY(bool GlobalStatusIsError READ GlobalStatusIsError)
    Q_PROPERTY(bool GlobalBusy READ GlobalBusy)

public:
    // The image picked for an image object, with the size it gets on the label.
    struct PickedImage {
        Core::EmbeddedResource Resource;
        int32_t Width = 0;
        int32_t Height = 0;
    };

    static constexpr int32_t UndoCapacity = 200;
    static constexpr int32_t MaxRecentFiles = 10;

    // The settings must outlive the view model.
    explicit MainViewModel(Services::AppSettings& settings, MainViewModelServices parts = {},
                           QObject* parent = nullptr);
    ~MainViewModel() override;

    // ---- Document, panels and files
    Core::LabelDocument& Document() { return document_; }
    const Core::LabelDocument& Document() const { return document_; }
    // Replaces the open label: new undo baseline, empty selection, clean.
    void SetDocument(Core::LabelDocument document);
    bool IsDirty() const { return isDirty_; }
    QString WindowTitle() const;
    ICodePanel& CodePanel() { return *codePanel_; }
    IPropertiesPanel& Properties() { return *properties_; }
    Services::PrinterStore& PrinterStore() { return printerStore_; }
    const std::optional<Printing::PrinterProfile>& ActivePrinter() const { return activePrinter_; }
    // None or the profile already active does nothing; else remembers it and adopts it.
    void SetActivePrinter(const Printing::PrinterProfile* profile);
    QString SelectionText() const { return selectionText_; }
    const std::vector<RecentFile>& RecentFiles() const { return recentFiles_; }
    bool HasRecentFiles() const { return !recentFiles_.empty(); }
    bool CanExit() const { return true; }
    const Services::StorageFile& CurrentFile() const { return currentFile_; }
    IDialogs* Dialogs() const { return dialogs_; }
    // The host's dialog service; it must outlive the view model or be detached first.
    void SetDialogs(IDialogs* dialogs) { dialogs_ = dialogs; }
    const std::optional<UpdateOffer>& PendingUpdate() const { return pendingUpdate_; }
    // The about view takes the offer over with this.
    std::optional<UpdateOffer> TakePendingUpdate();
    const Core::UndoHistory& History() const { return history_; }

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
    // "Options" and "History" show their pages; any other name the home page.
    void ShowBackstagePage(const QString& name);
    void CloseBackstage() { SetRibbonIndex(1); }
    // The history page's view model, made on first use; it reloads each time its page is shown.
    PrintHistoryViewModel& HistoryPage();
    // The print page shown in the backstage, or none; "PrintPage" is announced when it is replaced.
    PrintViewModel* PrintPage() const { return printPage_.get(); }

    // ---- Change pipeline and selection
    // Records one change: an undo step (merged with the previous one of the same key), dirty
    // flag and refresh of the panels, only when the label's bytes really changed.
    void Commit(const std::optional<QString>& key = std::nullopt, bool refresh = true);
    void AfterChange(bool refresh);
    void NotifyCommands();
    // The design surface's new selection.
    void OnSelectionChanged(const Core::ObjectRefs& objects);
    const Core::ObjectRefs& Selection() const { return selection_; }
    // The selected objects that lie directly in the document's objects, in document order.
    Core::ObjectRefs TopLevelSelection() const;
    bool HasSelection() const { return !selection_.empty(); }
    bool HasTwoOrMore() const { return selection_.size() >= 2; }
    bool HasThreeOrMore() const { return selection_.size() >= 3; }
    bool HasGroupSelected() const;
    void Undo();
    void Redo();
    bool CanUndo() const { return history_.UndoCount() > 0; }
    bool CanRedo() const { return history_.RedoCount() > 0; }

    // ---- File commands
    // True when the caller may replace the open label: clean, discarded, or saved.
    QCoro::Task<bool> ConfirmDiscardAsync();
    QCoro::Task<> NewAsync();
    QCoro::Task<> NewFromStandardAsync();
    QCoro::Task<> LabelPropertiesAsync();
    QCoro::Task<> OpenAsync();
    // Opens without the discard question (its callers asked it).
    QCoro::Task<> OpenFileAsync(Services::StorageFile file);
    // Content handed over by a host, under its name; it has no current file.
    QCoro::Task<> OpenBytesAsync(QString name, QByteArray content);
    // Printer code unless the name ends in ".tlab"; then it is always read as a label file.
    bool IsZplFile(const QString& name, const QByteArray& content) const;
    // The import dialog with an empty editor for pasted code.
    QCoro::Task<> ImportZplAsync();
    QCoro::Task<> ImportZplAsync(QString name, std::optional<QByteArray> content);
    QCoro::Task<> SaveAsync();
    QCoro::Task<> SaveAsAsync();
    QCoro::Task<bool> SaveCoreAsync(bool saveAs);
    QCoro::Task<> CloseLabelAsync();
    // The stored paths that exist now, at most ten; the stored list is not changed.
    void LoadRecent();
    void RememberRecent(const Services::StorageFile& file);
    QCoro::Task<> OpenRecentAsync(RecentFile entry);

    // ---- Backstage actions, about, guide, update offer, exit
    QCoro::Task<> BackstageActionAsync(QString name);
    QCoro::Task<> StoreLabelAsync();
    void OpenAbout() { emit AboutWindowRequested(); }
    void OpenManual() { emit ManualRequested(); }
    void Exit() { emit ExitRequested(); }
    // Started once by the main window after it opened; never awaited there.
    QCoro::Task<> OfferUpdateAsync();

    // ---- Placing tools and editing
    std::optional<Core::NewObjectKind> ActiveTool() const { return activeTool_; }
    void SetActiveTool(std::optional<Core::NewObjectKind> tool);
    bool IsPlacing() const { return activeTool_.has_value(); }
    // Choosing the active tool again leaves placing mode.
    void SelectTool(const QString& kindName);
    bool CancelTool();
    // The variable the next placed text shows; set by inserting a variable.
    void SetPendingVariable(std::optional<QString> variableName) { pendingVariable_ = std::move(variableName); }
    const std::optional<QString>& PendingVariable() const { return pendingVariable_; }
    // Places one object of the active tool at the clicked point (micrometres), on a 250 µm grid.
    QCoro::Task<> PlaceObjectAsync(QPointF at);
    void LinkPending(Core::LabelObject& placed);
    void Copy();
    void Cut();
    void Paste();
    void Duplicate();
    void Delete();
    void AddCopies(Core::ObjectList copies, int32_t offset);
    void Align(const QString& modeName);
    void DistributeHorizontally();
    void DistributeVertically();
    void BringToFront();
    void SendToBack();
    void Group();
    void Ungroup();
    void ToggleLock();
    // The inline text editor's commit.
    void SetTextValue(Core::TextObject& text, const QString& value);
    QCoro::Task<std::optional<PickedImage>> PickImageAsync();
    // The properties panel's request for a new picture of an image object.
    QCoro::Task<> ChangeImageAsync(Core::ImageObject* image);
    // The object clipboard (one per process) holds something.
    static bool CanPaste();
    // The media type of a picture by its file name's extension.
    static QString MediaType(const QString& fileName);

    // ---- View options
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    QString ZoomPercentText() const;
    QString ZoomEntry() const { return ZoomPercentText(); }
    // A typed zoom in percent; the box always shows the current zoom again.
    void SetZoomEntry(const QString& text);
    QStringList ZoomPresets() const;
    const std::optional<QPointF>& CursorPosition() const { return cursorPosition_; }
    void SetCursorPosition(std::optional<QPointF> position);
    QString CursorText() const;
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool show) { SetProperty(showGrid_, show, "ShowGrid"); }
    // Millimetres, exact.
    Core::Decimal GridSizeX() const;
    Core::Decimal GridSizeY() const;
    Core::Decimal GridOffsetX() const;
    Core::Decimal GridOffsetY() const;
    // None (an emptied box) changes nothing.
    void SetGridSizeX(std::optional<Core::Decimal> millimetres);
    void SetGridSizeY(std::optional<Core::Decimal> millimetres);
    void SetGridOffsetX(std::optional<Core::Decimal> millimetres);
    void SetGridOffsetY(std::optional<Core::Decimal> millimetres);
    void NotifyGrid();
    void NotifyView();
    Core::SnapMode SnapMode() const { return settings_.ViewSnap; }
    void SetSnapMode(Core::SnapMode mode);
    bool SnapToObjects() const { return SnapMode() == Core::SnapMode::Objects; }
    bool SnapToGrid() const { return SnapMode() == Core::SnapMode::Grid; }
    bool SnapNone() const { return SnapMode() == Core::SnapMode::None; }
    void SetSnapToObjects(bool on)
    {
        if (on) SetSnapMode(Core::SnapMode::Objects);
    }
    void SetSnapToGrid(bool on)
    {
        if (on) SetSnapMode(Core::SnapMode::Grid);
    }
    void SetSnapNone(bool on)
    {
        if (on) SetSnapMode(Core::SnapMode::None);
    }
    int ViewRotation() const { return settings_.ViewRotation; }
    // Any value is brought into 0..3 quarter turns.
    void SetViewRotation(int quarterTurns);
    bool ShowObjectNames() const { return settings_.ViewShowNames; }
    void SetShowObjectNames(bool show);
    bool ShowPrinterElements() const { return settings_.ViewShowPrinterElements; }
    void SetShowPrinterElements(bool show);
    bool ShowDataSources() const { return settings_.ViewShowDataSources; }
    void SetShowDataSources(bool show);
    // Millimetres, centimetres or inches; points and dots show as millimetres.
    Core::LengthUnit DisplayUnit() const;
    QString UnitSuffix() const;
    // In the display unit with the process's culture: "12.50 mm", "0.492 in".
    QString FormatLength(double micrometres) const;
    QString LabelSizeText() const;
    QString DpiText() const;
    // The ruler unit menu: an undoable change of the document.
    void SetDisplayUnit(Core::LengthUnit unit);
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
    static QString SkinName(Services::AppSkin skin);
    bool ShowSplashOnStartup() const { return settings_.ShowSplash; }
    void SetShowSplashOnStartup(bool show);
    bool IsSpanish() const;
    bool IsEnglish() const { return !IsSpanish(); }
    // "en" is English, any other code Spanish.
    void UseLanguage(const QString& code);
    void OnLanguageChanged();
    // The names of the objects that the last compile prints as graphics.
    QSet<QString> GraphicObjects() const;
    void Fit() { emit FitRequested(); }
    void ZoomIn() { emit ZoomRequested(1.25); }
    void ZoomOut() { emit ZoomRequested(0.8); }
    void ZoomToObjects() { emit ZoomToObjectsRequested(); }
    void RotateView() { SetViewRotation(ViewRotation() + 1); }

    // ---- Variables and RFID
    const std::vector<VariableItem>& VariableItems() const { return variableItems_; }
    bool HasVariables() const { return !document_.Variables.empty(); }
    const VariableItem* FindVariableItem(const QString& name) const;
    void RefreshVariables();
    // Kinds: "Keyboard", "Date", "Time", "Counter", "Formula", "Rfid", "Rfid:<RfidValue>", "Database".
    QCoro::Task<> AddVariableAsync(QString kind);
    // With a text object (by Id) the accepted variable is bound to it in the same undo step.
    QCoro::Task<> CreateVariableAsync(QString kind, std::optional<QString> textId);
    QCoro::Task<> EditVariableAsync(QString variableName);
    // The sources that show the variable become fixed texts of its sample value; one undo step.
    void DeleteVariable(const QString& variableName);
    // The next text placed shows the variable.
    void InsertVariable(const QString& variableName);
    QString UniqueVariableName(const QString& prefix) const;
    bool IsRfidEnabled() const { return document_.Rfid.Enabled; }
    bool CanEditRfid() const;
    QString RfidButtonTip() const;
    QCoro::Task<> EditRfidAsync();
    void NotifyRfid();

    // ---- Data source
    bool HasDataSource() const { return document_.DataSource.has_value(); }
    bool HasDataCopy() const { return HasDataSource() && document_.DataSource->Snapshot.has_value(); }
    QString DataSourceText() const;
    QString DataCopyTip() const;
    // The data service's Access provider works on this machine.
    bool AccessAvailable() const;
    void NotifyData();
    // A DataProviderKind member name (case-sensitive) or number; anything else does nothing.
    QCoro::Task<> NewDataSourceAsync(QString kind);
    QCoro::Task<> EditDataSourceAsync();
    QCoro::Task<> RunDataWizardAsync(Core::DataProviderKind kind);
    QCoro::Task<> ViewDataAsync();
    // Unbinds the label: sources showing its database fields become their sample values; one step.
    void RemoveDataSource();
    // A new database-field variable for the binding's first field, tied to the text (by Id).
    QCoro::Task<> AddDatabaseFieldAsync(std::optional<QString> textId);
    // Reads the source again into the label's offline copy; one undo step.
    QCoro::Task<> RefreshDataCopyAsync();
    // The data access service shared by the print page, the wizard and the viewer; made on first use.
    Data::DataAccess& Data();

    // ---- Global counter store (the options page's form)
    const QString& GlobalServerName() const { return globalServerName_; }
    void SetGlobalServerName(const QString& v) { SetProperty(globalServerName_, v, "GlobalServerName"); }
    const QString& GlobalDatabase() const { return globalDatabase_; }
    void SetGlobalDatabase(const QString& v) { SetProperty(globalDatabase_, v, "GlobalDatabase"); }
    bool GlobalWindowsAuth() const { return globalWindowsAuth_; }
    void SetGlobalWindowsAuth(bool v) { SetProperty(globalWindowsAuth_, v, "GlobalWindowsAuth"); }
    // Off unless the user opts out of checking the server's certificate; the link is encrypted anyway.
    bool GlobalTrustServerCertificate() const { return globalTrustServerCertificate_; }
    void SetGlobalTrustServerCertificate(bool v)
    {
        SetProperty(globalTrustServerCertificate_, v, "GlobalTrustServerCertificate");
    }
    const QString& GlobalUser() const { return globalUser_; }
    void SetGlobalUser(const QString& v) { SetProperty(globalUser_, v, "GlobalUser"); }
    const QString& GlobalPassword() const { return globalPassword_; }
    void SetGlobalPassword(const QString& v) { SetProperty(globalPassword_, v, "GlobalPassword"); }
    const QString& GlobalStatus() const { return globalStatus_; }
    bool GlobalStatusIsError() const { return globalStatusIsError_; }
    bool GlobalBusy() const { return globalBusy_; }
    // Fills the form from the settings and the secret store.
    void LoadGlobalStore();
    // "global|server|database|user", lower-cased.
    static QString GlobalSecretKey(const Core::DataConnection& connection);
    // Tests the form's connection (creating the table) and stores it; an empty server removes it.
    QCoro::Task<> SaveGlobalStoreAsync();
    // One reservation per global counter of the label, one after the other: counter name -> start.
    // Fails with GlobalReservationError; starts reserved before a failure stay taken.
    QCoro::Task<Core::CounterStarts> ReserveGlobalsAsync(Core::PrintJob job);

    // ---- Active printer
    // Copies the profile's name, dpi and language into the document's target (one undo step when
    // that changes) and selects its language in the code panel.
    void AdoptPrinter(const Printing::PrinterProfile& profile);
    // After the printer list may have changed: the active printer again by name, else the last one.
    void ReloadActivePrinter();
    QCoro::Task<> ManagePrintersAsync();
    // Leaves the print page, when one is shown.
    void FinishPrint();
    // Opens a new print page over the open label in the backstage (with a host only).
    QCoro::Task<> PrintAsync();
    // After a printed job: counters that remember their last value start after it; one undo step.
    void RememberCounters(const Core::PrintJob& job);
    // The print page's save hook: the file chosen for the job's bytes, or none when cancelled. The page
    // writes it whole (IStorageFile::WriteAll), so a failed write leaves the old file as it was.
    QCoro::Task<Services::StorageFile> PickPrintFileAsync(QString suggestedName, QString extension);
    bool CanSendToPrinter() const;
    // The code panel's bytes straight to the active printer, when its language is the printer's.
    QCoro::Task<> SendToPrinterAsync();

    // ---- Commands, made on first read and kept
    Command* CloseBackstageCommand();
    Command* ShowBackstagePageCommand();
    AsyncCommand* BackstageActionCommand();
    AsyncCommand* OpenRecentCommand();  // parameter: the path of a RecentFile
    Command* UndoCommand();
    Command* RedoCommand();
    AsyncCommand* NewCommand();
    AsyncCommand* NewFromStandardCommand();
    AsyncCommand* LabelPropertiesCommand();
    AsyncCommand* OpenCommand();
    AsyncCommand* ImportZplCommand();
    AsyncCommand* SaveCommand();
    AsyncCommand* SaveAsCommand();
    Command* OpenAboutCommand();
    Command* OpenManualCommand();
    Command* ExitCommand();
    Command* SelectToolCommand();
    Command* CopyCommand();
    Command* CutCommand();
    Command* PasteCommand();
    Command* DuplicateCommand();
    Command* DeleteCommand();
    Command* AlignCommand();
    Command* DistributeHorizontallyCommand();
    Command* DistributeVerticallyCommand();
    Command* BringToFrontCommand();
    Command* SendToBackCommand();
    Command* GroupCommand();
    Command* UngroupCommand();
    Command* ToggleLockCommand();
    Command* FitCommand();
    Command* ZoomInCommand();
    Command* ZoomOutCommand();
    Command* ZoomToObjectsCommand();
    Command* RotateViewCommand();
    Command* UseLanguageCommand();
    AsyncCommand* AddVariableCommand();  // parameter: a kind text
    AsyncCommand* EditVariableCommand();  // parameter: a variable's name
    Command* DeleteVariableCommand();  // parameter: a variable's name
    Command* InsertVariableCommand();  // parameter: a variable's name
    AsyncCommand* EditRfidCommand();
    AsyncCommand* NewDataSourceCommand();  // parameter: a provider kind's name
    AsyncCommand* EditDataSourceCommand();
    AsyncCommand* ViewDataCommand();
    Command* RemoveDataSourceCommand();
    AsyncCommand* RefreshDataCopyCommand();
    AsyncCommand* SaveGlobalStoreCommand();
    AsyncCommand* ManagePrintersCommand();
    AsyncCommand* PrintCommand();
    AsyncCommand* SendToPrinterCommand();

signals:
    void SurfaceRefreshRequested();
    // Select exactly these objects (pointers into the open document).
    void SelectRequested(const TarelBarcode::Core::ObjectRefs& objects);
    void FitRequested();
    void ZoomRequested(double factor);
    void ZoomToObjectsRequested();
    void AboutWindowRequested();
    void ManualRequested();
    void ExitRequested();

private:
    void SaveSettings();
    QString UntitledName() const;
    QString DocumentDisplayName() const;
    QDateTime Now() const;
    QString UserName() const;
    Core::PrinterTarget TargetOf(const Printing::PrinterProfile& profile) const;
    void SetDirty(bool dirty);
    void SetSelectionText(const QString& text);
    void StepHistory(bool (Core::UndoHistory::*step)(Core::LabelDocument&));
    void SetGrid(std::optional<Core::Decimal> millimetres, const Core::Decimal& minimum,
                 const std::function<void(int32_t)>& store);
    void SelectLanguageOf(const QString& languageId);
    void NotifyActivePrinter();
    QCoro::Task<> EditVariableCoreAsync(Core::ClonePtr<Core::Variable> variable, bool isNew,
                                        std::optional<QString> textId);
    QCoro::Task<> OpenCoreAsync(QString name, QByteArray content, Services::StorageFile file);
    QCoro::Task<> ShowMessageAsync(QString title, QString text);
    void PlaceObject(Core::NewObjectKind kind, QPointF at, std::optional<PickedImage> picked);
    std::optional<PickedImage> ReadPicture(Services::IStorageFile& file) const;
    std::unique_ptr<Services::ISecretStore> NewSecretStore() const;
    void HookPrintPage(PrintViewModel& page);
    QCoro::Task<> ManagePrintersFromPageAsync();
    void ShowObjectsNamed(const QString& name);
    void SetGlobalStatus(const QString& status, bool isError);
    void SetGlobalBusy(bool busy) { SetProperty(globalBusy_, busy, "GlobalBusy"); }

    template <class C, class... Args>
    C* Make(C*& slot, Args&&... args)
    {
        if (!slot) slot = new C(std::forward<Args>(args)..., this);
        return slot;
    }

    Services::AppSettings& settings_;
    MainViewModelServices parts_;
    std::unique_ptr<ICodePanel> codePanel_;
    std::unique_ptr<IPropertiesPanel> properties_;
    std::unique_ptr<ISkins> skins_;
    std::unique_ptr<PrintHistoryViewModel> historyPage_;
    std::unique_ptr<PrintViewModel> printPage_;
    std::unique_ptr<Services::StoredFormats> storedFormats_;
    Services::PrinterStore printerStore_;
    Core::UndoHistory history_{UndoCapacity};
    Core::LabelDocument document_;
    Core::ObjectRefs selection_;
    std::optional<Printing::PrinterProfile> activePrinter_;
    Services::StorageFile currentFile_;
    IDialogs* dialogs_ = nullptr;
    std::optional<UpdateOffer> pendingUpdate_;
    bool isDirty_ = false;
    QString selectionText_;
    std::vector<RecentFile> recentFiles_;
    std::vector<VariableItem> variableItems_;
    int ribbonIndex_ = 1;
    int backstagePage_ = 0;
    std::optional<Core::NewObjectKind> activeTool_;
    std::optional<QString> pendingVariable_;
    int32_t pasteCount_ = 0;
    double zoom_ = 1.5;
    std::optional<QPointF> cursorPosition_;
    bool showGrid_ = true;
    bool isToolboxVisible_ = true;
    bool isPropertiesVisible_ = true;
    bool isCompact_ = false;
    bool isTablet_ = false;
    std::vector<Services::AppSkin> skinOptions_;
    Services::AppSkin selectedSkin_ = Services::AppSkin::TarelLight;
    std::unique_ptr<Services::ISecretStore> dataSecrets_;
    std::unique_ptr<Data::DataAccess> data_;
    QString globalServerName_;
    QString globalDatabase_;
    bool globalWindowsAuth_ = false;
    bool globalTrustServerCertificate_ = false;
    QString globalUser_;
    QString globalPassword_;
    QString globalStatus_;
    bool globalStatusIsError_ = false;
    bool globalBusy_ = false;

    Command* closeBackstageCommand_ = nullptr;
    Command* showBackstagePageCommand_ = nullptr;
    AsyncCommand* backstageActionCommand_ = nullptr;
    AsyncCommand* openRecentCommand_ = nullptr;
    Command* undoCommand_ = nullptr;
    Command* redoCommand_ = nullptr;
    AsyncCommand* newCommand_ = nullptr;
    AsyncCommand* newFromStandardCommand_ = nullptr;
    AsyncCommand* labelPropertiesCommand_ = nullptr;
    AsyncCommand* openCommand_ = nullptr;
    AsyncCommand* importZplCommand_ = nullptr;
    AsyncCommand* saveCommand_ = nullptr;
    AsyncCommand* saveAsCommand_ = nullptr;
    Command* openAboutCommand_ = nullptr;
    Command* openManualCommand_ = nullptr;
    Command* exitCommand_ = nullptr;
    Command* selectToolCommand_ = nullptr;
    Command* copyCommand_ = nullptr;
    Command* cutCommand_ = nullptr;
    Command* pasteCommand_ = nullptr;
    Command* duplicateCommand_ = nullptr;
    Command* deleteCommand_ = nullptr;
    Command* alignCommand_ = nullptr;
    Command* distributeHorizontallyCommand_ = nullptr;
    Command* distributeVerticallyCommand_ = nullptr;
    Command* bringToFrontCommand_ = nullptr;
    Command* sendToBackCommand_ = nullptr;
    Command* groupCommand_ = nullptr;
    Command* ungroupCommand_ = nullptr;
    Command* toggleLockCommand_ = nullptr;
    Command* fitCommand_ = nullptr;
    Command* zoomInCommand_ = nullptr;
    Command* zoomOutCommand_ = nullptr;
    Command* zoomToObjectsCommand_ = nullptr;
    Command* rotateViewCommand_ = nullptr;
    Command* useLanguageCommand_ = nullptr;
    AsyncCommand* addVariableCommand_ = nullptr;
    AsyncCommand* editVariableCommand_ = nullptr;
    Command* deleteVariableCommand_ = nullptr;
    Command* insertVariableCommand_ = nullptr;
    AsyncCommand* editRfidCommand_ = nullptr;
    AsyncCommand* newDataSourceCommand_ = nullptr;
    AsyncCommand* editDataSourceCommand_ = nullptr;
    AsyncCommand* viewDataCommand_ = nullptr;
    Command* removeDataSourceCommand_ = nullptr;
    AsyncCommand* refreshDataCopyCommand_ = nullptr;
    AsyncCommand* saveGlobalStoreCommand_ = nullptr;
    AsyncCommand* managePrintersCommand_ = nullptr;
    AsyncCommand* printCommand_ = nullptr;
    AsyncCommand* sendToPrinterCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
