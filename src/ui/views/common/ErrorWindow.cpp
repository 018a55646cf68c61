#include "ui/views/common/ErrorWindow.h"

#include "app/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/viewmodels/common/Command.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace TarelBarcode::UI::Views {

using Localization::Texts;
using Services::CrashGuard;

namespace {

QLabel* TextBlock(const QString& text, bool selectable)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

ErrorWindow::ErrorWindow(const Services::ErrorDialogContent& content, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ErrorWindow"));
    setWindowTitle(Texts::Current()[QStringLiteral("ErrorTitle")]);
    setFixedWidth(Width);
    setSizeGripEnabled(false);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    Heading = TextBlock(content.Heading, false);
    Heading->setObjectName(QStringLiteral("ErrorHeading"));
    QFont headingFont = Heading->font();
    headingFont.setPixelSize(15);
    headingFont.setWeight(QFont::DemiBold);
    Heading->setFont(headingFont);
    Heading->setFixedWidth(Width - 40);
    stack->addWidget(Heading);

    Body = TextBlock(content.Body, true);
    Body->setObjectName(QStringLiteral("ErrorBody"));
    Body->setFixedWidth(Width - 40);
    stack->addWidget(Body);

    if (content.Detail) {
        Detail = TextBlock(*content.Detail, true);
        Detail->setObjectName(QStringLiteral("ErrorDetail"));
        QFont detailFont = Detail->font();
        detailFont.setPixelSize(11);
        Detail->setFont(detailFont);
        // Qt labels have no opacity: the text colour is blended toward the background instead.
        QPalette faded = Detail->palette();
        QColor ink = faded.color(QPalette::WindowText);
        ink.setAlphaF(0.6);
        faded.setColor(QPalette::WindowText, ink);
        Detail->setPalette(faded);
        Detail->setFixedWidth(Width - 40);
        stack->addWidget(Detail);
    }

    auto* row = new QHBoxLayout;
    row->addStretch();
    CloseButton = new QPushButton(Texts::Current()[QStringLiteral("Close")]);
    CloseButton->setObjectName(QStringLiteral("ErrorClose"));
    CloseButton->setMinimumWidth(96);
    CloseButton->setDefault(true);
    Controls::ButtonIcon::SetForText(CloseButton, CloseButton->text());
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(CloseButton);
    stack->addLayout(row);
    CloseButton->setFocus();
}

QWidget* HostErrorDialogs::Owner()
{
    QWidget* active = QApplication::activeWindow();
    if (active && active->isVisible()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()
            && (top->objectName() == QLatin1String("MainWindow")
                || top->objectName() == QLatin1String("SingleViewWindow")))
            return top;
    return nullptr;
}

bool HostErrorDialogs::Show(const Services::ErrorDialogContent& content, std::function<void()> closed)
{
    QWidget* owner = Owner();
    if (!owner) return false;
    auto* window = new ErrorWindow(content, owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    QObject::connect(window, &QDialog::finished, window, [closed = std::move(closed)] {
        if (closed) closed();
    });
    window->open();
    return true;
}

void InstallCrashReporting(bool desktopLifetime)
{
    CrashGuard::Install(desktopLifetime, std::make_shared<HostErrorDialogs>());
    ViewModels::AsyncCommand::SetFailureSink([](std::exception_ptr failure) {
        CrashGuard::Log(QStringLiteral("Interfaz"), failure);
        CrashGuard::Show(failure);
    });
}

}  // namespace TarelBarcode::UI::Views
