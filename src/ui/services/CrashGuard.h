#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace TarelBarcode::UI::Services {

struct ErrorDialogContent {
    QString Heading;
    QString Body;
    std::optional<QString> Detail;
};

// The in-app error dialog, provided by the window layer.
class IErrorDialogs {
public:
    virtual ~IErrorDialogs() = default;
    // Shows the dialog modelessly over the active window (or the visible main window) and calls
    // closed once it is gone; false, without calling closed, when there is no such window.
    virtual bool Show(const ErrorDialogContent& content, std::function<void()> closed) = 0;
};

// The box shown when the process is about to end. It must not need this process's event loop.
class IFatalErrorBox {
public:
    virtual ~IFatalErrorBox() = default;
    // Blocks until the user has dismissed the box (or it could not be shown).
    virtual void Show(const QString& title, const QString& text) = 0;
};

// Runs a helper program (by default this program) as `program --fatal-error-box title text` and
// waits for it; the helper shows the box with FatalErrorBoxRequest::FromArguments.
class HelperFatalErrorBox : public IFatalErrorBox {
public:
    explicit HelperFatalErrorBox(QString program);
    void Show(const QString& title, const QString& text) override;

private:
    QString program_;
};

// What the helper process shows; none when its arguments don't ask for the box.
struct FatalErrorBoxRequest {
    static constexpr const char* Flag = "--fatal-error-box";
    QString Title;
    QString Text;
    static std::optional<FatalErrorBoxRequest> FromArguments(const QStringList& arguments);
};

// The process-wide catcher of failures no other code handles: the error log, the run marker
// and the error dialogs. Every member may be used from any thread unless it says otherwise.
class CrashGuard {
public:
    // The folder of "errores.log", "errores.anterior.log" and "sesion.abierta": "TarelBarcode" in
    // the user's configuration folder unless set before first use.
    static void SetFolder(const QString& folder);
    static QString Folder();
    static QString LogPath();
    static QString PreviousLogPath();
    static QString MarkerPath();

    // Once per process: a terminate handler that logs "Error fatal" and shows the fatal box.
    static void InstallProcessHandlers();
    // On the user-interface thread after the language is chosen. Under the desktop lifetime it also
    // handles the run marker (deleted when the application quits) and shows dialogs.
    static void Install(bool desktopLifetime, std::shared_ptr<IErrorDialogs> dialogs = nullptr,
                        std::shared_ptr<IFatalErrorBox> fatalBox = nullptr);

    // Appends one entry; failures to write are dropped.
    static void Log(const QString& area, std::exception_ptr error = nullptr,
                    const std::optional<QString>& detail = std::nullopt);
    static void OnFatalException(std::exception_ptr error, bool terminating);

    // Runs one delivery of the event loop; a failure that escapes it is logged as "Interfaz",
    // shown, and the loop goes on (GuardedApplication uses it).
    static bool Deliver(const std::function<bool()>& deliver);
    // Shows the unexpected-error dialog for a failure already logged. User-interface thread.
    static void Show(std::exception_ptr error);
    // At most once per process, when the previous run ended abnormally. User-interface thread.
    static void ShowPreviousCrashNotice();

    static bool PreviousRunCrashed();
    static bool MarkerOwnerIsRunning();
    static void DeleteMarker();

    // The text of a failure for the log: type, message and nested failures.
    static QString Describe(std::exception_ptr error);
    // Forgets what Install set (tests).
    static void ResetForTesting();
};

// The application class with every event delivery guarded: GuardedApplication<QApplication>.
template <class Application>
class GuardedApplication : public Application {
public:
    using Application::Application;
    bool notify(QObject* receiver, QEvent* event) override
    {
        return CrashGuard::Deliver([&] { return Application::notify(receiver, event); });
    }
};

}  // namespace TarelBarcode::UI::Services
