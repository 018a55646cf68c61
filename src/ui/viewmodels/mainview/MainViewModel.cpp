#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/AppSettings.h"
#include "app/services/AppSettingsStore.h"
#include "app/services/SecretStore.h"
#include "core/editing/GroupNesting.h"
#include "core/import/LabelImporter.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/PrintJob.h"
#include "data/ibmi/Db2iProvider.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

#include <QCoreApplication>
#include <QVersionNumber>

namespace TarelBarcode::UI::ViewModels {

using Core::LabelDocument;
using Core::LabelObject;
using Core::ObjectRefs;
using Localization::Texts;

namespace {

// Stand-ins while a host gives no panel of its own: they show nothing.
class QuietCodePanel final : public ICodePanel {
public:
    void Show(const LabelDocument&) override {}
    void Recompile() override {}
    void RecompileSoon() override {}
    const Core::IPrinterLanguage* SelectedLanguage() const override { return language_; }
    void SetSelectedLanguage(const Core::IPrinterLanguage* language) override { language_ = language; }
    const std::vector<Core::PrintWarning>& Warnings() const override { return warnings_; }
    const QByteArray& Bytes() const override { return bytes_; }
    void OnWarningsChanged(std::function<void()>) override {}
    void SetSendToPrinter(Command*) override {}
    std::optional<bool> PrinterHasRfid() const override { return hasRfid_; }
    void SetPrinterHasRfid(std::optional<bool> hasRfid) override { hasRfid_ = hasRfid; }
    void SetSendStatus(const QString&, bool) override {}
    void SetCompileOptions(Core::CompileOptions) override {}

private:
    std::optional<bool> hasRfid_;
    const Core::IPrinterLanguage* language_ = Core::PrinterLanguages::All().front();
    std::vector<Core::PrintWarning> warnings_;
    QByteArray bytes_;
};

class QuietPropertiesPanel final : public IPropertiesPanel {
public:
    void SetHandlers(PropertiesPanelHandlers) override {}
    void Show(LabelDocument&, const std::vector<LabelObject*>&) override {}
    void Refresh() override {}
    void RefreshTexts() override {}
};

class SettingsSkins final : public ISkins {
public:
    explicit SettingsSkins(Services::AppSkin current) : current_(current) {}
    std::vector<Services::AppSkin> All() const override
    {
        std::vector<Services::AppSkin> all;
        for (int32_t i = 0; i < EnumNamesOf(Services::AppSkin{}).Count(); ++i)
            all.push_back(static_cast<Services::AppSkin>(i));
        return all;
    }
    Services::AppSkin Current() const override { return current_; }
    void Apply(Services::AppSkin skin) override { current_ = skin; }

private:
    Services::AppSkin current_;
};

bool IsTabletFromEnvironment()
{
    return qEnvironmentVariable("TAREL_TABLET") == QLatin1String("1");
}

}  // namespace

MainViewModel::MainViewModel(Services::AppSettings& settings, MainViewModelServices parts, QObject* parent)
    : ObservableObject(parent),
      settings_(settings),
      parts_(std::move(parts)),
      codePanel_(parts_.CodePanel ? std::move(parts_.CodePanel) : std::make_unique<QuietCodePanel>()),
      properties_(parts_.Properties ? std::move(parts_.Properties) : std::make_unique<QuietPropertiesPanel>()),
      skins_(parts_.Skins ? std::move(parts_.Skins) : std::make_unique<SettingsSkins>(settings.Skin))
{
    // Before any data work: the data service's list can't name providers of libraries above it.
    Data::RegisterIbmiProvider();
    label_ = std::make_unique<DocumentController>(*codePanel_, *properties_);
    viewOptions_ =
        std::make_unique<ViewOptionsViewModel>(*label_, *codePanel_, *properties_, settings_, parts_.SettingsPath);
    dataSource_ = std::make_unique<DataSourceViewModel>(
        *label_, [this] { return dialogs_; }, parts_.SecretsPath);
    globalStore_ = std::make_unique<GlobalStoreViewModel>(
        *label_, settings_, GlobalStoreFiles{parts_.SettingsPath, parts_.SecretsPath}, parts_.GlobalSessions);
    printing_ = std::make_unique<PrintingViewModel>(
        *label_, *codePanel_, [this] { return dialogs_; }, settings_,
        PrintingLinks{parts_.SettingsPath, parts_.Compile, parts_.Now, parts_.UserName,
                      [this]() -> Data::DataAccess& { return dataSource_->Data(); },
                      [this](Core::PrintJob job) { return globalStore_->ReserveGlobalsAsync(std::move(job)); }, *this});
    variablesPanel_ = std::make_unique<VariablesPanelViewModel>(
        *label_, *codePanel_, [this] { return dialogs_; },
        VariablesPanelLinks{*printing_, *dataSource_, [this](const QString& name) {
                                SetActiveTool(Core::NewObjectKind::Text);
                                SetPendingVariable(name);
                            }});
    isTablet_ = parts_.IsTablet.value_or(IsTabletFromEnvironment());

    if (const auto& active = printing_->ActivePrinter())
        label_->Document().Printer = PrintingViewModel::TargetOf(*active);

    // The code panel draws graphics with the renderer of the other screens' compiles.
    codePanel_->SetCompileOptions(parts_.Compile);
    codePanel_->Show(label_->Document());
    properties_->SetHandlers({
        [this](const QString& key) { label_->Commit(key, true); },
        [this](Core::ImageObject& image) { Detach(ChangeImageAsync(&image)); },
        [this](const QString& kind, Core::TextObject& text) {
            Detach(variablesPanel_->CreateVariableAsync(kind, text.Id));
        },
    });
    codePanel_->SetSendToPrinter(printing_->SendToPrinterCommand());
    label_->AcceptAsBaseline();
    FollowLabel();

    skinOptions_ = skins_->All();
    selectedSkin_ = skins_->Current();
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &MainViewModel::OnLanguageChanged);
}

