#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/DataProvider.h"
#include "data/DataTable.h"
#include "data/OdbcClient.h"
#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/data/DataWizardRows.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The database wizard: binds a label to one data source. It never touches the document while
// open; ApplyTo writes the result after an accepted Finish.
class DataWizardViewModel : public ObservableObject {
    Q_OBJECT
public:
    enum class Step { Connection, Table, Fields, Filter, Copies, Objects, Preview };
    using PickFile = std::function<QCoro::Task<std::optional<QString>>(Core::DataProviderKind)>;
    // The machine's ODBC sources; the real list unless a test gives its own.
    using ListSources = std::function<std::vector<Data::OdbcDataSource>()>;

    DataWizardViewModel(const Core::LabelDocument& document, Core::DataProviderKind kind, Data::DataAccess& access,
                        PickFile pickFile, ListSources listSources = {}, QObject* parent = nullptr);
    ~DataWizardViewModel() override;

    Core::DataProviderKind Kind() const { return kind_; }
    bool IsFile() const;
    bool IsSheet() const;
    bool IsCsv() const { return kind_ == Core::DataProviderKind::Csv; }
    bool IsServer() const;
    bool IsSqlServer() const { return kind_ == Core::DataProviderKind::SqlServer; }
    bool IsDb2i() const { return kind_ == Core::DataProviderKind::Db2i; }
    bool IsOdbc() const { return kind_ == Core::DataProviderKind::Odbc; }
    bool CanQuery() const { return !IsSheet(); }

