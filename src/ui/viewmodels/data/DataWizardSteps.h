#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/LabelDocument.h"
#include "data/DataTable.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/data/DataWizardRows.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The data wizard's steps after the connection, one view model each; the wizard's face loads
// them when a table is read and builds the binding from all of them.
namespace TarelBarcode::UI::ViewModels {

// The variables the wizard adds (a filter's prompt, a query's parameters) beside the label's own.
class WizardVariables {
public:
    explicit WizardVariables(const Core::LabelDocument& document) : document_(document) {}

    // The label's variables a filter may compare with.
    QStringList FilterVariables() const;
    QString Unique(const QString& base) const;
    bool Has(const QString& name) const;
    void Add(const QString& name, const QString& promptSubject);
    const std::vector<std::shared_ptr<Core::KeyboardInputVariable>>& Added() const { return added_; }
    Core::VariableList All() const;

private:
    const Core::LabelDocument& document_;
    std::vector<std::shared_ptr<Core::KeyboardInputVariable>> added_;
};

// Which table of the source, or which query.
class DataTableStep : public ObservableObject {
    Q_OBJECT
public:
    explicit DataTableStep(const Core::DataSourceBinding& binding, QObject* parent = nullptr);

    const QStringList& Tables() const { return tables_; }
    void SetTables(QStringList v);
    const std::optional<QString>& SelectedTable() const { return selectedTable_; }
    void SetSelectedTable(std::optional<QString> v)
    {
        SetProperty(selectedTable_, std::move(v), &DataTableStep::SelectedTableChanged);
    }
    bool UseQuery() const { return useQuery_; }
    void SetUseQuery(bool v);
    bool UseTable() const { return !useQuery_; }
    const QString& Sql() const { return sql_; }
    void SetSql(const QString& v) { SetProperty(sql_, v, &DataTableStep::SqlChanged); }

signals:
    void SelectedTableChanged();
    void SqlChanged();
    void TablesChanged();
    void UseQueryChanged();
    void UseTableChanged();

private:
    QStringList tables_;
    std::optional<QString> selectedTable_;
    bool useQuery_ = false;
    QString sql_;
};

// The columns of the read table the label takes.
class DataFieldsStep : public ObservableObject {
    Q_OBJECT
public:
    explicit DataFieldsStep(QStringList saved, QObject* parent = nullptr);

    const QList<FieldChoice*>& Fields() const { return fields_; }
    QStringList SelectedFields() const;
    void SelectAllFields(bool value = true);
    // The ticked fields, or the stored binding's while none is.
    QStringList BoundFields() const;
    void Load(const Data::DataTableResult& result);

signals:
    void FieldsChanged();

private:
    QStringList saved_;
    QList<FieldChoice*> fields_;
};

// The conditions and sort keys of the read.
class DataFilterStep : public ObservableObject {
    Q_OBJECT
public:
    DataFilterStep(WizardVariables& variables, std::vector<Core::DataFilter> saved,
                   std::vector<Core::DataSortKey> savedSort, QObject* parent = nullptr);

    const QList<FilterRow*>& Filters() const { return filters_; }
    bool HasFilters() const { return !filters_.isEmpty(); }
    const QList<SortRow*>& SortRows() const { return sortRows_; }
    bool HasSort() const { return !sortRows_.isEmpty(); }
    FilterRow* AddFilter();
    void RemoveFilter(FilterRow* row);
    FilterRow* AddPromptFilter();
    SortRow* AddSort();
    void RemoveSort(SortRow* row);

    // A table was read: its columns are the rows' fields; the stored rows come back once.
    void Load(const Data::DataTableResult& result);
    void AddTo(Core::DataSourceBinding& binding) const;

signals:
    void FiltersChanged();
    void HasFiltersChanged();
    void HasSortChanged();
    void SortRowsChanged();

private:
    void RenumberFilters();
    void RenumberSort();

    WizardVariables& variables_;
    std::vector<Core::DataFilter> saved_;
    std::vector<Core::DataSortKey> savedSort_;
    QStringList columns_;
    bool loaded_ = false;
    QList<FilterRow*> filters_;
    QList<SortRow*> sortRows_;
};

// How many labels a record prints, and the offline copy.
class DataCopiesStep : public ObservableObject {
    Q_OBJECT
public:
    explicit DataCopiesStep(const Core::DataSourceBinding& binding, QObject* parent = nullptr);

    int CopiesModeIndex() const { return copiesModeIndex_; }
    void SetCopiesModeIndex(int v);
    const std::optional<double>& Copies() const { return copies_; }
    void SetCopies(std::optional<double> v) { SetProperty(copies_, v, &DataCopiesStep::CopiesChanged); }
    const std::optional<QString>& QuantityField() const { return quantityField_; }
    void SetQuantityField(std::optional<QString> v)
    {
        SetProperty(quantityField_, std::move(v), &DataCopiesStep::QuantityFieldChanged);
    }
    const QStringList& QuantityFieldOptions() const { return columns_; }
    bool KeepCopy() const { return keepCopy_; }
    void SetKeepCopy(bool v) { SetProperty(keepCopy_, v, &DataCopiesStep::KeepCopyChanged); }
    int OfflineModeIndex() const { return offlineModeIndex_; }
    void SetOfflineModeIndex(int v) { SetProperty(offlineModeIndex_, v, &DataCopiesStep::OfflineModeIndexChanged); }
    static QStringList OfflineModeOptions();
    QString SnapshotInfo() const;
    void SetSnapshot(std::optional<Core::DataSnapshot> snapshot);

    // A table was read: the quantity field is the stored one, else a column named like a quantity.
    void Load(const QStringList& columns);
    void AddTo(Core::DataSourceBinding& binding) const;

signals:
    void CopiesChanged();
    void CopiesModeIndexChanged();
    void IsFieldCopiesChanged();
    void IsFixedCopiesChanged();
    void KeepCopyChanged();
    void OfflineModeIndexChanged();
    void QuantityFieldChanged();
    void QuantityFieldOptionsChanged();
    void SnapshotInfoChanged();

private:
    int copiesModeIndex_ = 0, offlineModeIndex_ = 0;
    std::optional<double> copies_ = 1.0;
    std::optional<QString> quantityField_, savedQuantityField_;
    QStringList columns_;
    bool keepCopy_ = false;
    std::optional<Core::DataSnapshot> snapshot_;
};

// Whether the wizard adds a text per field to the label.
class DataObjectsStep : public ObservableObject {
    Q_OBJECT
public:
    explicit DataObjectsStep(bool createObjects, QObject* parent = nullptr)
        : ObservableObject(parent),
          createObjects_(createObjects)
    {}

    bool CreateObjects() const { return createObjects_; }
    void SetCreateObjects(bool v);

signals:
    void CreateObjectsChanged();
    void NoObjectsChanged();

private:
    bool createObjects_;
};

// The first records as the label will read them.
class DataPreviewStep : public ObservableObject {
    Q_OBJECT
public:
    using ObservableObject::ObservableObject;

    const QStringList& PreviewColumns() const { return columns_; }
    const QList<RecordRow>& PreviewRecords() const { return records_; }
    const QString& PreviewStatus() const { return status_; }
    // The shown columns of the records read, all of them when none is chosen.
    void Show(const Data::DataTableResult& result, QStringList shown);

signals:
    void PreviewStatusChanged();
    void RecordsChanged();

private:
    QStringList columns_;
    QList<RecordRow> records_;
    QString status_;
};

}  // namespace TarelBarcode::UI::ViewModels
