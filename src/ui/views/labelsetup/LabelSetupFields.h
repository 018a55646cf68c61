#pragma once

#include "ui/viewmodels/labelsetup/LabelSetupForm.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/common/ViewBindings.h"

#include <QList>

class QComboBox;
class QDoubleSpinBox;

// The fields both label set-up screens build over their shared form.
class QFrame;
class QPushButton;

namespace TarelBarcode::UI::Views::SetupFields {

// The box's step and decimals follow the form's unit.
void FollowUnit(QDoubleSpinBox* box, ViewModels::LabelSetupForm& form);

// A length field in the form's unit over the length property.
template <class P>
QDoubleSpinBox* Length(ViewModels::LabelSetupForm& form, const P& length, double minimum, double maximum)
{
    QDoubleSpinBox* box = Bind::NumberOrNone(
        Form::NumberField(minimum, maximum, form.Increment(), Form::Decimals(form.NumberFormat())), length);
    FollowUnit(box, form);
    // Tests find the lengths by this mark.
    box->setProperty("lengthField", true);
    return box;
}

// The labels across and down the sheet, whole numbers up to 20 and 50; named ColumnsField and
// RowsField.
QDoubleSpinBox* Columns(ViewModels::LabelSetupForm& form);
QDoubleSpinBox* Rows(ViewModels::LabelSetupForm& form);

// The choice among the form's printers.
QComboBox* Printers(ViewModels::LabelSetupForm& form);

// The bottom bar of the set-up screens: the buttons at the right, in order; the last is the main one.
QFrame* ButtonBar(const QString& name, const QList<QPushButton*>& buttons);

}  // namespace TarelBarcode::UI::Views::SetupFields
