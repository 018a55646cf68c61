#include "ui/views/common/ErrorWindow.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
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

ErrorWindow::ErrorWindow(const Services::ErrorDialogContent& content, QWidget* owner)
    : ScreenWindow(new QWidget, {Assets::IconKey::IconBarcode, {}}, owner)
{
    setObjectName(QStringLiteral("ErrorWindow"));
    setWindowTitle(Texts::Current()[QStringLiteral("ErrorTitle")]);
    setFixedWidth(Width);
    setSizeGripEnabled(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto* stack = new QVBoxLayout(&Content());
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);

    QLabel* heading = TextBlock(content.Heading, false);
    heading->setObjectName(QStringLiteral("ErrorHeading"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(15);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    heading->setFixedWidth(Width - 40);
    stack->addWidget(heading);

    QLabel* body = TextBlock(content.Body, true);
    body->setObjectName(QStringLiteral("ErrorBody"));
    body->setFixedWidth(Width - 40);
    stack->addWidget(body);

    if (content.Detail) {
        QLabel* detail = TextBlock(*content.Detail, true);
        detail->setObjectName(QStringLiteral("ErrorDetail"));
        QFont detailFont = detail->font();
        detailFont.setPixelSize(11);
        detail->setFont(detailFont);
        // Qt labels have no opacity: the text colour is blended toward the background instead.
        QPalette faded = detail->palette();
        QColor ink = faded.color(QPalette::WindowText);
        ink.setAlphaF(0.6);
        faded.setColor(QPalette::WindowText, ink);
        detail->setPalette(faded);
        detail->setFixedWidth(Width - 40);
        stack->addWidget(detail);
    }

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new QPushButton(Texts::Current()[QStringLiteral("Close")]);
    close->setObjectName(QStringLiteral("ErrorClose"));
    close->setMinimumWidth(96);
    close->setDefault(true);
    Controls::ButtonIcon::SetForText(close, close->text());
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(close);
    stack->addLayout(row);
    close->setFocus();
    ScreenKeys::On(
        &Content(), [close] { close->click(); }, [close] { close->click(); })
        ->Watch(this);
}

void ErrorWindow::showEvent(QShowEvent* event)
{
    ScreenWindow::showEvent(event);
    CentreOnOwner();
    // Once more when the window system has framed both windows.
    QMetaObject::invokeMethod(
        this, [this] { CentreOnOwner(); }, Qt::QueuedConnection);
}

void ErrorWindow::CentreOnOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) return;
    const QRect frame = frameGeometry();
    const QPoint inside = pos() - frame.topLeft();
    move(owner->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2) + inside);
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
