#include "ui/views/data/PasswordPromptWindow.h"

#include "app/localization/Texts.h"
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
    Message = new QLabel(PromptText(binding));
    Message->setObjectName(QStringLiteral("Message"));
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);
    Message->setFixedWidth(380);
    Message->setStyleSheet(QStringLiteral("font-size: 12.5px;"));
    root->addWidget(Message);
    PasswordBox = new QLineEdit;
    PasswordBox->setObjectName(QStringLiteral("PasswordBox"));
    PasswordBox->setEchoMode(QLineEdit::Password);
    PasswordBox->setMinimumWidth(260);
    root->addWidget(PasswordBox);
    RememberBox = new QCheckBox(texts[QStringLiteral("DataRememberPassword")]);
    RememberBox->setObjectName(QStringLiteral("RememberBox"));
    RememberBox->setChecked(true);
    root->addWidget(RememberBox);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    CancelButton = new QPushButton(texts[QStringLiteral("Cancel")]);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OkButton = new QPushButton(texts[QStringLiteral("Accept")]);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    Controls::ButtonIcon::Set(CancelButton, IconKey::IconCancel);
    Controls::ButtonIcon::Set(OkButton, IconKey::IconCheck);
    Styles::AddStyleClass(OkButton, QStringLiteral("accent"));
    for (QPushButton* b : {CancelButton, OkButton}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    CancelButton->setAutoDefault(false);
    OkButton->setDefault(true);
    root->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &DataPasswordWindow::Accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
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
    QDialog::showEvent(event);
    PasswordBox->setFocus();
}

std::optional<Data::PasswordAnswer> DataPasswordWindow::Answer() const
{
    if (!accepted_ || PasswordBox->text().isEmpty()) return std::nullopt;
    return Data::PasswordAnswer{PasswordBox->text(), RememberBox->isChecked()};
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
