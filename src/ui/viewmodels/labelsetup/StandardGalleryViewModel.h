#pragma once

#include "core/editing/StandardLabels.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// A row of the category list; none selects every entry.
struct StandardCategoryItem {
    QString Name;
    std::optional<Core::StandardCategory> Category;
    bool operator==(const StandardCategoryItem&) const = default;
};

// A row of the size list over one catalogue entry.
class StandardItem {
public:
    explicit StandardItem(Core::StandardLabel label);
    const Core::StandardLabel& Label() const { return label_; }
    const QString& Name() const { return name_; }
    QString Details() const;

private:
    Core::StandardLabel label_;
    QString name_;
};

// The gallery of standard labels: a category, a size, its measures in the entry's own unit, the
// fit of the labels on a sheet and a preview. Accept makes the new document.
class StandardGalleryViewModel : public ObservableObject {
    Q_OBJECT
public:
    using Measure = std::optional<double>;

    explicit StandardGalleryViewModel(QObject* parent = nullptr);

    QString Title() const;
    const std::vector<StandardCategoryItem>& Categories() const { return categories_; }
    const std::optional<StandardCategoryItem>& SelectedCategory() const { return selectedCategory_; }
    void SetSelectedCategory(std::optional<StandardCategoryItem> item);
    const std::vector<std::shared_ptr<StandardItem>>& Items() const { return items_; }
    const std::shared_ptr<StandardItem>& SelectedItem() const { return selectedItem_; }
    void SetSelectedItem(std::shared_ptr<StandardItem> item);
    bool HasSelection() const { return selectedItem_ != nullptr; }
    bool IsSheet() const { return selectedItem_ && selectedItem_->Label().IsSheet(); }
    Core::LengthUnit Unit() const;
    QString UnitText() const;

    Measure LabelWidth() const { return labelWidth_; }
    void SetLabelWidth(Measure value) { SetMeasure(labelWidth_, value, &StandardGalleryViewModel::LabelWidthChanged); }
    Measure LabelHeight() const { return labelHeight_; }
    void SetLabelHeight(Measure value)
    {
        SetMeasure(labelHeight_, value, &StandardGalleryViewModel::LabelHeightChanged);
    }
    Measure Columns() const { return columns_; }
    void SetColumns(Measure value) { SetMeasure(columns_, value, &StandardGalleryViewModel::ColumnsChanged); }
    Measure Rows() const { return rows_; }
    void SetRows(Measure value) { SetMeasure(rows_, value, &StandardGalleryViewModel::RowsChanged); }
    Measure MarginLeft() const { return marginLeft_; }
    void SetMarginLeft(Measure value) { SetMeasure(marginLeft_, value, &StandardGalleryViewModel::MarginLeftChanged); }
    Measure MarginTop() const { return marginTop_; }
    void SetMarginTop(Measure value) { SetMeasure(marginTop_, value, &StandardGalleryViewModel::MarginTopChanged); }
    Measure GapX() const { return gapX_; }
    void SetGapX(Measure value) { SetMeasure(gapX_, value, &StandardGalleryViewModel::GapXChanged); }
    Measure GapY() const { return gapY_; }
    void SetGapY(Measure value) { SetMeasure(gapY_, value, &StandardGalleryViewModel::GapYChanged); }

    const QString& SheetStatus() const { return sheetStatus_; }
    bool SheetFits() const { return sheetFits_; }
    const std::shared_ptr<Core::LabelDocument>& PreviewDocument() const { return previewDocument_; }
    const std::optional<Core::PrintJob>& PreviewJob() const { return previewJob_; }

    Command* AcceptCommand();
    Command* CancelCommand();
    bool Accepted() const { return accepted_; }
    const std::optional<Core::LabelDocument>& Result() const { return result_; }

    bool CanAccept() const { return HasSelection() && sheetFits_; }
    void Accept();
    void Cancel() { emit CloseRequested(); }

    // The sheet of the entry with the measures of the screen, or none for a roll.
    std::optional<Core::StandardSheet> CurrentSheet(const Core::StandardLabel& entry) const;
    static QString SizeText(const Core::StandardLabel& entry);

signals:
    void ColumnsChanged();
    void GapXChanged();
    void GapYChanged();
    void HasSelectionChanged();
    void IsSheetChanged();
    void ItemsChanged();
    void LabelHeightChanged();
    void LabelWidthChanged();
    void MarginLeftChanged();
    void MarginTopChanged();
    void PreviewDocumentChanged();
    void PreviewJobChanged();
    void RowsChanged();
    void SelectedCategoryChanged();
    void SelectedItemChanged();
    void SheetFitsChanged();
    void SheetStatusChanged();
    void UnitTextChanged();
    void CloseRequested();

private:
    void SetMeasure(Measure& field, Measure value, void (StandardGalleryViewModel::*changed)());
    void OnSelectedCategoryChanged();
    void OnSelectedItemChanged();
    void Rebuild();
    Measure ToUnit(int32_t micrometres) const;
    int32_t Micrometres(Measure value) const;
    std::pair<int32_t, int32_t> LabelSize() const;

    std::vector<StandardCategoryItem> categories_;
    std::optional<StandardCategoryItem> selectedCategory_;
    std::vector<std::shared_ptr<StandardItem>> items_;
    std::shared_ptr<StandardItem> selectedItem_;
    Measure labelWidth_, labelHeight_, columns_, rows_, marginLeft_, marginTop_, gapX_, gapY_;
    QString sheetStatus_;
    bool sheetFits_ = true;
    bool suppress_ = false;
    std::shared_ptr<Core::LabelDocument> previewDocument_;
    std::optional<Core::PrintJob> previewJob_;
    bool accepted_ = false;
    std::optional<Core::LabelDocument> result_;
    Command* acceptCommand_ = nullptr;
    Command* cancelCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
