#pragma once

#include "ui/controls/OptionalDecimalBox.h"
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

// The box's step and shown decimals follow the form's unit.
void FollowUnit(Controls::OptionalDecimalBox* box, ViewModels::LabelSetupForm& form);

// A length field in the form's unit over the length property, in the one optional box: an empty
// length shows empty. What is typed goes on once the box is left.
template <class P>
Controls::OptionalDecimalBox* Length(ViewModels::LabelSetupForm& form, const P& length, double minimum, double maximum)
{
    Controls::OptionalDecimalBox* box = Form::DecimalBox(*Bind::DecimalOf(minimum), *Bind::DecimalOf(maximum),
                                                         form.NumberFormat(), *Bind::DecimalOf(form.Increment()));
    box->setKeyboardTracking(false);
    Bind::Number(box, length);
    // The form keeps a length when its box is emptied: the box shows it again.
    QObject::connect(box, &Controls::OptionalDecimalBox::ValueEdited, box,
                     [box, length](const Controls::OptionalDecimalBox::Value& value) {
                         if (!value) box->SetValue(Bind::DecimalOf(length.Value()));
                     });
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
