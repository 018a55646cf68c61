#include "ui/viewmodels/mainview/MainViewModel.h"

#include "core/model/PrintJob.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettings.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/QuietPanels.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

namespace {

bool IsTabletFromEnvironment()
{
    return qEnvironmentVariable("TAREL_TABLET") == QLatin1String("1");
}

}  // namespace

MainViewModel::MainViewModel(Services::AppSettings& settings, const Core::IObjectMeasure& measure,
                             MainViewModelServices parts, QObject* parent)
    : ObservableObject(parent),
      settings_(settings),
      measure_(measure),
      parts_(std::move(parts)),
      codePanel_(parts_.CodePanel ? std::move(parts_.CodePanel) : QuietCodePanel()),
      properties_(parts_.Properties ? std::move(parts_.Properties) : QuietPropertiesPanel()),
      skins_(parts_.Skins ? std::move(parts_.Skins) : SettingsSkins(settings.Skin))
{
    label_ = std::make_unique<DocumentController>(*codePanel_, *properties_, measure_);
    editing_ = std::make_unique<EditingViewModel>(*label_, dialogs_);
    viewOptions_ =
        std::make_unique<ViewOptionsViewModel>(*label_, *codePanel_, *properties_, settings_, parts_.SettingsPath);
    dataSource_ = std::make_unique<DataSourceViewModel>(*label_, dialogs_, parts_.SecretsPath);
    globalStore_ = std::make_unique<GlobalStoreViewModel>(
        *label_, settings_, GlobalStoreFiles{parts_.SettingsPath, parts_.SecretsPath}, parts_.GlobalSessions);
    printing_ = std::make_unique<PrintingViewModel>(
        *label_, *codePanel_, dialogs_, settings_,
        PrintingLinks{parts_.SettingsPath, parts_.Compile, parts_.Now, parts_.UserName,
                      [this]() -> Data::DataAccess& { return dataSource_->Data(); },
                      [this](Core::PrintJob job) { return globalStore_->ReserveGlobalsAsync(std::move(job)); }, *this,
                      [this] { return currentFile_; }});
    VariablesPanelLinks variableLinks{*printing_, *dataSource_, [this](const QString& name) {
                                          editing_->SetActiveTool(Core::NewObjectKind::Text);
                                          editing_->SetPendingVariable(name);
                                      }};
    variablesPanel_ =
        std::make_unique<VariablesPanelViewModel>(*label_, *codePanel_, dialogs_, std::move(variableLinks));
    isTablet_ = parts_.IsTablet.value_or(IsTabletFromEnvironment());

    if (const auto& active = printing_->ActivePrinter())
        label_->Document().Printer = PrintingViewModel::TargetOf(*active);

    // The code panel draws graphics with the renderer of the other screens' compiles.
    codePanel_->SetCompileOptions(parts_.Compile);
    codePanel_->Show(label_->Document());
    properties_->SetHandlers({
        [this](const QString& key) { label_->Commit(key, true); },
        [this](Core::ImageObject& image) { Detach(editing_->ChangeImageAsync(&image)); },
        [this](NewVariableKind kind, Core::TextObject& text) {
            Detach(variablesPanel_->CreateVariableAsync(kind, text.Id));
        },
    });
    codePanel_->SetSendToPrinter(printing_->SendToPrinterCommand());
    connect(printing_->PrintCommand(), &Command::CanExecuteChanged, this, [this] {
        if (storeLabelCommand_) storeLabelCommand_->NotifyCanExecuteChanged();
    });
    label_->AcceptAsBaseline();
    FollowLabel();

    skinOptions_ = skins_->All();
    selectedSkin_ = skins_->Current();
    connect(&Texts::Current(), &Texts::LanguageChanged, this, &MainViewModel::OnLanguageChanged);
}

MainViewModel::~MainViewModel() = default;

// ---- Document

