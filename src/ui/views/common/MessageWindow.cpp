#include "ui/views/common/MessageWindow.h"

#include "ui/assets/Icons.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Views {

MessageWindow::MessageWindow(QWidget* owner) : ScreenWindow(new QWidget, {Assets::IconKey::IconBarcode, {}}, owner)
{
    setFixedWidth(Width);
    setSizeGripEnabled(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto* root = new QVBoxLayout(&Content());
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    message_ = new QLabel;
    message_->setWordWrap(true);
    message_->setContentsMargins(22, 20, 22, 20);
    message_->setFixedWidth(Width);
    message_->setTextFormat(Qt::PlainText);
    root->addWidget(message_);
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("MessageButtons"));
    Styles::SetStyleClasses(bar, QStringLiteral("buttonBar"));
    bar_ = new QHBoxLayout(bar);
    bar_->setContentsMargins(16, 10, 16, 10);
    bar_->setSpacing(8);
    bar_->addStretch();
    root->addWidget(bar);
    // Escape presses the last button, Enter the first, or the button the keys are on.
    ScreenKeys::On(
        &Content(),
        [this] {
            if (buttons_.isEmpty())
                reject();
            else
                buttons_.last()->click();
        },
        [this] {
            if (!buttons_.isEmpty()) buttons_.first()->click();
        })
        ->Watch(this);
}

void MessageWindow::SetContent(const QString& title, const QString& text, const QStringList& buttons)
{
    setWindowTitle(title);
    message_->setText(text);
    for (int i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(buttons[i]);
        button->setMinimumWidth(90);
        // Enter belongs to the first button, whichever has the focus.
        button->setAutoDefault(false);
        button->setDefault(i == 0);
        Controls::ButtonIcon::SetForText(button, buttons[i]);
        if (i == 0) Styles::AddStyleClass(button, QStringLiteral("accent"));
        connect(button, &QPushButton::clicked, this, [this, i] {
            result_ = i;
            accept();
        });
        bar_->addWidget(button);
        buttons_ << button;
    }
    if (!buttons_.isEmpty()) buttons_.first()->setFocus();
}

QCoro::Task<int> MessageWindow::ShowAsync(QWidget* owner, QString title, QString text, QStringList buttons)
{
    QPointer<MessageWindow> box = new MessageWindow(owner);
    box->SetContent(title, text, buttons);
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    if (!box) co_return -1;
    const int result = box->Result();
    box->deleteLater();
    co_return result;
}

}  // namespace TarelBarcode::UI::Views
