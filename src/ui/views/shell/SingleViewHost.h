#pragma once

#include "ui/views/shell/ShellModel.h"

#include <QWidget>

#include <memory>

namespace TarelBarcode::UI::Views {

class DialogLayer;
class MainView;

// The dialog service of the single view: every question and screen is a frame on the main
// view's dialog layer, never a window. Enter and Escape choose nothing in its questions.
class SingleViewDialogs : public ShellDialogs {
public:
    // Attaches the service to the view: it becomes the model's dialogs, answers the about and
    // manual requests, and starts the update offer on the view's first showing.
    static std::unique_ptr<SingleViewDialogs> Attach(MainView& view);

    QCoro::Task<int> AskAsync(QString title, QString text, QStringList buttons) override;
    QCoro::Task<int> AskAsync(QString title, QWidget* body, QStringList buttons);
    // For now the password window, modal to the view's window.
    QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding binding) override;
    QCoro::Task<> OpenManualAsync() override;
    // The screen's view in a full-size frame titled as the request says; the view goes when the
    // frame closes, before its model.
    QCoro::Task<> ShowScreenAsync(ScreenRequest screen) override;

    MainView& View() const { return view_; }
    DialogLayer& Layer() const;
    bool Started() const { return started_; }
    // The first showing of the view, once: the files handed over so far, then every later
    // hand-over, then the update offer.
    QCoro::Task<> OnLoaded();
    // Opens the queued hand-overs one by one, each after its own question about unsaved changes;
    // an entry whose question is refused is dropped.
    static QCoro::Task<> OpenIncomingAsync(ShellModel& model);

private:
    explicit SingleViewDialogs(MainView& view) : view_(view) {}

    MainView& view_;
    bool started_ = false;
};

// The plain window of the single-view host: the main view and nothing else. Closing it asks to
// save unsaved changes first, as the exit command does, which then ends the application with code 0.
class SingleViewWindow : public QWidget {
    Q_OBJECT
public:
    SingleViewWindow(std::unique_ptr<ShellModel> model, bool tablet, QWidget* parent = nullptr);
    ~SingleViewWindow() override;

    static QSize SizeFor(bool tablet) { return tablet ? QSize(1280, 800) : QSize(1100, 720); }
    // Shows the window at its size where the working area holds it with its frame, else maximized,
    // as the desktop host's main window opens.
    void ShowInWorkingArea();
    MainView* View() const { return view_; }
    SingleViewDialogs* Dialogs() const { return dialogs_.get(); }
    ShellModel& Model() const { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<> ExitAsync();
    void MaximizeIfFrameOff();

    std::unique_ptr<ShellModel> model_;
    MainView* view_ = nullptr;
    std::unique_ptr<SingleViewDialogs> dialogs_;
    CloseQuestion closeQuestion_;
};

}  // namespace TarelBarcode::UI::Views
