#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace TarelBarcode::Core {
class TextObject;
}

namespace TarelBarcode::UI::Controls {
class CodePanelView;
class DesignSurface;
}  // namespace TarelBarcode::UI::Controls

namespace TarelBarcode::UI::ViewModels {
class MainViewModel;
class ICodeSavePicker;
}  // namespace TarelBarcode::UI::ViewModels

namespace TarelBarcode::UI::Views {

class BackstageView;
class DialogLayer;
class LanguageSwitch;
class PropertiesView;
class Ribbon;
class ShellModel;
class StatusBarView;

// The whole main screen of both hosts: the ribbon, the left column (tools, new variables, the
// label's variables), the design surface with its inline text editor, the properties column, the
// code panel, the status bar, the backstage over all of it and the dialog layer on top. It forwards
// the surface's events to the main view model and the view model's requests to the surface, keeps
// the compact flag in step with its size and maps the screen's keyboard shortcuts.
class MainView : public QWidget {
    Q_OBJECT
public:
    // The shell's model makes it (ShellModel::CreateMainView) over the main view model behind it.
    MainView(ShellModel& model, ViewModels::MainViewModel& vm, QWidget* parent = nullptr);
    ~MainView() override;

    ShellModel& Model() const { return model_; }
    ViewModels::MainViewModel& ViewModel() const { return vm_; }
    // The layer the single-view host shows its screens and questions in.
    DialogLayer* Layer() const { return layer_; }
    // Kept for the properties window's tests, which select on it.
    Controls::DesignSurface* Surface() const { return surface_; }
    // The properties panel's widget in its column; the view takes ownership and drops the one before.
    // A stand-in is any widget; the real panel takes F4 to its first field.
    void SetPropertiesPanel(QWidget* panel);
    void SetPropertiesPanel(PropertiesView* panel);
    // The backstage's print page; the backstage takes ownership and drops the one before.
    void SetPrintPage(QWidget* page);

    void BeginInlineEdit(Core::TextObject* text);
    void EndInlineEdit(bool commit);
    Core::TextObject* EditedText() const { return editedText_; }
    // The unit menu of the rulers, built afresh for the current unit; the caller may show it.
    QMenu* BuildRulerUnitMenu();
    void ShowRulerUnitMenu();
    // F4 and the surface menu's Properties: the first field of the properties panel.
    void FocusProperties();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildWorkArea();
    QWidget* BuildLeftColumn();
    QWidget* BuildDesignArea();
    QWidget* BuildPropertiesColumn();
    void BuildSurfaceMenu();
    void WireSurface();
    void BuildShortcuts();
    void HoldPaintsWhileLanguageChanges();
    // Whether an editing key reached its action from a text box that must keep the label as it is.
    bool EditingKeyLeftAlone(QAction* action) const;
    // Every key of the window is off while the dialog layer holds a frame or a question, and back
    // once the layer is empty; the window's Print key is off while the print page shows.
    void FollowLayer();
    void LayOverlays();

    ShellModel& model_;
    ViewModels::MainViewModel& vm_;
    Views::Ribbon* ribbon_ = nullptr;
    BackstageView* backstage_ = nullptr;
    DialogLayer* layer_ = nullptr;
    QWidget* grid_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QWidget* propertiesColumn_ = nullptr;
    QVBoxLayout* propertiesSlot_ = nullptr;
    QWidget* propertiesPanel_ = nullptr;
    PropertiesView* propertiesView_ = nullptr;  // the panel when it is the real one
    Controls::DesignSurface* surface_ = nullptr;
    Controls::CodePanelView* codePanel_ = nullptr;
    std::unique_ptr<ViewModels::ICodeSavePicker> savePicker_;
    QLineEdit* inlineEditor_ = nullptr;
    QMenu* surfaceMenu_ = nullptr;
    Core::TextObject* editedText_ = nullptr;
    bool focusedOnce_ = false;
    // The actions whose keys hold in the whole window, off while the dialog layer covers.
    QList<QPointer<QAction>> windowKeys_;
    QAction* undoKeys_ = nullptr;
    QAction* redoKeys_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