MainViewModel::~MainViewModel() = default;

// ---- Document

void MainViewModel::SetDocument(LabelDocument document)
{
    label_->SetDocument(std::move(document));
}

void MainViewModel::FollowLabel()
{
    connect(label_.get(), &DocumentController::DocumentChanged, this, [this] {
        Notify(&MainViewModel::DocumentChanged);
        Notify(&MainViewModel::WindowTitleChanged);
    });
    connect(label_.get(), &DocumentController::IsDirtyChanged, this, [this] {
        Notify(&MainViewModel::IsDirtyChanged);
        Notify(&MainViewModel::WindowTitleChanged);
    });
    connect(label_.get(), &DocumentController::SelectionTextChanged, this,
            [this] { Notify(&MainViewModel::SelectionTextChanged); });
    connect(label_.get(), &DocumentController::StateChanged, this, &MainViewModel::NotifyOwnCommands);
    connect(label_.get(), &DocumentController::SurfaceRefreshRequested, this, &MainViewModel::SurfaceRefreshRequested);
    connect(label_.get(), &DocumentController::SelectRequested, this, &MainViewModel::SelectRequested);
}

QString MainViewModel::UntitledName() const
{
    return Texts::Current()["Untitled"];
}

QString MainViewModel::DocumentDisplayName() const
{
    return label_->Document().Name.value_or(UntitledName());
}

QString MainViewModel::WindowTitle() const
{
    return QStringLiteral("TAREL Dorivur \u2014 ") + DocumentDisplayName() + QStringLiteral(".tlab")
        + (label_->IsDirty() ? QStringLiteral(" *") : QString());
}

void MainViewModel::SaveSettings()
{
    Services::AppSettingsStore::Save(settings_, parts_.SettingsPath);
}

QDateTime MainViewModel::Now() const
{
    return parts_.Now ? parts_.Now() : QDateTime::currentDateTime();
}

QString MainViewModel::UserName() const
{
    if (parts_.UserName) return parts_.UserName();
    QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? qEnvironmentVariable("LOGNAME") : name;
}

std::unique_ptr<Services::ISecretStore> MainViewModel::NewSecretStore() const
{
    return std::make_unique<Services::FileSecretStore>(parts_.SecretsPath);
}

std::optional<UpdateOffer> MainViewModel::TakePendingUpdate()
{
    std::optional<UpdateOffer> offer = std::move(pendingUpdate_);
    pendingUpdate_.reset();
    return offer;
}

// ---- Change pipeline

void MainViewModel::NotifyCommands()
{
    label_->NotifyState();
}

