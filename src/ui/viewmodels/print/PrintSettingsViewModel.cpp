/*
 * Keeps the user's print choices in two places: the counts, speed, darkness and printer row are
 * fields here, while the grid, gap and left margin are read from and written to the label document
 * itself. Setters of the first kind go through SetProperty and then rebuild; those of the second
 * compare with the document, write to it and end in ColumnsChanged. The fields may hold empty or
 * out-of-range entries, so jobs read the clamped Current values. ApplyDefaults copies speed and
 * darkness into the document during a rebuild.
 */
#include "ui/viewmodels/print/PrintSettingsViewModel.h"

#include "core/languages/PrintLayout.h"
#include "data/DataService.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/common/Rounding.h"

#include <QLocale>

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrinterProfile;

namespace {

// The position here is the number FillOrderIndex returns and SetFillOrderIndex takes: four
// horizontal orders, then the same corners vertically. Moving an entry would make the shown text
// disagree with the stored grid.
const char* const FillOrderKeys[] = {"OrderHTopLeft", "OrderHTopRight", "OrderHBottomLeft", "OrderHBottomRight",
                                     "OrderVTopLeft", "OrderVTopRight", "OrderVBottomLeft", "OrderVBottomRight"};

// An empty field counts as 1, and the result stays between 1 and hi: with hi 9999, an entry of 0
// gives 1 and 12000 gives 9999.
int32_t ClampedCount(const PrintSettingsViewModel::OptionalDecimal& value, int64_t hi)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value.value_or(Core::Decimal(1)).ToInt64Clamped(1, hi), 1, hi));
}

}  // namespace

// Uses the system's decimal separator. The pattern 0.# drops a zero decimal and others keep it:
// 12000 gives 12 with 0.# but 12.0 with 0.0, while 12500 gives 12.5 with both.
QString PrintSettingsViewModel::Millimetres(int64_t micrometres, const char* pattern)
{
    const double mm = static_cast<double>(micrometres) / 1000.0;
    if (QLatin1String(pattern) == QLatin1String("0.#")) {
        QString text = QLocale::system().toString(mm, 'f', 1);
        const QString zero = QLocale::system().decimalPoint() + QLatin1Char('0');
        if (text.endsWith(zero)) text.chop(zero.size());
        return text;
    }
    return QLocale::system().toString(mm, 'f', 1);
}

PrintSettingsViewModel::PrintSettingsViewModel(Core::LabelDocument& document,
                                               const std::vector<PrinterProfile>& profiles,
                                               const PrinterProfile* selected, PrintSettingsLinks links,
                                               QObject* parent)
    : ObservableObject(parent),
      document_(document),
      links_(std::move(links))
{
    const Texts& texts = Texts::Current();
    for (const char* key : FillOrderKeys) fillOrders_.append(texts[QString::fromLatin1(key)]);
    for (const PrinterProfile& profile : profiles) printers_.Append(profile);

    const Core::PrintDefaults& defaults = document_.PrintDefaults;
    useDarkness_ = defaults.Darkness.has_value();
    darkness_ = Core::Decimal(defaults.Darkness.value_or(15));
    useSpeed_ = defaults.Speed.has_value();
    speed_ = Core::Decimal(defaults.Speed.value_or(4));

    // Matches by name, not by address as SetPrinter does. Without a selected profile the first row
    // is taken; a selected name missing from the list leaves the index at -1.
    for (qsizetype i = 0; i < printers_.Count(); ++i) {
        if (selected ? printers_.At(i).Name == selected->Name : true) {
            printerIndex_ = static_cast<int>(i);
            break;
        }
    }
}

void PrintSettingsViewModel::RefreshFillOrders()
{
    const Texts& texts = Texts::Current();
    QStringList orders;
    for (const char* key : FillOrderKeys) orders.append(texts[QString::fromLatin1(key)]);
    if (orders != fillOrders_) {
        fillOrders_ = orders;
        Notify(&PrintSettingsViewModel::FillOrdersChanged);
    }
}

// ---- Printer

const PrinterProfile* PrintSettingsViewModel::Printer() const
{
    return printerIndex_ >= 0 && printerIndex_ < printers_.Count() ? &printers_.At(printerIndex_) : nullptr;
}

