#include "ui/viewmodels/labelsetup/NewLabelWizardViewModel.h"

#include "app/localization/Texts.h"
#include "core/languages/PrintLayout.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Core::LengthUnit;
using Localization::Texts;

NewLabelWizardViewModel::NewLabelWizardViewModel(Services::PrinterStore& store, LengthUnit unit, QObject* parent)
    : ObservableObject(parent),
      store_(store)
{
    printers_ = store_.Printers().Items();
    SelectPrinter(store_.Last());
    const Core::LabelSetup setup;
    unit_ = unit;
    landscape_ = setup.Orientation == Core::LabelOrientation::Landscape;
    rotated_ = setup.Rotated180;
    mode_ = setup.Media == Core::MediaKind::Sheet ? PageSizeMode::Sheet
        : setup.PredefinedRoll                    ? PageSizeMode::Predefined
                                                  : PageSizeMode::Roll;
    format_ = Formats().front();
    for (const LabelFormat& format : Formats())
        if (setup.PredefinedRoll && format.Name == *setup.PredefinedRoll) format_ = format;
    labelWidth_ = Core::PrintLayout::PrintedWidth(setup);
    labelHeight_ = Core::PrintLayout::PrintedLength(setup);
    paperWidth_ = setup.PaperWidth > 0 ? setup.PaperWidth : 215900;
    paperHeight_ = setup.PaperHeight > 0 ? setup.PaperHeight : 279400;
    margins_ = setup.Margins;
    columns_ = std::max(1, setup.Grid.Columns);
    rows_ = std::max(1, setup.Grid.Rows);
    horizontalGap_ = setup.Grid.HorizontalGap;
    verticalGap_ = setup.Grid.VerticalGap;
    loading_ = false;
    RefreshNumbers();
}

LabelFormat NewLabelWizardViewModel::Mm(int width, int height)
{
    return {QString::number(width) + QStringLiteral(" × ") + QString::number(height) + QStringLiteral(" mm"),
            width * 1000, height * 1000};
}

const std::vector<LabelFormat>& NewLabelWizardViewModel::Formats()
{
    static const std::vector<LabelFormat> formats{{QStringLiteral("4 × 6 in"), 101600, 152400},
                                                  {QStringLiteral("4 × 4 in"), 101600, 101600},
                                                  {QStringLiteral("4 × 3 in"), 101600, 76200},
                                                  {QStringLiteral("4 × 2 in"), 101600, 50800},
                                                  {QStringLiteral("4 × 1 in"), 101600, 25400},
                                                  {QStringLiteral("3 × 2 in"), 76200, 50800},
                                                  {QStringLiteral("3 × 1 in"), 76200, 25400},
                                                  {QStringLiteral("2.25 × 1.25 in"), 57150, 31750},
                                                  {QStringLiteral("2 × 1 in"), 50800, 25400},
                                                  {QStringLiteral("1.5 × 1 in"), 38100, 25400},
                                                  Mm(100, 150),
                                                  Mm(100, 100),
                                                  Mm(100, 50),
                                                  Mm(76, 38),
                                                  Mm(60, 40),
                                                  Mm(57, 32),
                                                  Mm(50, 30),
                                                  Mm(50, 25),
                                                  Mm(40, 30),
                                                  Mm(38, 25),
                                                  Mm(32, 25)};
    return formats;
}

QString NewLabelWizardViewModel::Title() const
{
    return Texts::Current()[QStringLiteral("WizardTitle")];
}

QString NewLabelWizardViewModel::StepTitle() const
{
    return Texts::Current()[QStringLiteral("WizardStep%1Title").arg(step_ + 1)];
}

QString NewLabelWizardViewModel::StepHint() const
{
    return Texts::Current()[QStringLiteral("WizardStep%1Hint").arg(step_ + 1)];
}

void NewLabelWizardViewModel::SetStep(int step)
{
    if (step == step_) return;
    step_ = step;
    for (const char* name : {"Step", "StepTitle", "StepHint", "IsStep1", "IsStep2", "IsStep3", "IsStep4", "IsStep5"})
        Notify(name);
    BackCommand()->NotifyCanExecuteChanged();
    NextCommand()->NotifyCanExecuteChanged();
}

const Printing::PrinterProfile* NewLabelWizardViewModel::Printer() const
{
    return printerIndex_ >= 0 && printerIndex_ < static_cast<int>(printers_.size())
        ? &printers_[static_cast<size_t>(printerIndex_)]
        : nullptr;
}

