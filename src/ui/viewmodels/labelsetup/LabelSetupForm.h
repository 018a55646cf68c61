#pragma once

#include "core/model/LabelDocument.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The set-up form the label properties dialog and the new-label wizard share: the printer choice,
// the unit lengths are shown in, the label, paper, margin and grid lengths (micrometres inside,
// shown in the unit), orientation, rotation and the grid counts. Each screen refreshes what it
// derives from them in Edited.
class LabelSetupForm : public ObservableObject {
    Q_OBJECT
public:
    using Length = std::optional<double>;

    const std::vector<Printing::PrinterProfile>& Printers() const { return printers_; }
    // The chosen printer: an entry of Printers, or none.
    const Printing::PrinterProfile* Printer() const;
    int PrinterIndex() const { return printerIndex_; }
    void SetPrinterIndex(int index);
    QString PrinterDetails() const;

    const std::vector<Core::LengthUnit>& Units() const;
    Core::LengthUnit Unit() const { return unit_; }
    void SetUnit(Core::LengthUnit unit);
    QString UnitSuffix() const;
    double Increment() const;
    QString NumberFormat() const;

    Length LabelWidth() const { return Show(labelWidth_); }
    void SetLabelWidth(Length value) { TakeLength(value, labelWidth_, 1000); }
    Length LabelHeight() const { return Show(labelHeight_); }
    void SetLabelHeight(Length value) { TakeLength(value, labelHeight_, 1000); }
    Length PaperWidth() const { return Show(paperWidth_); }
    void SetPaperWidth(Length value) { TakeLength(value, paperWidth_, 1000); }
    Length PaperHeight() const { return Show(paperHeight_); }
    void SetPaperHeight(Length value) { TakeLength(value, paperHeight_, 1000); }
    Length MarginLeft() const { return Show(margins_.Left); }
    void SetMarginLeft(Length value) { TakeMargin(value, &Core::Margins::Left); }
    Length MarginTop() const { return Show(margins_.Top); }
    void SetMarginTop(Length value) { TakeMargin(value, &Core::Margins::Top); }
    Length MarginRight() const { return Show(margins_.Right); }
    void SetMarginRight(Length value) { TakeMargin(value, &Core::Margins::Right); }
    Length MarginBottom() const { return Show(margins_.Bottom); }
    void SetMarginBottom(Length value) { TakeMargin(value, &Core::Margins::Bottom); }
    Length HorizontalGap() const { return Show(horizontalGap_); }
    void SetHorizontalGap(Length value) { TakeLength(value, horizontalGap_, 0); }
    Length VerticalGap() const { return Show(verticalGap_); }
    void SetVerticalGap(Length value) { TakeLength(value, verticalGap_, 0); }

    bool Landscape() const { return landscape_; }
    void SetLandscape(bool value);
    bool IsPortrait() const { return !landscape_; }
    void SetIsPortrait(bool value) { SetLandscape(!value); }
    bool Rotated() const { return rotated_; }
    void SetRotated(bool value);
    int Columns() const { return columns_; }
    void SetColumns(int value);
    int Rows() const { return rows_; }
    void SetRows(int value);

    Command* ManagePrintersCommand();
    Command* CancelCommand();

    // Re-reads the store's printers after the printers screen closed, keeping the choice by name.
    void ReloadPrinters();
    void ManagePrinters() { emit ManagePrintersRequested(); }
    void Cancel() { emit CloseRequested(); }

signals:
    void ColumnsChanged();
    void HorizontalGapChanged();
    void IncrementChanged();
    void IsPortraitChanged();
    void LabelHeightChanged();
    void LabelWidthChanged();
    void LandscapeChanged();
    void MarginBottomChanged();
    void MarginLeftChanged();
    void MarginRightChanged();
    void MarginTopChanged();
    void NumberFormatChanged();
    void PaperHeightChanged();
    void PaperWidthChanged();
    void PrinterChanged();
    void PrinterDetailsChanged();
    void PrintersChanged();
    void RotatedChanged();
    void RowsChanged();
    void UnitChanged();
    void UnitSuffixChanged();
    void VerticalGapChanged();
    void CloseRequested();
    void ManagePrintersRequested();

protected:
    // The store must outlive the form.
    LabelSetupForm(Services::PrinterStore& store, QObject* parent);

    // The printers of the store, the found one chosen (else the last used), and the set-up's
    // lengths, orientation and grid; a roll's paper shows a letter sheet should it become one.
    void Load(const Core::LabelSetup& setup, const Printing::PrinterProfile* found);
    // The set-up as the form holds it: size, orientation, rotation, margins, grid and unit.
    Core::LabelSetup FormSetup() const;

    Length Show(int32_t micrometres) const;
    void TakeLength(Length value, int32_t& field, int32_t minimum);
    // Every length again in the unit, then Edited.
    void RefreshNumbers();

    // A value the form holds was changed by the user.
    virtual void Edited() = 0;
    virtual void PrinterChosen() {}
    virtual void PrintersReloaded() {}
    virtual void NumbersShown() {}
    // The details line when no printer is chosen.
    virtual QString NoPrinterDetails() const { return {}; }

    Services::PrinterStore& store_;
    bool loading_ = true;
    std::vector<Printing::PrinterProfile> printers_;
    int printerIndex_ = -1;
    Core::LengthUnit unit_ = Core::LengthUnit::Millimeter;
    int32_t labelWidth_ = 0, labelHeight_ = 0, paperWidth_ = 0, paperHeight_ = 0;
    int32_t horizontalGap_ = 0, verticalGap_ = 0;
    Core::Margins margins_;
    bool landscape_ = false, rotated_ = false;
    int columns_ = 1, rows_ = 1;

private:
    void TakeMargin(Length value, int32_t Core::Margins::*side);
    void SelectPrinter(const Printing::PrinterProfile* found);

    Command* manageCommand_ = nullptr;
    Command* cancelCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
