#include "ui/views/labelsetup/LabelSetupFields.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace TarelBarcode::UI::Views::SetupFields {

using ViewModels::LabelSetupForm;

void FollowUnit(QDoubleSpinBox* box, LabelSetupForm& form)
{
    Bind::Follow(
        box, form,
        [box, &form] {
            const QSignalBlocker block(box);
            box->setSingleStep(form.Increment());
            box->setDecimals(Form::Decimals(form.NumberFormat()));
        },
        &LabelSetupForm::IncrementChanged, &LabelSetupForm::NumberFormatChanged, &LabelSetupForm::UnitChanged);
}

QComboBox* Printers(LabelSetupForm& form)
{
    auto* box = new QComboBox;
    Bind::Key(box, QStringLiteral("WizardNoPrinter"), [box](const QString& t) { box->setPlaceholderText(t); });
    Bind::Follow(
        box, form,
        [box, &form] {
            QStringList names;
            for (const auto& p : form.Printers()) names << p.Name;
            Form::SetItems(box, names, form.PrinterIndex());
        },
        &LabelSetupForm::PrintersChanged, &LabelSetupForm::PrinterChanged);
    QObject::connect(box, &QComboBox::activated, box, [&form](int i) { form.SetPrinterIndex(i); });
    return box;
}

}  // namespace TarelBarcode::UI::Views::SetupFields
