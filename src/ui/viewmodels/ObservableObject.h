#pragma once

#include <QObject>
#include <QString>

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

}  // namespace TarelBarcode::UI::ViewModels
