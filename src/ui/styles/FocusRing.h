#pragma once

#include <QWidget>

namespace TarelBarcode::UI::Styles {

// The ring that shows which button has the keys, in the skin's focus colour: a child drawn over
// the button (or over a tab strip's current tab) instead of as its border, so that the keys never
// change a button's size. A click that gives a button the focus shows no ring; Tab and the program
// do. One ring for the whole program, moved with the focus. A control whose colours ignore the
// skin gives its ring's colour in its "focusRingColour" property.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // From now on the ring follows the focus; more calls change nothing.
    static void Follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing();
    friend class FocusRingKeeper;
};

}  // namespace TarelBarcode::UI::Styles
