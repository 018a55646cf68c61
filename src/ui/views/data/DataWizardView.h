#pragma once

#include "ui/viewmodels/data/DataWizardViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;
class QVBoxLayout;

namespace TarelBarcode::UI::Views {

// The data connection wizard's screen: the step list on the left, the step's page on the right,
// the buttons and status below. Everything it shows comes from the view model.
class DataWizardView : public QWidget {
    Q_OBJECT
public:
    explicit DataWizardView(ViewModels::DataWizardViewModel& model, QWidget* parent = nullptr);

    ViewModels::DataWizardViewModel& Model() const { return model_; }

private:
    QWidget* BuildBottomBar();
    QWidget* BuildStepPane();
    QWidget* BuildHeader();
    QWidget* BuildConnectionPage();
    QWidget* BuildTablePage();
    QWidget* BuildFieldsPage();
    QWidget* BuildFilterPage();
    QWidget* BuildCopiesPage();
    QWidget* BuildObjectsPage();
    QWidget* BuildPreviewPage();
    void ShowQuantityFields();
    void ShowTables();
    void ShowFields();
    void ShowFilters();
    void ShowSorts();
    void ShowPreview();

    ViewModels::DataWizardViewModel& model_;
    QListWidget* tables_ = nullptr;
    QComboBox* quantityField_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QLabel* previewStatus_ = nullptr;
    QVBoxLayout *fieldsLayout_ = nullptr, *filtersLayout_ = nullptr, *sortsLayout_ = nullptr;
};

// The desktop host's modal window around the view: 900 by 620, at least 760 by 520, closed by the
// view model's close request.
class DataWizardWindow : public ScreenWindow {
    Q_OBJECT
public:
    explicit DataWizardWindow(ViewModels::DataWizardViewModel& model, QWidget* owner = nullptr);
    DataWizardView& View() const { return static_cast<DataWizardView&>(Content()); }
};

// A table of fixed 150 px columns with a header; header and rows scroll sideways together and
// long values end in an ellipsis.
QTableWidget* RecordTable();
void FillRecordTable(QTableWidget* table, const QStringList& columns, const QList<ViewModels::RecordRow>& rows);

}  // namespace TarelBarcode::UI::Views
