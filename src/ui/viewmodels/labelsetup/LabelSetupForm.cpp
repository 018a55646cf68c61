#include "ui/viewmodels/labelsetup/LabelSetupForm.h"

#include "core/languages/PrintLayout.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Core::LengthUnit;

LabelSetupForm::LabelSetupForm(Services::PrinterStore& store, QObject* parent) : ObservableObject(parent), store_(store)
{}

void LabelSetupForm::Load(const Core::LabelSetup& setup, const Printing::PrinterProfile* found)
{
    printers_ = store_.Printers().Items();
    SelectPrinter(found ? found : store_.Last());
    landscape_ = setup.Orientation == Core::LabelOrientation::Landscape;
    rotated_ = setup.Rotated180;
    labelWidth_ = Core::PrintLayout::PrintedWidth(setup);
    labelHeight_ = Core::PrintLayout::PrintedLength(setup);
    paperWidth_ = setup.PaperWidth > 0 ? setup.PaperWidth : 215900;
    paperHeight_ = setup.PaperHeight > 0 ? setup.PaperHeight : 279400;
    margins_ = setup.Margins;
    columns_ = std::max(1, setup.Grid.Columns);
    rows_ = std::max(1, setup.Grid.Rows);
    horizontalGap_ = setup.Grid.HorizontalGap;
    verticalGap_ = setup.Grid.VerticalGap;
}

Core::LabelSetup LabelSetupForm::FormSetup() const
{
    Core::LabelSetup setup;
    setup.Width = landscape_ ? labelHeight_ : labelWidth_;
    setup.Height = landscape_ ? labelWidth_ : labelHeight_;
    setup.Orientation = landscape_ ? Core::LabelOrientation::Landscape : Core::LabelOrientation::Portrait;
    setup.Rotated180 = rotated_;
    setup.Margins = margins_;
    setup.Grid.Columns = std::max(1, columns_);
    setup.Grid.Rows = std::max(1, rows_);
    setup.Grid.HorizontalGap = horizontalGap_;
    setup.Grid.VerticalGap = verticalGap_;
    setup.DisplayUnit = unit_;
    return setup;
}

const Printing::PrinterProfile* LabelSetupForm::Printer() const
{
    return printerIndex_ >= 0 && printerIndex_ < static_cast<int>(printers_.size())
        ? &printers_[static_cast<size_t>(printerIndex_)]
        : nullptr;
}

void LabelSetupForm::SetPrinterIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(printers_.size())) index = -1;
    if (index == printerIndex_) return;
    printerIndex_ = index;
    Notify(&LabelSetupForm::PrinterChanged);
    Notify(&LabelSetupForm::PrinterDetailsChanged);
    PrinterChosen();
}

void LabelSetupForm::SelectPrinter(const Printing::PrinterProfile* found)
{
    SetPrinterIndex(SetupLengths::IndexIn(printers_, store_.Printers().Items(), found));
}

QString LabelSetupForm::PrinterDetails() const
{
    const Printing::PrinterProfile* printer = Printer();
    return printer ? SetupLengths::PrinterDetails(*printer) : NoPrinterDetails();
}

void LabelSetupForm::ReloadPrinters()
{
    const Printing::PrinterProfile* current = Printer();
    const std::optional<QString> name = current ? std::optional<QString>(current->Name) : std::nullopt;
    printerIndex_ = -1;
    printers_ = store_.Printers().Items();
    Notify(&LabelSetupForm::PrintersChanged);
    PrintersReloaded();
    const Printing::PrinterProfile* found = name ? store_.Find(*name) : nullptr;
    SelectPrinter(found ? found : store_.Last());
    Notify(&LabelSetupForm::PrinterChanged);
    Notify(&LabelSetupForm::PrinterDetailsChanged);
    PrinterChosen();
}

const std::vector<LengthUnit>& LabelSetupForm::Units() const
{
    return SetupLengths::Units();
}

void LabelSetupForm::SetUnit(LengthUnit unit)
{
    if (unit == unit_) return;
    unit_ = unit;
    for (auto changed : {&LabelSetupForm::UnitChanged, &LabelSetupForm::UnitSuffixChanged,
                         &LabelSetupForm::IncrementChanged, &LabelSetupForm::NumberFormatChanged})
        Notify(changed);
    RefreshNumbers();
}

QString LabelSetupForm::UnitSuffix() const
{
    return SetupLengths::UnitSuffix(unit_);
}

double LabelSetupForm::Increment() const
{
    return SetupLengths::Increment(unit_);
}

QString LabelSetupForm::NumberFormat() const
{
    return SetupLengths::NumberFormat(unit_);
}

LabelSetupForm::Length LabelSetupForm::Show(int32_t micrometres) const
{
    return SetupLengths::Show(micrometres, unit_);
}

void LabelSetupForm::TakeLength(Length value, int32_t& field, int32_t minimum)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    field = std::max(*taken, minimum);
    Edited();
}

void LabelSetupForm::TakeMargin(Length value, int32_t Core::Margins::*side)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    margins_.*side = *taken;
    Edited();
}

void LabelSetupForm::RefreshNumbers()
{
    for (auto changed :
         {&LabelSetupForm::LabelWidthChanged, &LabelSetupForm::LabelHeightChanged, &LabelSetupForm::PaperWidthChanged,
          &LabelSetupForm::PaperHeightChanged, &LabelSetupForm::MarginLeftChanged, &LabelSetupForm::MarginTopChanged,
          &LabelSetupForm::MarginRightChanged, &LabelSetupForm::MarginBottomChanged,
          &LabelSetupForm::HorizontalGapChanged, &LabelSetupForm::VerticalGapChanged})
        Notify(changed);
    NumbersShown();
    Edited();
}

void LabelSetupForm::SetLandscape(bool value)
{
    if (value == landscape_) return;
    landscape_ = value;
    Notify(&LabelSetupForm::LandscapeChanged);
    Notify(&LabelSetupForm::IsPortraitChanged);
    Edited();
}

void LabelSetupForm::SetRotated(bool value)
{
    if (SetProperty(rotated_, value, &LabelSetupForm::RotatedChanged)) Edited();
}

void LabelSetupForm::SetColumns(int value)
{
    if (SetProperty(columns_, value, &LabelSetupForm::ColumnsChanged)) Edited();
}

void LabelSetupForm::SetRows(int value)
{
    if (SetProperty(rows_, value, &LabelSetupForm::RowsChanged)) Edited();
}

Command* LabelSetupForm::ManagePrintersCommand()
{
    return LazyCommand(manageCommand_, this, [this] { ManagePrinters(); });
}

Command* LabelSetupForm::CancelCommand()
{
    return LazyCommand(cancelCommand_, this, [this] { Cancel(); });
}

}  // namespace TarelBarcode::UI::ViewModels
