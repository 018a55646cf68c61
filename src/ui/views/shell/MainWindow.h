#pragma once

#include "ui/views/shell/ShellModel.h"

#include <QMainWindow>

#include <optional>

namespace TarelBarcode::UI::Views {

class MainView;

// The desktop host's window: the main view over the model, the opening sequence (start-up
// file, then the update offer), the closing protocol and the host's questions as message boxes.
class MainWindow : public QMainWindow, public ShellDialogs {
    Q_OBJECT
public:
    static constexpr QSize DefaultSize{1280, 760};
    static constexpr QSize MinimumSize{900, 560};

    // The window owns the model.
    explicit MainWindow(std::unique_ptr<ShellModel> model, QWidget* parent = nullptr);
    ~MainWindow() override;

    ShellModel& Model() const { return *model_; }
    MainView* View() const { return view_; }
    void SetStartupPath(std::optional<QString> path) { startupPath_ = std::move(path); }
    const std::optional<QString>& StartupPath() const { return startupPath_; }
    bool CloseConfirmed() const { return closeQuestion_.Confirmed(); }

    QCoro::Task<int> AskAsync(QString title, QString text, QStringList buttons) override;
    // The password window, modal to this window.
    QCoro::Task<std::optional<Data::PasswordAnswer>> AskDataPasswordAsync(Core::DataSourceBinding binding) override;
    QCoro::Task<> OpenManualAsync() override;
    QCoro::Task<> ShowScreenAsync(ScreenRequest screen) override;

    // The about box over this window, showing the open label's context.
    void OpenAbout();
    // Keeps the minimum size within the screen's working area, and a normal window inside it.
    void FitToScreen();

signals:
    void Opened();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<> OpeningSequence();
    QCoro::Task<> ShowMissingStartupFile();

    std::unique_ptr<ShellModel> model_;
    MainView* view_ = nullptr;
    std::optional<QString> startupPath_;
    bool opened_ = false;
    CloseQuestion closeQuestion_;
    bool closing_ = false;
};

}  // namespace TarelBarcode::UI::Views
