#pragma once

#include "ui/viewmodels/about/AboutViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

// The about box's content: the product panel on the left, four tabs and the footer on the right.
// It keeps a fixed look of its own that does not follow the skin.
class AboutView : public QWidget {
    Q_OBJECT
public:
    explicit AboutView(ViewModels::AboutServices parts = {}, QWidget* parent = nullptr);
    ~AboutView() override;

    ViewModels::AboutViewModel& Model() { return *model_; }
    // The main view model the box shows, or none; see AboutViewModel::SetContext.
    void SetContext(ViewModels::MainViewModel* main);

    // Reached by name in tests and by the host.
    QLabel* VersionLine = nullptr;
    QLabel* CodeSample = nullptr;
    QLabel* CodeStatus = nullptr;
    QLabel* CopyrightLine = nullptr;
    QTabWidget* Tabs = nullptr;
    QPushButton* CheckUpdatesButton = nullptr;
    QPushButton* UpdatesLink = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QWidget* UpdatePanel = nullptr;
    QProgressBar* UpdateProgress = nullptr;
    QLabel* UpdateStatus = nullptr;
    QPushButton* NotesButton = nullptr;
    QPushButton* InstallButton = nullptr;
    QWidget* SystemRows = nullptr;

signals:
    void CloseRequested();

private:
    QWidget* BuildLeftPanel();
    QWidget* BuildProductTab();
    QWidget* BuildFeaturesTab();
    QWidget* BuildMakerTab();
    QWidget* BuildSystemTab();
    QWidget* BuildFooter();
    void ShowRows();
    void FollowUpdate();

    std::unique_ptr<ViewModels::AboutViewModel> model_;
    QVBoxLayout* rowsLayout_ = nullptr;
};

// The desktop host's modal window around the view: 820 by 560, fixed, Enter and Escape close it.
class AboutWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit AboutWindow(ViewModels::AboutServices parts = DesktopServices(), QWidget* parent = nullptr);
    AboutView& View() const { return static_cast<AboutView&>(Content()); }

    // The parts a real window uses: links through the desktop, copies to the clipboard, and the
    // program's exit after the installer started.
    static ViewModels::AboutServices DesktopServices();
};

}  // namespace TarelBarcode::UI::Views