void MainViewModel::NotifyOwnCommands()
{
    label_->NotifyCommands();
    // Only commands that exist can have views bound to them.
    for (Command* command : {copyCommand_, cutCommand_, pasteCommand_, duplicateCommand_, deleteCommand_, alignCommand_,
                             distributeHorizontallyCommand_, distributeVerticallyCommand_, bringToFrontCommand_,
                             sendToBackCommand_, groupCommand_, ungroupCommand_, toggleLockCommand_})
        if (command) command->NotifyCanExecuteChanged();
}

// ---- Ribbon and backstage

void MainViewModel::SetRibbonIndex(int index)
{
    if (index == ribbonIndex_) return;
    if (index != 0) printing_->FinishPrint();
    ribbonIndex_ = index;
    Notify(&MainViewModel::RibbonIndexChanged);
    Notify(&MainViewModel::IsBackstageOpenChanged);
    if (index == 0) {
        SetBackstagePage(0);
        LoadRecent();
    }
}

void MainViewModel::SetBackstagePage(int page)
{
    if (page == backstagePage_) return;
    if (page != 2) printing_->FinishPrint();
    backstagePage_ = page;
    if (page == 3) HistoryPage().Reload();
    for (auto changed : {&MainViewModel::BackstagePageChanged, &MainViewModel::IsBackstageHomeChanged,
                         &MainViewModel::IsBackstageOptionsChanged, &MainViewModel::IsBackstagePrintChanged,
                         &MainViewModel::IsBackstageHistoryChanged})
        Notify(changed);
}

void MainViewModel::ShowPrintPage()
{
    SetRibbonIndex(0);
    SetBackstagePage(2);
}

PrintHistoryViewModel& MainViewModel::HistoryPage()
{
    if (!historyPage_)
        historyPage_ = std::make_unique<PrintHistoryViewModel>([this] { return dialogs_; }, parts_.LoadHistory);
    return *historyPage_;
}

void MainViewModel::ShowBackstagePage(const QString& name)
{
    printing_->FinishPrint();
    if (name == QLatin1String("Options"))
        SetBackstagePage(1);
    else if (name == QLatin1String("History"))
        SetBackstagePage(3);
    else
        SetBackstagePage(0);
}

// ---- Commands

namespace {

QString Text(const QVariant& parameter)
{
    return parameter.toString();
}

}  // namespace

Command* MainViewModel::CloseBackstageCommand()
{
    return LazyCommand(
        closeBackstageCommand_, this, [this](const QVariant&) { CloseBackstage(); }, Command::Predicate());
}

Command* MainViewModel::ShowBackstagePageCommand()
{
    return LazyCommand(
        showBackstagePageCommand_, this, [this](const QVariant& p) { ShowBackstagePage(Text(p)); },
        Command::Predicate());
}

AsyncCommand* MainViewModel::BackstageActionCommand()
{
    return LazyCommand(
        backstageActionCommand_, this, [this](QVariant p) { return BackstageActionAsync(Text(p)); },
        Command::Predicate());
}

AsyncCommand* MainViewModel::OpenRecentCommand()
{
    return LazyCommand(
        openRecentCommand_, this, [this](QVariant p) { return OpenRecentAsync(RecentFile{Text(p)}); },
        Command::Predicate());
}

Command* MainViewModel::UndoCommand()
{
    return label_->UndoCommand();
}

Command* MainViewModel::RedoCommand()
{
    return label_->RedoCommand();
}

AsyncCommand* MainViewModel::NewCommand()
{
    return LazyCommand(
        newCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+N"))}}, [this](QVariant) { return NewAsync(); },
        Command::Predicate());
}

