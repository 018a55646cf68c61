#pragma once

#include "ui/viewmodels/common/ObservableObject.h"

namespace TarelBarcode::UI::ViewModels {

class PropertiesViewModel;

// Base of the panel's view model of one kind of object: the panel shows the object, loads the
// part and turns the part's edits into undo steps through its Apply.
class PropertiesPart : public ObservableObject {
    Q_OBJECT
public:
    explicit PropertiesPart(PropertiesViewModel& panel) : panel_(panel) {}

protected:
    // Stores a changed value; false for an equal one.
    template <class T, class U>
    static bool Store(T& field, const U& value)
    {
        if (field == value) return false;
        field = value;
        return true;
    }

    PropertiesViewModel& panel_;
};

}  // namespace TarelBarcode::UI::ViewModels
