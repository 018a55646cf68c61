#pragma once

#include "app/services/PrinterStore.h"
#include "core/model/LabelDocument.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/common/ObservableObject.h"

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
class NewLabelWizardViewModel : public ObservableObject {
    Q_OBJECT
public:
    using Length = std::optional<double>;
    static constexpr int LastStep = 4;

    // The store must outlive the view model.
    NewLabelWizardViewModel(Services::PrinterStore& store, Core::LengthUnit unit, QObject* parent = nullptr);

    QString Title() const;
    int Step() const { return step_; }
    void SetStep(int step);
    QString StepTitle() const;
    QString StepHint() const;
    bool IsStep(int oneBased) const { return step_ == oneBased - 1; }

    const std::vector<Printing::PrinterProfile>& Printers() const { return printers_; }
    bool HasPrinters() const { return !printers_.empty(); }
    const Printing::PrinterProfile* Printer() const;
    int PrinterIndex() const { return printerIndex_; }
    void SetPrinterIndex(int index);
    QString PrinterDetails() const;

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

    bool Landscape() const { return landscape_; }
    void SetLandscape(bool value);
    bool IsPortrait() const { return !landscape_; }
    void SetIsPortrait(bool value) { SetLandscape(!value); }
    bool Rotated() const { return rotated_; }
    void SetRotated(bool value);

    const std::vector<Core::LengthUnit>& Units() const;
    Core::LengthUnit Unit() const { return unit_; }
    void SetUnit(Core::LengthUnit unit);
    QString UnitSuffix() const;
    double Increment() const;
    QString Format3() const;

    Length LabelWidth() const;
    void SetLabelWidth(Length value);
    Length LabelHeight() const;
    void SetLabelHeight(Length value);
    Length PaperWidth() const;
    void SetPaperWidth(Length value);
    Length PaperHeight() const;
    void SetPaperHeight(Length value);
    Length MarginLeft() const;
    void SetMarginLeft(Length value);
    Length MarginTop() const;
    void SetMarginTop(Length value);
    Length MarginRight() const;
    void SetMarginRight(Length value);
    Length MarginBottom() const;
    void SetMarginBottom(Length value);
    Length HorizontalGap() const;
    void SetHorizontalGap(Length value);
    Length VerticalGap() const;
    void SetVerticalGap(Length value);
    int Columns() const { return columns_; }
    void SetColumns(int value);
    int Rows() const { return rows_; }
    void SetRows(int value);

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
    Command* CancelCommand();
    Command* FinishCommand();
    Command* ManagePrintersCommand();

    const std::optional<LabelSetupResult>& Result() const { return result_; }

    bool CanGoBack() const { return step_ > 0; }
    bool CanGoNext() const { return step_ < LastStep; }
    void Back();
    void Next();
    void Finish();
    void Cancel() { emit CloseRequested(); }
    void ManagePrinters() { emit ManagePrintersRequested(); }
    void ReloadPrinters();

    static LabelFormat Mm(int width, int height);
    static std::pair<double, double> IconSize(double a, double b);

signals:
    void CloseRequested();
    void ManagePrintersRequested();

private:
    std::pair<double, double> PreviewSize() const;
    void TakeLength(Length value, int32_t& field, int32_t minimum);
    void TakeMargin(Length value, int32_t Core::Margins::*side);
    void ApplyPredefinedSize();
    void RefreshNumbers();
    void RefreshSummary();
    void SetSummary(QString& field, QString value, const char* name);
    void SelectPrinter(const Printing::PrinterProfile* found);

    Services::PrinterStore& store_;
    bool loading_ = true;
    int step_ = 0;
    std::vector<Printing::PrinterProfile> printers_;
    int printerIndex_ = -1;
    PageSizeMode mode_ = PageSizeMode::Roll;
    std::optional<LabelFormat> format_;
    bool landscape_ = false, rotated_ = false;
    Core::LengthUnit unit_ = Core::LengthUnit::Millimeter;
    int32_t labelWidth_ = 0, labelHeight_ = 0, paperWidth_ = 0, paperHeight_ = 0;
    int32_t horizontalGap_ = 0, verticalGap_ = 0;
    Core::Margins margins_;
    int columns_ = 1, rows_ = 1;
    QString summaryPrinter_, summaryLabel_, summaryPaper_, summaryLayout_;
    std::optional<LabelSetupResult> result_;
    Command* backCommand_ = nullptr;
    Command* nextCommand_ = nullptr;
    Command* cancelCommand_ = nullptr;
    Command* finishCommand_ = nullptr;
    Command* manageCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
