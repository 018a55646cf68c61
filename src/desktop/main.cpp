#include "app/services/CrashGuard.h"
#include "rendering/GraphicRenderer.h"
#include "ui/styles/AppStyle.h"
#include "ui/viewmodels/PropertiesViewModel.h"
#include "ui/views/MainViewModelShell.h"
#include "ui/views/PrintView.h"
#include "ui/views/PropertiesView.h"
#include "ui/views/Startup.h"

#include <QApplication>
#include <QMessageBox>

using namespace TarelBarcode;
using UI::Services::CrashGuard;

int main(int argc, char** argv)
{
    CrashGuard::InstallProcessHandlers();
    UI::Services::GuardedApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAREL Dorivur"));
    QApplication::setOrganizationName(QStringLiteral("TAREL"));
    QApplication::setApplicationVersion(QStringLiteral(TAREL_VERSION));
    QApplication::setStyle(UI::Styles::CreateAppStyle());

    // The helper run that shows the box of a process about to end: that box is its only window.
    if (const auto request = UI::Services::FatalErrorBoxRequest::FromArguments(QApplication::arguments())) {
        QMessageBox box(QMessageBox::Critical, request->Title, request->Text, QMessageBox::Ok);
        box.exec();
        return 0;
    }

    UI::Views::StartHooks hooks;
    // One renderer for every compile of the program's screens.
    auto renderer = std::make_shared<Rendering::GraphicRenderer>();
    hooks.CreateModel = [renderer](UI::Services::AppSettings& settings) {
        UI::ViewModels::MainViewModelParts parts;
        parts.Compile.Renderer = renderer;
        parts.Properties = std::make_unique<UI::ViewModels::PropertiesViewModel>();
        return std::make_unique<UI::Views::MainViewModelShell>(settings, std::move(parts));
    };
    hooks.CreatePropertiesPanel = [](UI::Views::ShellModel& model) -> QWidget* {
        auto& main = static_cast<UI::Views::MainViewModelShell&>(model).ViewModel();
        return new UI::Views::PropertiesView(dynamic_cast<UI::ViewModels::PropertiesViewModel&>(main.Properties()));
    };
    hooks.CreatePrintPage = [](UI::Views::ShellModel& model) -> QWidget* {
        UI::ViewModels::MainViewModel& main = model.Main();
        return UI::Views::FollowPrintPage(main, [&main] { return main.PrintPage(); });
    };
    return UI::Views::RunApplication(app, QApplication::arguments(), std::move(hooks));
}
