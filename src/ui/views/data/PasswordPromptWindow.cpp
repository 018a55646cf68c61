#include "ui/views/data/PasswordPromptWindow.h"

#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Views {

using Assets::IconKey;
using Localization::Texts;

QString DataPasswordWindow::PromptText(const Core::DataSourceBinding& binding)
{
    const Core::DataConnection connection = binding.Connection.value_or(Core::DataConnection{});
    const QString place = connection.Server ? *connection.Server : connection.Dsn.value_or(QString());
    return Texts::Current().Format(QStringLiteral("DataPasswordPrompt"), connection.User.value_or(QString()), place);
}

DataPasswordWindow::DataPasswordWindow(const Core::DataSourceBinding& binding, QWidget* owner)
    : ScreenWindow(new QWidget, {IconKey::IconDatabase, {}}, owner)
{
    const Texts& texts = Texts::Current();
    setWindowTitle(texts[QStringLiteral("DataPasswordTitle")]);
    setFixedWidth(420);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QWidget& view = Content();
    view.setObjectName(QStringLiteral("DataPasswordView"));
    auto* root = new QVBoxLayout(&view);
    root->setContentsMargins(20, 16, 20, 16);
    root->setSpacing(8);
    auto* message = new QLabel(PromptText(binding));
    message->setObjectName(QStringLiteral("Message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFixedWidth(380);
    Styles::SetStyleClasses(message, QStringLiteral("message"));
    root->addWidget(message);
    passwordBox_ = new QLineEdit;
    passwordBox_->setObjectName(QStringLiteral("PasswordBox"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    passwordBox_->setMinimumWidth(260);
    root->addWidget(passwordBox_);
    rememberBox_ = new QCheckBox(texts[QStringLiteral("DataRememberPassword")]);
    rememberBox_->setObjectName(QStringLiteral("RememberBox"));
    rememberBox_->setChecked(true);
    root->addWidget(rememberBox_);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    auto* cancelButton = new QPushButton(texts[QStringLiteral("Cancel")]);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* okButton = new QPushButton(texts[QStringLiteral("Accept")]);
    okButton->setObjectName(QStringLiteral("OkButton"));
    Controls::ButtonIcon::Set(cancelButton, IconKey::IconCancel);
    Controls::ButtonIcon::Set(okButton, IconKey::IconCheck);
    Styles::AddStyleClass(okButton, QStringLiteral("accent"));
    for (QPushButton* b : {cancelButton, okButton}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    cancelButton->setAutoDefault(false);
    okButton->setDefault(true);
    root->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &DataPasswordWindow::Accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ScreenKeys::On(
        &view, [this] { reject(); }, [this] { Accept(); })
        ->Watch(this);
}

void DataPasswordWindow::Accept()
{
    accepted_ = true;
    accept();
}

void DataPasswordWindow::showEvent(QShowEvent* event)
{
    ScreenWindow::showEvent(event);
    passwordBox_->setFocus();
}

std::optional<Data::PasswordAnswer> DataPasswordWindow::Answer() const
{
    if (!accepted_ || passwordBox_->text().isEmpty()) return std::nullopt;
    return Data::PasswordAnswer{passwordBox_->text(), rememberBox_->isChecked()};
}

QCoro::Task<std::optional<Data::PasswordAnswer>> DataPasswordWindow::AskAsync(QWidget* owner,
                                                                              Core::DataSourceBinding binding)
{
    QPointer<DataPasswordWindow> window = new DataPasswordWindow(binding, owner);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    window->open();
    co_await qCoro(window.data(), &QDialog::finished);
    if (!window) co_return std::nullopt;
    std::optional<Data::PasswordAnswer> answer = window->Answer();
    window->deleteLater();
    co_return answer;
}

}  // namespace TarelBarcode::UI::Views
