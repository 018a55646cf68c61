#pragma once

#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/properties/PickerPopup.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

// The object properties panel: every field is bound to one property of the panel's view model,
// which must outlive the view. The main view puts it into its properties column as
// "PropertiesPanel" and calls FocusFirstField on F4. Its fields carry object names ("NameBox",
// "TextTabs", "SymbologyPicker", ...) by which tests find them.
class PropertiesView : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesView(ViewModels::PropertiesViewModel& model, QWidget* parent = nullptr);

    ViewModels::PropertiesViewModel& Model() const { return vm_; }
    // The value box of a text (its tab brought forward), else the name box; its text selected.
    void FocusFirstField();

    // Puts the token at the value box's selection, caret after it.
    void InsertSpecialCharacter(const ViewModels::SpecialCharacter& character);

private:
    void BuildStyles();
    QWidget* BuildObjectList();
    void BuildGeneral(QVBoxLayout* list);
    void BuildPosition(QVBoxLayout* list);
    void BuildBarcode(QVBoxLayout* list);
    QWidget* BuildTextTabs();
    QWidget* BuildFontTab();
    QWidget* BuildStyleTab();
    QWidget* BuildPositionTab();
    QWidget* BuildGeneralTab();
    void BuildSymbologyPicker();
    void BuildDataPicker();
    void BuildSpecialCharMenu();

    ViewModels::PropertiesViewModel& vm_;
    QLineEdit* nameBox_ = nullptr;
    QPushButton* symbologyButton_ = nullptr;
    PickerPopup* symbologyPicker_ = nullptr;
    QPushButton* dataButton_ = nullptr;
    PickerPopup* dataPicker_ = nullptr;
    QPlainTextEdit* textValueBox_ = nullptr;
    QPushButton* specialCharButton_ = nullptr;
    QMenu* specialCharMenu_ = nullptr;
    QLineEdit* textNameBox_ = nullptr;
    QTabWidget* textTabs_ = nullptr;
};

}  // namespace TarelBarcode::UI::Views
