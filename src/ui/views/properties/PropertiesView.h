#pragma once

#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

// A search box over a list that drops down below its button; the properties view's pickers.
class PickerPopup : public QFrame {
    Q_OBJECT
public:
    explicit PickerPopup(QWidget* owner);
    // Below the owner, aligned with its left edge, and moved to stay on the owner's screen.
    void Open();
    // The row the arrow keys have moved to, or -1 while none is.
    int HighlightedRow() const;

signals:
    void Opened();
    // Enter in the search box or the list.
    void EnterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The properties view fills and names the search box and the list.
    friend class PropertiesView;
    QLineEdit* Search() const { return search_; }
    QListWidget* List() const { return list_; }
    void MoveHighlight(int direction);

    QWidget* owner_;
    QLineEdit* search_;
    QListWidget* list_;
};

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
    void BuildImage(QVBoxLayout* list);
    void BuildShape(QVBoxLayout* list);
    void BuildLine(QVBoxLayout* list);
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
