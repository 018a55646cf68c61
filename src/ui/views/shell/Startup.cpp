#include "ui/views/shell/Startup.h"

#include "core/languages/PrinterLanguages.h"
#include "ui/controls/SurfacePalette.h"
#include "ui/localization/Texts.h"
#include "ui/platform/ToolkitTranslations.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/CrashGuard.h"
#include "ui/styles/Skins.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/shell/SplashViewModel.h"
#include "ui/views/common/ErrorWindow.h"
#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/SplashWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Views {

using Localization::Texts;
using ViewModels::SplashViewModel;
using ViewModels::StartupStep;

std::optional<QString> Platform::Variable(const QProcessEnvironment& environment, const QString& name)
{
    if (!environment.contains(name)) return std::nullopt;
    return environment.value(name);
}

bool Platform::IsTablet()
{
    static const bool tablet =
        FlagSet(Variable(QProcessEnvironment::systemEnvironment(), QStringLiteral("TAREL_TABLET")));
    return tablet;
}

std::function<void()>& Platform::ExitAction()
{
    static std::function<void()> action;
    return action;
}

HostKind ChooseHost(const QProcessEnvironment& environment)
{
    return Platform::FlagSet(Platform::Variable(environment, QStringLiteral("TAREL_SINGLEVIEW"))) ? HostKind::SingleView
                                                                                                  : HostKind::Desktop;
}

bool IsOpenableExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QString extension = name.mid(dot);
    for (const char* known : {".tlab", ".zpl", ".prn"})
        if (extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::optional<QString> StartupFile(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Absolute, so the recent list still finds it when the program starts from another folder.
        if (IsOpenableExtension(argument) && QFileInfo(argument).isFile())
            return QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
    }
    return std::nullopt;
}

std::optional<QString> MissingStartupFile(const QStringList& arguments)
{
    if (StartupFile(arguments)) return std::nullopt;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (IsOpenableExtension(arguments[i]) && !QFileInfo(arguments[i]).exists())
            return QDir::cleanPath(QFileInfo(arguments[i]).absoluteFilePath());
    return std::nullopt;
}

std::vector<StartupStep> DefaultStartupSteps()
{
    return {
        {QStringLiteral("SplashSettings"),
         []() -> QCoro::Task<> {
             // Only warms the file cache; the shared settings are not touched.
             co_await QtConcurrent::run([] { Services::AppSettingsStore::Load(); });
         }},
        {QStringLiteral("SplashLanguages"),
         []() -> QCoro::Task<> { co_await QtConcurrent::run([] { return Core::PrinterLanguages::All().size(); }); }},
    };
}

DesktopStart::DesktopStart(bool showSplash, std::function<MainWindow*()> createMainWindow,
                           std::vector<StartupStep> steps, ErrorLog log, QObject* parent)
    : QObject(parent),
      showSplash_(showSplash),
      createMainWindow_(std::move(createMainWindow)),
      steps_(std::move(steps)),
      log_(std::move(log))
{}

DesktopStart::~DesktopStart() = default;

void DesktopStart::Start()
{
    if (!showSplash_) {
        ShowMain();
        return;
    }
    splashModel_ = std::make_unique<SplashViewModel>(std::move(steps_));
    splash_ = std::make_unique<SplashWindow>(*splashModel_);
    connect(splash_.get(), &SplashWindow::DismissRequested, this, &DesktopStart::ShowMain);
    connect(splashModel_.get(), &SplashViewModel::IsLoadedChanged, this,
            [this] { splash_->SetCanDismiss(splashModel_->IsLoaded()); });
    splash_->show();
    ViewModels::Detach(RunSplash());
}

QCoro::Task<> DesktopStart::RunSplash()
{
    try {
        co_await splashModel_->RunAsync();
    } catch (...) {
        // A failed step must not keep the program from starting: it is logged and the main window
        // opens as if the run had ended.
        if (log_) log_(QStringLiteral("Interfaz"), std::current_exception());
    }
    ShowMain();
}

