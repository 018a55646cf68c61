#include "ui/views/labelsetup/LabelSetupFields.h"

#include "ui/styles/StyleSheet.h"
#include "ui/views/common/FormRows.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace TarelBarcode::UI::Views::SetupFields {

using ViewModels::LabelSetupForm;

void FollowUnit(Controls::OptionalDecimalBox* box, LabelSetupForm& form)
{
    Bind::Follow(
        box, form,
        [box, &form] {
            box->SetStep(*Bind::DecimalOf(form.Increment()));
            box->SetFormat(form.NumberFormat());
        },
        &LabelSetupForm::IncrementChanged, &LabelSetupForm::NumberFormatChanged, &LabelSetupForm::UnitChanged);
}

namespace {

QDoubleSpinBox* Count(LabelSetupForm& form, int (LabelSetupForm::*read)() const, void (LabelSetupForm::*write)(int),
                      void (LabelSetupForm::*changed)(), double maximum, const QString& name)
{
    QDoubleSpinBox* box = Bind::Number(
        Form::NumberField(1, maximum),
        Bind::Of(
            form, read, [write](LabelSetupForm& f, double v) { (f.*write)(static_cast<int>(v)); }, changed));
    box->setObjectName(name);
    return box;
}

}  // namespace

QDoubleSpinBox* Columns(LabelSetupForm& form)
{
    return Count(form, &LabelSetupForm::Columns, &LabelSetupForm::SetColumns, &LabelSetupForm::ColumnsChanged, 20,
                 QStringLiteral("ColumnsField"));
}

QDoubleSpinBox* Rows(LabelSetupForm& form)
{
    return Count(form, &LabelSetupForm::Rows, &LabelSetupForm::SetRows, &LabelSetupForm::RowsChanged, 50,
                 QStringLiteral("RowsField"));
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

QFrame* ButtonBar(const QString& name, const QList<QPushButton*>& buttons)
{
    auto* bar = new QFrame;
    bar->setObjectName(name);
    Styles::SetStyleClasses(bar, QStringLiteral("buttonBar"));
    QHBoxLayout* layout = Form::Across(bar, 8, {16, 10, 16, 10});
    layout->addStretch();
    if (!buttons.isEmpty()) Styles::AddStyleClass(buttons.back(), QStringLiteral("accent"));
    for (QPushButton* button : buttons) {
        button->setMinimumWidth(90);
        layout->addWidget(button);
    }
    return bar;
}

}  // namespace TarelBarcode::UI::Views::SetupFields