// Looks the profile up by address, so a copy with the same name is not found and clears the
// choice, as null does.
void PrintSettingsViewModel::SetPrinter(const PrinterProfile* profile)
{
    int index = -1;
    for (qsizetype i = 0; profile && i < printers_.Count(); ++i)
        if (&printers_.At(i) == profile) index = static_cast<int>(i);
    SetPrinterIndex(index);
}

void PrintSettingsViewModel::SetPrinterIndex(int index)
{
    if (index < -1 || index >= printers_.Count()) index = -1;
    if (index == printerIndex_) return;
    printerIndex_ = index;
    // The rebuild reads the choice back through Printer(), so the index must be stored before it.
    links_.Rebuild();
    Notify(&PrintSettingsViewModel::PrinterChanged);
    links_.PrintStateChanged();
}

// Keeps the choice by name. When that name is gone or none was given, the first row is chosen; an
// empty list gives -1.
void PrintSettingsViewModel::ReloadPrinters(const std::vector<PrinterProfile>& profiles, const PrinterProfile* selected)
{
    // The selected profile may live in the list being replaced.
    const std::optional<QString> wanted = selected ? std::optional<QString>(selected->Name) : std::nullopt;
    // Reset before the list is refilled, so Printer() gives null meanwhile and not a row that
    // merely has the old number.
    printerIndex_ = -1;
    printers_.Clear();
    for (const PrinterProfile& profile : profiles) printers_.Append(profile);
    Notify(&PrintSettingsViewModel::PrintersChanged);
    Notify(&PrintSettingsViewModel::HasPrintersChanged);
    int index = printers_.Count() > 0 ? 0 : -1;
    for (qsizetype i = 0; wanted && i < printers_.Count(); ++i)
        if (printers_.At(i).Name == *wanted) {
            index = static_cast<int>(i);
            break;
        }
    // The old row is gone, so the choice counts as new even at the same index.
    printerIndex_ = -2;
    SetPrinterIndex(index);
    if (printerIndex_ == -2) printerIndex_ = -1;
}

// ---- Settings

void PrintSettingsViewModel::SetQuantity(const OptionalDecimal& value)
{
    // The rebuild follows only when SetProperty reports a change. The raw entry is kept, even if
    // empty or out of range, and is clamped when CurrentQuantity reads it.
    if (SetProperty(quantity_, value, &PrintSettingsViewModel::QuantityChanged)) links_.Rebuild();
}

void PrintSettingsViewModel::SetCopies(const OptionalDecimal& value)
{
    if (SetProperty(copies_, value, &PrintSettingsViewModel::CopiesChanged)) links_.Rebuild();
}

void PrintSettingsViewModel::SetSets(const OptionalDecimal& value)
{
    if (SetProperty(sets_, value, &PrintSettingsViewModel::SetsChanged)) links_.Rebuild();
}

void PrintSettingsViewModel::SetSpeed(const OptionalDecimal& value)
{
    if (SetProperty(speed_, value, &PrintSettingsViewModel::SpeedChanged)) links_.Rebuild();
}

void PrintSettingsViewModel::SetDarkness(const OptionalDecimal& value)
{
    if (SetProperty(darkness_, value, &PrintSettingsViewModel::DarknessChanged)) links_.Rebuild();
}

void PrintSettingsViewModel::SetUseSpeed(bool value)
{
    if (SetProperty(useSpeed_, value, &PrintSettingsViewModel::UseSpeedChanged)) links_.Rebuild();
}

void PrintSettingsViewModel::SetUseDarkness(bool value)
{
    if (SetProperty(useDarkness_, value, &PrintSettingsViewModel::UseDarknessChanged)) links_.Rebuild();
}

int32_t PrintSettingsViewModel::CurrentQuantity() const
{
    return ClampedCount(quantity_, 99999);
}

int32_t PrintSettingsViewModel::CurrentCopies() const
{
    return ClampedCount(copies_, 9999);
}

int32_t PrintSettingsViewModel::CurrentSets() const
{
    return ClampedCount(sets_, 9999);
}

