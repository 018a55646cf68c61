#pragma once

#include <QFrame>

#include <functional>

class QToolButton;

namespace TarelBarcode::UI::Views {

// Shows the interface language and switches it with one click. The checked state is always the
// text service's language, so every switch on screen shows the same; a click only asks.
class LanguageSwitch : public QFrame {
    Q_OBJECT
public:
    // `use` is called with "es" or "en".
    explicit LanguageSwitch(std::function<void(const QString&)> use, QWidget* parent = nullptr);

private:
    void Sync();

    std::function<void(const QString&)> use_;
    QToolButton* spanish_;
    QToolButton* english_;
};

}  // namespace TarelBarcode::UI::Views
