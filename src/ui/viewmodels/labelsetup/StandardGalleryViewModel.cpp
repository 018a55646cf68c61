#include "ui/viewmodels/labelsetup/StandardGalleryViewModel.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Core::LengthUnit;
using Core::StandardLabel;
using Core::StandardSheet;
using Localization::Texts;

namespace {

// "0.###" in the system's culture.
QString SystemNumber(double value)
{
    return Localization::TrimmedNumber(value, 3, QLocale());
}

}  // namespace

StandardItem::StandardItem(StandardLabel label)
    : label_(std::move(label)),
      name_(StandardGalleryViewModel::SizeText(label_))
{}

QString StandardItem::Details() const
{
    return Texts::Current()[QStringLiteral("StdContent") + Core::EnumName(label_.Content)];
}

StandardGalleryViewModel::StandardGalleryViewModel(QObject* parent) : ObservableObject(parent)
{
    categories_.push_back({Texts::Current()[QStringLiteral("StdAll")], std::nullopt});
    for (int32_t i = 0; i < Core::EnumNamesOf(Core::StandardCategory{}).Count(); ++i) {
        const auto category = static_cast<Core::StandardCategory>(i);
        categories_.push_back({Texts::Current()[QStringLiteral("StdCat") + Core::EnumName(category)], category});
    }
    SetSelectedCategory(categories_.front());
}

QString StandardGalleryViewModel::Title() const
{
    return Texts::Current()[QStringLiteral("StdTitle")];
}

void StandardGalleryViewModel::SetSelectedCategory(std::optional<StandardCategoryItem> item)
{
    if (item == selectedCategory_) return;
    selectedCategory_ = std::move(item);
    OnSelectedCategoryChanged();
    Notify(&StandardGalleryViewModel::SelectedCategoryChanged);
}

void StandardGalleryViewModel::OnSelectedCategoryChanged()
{
    std::vector<std::shared_ptr<StandardItem>> items;
    for (const StandardLabel& entry : Core::StandardLabels::All())
        if (!selectedCategory_ || !selectedCategory_->Category || entry.Category == *selectedCategory_->Category)
            items.push_back(std::make_shared<StandardItem>(entry));
    items_ = std::move(items);
    Notify(&StandardGalleryViewModel::ItemsChanged);
    SetSelectedItem(items_.empty() ? nullptr : items_.front());
}

void StandardGalleryViewModel::SetSelectedItem(std::shared_ptr<StandardItem> item)
{
    if (item == selectedItem_) return;
    selectedItem_ = std::move(item);
    OnSelectedItemChanged();
    for (auto changed : {&StandardGalleryViewModel::SelectedItemChanged, &StandardGalleryViewModel::HasSelectionChanged,
                         &StandardGalleryViewModel::IsSheetChanged, &StandardGalleryViewModel::UnitTextChanged})
        Notify(changed);
    AcceptCommand()->NotifyCanExecuteChanged();
}

LengthUnit StandardGalleryViewModel::Unit() const
{
    return selectedItem_ ? selectedItem_->Label().Unit : LengthUnit::Millimeter;
}

QString StandardGalleryViewModel::UnitText() const
{
    return Unit() == LengthUnit::Inch ? QStringLiteral("in") : QStringLiteral("mm");
}

StandardGalleryViewModel::Measure StandardGalleryViewModel::ToUnit(int32_t micrometres) const
{
    return SetupLengths::RoundHalfEven(Core::UnitConverter::ToUnit(micrometres, Unit(), SetupLengths::Dpi),
                                       Unit() == LengthUnit::Inch ? 4 : 2);
}

void StandardGalleryViewModel::OnSelectedItemChanged()
{
    if (!selectedItem_) {
        if (previewDocument_) {
            previewDocument_.reset();
            Notify(&StandardGalleryViewModel::PreviewDocumentChanged);
        }
        return;
    }
    suppress_ = true;
    const StandardLabel& entry = selectedItem_->Label();
    const StandardSheet sheet = entry.Sheet.value_or(StandardSheet{0, 0, 1, 1, 0, 0, 0, 0});
    SetLabelWidth(ToUnit(entry.Width));
    SetLabelHeight(ToUnit(entry.Height));
    SetColumns(entry.Sheet ? sheet.Columns : 1);
    SetRows(entry.Sheet ? sheet.Rows : 1);
    SetMarginLeft(ToUnit(sheet.Left));
    SetMarginTop(ToUnit(sheet.Top));
    SetGapX(ToUnit(sheet.HorizontalGap));
    SetGapY(ToUnit(sheet.VerticalGap));
    suppress_ = false;
    Rebuild();
}

