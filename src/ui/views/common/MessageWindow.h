#pragma once

#include "ui/views/common/ScreenWindow.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

class QLabel;
class QHBoxLayout;
class QPushButton;

namespace TarelBarcode::UI::Views {

// The message and question box of the desktop host: a title, a wrapped text and a row of
// buttons. Enter presses the first button and Escape the last; closing it otherwise gives −1.
class MessageWindow : public ScreenWindow {
    Q_OBJECT
public:
    static constexpr int Width = 440;

    // Opens the box window-modal over the owner (no nested event loop) and gives the index of the
    // pressed button, or −1.
    static QCoro::Task<int> ShowAsync(QWidget* owner, QString title, QString text, QStringList buttons);

    explicit MessageWindow(QWidget* owner);
    void SetContent(const QString& title, const QString& text, const QStringList& buttons);
    int Result() const { return result_; }
    QList<QPushButton*> Buttons() const { return buttons_; }

private:
    QLabel* message_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
    QList<QPushButton*> buttons_;
    int result_ = -1;
};

}  // namespace TarelBarcode::UI::Views
