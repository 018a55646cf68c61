#pragma once

#include "ui/services/AppSettings.h"
#include "ui/viewmodels/shell/StartupStep.h"
#include "ui/views/shell/ShellModel.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QApplication;

namespace TarelBarcode::UI::ViewModels {
class SplashViewModel;
}

namespace TarelBarcode::UI::Views {

class MainWindow;
class PropertiesView;
class SplashWindow;

// Where a failure of the start-up goes: the crash guard's log, under an area name.
using ErrorLog = std::function<void(const QString& area, std::exception_ptr error)>;

// Flags of the host, read once from the environment.
struct Platform {
    // Only the exact value "1" counts: nothing is trimmed.
    static bool FlagSet(const std::optional<QString>& value) { return value && *value == QStringLiteral("1"); }
    static std::optional<QString> Variable(const QProcessEnvironment& environment, const QString& name);
    static bool IsTablet();
    // When a host ends the application by itself it sets this; the single view's exit runs it.
    static std::function<void()>& ExitAction();
};

enum class HostKind { Desktop, SingleView };
HostKind ChooseHost(const QProcessEnvironment& environment);

// The label and printer-code files the program opens from its command line.
bool IsOpenableExtension(const QString& path);
// The first argument (after the program's own name) with an openable extension that names an
// existing file, as an absolute path; the extension is tested before the file.
std::optional<QString> StartupFile(const QStringList& arguments);
// The first label the command line names that is not there, when none that is comes after: the
// window says it was not found rather than open an empty label without a word.
std::optional<QString> MissingStartupFile(const QStringList& arguments);

// Reading the settings again and building the printer-language registry, each on a pool thread.
std::vector<ViewModels::StartupStep> DefaultStartupSteps();

// The desktop start: with the splash, it runs the steps and shows exactly one main window on the
// first of a dismissal or the end of the run; without it, the main window at once. A step that
// fails is logged and the main window opens anyway.
class DesktopStart : public QObject {
    Q_OBJECT
public:
    DesktopStart(bool showSplash, std::function<MainWindow*()> createMainWindow,
                 std::vector<ViewModels::StartupStep> steps, ErrorLog log, QObject* parent = nullptr);
    ~DesktopStart() override;

    void Start();
    SplashWindow* Splash() const { return splash_.get(); }
    ViewModels::SplashViewModel* SplashModel() const { return splashModel_.get(); }
    MainWindow* Main() const { return main_; }
    int MainWindowsCreated() const { return created_; }

private:
    QCoro::Task<> RunSplash();
    void ShowMain();

    bool showSplash_;
    std::function<MainWindow*()> createMainWindow_;
    std::vector<ViewModels::StartupStep> steps_;
    ErrorLog log_;
    std::unique_ptr<ViewModels::SplashViewModel> splashModel_;
    std::unique_ptr<SplashWindow> splash_;
    MainWindow* main_ = nullptr;
    int created_ = 0;
    bool shown_ = false;
};

// What the program plugs into the shell.
struct StartHooks {
    std::function<std::unique_ptr<ShellModel>(Services::AppSettings&)> CreateModel;
    // The properties panel of the main view's right column; none keeps the column's stand-in.
    std::function<PropertiesView*(ShellModel&)> CreatePropertiesPanel;
    // The backstage's print page; none keeps its stand-in.
    std::function<QWidget*(ShellModel&)> CreatePrintPage;
    ErrorLog Log;
};

// The skin of the settings, which the design surface follows from now on, and on tablets the touch
// style sheet after the application's own.
void ApplyTheme(Services::AppSkin skin, bool tablet);

// The whole start: settings, renderer, language, skin, host; then the event loop. Returns the
// application's exit code.
int RunApplication(QApplication& app, const QStringList& arguments, StartHooks hooks);

}  // namespace TarelBarcode::UI::Views
