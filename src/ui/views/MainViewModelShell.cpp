#include "ui/views/MainViewModelShell.h"

#include "ui/platform/DialogStorageProvider.h"
#include "ui/styles/Skins.h"
#include "ui/viewmodels/UpdateViewModel.h"
#include "ui/views/CodePanelBridge.h"

namespace TarelBarcode::UI::Views {

namespace {

// The theme's skins for the view model: applying one restyles the application.
class ThemeSkins : public ViewModels::ISkins {
public:
    std::vector<Services::AppSkin> All() const override { return Styles::Skins::All(); }
    Services::AppSkin Current() const override { return Styles::Skins::Current(); }
    void Apply(Services::AppSkin skin) override { Styles::Skins::Apply(skin); }
};

}  // namespace

MainViewModelShell::MainViewModelShell(Services::AppSettings& settings, ViewModels::MainViewModelParts parts)
{
    if (!parts.Skins) parts.Skins = std::make_unique<ThemeSkins>();
    if (!parts.CodePanel) parts.CodePanel = std::make_unique<CodePanelBridge>();
    if (!parts.CheckForUpdate) parts.CheckForUpdate = &ViewModels::UpdateViewModel::QuietOfferAsync;
    model_ = std::make_unique<ViewModels::MainViewModel>(settings, std::move(parts));
    model_->SetDialogs(this);
    storage_ = std::make_unique<Platform::DialogStorageProvider>(nullptr);
    connect(model_.get(), &ViewModels::MainViewModel::PropertyChanged, this, [this](const QString& name) {
        if (name == QStringLiteral("WindowTitle")) emit WindowTitleChanged();
    });
    connect(model_.get(), &ViewModels::MainViewModel::AboutWindowRequested, this, &ShellModel::AboutWindowRequested);
    connect(model_.get(), &ViewModels::MainViewModel::ManualRequested, this, &ShellModel::ManualRequested);
    connect(model_.get(), &ViewModels::MainViewModel::ExitRequested, this, &ShellModel::ExitRequested);
}

MainViewModelShell::~MainViewModelShell()
{
    if (model_) model_->SetDialogs(nullptr);
}

void MainViewModelShell::SetDialogs(ShellDialogs* dialogs)
{
    dialogs_ = dialogs;
}

void MainViewModelShell::SetHostWindow(QWidget* window)
{
    storage_ = std::make_unique<Platform::DialogStorageProvider>(window);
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

QCoro::Task<bool> MainViewModelShell::ConfirmAsync(QString title, QString text, QString yesText, QString noText)
{
    if (!dialogs_) co_return false;
    const bool yes = co_await dialogs_->ConfirmAsync(title, text, yesText, noText);
    co_return yes;
}

QCoro::Task<> MainViewModelShell::NotAvailable(const char* titleKey)
{
    if (dialogs_) co_await dialogs_->ScreenNotAvailableAsync(QString::fromLatin1(titleKey));
}

QCoro::Task<std::optional<ViewModels::LabelSetupResult>>
MainViewModelShell::LabelSetupAsync(ViewModels::LabelSetupRequest)
{
    co_await NotAvailable("CmdNew");
    co_return std::nullopt;
}

QCoro::Task<std::optional<ViewModels::LabelPropertiesResult>>
MainViewModelShell::LabelPropertiesAsync(Core::LabelDocument)
{
    co_await NotAvailable("LpTitle");
    co_return std::nullopt;
}

QCoro::Task<std::optional<Core::LabelDocument>> MainViewModelShell::StandardGalleryAsync()
{
    co_await NotAvailable("StdTitle");
    co_return std::nullopt;
}

QCoro::Task<std::optional<Core::LabelDocument>> MainViewModelShell::ImportZplAsync(ViewModels::ImportRequest)
{
    co_await NotAvailable("CmdImportZpl");
    co_return std::nullopt;
}

QCoro::Task<> MainViewModelShell::ManagePrintersAsync()
{
    co_await NotAvailable("PrintersTitle");
}

QCoro::Task<std::optional<QString>> MainViewModelShell::OpenDataFileAsync(Core::DataProviderKind)
{
    co_await NotAvailable("TabData");
    co_return std::nullopt;
}

}  // namespace TarelBarcode::UI::Views
