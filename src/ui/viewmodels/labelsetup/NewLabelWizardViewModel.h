#pragma once

#include "core/model/LabelDocument.h"
#include "ui/services/PrinterStore.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/labelsetup/LabelSetupForm.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

enum class PageSizeMode { Roll, Sheet, Predefined };

// A predefined roll label size; micrometres across the head and along the feed.
struct LabelFormat {
    QString Name;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const LabelFormat&) const = default;
};

// The five-step new-label wizard: printer, paper, orientation, size and grid, summary. Finish
// builds Result; the wizard never touches a document.
class NewLabelWizardViewModel : public LabelSetupForm {
    Q_OBJECT
public:
    static constexpr int LastStep = 4;

    // The store must outlive the view model.
    NewLabelWizardViewModel(Services::PrinterStore& store, Core::LengthUnit unit, QObject* parent = nullptr);

    QString Title() const;
    int Step() const { return step_; }
    void SetStep(int step);
    QString StepTitle() const;
    QString StepHint() const;
    bool IsStep(int oneBased) const { return step_ == oneBased - 1; }

    bool HasPrinters() const { return !printers_.empty(); }

    PageSizeMode Mode() const { return mode_; }
    void SetMode(PageSizeMode mode);
    bool IsRoll() const { return mode_ == PageSizeMode::Roll; }
    bool IsSheet() const { return mode_ == PageSizeMode::Sheet; }
    bool IsPredefined() const { return mode_ == PageSizeMode::Predefined; }
    // Setting false changes nothing: the three are one choice.
    void SetIsRoll(bool value);
    void SetIsSheet(bool value);
    void SetIsPredefined(bool value);

    static const std::vector<LabelFormat>& Formats();
    const std::optional<LabelFormat>& Format() const { return format_; }
    void SetFormat(std::optional<LabelFormat> format);

    const QString& SummaryPrinter() const { return summaryPrinter_; }
    const QString& SummaryLabel() const { return summaryLabel_; }
    const QString& SummaryPaper() const { return summaryPaper_; }
    const QString& SummaryLayout() const { return summaryLayout_; }

    double PreviewWidth() const { return PreviewSize().first; }
    double PreviewHeight() const { return PreviewSize().second; }
    double PortraitIconWidth() const { return IconSize(labelWidth_, labelHeight_).first; }
    double PortraitIconHeight() const { return IconSize(labelWidth_, labelHeight_).second; }
    double LandscapeIconWidth() const { return IconSize(labelHeight_, labelWidth_).first; }
    double LandscapeIconHeight() const { return IconSize(labelHeight_, labelWidth_).second; }

    Command* BackCommand();
    Command* NextCommand();
    Command* FinishCommand();

    const std::optional<LabelSetupResult>& Result() const { return result_; }

    bool CanGoBack() const { return step_ > 0; }
    bool CanGoNext() const { return step_ < LastStep; }
    void Back();
    void Next();
    void Finish();

    static LabelFormat Mm(int width, int height);
    static std::pair<double, double> IconSize(double a, double b);

signals:
    void FormatChanged();
    void HasPrintersChanged();
    void IsPredefinedChanged();
    void IsRollChanged();
    void IsSheetChanged();
    void LandscapeIconHeightChanged();
    void LandscapeIconWidthChanged();
    void ModeChanged();
    void PortraitIconHeightChanged();
    void PortraitIconWidthChanged();
    void PreviewHeightChanged();
    void PreviewWidthChanged();
    void StepChanged();
    void StepHintChanged();
    void StepTitleChanged();
    void SummaryLabelChanged();
    void SummaryLayoutChanged();
    void SummaryPaperChanged();
    void SummaryPrinterChanged();

private:
    std::pair<double, double> PreviewSize() const;
    void ApplyPredefinedSize();
    void RefreshSummary();
    void Edited() override { RefreshSummary(); }
    void PrinterChosen() override { RefreshSummary(); }
    void PrintersReloaded() override { Notify(&NewLabelWizardViewModel::HasPrintersChanged); }
    void SetSummary(QString& field, QString value, void (NewLabelWizardViewModel::*changed)());

    int step_ = 0;
    PageSizeMode mode_ = PageSizeMode::Roll;
    std::optional<LabelFormat> format_;
    QString summaryPrinter_, summaryLabel_, summaryPaper_, summaryLayout_;
    std::optional<LabelSetupResult> result_;
    Command* backCommand_ = nullptr;
    Command* nextCommand_ = nullptr;
    Command* finishCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
