#pragma once

#include "core/model/DataSourceBinding.h"
#include "data/access/DataAccess.h"
#include "ui/services/AppSkin.h"
#include "ui/services/UserManual.h"
#include "ui/viewmodels/common/IDialogs.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QCloseEvent;
class QDialog;

namespace TarelBarcode::UI::ViewModels {
class CodePanelViewModel;
class MainViewModel;
class PrintingViewModel;
class PropertiesViewModel;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

class MainView;

using ViewModels::SaveChoice;

// A whole screen as the hosts show it: the desktop in a modal window of its own, the single view
// in a full-size frame on its dialog layer. Both hold the same view over the same view model.
struct ScreenRequest {
    QString Title;  // the frame's; the window sets its own
    std::function<QWidget*()> CreateView;
    std::function<QDialog*(QWidget* owner)> CreateWindow;
    // The desktop window's owner: the host's window unless another screen asked for this one.
    QWidget* Owner = nullptr;
    // Connects the screen's own request to close to the action that closes its frame; none: only
    // the frame's back arrow closes it.
    std::function<void(QWidget* view, std::function<void()> close)> CloseOn;
    // What the view reads (its view model); released once the view or window is gone.
    std::shared_ptr<void> Keep;
};

// The desktop way: the screen's window, window-modal over its owner (application-modal without
// one), until it finishes. The window goes after the current event.
QCoro::Task<> ShowScreenWindowAsync(ScreenRequest screen);
// The about box as a screen of either host, over the main view model it describes (or none).
ScreenRequest AboutScreenOver(ViewModels::MainViewModel* main);

// The questions, messages, prompts and screens the hosts show themselves (desktop: windows over the
// main window; single view: cards and frames on the dialog layer). Every host implements every call.
class ShellDialogs {
public:
    virtual ~ShellDialogs() = default;

    // Index of the pressed button counted from 0, or −1 when the question was closed without one.
    virtual QCoro::Task<int> AskAsync(QString title, QString text, QStringList buttons) = 0;
    // The database password prompt for the binding; none when cancelled.
    virtual QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding binding) = 0;
    // The user guide, opened over the host's window.
    virtual QCoro::Task<> OpenManualAsync() = 0;
    // Completes when the screen has closed, however it was closed.
    virtual QCoro::Task<> ShowScreenAsync(ScreenRequest screen) = 0;

    QCoro::Task<SaveChoice> AskSaveChangesAsync(QString documentName);
    QCoro::Task<ViewModels::QuitChoice> AskQuitWhilePrintingAsync(QString printerName);
    // True only for the first answer.
    QCoro::Task<bool> ConfirmAsync(QString title, QString text, QString yesText, QString noText);
    QCoro::Task<> ShowMessageAsync(QString title, QString text);

    // What opens the user guide: the desktop's default applications unless one is set (tests).
    void SetSystemShell(std::shared_ptr<Services::ISystemShell> shell) { systemShell_ = std::move(shell); }
    Services::ISystemShell& SystemShell();

private:
    std::shared_ptr<Services::ISystemShell> systemShell_;
};

// The panels of the main window as its views need them: the view models behind the main view
// model's code and properties panels, where the shell made them, and its printing part.
struct MainWindowPanels {
    ViewModels::CodePanelViewModel* Code = nullptr;  // none: the code row shows nothing
    // none: the column keeps its stand-in and the ribbon has no font group to follow
    ViewModels::PropertiesViewModel* Properties = nullptr;
    // What the backstage's print page follows; none: the page keeps its stand-in.
    ViewModels::PrintingViewModel* Printing = nullptr;
};

// What the shell needs of the main view model, and no more: its title, whether it has unsaved
// changes, the discard question, opening the start-up file, the update offer, the language and
// skin choices, the requests it raises for the host, and the main view, panels and about box over it.
class ShellModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString WindowTitle() const = 0;
    virtual bool IsDirty() const = 0;
    virtual void SetDialogs(ShellDialogs* dialogs) = 0;
    // Asks to save unsaved changes; true when the document may go.
    virtual QCoro::Task<bool> ConfirmDiscardAsync() = 0;
    // A job is on its way to a printer: quitting asks first.
    virtual bool IsPrinting() const = 0;
    // Asks about a job on its way, then to save; true when the run may end.
    virtual QCoro::Task<bool> ConfirmQuitAsync() = 0;
    // The run ends without a question (a signal, the session's end): jobs on their way stop as
    // Cancel stops them, within that time, and keep their counters in their labels' files.
    virtual void EndJobs(std::chrono::milliseconds within) = 0;
    virtual QCoro::Task<> OpenFileAsync(QString path) = 0;
    // A file handed over by the platform: a name and its bytes, read like any file from outside.
    virtual QCoro::Task<> OpenBytesAsync(QString name, QByteArray content) = 0;
    virtual QCoro::Task<> OfferUpdateAsync() = 0;
    // "es" or "en".
    virtual void UseLanguage(const QString& code) = 0;
    virtual Services::AppSkin SelectedSkin() const = 0;
    virtual void SetSelectedSkin(Services::AppSkin skin) = 0;
    // The main view over the open label, for the host to hold; the parent owns it.
    virtual MainView* CreateMainView(QWidget* parent) = 0;
    virtual MainWindowPanels Panels() const = 0;
    // The about box, showing the open label's context.
    virtual ScreenRequest AboutScreen() = 0;
    // The window that holds the view, for the file dialogs and the screens; hosts call it once.
    virtual void SetHostWindow(QWidget* window) = 0;

    void OpenAbout() { emit AboutWindowRequested(); }
    void OpenManual() { emit ManualRequested(); }
    void Exit() { emit ExitRequested(); }

signals:
    void WindowTitleChanged();
    void AboutWindowRequested();
    void ManualRequested();
    void ExitRequested();
};

// A host window's close while the label has unsaved changes: the close is refused at once, the
// discard question asked without a nested loop, and the window closed again once the user agrees.
class CloseQuestion {
public:
    // From the window's closeEvent; the window and the model must outlive the question.
    void OnClose(QCloseEvent* event, QWidget& window, ShellModel& model);
    bool Confirmed() const { return confirmed_; }

private:
    QCoro::Task<> AskAsync(QWidget& window, ShellModel& model);

    bool confirmed_ = false;
    bool asking_ = false;
};

}  // namespace TarelBarcode::UI::Views
