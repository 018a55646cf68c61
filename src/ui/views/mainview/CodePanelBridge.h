#pragma once

#include "ui/viewmodels/mainview/CodePanelViewModel.h"
#include "ui/viewmodels/mainview/CodeSavePicker.h"
#include "ui/viewmodels/mainview/Panels.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace TarelBarcode::UI::Views {

// The code panel's view model as the main view model's ICodePanel: the main view finds it by a
// cast and shows Panel() in its code panel row.
class CodePanelBridge final : public ViewModels::ICodePanel {
public:
    CodePanelBridge();
    ~CodePanelBridge() override;

    ViewModels::CodePanelViewModel& Panel() { return *panel_; }

    void Show(const Core::LabelDocument& document) override { panel_->Show(&document); }
    void Recompile() override { panel_->Recompile(); }
    void RecompileSoon() override { panel_->RecompileSoon(); }
    const Core::IPrinterLanguage* SelectedLanguage() const override { return panel_->SelectedLanguage(); }
    void SetSelectedLanguage(const Core::IPrinterLanguage* language) override { panel_->SetSelectedLanguage(language); }
    const std::vector<Core::PrintWarning>& Warnings() const override
    {
        panel_->CompletePendingCompile();
        return panel_->Warnings()->Items();
    }
    const QByteArray& Bytes() const override
    {
        panel_->CompletePendingCompile();
        return panel_->Bytes();
    }
    void OnWarningsChanged(std::function<void()> observer) override;
    void SetSendToPrinter(ViewModels::Command* command) override;
    std::optional<bool> PrinterHasRfid() const override { return panel_->PrinterHasRfid(); }
    void SetPrinterHasRfid(std::optional<bool> hasRfid) override { panel_->SetPrinterHasRfid(hasRfid); }
    void SetCompileOptions(Core::CompileOptions options) override { panel_->SetCompileOptions(std::move(options)); }
    // The panel's status line; an error shows in the error colour.
    void SetSendStatus(const QString& status, bool isError) override;

private:
    std::unique_ptr<ViewModels::CodePanelViewModel> panel_;
};

// The code panel's export dialog: the save dialog of the window that holds the widget.
class WindowCodeSavePicker final : public ViewModels::ICodeSavePicker {
public:
    explicit WindowCodeSavePicker(QWidget* widget) : widget_(widget) {}
    void PickSaveFile(const ViewModels::SaveFileRequest& request,
                      std::function<void(std::optional<QString>)> done) override;

private:
    QPointer<QWidget> widget_;
};

}  // namespace TarelBarcode::UI::Views
