#include "ui/views/common/EditorInput.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

namespace TarelBarcode::UI::Views::EditorInput {

namespace {

const char* const kTamed = "tarelTamedEditor";

bool TakesWheel(const QObject* widget)
{
    // A scroll bar is the scrolling itself.
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget);
}

// The spin box or combo box a line edit belongs to, else the widget itself.
const QWidget* Owner(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QLineEdit*>(widget)
        && (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)))
        return parent;
    return widget;
}

bool HasOwnUndo(const QWidget* widget, bool redo)
{
    const QWidget* owner = Owner(widget);
    const QLineEdit* line = qobject_cast<const QLineEdit*>(owner);
    if (!line && (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner)))
        line = owner->findChild<const QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (line) return !line->isReadOnly() && (redo ? line->isRedoAvailable() : line->isUndoAvailable());
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(owner))
        return !text->isReadOnly()
            && (redo ? text->document()->isRedoAvailable() : text->document()->isUndoAvailable());
    return false;
}

// 0: not an undo key; 1: undo; 2: redo.
int UndoKey(const QKeyEvent* key)
{
    const QKeyCombination combination = key->keyCombination();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    if (combination.key() == Qt::Key_Z && modifiers == Qt::ControlModifier) return 1;
    if (combination.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return 2;
    if (combination.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) return 2;
    return 0;
}

QAbstractScrollArea* ScrollingAncestor(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) return area;
    return nullptr;
}

class Filter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (event->type() == QEvent::Wheel && TakesWheel(widget) && !widget->hasFocus()) {
            // A turn of the wheel over the form moves the form, not the value under the pointer.
            if (QAbstractScrollArea* area = ScrollingAncestor(widget))
                QCoreApplication::sendEvent(area->viewport(), event);
            else
                event->ignore();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            const int undo = UndoKey(static_cast<QKeyEvent*>(event));
            if (undo != 0 && !HasOwnUndo(widget, undo == 2)) {
                // Left unclaimed, the key reaches the window's undo shortcut.
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void Tame(QWidget* form)
{
    auto* filter = new Filter(form);
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        const bool wheel = TakesWheel(widget);
        const bool text = qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
        if (!wheel && !text) continue;
        // The wheel no longer gives the focus; a click or Tab still does.
        if (wheel) widget->setFocusPolicy(Qt::StrongFocus);
        widget->setProperty(kTamed, true);
        widget->installEventFilter(filter);
    }
}

bool LeavesUndoToWindow(const QWidget* focused, bool redo)
{
    if (!focused || !Owner(focused)->property(kTamed).toBool()) return false;
    return !HasOwnUndo(focused, redo);
}

}  // namespace TarelBarcode::UI::Views::EditorInput
