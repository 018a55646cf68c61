#include "ui/views/common/ScreenWindow.h"

#include "app/localization/Texts.h"
#include "ui/assets/Icons.h"
#include "ui/views/common/ViewBindings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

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
    (*action)();
    return true;
}

ScreenWindow::ScreenWindow(QWidget* view, const WindowFrame& frame, QWidget* owner) : QDialog(owner), view_(view)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setWindowIcon(Assets::Icon(frame.Icon));
    // A screen asks for its size; a small screen's working area bounds it, and its least size too.
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize();
    const auto bounded = [&room](QSize size) { return room.isValid() ? size.boundedTo(room) : size; };
    if (frame.Fixed) {
        setFixedSize(bounded(frame.Size));
    } else {
        if (frame.Minimum.isValid()) setMinimumSize(bounded(frame.Minimum));
        if (frame.Size.isValid()) resize(bounded(frame.Size));
    }
    // Escape and Enter sent to the window itself would reject it or press its default button.
    if (ScreenKeys* keys = ScreenKeys::Of(view_)) keys->Watch(this);
}

void ScreenWindow::SetTitle(const QString& key, std::function<QString()> title)
{
    Bind::Key(this, key,
              [this, title = std::move(title)](const QString& text) { setWindowTitle(title ? title() : text); });
}

}  // namespace TarelBarcode::UI::Views