void MainViewModel::FollowLabel()
{
    for (auto changed : {&DocumentController::DocumentChanged, &DocumentController::IsDirtyChanged})
        connect(label_.get(), changed, this, [this] { Notify(&MainViewModel::WindowTitleChanged); });
    connect(label_.get(), &DocumentController::StateChanged, label_.get(), &DocumentController::NotifyCommands);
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
    Notify(&MainViewModel::BackstagePageChanged);
}

void MainViewModel::ShowPrintPage()
{
    SetRibbonIndex(0);
    SetBackstagePage(2);
}

PrintHistoryViewModel& MainViewModel::HistoryPage()
{
    if (!historyPage_) historyPage_ = std::make_unique<PrintHistoryViewModel>(dialogs_, parts_.LoadHistory);
    return *historyPage_;
}

void MainViewModel::ShowBackstagePage(MenuPage page)
{
    printing_->FinishPrint();
    switch (page) {
    case MenuPage::Home:
        SetBackstagePage(0);
        return;
    case MenuPage::Options:
        SetBackstagePage(1);
        return;
    case MenuPage::History:
        SetBackstagePage(3);
        return;
    }
}

// ---- Commands

Command* MainViewModel::CloseBackstageCommand()
{
    return LazyCommand(closeBackstageCommand_, this, [this] { CloseBackstage(); });
}

Command* MainViewModel::ShowBackstagePageCommand()
{
    return LazyCommand(showBackstagePageCommand_, this,
                       Taking<MenuPage>([this](MenuPage page) { ShowBackstagePage(page); }));
}

AsyncCommand* MainViewModel::OpenRecentCommand()
{
    return LazyCommand(openRecentCommand_, this,
                       [this](QVariant p) { return OpenRecentAsync(RecentFile{p.toString()}); });
}

AsyncCommand* MainViewModel::NewCommand()
{
    return LazyCommand(newCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+N"))}},
                       [this] { return NewAsync(); });
}

AsyncCommand* MainViewModel::NewFromStandardCommand()
{
    return LazyCommand(newFromStandardCommand_, this, [this] { return NewFromStandardAsync(); });
}

AsyncCommand* MainViewModel::LabelPropertiesCommand()
{
    return LazyCommand(labelPropertiesCommand_, this, [this] { return LabelPropertiesAsync(); });
}

AsyncCommand* MainViewModel::OpenCommand()
{
    return LazyCommand(openCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+O"))}},
                       [this] { return OpenAsync(); });
}

AsyncCommand* MainViewModel::ImportCodeCommand()
{
    return LazyCommand(importCodeCommand_, this, [this] { return ImportCodeAsync(); });
}

AsyncCommand* MainViewModel::SaveCommand()
{
    return LazyCommand(saveCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+S"))}},
                       [this] { return SaveAsync(); });
}

AsyncCommand* MainViewModel::SaveAsCommand()
{
    return LazyCommand(saveAsCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Shift+S"))}},
                       [this] { return SaveAsAsync(); });
}

AsyncCommand* MainViewModel::CloseLabelCommand()
{
    return LazyCommand(closeLabelCommand_, this, [this] { return CloseLabelAsync(); });
}

AsyncCommand* MainViewModel::StoreLabelCommand()
{
    return LazyCommand(
        storeLabelCommand_, this, [this] { return StoreLabelAsync(); },
        [this](const QVariant&) { return printing_->PrintCommand()->CanExecute(); });
}

Command* MainViewModel::OpenAboutCommand()
{
    return LazyCommand(openAboutCommand_, this, [this] { OpenAbout(); });
}

Command* MainViewModel::OpenManualCommand()
{
    return LazyCommand(openManualCommand_, this, Keys{{QKeySequence(QStringLiteral("F1"))}}, [this] { OpenManual(); });
}

Command* MainViewModel::ExitCommand()
{
    return LazyCommand(exitCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+Q"))}}, [this] { Exit(); });
}

}  // namespace TarelBarcode::UI::ViewModels
