#include "ui/views/shell/ScreenRouter.h"

#include "ui/platform/DialogStorageProvider.h"
#include "ui/services/FilePickers.h"
#include "ui/styles/Skins.h"
#include "ui/viewmodels/about/UpdateViewModel.h"
#include "ui/viewmodels/data/DataViewerViewModel.h"
#include "ui/viewmodels/data/DataWizardViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/views/data/DataViewerView.h"
#include "ui/views/data/DataWizardView.h"
#include "ui/views/editors/RfidView.h"
#include "ui/views/editors/VariableView.h"
#include "ui/views/import/ImportView.h"
#include "ui/views/labelsetup/LabelPropertiesView.h"
#include "ui/views/labelsetup/NewLabelWizardView.h"
#include "ui/views/labelsetup/StandardGalleryView.h"
#include "ui/views/mainview/CodePanelBridge.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/printers/PrintersView.h"

#include "ui/localization/Texts.h"

#include <QScrollArea>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <type_traits>

namespace TarelBarcode::UI::Views {

namespace {

// The theme's skins for the view model: applying one restyles the application.
class ThemeSkins : public ViewModels::ISkins {
public:
    std::vector<Services::AppSkin> All() const override { return Styles::Skins::All(); }
    Services::AppSkin Current() const override { return Styles::Skins::Current(); }
    void Apply(Services::AppSkin skin) override { Styles::Skins::Apply(skin); }
};

// A screen's view model whose window closed while it still reads goes once the read is over.
template <class Model, class Owner>
void Release(Model* model, bool busy, void (Owner::*busyChanged)())
{
    if (!busy) {
        delete model;
        return;
    }
    QObject::connect(model, busyChanged, model, [model] { model->deleteLater(); });
}

// What keeps a screen's model once its view or window is gone. Each model the router opens names
// its rule below: a model without one doesn't build, and renaming the flag of a model at work
// breaks the build instead of deleting the model while its work runs.
template <class Model>
struct ScreenLifetime;

// The model goes with its view or window.
struct GoesWithScreen {};

// A model still at work then (a read, a printer test) goes once its flag is false again.
template <class Model, bool (Model::*Working)() const, void (Model::*WorkChanged)()>
struct StaysWhileWorking {
    static bool IsWorking(const Model& model) { return (model.*Working)(); }
    static constexpr auto Changed = WorkChanged;
};

template <>
struct ScreenLifetime<ViewModels::NewLabelWizardViewModel> : GoesWithScreen {};
template <>
struct ScreenLifetime<ViewModels::LabelPropertiesViewModel> : GoesWithScreen {};
template <>
struct ScreenLifetime<ViewModels::StandardGalleryViewModel> : GoesWithScreen {};
template <>
struct ScreenLifetime<ViewModels::ImportViewModel> : GoesWithScreen {};
template <>
struct ScreenLifetime<ViewModels::VariableEditorViewModel> : GoesWithScreen {};
template <>
struct ScreenLifetime<ViewModels::RfidViewModel> : GoesWithScreen {};
template <>
struct ScreenLifetime<ViewModels::PrintersViewModel>
    : StaysWhileWorking<ViewModels::PrintersViewModel, &ViewModels::PrintersViewModel::IsBusy,
                        &ViewModels::PrintersViewModel::IsBusyChanged> {};
template <>
struct ScreenLifetime<ViewModels::DataWizardViewModel>
    : StaysWhileWorking<ViewModels::DataWizardViewModel, &ViewModels::DataWizardViewModel::IsBusy,
                        &ViewModels::DataWizardViewModel::IsBusyChanged> {};
template <>
struct ScreenLifetime<ViewModels::DataViewerViewModel>
    : StaysWhileWorking<ViewModels::DataViewerViewModel, &ViewModels::DataViewerViewModel::IsLoading,
                        &ViewModels::DataViewerViewModel::IsLoadingChanged> {};

// Every screen's model lives by its rule: the screen's request keeps it while its view or window
// is there, and then the rule says whether it goes at once or once its work is over.
template <class Model, class... Args>
std::shared_ptr<Model> ScreenModel(Args&&... args)
{
    using Rule = ScreenLifetime<Model>;
    if constexpr (std::is_base_of_v<GoesWithScreen, Rule>)
        static_assert(
            !requires(Model * x) { x->IsBusy(); } && !requires(Model * x) { x->IsLoading(); },
            "a screen model that reports work stays while working");
    return std::shared_ptr<Model>(new Model(std::forward<Args>(args)...), [](Model* m) {
        if constexpr (std::is_base_of_v<GoesWithScreen, Rule>)
            delete m;
        else
            Release(m, Rule::IsWorking(*m), Rule::Changed);
    });
}

}  // namespace

ScreenRouter::ScreenRouter(Services::AppSettings& settings, const Core::IObjectMeasure& measure,
                           ViewModels::MainViewModelServices parts,
                           std::unique_ptr<ViewModels::PropertiesViewModel> properties)
{
    if (!parts.Skins) parts.Skins = std::make_unique<ThemeSkins>();
    if (!parts.CodePanel) {
        auto bridge = std::make_unique<CodePanelBridge>();
        panels_.Code = &bridge->Panel();
        parts.CodePanel = std::move(bridge);
    }
    if (properties) {
        panels_.Properties = properties.get();
        parts.Properties = std::move(properties);
    }
    if (!parts.CheckForUpdate) parts.CheckForUpdate = &ViewModels::UpdateViewModel::QuietOfferAsync;
    model_ = std::make_unique<ViewModels::MainViewModel>(settings, measure, std::move(parts));
    panels_.Printing = &model_->Printing();
    model_->SetDialogs(this);
    storage_ = std::make_unique<Platform::DialogStorageProvider>(nullptr);
    connect(model_.get(), &ViewModels::MainViewModel::WindowTitleChanged, this, &ShellModel::WindowTitleChanged);
    connect(model_.get(), &ViewModels::MainViewModel::AboutWindowRequested, this, &ShellModel::AboutWindowRequested);
    connect(model_.get(), &ViewModels::MainViewModel::ManualRequested, this, &ShellModel::ManualRequested);
    connect(model_.get(), &ViewModels::MainViewModel::ExitRequested, this, &ShellModel::ExitRequested);
}

ScreenRouter::~ScreenRouter()
{
    if (model_) model_->SetDialogs(nullptr);
}

MainView* ScreenRouter::CreateMainView(QWidget* parent)
{
    return new MainView(*this, *model_, parent);
}

void ScreenRouter::SetDialogs(ShellDialogs* dialogs)
{
    dialogs_ = dialogs;
}

void ScreenRouter::SetHostWindow(QWidget* window)
{
    storage_ = std::make_unique<Platform::DialogStorageProvider>(window);
    host_ = window;
}

QCoro::Task<bool> ScreenRouter::ConfirmDiscardAsync()
{
    const bool agreed = co_await model_->ConfirmDiscardAsync();
    co_return agreed;
}

bool ScreenRouter::IsPrinting() const
{
    return model_->Printing().IsPrinting();
}

QCoro::Task<bool> ScreenRouter::ConfirmQuitAsync()
{
    const bool agreed = co_await model_->ConfirmQuitAsync();
    co_return agreed;
}

void ScreenRouter::EndJobs(std::chrono::milliseconds within)
{
    model_->Printing().EndJobs(within);
}

QCoro::Task<> ScreenRouter::OpenFileAsync(QString path)
{
    // The window's storage gives the file; none (gone meanwhile) opens nothing and says nothing.
    Services::StorageFile file = co_await storage_->FileFromPathAsync(path);
    if (file) co_await model_->OpenFileAsync(file);
}

QCoro::Task<> ScreenRouter::OpenBytesAsync(QString name, QByteArray content)
{
    co_await model_->OpenBytesAsync(name, content);
}

QCoro::Task<> ScreenRouter::OfferUpdateAsync()
{
    co_await model_->OfferUpdateAsync();
}

Services::IStorageProvider& ScreenRouter::Storage()
{
    return *storage_;
}

QCoro::Task<ViewModels::SaveChoice> ScreenRouter::AskSaveChangesAsync(QString documentName)
{
    if (!dialogs_) co_return ViewModels::SaveChoice::Cancel;
    co_return co_await dialogs_->AskSaveChangesAsync(documentName);
}

QCoro::Task<ViewModels::QuitChoice> ScreenRouter::AskQuitWhilePrintingAsync(QString printerName)
{
    if (!dialogs_) co_return ViewModels::QuitChoice::Stop;
    co_return co_await dialogs_->AskQuitWhilePrintingAsync(printerName);
}

QCoro::Task<> ScreenRouter::ShowMessageAsync(QString title, QString text)
{
    if (dialogs_) co_await dialogs_->ShowMessageAsync(title, text);
}

QCoro::Task<bool> ScreenRouter::ConfirmAsync(QString title, QString text, QString yesText, QString noText)
{
    if (!dialogs_) co_return false;
    const bool yes = co_await dialogs_->ConfirmAsync(title, text, yesText, noText);
    co_return yes;
}

QCoro::Task<std::optional<Data::PasswordAnswer>> ScreenRouter::AskDataPasswordAsync(Core::DataSourceBinding binding)
{
    // Without a host nobody can be asked: the same as a cancelled prompt.
    if (!dialogs_) co_return std::nullopt;
    std::optional<Data::PasswordAnswer> answer = co_await dialogs_->AskDataPasswordAsync(std::move(binding));
    co_return answer;
}

QCoro::Task<> ScreenRouter::ManagePrintersThen(QPointer<QObject> screen, std::shared_ptr<QPointer<QWidget>> window,
                                               std::function<void()> reload)
{
    // The screen that asked owns the printers screen; gone meanwhile, the host's window does.
    QWidget* owner = window && *window ? window->data() : host_.data();
    co_await ManagePrintersOver(owner);
    if (screen) reload();
}

namespace {

// Every screen reaches the host's dialogs as a request; the view, the window and the request to
// close are the screen's own: its model's, or else its view's own close button.
template <class Model, class View, class Window>
ScreenRequest MakeScreen(std::shared_ptr<Model> model, QString title)
{
    ScreenRequest screen;
    Model* raw = model.get();
    screen.Title = std::move(title);
    screen.CreateView = [raw]() -> QWidget* { return new View(*raw); };
    screen.CreateWindow = [raw](QWidget* owner) -> QDialog* { return new Window(*raw, owner); };
    screen.CloseOn = [raw](QWidget* view, std::function<void()> close) {
        if constexpr (requires { &Model::CloseRequested; }) {
            QObject::connect(raw, &Model::CloseRequested, view, std::move(close));
        } else if (auto* own = qobject_cast<View*>(view)) {
            QObject::connect(own, &View::CloseRequested, own, std::move(close));
        }
    };
    screen.Keep = std::move(model);
    return screen;
}

// Keeps the screen's window (desktop) or view (single view) where the screens it opens find it.
void RememberShown(ScreenRequest& screen, const std::shared_ptr<QPointer<QWidget>>& shown)
{
    screen.CreateView = [create = std::move(screen.CreateView), shown]() -> QWidget* {
        QWidget* view = create();
        *shown = view;
        return view;
    };
    screen.CreateWindow = [create = std::move(screen.CreateWindow), shown](QWidget* owner) -> QDialog* {
        QDialog* window = create(owner);
        *shown = window;
        return window;
    };
}

// Runs the start after the host has shown the screen's window or frame.
void StartOnceShown(ScreenRequest& screen, std::function<void()> start)
{
    screen.CreateView = [create = std::move(screen.CreateView), start]() -> QWidget* {
        QWidget* view = create();
        QTimer::singleShot(0, view, start);
        return view;
    };
    screen.CreateWindow = [create = std::move(screen.CreateWindow), start](QWidget* owner) -> QDialog* {
        QDialog* window = create(owner);
        QTimer::singleShot(0, window, start);
        return window;
    };
}

}  // namespace

QCoro::Task<> ScreenRouter::ShowScreen(ScreenRequest screen)
{
    if (!screen.Owner) screen.Owner = host_;
    if (dialogs_) {
        co_await dialogs_->ShowScreenAsync(std::move(screen));
        co_return;
    }
    co_await ShowScreenWindowAsync(std::move(screen));
}

QCoro::Task<std::optional<ViewModels::LabelSetupResult>>
ScreenRouter::LabelSetupAsync(ViewModels::LabelSetupRequest request)
{
    auto vm = ScreenModel<ViewModels::NewLabelWizardViewModel>(model_->Printing().PrinterStore(), request.Unit);
    ViewModels::NewLabelWizardViewModel* raw = vm.get();
    auto owner = std::make_shared<QPointer<QWidget>>();
    connect(raw, &ViewModels::NewLabelWizardViewModel::ManagePrintersRequested, raw, [this, raw, owner] {
        ViewModels::Detach(ManagePrintersThen(raw, owner, [raw] { raw->ReloadPrinters(); }));
    });
    ScreenRequest screen =
        MakeScreen<ViewModels::NewLabelWizardViewModel, NewLabelView, NewLabelWindow>(vm, raw->Title());
    RememberShown(screen, owner);
    co_await ShowScreen(std::move(screen));
    co_return raw->Result();
}

QCoro::Task<std::optional<ViewModels::LabelPropertiesResult>>
ScreenRouter::LabelPropertiesAsync(Core::LabelDocument document)
{
    auto vm = ScreenModel<ViewModels::LabelPropertiesViewModel>(model_->Printing().PrinterStore(), document);
    ViewModels::LabelPropertiesViewModel* raw = vm.get();
    auto owner = std::make_shared<QPointer<QWidget>>();
    connect(raw, &ViewModels::LabelPropertiesViewModel::ManagePrintersRequested, raw, [this, raw, owner] {
        ViewModels::Detach(ManagePrintersThen(raw, owner, [raw] { raw->ReloadPrinters(); }));
    });
    ScreenRequest screen = MakeScreen<ViewModels::LabelPropertiesViewModel, LabelPropertiesView, LabelPropertiesWindow>(
        vm, Localization::Texts::Current()[QStringLiteral("LpTitle")]);
    RememberShown(screen, owner);
    co_await ShowScreen(std::move(screen));
    if (!vm->Accepted()) co_return std::nullopt;
    ViewModels::LabelPropertiesResult result;
    result.ApplyTo = [vm](Core::LabelDocument& d) -> std::optional<QString> {
        const Printing::PrinterProfile* printer = vm->ApplyTo(d);
        return printer ? std::optional<QString>(printer->Name) : std::nullopt;
    };
    co_return result;
}

QCoro::Task<std::optional<Core::LabelDocument>> ScreenRouter::StandardGalleryAsync()
{
    auto vm = ScreenModel<ViewModels::StandardGalleryViewModel>();
    ScreenRequest screen = MakeScreen<ViewModels::StandardGalleryViewModel, StandardGalleryView, StandardGalleryWindow>(
        vm, Localization::Texts::Current()[QStringLiteral("StdTitle")]);
    co_await ShowScreen(std::move(screen));
    if (!vm->Accepted()) co_return std::nullopt;
    co_return vm->Result();
}

QCoro::Task<std::optional<Core::LabelDocument>> ScreenRouter::ImportAsync(ViewModels::ImportRequest request)
{
    auto importer = ScreenModel<ViewModels::ImportViewModel>(std::move(request), model_->Measure());
    ScreenRequest screen =
        MakeScreen<ViewModels::ImportViewModel, ImportView, ImportWindow>(importer, importer->Title());
    co_await ShowScreen(std::move(screen));
    const auto& result = importer->Result();
    if (!importer->Accepted() || !importer->IsValid() || !result || !result->Document) co_return std::nullopt;
    co_return *result->Document;
}

QCoro::Task<> ScreenRouter::ManagePrintersAsync()
{
    co_await ManagePrintersOver(host_);
}

QCoro::Task<> ScreenRouter::ManagePrintersOver(QWidget* owner)
{
    // A test or status query under way finishes before the model goes.
    auto model = ScreenModel<ViewModels::PrintersViewModel>(model_->Printing().PrinterStore());
    ScreenRequest screen = MakeScreen<ViewModels::PrintersViewModel, PrintersView, PrintersWindow>(
        std::move(model), Localization::Texts::Current()[QStringLiteral("PrintersTitle")]);
    screen.Owner = owner;
    co_await ShowScreen(std::move(screen));
}

QCoro::Task<std::optional<QString>> ScreenRouter::OpenDataFileAsync(Core::DataProviderKind kind)
{
    co_return co_await OpenDataFileOver(host_, kind);
}

QCoro::Task<std::optional<QString>> ScreenRouter::OpenDataFileOver(QWidget* owner, Core::DataProviderKind kind)
{
    // The provider lives in this frame until the dialog has closed.
    Platform::DialogStorageProvider storage(owner);
    std::optional<QString> path = co_await Services::FilePickers::OpenDataFileAsync(storage, kind);
    co_return path;
}

QCoro::Task<std::optional<ViewModels::DataWizardResult>> ScreenRouter::DataWizardAsync(Core::LabelDocument document,
                                                                                       Core::DataProviderKind kind)
{
    // The wizard reads the label it was opened over, so the copy lives as long as the wizard.
    auto shown = std::make_shared<Core::LabelDocument>(std::move(document));
    // A read still under way when the wizard goes finishes first. Browse… opens its dialog over the
    // wizard's own window.
    auto owner = std::make_shared<QPointer<QWidget>>();
    auto model = ScreenModel<ViewModels::DataWizardViewModel>(*shown, kind, DataAccess(),
                                                              [this, owner](Core::DataProviderKind k) {
                                                                  QWidget* over = *owner ? owner->data() : host_.data();
                                                                  return OpenDataFileOver(over, k);
                                                              });
    QObject::connect(model.get(), &QObject::destroyed, [shown] {});
    ScreenRequest screen =
        MakeScreen<ViewModels::DataWizardViewModel, DataWizardView, DataWizardWindow>(model, model->Title());
    RememberShown(screen, owner);
    co_await ShowScreen(std::move(screen));
    if (!model->Accepted()) {
        // Closed by its title bar or back arrow: the read under way is cancelled and nothing is applied.
        model->Cancel();
        co_return std::nullopt;
    }
    ViewModels::DataWizardResult result;
    result.ApplyTo = [model](Core::LabelDocument& d) { model->ApplyTo(d); };
    co_return result;
}

QCoro::Task<> ScreenRouter::ViewDataAsync(Core::LabelDocument document)
{
    auto model = ScreenModel<ViewModels::DataViewerViewModel>(std::move(document), DataAccess());
    // The viewer's model never asks to close; its view's own close button does what the back arrow does.
    ScreenRequest screen =
        MakeScreen<ViewModels::DataViewerViewModel, DataViewerView, DataViewerWindow>(model, model->Title());
    // The load may ask for a password: it starts once the viewer shows, so the prompt comes on top.
    StartOnceShown(screen, [raw = model.get()] { raw->LoadCommand()->Execute(); });
    co_await ShowScreen(std::move(screen));
}

}  // namespace TarelBarcode::UI::Views

