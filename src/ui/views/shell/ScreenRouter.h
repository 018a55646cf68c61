#pragma once

#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/shell/ShellModel.h"

#include <QPointer>

#include <memory>

namespace TarelBarcode::UI::Views {

// The screen router: makes the main view model, its panels and the main view over it for the shell,
// and opens the screens it asks for.
// The host's questions, messages and password prompts go to the shell's dialogs; the screens open
// over the host's window; files come from the dialogs of the host's window.
class ScreenRouter : public ShellModel, private ViewModels::IDialogs {
    Q_OBJECT
public:
    // Without a code panel in the parts it makes the code panel's view model; a properties panel
    // given here is the main view model's. The measure of the sizes labels store must outlive it.
    ScreenRouter(Services::AppSettings& settings, const Core::IObjectMeasure& measure,
                 ViewModels::MainViewModelServices parts = {},
                 std::unique_ptr<ViewModels::PropertiesViewModel> properties = {});
    ~ScreenRouter() override;

    ViewModels::MainViewModel& ViewModel() const { return *model_; }
    MainView* CreateMainView(QWidget* parent) override;
    MainWindowPanels Panels() const override { return panels_; }
    ScreenRequest AboutScreen() override { return AboutScreenOver(model_.get()); }

    QString WindowTitle() const override { return model_->WindowTitle(); }
    bool IsDirty() const override { return model_->Controller().IsDirty(); }
    void SetDialogs(ShellDialogs* dialogs) override;
    QCoro::Task<bool> ConfirmDiscardAsync() override;
    bool IsPrinting() const override;
    QCoro::Task<bool> ConfirmQuitAsync() override;
    void EndJobs(std::chrono::milliseconds within) override;
    QCoro::Task<> OpenFileAsync(QString path) override;
    QCoro::Task<> OpenBytesAsync(QString name, QByteArray content) override;
    QCoro::Task<> OfferUpdateAsync() override;
    void UseLanguage(const QString& code) override { model_->UseLanguage(code); }
    Services::AppSkin SelectedSkin() const override { return model_->SelectedSkin(); }
    void SetSelectedSkin(Services::AppSkin skin) override { model_->SetSelectedSkin(skin); }

    void SetHostWindow(QWidget* window) override;
    // The main view model's data access, which the print page, the wizard and the viewer share; it
    // asks for passwords through the host's dialogs.
    Data::DataAccess& DataAccess() { return model_->DataSource().Data(); }

private:
    Services::IStorageProvider& Storage() override;
    QCoro::Task<ViewModels::SaveChoice> AskSaveChangesAsync(QString documentName) override;
    QCoro::Task<ViewModels::QuitChoice> AskQuitWhilePrintingAsync(QString printerName) override;
    QCoro::Task<std::optional<ViewModels::LabelSetupResult>> LabelSetupAsync(ViewModels::LabelSetupRequest) override;
    QCoro::Task<std::optional<ViewModels::LabelPropertiesResult>> LabelPropertiesAsync(Core::LabelDocument) override;
    QCoro::Task<std::optional<Core::LabelDocument>> StandardGalleryAsync() override;
    QCoro::Task<std::optional<Core::LabelDocument>> ImportAsync(ViewModels::ImportRequest) override;
    QCoro::Task<> ManagePrintersAsync() override;
    QCoro::Task<std::optional<ViewModels::VariableEditResult>>
        EditVariableAsync(ViewModels::VariableEditRequest) override;
    QCoro::Task<std::optional<Core::RfidTag>> EditRfidAsync(ViewModels::RfidEditRequest) override;
    QCoro::Task<std::optional<QString>> OpenDataFileAsync(Core::DataProviderKind) override;
    QCoro::Task<std::optional<ViewModels::DataWizardResult>> DataWizardAsync(Core::LabelDocument document,
                                                                             Core::DataProviderKind kind) override;
    QCoro::Task<> ViewDataAsync(Core::LabelDocument document) override;
    QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding binding) override;
    QCoro::Task<> ShowMessageAsync(QString title, QString text) override;
    QCoro::Task<bool> ConfirmAsync(QString title, QString text, QString yesText, QString noText) override;

    // The open dialog of the program's data files for the kind, modal to the owner window.
    QCoro::Task<std::optional<QString>> OpenDataFileOver(QWidget* owner, Core::DataProviderKind kind);
    // The printers screen, modal to the owner window.
    QCoro::Task<> ManagePrintersOver(QWidget* owner);
    // The printers screen over a set-up screen's window, then that screen's re-read of the printers.
    QCoro::Task<> ManagePrintersThen(QPointer<QObject> screen, std::shared_ptr<QPointer<QWidget>> window,
                                     std::function<void()> reload);
    // The screen through the host's dialogs (owned by the host's window unless it says otherwise);
    // with no dialogs yet, as a window.
    QCoro::Task<> ShowScreen(ScreenRequest screen);

    MainWindowPanels panels_;
    std::unique_ptr<ViewModels::MainViewModel> model_;
    ShellDialogs* dialogs_ = nullptr;
    std::unique_ptr<Services::IStorageProvider> storage_;
    QPointer<QWidget> host_;
};

}  // namespace TarelBarcode::UI::Views