void NewLabelWizardViewModel::SetPrinterIndex(int index)
{
    if (index < 0 || index >= static_cast<int>(printers_.size())) index = -1;
    if (index == printerIndex_) return;
    printerIndex_ = index;
    Notify("Printer");
    Notify("PrinterDetails");
    RefreshSummary();
}

void NewLabelWizardViewModel::SelectPrinter(const Printing::PrinterProfile* found)
{
    SetPrinterIndex(SetupLengths::IndexIn(printers_, store_.Printers().Items(), found));
}

QString NewLabelWizardViewModel::PrinterDetails() const
{
    const Printing::PrinterProfile* printer = Printer();
    return printer ? SetupLengths::PrinterDetails(*printer) : QString();
}

void NewLabelWizardViewModel::SetMode(PageSizeMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    for (const char* name : {"Mode", "IsRoll", "IsSheet", "IsPredefined"}) Notify(name);
    RefreshSummary();
}

void NewLabelWizardViewModel::SetIsRoll(bool value)
{
    if (value) SetMode(PageSizeMode::Roll);
}

void NewLabelWizardViewModel::SetIsSheet(bool value)
{
    if (value) SetMode(PageSizeMode::Sheet);
}

void NewLabelWizardViewModel::SetIsPredefined(bool value)
{
    if (value) SetMode(PageSizeMode::Predefined);
}

void NewLabelWizardViewModel::SetFormat(std::optional<LabelFormat> format)
{
    SetProperty(format_, format, "Format");
}

void NewLabelWizardViewModel::SetLandscape(bool value)
{
    if (value == landscape_) return;
    landscape_ = value;
    Notify("Landscape");
    Notify("IsPortrait");
    RefreshSummary();
}

void NewLabelWizardViewModel::SetRotated(bool value)
{
    if (SetProperty(rotated_, value, "Rotated")) RefreshSummary();
}

const std::vector<LengthUnit>& NewLabelWizardViewModel::Units() const
{
    return SetupLengths::Units();
}

void NewLabelWizardViewModel::SetUnit(LengthUnit unit)
{
    if (unit == unit_) return;
    unit_ = unit;
    for (const char* name : {"Unit", "UnitSuffix", "Increment", "Format3"}) Notify(name);
    RefreshNumbers();
}

QString NewLabelWizardViewModel::UnitSuffix() const
{
    return SetupLengths::UnitSuffix(unit_);
}
double NewLabelWizardViewModel::Increment() const
{
    return SetupLengths::Increment(unit_);
}
QString NewLabelWizardViewModel::Format3() const
{
    return SetupLengths::NumberFormat(unit_);
}

void NewLabelWizardViewModel::TakeLength(Length value, int32_t& field, int32_t minimum)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    field = std::max(*taken, minimum);
    RefreshSummary();
}

void NewLabelWizardViewModel::TakeMargin(Length value, int32_t Core::Margins::*side)
{
    if (loading_) return;
    const std::optional<int32_t> taken = SetupLengths::Take(value, unit_);
    if (!taken) return;
    margins_.*side = *taken;
    RefreshSummary();
}

