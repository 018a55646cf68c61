/*
 * Joins the main view model to the windows and dialogs around it, in both directions. Calls from
 * the host go down to model_, while model_ calls back through the dialog interface it is given in
 * the constructor; those calls either pass on to dialogs_ or open a window of their own. The
 * methods that open a window share one course: build a view model, open the window without
 * blocking, await its finished signal, then turn the outcome into a result. The event loop keeps
 * running during that wait, so windows are held in QPointer and the lifetime of the view model is
 * arranged screen by screen.
 */
#include "ui/views/MainViewModelShell.h"

#include "app/services/FilePickers.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/platform/DialogStorageProvider.h"
#include "ui/styles/Skins.h"
#include "ui/viewmodels/DataViewerViewModel.h"
#include "ui/viewmodels/DataWizardViewModel.h"
#include "ui/viewmodels/UpdateViewModel.h"
#include "ui/views/CodePanelBridge.h"
#include "ui/views/DataViewerView.h"
#include "ui/views/DataWizardView.h"
#include "ui/views/ImportZplView.h"
#include "ui/views/LabelPropertiesView.h"
#include "ui/views/NewLabelWizardView.h"
#include "ui/views/PrintersView.h"
#include "ui/views/RfidView.h"
#include "ui/views/StandardGalleryView.h"
#include "ui/views/VariableView.h"

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Views {

namespace {

// The theme's skins for the view model: applying one restyles the application.
class ThemeSkins : public ViewModels::ISkins {
public:
    // The object holds no state: its calls go to the static functions of Styles::Skins, so two
    // instances would report the same current skin.
    std::vector<Services::AppSkin> All() const override { return Styles::Skins::All(); }
    Services::AppSkin Current() const override { return Styles::Skins::Current(); }
    void Apply(Services::AppSkin skin) override { Styles::Skins::Apply(skin); }
};

// A screen's view model whose window closed while it still reads goes once the read is over.
template <class Model>
void Release(Model* model, bool busy, const char* busyName)
{
    // An idle model is deleted on the spot, so the caller must not touch it after this call.
    if (!busy) {
        delete model;
        return;
    }
    // The handler fires on the next change of the named property and does not read the new value:
    // the flag was true on entry, so its next change means the work has ended. deleteLater is
    // needed because the signal comes from the model's own code, which still has to return.
    QObject::connect(model, &ViewModels::ObservableObject::PropertyChanged, model,
                     [model, name = QString::fromLatin1(busyName)](const QString& changed) {
                         if (changed == name) model->deleteLater();
                     });
}

}  // namespace

// Parts the caller supplied are kept and only the empty ones get a default. This has to happen
// before the model is built, because parts is moved into it.
MainViewModelShell::MainViewModelShell(Services::AppSettings& settings, ViewModels::MainViewModelParts parts)
{
    if (!parts.Skins) parts.Skins = std::make_unique<ThemeSkins>();
    if (!parts.CodePanel) parts.CodePanel = std::make_unique<CodePanelBridge>();
    if (!parts.CheckForUpdate) parts.CheckForUpdate = &ViewModels::UpdateViewModel::QuietOfferAsync;
    model_ = std::make_unique<ViewModels::MainViewModel>(settings, std::move(parts));
    // The model's questions now come to the private dialog methods of this object. This is the
    // model's SetDialogs; the shell's own method of that name sets where those questions are
    // passed on to.
    model_->SetDialogs(this);
    // Until SetHostWindow is called the file dialogs have no parent window, but Storage() already
    // has an object to return.
    storage_ = std::make_unique<Platform::DialogStorageProvider>(nullptr);
    // The model reports changes by property name, so the title is picked out by comparing strings:
    // a renamed property would silently stop the title updates.
    connect(model_.get(), &ViewModels::MainViewModel::PropertyChanged, this, [this](const QString& name) {
        if (name == QStringLiteral("WindowTitle")) emit WindowTitleChanged();
    });
    connect(model_.get(), &ViewModels::MainViewModel::AboutWindowRequested, this, &ShellModel::AboutWindowRequested);
    connect(model_.get(), &ViewModels::MainViewModel::ManualRequested, this, &ShellModel::ManualRequested);
    connect(model_.get(), &ViewModels::MainViewModel::ExitRequested, this, &ShellModel::ExitRequested);
}

// The members are destroyed after this body has run, so the model is told first to forget this
// object. Otherwise it could still call the dialog methods while it is being torn down.
MainViewModelShell::~MainViewModelShell()
{
    if (model_) model_->SetDialogs(nullptr);
}

// The dialogs are not owned, so the host must pass null before it destroys them. With null set,
// questions get their negative answer and messages are dropped.
void MainViewModelShell::SetDialogs(ShellDialogs* dialogs)
{
    dialogs_ = dialogs;
}

// The previous storage provider is destroyed here, so a reference taken earlier from Storage()
// ends with this call. Later screens take the new window as their parent.
void MainViewModelShell::SetHostWindow(QWidget* window)
{
    storage_ = std::make_unique<Platform::DialogStorageProvider>(window);
    host_ = window;
}

QCoro::Task<bool> MainViewModelShell::ConfirmDiscardAsync()
{
    const bool agreed = co_await model_->ConfirmDiscardAsync();
    co_return agreed;
}

QCoro::Task<> MainViewModelShell::OpenFileAsync(QString path)
{
    // The window's storage gives the file; none (gone meanwhile) opens nothing and says nothing.
    Services::StorageFile file = co_await storage_->FileFromPathAsync(path);
    if (file) co_await model_->OpenFileAsync(file);
}

QCoro::Task<> MainViewModelShell::OpenBytesAsync(QString name, QByteArray content)
{
    co_await model_->OpenBytesAsync(name, content);
}

QCoro::Task<> MainViewModelShell::OfferUpdateAsync()
{
    co_await model_->OfferUpdateAsync();
}

Services::IStorageProvider& MainViewModelShell::Storage()
{
    return *storage_;
}

// Translates between two enums that share a name, the shell's and the view model's. Without
// dialogs the answer is Cancel, so nothing is discarded that the user was not asked about. Discard
// comes back as Discard, while Cancel leaves the switch and reaches the last return.
QCoro::Task<ViewModels::SaveChoice> MainViewModelShell::AskSaveChangesAsync(QString documentName)
{
    if (!dialogs_) co_return ViewModels::SaveChoice::Cancel;
    const SaveChoice choice = co_await dialogs_->AskSaveChangesAsync(documentName);
    switch (choice) {
    case SaveChoice::Save:
        co_return ViewModels::SaveChoice::Save;
    case SaveChoice::Discard:
        co_return ViewModels::SaveChoice::Discard;
    case SaveChoice::Cancel:
        break;
    }
    co_return ViewModels::SaveChoice::Cancel;
}

QCoro::Task<> MainViewModelShell::ShowMessageAsync(QString title, QString text)
{
    if (dialogs_) co_await dialogs_->ShowMessageAsync(title, text);
}

// Without dialogs the answer is no, so an action that needs consent does not go ahead.
QCoro::Task<bool> MainViewModelShell::ConfirmAsync(QString title, QString text, QString yesText, QString noText)
{
    if (!dialogs_) co_return false;
    const bool yes = co_await dialogs_->ConfirmAsync(title, text, yesText, noText);
    co_return yes;
}

QCoro::Task<std::optional<Data::PasswordAnswer>>
MainViewModelShell::AskDataPasswordAsync(Core::DataSourceBinding binding)
{
    // Without a host nobody can be asked: the same as a cancelled prompt.
    if (!dialogs_) co_return std::nullopt;
    std::optional<Data::PasswordAnswer> answer = co_await dialogs_->AskDataPasswordAsync(std::move(binding));
    co_return answer;
}

// Both pointers are weak because the asking screen may close while the printers window is open.
// The reload callback holds a raw pointer to the screen's view model, so it may run only after the
// check on screen has passed.
QCoro::Task<> MainViewModelShell::ManagePrintersThen(QPointer<QObject> screen,
                                                     std::shared_ptr<QPointer<QWidget>> window,
                                                     std::function<void()> reload)
{
    // The screen that asked owns the printers screen; gone meanwhile, the host's window does.
    QWidget* owner = window && *window ? window->data() : host_.data();
    co_await ManagePrintersOver(owner);
    if (screen) reload();
}

// Runs the new label wizard and returns whatever result its view model holds once the window has
// finished. The view model lives in this coroutine's frame, so the result is read before the frame
// ends.
QCoro::Task<std::optional<ViewModels::LabelSetupResult>>
MainViewModelShell::LabelSetupAsync(ViewModels::LabelSetupRequest request)
{
    auto model = std::make_unique<ViewModels::NewLabelWizardViewModel>(model_->PrinterStore(), request.Unit);
    ViewModels::NewLabelWizardViewModel* vm = model.get();
    // The handler below is connected before the window exists, so it gets a shared slot that is
    // filled in once the window has been made. Being a weak pointer, the slot reads as null again
    // when the window is destroyed.
    auto owner = std::make_shared<QPointer<QWidget>>();
    connect(vm, &ViewModels::NewLabelWizardViewModel::ManagePrintersRequested, vm,
            [this, vm, owner] { ViewModels::Detach(ManagePrintersThen(vm, owner, [vm] { vm->ReloadPrinters(); })); });
    QPointer<NewLabelWindow> window = new NewLabelWindow(*vm, host_);
    *owner = window.data();
    window->setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    co_return vm->Result();
}

// The dialog does not change the label itself. It returns a function that applies the accepted
// settings to a document the caller chooses, or an empty optional when the dialog was not
// accepted.
QCoro::Task<std::optional<ViewModels::LabelPropertiesResult>>
MainViewModelShell::LabelPropertiesAsync(Core::LabelDocument document)
{
    auto vm = std::make_shared<ViewModels::LabelPropertiesViewModel>(model_->PrinterStore(), document);
    ViewModels::LabelPropertiesViewModel* raw = vm.get();
    auto owner = std::make_shared<QPointer<QWidget>>();
    connect(raw, &ViewModels::LabelPropertiesViewModel::ManagePrintersRequested, raw, [this, raw, owner] {
        ViewModels::Detach(ManagePrintersThen(raw, owner, [raw] { raw->ReloadPrinters(); }));
    });
    QPointer<LabelPropertiesWindow> window = new LabelPropertiesWindow(*vm, host_);
    *owner = window.data();
    window->setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    if (!vm->Accepted()) co_return std::nullopt;
    ViewModels::LabelPropertiesResult result;
    // Capturing the shared pointer keeps the view model alive for as long as the caller keeps the
    // result, well past the end of this coroutine. The function returns the name of the chosen
    // printer, or nothing when ApplyTo yields no printer.
    result.ApplyTo = [vm](Core::LabelDocument& d) -> std::optional<QString> {
        const Printing::PrinterProfile* printer = vm->ApplyTo(d);
        return printer ? std::optional<QString>(printer->Name) : std::nullopt;
    };
    co_return result;
}

QCoro::Task<std::optional<Core::LabelDocument>> MainViewModelShell::StandardGalleryAsync()
{
    auto vm = std::make_unique<ViewModels::StandardGalleryViewModel>();
    QPointer<StandardGalleryWindow> window = new StandardGalleryWindow(*vm, host_);
    window->setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    if (!vm->Accepted()) co_return std::nullopt;
    co_return vm->Result();
}

QCoro::Task<std::optional<Core::LabelDocument>> MainViewModelShell::ImportZplAsync(ViewModels::ImportRequest request)
{
    ViewModels::ImportZplParts parts;
    parts.SyncSizes = &Controls::SurfaceDrawing::SyncSizes;
    auto importer =
        std::make_shared<ViewModels::ImportZplViewModel>(request.Name, request.Content, request.Dpi, std::move(parts));
    QPointer<ImportZplWindow> window = new ImportZplWindow(*importer, host_);
    // The handler is empty on purpose: its capture holds a share of the importer until the window
    // is destroyed. deleteLater may remove the window only after this coroutine has returned and
    // dropped its own share.
    connect(window.data(), &QObject::destroyed, importer.get(), [importer] {});
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    const auto& result = importer->Result();
    // Acceptance alone is not enough: the input must also be valid and the result must contain a
    // document. If one of these is lacking, the caller sees the same empty optional as for a
    // cancelled import.
    if (!importer->Accepted() || !importer->IsValid() || !result || !result->Document) co_return std::nullopt;
    co_return *result->Document;
}

QCoro::Task<> MainViewModelShell::ManagePrintersAsync()
{
    co_await ManagePrintersOver(host_);
}

// The owner is passed in so that the window can open over another screen as well as over the host.
// No result is returned; a caller that shows printers reloads them itself, as ManagePrintersThen
// does.
QCoro::Task<> MainViewModelShell::ManagePrintersOver(QWidget* owner)
{
    auto* model = new ViewModels::PrintersViewModel(model_->PrinterStore());
    QPointer<PrintersWindow> window = new PrintersWindow(*model, owner);
    window->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    // The model outlives its view, and a test or status query under way finishes before it goes.
    auto release = [model] { Release(model, model->IsBusy(), "IsBusy"); };
    // If the window is already gone, its destroyed signal can no longer arrive, so the model is
    // released at once. Otherwise the release waits for that signal, because the view refers to
    // the model until then.
    if (!window) {
        release();
        co_return;
    }
    connect(window.data(), &QObject::destroyed, model, release);
    window->deleteLater();
}

QCoro::Task<std::optional<QString>> MainViewModelShell::OpenDataFileAsync(Core::DataProviderKind kind)
{
    co_return co_await OpenDataFileOver(host_, kind);
}

QCoro::Task<std::optional<QString>> MainViewModelShell::OpenDataFileOver(QWidget* owner, Core::DataProviderKind kind)
{
    // The provider lives in this frame until the dialog has closed.
    Platform::DialogStorageProvider storage(owner);
    std::optional<QString> path = co_await Services::FilePickers::OpenDataFileAsync(storage, kind);
    co_return path;
}

QCoro::Task<std::optional<ViewModels::DataWizardResult>>
MainViewModelShell::DataWizardAsync(Core::LabelDocument document, Core::DataProviderKind kind)
{
    // The wizard reads the label it was opened over, so the copy lives as long as the wizard.
    auto shown = std::make_shared<Core::LabelDocument>(std::move(document));
    // Browse… opens its dialog over the wizard's window.
    auto owner = std::make_shared<QPointer<QWidget>>();
    // The model is a raw pointer because its two ways out differ: an unaccepted wizard goes
    // through Release, which may have to wait for a read, while an accepted one passes to a shared
    // pointer.
    auto* model =
        new ViewModels::DataWizardViewModel(*shown, kind, DataAccess(), [this, owner](Core::DataProviderKind k) {
            QWidget* over = *owner ? owner->data() : host_.data();
            return OpenDataFileOver(over, k);
        });
    QPointer<DataWizardWindow> window = new DataWizardWindow(*model, host_);
    *owner = window.data();
    window->setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    if (!model->Accepted()) {
        // Closed by its title bar: the read under way is cancelled and nothing is applied.
        model->Cancel();
        Release(model, model->IsBusy(), "IsBusy");
        co_return std::nullopt;
    }
    std::shared_ptr<ViewModels::DataWizardViewModel> kept(model);
    ViewModels::DataWizardResult result;
    // The function shares ownership of the wizard and of the label copy it was built on, so the
    // caller can apply the result after this coroutine has ended.
    result.ApplyTo = [kept, shown](Core::LabelDocument& d) { kept->ApplyTo(d); };
    co_return result;
}

QCoro::Task<> MainViewModelShell::ViewDataAsync(Core::LabelDocument document)
{
    auto* model = new ViewModels::DataViewerViewModel(std::move(document), DataAccess());
    // Loading starts before the window is made, so the wait for the data overlaps with opening the
    // view. If the user closes the window first, Release lets the load finish before the model
    // goes.
    model->LoadCommand()->Execute();
    QPointer<DataViewerWindow> window = new DataViewerWindow(*model, host_);
    window->setWindowModality(host_ ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    Release(model, model->IsLoading(), "IsLoading");
}

}  // namespace TarelBarcode::UI::Views

namespace TarelBarcode::UI::Views {

QCoro::Task<std::optional<ViewModels::VariableEditResult>>
MainViewModelShell::EditVariableAsync(ViewModels::VariableEditRequest request)
{
    // There is nothing to edit without a variable, and the next statement dereferences it, so this
    // check must stay first.
    if (!request.Variable) co_return std::nullopt;
    auto editor = std::make_shared<ViewModels::VariableEditorViewModel>(std::move(request.Document), *request.Variable,
                                                                        request.IsNew);
    QPointer<VariableWindow> window = new VariableWindow(*editor, host_);
    // The view holds the editor by reference: the editor lives until the window is gone.
    connect(window.data(), &QObject::destroyed, editor.get(), [editor] {});
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    if (!editor->Accepted()) co_return std::nullopt;
    ViewModels::VariableEditResult result;
    result.Name = editor->EditedVariable().Name;
    // The edit is committed only when the caller runs this function, which keeps the editor alive
    // until then. The name is copied out above so that it can be read without committing.
    result.CommitTo = [editor](Core::LabelDocument& document) { editor->CommitTo(document); };
    co_return result;
}

// The tag is built from the editor's state only after acceptance; closing the window any other way
// gives an empty optional.
QCoro::Task<std::optional<Core::RfidTag>> MainViewModelShell::EditRfidAsync(ViewModels::RfidEditRequest request)
{
    auto editor = std::make_shared<ViewModels::RfidViewModel>(std::move(request.Document), request.PrinterName,
                                                              request.PrinterHasRfid);
    QPointer<RfidWindow> window = new RfidWindow(*editor, host_);
    // As with the variable editor, this connection keeps the editor alive until the window has
    // been destroyed.
    connect(window.data(), &QObject::destroyed, editor.get(), [editor] {});
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (window) window->deleteLater();
    if (!editor->Accepted()) co_return std::nullopt;
    co_return editor->Build();
}

}  // namespace TarelBarcode::UI::Views