namespace TarelBarcode::UI::Views {

QCoro::Task<std::optional<ViewModels::VariableEditResult>>
ScreenRouter::EditVariableAsync(ViewModels::VariableEditRequest request)
{
    if (!request.Variable) co_return std::nullopt;
    auto editor =
        ScreenModel<ViewModels::VariableEditorViewModel>(std::move(request.Document), *request.Variable, request.IsNew);
    ScreenRequest screen =
        MakeScreen<ViewModels::VariableEditorViewModel, VariableView, VariableWindow>(editor, editor->Title());
    // A tall editor scrolls inside its frame.
    screen.CreateView = [raw = editor.get()]() -> QWidget* {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("VariableScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(new VariableView(*raw));
        return scroll;
    };
    co_await ShowScreen(std::move(screen));
    if (!editor->Accepted()) co_return std::nullopt;
    ViewModels::VariableEditResult result;
    result.Name = editor->EditedVariable().Name;
    result.CommitTo = [editor](Core::LabelDocument& document) { editor->CommitTo(document); };
    co_return result;
}

QCoro::Task<std::optional<Core::RfidTag>> ScreenRouter::EditRfidAsync(ViewModels::RfidEditRequest request)
{
    auto editor = ScreenModel<ViewModels::RfidViewModel>(std::move(request.Document), request.PrinterName,
                                                         request.PrinterHasRfid);
    ScreenRequest screen = MakeScreen<ViewModels::RfidViewModel, RfidView, RfidWindow>(
        editor, Localization::Texts::Current()[QStringLiteral("RfidTitle")]);
    co_await ShowScreen(std::move(screen));
    if (!editor->Accepted()) co_return std::nullopt;
    co_return editor->Build();
}

}  // namespace TarelBarcode::UI::Views
