#include "ui/views/mainview/CommandFaces.h"

#include "ui/assets/Icons.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"

namespace TarelBarcode::UI::Views {

using Assets::IconKey;

void GiveCommandFaces(ViewModels::MainViewModel& vm)
{
    struct Row {
        ViewModels::Command* Command;
        const char* TextKey;
        IconKey Icon;
        const char* KeyTip = nullptr;  // as written in every language
    };
    ViewModels::ViewOptionsViewModel& view = vm.ViewOptions();
    ViewModels::DataSourceViewModel& data = vm.DataSource();
    const Row rows[] = {
        {vm.NewCommand(), "CmdNew", IconKey::IconNew},
        {vm.OpenCommand(), "CmdOpen", IconKey::IconOpen},
        {vm.SaveCommand(), "CmdSave", IconKey::IconSave},
        {vm.SaveAsCommand(), "CmdSaveAs", IconKey::IconSaveAs},
        {vm.CloseLabelCommand(), "BackstageClose", IconKey::IconCloseDocument},
        {vm.StoreLabelCommand(), "BackstageStore", IconKey::IconSend},
        {vm.LabelPropertiesCommand(), "CmdLabelProperties", IconKey::IconLabel},
        {vm.NewFromStandardCommand(), "CmdNewFromStandard", IconKey::IconStandard},
        {vm.ImportCodeCommand(), "CmdImportZpl", IconKey::IconImportZpl},
        {vm.Printing().PrintCommand(), "CmdPrint", IconKey::IconPrint},
        {vm.Printing().ManagePrintersCommand(), "CmdPrinters", IconKey::IconPrinters},
        {vm.OpenAboutCommand(), "CmdAbout", IconKey::IconInfo},
        {vm.OpenManualCommand(), "CmdManual", IconKey::IconManual},
        {vm.ExitCommand(), "CmdExit", IconKey::IconExit},

        {vm.Editing().PasteCommand(), "CmdPaste", IconKey::IconPaste},
        {vm.Editing().CutCommand(), "CmdCut", IconKey::IconCut},
        {vm.Editing().CopyCommand(), "CmdCopy", IconKey::IconCopy},
        {vm.Controller().UndoCommand(), "CmdUndo", IconKey::IconUndo},
        {vm.Controller().RedoCommand(), "CmdRedo", IconKey::IconRedo},
        {vm.Editing().DeleteCommand(), "CmdDelete", IconKey::IconDelete, "Supr / Delete"},
        {vm.Editing().DuplicateCommand(), "CmdDuplicate", IconKey::IconDuplicate},
        {vm.Editing().GroupCommand(), "CmdGroup", IconKey::IconGroup},
        {vm.Editing().UngroupCommand(), "CmdUngroup", IconKey::IconUngroup},
        {vm.Editing().BringToFrontCommand(), "CmdBringToFront", IconKey::IconFront},
        {vm.Editing().SendToBackCommand(), "CmdSendToBack", IconKey::IconBack},
        {vm.Editing().ToggleLockCommand(), "CmdLock", IconKey::IconKey},

        // The design surface reads the zoom keys itself.
        {view.FitCommand(), "CmdFitDocument", IconKey::IconFit, "Ctrl+0"},
        {view.ZoomToObjectsCommand(), "CmdZoomObjects", IconKey::IconZoomObjects},
        {view.ZoomInCommand(), "CmdZoomIn", IconKey::IconZoomIn, "Ctrl + +"},
        {view.ZoomOutCommand(), "CmdZoomOut", IconKey::IconZoomOut, "Ctrl + \u2212"},
        {view.RotateViewCommand(), "CmdRotateView", IconKey::IconRotateView},

        {data.ViewDataCommand(), "CmdViewData", IconKey::IconDbView},
        {data.EditDataSourceCommand(), "CmdEditDataSource", IconKey::IconDbEdit},
        {data.RefreshDataCopyCommand(), "CmdRefreshDataCopy", IconKey::IconDbRefresh},
        {data.RemoveDataSourceCommand(), "CmdRemoveDataSource", IconKey::IconDbRemove},
        {vm.VariablesPanel().EditRfidCommand(), "CmdRfidTag", IconKey::IconRfid},
    };
    for (const Row& row : rows)
        row.Command->SetFace({QString::fromLatin1(row.TextKey), Assets::Icon(row.Icon),
                              row.KeyTip ? QString::fromUtf8(row.KeyTip) : QString()});
}

}  // namespace TarelBarcode::UI::Views
