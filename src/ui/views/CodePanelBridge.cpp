#include "ui/views/CodePanelBridge.h"

#include "core/languages/PrinterLanguages.h"
#include "ui/viewmodels/Command.h"

#include <QPointer>

namespace TarelBarcode::UI::Views {

CodePanelBridge::CodePanelBridge()
    : panel_(std::make_unique<ViewModels::CodePanelViewModel>(Core::PrinterLanguages::All()))
{}

CodePanelBridge::~CodePanelBridge() = default;

void CodePanelBridge::OnWarningsChanged(std::function<void()> observer)
{
    // The list is emptied and refilled on every compile; its reset and rows both count.
    auto* list = panel_->Warnings();
    QObject::connect(list, &QAbstractItemModel::modelReset, list, observer);
    QObject::connect(list, &QAbstractItemModel::rowsInserted, list, observer);
}

void CodePanelBridge::SetSendToPrinter(ViewModels::Command* command)
{
    QPointer<ViewModels::Command> target(command);
    send_ = std::make_unique<ViewModels::RelayPanelCommand>(
        [target] {
            if (target) target->Execute();
        },
        [target] { return target && target->CanExecute(); });
    if (command)
        QObject::connect(command, &ViewModels::Command::CanExecuteChanged, send_.get(),
                         &ViewModels::PanelCommand::NotifyCanExecuteChanged);
    panel_->SetSendToPrinter(command ? send_.get() : nullptr);
}

}  // namespace TarelBarcode::UI::Views
