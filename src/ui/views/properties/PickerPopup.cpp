#include "ui/views/properties/PickerPopup.h"

#include "ui/views/common/FormRows.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

PickerPopup::PickerPopup(QWidget* owner) : QFrame(owner, Qt::Popup), owner_(owner)
{
    setObjectName(QStringLiteral("PickerPopup"));
    setFrameShape(QFrame::StyledPanel);
    QVBoxLayout* stack = Form::Column(this, 6, {6, 6, 6, 6});
    search_ = new QLineEdit;
    list_ = new QListWidget;
    list_->setMaximumHeight(380);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    stack->addWidget(search_);
    stack->addWidget(list_);
    setFixedWidth(290);
    search_->installEventFilter(this);
    list_->installEventFilter(this);
}

void PickerPopup::Open()
{
    adjustSize();
    const QPoint below = owner_->mapToGlobal(QPoint(0, owner_->height()));
    QRect place(below, size());
    // Inside the owner's window when it has the room (the single view is smaller than the screen),
    // else on the owner's screen: shifted left at the right edge, above the owner when there is no
    // room below.
    if (const QScreen* screen = owner_->screen()) {
        QRect work = screen->availableGeometry();
        const QRect window = owner_->window()->geometry() & work;
        if (window.width() >= place.width() && window.height() >= place.height()) work = window;
        if (place.bottom() > work.bottom()) {
            const int above = owner_->mapToGlobal(QPoint(0, 0)).y() - place.height();
            place.moveTop(above >= work.top() ? above : work.bottom() - place.height() + 1);
        }
        if (place.right() > work.right()) place.moveRight(work.right());
        if (place.left() < work.left()) place.moveLeft(work.left());
        if (place.top() < work.top()) place.moveTop(work.top());
    }
    setGeometry(place);
    show();
    emit Opened();
    // Once the popup has taken its place on screen.
    QTimer::singleShot(0, search_, [this] { search_->setFocus(Qt::PopupFocusReason); });
}

int PickerPopup::HighlightedRow() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

void PickerPopup::MoveHighlight(int direction)
{
    const int count = list_->count();
    int row = HighlightedRow();
    if (row < 0) row = direction > 0 ? -1 : count;
    // Caption rows are passed over: they can't be picked.
    for (row += direction; row >= 0 && row < count; row += direction) {
        QListWidgetItem* item = list_->item(row);
        if (item->data(Qt::UserRole).toBool()) continue;
        list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        list_->scrollToItem(item);
        return;
    }
}

bool PickerPopup::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == search_ || watched == list_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit EnterPressed();
            return true;
        }
        // The typing stays in the search box while the arrows move through the list.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            MoveHighlight(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace TarelBarcode::UI::Views