AsyncCommand* MainViewModel::NewFromStandardCommand()
{
    return LazyCommand(
        newFromStandardCommand_, this, [this](QVariant) { return NewFromStandardAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::LabelPropertiesCommand()
{
    return LazyCommand(
        labelPropertiesCommand_, this, [this](QVariant) { return LabelPropertiesAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::OpenCommand()
{
    return LazyCommand(
        openCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+O"))}}, [this](QVariant) { return OpenAsync(); },
        Command::Predicate());
}

AsyncCommand* MainViewModel::ImportCodeCommand()
{
    return LazyCommand(
        importCodeCommand_, this, [this](QVariant) { return ImportCodeAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::SaveCommand()
{
    return LazyCommand(
        saveCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+S"))}}, [this](QVariant) { return SaveAsync(); },
        Command::Predicate());
}

AsyncCommand* MainViewModel::SaveAsCommand()
{
    return LazyCommand(
        saveAsCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Shift+S"))}},
        [this](QVariant) { return SaveAsAsync(); }, Command::Predicate());
}

Command* MainViewModel::OpenAboutCommand()
{
    return LazyCommand(
        openAboutCommand_, this, [this](const QVariant&) { OpenAbout(); }, Command::Predicate());
}

Command* MainViewModel::OpenManualCommand()
{
    return LazyCommand(
        openManualCommand_, this, Keys{{QKeySequence(QStringLiteral("F1"))}}, [this](const QVariant&) { OpenManual(); },
        Command::Predicate());
}

Command* MainViewModel::ExitCommand()
{
    return LazyCommand(
        exitCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Q"))}}, [this](const QVariant&) { Exit(); },
        Command::Predicate());
}

Command* MainViewModel::SelectToolCommand()
{
    return LazyCommand(
        selectToolCommand_, this, [this](const QVariant& p) { SelectTool(Text(p)); }, Command::Predicate());
}

Command* MainViewModel::CopyCommand()
{
    return LazyCommand(
        copyCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+C"))}}, [this](const QVariant&) { Copy(); },
        [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::CutCommand()
{
    return LazyCommand(
        cutCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+X"))}}, [this](const QVariant&) { Cut(); },
        [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::PasteCommand()
{
    return LazyCommand(
        pasteCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+V"))}}, [this](const QVariant&) { Paste(); },
        [](const QVariant&) { return CanPaste(); });
}

Command* MainViewModel::DuplicateCommand()
{
    return LazyCommand(
        duplicateCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+D"))}},
        [this](const QVariant&) { Duplicate(); }, [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::DeleteCommand()
{
    return LazyCommand(
        deleteCommand_, this,
        Keys{{QKeySequence(QStringLiteral("Delete")), QKeySequence(QStringLiteral("Shift+Delete")),
              QKeySequence(QStringLiteral("Ctrl+Delete"))},
             QStringLiteral("Delete")},
        [this](const QVariant&) { Delete(); }, [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::AlignCommand()
{
    return LazyCommand(
        alignCommand_, this, [this](const QVariant& p) { Align(Text(p)); },
        [this](const QVariant&) { return label_->HasTwoOrMore(); });
}

Command* MainViewModel::DistributeHorizontallyCommand()
{
    return LazyCommand(
        distributeHorizontallyCommand_, this, [this](const QVariant&) { DistributeHorizontally(); },
        [this](const QVariant&) { return label_->HasThreeOrMore(); });
}

Command* MainViewModel::DistributeVerticallyCommand()
{
    return LazyCommand(
        distributeVerticallyCommand_, this, [this](const QVariant&) { DistributeVertically(); },
        [this](const QVariant&) { return label_->HasThreeOrMore(); });
}

Command* MainViewModel::BringToFrontCommand()
{
    return LazyCommand(
        bringToFrontCommand_, this, [this](const QVariant&) { BringToFront(); },
        [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::SendToBackCommand()
{
    return LazyCommand(
        sendToBackCommand_, this, [this](const QVariant&) { SendToBack(); },
        [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::GroupCommand()
{
    return LazyCommand(
        groupCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+G"))}}, [this](const QVariant&) { Group(); },
        [this](const QVariant&) {
            return label_->HasTwoOrMore() && Core::GroupNesting::CanGroup(label_->Selection());
        });
}

Command* MainViewModel::UngroupCommand()
{
    return LazyCommand(
        ungroupCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Shift+G"))}},
        [this](const QVariant&) { Ungroup(); }, [this](const QVariant&) { return label_->HasGroupSelected(); });
}

Command* MainViewModel::ToggleLockCommand()
{
    return LazyCommand(
        toggleLockCommand_, this, [this](const QVariant&) { ToggleLock(); },
        [this](const QVariant&) { return label_->HasSelection(); });
}

Command* MainViewModel::UseLanguageCommand()
{
    return LazyCommand(
        useLanguageCommand_, this, [this](const QVariant& p) { UseLanguage(Text(p)); }, Command::Predicate());
}

}  // namespace TarelBarcode::UI::ViewModels
