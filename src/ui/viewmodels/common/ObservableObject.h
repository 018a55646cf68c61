#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace TarelBarcode::UI::ViewModels {

// Base of the view models: every property announces its changes by name through PropertyChanged,
// as the text service does, so one binding helper serves every property of every screen.
class ObservableObject : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void PropertyChanged(const QString& propertyName);

protected:
    void Notify(const char* propertyName) { emit PropertyChanged(QString::fromLatin1(propertyName)); }

    // Stores the value and announces it; false, with no notice, when it was already equal.
    template <class T, class U>
    bool SetProperty(T& field, U&& value, const char* propertyName)
    {
        if (field == value) return false;
        field = std::forward<U>(value);
        Notify(propertyName);
        return true;
    }
};

// Calls the observer now and after every change of the named property, until the context is
// destroyed or the connection broken: the one way views follow a view model's properties.
inline QMetaObject::Connection Observe(ObservableObject& source, const QString& propertyName, const QObject* context,
                                       std::function<void()> observer)
{
    observer();
    return QObject::connect(&source, &ObservableObject::PropertyChanged, context,
                            [propertyName, observer = std::move(observer)](const QString& changed) {
                                if (changed == propertyName) observer();
                            });
}

}  // namespace TarelBarcode::UI::ViewModels