// The entered quantity applies without a data source or in SameRecord mode; for Fixed and
// FromField, CopiesText tells where the number comes from.
bool PrintSettingsViewModel::AsksQuantity() const
{
    return !document_.DataSource || document_.DataSource->CopiesMode == Core::DataCopiesMode::SameRecord;
}

QString PrintSettingsViewModel::CopiesText() const
{
    if (!document_.DataSource) return {};
    const Core::DataSourceBinding& binding = *document_.DataSource;
    const Texts& texts = Texts::Current();
    if (binding.CopiesMode == Core::DataCopiesMode::Fixed)
        return texts.Format(QStringLiteral("PrintCopiesFixed"), Data::DataService::FixedCopiesOf(binding));
    // A dash is shown while the field name is missing or empty.
    if (binding.CopiesMode == Core::DataCopiesMode::FromField)
        return texts.Format(QStringLiteral("PrintCopiesField"),
                            binding.QuantityField && !binding.QuantityField->isEmpty() ? *binding.QuantityField
                                                                                       : QStringLiteral("—"));
    return {};
}

// PrepareRebuild calls this whenever it finds a printer language, so DocumentEdited is sent only
// if a stored value changed; otherwise plain rebuilds would count as edits. An option switched off
// is stored as no value. One switched on with an empty field gets 15 for darkness or 4 for speed,
// the constructor's own fallbacks. Entries are held to 0 to 30 and 1 to 14, so a speed of 20 is
// stored as 14.
void PrintSettingsViewModel::ApplyDefaults()
{
    Core::PrintDefaults& defaults = document_.PrintDefaults;
    const Core::PrintDefaults before = defaults;
    defaults.Darkness = useDarkness_
        ? std::optional<int32_t>(static_cast<int32_t>(darkness_.value_or(Core::Decimal(15)).ToInt64Clamped(0, 30)))
        : std::nullopt;
    defaults.Speed = useSpeed_
        ? std::optional<int32_t>(static_cast<int32_t>(speed_.value_or(Core::Decimal(4)).ToInt64Clamped(1, 14)))
        : std::nullopt;
    if (defaults.Darkness != before.Darkness || defaults.Speed != before.Speed) emit DocumentEdited();
}

// ---- Roll settings

PrintSettingsViewModel::OptionalDecimal PrintSettingsViewModel::RollColumns() const
{
    return Core::Decimal(std::max(1, document_.Setup.Grid.Columns));
}

PrintSettingsViewModel::OptionalDecimal PrintSettingsViewModel::ColumnGap() const
{
    return MillimetresOf(document_.Setup.Grid.HorizontalGap);
}

PrintSettingsViewModel::OptionalDecimal PrintSettingsViewModel::LeftMargin() const
{
    return MillimetresOf(document_.Setup.Margins.Left);
}

bool PrintSettingsViewModel::HasColumns() const
{
    return document_.Setup.Grid.Columns >= 2 || document_.Setup.Grid.Rows > 1;
}

bool PrintSettingsViewModel::FillConsecutive() const
{
    return document_.Setup.Grid.Fill == Core::GridFill::Consecutive;
}

bool PrintSettingsViewModel::FillSame() const
{
    return document_.Setup.Grid.Fill == Core::GridFill::SameInRow;
}

// The corner's number is the place within a group of four, and a vertical direction adds 4: corner
// 2 filled vertically is 6.
int PrintSettingsViewModel::FillOrderIndex() const
{
    const Core::LabelGrid& grid = document_.Setup.Grid;
    return static_cast<int>(grid.StartCorner) + (grid.Direction == Core::FillDirection::Vertical ? 4 : 0);
}

namespace {

// Empty means 0, and the entry is held to 0 to 100 mm before scaling: 2.5 gives 2500 and 150 gives
// 100000.
int32_t Micrometres(const PrintSettingsViewModel::OptionalDecimal& millimetres)
{
    const Core::Decimal mm = std::clamp(millimetres.value_or(Core::Decimal(0)), Core::Decimal(0), Core::Decimal(100));
    return NearestInt32(mm * Core::Decimal(1000));
}

}  // namespace

