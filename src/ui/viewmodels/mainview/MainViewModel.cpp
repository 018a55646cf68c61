#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/AppSettingsStore.h"
#include "core/editing/GroupNesting.h"
#include "core/import/LabelImporter.h"
#include "core/languages/PrinterLanguages.h"
#include "data/ibmi/Db2iProvider.h"

#include <QCoreApplication>
#include <QSet>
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
      skins_(parts_.Skins ? std::move(parts_.Skins) : std::make_unique<SettingsSkins>(settings.Skin)),
      printerStore_(settings, parts_.SettingsPath)
{
    // Before any data work: the data service's list can't name providers of libraries above it.
    Data::RegisterIbmiProvider();
    isTablet_ = parts_.IsTablet.value_or(IsTabletFromEnvironment());
    if (const auto* last = printerStore_.Last()) activePrinter_ = *last;

    if (activePrinter_) document_.Printer = TargetOf(*activePrinter_);

    // The code panel draws graphics with the renderer of the other screens' compiles.
    codePanel_->SetCompileOptions(parts_.Compile);
    codePanel_->Show(document_);
    properties_->SetHandlers({
        [this](const QString& key) { Commit(key, true); },
        [this](Core::ImageObject& image) { Detach(ChangeImageAsync(&image)); },
        [this](const QString& kind, Core::TextObject& text) { Detach(CreateVariableAsync(kind, text.Id)); },
    });
    codePanel_->OnWarningsChanged([this] { Notify("GraphicObjects"); });
    codePanel_->SetSendToPrinter(SendToPrinterCommand());
    RefreshVariables();
    LoadGlobalStore();
    history_.Reset(document_);

    skinOptions_ = skins_->All();
    selectedSkin_ = skins_->Current();
    connect(&Texts::Current(), &Texts::PropertyChanged, this, [this](const QString& name) {
        if (name == QLatin1String("Language")) OnLanguageChanged();
    });
}

MainViewModel::~MainViewModel() = default;

// ---- Document

void MainViewModel::SetDocument(LabelDocument document)
{
    document_ = std::move(document);
    history_.Reset(document_);
    selection_.clear();
    SetDirty(false);
    codePanel_->Show(document_);
    RefreshVariables();
    Notify("Document");
    Notify("LabelSizeText");
    Notify("DpiText");
    Notify("WindowTitle");
    properties_->Show(document_, selection_);
    NotifyCommands();
    NotifyView();
}

QString MainViewModel::UntitledName() const
{
    return Texts::Current()["Untitled"];
}

QString MainViewModel::DocumentDisplayName() const
{
    return document_.Name.value_or(UntitledName());
}

QString MainViewModel::WindowTitle() const
{
    return QStringLiteral("TAREL Dorivur \u2014 ") + DocumentDisplayName() + QStringLiteral(".tlab")
        + (isDirty_ ? QStringLiteral(" *") : QString());
}

void MainViewModel::SetDirty(bool dirty)
{
    if (isDirty_ == dirty) return;
    isDirty_ = dirty;
    Notify("IsDirty");
    Notify("WindowTitle");
}

