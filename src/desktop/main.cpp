#include "InterimShellModel.h"

#include "ui/views/Startup.h"

#include <QApplication>
#include <QDebug>
#include <QStyleFactory>

#include <exception>

using namespace TarelBarcode;

namespace {

// Until the crash guard joins the program, start-up failures go to the standard error stream.
void LogToStandardError(const QString& area, std::exception_ptr error)
{
    QString detail;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        detail = QString::fromUtf8(e.what());
    } catch (...) {
        detail = QStringLiteral("unknown error");
    }
    qWarning().noquote() << area << detail;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TAREL Dorivur"));
    QApplication::setOrganizationName(QStringLiteral("TAREL"));
    QApplication::setApplicationVersion(QStringLiteral(TAREL_VERSION));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    UI::Views::StartHooks hooks;
    hooks.CreateModel = [](UI::Services::AppSettings& settings) {
        return std::make_unique<Desktop::InterimShellModel>(settings);
    };
    hooks.CreateDesignArea = [](UI::Views::ShellModel& model) -> QWidget* {
        return new Desktop::InterimDesignArea(static_cast<Desktop::InterimShellModel&>(model));
    };
    hooks.Log = LogToStandardError;
    return UI::Views::RunApplication(app, QApplication::arguments(), std::move(hooks));
}