void DesktopStart::ShowMain()
{
    if (shown_) return;
    shown_ = true;
    main_ = createMainWindow_();
    ++created_;
    // Shown before the splash closes, or the last window closing would end the program.
    main_->showMaximized();
    if (splash_) splash_->close();
}

void ApplyTheme(Services::AppSkin skin, bool tablet)
{
    Styles::Skins::Apply(skin);
    Controls::SurfaceSkin::FollowTheme();
    Styles::Skins::UseTouchStyles(tablet);
}

int RunApplication(QApplication& app, const QStringList& arguments, StartHooks hooks)
{
    Services::AppSettings settings = Services::AppSettingsStore::Load();
    Texts::Current().Use(settings.Language);
    UI::Platform::ToolkitTranslations::FollowLanguage();
    const bool desktopHost = ChooseHost(QProcessEnvironment::systemEnvironment()) == HostKind::Desktop;
    // Both hosts run under the desktop lifetime: the run marker, the error dialogs.
    InstallCrashReporting(true);
    ApplyTheme(settings.Skin, Platform::IsTablet());
    if (!hooks.Log)
        hooks.Log = [](const QString& area, std::exception_ptr error) { Services::CrashGuard::Log(area, error); };

    auto makeView = [&](ShellModel& model, MainView& view) {
        if (hooks.CreatePropertiesPanel)
            if (PropertiesView* panel = hooks.CreatePropertiesPanel(model)) view.SetPropertiesPanel(panel);
        if (hooks.CreatePrintPage)
            if (QWidget* page = hooks.CreatePrintPage(model)) view.SetPrintPage(page);
    };

    std::unique_ptr<SingleViewWindow> single;
    std::unique_ptr<DesktopStart> desktop;
    std::unique_ptr<MainWindow> mainWindow;
    if (!desktopHost) {
        single = std::make_unique<SingleViewWindow>(hooks.CreateModel(settings), Platform::IsTablet());
        makeView(single->Model(), *single->View());
        single->ShowInWorkingArea();
        // The label named on the command line opens once the view shows, as in the desktop host.
        if (const std::optional<QString> startupFile = StartupFile(arguments))
            QTimer::singleShot(0, single.get(), [window = single.get(), path = *startupFile] {
                ViewModels::Detach(window->Model().OpenFileAsync(path));
            });
        else if (const std::optional<QString> missing = MissingStartupFile(arguments))
            QTimer::singleShot(0, single.get(), [window = single.get(), path = *missing] {
                ViewModels::Detach(window->Dialogs()->ShowMessageAsync(
                    Texts::Current()[QStringLiteral("CmdOpen")],
                    Texts::Current().Format(QStringLiteral("StartFileMissing"), path)));
            });
    } else {
        const std::optional<QString> startupFile = StartupFile(arguments);
        desktop = std::make_unique<DesktopStart>(
            settings.ShowSplash,
            [&, startupFile]() {
                mainWindow = std::make_unique<MainWindow>(hooks.CreateModel(settings));
                mainWindow->SetStartupPath(startupFile ? startupFile : MissingStartupFile(arguments));
                makeView(mainWindow->Model(), *mainWindow->View());
                // After the window's own opening: the notice about a run that ended abnormally,
                // queued so that the window is on screen before the notice is shown over it.
                QObject::connect(
                    mainWindow.get(), &MainWindow::Opened, mainWindow.get(),
                    [] { Services::CrashGuard::ShowPreviousCrashNotice(); }, Qt::QueuedConnection);
                return mainWindow.get();
            },
            DefaultStartupSteps(), hooks.Log);
        desktop->Start();
    }
    const int status = app.exec();
    // Ended without the window's question (a signal, the session's end): a job on its way stops
    // at a label's end, and its counters go to its label's file, before the window goes.
    constexpr std::chrono::milliseconds JobsStopWithin{8000};
    if (single) single->Model().EndJobs(JobsStopWithin);
    if (mainWindow) mainWindow->Model().EndJobs(JobsStopWithin);
    return status;
}

}  // namespace TarelBarcode::UI::Views
