#include "ui/views/common/ScreenWindow.h"

#include "ui/assets/Icons.h"
#include "ui/localization/Texts.h"
#include "ui/views/common/ViewBindings.h"

#include "ui/styles/StyleSheet.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace TarelBarcode::UI::Views {

ScreenKeys::ScreenKeys(QWidget* view, std::function<void()> escape, std::function<void()> enter)
    : QObject(view),
      escape_(std::move(escape)),
      enter_(std::move(enter))
{
    setObjectName(QStringLiteral("ScreenKeys"));
    view->installEventFilter(this);
}

ScreenKeys* ScreenKeys::On(QWidget* view, std::function<void()> escape, std::function<void()> enter)
{
    return new ScreenKeys(view, std::move(escape), std::move(enter));
}

ScreenKeys* ScreenKeys::Of(const QWidget* view)
{
    return view ? view->findChild<ScreenKeys*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ScreenKeys::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
}

bool ScreenKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses reach the view too when the field that had them let them go on.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const std::function<void()>* action = nullptr;
    if (key == Qt::Key_Escape) action = &escape_;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) action = &enter_;
    if (!action || !*action) return false;
    // A button the keys are on takes Enter itself: the ring shows which one it presses.
    if (action == &enter_) {
        QWidget* focused = QApplication::focusWidget();
        auto* button = qobject_cast<QAbstractButton*>(focused);
        if (button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))
            && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    (*action)();
    return true;
}

namespace {

const char* const kPlainText = "mnemonicPlain";
const char* const kMarkedText = "mnemonicMarked";

// A letter an Alt key can name on any keyboard layout.
bool Eligible(QChar c)
{
    return c.unicode() < 128 && c.isLetterOrNumber();
}

}  // namespace

ButtonMnemonics::ButtonMnemonics(QWidget* view) : QObject(view)
{
    setObjectName(QStringLiteral("ButtonMnemonics"));
    view->installEventFilter(this);
    // Queued: the buttons take their new texts from the same switch first.
    connect(
        &Localization::Texts::Current(), &Localization::Texts::LanguageChanged, this, [view] { Assign(view); },
        Qt::QueuedConnection);
}

void ButtonMnemonics::Keep(QWidget* view)
{
    if (!view || view->findChild<ButtonMnemonics*>(QStringLiteral("ButtonMnemonics"), Qt::FindDirectChildrenOnly))
        return;
    new ButtonMnemonics(view);
    Assign(view);
}

bool ButtonMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    // An Alt key no button took (its button is off, or there is none) types nothing into a field.
    if (event->type() == QEvent::KeyPress && watched != parent()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier && !key->text().isEmpty()
            && key->text().at(0).isPrint();
    }
    if (event->type() == QEvent::Show) {
        auto* view = static_cast<QWidget*>(watched);
        for (QLineEdit* field : view->findChildren<QLineEdit*>()) field->installEventFilter(this);
        Assign(view);
    }
    return QObject::eventFilter(watched, event);
}

void ButtonMnemonics::Assign(QWidget* view)
{
    QList<QPushButton*> buttons = view->findChildren<QPushButton*>();
    // The primary button first, then Cancel, then a wizard's Back and Next, so that they keep their
    // first letters (Alt+B and Alt+N, as every desktop's wizards have them) over the pages' buttons.
    std::stable_sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) {
        auto rank = [](const QPushButton* button) {
            if (Styles::HasStyleClass(button, QStringLiteral("accent"))) return 0;
            if (button->objectName() == QStringLiteral("CancelButton")) return 1;
            const bool steps = button->objectName() == QStringLiteral("BackButton")
                || button->objectName() == QStringLiteral("NextButton");
            return steps ? 2 : 3;
        };
        return rank(a) < rank(b);
    });
    // A text of the table that names its own key keeps it, and no other button takes it.
    QSet<QChar> used;
    for (const QPushButton* button : std::as_const(buttons)) {
        const QString text = button->text();
        const QKeySequence own =
            button->property(kMarkedText).toString() == text ? QKeySequence() : QKeySequence::mnemonic(text);
        if (!own.isEmpty()) used.insert(QChar(own[0].key()).toLower());
    }
    for (QPushButton* button : std::as_const(buttons)) {
        // The text as the screen set it: the one marked here last time loses its marker.
        const QString current = button->text();
        const QString plain =
            current == button->property(kMarkedText).toString() ? button->property(kPlainText).toString() : current;
        qsizetype chosen = -1;
        for (int pass = 0; pass < 2 && chosen < 0; ++pass)
            for (qsizetype i = 0; i < plain.size(); ++i) {
                const QChar c = plain.at(i);
                const bool wordStart = i == 0 || !plain.at(i - 1).isLetterOrNumber();
                if (Eligible(c) && (pass == 1 || wordStart) && !used.contains(c.toLower())
                    && (i == 0 || plain.at(i - 1) != QLatin1Char('&'))) {
                    chosen = i;
                    break;
                }
            }
        if (chosen < 0 || plain.contains(QLatin1Char('&'))) {
            if (current != plain) button->setText(plain);
            continue;
        }
        used.insert(plain.at(chosen).toLower());
        QString marked = plain;
        marked.insert(chosen, QLatin1Char('&'));
        button->setProperty(kPlainText, plain);
        button->setProperty(kMarkedText, marked);
        if (current != marked) button->setText(marked);
    }
}

