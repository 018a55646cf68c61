/*
 * Declares the adapter that stands between the shell and the main view model. Seen from outside it
 * is a ShellModel whose simple calls are forwarded to model_; seen from model_ it is the dialog
 * interface that asks questions and opens screens. The second role is inherited privately, so code
 * holding a shell cannot open those screens through it.
 */
#pragma once

#include "ui/viewmodels/IDialogs.h"
#include "ui/viewmodels/MainViewModel.h"
#include "ui/views/ShellModel.h"

#include <QPointer>

#include <memory>

namespace TarelBarcode::UI::Views {

// The main view model as the shell sees it. The host's questions and messages go to the shell's
// dialogs; the screens that do not exist yet say so in a message and give "cancelled"; files
// come from the dialogs of the host's window.
class MainViewModelShell : public ShellModel, private ViewModels::IDialogs {
    Q_OBJECT
public:
    explicit MainViewModelShell(Services::AppSettings& settings, ViewModels::MainViewModelParts parts = {});
    ~MainViewModelShell() override;

    // Both accessors return the same object. The constructor always creates it, which is why it is
    // dereferenced here without a check.
    ViewModels::MainViewModel& ViewModel() const { return *model_; }
    ViewModels::MainViewModel& Main() const override { return *model_; }

    QString WindowTitle() const override { return model_->WindowTitle(); }
    bool IsDirty() const override { return model_->IsDirty(); }
    void SetDialogs(ShellDialogs* dialogs) override;
    QCoro::Task<bool> ConfirmDiscardAsync() override;
    QCoro::Task<> OpenFileAsync(QString path) override;
    QCoro::Task<> OpenBytesAsync(QString name, QByteArray content) override;
    QCoro::Task<> OfferUpdateAsync() override;
    void UseLanguage(const QString& code) override { model_->UseLanguage(code); }
    Services::AppSkin SelectedSkin() const override { return model_->SelectedSkin(); }
    void SetSelectedSkin(Services::AppSkin skin) override { model_->SetSelectedSkin(skin); }

    void SetHostWindow(QWidget* window) override;

private:
    // These overrides are private but still reachable by the model, which calls them through the
    // interface pointer it was given.
    Services::IStorageProvider& Storage() override;
    QCoro::Task<ViewModels::SaveChoice> AskSaveChangesAsync(QString documentName) override;
    QCoro::Task<std::optional<ViewModels::LabelSetupResult>> LabelSetupAsync(ViewModels::LabelSetupRequest) override;
    QCoro::Task<std::optional<ViewModels::LabelPropertiesResult>> LabelPropertiesAsync(Core::LabelDocument) override;
    QCoro::Task<std::optional<Core::LabelDocument>> StandardGalleryAsync() override;
    QCoro::Task<std::optional<Core::LabelDocument>> ImportZplAsync(ViewModels::ImportRequest) override;
    QCoro::Task<> ManagePrintersAsync() override;
    QCoro::Task<std::optional<QString>> OpenDataFileAsync(Core::DataProviderKind) override;
    QCoro::Task<> ShowMessageAsync(QString title, QString text) override;
    QCoro::Task<bool> ConfirmAsync(QString title, QString text, QString yesText, QString noText) override;

    QCoro::Task<> NotAvailable(const char* titleKey);

    std::unique_ptr<ViewModels::MainViewModel> model_;
    // Borrowed from the host and null until it is set, so the methods test it before use.
    ShellDialogs* dialogs_ = nullptr;
    // Set from the constructor on and replaced, never emptied, when the host window changes.
    std::unique_ptr<Services::IStorageProvider> storage_;
};

}  // namespace TarelBarcode::UI::Views
