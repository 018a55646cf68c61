#pragma once

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>

namespace TarelBarcode::UI::Views {

// A choice whose list pops up inside its window: a list taller than the room is cut to it and
// scrolls, and it is moved in from the window's edges, so no entry lies beyond the window.
class InWindowComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QComboBox::showPopup();
        QWidget* popup = view() ? view()->window() : nullptr;
        if (!popup || popup == window()) return;
        const QRect room = window()->geometry();
        QRect placed = popup->geometry();
        placed.setHeight(std::min(placed.height(), room.height()));
        placed.setWidth(std::min(placed.width(), room.width()));
        placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
        placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
        if (placed != popup->geometry()) popup->setGeometry(placed);
    }
};

}  // namespace TarelBarcode::UI::Views