ScreenWindow::ScreenWindow(QWidget* view, const WindowFrame& frame, QWidget* owner) : QDialog(owner), view_(view)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setWindowIcon(Assets::Icon(frame.Icon));
    // A screen asks for its size; a small screen's working area bounds its frame, and its least size too.
    const QSize room = Room();
    const auto bounded = [&room](QSize size) { return room.isValid() ? size.boundedTo(room) : size; };
    if (frame.Fixed) {
        setFixedSize(bounded(frame.Size));
    } else {
        if (frame.Minimum.isValid()) setMinimumSize(bounded(frame.Minimum));
        if (frame.Size.isValid()) resize(bounded(frame.Size));
    }
    // A scrolling area frames stops and is none itself: Tab goes to what it holds, which it scrolls to.
    for (QScrollArea* area : view_->findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
    if (auto* area = qobject_cast<QScrollArea*>(view_)) area->setFocusPolicy(Qt::NoFocus);
    // Escape and Enter sent to the window itself would reject it or press its default button.
    if (ScreenKeys* keys = ScreenKeys::Of(view_)) keys->Watch(this);
    ButtonMnemonics::Keep(view_);
}

bool MoveFocusWithin(QWidget* area, bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || !area->isAncestorOf(from)) from = area;
    QWidget* at = from;
    // The window's focus chain holds every widget once: one round at most.
    for (int step = 0; step < 100000; ++step) {
        at = next ? at->nextInFocusChain() : at->previousInFocusChain();
        if (!at || at == from) break;
        // As Qt's own Tab chooses: a widget that takes Tab, shown and enabled, with no proxy.
        if (at != area && area->isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(area)
            && at->isEnabled() && !at->focusProxy()) {
            at->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

QMargins FrameMargins(const QWidget* window, const QWidget* owner)
{
    const auto margins = [](const QWidget* w) {
        const QWindow* handle = w ? w->window()->windowHandle() : nullptr;
        return handle && w->window()->isVisible() ? handle->frameMargins() : QMargins();
    };
    const QMargins own = margins(window);
    return own.isNull() ? margins(owner) : own;
}

QRect WorkingArea(const QWidget* window)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize ScreenWindow::Room() const
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect work = WorkingArea(owner && owner->isVisible() ? owner : this);
    if (!work.isValid()) return {};
    const QMargins frame = FrameMargins(this, owner);
    return work.size().shrunkBy(frame);
}

void ScreenWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    KeepFrameInsideSoon();
    // The manager's frame may come without a move or resize of the window: looked at a few more
    // times while the window is new.
    for (const int ms : {100, 300, 700, 1500}) QTimer::singleShot(ms, this, &ScreenWindow::KeepFrameInside);
}

bool ScreenWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) KeepFrameInsideSoon();
    return QDialog::event(event);
}

void ScreenWindow::KeepFrameInsideSoon()
{
    if (fitQueued_ || !isVisible()) return;
    fitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        fitQueued_ = false;
        KeepFrameInside();
    });
}

void ScreenWindow::KeepFrameInside()
{
    const QRect work = WorkingArea(this);
    if (!isVisible() || !work.isValid() || work.contains(frameGeometry())) return;
    const QSize room = Room();
    const QSize size = this->size().boundedTo(room);
    if (size != this->size()) {
        setMinimumSize(minimumSize().boundedTo(room));
        if (minimumSize() == maximumSize()) setFixedSize(size);
        resize(size);
    }
    const QMargins frame = FrameMargins(this);
    QRect outer = frameGeometry();
    outer.setSize(size.grownBy(frame));
    outer.moveLeft(std::clamp(outer.left(), work.left(), std::max(work.left(), work.right() - outer.width() + 1)));
    outer.moveTop(std::clamp(outer.top(), work.top(), std::max(work.top(), work.bottom() - outer.height() + 1)));
    move(outer.topLeft());
}

void ScreenWindow::SetTitle(const QString& key, std::function<QString()> title)
{
    Bind::Key(this, key,
              [this, title = std::move(title)](const QString& text) { setWindowTitle(title ? title() : text); });
}

}  // namespace TarelBarcode::UI::Views
