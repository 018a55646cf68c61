#include "desktop/ProgramHooks.h"
#include "desktop/TerminationSignal.h"
#include "ui/services/CrashGuard.h"
#include "ui/views/shell/Startup.h"

#include <QApplication>
#include <QMessageBox>

using namespace TarelBarcode;
using UI::Services::CrashGuard;

int main(int argc, char** argv)
{
    CrashGuard::InstallProcessHandlers();
    UI::Services::GuardedApplication<QApplication> app(argc, argv);
    Desktop::PrepareApplication();

    // The helper run that shows the box of a process about to end: that box is its only window.
    if (const auto request = UI::Services::FatalErrorBoxRequest::FromArguments(QApplication::arguments())) {
        QMessageBox box(QMessageBox::Critical, request->Title, request->Text, QMessageBox::Ok);
        box.exec();
        return 0;
    }

    Desktop::EndOnTerminationSignal(app);
    return UI::Views::RunApplication(app, QApplication::arguments(), Desktop::ProgramHooks());
}
