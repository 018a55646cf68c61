#pragma once

#include <QWidget>

class QTabWidget;
class QComboBox;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

class DialogLayer;
class LanguageSwitch;
class ShellModel;

// The main view of both hosts: the ribbon frame with its tabs and language switch, the design
// area (a stand-in until the design surface exists) and the dialog layer over everything.
class MainView : public QWidget {
    Q_OBJECT
public:
    explicit MainView(ShellModel& model, QWidget* parent = nullptr);

    ShellModel& Model() const { return model_; }
    DialogLayer* Layer() const { return layer_; }
    QTabWidget* Ribbon() const { return ribbon_; }
    QComboBox* SkinChooser() const { return skins_; }
    LanguageSwitch* Languages() const { return languages_; }
    // Replaces the design area's content; the view takes ownership.
    void SetDesignArea(QWidget* area);

private:
    QWidget* BuildFileTab();
    QWidget* BuildViewTab();
    QWidget* BuildHelpTab();
    void RefreshSkinNames();

    ShellModel& model_;
    QTabWidget* ribbon_ = nullptr;
    QComboBox* skins_ = nullptr;
    LanguageSwitch* languages_ = nullptr;
    QVBoxLayout* designArea_ = nullptr;
    DialogLayer* layer_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
