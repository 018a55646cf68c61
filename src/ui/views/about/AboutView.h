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
    QPushButton* checkUpdatesButton_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QWidget* updatePanel_ = nullptr;
    QProgressBar* updateProgress_ = nullptr;
    QLabel* updateStatus_ = nullptr;
    QPushButton* notesButton_ = nullptr;
    QPushButton* installButton_ = nullptr;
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
