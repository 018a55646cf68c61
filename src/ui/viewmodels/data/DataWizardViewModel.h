#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/DataProvider.h"
#include "data/DataTable.h"
#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/data/DataConnectionStep.h"
#include "ui/viewmodels/data/DataWizardSteps.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// The database wizard: binds a label to one data source. It is the face over one view model per
// step and runs what crosses them (reads, navigation, the result). It never touches the document
// while open; ApplyTo writes the result after an accepted Finish.
class DataWizardViewModel : public ObservableObject {
    Q_OBJECT
public:
    enum class Step { Connection, Table, Fields, Filter, Copies, Objects, Preview };
    using PickFile = std::function<QCoro::Task<std::optional<QString>>(Core::DataProviderKind)>;
    using ListSources = DataConnectionStep::ListSources;

    DataWizardViewModel(const Core::LabelDocument& document, Core::DataProviderKind kind, Data::DataAccess& access,
                        PickFile pickFile, ListSources listSources = {}, QObject* parent = nullptr);
    ~DataWizardViewModel() override;

    DataConnectionStep& ConnectionStep() const { return *connection_; }
    DataTableStep& TableStep() const { return *table_; }
    DataFieldsStep& FieldsStep() const { return *fields_; }
    DataFilterStep& FilterStep() const { return *filter_; }
    DataCopiesStep& CopiesStep() const { return *copies_; }
    DataObjectsStep& ObjectsStep() const { return *objects_; }
    DataPreviewStep& PreviewStep() const { return *preview_; }

    QString Title() const;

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

    const std::optional<Data::DataTableResult>& LoadedTable() const { return loadedTable_; }
    const std::vector<std::shared_ptr<Core::KeyboardInputVariable>>& NewVariables() const { return variables_.Added(); }

    // Operations.
    QCoro::Task<> BrowseAsync();
    QCoro::Task<> TestAsync();
    void Back();
    QCoro::Task<> NextAsync();
    QCoro::Task<bool> LoadColumnsAsync();
    QCoro::Task<> LoadPreviewAsync();
    QCoro::Task<> FinishAsync();
    void Cancel();
    void SetTable(const Data::DataTableResult& result, const QString& key);
    Core::DataSourceBinding Build() const;
    void ApplyTo(Core::LabelDocument& document) const;
    std::optional<QString> PasswordOrNull() const { return connection_->PasswordOrNull(); }
    Core::PrintJob SampleJob() const;
    Core::VariableList AllVariables() const { return variables_.All(); }

    static void AddTextObjects(Core::LabelDocument& document, const QStringList& fields);
    static QString UniqueObjectName(const Core::LabelDocument& document, const QString& base);
    static Core::DataSourceBinding Clone(const Core::DataSourceBinding& binding);
    static QString TlabJson(const Core::DataSourceBinding& binding);

    AsyncCommand* BrowseCommand();
    AsyncCommand* TestCommand();
    Command* BackCommand();
    AsyncCommand* NextCommand();
    AsyncCommand* FinishCommand();
    Command* CancelCommand();

signals:
    void IsBusyChanged();
    void StatusChanged();
    void StatusIsErrorChanged();
    void StepIndexChanged();
    void CloseRequested();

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
    bool UsesQuery() const;
    Core::LabelDocument ReadDocument(const Core::DataSourceBinding& binding) const;

    Data::DataAccess& access_;
    PickFile pickFile_;
    WizardVariables variables_;
    DataConnectionStep* connection_ = nullptr;
    DataTableStep* table_ = nullptr;
    DataFieldsStep* fields_ = nullptr;
    DataFilterStep* filter_ = nullptr;
    DataCopiesStep* copies_ = nullptr;
    DataObjectsStep* objects_ = nullptr;
    DataPreviewStep* preview_ = nullptr;

    QString status_;
    int stepIndex_ = 0;
    bool isBusy_ = false, statusIsError_ = false, accepted_ = false;
    std::vector<Step> steps_;
    QStringList stepNames_;

    std::optional<Data::DataTableResult> loadedTable_;
    QString loadedTableKey_;
    Core::DataSourceBinding pendingBinding_;
    QString pendingKey_;
    std::shared_ptr<Core::CancellationSource> cancellation_;

    AsyncCommand *browse_ = nullptr, *test_ = nullptr, *next_ = nullptr, *finish_ = nullptr;
    Command *back_ = nullptr, *cancel_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
