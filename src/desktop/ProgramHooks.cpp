#include "desktop/ProgramHooks.h"

#include "data/ibmi/Db2iProvider.h"
#include "desktop/TerminationSignal.h"
#include "rendering/GraphicRenderer.h"
#include "rendering/PrintedMeasure.h"
#include "ui/assets/Icons.h"
#include "ui/styles/AppStyle.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/print/PrintView.h"
#include "ui/views/properties/PropertiesView.h"
#include "ui/views/shell/ScreenRouter.h"

#include <QApplication>

namespace TarelBarcode::Desktop {

UI::Views::StartHooks ProgramHooks()
{
    UI::Views::StartHooks hooks;
    // One renderer for every compile of the program's screens, and the measure of the sizes its
    // labels store; the hooks outlive every window they make.
    auto renderer = std::make_shared<Rendering::GraphicRenderer>();
    auto measure = std::make_shared<const Rendering::PrintedMeasure>();
    hooks.CreateModel = [renderer, measure](UI::Services::AppSettings& settings) {
        UI::ViewModels::MainViewModelServices parts;
        parts.Compile.Renderer = renderer;
        parts.Ending = TerminationToken();
        return std::make_unique<UI::Views::ScreenRouter>(settings, *measure, std::move(parts),
                                                         std::make_unique<UI::ViewModels::PropertiesViewModel>());
    };
    hooks.CreatePropertiesPanel = [](UI::Views::ShellModel& model) -> UI::Views::PropertiesView* {
        UI::ViewModels::PropertiesViewModel* properties = model.Panels().Properties;
        return properties ? new UI::Views::PropertiesView(*properties) : nullptr;
    };
    hooks.CreatePrintPage = [](UI::Views::ShellModel& model) -> QWidget* {
        UI::ViewModels::PrintingViewModel* printing = model.Panels().Printing;
        return printing ? UI::Views::FollowPrintPage(*printing, [printing] { return printing->PrintPage(); }) : nullptr;
    };
    return hooks;
}

void PrepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("TAREL Dorivur"));
    QApplication::setOrganizationName(QStringLiteral("TAREL"));
    QApplication::setApplicationVersion(QStringLiteral(TAREL_VERSION));
    // The menu entry's name and icon: the desktop matches the windows to tarel-dorivur.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarel-dorivur"));
    QApplication::setWindowIcon(UI::Assets::Icon(UI::Assets::IconKey::IconBarcode));
    QApplication::setStyle(UI::Styles::CreateAppStyle());
    // Before any data work: the data service's list can't name providers of libraries above it.
    Data::RegisterIbmiProvider();
}

}  // namespace TarelBarcode::Desktop
