#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace TarelBarcode::UI::ViewModels {

// Base of the view models. A property is a getter, a setter when the view may change it, and a
// signal named after it with "Changed" that carries nothing: views connect to that signal, so a
// misspelt property is a compile error, not a binding that never fires.
class ObservableObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    // Sends the property's change signal.
    template <class Owner>
    void Notify(void (Owner::*changed)())
    {
        (static_cast<Owner*>(this)->*changed)();
    }

    // Stores the value and announces it; false, with no notice, when it was already equal.
    template <class T, class U, class Owner>
    bool SetProperty(T& field, U&& value, void (Owner::*changed)())
    {
        if (!SetProperty(field, std::forward<U>(value))) return false;
        Notify(changed);
        return true;
    }
    // Stores the value only, for one announced after it was applied; false when it was already equal.
    template <class T, class U>
    bool SetProperty(T& field, U&& value)
    {
        if (field == value) return false;
        field = std::forward<U>(value);
        return true;
    }
};

// Calls the observer now and after each of the source's signals, until the context is destroyed:
// how one view model follows another's properties, in the order a view's Bind::Follow takes.
template <class Source, class... Signals>
void Follow(const QObject* context, Source& source, std::function<void()> observer, Signals... changed)
{
    observer();
    (QObject::connect(&source, changed, context, observer), ...);
}

}  // namespace TarelBarcode::UI::ViewModels