void PrintSettingsViewModel::SetRollColumns(const OptionalDecimal& value)
{
    const auto columns = static_cast<int32_t>(value.value_or(Core::Decimal(1)).ToInt64Clamped(1, 6));
    // Compared after clamping, so an entry of 9 on a roll of 6 columns is no edit.
    if (columns == document_.Setup.Grid.Columns) return;
    document_.Setup.Grid.Columns = columns;
    ColumnsChanged();
}

void PrintSettingsViewModel::SetColumnGap(const OptionalDecimal& value)
{
    const int32_t gap = Micrometres(value);
    if (gap == document_.Setup.Grid.HorizontalGap) return;
    document_.Setup.Grid.HorizontalGap = gap;
    ColumnsChanged();
}

void PrintSettingsViewModel::SetLeftMargin(const OptionalDecimal& value)
{
    const int32_t left = Micrometres(value);
    const Core::Margins& old = document_.Setup.Margins;
    if (left == old.Left) return;
    // The margins are replaced whole, so the other three are carried over. The reference old
    // points at the object being overwritten, but its values are read before the assignment.
    document_.Setup.Margins = Core::Margins(left, old.Top, old.Right, old.Bottom);
    ColumnsChanged();
}

void PrintSettingsViewModel::SetFillConsecutive(bool value)
{
    // False is ignored: a mode is left by turning the other one on, so switching produces one
    // edit, not two.
    if (!value || FillConsecutive()) return;
    document_.Setup.Grid.Fill = Core::GridFill::Consecutive;
    ColumnsChanged();
}

void PrintSettingsViewModel::SetFillSame(bool value)
{
    if (!value || FillSame()) return;
    document_.Setup.Grid.Fill = Core::GridFill::SameInRow;
    ColumnsChanged();
}

void PrintSettingsViewModel::SetFillOrderIndex(int index)
{
    if (index < 0 || index > 7 || index == FillOrderIndex()) return;
    // Both halves are written before the single announcement: 5 becomes vertical with corner 5 % 4
    // = 1.
    document_.Setup.Grid.Direction = index > 3 ? Core::FillDirection::Vertical : Core::FillDirection::Horizontal;
    document_.Setup.Grid.StartCorner = static_cast<Core::StartCorner>(index % 4);
    ColumnsChanged();
}

// Common end of the roll setters, called once the document holds the new value. The whole group is
// announced because one edit can change several readings: a new column count also affects
// HasColumns and the width text.
void PrintSettingsViewModel::ColumnsChanged()
{
    for (auto changed : {&PrintSettingsViewModel::RollColumnsChanged, &PrintSettingsViewModel::ColumnGapChanged,
                         &PrintSettingsViewModel::LeftMarginChanged, &PrintSettingsViewModel::HasColumnsChanged,
                         &PrintSettingsViewModel::FillConsecutiveChanged, &PrintSettingsViewModel::FillSameChanged,
                         &PrintSettingsViewModel::FillOrderIndexChanged, &PrintSettingsViewModel::RollWidthTextChanged})
        Notify(changed);
    emit DocumentEdited();
    links_.Rebuild();
}

QString PrintSettingsViewModel::SheetText() const
{
    const Core::LabelGrid& grid = document_.Setup.Grid;
    return Texts::Current().Format(QStringLiteral("PrintSheetText"), std::max(1, grid.Columns), std::max(1, grid.Rows),
                                   Core::PrintLayout::CellsPerPage(document_.Setup));
}

QString PrintSettingsViewModel::RollWidthText() const
{
    const Core::LabelSetup& setup = document_.Setup;
    // The margins are added in 64 bits, so large stored values cannot overflow: 2000 and 1500 show
    // as 3.5.
    return Texts::Current().Format(
        QStringLiteral("PrintRollWidth"), Millimetres(Core::PrintLayout::PageWidth(setup), "0.0"),
        std::max(1, setup.Grid.Columns), Millimetres(Core::PrintLayout::PrintedWidth(setup), "0.0"),
        Millimetres(setup.Grid.HorizontalGap, "0.0"),
        Millimetres(static_cast<int64_t>(setup.Margins.Left) + setup.Margins.Right, "0.0"));
}

Command* PrintSettingsViewModel::ManagePrintersCommand()
{
    return LazyCommand(managePrinters_, this, [this] { ManagePrinters(); });
}

}  // namespace TarelBarcode::UI::ViewModels
