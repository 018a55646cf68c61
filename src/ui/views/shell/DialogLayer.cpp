#include "ui/views/shell/DialogLayer.h"

#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ScreenWindow.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace TarelBarcode::UI::Views {

DialogFrame::DialogFrame(QWidget* content, const QString& title, bool card) : card_(card)
{
    setObjectName(QStringLiteral("DialogFrame"));
    setFocusPolicy(Qt::ClickFocus);
    // Escape that nothing inside used closes a screen's frame; a card waits for its buttons.
    if (!card_) ScreenKeys::On(this, [this] { Close(); }, {});
    const QString shape = card ? QStringLiteral(" dialogCard") : QString();
    Styles::SetStyleClasses(this, QStringLiteral("dialogFrame") + shape);
    setAttribute(Qt::WA_StyledBackground);

    QVBoxLayout* root = Form::Column(this);
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("DialogTitleBar"));
    bar->setProperty("darkBar", true);
    bar->setFixedHeight(48);
    Styles::SetStyleClasses(bar, QStringLiteral("dialogBar") + shape);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 12, 0);
    back_ = new QToolButton;
    back_->setObjectName(QStringLiteral("BackArrow"));
    back_->setText(QStringLiteral("‹"));
    back_->setToolTip(Localization::Texts::Current()[QStringLiteral("Close")]);
    Styles::SetStyleClasses(back_, QStringLiteral("dialogBack"));
    back_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(back_, &QToolButton::clicked, this, &DialogFrame::Close);
    barLayout->addWidget(back_);
    auto* caption = new QLabel;
    caption->setObjectName(QStringLiteral("DialogTitle"));
    Styles::SetStyleClasses(caption, QStringLiteral("dialogTitle"));
    caption->setText(caption->fontMetrics().elidedText(title, Qt::ElideRight, 10000));
    caption->setTextFormat(Qt::PlainText);
    caption->setMinimumWidth(0);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption->setToolTip(title);
    barLayout->addWidget(caption, 1);
    root->addWidget(bar);
    root->addWidget(content, 1);
    ButtonMnemonics::Keep(content);

    if (card) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 6);
        shadow->setColor(QColor(0, 0, 0, 0x50));
        setGraphicsEffect(shadow);
    }
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // Nothing of a frame's keys reaches the view below it.
    event->accept();
}

bool DialogFrame::focusNextPrevChild(bool next)
{
    return MoveFocusWithin(this, next);
}

void DialogFrame::Close()
{
    if (closed_) return;
    closed_ = true;
    if (auto* layer = qobject_cast<DialogLayer*>(parentWidget())) layer->Remove(this);
    // Whoever awaits the frame resumes after the click or key that closed it has been handled.
    // The awaiter's resumption is queued on the frame itself: the frame goes only after it has
    // run, since a flush of deferred deletes would otherwise drop it and the awaiter never resumes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit Closed();
            QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

DialogLayer::DialogLayer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DialogHost"));
    hide();
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    // The back key goes to whatever has the focus; the layer hears it for its whole window.
    qApp->installEventFilter(this);
}

QCoro::Task<> DialogLayer::ShowAsync(QWidget* content, QString title, bool card,
                                     std::function<void(std::function<void()>)> hook)
{
    if (closedForGood_) {
        delete content;
        co_return;
    }
    QPointer<DialogFrame> frame = new DialogFrame(content, title, card);
    if (hook)
        hook([frame] {
            if (frame) frame->Close();
        });
    if (frame && !frame->IsClosed()) {
        if (frames_.isEmpty()) focusBefore_ = QApplication::focusWidget();
        frame->setParent(this);
        frames_ << frame;
        frame->show();
        frame->raise();
        UpdateVisibility();
        Arrange();
        // The keyboard goes to the new frame: its first control that takes focus from Tab.
        bool focused = false;
        for (QWidget* child : content->findChildren<QWidget*>()) {
            if (child->isVisibleTo(content) && (child->focusPolicy() & Qt::TabFocus)) {
                child->setFocus();
                focused = true;
                break;
            }
        }
        // Without a control of its own, the frame takes the keys itself: none reach the view below.
        if (!focused) frame->setFocus(Qt::OtherFocusReason);
        co_await qCoro(frame.data(), &DialogFrame::Closed);
    }
}

void DialogLayer::Remove(DialogFrame* frame)
{
    frames_.removeAll(frame);
    if (frame && frame->parentWidget() == this) frame->hide();
    UpdateVisibility();
}

void DialogLayer::CloseForGood()
{
    closedForGood_ = true;
    // Closed frames whose deletion is still queued count too: their awaiters may not have resumed.
    QList<QPointer<DialogFrame>> held;
    for (DialogFrame* frame : findChildren<DialogFrame*>(Qt::FindDirectChildrenOnly)) held.prepend(frame);
    for (const QPointer<DialogFrame>& frame : held) {
        if (!frame) continue;
        frame->Close();
        // The frame's announcement and then its awaiter's resumption are both queued on the frame:
        // they run now, while the view and the model the awaiter returns to are whole.
        QCoreApplication::sendPostedEvents(frame, QEvent::MetaCall);
        if (frame) QCoreApplication::sendPostedEvents(frame, QEvent::MetaCall);
        delete frame.data();
    }
}

bool DialogLayer::HandleBack()
{
    DialogFrame* top = Top();
    if (!top) return false;
    top->Close();
    return true;
}

void DialogLayer::UpdateVisibility()
{
    const bool covering = !frames_.isEmpty();
    const bool changed = covering != isVisibleTo(parentWidget());
    setVisible(covering);
    if (covering) {
        raise();
        // The frame below the closed one takes the keys again.
        if (!isAncestorOf(QApplication::focusWidget())) frames_.last()->setFocus(Qt::OtherFocusReason);
    } else if (focusBefore_) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
        focusBefore_ = nullptr;
    }
    if (changed) emit CoveringChanged(covering);
}

bool DialogLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == window() && HandleBack()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DialogLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void DialogLayer::resizeEvent(QResizeEvent*)
{
    Arrange();
}

void DialogLayer::Arrange()
{
    for (DialogFrame* frame : frames_) {
        if (!frame->IsCard()) {
            frame->setGeometry(rect());
            continue;
        }
        const QRect room = rect().adjusted(DialogFrame::CardMargin, DialogFrame::CardMargin, -DialogFrame::CardMargin,
                                           -DialogFrame::CardMargin);
        const int width = std::min(DialogFrame::CardMaxWidth, room.width());
        const int height =
            std::min(frame->heightForWidth(width) > 0 ? frame->heightForWidth(width) : frame->sizeHint().height(),
                     room.height());
        frame->setGeometry(
            QRect(room.x() + (room.width() - width) / 2, room.y() + (room.height() - height) / 2, width, height));
    }
}

void Dialog::Close(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<DialogFrame*>(w)) {
            frame->Close();
            return;
        }
    }
    if (widget && widget->window()) widget->window()->close();
}

}  // namespace TarelBarcode::UI::Views
