#pragma once

#include "ui/viewmodels/labelsetup/LabelSetupForm.h"

#include <QList>

#include <functional>
#include <optional>

class QComboBox;
class QDoubleSpinBox;

// The fields both label set-up screens build over their shared form.
namespace TarelBarcode::UI::Views::SetupFields {

// A length field in the form's unit, its step and decimals following the unit; kept in fields.
QDoubleSpinBox* Length(ViewModels::LabelSetupForm& form, QList<QDoubleSpinBox*>& fields, const char* name,
                       std::function<std::optional<double>()> get, std::function<void(std::optional<double>)> set,
                       double minimum, double maximum);
// The choice among the form's printers.
QComboBox* Printers(ViewModels::LabelSetupForm& form);

}  // namespace TarelBarcode::UI::Views::SetupFields
