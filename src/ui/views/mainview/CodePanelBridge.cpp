#include "ui/views/mainview/CodePanelBridge.h"

#include "core/languages/PrinterLanguages.h"
#include "ui/platform/DialogStorageProvider.h"
#include "ui/viewmodels/common/Command.h"

#include <QPointer>

namespace TarelBarcode::UI::Views {

CodePanelBridge::CodePanelBridge()
    : panel_(std::make_unique<ViewModels::CodePanelViewModel>(Core::PrinterLanguages::All()))
{}

CodePanelBridge::~CodePanelBridge() = default;

void CodePanelBridge::OnWarningsChanged(std::function<void()> observer)
{
    // Each compile replaces the list at once.
    auto* list = panel_->Warnings();
    QObject::connect(list, &QAbstractItemModel::modelReset, list, observer);
}

void CodePanelBridge::SetSendToPrinter(ViewModels::Command* command)
{
    panel_->SetSendToPrinter(command);
}

void CodePanelBridge::SetSendStatus(const QString& status, bool isError)
{
    // The colour first, so the line never shows the new text in the old colour.
    panel_->SetSendIsError(isError);
    panel_->SetSendStatus(status);
}

namespace {

QCoro::Task<> PickAsync(QPointer<QWidget> owner, Services::PickerOptions options,
                        std::function<void(std::optional<QString>)> done)
{
    Platform::DialogStorageProvider storage(owner ? owner->window() : nullptr);
    Services::StorageFile file = co_await storage.SaveFileAsync(std::move(options));
    std::optional<QString> path = file ? file->LocalPath() : std::nullopt;
    done(std::move(path));
}

}  // namespace

void WindowCodeSavePicker::PickSaveFile(const ViewModels::SaveFileRequest& request,
                                        std::function<void(std::optional<QString>)> done)
{
    Services::PickerOptions options;
    options.Title = request.Title;
    options.SuggestedName = request.SuggestedName;
    options.DefaultExtension = request.DefaultExtension;
    for (const ViewModels::SaveFileType& type : request.FileTypes)
        options.Types.push_back({type.Name, type.Patterns, {}});
    ViewModels::Detach(PickAsync(widget_, std::move(options), std::move(done)));
}

}  // namespace TarelBarcode::UI::Views