void MainViewModel::SetSelectionText(const QString& text)
{
    SetProperty(selectionText_, text, "SelectionText");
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

void MainViewModel::Commit(const std::optional<QString>& key, bool refresh)
{
    if (!history_.Commit(document_, key)) {
        if (refresh) emit SurfaceRefreshRequested();
        return;
    }
    SetDirty(true);
    AfterChange(refresh);
}

void MainViewModel::AfterChange(bool refresh)
{
    // A change may have removed selected objects; the surface's next report replaces the rest.
    const ObjectRefs present = Core::LabelEditing::Flatten(document_.Objects);
    const auto dropped = std::erase_if(
        selection_, [&](LabelObject* o) { return std::find(present.begin(), present.end(), o) == present.end(); });
    if (refresh) emit SurfaceRefreshRequested();
    codePanel_->Recompile();
    RefreshVariables();
    NotifyGrid();
    // The panel must not reload an object that is gone: it gets the remaining selection instead.
    if (dropped > 0)
        properties_->Show(document_, selection_);
    else
        properties_->Refresh();
    NotifyCommands();
}

void MainViewModel::NotifyCommands()
{
    NotifyRfid();
    NotifyData();
    // Only commands that exist can have views bound to them.
    for (Command* command : {undoCommand_, redoCommand_, copyCommand_, cutCommand_, pasteCommand_, duplicateCommand_,
                             deleteCommand_, alignCommand_, distributeHorizontallyCommand_,
                             distributeVerticallyCommand_, bringToFrontCommand_, sendToBackCommand_, groupCommand_,
                             ungroupCommand_, toggleLockCommand_, static_cast<Command*>(sendToPrinterCommand_)})
        if (command) command->NotifyCanExecuteChanged();
}

void MainViewModel::OnSelectionChanged(const ObjectRefs& objects)
{
    selection_ = objects;
    if (selection_.empty())
        SetSelectionText(QString());
    else if (selection_.size() == 1)
        SetSelectionText(Texts::Current().Format("StatusSelectedOne", selection_.front()->Name));
    else
        SetSelectionText(Texts::Current().Format("StatusSelectedMany", static_cast<qlonglong>(selection_.size())));
    properties_->Show(document_, selection_);
    NotifyCommands();
}

ObjectRefs MainViewModel::TopLevelSelection() const
{
    ObjectRefs top;
    for (const auto& object : document_.Objects)
        if (std::find(selection_.begin(), selection_.end(), object.get()) != selection_.end())
            top.push_back(object.get());
    return top;
}

bool MainViewModel::HasGroupSelected() const
{
    return std::any_of(selection_.begin(), selection_.end(),
                       [](const LabelObject* o) { return o->Kind() == Core::ObjectKind::Group; });
}

void MainViewModel::Undo()
{
    StepHistory(&Core::UndoHistory::Undo);
}

void MainViewModel::Redo()
{
    StepHistory(&Core::UndoHistory::Redo);
}

void MainViewModel::StepHistory(bool (Core::UndoHistory::*step)(LabelDocument&))
{
    QSet<QString> selectedIds;
    for (const LabelObject* object : selection_) selectedIds.insert(object->Id);
    if (!(history_.*step)(document_)) return;
    // The restore rebuilt every object, so the old pointers are gone, also the panel's.
    selection_.clear();
    properties_->Show(document_, selection_);
    SetDirty(true);
    AfterChange(true);
    ObjectRefs reselected;
    for (LabelObject* object : Core::LabelEditing::Flatten(document_.Objects))
        if (selectedIds.contains(object->Id)) reselected.push_back(object);
    emit SelectRequested(reselected);
}

// ---- Ribbon and backstage

void MainViewModel::SetRibbonIndex(int index)
{
    if (index == ribbonIndex_) return;
    if (index != 0) FinishPrint();
    ribbonIndex_ = index;
    Notify("RibbonIndex");
    Notify("IsBackstageOpen");
    if (index == 0) {
        SetBackstagePage(0);
        LoadRecent();
    }
}

void MainViewModel::SetBackstagePage(int page)
{
    if (page == backstagePage_) return;
    if (page != 2) FinishPrint();
    backstagePage_ = page;
    if (page == 3) HistoryPage().Reload();
    for (const char* name :
         {"BackstagePage", "IsBackstageHome", "IsBackstageOptions", "IsBackstagePrint", "IsBackstageHistory"})
        Notify(name);
}

PrintHistoryViewModel& MainViewModel::HistoryPage()
{
    if (!historyPage_)
        historyPage_ = std::make_unique<PrintHistoryViewModel>([this] { return dialogs_; }, parts_.LoadHistory);
    return *historyPage_;
}

void MainViewModel::ShowBackstagePage(const QString& name)
{
    FinishPrint();
    if (name == QLatin1String("Options"))
        SetBackstagePage(1);
    else if (name == QLatin1String("History"))
        SetBackstagePage(3);
    else
        SetBackstagePage(0);
}

// ---- Active printer

Core::PrinterTarget MainViewModel::TargetOf(const Printing::PrinterProfile& profile) const
{
    Core::PrinterTarget target;
    target.ProfileName = profile.Name;
    target.Dpi = profile.Dpi;
    target.LanguageId = profile.LanguageId;
    return target;
}

void MainViewModel::NotifyActivePrinter()
{
    Notify("ActivePrinter");
    if (sendToPrinterCommand_) sendToPrinterCommand_->NotifyCanExecuteChanged();
    NotifyRfid();
}

void MainViewModel::SetActivePrinter(const Printing::PrinterProfile* profile)
{
    if (!profile
        || (activePrinter_ && activePrinter_->Name == profile->Name && activePrinter_->LanguageId == profile->LanguageId
            && activePrinter_->Dpi == profile->Dpi))
        return;
    activePrinter_ = *profile;
    printerStore_.Remember(profile);
    AdoptPrinter(*activePrinter_);
    NotifyActivePrinter();
}

void MainViewModel::SelectLanguageOf(const QString& languageId)
{
    if (const auto* language = Core::PrinterLanguages::Find(languageId)) codePanel_->SetSelectedLanguage(language);
}

void MainViewModel::AdoptPrinter(const Printing::PrinterProfile& profile)
{
    const Core::PrinterTarget wanted = TargetOf(profile);
    if (document_.Printer.ProfileName != wanted.ProfileName || document_.Printer.Dpi != wanted.Dpi
        || document_.Printer.LanguageId != wanted.LanguageId) {
        document_.Printer.ProfileName = wanted.ProfileName;
        document_.Printer.Dpi = wanted.Dpi;
        document_.Printer.LanguageId = wanted.LanguageId;
        Commit(std::nullopt, true);
        Notify("DpiText");
    }
    SelectLanguageOf(profile.LanguageId);
}

void MainViewModel::ReloadActivePrinter()
{
    const Printing::PrinterProfile* found = activePrinter_ ? printerStore_.Find(activePrinter_->Name) : nullptr;
    if (!found) found = printerStore_.Last();
    if (found)
        activePrinter_ = *found;
    else
        activePrinter_.reset();
    NotifyActivePrinter();
}

QCoro::Task<> MainViewModel::ManagePrintersAsync()
{
    if (!dialogs_) co_return;
    co_await dialogs_->ManagePrintersAsync();
    ReloadActivePrinter();
    if (activePrinter_) {
        const Printing::PrinterProfile profile = *activePrinter_;
        AdoptPrinter(profile);
    }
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
    return Make(
        closeBackstageCommand_, [this](const QVariant&) { CloseBackstage(); }, Command::Predicate());
}

Command* MainViewModel::ShowBackstagePageCommand()
{
    return Make(
        showBackstagePageCommand_, [this](const QVariant& p) { ShowBackstagePage(Text(p)); }, Command::Predicate());
}

AsyncCommand* MainViewModel::BackstageActionCommand()
{
    return Make(
        backstageActionCommand_, [this](QVariant p) { return BackstageActionAsync(Text(p)); }, Command::Predicate());
}

AsyncCommand* MainViewModel::OpenRecentCommand()
{
    return Make(
        openRecentCommand_, [this](QVariant p) { return OpenRecentAsync(RecentFile{Text(p)}); }, Command::Predicate());
}

Command* MainViewModel::UndoCommand()
{
    return Make(
        undoCommand_, [this](const QVariant&) { Undo(); }, [this](const QVariant&) { return CanUndo(); });
}

Command* MainViewModel::RedoCommand()
{
    return Make(
        redoCommand_, [this](const QVariant&) { Redo(); }, [this](const QVariant&) { return CanRedo(); });
}

AsyncCommand* MainViewModel::NewCommand()
{
    return Make(
        newCommand_, [this](QVariant) { return NewAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::NewFromStandardCommand()
{
    return Make(
        newFromStandardCommand_, [this](QVariant) { return NewFromStandardAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::LabelPropertiesCommand()
{
    return Make(
        labelPropertiesCommand_, [this](QVariant) { return LabelPropertiesAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::OpenCommand()
{
    return Make(
        openCommand_, [this](QVariant) { return OpenAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::ImportZplCommand()
{
    return Make(
        importZplCommand_, [this](QVariant) { return ImportZplAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::SaveCommand()
{
    return Make(
        saveCommand_, [this](QVariant) { return SaveAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::SaveAsCommand()
{
    return Make(
        saveAsCommand_, [this](QVariant) { return SaveAsAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::ManagePrintersCommand()
{
    return Make(
        managePrintersCommand_, [this](QVariant) { return ManagePrintersAsync(); }, Command::Predicate());
}

AsyncCommand* MainViewModel::PrintCommand()
{
    return Make(
        printCommand_, [this](QVariant) { return PrintAsync(); }, Command::Predicate());
}

Command* MainViewModel::OpenAboutCommand()
{
    return Make(
        openAboutCommand_, [this](const QVariant&) { OpenAbout(); }, Command::Predicate());
}

Command* MainViewModel::OpenManualCommand()
{
    return Make(
        openManualCommand_, [this](const QVariant&) { OpenManual(); }, Command::Predicate());
}

Command* MainViewModel::ExitCommand()
{
    return Make(
        exitCommand_, [this](const QVariant&) { Exit(); }, Command::Predicate());
}

Command* MainViewModel::SelectToolCommand()
{
    return Make(
        selectToolCommand_, [this](const QVariant& p) { SelectTool(Text(p)); }, Command::Predicate());
}

Command* MainViewModel::CopyCommand()
{
    return Make(
        copyCommand_, [this](const QVariant&) { Copy(); }, [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::CutCommand()
{
    return Make(
        cutCommand_, [this](const QVariant&) { Cut(); }, [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::PasteCommand()
{
    return Make(
        pasteCommand_, [this](const QVariant&) { Paste(); }, [](const QVariant&) { return CanPaste(); });
}

Command* MainViewModel::DuplicateCommand()
{
    return Make(
        duplicateCommand_, [this](const QVariant&) { Duplicate(); },
        [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::DeleteCommand()
{
    return Make(
        deleteCommand_, [this](const QVariant&) { Delete(); }, [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::AlignCommand()
{
    return Make(
        alignCommand_, [this](const QVariant& p) { Align(Text(p)); },
        [this](const QVariant&) { return HasTwoOrMore(); });
}

Command* MainViewModel::DistributeHorizontallyCommand()
{
    return Make(
        distributeHorizontallyCommand_, [this](const QVariant&) { DistributeHorizontally(); },
        [this](const QVariant&) { return HasThreeOrMore(); });
}

Command* MainViewModel::DistributeVerticallyCommand()
{
    return Make(
        distributeVerticallyCommand_, [this](const QVariant&) { DistributeVertically(); },
        [this](const QVariant&) { return HasThreeOrMore(); });
}

Command* MainViewModel::BringToFrontCommand()
{
    return Make(
        bringToFrontCommand_, [this](const QVariant&) { BringToFront(); },
        [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::SendToBackCommand()
{
    return Make(
        sendToBackCommand_, [this](const QVariant&) { SendToBack(); },
        [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::GroupCommand()
{
    return Make(
        groupCommand_, [this](const QVariant&) { Group(); },
        [this](const QVariant&) { return HasTwoOrMore() && Core::GroupNesting::CanGroup(selection_); });
}

Command* MainViewModel::UngroupCommand()
{
    return Make(
        ungroupCommand_, [this](const QVariant&) { Ungroup(); },
        [this](const QVariant&) { return HasGroupSelected(); });
}

Command* MainViewModel::ToggleLockCommand()
{
    return Make(
        toggleLockCommand_, [this](const QVariant&) { ToggleLock(); },
        [this](const QVariant&) { return HasSelection(); });
}

Command* MainViewModel::FitCommand()
{
    return Make(
        fitCommand_, [this](const QVariant&) { Fit(); }, Command::Predicate());
}

Command* MainViewModel::ZoomInCommand()
{
    return Make(
        zoomInCommand_, [this](const QVariant&) { ZoomIn(); }, Command::Predicate());
}

Command* MainViewModel::ZoomOutCommand()
{
    return Make(
        zoomOutCommand_, [this](const QVariant&) { ZoomOut(); }, Command::Predicate());
}

Command* MainViewModel::ZoomToObjectsCommand()
{
    return Make(
        zoomToObjectsCommand_, [this](const QVariant&) { ZoomToObjects(); }, Command::Predicate());
}

Command* MainViewModel::RotateViewCommand()
{
    return Make(
        rotateViewCommand_, [this](const QVariant&) { RotateView(); }, Command::Predicate());
}

Command* MainViewModel::UseLanguageCommand()
{
    return Make(
        useLanguageCommand_, [this](const QVariant& p) { UseLanguage(Text(p)); }, Command::Predicate());
}

}  // namespace TarelBarcode::UI::ViewModels