void StandardGalleryViewModel::SetMeasure(Measure& field, Measure value, void (StandardGalleryViewModel::*changed)())
{
    if (field.has_value() == value.has_value() && (!field || *field == *value)) return;
    field = value;
    Notify(changed);
    if (!suppress_) Rebuild();
}

int32_t StandardGalleryViewModel::Micrometres(Measure value) const
{
    try {
        return Core::UnitConverter::FromUnit(value.value_or(0), Unit(), SetupLengths::Dpi);
    } catch (const std::exception&) {
        // The screen bounds every field; an impossible value counts as nothing.
        return 0;
    }
}

std::pair<int32_t, int32_t> StandardGalleryViewModel::LabelSize() const
{
    return {std::max(1000, Micrometres(labelWidth_)), std::max(1000, Micrometres(labelHeight_))};
}

std::optional<StandardSheet> StandardGalleryViewModel::CurrentSheet(const StandardLabel& entry) const
{
    if (!entry.Sheet) return std::nullopt;
    StandardSheet sheet = *entry.Sheet;
    sheet.Columns = static_cast<int32_t>(std::trunc(std::clamp(columns_.value_or(1), 1.0, 50.0)));
    sheet.Rows = static_cast<int32_t>(std::trunc(std::clamp(rows_.value_or(1), 1.0, 100.0)));
    sheet.Left = std::max(0, Micrometres(marginLeft_));
    sheet.Top = std::max(0, Micrometres(marginTop_));
    sheet.HorizontalGap = std::max(0, Micrometres(gapX_));
    sheet.VerticalGap = std::max(0, Micrometres(gapY_));
    return sheet;
}

void StandardGalleryViewModel::Rebuild()
{
    if (!selectedItem_) return;
    const StandardLabel& entry = selectedItem_->Label();
    const std::optional<StandardSheet> sheet = CurrentSheet(entry);
    const auto [width, height] = LabelSize();
    const bool fits = !sheet || Core::StandardLabels::Fits(*sheet, width, height);
    SetProperty(sheetFits_, fits, &StandardGalleryViewModel::SheetFitsChanged);
    QString status;
    if (sheet)
        status = fits ? Texts::Current().Format(QStringLiteral("StdPerSheet"), sheet->Columns * sheet->Rows)
                      : Texts::Current()[QStringLiteral("StdDoesNotFit")];
    SetProperty(sheetStatus_, std::move(status), &StandardGalleryViewModel::SheetStatusChanged);
    AcceptCommand()->NotifyCanExecuteChanged();
    previewDocument_ = std::make_shared<Core::LabelDocument>(Core::StandardLabels::Create(entry, width, height, sheet));
    Notify(&StandardGalleryViewModel::PreviewDocumentChanged);
    Core::PrintJobSettings job;
    job.Quantity = sheet ? std::max(1, sheet->Columns * sheet->Rows) : 1;
    previewJob_ = Core::PrintJob(job);
    Notify(&StandardGalleryViewModel::PreviewJobChanged);
}

void StandardGalleryViewModel::Accept()
{
    if (!selectedItem_) return;
    const StandardLabel& entry = selectedItem_->Label();
    const auto [width, height] = LabelSize();
    result_ = Core::StandardLabels::Create(entry, width, height, CurrentSheet(entry));
    accepted_ = true;
    emit CloseRequested();
}

QString StandardGalleryViewModel::SizeText(const StandardLabel& entry)
{
    const bool inch = entry.Unit == LengthUnit::Inch;
    const auto shown = [&](int32_t micrometres) {
        return SystemNumber(SetupLengths::RoundHalfEven(
            Core::UnitConverter::ToUnit(micrometres, entry.Unit, SetupLengths::Dpi), inch ? 3 : 1));
    };
    const QString size = shown(entry.Width) + QStringLiteral(" × ") + shown(entry.Height)
        + (inch ? QStringLiteral(" in") : QStringLiteral(" mm"));
    if (!entry.Sheet) return size;
    const QString key = entry.Category == Core::StandardCategory::A4Sheet ? QStringLiteral("StdA4Name")
                                                                          : QStringLiteral("StdLetterName");
    return Texts::Current().Format(key, entry.Sheet->Columns * entry.Sheet->Rows, size);
}

Command* StandardGalleryViewModel::AcceptCommand()
{
    return LazyCommand(
        acceptCommand_, this, [this] { Accept(); }, [this](const QVariant&) { return CanAccept(); });
}

Command* StandardGalleryViewModel::CancelCommand()
{
    return LazyCommand(cancelCommand_, this, [this] { Cancel(); });
}

}  // namespace TarelBarcode::UI::ViewModels
