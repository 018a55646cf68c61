#pragma once

#include "ui/viewmodels/data/DataWizardViewModel.h"
#include "ui/views/common/ScreenWindow.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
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
    QListWidget* StepList = nullptr;
    QLabel* StepTitle = nullptr;
    QLabel* StepHint = nullptr;
    QStackedWidget* Pages = nullptr;
    QLabel* Status = nullptr;
    QProgressBar* Busy = nullptr;
    QPushButton *CancelButton = nullptr, *BackButton = nullptr, *NextButton = nullptr, *FinishButton = nullptr;

    QWidget *Unavailable = nullptr, *FileBlock = nullptr, *HeaderBox = nullptr, *CsvRows = nullptr;
    QWidget *ServerBlock = nullptr, *Db2iOptions = nullptr, *IntegratedBox = nullptr, *OdbcBlock = nullptr;
    QWidget *LoginBlock = nullptr, *LoginRows = nullptr, *TrustBox = nullptr, *OdbcDriverBox = nullptr;
    QLabel* DatabaseLabel = nullptr;
    QLineEdit *FilePath = nullptr, *Server = nullptr, *User = nullptr, *Password = nullptr, *Options = nullptr;
    QLineEdit* PortBox = nullptr;
    QComboBox* DsnBox = nullptr;
    QPushButton* TestButton = nullptr;

    QRadioButton *UseTable = nullptr, *UseQuery = nullptr;
    QListWidget* Tables = nullptr;
    QPlainTextEdit* Sql = nullptr;
    QWidget* QueryPane = nullptr;

    QWidget* FieldRows = nullptr;
    QLabel *NoFilters = nullptr, *NoSort = nullptr;
    QWidget *FilterRows = nullptr, *SortRows = nullptr;

    QRadioButton *FixedCopies = nullptr, *FieldCopies = nullptr, *SameRecord = nullptr;
    QSpinBox* Copies = nullptr;
    QComboBox *QuantityField = nullptr, *OfflineMode = nullptr;
    QWidget* OfflineRow = nullptr;
    QLabel* SnapshotHint = nullptr;

    QTableWidget* Preview = nullptr;
    QLabel* PreviewStatus = nullptr;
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
    void ShowLists();
    void ShowTables();
    void ShowFields();
    void ShowFilters();
    void ShowSorts();
    void ShowPreview();

    ViewModels::DataWizardViewModel& model_;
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
void FillRecordTable(QTableWidget* table, const QStringList& columns, const QList<ViewModels::RecordRow*>& rows);

}  // namespace TarelBarcode::UI::Views
