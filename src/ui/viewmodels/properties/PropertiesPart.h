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
    PropertiesViewModel& panel_;
};

}  // namespace TarelBarcode::UI::ViewModels