using Wizard = NewLabelWizardViewModel;
Wizard::Length Wizard::LabelWidth() const
{
    return SetupLengths::Show(labelWidth_, unit_);
}
void Wizard::SetLabelWidth(Length value)
{
    TakeLength(value, labelWidth_, 1000);
}
Wizard::Length Wizard::LabelHeight() const
{
    return SetupLengths::Show(labelHeight_, unit_);
}
void Wizard::SetLabelHeight(Length value)
{
    TakeLength(value, labelHeight_, 1000);
}
Wizard::Length Wizard::PaperWidth() const
{
    return SetupLengths::Show(paperWidth_, unit_);
}
void Wizard::SetPaperWidth(Length value)
{
    TakeLength(value, paperWidth_, 1000);
}
Wizard::Length Wizard::PaperHeight() const
{
    return SetupLengths::Show(paperHeight_, unit_);
}
void Wizard::SetPaperHeight(Length value)
{
    TakeLength(value, paperHeight_, 1000);
}
Wizard::Length Wizard::HorizontalGap() const
{
    return SetupLengths::Show(horizontalGap_, unit_);
}
void Wizard::SetHorizontalGap(Length value)
{
    TakeLength(value, horizontalGap_, 0);
}
Wizard::Length Wizard::VerticalGap() const
{
    return SetupLengths::Show(verticalGap_, unit_);
}
void Wizard::SetVerticalGap(Length value)
{
    TakeLength(value, verticalGap_, 0);
}
Wizard::Length Wizard::MarginLeft() const
{
    return SetupLengths::Show(margins_.Left, unit_);
}
void Wizard::SetMarginLeft(Length value)
{
    TakeMargin(value, &Core::Margins::Left);
}
Wizard::Length Wizard::MarginTop() const
{
    return SetupLengths::Show(margins_.Top, unit_);
}
void Wizard::SetMarginTop(Length value)
{
    TakeMargin(value, &Core::Margins::Top);
}
Wizard::Length Wizard::MarginRight() const
{
    return SetupLengths::Show(margins_.Right, unit_);
}
void Wizard::SetMarginRight(Length value)
{
    TakeMargin(value, &Core::Margins::Right);
}
Wizard::Length Wizard::MarginBottom() const
{
    return SetupLengths::Show(margins_.Bottom, unit_);
}
void Wizard::SetMarginBottom(Length value)
{
    TakeMargin(value, &Core::Margins::Bottom);
}

void NewLabelWizardViewModel::SetColumns(int value)
{
    if (SetProperty(columns_, value, "Columns")) RefreshSummary();
}

void NewLabelWizardViewModel::SetRows(int value)
{
    if (SetProperty(rows_, value, "Rows")) RefreshSummary();
}

std::pair<double, double> NewLabelWizardViewModel::IconSize(double a, double b)
{
    const double scale = 28.0 / std::max(1.0, std::max(a, b));
    return {std::max(12.0, a * scale), std::max(12.0, b * scale)};
}

std::pair<double, double> NewLabelWizardViewModel::PreviewSize() const
{
    const double width = landscape_ ? labelHeight_ : labelWidth_;
    const double height = landscape_ ? labelWidth_ : labelHeight_;
    const double scale = 150.0 / std::max(1.0, std::max(width, height));
    return {std::max(20.0, width * scale), std::max(20.0, height * scale)};
}

void NewLabelWizardViewModel::RefreshNumbers()
{
    for (const char* name : {"LabelWidth", "LabelHeight", "PaperWidth", "PaperHeight", "MarginLeft", "MarginTop",
                             "MarginRight", "MarginBottom", "HorizontalGap", "VerticalGap"})
        Notify(name);
    RefreshSummary();
}

void NewLabelWizardViewModel::SetSummary(QString& field, QString value, const char* name)
{
    SetProperty(field, std::move(value), name);
}

void NewLabelWizardViewModel::RefreshSummary()
{
    const Printing::PrinterProfile* printer = Printer();
    SetSummary(summaryPrinter_,
               printer && !printer->Name.isEmpty() ? printer->Name
                                                   : Texts::Current()[QStringLiteral("WizardNoPrinter")],
               "SummaryPrinter");
    SetSummary(summaryLabel_, SetupLengths::Size(labelWidth_, labelHeight_, unit_), "SummaryLabel");

    Core::LabelSetup working;
    working.Width = landscape_ ? labelHeight_ : labelWidth_;
    working.Height = landscape_ ? labelWidth_ : labelHeight_;
    working.Orientation = landscape_ ? Core::LabelOrientation::Landscape : Core::LabelOrientation::Portrait;
    working.Margins = margins_;
    working.Grid.Columns = std::max(1, columns_);
    working.Grid.Rows = std::max(1, rows_);
    working.Grid.HorizontalGap = horizontalGap_;
    working.Grid.VerticalGap = verticalGap_;
    SetSummary(summaryPaper_,
               mode_ == PageSizeMode::Sheet ? SetupLengths::Size(paperWidth_, paperHeight_, unit_)
                                            : SetupLengths::Size(Core::PrintLayout::PageWidth(working),
                                                                 Core::PrintLayout::PageLength(working), unit_),
               "SummaryPaper");

    QString layout =
        Texts::Current()[landscape_ ? QStringLiteral("WizardLandscape") : QStringLiteral("WizardPortrait")];
    if (rotated_) layout += QStringLiteral(" · 180°");
    if (static_cast<int64_t>(columns_) * rows_ > 1)
        layout += QStringLiteral(" · ") + QString::number(columns_) + QStringLiteral(" × ") + QString::number(rows_);
    SetSummary(summaryLayout_, std::move(layout), "SummaryLayout");

    for (const char* name : {"PreviewWidth", "PreviewHeight", "PortraitIconWidth", "PortraitIconHeight",
                             "LandscapeIconWidth", "LandscapeIconHeight"})
        Notify(name);
}

