#pragma once

#include "printing/PrinterProfile.h"
#include "ui/viewmodels/common/DialogsSource.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace TarelBarcode::Core {
enum class DataProviderKind : int32_t;
}

namespace TarelBarcode::UI::ViewModels {

// What the variables panel needs of the printing part: the printer the label is made for.
class IActivePrinter {
public:
    virtual ~IActivePrinter() = default;
    virtual const std::optional<Printing::PrinterProfile>& ActivePrinter() const = 0;
    // Called after each change of the active printer, once the printing part has taken it.
    virtual void OnActivePrinterChanged(std::function<void()> observer) = 0;
};

// What the variables panel needs of the data source: its wizard, for a database field on a label
// without a source.
class IDataWizard {
public:
    virtual ~IDataWizard() = default;
    virtual QCoro::Task<> RunDataWizardAsync(Core::DataProviderKind kind) = 0;
};

// What the printing part needs of the main window's backstage.
class IBackstage {
public:
    virtual ~IBackstage() = default;
    // The backstage open on its print page.
    virtual void ShowPrintPage() = 0;
    virtual void CloseBackstage() = 0;
};

}  // namespace TarelBarcode::UI::ViewModels
