#include "ui/viewmodels/labelsetup/NewLabelWizardViewModel.h"

#include "core/languages/PrintLayout.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/labelsetup/SetupLengths.h"

#include <algorithm>

namespace TarelBarcode::UI::ViewModels {

using Core::LengthUnit;
using Localization::Texts;

NewLabelWizardViewModel::NewLabelWizardViewModel(Services::PrinterStore& store, LengthUnit unit, QObject* parent)
    : LabelSetupForm(store, parent)
{
    const Core::LabelSetup setup;
    Load(setup, nullptr);
    unit_ = unit;
    mode_ = setup.Media == Core::MediaKind::Sheet ? PageSizeMode::Sheet
        : setup.PredefinedRoll                    ? PageSizeMode::Predefined
                                                  : PageSizeMode::Roll;
    format_ = Formats().front();
    for (const LabelFormat& format : Formats())
        if (setup.PredefinedRoll && format.Name == *setup.PredefinedRoll) format_ = format;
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
    for (auto changed : {&NewLabelWizardViewModel::StepChanged, &NewLabelWizardViewModel::StepTitleChanged,
                         &NewLabelWizardViewModel::StepHintChanged})
        Notify(changed);
    BackCommand()->NotifyCanExecuteChanged();
    NextCommand()->NotifyCanExecuteChanged();
}

void NewLabelWizardViewModel::SetMode(PageSizeMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    for (auto changed : {&NewLabelWizardViewModel::ModeChanged, &NewLabelWizardViewModel::IsRollChanged,
                         &NewLabelWizardViewModel::IsSheetChanged, &NewLabelWizardViewModel::IsPredefinedChanged})
        Notify(changed);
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
    SetProperty(format_, format, &NewLabelWizardViewModel::FormatChanged);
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

void NewLabelWizardViewModel::SetSummary(QString& field, QString value, void (NewLabelWizardViewModel::*changed)())
{
    SetProperty(field, std::move(value), changed);
}

void NewLabelWizardViewModel::RefreshSummary()
{
    const Printing::PrinterProfile* printer = Printer();
    SetSummary(summaryPrinter_,
               printer && !printer->Name.isEmpty() ? printer->Name
                                                   : Texts::Current()[QStringLiteral("WizardNoPrinter")],
               &NewLabelWizardViewModel::SummaryPrinterChanged);
    SetSummary(summaryLabel_, SetupLengths::Size(labelWidth_, labelHeight_, unit_),
               &NewLabelWizardViewModel::SummaryLabelChanged);

    const Core::LabelSetup working = FormSetup();
    SetSummary(summaryPaper_,
               mode_ == PageSizeMode::Sheet ? SetupLengths::Size(paperWidth_, paperHeight_, unit_)
                                            : SetupLengths::Size(Core::PrintLayout::PageWidth(working),
                                                                 Core::PrintLayout::PageLength(working), unit_),
               &NewLabelWizardViewModel::SummaryPaperChanged);

    QString layout =
        Texts::Current()[landscape_ ? QStringLiteral("WizardLandscape") : QStringLiteral("WizardPortrait")];
    if (rotated_) layout += QStringLiteral(" · 180°");
    if (static_cast<int64_t>(columns_) * rows_ > 1)
        layout += QStringLiteral(" · ") + QString::number(columns_) + QStringLiteral(" × ") + QString::number(rows_);
    SetSummary(summaryLayout_, std::move(layout), &NewLabelWizardViewModel::SummaryLayoutChanged);

    for (auto changed :
         {&NewLabelWizardViewModel::PreviewWidthChanged, &NewLabelWizardViewModel::PreviewHeightChanged,
          &NewLabelWizardViewModel::PortraitIconWidthChanged, &NewLabelWizardViewModel::PortraitIconHeightChanged,
          &NewLabelWizardViewModel::LandscapeIconWidthChanged, &NewLabelWizardViewModel::LandscapeIconHeightChanged})
        Notify(changed);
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
    Core::LabelSetup setup = FormSetup();
    const bool sheet = mode_ == PageSizeMode::Sheet;
    setup.Media = sheet ? Core::MediaKind::Sheet : Core::MediaKind::Roll;
    setup.PaperWidth = sheet ? paperWidth_ : 0;
    setup.PaperHeight = sheet ? paperHeight_ : 0;
    if (mode_ == PageSizeMode::Predefined && format_) setup.PredefinedRoll = format_->Name;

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

Command* NewLabelWizardViewModel::BackCommand()
{
    return LazyCommand(
        backCommand_, this, [this] { Back(); }, [this](const QVariant&) { return CanGoBack(); });
}

Command* NewLabelWizardViewModel::NextCommand()
{
    return LazyCommand(
        nextCommand_, this, [this] { Next(); }, [this](const QVariant&) { return CanGoNext(); });
}

Command* NewLabelWizardViewModel::FinishCommand()
{
    return LazyCommand(finishCommand_, this, [this] { Finish(); });
}

}  // namespace TarelBarcode::UI::ViewModels