void NewLabelWizardViewModel::ApplyPredefinedSize()
{
    if (step_ != 1 || mode_ != PageSizeMode::Predefined || !format_) return;
    labelWidth_ = format_->Width;
    labelHeight_ = format_->Height;
}

void NewLabelWizardViewModel::Back()
{
    SetStep(step_ - 1);
}

void NewLabelWizardViewModel::Next()
{
    if (step_ == 1 && mode_ == PageSizeMode::Predefined && format_) {
        ApplyPredefinedSize();
        RefreshNumbers();
    }
    SetStep(step_ + 1);
    RefreshSummary();
}

void NewLabelWizardViewModel::Finish()
{
    ApplyPredefinedSize();
    Core::LabelSetup setup;
    setup.Width = landscape_ ? labelHeight_ : labelWidth_;
    setup.Height = landscape_ ? labelWidth_ : labelHeight_;
    setup.Orientation = landscape_ ? Core::LabelOrientation::Landscape : Core::LabelOrientation::Portrait;
    setup.Rotated180 = rotated_;
    const bool sheet = mode_ == PageSizeMode::Sheet;
    setup.Media = sheet ? Core::MediaKind::Sheet : Core::MediaKind::Roll;
    setup.PaperWidth = sheet ? paperWidth_ : 0;
    setup.PaperHeight = sheet ? paperHeight_ : 0;
    if (mode_ == PageSizeMode::Predefined && format_) setup.PredefinedRoll = format_->Name;
    setup.Margins = margins_;
    setup.Grid.Columns = std::max(1, columns_);
    setup.Grid.Rows = std::max(1, rows_);
    setup.Grid.HorizontalGap = horizontalGap_;
    setup.Grid.VerticalGap = verticalGap_;
    setup.DisplayUnit = unit_;

    const Printing::PrinterProfile* printer = Printer();
    store_.Remember(printer);
    LabelSetupResult result;
    result.Setup = setup;
    if (printer) {
        result.PrinterName = printer->Name;
        if (!printer->LanguageId.isEmpty()) result.LanguageId = printer->LanguageId;
        result.Dpi = printer->Dpi;
    }
    result_ = std::move(result);
    emit CloseRequested();
}

void NewLabelWizardViewModel::ReloadPrinters()
{
    const Printing::PrinterProfile* current = Printer();
    const std::optional<QString> name = current ? std::optional<QString>(current->Name) : std::nullopt;
    printerIndex_ = -1;
    printers_ = store_.Printers().Items();
    Notify("Printers");
    Notify("HasPrinters");
    const Printing::PrinterProfile* found = name ? store_.Find(*name) : nullptr;
    SelectPrinter(found ? found : store_.Last());
    Notify("Printer");
    Notify("PrinterDetails");
    RefreshSummary();
}

Command* NewLabelWizardViewModel::BackCommand()
{
    if (!backCommand_)
        backCommand_ =
            new Command([this](const QVariant&) { Back(); }, [this](const QVariant&) { return CanGoBack(); }, this);
    return backCommand_;
}

Command* NewLabelWizardViewModel::NextCommand()
{
    if (!nextCommand_)
        nextCommand_ =
            new Command([this](const QVariant&) { Next(); }, [this](const QVariant&) { return CanGoNext(); }, this);
    return nextCommand_;
}

Command* NewLabelWizardViewModel::CancelCommand()
{
    if (!cancelCommand_) cancelCommand_ = new Command([this](const QVariant&) { Cancel(); }, {}, this);
    return cancelCommand_;
}

Command* NewLabelWizardViewModel::FinishCommand()
{
    if (!finishCommand_) finishCommand_ = new Command([this](const QVariant&) { Finish(); }, {}, this);
    return finishCommand_;
}

Command* NewLabelWizardViewModel::ManagePrintersCommand()
{
    if (!manageCommand_) manageCommand_ = new Command([this](const QVariant&) { ManagePrinters(); }, {}, this);
    return manageCommand_;
}

}  // namespace TarelBarcode::UI::ViewModels