    // Connection settings.
    const QString& FilePath() const { return filePath_; }
    void SetFilePath(const QString& v) { SetProperty(filePath_, v, &DataWizardViewModel::FilePathChanged); }
    int DelimiterIndex() const { return delimiterIndex_; }
    void SetDelimiterIndex(int v) { SetProperty(delimiterIndex_, v, &DataWizardViewModel::DelimiterIndexChanged); }
    bool HasHeader() const { return hasHeader_; }
    void SetHasHeader(bool v) { SetProperty(hasHeader_, v, &DataWizardViewModel::HasHeaderChanged); }
    int EncodingIndex() const { return encodingIndex_; }
    void SetEncodingIndex(int v) { SetProperty(encodingIndex_, v, &DataWizardViewModel::EncodingIndexChanged); }
    const QString& Server() const { return server_; }
    void SetServer(const QString& v) { SetProperty(server_, v, &DataWizardViewModel::ServerChanged); }
    const std::optional<double>& Port() const { return port_; }
    void SetPort(std::optional<double> v) { SetProperty(port_, v, &DataWizardViewModel::PortChanged); }
    const QString& Database() const { return database_; }
    void SetDatabase(const QString& v) { SetProperty(database_, v, &DataWizardViewModel::DatabaseChanged); }
    const QString& User() const { return user_; }
    void SetUser(const QString& v) { SetProperty(user_, v, &DataWizardViewModel::UserChanged); }
    const QString& Password() const { return password_; }
    void SetPassword(const QString& v) { SetProperty(password_, v, &DataWizardViewModel::PasswordChanged); }
    bool RememberPassword() const { return rememberPassword_; }
    void SetRememberPassword(bool v)
    {
        SetProperty(rememberPassword_, v, &DataWizardViewModel::RememberPasswordChanged);
    }
    bool IntegratedSecurity() const { return integratedSecurity_; }
    void SetIntegratedSecurity(bool v);
    bool TrustServerCertificate() const { return trustServerCertificate_; }
    void SetTrustServerCertificate(bool v)
    {
        SetProperty(trustServerCertificate_, v, &DataWizardViewModel::TrustServerCertificateChanged);
    }
    bool Secure() const { return secure_; }
    void SetSecure(bool v);
    bool UseOdbcDriver() const { return useOdbcDriver_; }
    void SetUseOdbcDriver(bool v) { SetProperty(useOdbcDriver_, v, &DataWizardViewModel::UseOdbcDriverChanged); }
    const QString& Dsn() const { return dsn_; }
    void SetDsn(const QString& v);
    const std::vector<Data::OdbcDataSource>& DsnSources() const { return dsnSources_; }
    void SetDsnSources(std::vector<Data::OdbcDataSource> v);
    QStringList DsnNames() const;
    QString DsnInfo() const;
    const QString& Options() const { return options_; }
    void SetOptions(const QString& v) { SetProperty(options_, v, &DataWizardViewModel::OptionsChanged); }
    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& v) { SetProperty(tableName_, v, &DataWizardViewModel::TableNameChanged); }

    QString Title() const;
    bool ProviderAvailable() const;
    QString DatabaseLabel() const;
    QString ServerHint() const;
    bool UsesLogin() const;
    bool ShowTrustCertificate() const;
    bool PasswordIsEncrypted() const { return true; }
    static QStringList DelimiterOptions();
    static QStringList EncodingOptions();

    // Navigation and status.
    const std::vector<Step>& Steps() const { return steps_; }
    const QStringList& StepNames() const { return stepNames_; }
    int StepIndex() const { return stepIndex_; }
    Step CurrentStep() const;
    QString StepTitle() const;
    QString StepHint() const;
    bool IsBusy() const { return isBusy_; }
    const QString& Status() const { return status_; }
    bool StatusIsError() const { return statusIsError_; }
    bool Accepted() const { return accepted_; }
    bool CanBack() const { return stepIndex_ > 0 && !isBusy_; }
    bool CanNext() const { return stepIndex_ < static_cast<int>(steps_.size()) - 1 && !isBusy_; }
    bool CanFinish() const;

    // Table step.
    const QStringList& Tables() const { return tables_; }
    const std::optional<QString>& SelectedTable() const { return selectedTable_; }
    void SetSelectedTable(std::optional<QString> v)
    {
        SetProperty(selectedTable_, std::move(v), &DataWizardViewModel::SelectedTableChanged);
    }
    bool UseQuery() const { return useQuery_; }
    void SetUseQuery(bool v);
    bool UseTable() const { return !useQuery_; }
    const QString& Sql() const { return sql_; }
    void SetSql(const QString& v) { SetProperty(sql_, v, &DataWizardViewModel::SqlChanged); }
    QString TypedTable() const;

    // Fields, filters, sorts.
    const QList<FieldChoice*>& Fields() const { return fields_; }
    QStringList SelectedFields() const;
    const QList<FilterRow*>& Filters() const { return filters_; }
    bool HasFilters() const { return !filters_.isEmpty(); }
    const QList<SortRow*>& SortRows() const { return sortRows_; }
    bool HasSort() const { return !sortRows_.isEmpty(); }
    QStringList ColumnNames() const;
    QStringList FilterVariables() const;
    QString UniqueVariable(const QString& base) const;
    void SelectAllFields(bool value = true);
    FilterRow* AddFilter();
    void RemoveFilter(FilterRow* row);
    FilterRow* AddPromptFilter();
    SortRow* AddSort();
    void RemoveSort(SortRow* row);

    // Copies, offline copy, objects.
    int CopiesModeIndex() const { return copiesModeIndex_; }
    void SetCopiesModeIndex(int v);
    const std::optional<double>& Copies() const { return copies_; }
    void SetCopies(std::optional<double> v) { SetProperty(copies_, v, &DataWizardViewModel::CopiesChanged); }
    const std::optional<QString>& QuantityField() const { return quantityField_; }
    void SetQuantityField(std::optional<QString> v)
    {
        SetProperty(quantityField_, std::move(v), &DataWizardViewModel::QuantityFieldChanged);
    }
    QStringList QuantityFieldOptions() const { return ColumnNames(); }
    bool KeepCopy() const { return keepCopy_; }
    void SetKeepCopy(bool v) { SetProperty(keepCopy_, v, &DataWizardViewModel::KeepCopyChanged); }
    int OfflineModeIndex() const { return offlineModeIndex_; }
    void SetOfflineModeIndex(int v)
    {
        SetProperty(offlineModeIndex_, v, &DataWizardViewModel::OfflineModeIndexChanged);
    }
    static QStringList OfflineModeOptions();
    QString SnapshotInfo() const;
    bool CreateObjects() const { return createObjects_; }
    void SetCreateObjects(bool v);

    // Preview.
    const QStringList& PreviewColumns() const { return previewColumns_; }
    const QList<RecordRow>& PreviewRecords() const { return previewRecords_; }
    const QString& PreviewStatus() const { return previewStatus_; }

    const std::optional<Data::DataTableResult>& LoadedTable() const { return loadedTable_; }
    const std::vector<std::shared_ptr<Core::KeyboardInputVariable>>& NewVariables() const { return newVariables_; }

    // Operations.
    QCoro::Task<> BrowseAsync();
    QCoro::Task<> TestAsync();
    void RefreshDsn();
    void Back();
    QCoro::Task<> NextAsync();
    QCoro::Task<bool> LoadColumnsAsync();
    QCoro::Task<> LoadPreviewAsync();
    QCoro::Task<> FinishAsync();
    void Cancel();
    void SetTable(const Data::DataTableResult& result, const QString& key);
    Core::DataSourceBinding Build() const;
    void ApplyTo(Core::LabelDocument& document) const;
    std::optional<QString> PasswordOrNull() const;
    Core::PrintJob SampleJob() const;
    Core::VariableList AllVariables() const;

    static void AddTextObjects(Core::LabelDocument& document, const QStringList& fields);
    static QString UniqueObjectName(const Core::LabelDocument& document, const QString& base);
    static Core::DataSourceBinding Clone(const Core::DataSourceBinding& binding);
    static QString TlabJson(const Core::DataSourceBinding& binding);

    AsyncCommand* BrowseCommand();
    AsyncCommand* TestCommand();
    Command* RefreshDsnCommand();
    Command* BackCommand();
    AsyncCommand* NextCommand();
    AsyncCommand* FinishCommand();
    Command* CancelCommand();

