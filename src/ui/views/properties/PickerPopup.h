#pragma once

#include <QFrame>

class QLineEdit;
class QListWidget;

namespace TarelBarcode::UI::Views {

class PropertiesView;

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

}  // namespace TarelBarcode::UI::Views
