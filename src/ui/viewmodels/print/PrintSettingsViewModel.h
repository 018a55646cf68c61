#pragma once

#include "core/model/LabelDocument.h"
#include "core/values/Decimal.h"
#include "printing/PrinterProfile.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/PrintPartLinks.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The print page's settings: the printer, the counts, speed and darkness, printing to a file,
// and the roll's columns and margins. Roll settings, speed and darkness are written into the
// document at once and announced by DocumentEdited; every change rebuilds the page's job.
class PrintSettingsViewModel : public ObservableObject, public IPrintChoices {
    Q_OBJECT
public:
    using OptionalDecimal = std::optional<Core::Decimal>;

    // The document must outlive the part.
    PrintSettingsViewModel(Core::LabelDocument& document, const std::vector<Printing::PrinterProfile>& profiles,
                           const Printing::PrinterProfile* selected, PrintSettingsLinks links,
                           QObject* parent = nullptr);

    // A list model of the profiles (display role: the name); PrintersChanged when replaced.
    Services::PrinterCollection& Printers() { return printers_; }
    bool HasPrinters() const { return printers_.Count() > 0; }
    // Points into Printers; none when no printer is chosen.
    const Printing::PrinterProfile* Printer() const override;
    // Must be a profile of Printers (or none); the same one does nothing.
    void SetPrinter(const Printing::PrinterProfile* profile);
    // The chosen printer's row in Printers, -1 without one: what a combo box binds. Announced by PrinterChanged.
    int PrinterIndex() const { return printerIndex_; }
    void SetPrinterIndex(int index);
    void ReloadPrinters(const std::vector<Printing::PrinterProfile>& profiles,
                        const Printing::PrinterProfile* selected);

    const OptionalDecimal& Quantity() const { return quantity_; }
    void SetQuantity(const OptionalDecimal& value);
    const OptionalDecimal& Copies() const { return copies_; }
    void SetCopies(const OptionalDecimal& value);
    const OptionalDecimal& Sets() const { return sets_; }
    void SetSets(const OptionalDecimal& value);
    bool UseSpeed() const { return useSpeed_; }
    void SetUseSpeed(bool value);
    const OptionalDecimal& Speed() const { return speed_; }
    void SetSpeed(const OptionalDecimal& value);
    bool UseDarkness() const { return useDarkness_; }
    void SetUseDarkness(bool value);
    const OptionalDecimal& Darkness() const { return darkness_; }
    void SetDarkness(const OptionalDecimal& value);
    bool PrintToFile() const override { return printToFile_; }
    void SetPrintToFile(bool value) { SetProperty(printToFile_, value, &PrintSettingsViewModel::PrintToFileChanged); }

    int32_t CurrentQuantity() const override;
    int32_t CurrentCopies() const override;
    int32_t CurrentSets() const override;
    bool AsksQuantity() const;
    QString CopiesText() const;

    // ---- Roll settings (the label's own grid and margins)
    OptionalDecimal RollColumns() const;
    void SetRollColumns(const OptionalDecimal& value);
    OptionalDecimal ColumnGap() const;  // millimetres
    void SetColumnGap(const OptionalDecimal& value);
    OptionalDecimal LeftMargin() const;  // millimetres
    void SetLeftMargin(const OptionalDecimal& value);
    bool HasColumns() const;
    bool FillConsecutive() const;
    void SetFillConsecutive(bool value);
    bool FillSame() const;
    void SetFillSame(bool value);
    int FillOrderIndex() const;
    void SetFillOrderIndex(int index);
    // The eight fill orders in the language current when the page was made.
    const QStringList& FillOrders() const { return fillOrders_; }
    QString RollWidthText() const;
    // A sheet keeps its own grid: the page says how many labels a sheet holds, and edits no columns.
    bool IsSheet() const { return document_.Setup.Media == Core::MediaKind::Sheet; }
    bool IsRoll() const { return !IsSheet(); }
    QString SheetText() const;

    // Writes speed and darkness into the document's print defaults.
    void ApplyDefaults();
    // After a language switch: the fill orders are made again.
    void RefreshFillOrders();
    void ManagePrinters() { emit ManagePrintersRequested(); }

    Command* ManagePrintersCommand();

    // Millimetres in the system's own culture, as the page's texts show them ("0.0" or "0.#").
    static QString Millimetres(int64_t micrometres, const char* pattern);

signals:
    void ColumnGapChanged();
    void CopiesChanged();
    void CopiesTextChanged();
    void DarknessChanged();
    void FillConsecutiveChanged();
    void FillOrderIndexChanged();
    void FillOrdersChanged();
    void FillSameChanged();
    void HasColumnsChanged();
    void HasPrintersChanged();
    void LeftMarginChanged();
    void PrintToFileChanged();
    void PrinterChanged();
    void PrintersChanged();
    void QuantityChanged();
    void RollColumnsChanged();
    void RollWidthTextChanged();
    void IsSheetChanged();  // the page never changes the medium
    void IsRollChanged();
    void SheetTextChanged();
    void SetsChanged();
    void SpeedChanged();
    void UseDarknessChanged();
    void UseSpeedChanged();
    // A setting was written into the document (roll, speed, darkness): the host records it.
    void DocumentEdited();
    void ManagePrintersRequested();

private:
    void ColumnsChanged();

    Core::LabelDocument& document_;
    PrintSettingsLinks links_;
    Services::PrinterCollection printers_;
    int printerIndex_ = -1;
    OptionalDecimal quantity_{1}, copies_{1}, sets_{1}, speed_, darkness_;
    bool useSpeed_ = false, useDarkness_ = false, printToFile_ = false;
    QStringList fillOrders_;
    Command* managePrinters_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