signals:
    void CopiesChanged();
    void CopiesModeIndexChanged();
    void CreateObjectsChanged();
    void DatabaseChanged();
    void DelimiterIndexChanged();
    void DsnChanged();
    void DsnInfoChanged();
    void DsnNamesChanged();
    void DsnSourcesChanged();
    void EncodingIndexChanged();
    void FilePathChanged();
    void HasFiltersChanged();
    void HasHeaderChanged();
    void HasSortChanged();
    void IntegratedSecurityChanged();
    void IsBusyChanged();
    void IsFieldCopiesChanged();
    void IsFixedCopiesChanged();
    void KeepCopyChanged();
    void NoObjectsChanged();
    void OfflineModeIndexChanged();
    void OptionsChanged();
    void PasswordChanged();
    void PortChanged();
    void QuantityFieldChanged();
    void RememberPasswordChanged();
    void SecureChanged();
    void SelectedTableChanged();
    void ServerChanged();
    void ShowTrustCertificateChanged();
    void SnapshotInfoChanged();
    void SqlChanged();
    void StatusChanged();
    void StatusIsErrorChanged();
    void StepIndexChanged();
    void TableNameChanged();
    void TrustServerCertificateChanged();
    void UseOdbcDriverChanged();
    void UseQueryChanged();
    void UseTableChanged();
    void UserChanged();
    void UsesLoginChanged();
    void CloseRequested();
    // The row lists changed as a whole (tables, fields, filters, sorts, preview).
    void ListsChanged();
    void PreviewStatusChanged();

private:
    using Work = std::function<QCoro::Task<>(Data::CancellationToken)>;
    // By reference: the caller's work outlives the await of the full expression.
    QCoro::Task<bool> RunAsync(const Work& work);
    QCoro::Task<bool> LeaveConnectionAsync();
    void Fail(const QString& text);
    void SetStatus(const QString& v) { SetProperty(status_, v, &DataWizardViewModel::StatusChanged); }
    void SetStatusIsError(bool v) { SetProperty(statusIsError_, v, &DataWizardViewModel::StatusIsErrorChanged); }
    void SetBusy(bool v);
    void SetStepIndex(int v);
    void NotifyNavigation();
    void RenumberFilters();
    void RenumberSort();
    void AddNewVariable(const QString& name, const QString& promptSubject);
    bool HasVariable(const QString& name) const;
    Core::LabelDocument ReadDocument(const Core::DataSourceBinding& binding) const;

    const Core::LabelDocument& document_;
    Core::DataProviderKind kind_;
    Data::DataAccess& access_;
    PickFile pickFile_;
    ListSources listSources_;
    bool editingSameKind_ = false;

    QString filePath_, server_, database_, user_, password_, dsn_, options_, tableName_, sql_, status_, previewStatus_;
    int delimiterIndex_ = 0, encodingIndex_ = 0, stepIndex_ = 0, copiesModeIndex_ = 0, offlineModeIndex_ = 0;
    std::optional<double> port_, copies_ = 1.0;
    bool hasHeader_ = true, rememberPassword_ = true, integratedSecurity_ = false, trustServerCertificate_ = true,
         secure_ = false, useOdbcDriver_ = false, isBusy_ = false, statusIsError_ = false, accepted_ = false,
         useQuery_ = false, keepCopy_ = false, createObjects_ = true;
    std::vector<Data::OdbcDataSource> dsnSources_;
    std::vector<Step> steps_;
    QStringList stepNames_;
    QStringList tables_;
    std::optional<QString> selectedTable_, quantityField_, savedQuantityField_;
    QList<FieldChoice*> fields_;
    QList<FilterRow*> filters_;
    QList<SortRow*> sortRows_;
    QStringList previewColumns_;
    QList<RecordRow> previewRecords_;

    QStringList savedFields_;
    std::vector<Core::DataFilter> savedFilters_;
    std::vector<Core::DataSortKey> savedSort_;
    std::optional<Core::DataSnapshot> savedSnapshot_;
    std::optional<Data::DataTableResult> loadedTable_;
    QString loadedTableKey_;
    Core::DataSourceBinding pendingBinding_;
    QString pendingKey_;
    std::vector<std::shared_ptr<Core::KeyboardInputVariable>> newVariables_;
    std::shared_ptr<Core::CancellationSource> cancellation_;

    AsyncCommand *browse_ = nullptr, *test_ = nullptr, *next_ = nullptr, *finish_ = nullptr;
    Command *refreshDsn_ = nullptr, *back_ = nullptr, *cancel_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
