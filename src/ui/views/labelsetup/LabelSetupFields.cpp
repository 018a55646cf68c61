#include "ui/views/labelsetup/LabelSetupFields.h"

#include "ui/views/data/DataWizardForm.h"

#include <QComboBox>
#include <QDoubleSpinBox>

namespace TarelBarcode::UI::Views::SetupFields {

QDoubleSpinBox* Length(ViewModels::LabelSetupForm& form, QList<QDoubleSpinBox*>& fields, const char* name,
                       std::function<std::optional<double>()> get, std::function<void(std::optional<double>)> set,
                       double minimum, double maximum)
{
    QDoubleSpinBox* box = Form::NumberBox(form, name, std::move(get), std::move(set), minimum, maximum,
                                          form.Increment(), Form::Decimals(form.NumberFormat()));
    Form::FollowUnit(
        box, form, {"Increment", "NumberFormat", "Unit"}, [&form] { return form.Increment(); },
        [&form] { return form.NumberFormat(); });
    fields << box;
    return box;
}

QComboBox* Printers(ViewModels::LabelSetupForm& form)
{
    return Form::PrinterCombo(
        form,
        [&form] {
            QStringList names;
            for (const auto& p : form.Printers()) names << p.Name;
            return names;
        },
        [&form] { return form.PrinterIndex(); }, [&form](int i) { form.SetPrinterIndex(i); });
}

}  // namespace TarelBarcode::UI::Views::SetupFields
