#include "ui/viewmodels/data/DataWizardViewModel.h"

#include "app/localization/Texts.h"
#include "core/model/TlabSerializer.h"
#include "core/values/ValueResolver.h"
#include "data/DataService.h"
#include "data/DataSourceException.h"
#include "data/DbProvider.h"
#include "data/ProviderList.h"
#include "data/SqlParameters.h"
#include "data/ibmi/Db2iProvider.h"
#include "ui/viewmodels/data/DataErrors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using namespace Core;
using Data::CancellationToken;
using Data::DataService;
using Data::DataSourceException;
using Data::DataTableResult;
using Localization::Texts;

namespace {

QString T(const char* key)
{
    return Texts::Current()[QString::fromLatin1(key)];
}

// A count in its sentence; the table's text picks the singular or plural form.
QString CountText(const QString& key, qsizetype count)
{
    return Texts::Current().Format(key, static_cast<qint64>(count));
}

QString StepName(DataWizardViewModel::Step step)
{
    static const char* const names[] = {"Connection", "Table", "Fields", "Filter", "Copies", "Objects", "Preview"};
    return QString::fromLatin1(names[static_cast<int>(step)]);
}

bool ContainsIgnoringCase(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

void CollectSource(const ValueSource& source, QSet<QString>& used)
{
    if (source.Kind == ValueSourceKind::Variable && source.VariableName) used.insert(source.VariableName->toLower());
}

void CollectObjects(const ObjectList& objects, QSet<QString>& used)
{
    for (const auto& object : objects) {
        switch (object->Kind()) {
        case ObjectKind::Text:
            CollectSource(static_cast<const TextObject&>(*object).Source, used);
            break;
        case ObjectKind::Barcode:
            CollectSource(static_cast<const BarcodeObject&>(*object).Source, used);
            break;
        case ObjectKind::Image:
            CollectSource(static_cast<const ImageObject&>(*object).Source, used);
            break;
        case ObjectKind::Group:
            CollectObjects(static_cast<const GroupObject&>(*object).Children, used);
            break;
        default:
            break;
        }
    }
}

void CollectNames(const ObjectList& objects, QSet<QString>& names)
{
    for (const auto& object : objects) {
        names.insert(object->Name.toLower());
        if (object->Kind() == ObjectKind::Group) CollectNames(static_cast<const GroupObject&>(*object).Children, names);
    }
}

// Every variable name the document refers to, lower-cased: objects at any depth, the RFID tag,
// the binding's filters, counter resets and formulas.
QSet<QString> UsedVariables(const LabelDocument& document)
{
    QSet<QString> used;
    CollectObjects(document.Objects, used);
    const RfidTag& rfid = document.Rfid;
    for (const ValueSource* s :
         {&rfid.Epc.Source, &rfid.Epc.Serial, &rfid.User.Source, &rfid.Security.AccessCode, &rfid.Security.KillCode})
        CollectSource(*s, used);
    if (document.DataSource)
        for (const DataFilter& filter : document.DataSource->Filters) CollectSource(filter.Value, used);
    QStringList formulas;
    for (const auto& variable : document.Variables) {
        if (const auto* counter = VariableAs<CounterVariable>(variable.get()); counter && counter->ResetVariableName)
            used.insert(counter->ResetVariableName->toLower());
        if (const auto* formula = VariableAs<FormulaVariable>(variable.get())) formulas << formula->Expression;
    }
    if (!formulas.isEmpty()) {
        for (const auto& variable : document.Variables) {
            const QRegularExpression word(
                QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(variable->Name)),
                QRegularExpression::CaseInsensitiveOption);
            for (const QString& expression : formulas)
                if (expression.contains(word)) used.insert(variable->Name.toLower());
        }
    }
    return used;
}

}  // namespace

DataWizardViewModel::DataWizardViewModel(const LabelDocument& document, DataProviderKind kind, Data::DataAccess& access,
                                         PickFile pickFile, ListSources listSources, QObject* parent)
    : ObservableObject(parent),
      document_(document),
      kind_(kind),
      access_(access),
      pickFile_(std::move(pickFile)),
      listSources_(std::move(listSources))
{
    if (!listSources_) listSources_ = [] { return Data::OdbcClient::ListDataSources(); };

    DataSourceBinding binding;
    if (document.DataSource && document.DataSource->Provider == kind) {
        binding = Clone(*document.DataSource);
        editingSameKind_ = true;
    } else {
        binding.Provider = kind;
        // A new IBM i connection starts on TLS; new SQL Server ones check the certificate
        // (TrustServerCertificate false). Stored bindings keep what they say.
        if (kind == DataProviderKind::Db2i) binding.Connection = Data::Db2iProvider::NewConnection();
    }

    steps_ = {Step::Connection};
    if (!IsCsv()) steps_.push_back(Step::Table);
    for (Step s : {Step::Fields, Step::Filter, Step::Copies, Step::Objects, Step::Preview}) steps_.push_back(s);
    for (Step s : steps_) stepNames_ << Texts::Current()[QStringLiteral("DataStep") + StepName(s)];

    const DataConnection connection = binding.Connection.value_or(DataConnection{});
    filePath_ = connection.FilePath.value_or(QString());
    const QString delimiter = connection.Delimiter.value_or(QString());
    delimiterIndex_ = delimiter == QStringLiteral(";")                            ? 1
        : delimiter == QStringLiteral(",")                                        ? 2
        : delimiter == QStringLiteral("\\t") || delimiter == QStringLiteral("\t") ? 3
        : delimiter == QStringLiteral("|")                                        ? 4
                                                                                  : 0;
    hasHeader_ = connection.HasHeader;
    const QString encoding = connection.Encoding.value_or(QString());
    encodingIndex_ = encoding == QStringLiteral("utf-8") ? 1
        : encoding == QStringLiteral("windows-1252")     ? 2
        : encoding == QStringLiteral("utf-16")           ? 3
                                                         : 0;
    server_ = connection.Server.value_or(QString());
    if (connection.Port) port_ = *connection.Port;
    database_ = connection.Database.value_or(QString());
    user_ = connection.User.value_or(QString());
    integratedSecurity_ = connection.IntegratedSecurity;
    trustServerCertificate_ = connection.TrustServerCertificate;
    secure_ = connection.Secure;
    useOdbcDriver_ = connection.UseOdbcDriver;
    dsn_ = connection.Dsn.value_or(QString());
    if (IsOdbc()) RefreshDsn();
    options_ = connection.Options.value_or(QString());
    password_ = access_.KnownPassword(binding).value_or(QString());

    useQuery_ = binding.CommandKind == DataSourceCommandKind::Query;
    sql_ = binding.Sql.value_or(QString());
    selectedTable_ = binding.Table;

    savedFields_ = binding.Fields;
    savedFilters_ = binding.Filters;
    savedSort_ = binding.Sort;
    savedSnapshot_ = binding.Snapshot;
    keepCopy_ = binding.Snapshot.has_value();
    offlineModeIndex_ = static_cast<int>(binding.OfflineMode);
    copiesModeIndex_ = static_cast<int>(binding.CopiesMode);
    copies_ = binding.Copies;
    savedQuantityField_ = binding.QuantityField;
    createObjects_ = !editingSameKind_;
}

DataWizardViewModel::~DataWizardViewModel()
{
    if (cancellation_) cancellation_->Cancel();
}

bool DataWizardViewModel::IsFile() const
{
    return kind_ == DataProviderKind::Csv || kind_ == DataProviderKind::Excel || kind_ == DataProviderKind::Sqlite
        || kind_ == DataProviderKind::Access;
}
bool DataWizardViewModel::IsSheet() const
{
    return kind_ == DataProviderKind::Csv || kind_ == DataProviderKind::Excel;
}
bool DataWizardViewModel::IsServer() const
{
    return kind_ == DataProviderKind::SqlServer || kind_ == DataProviderKind::MySql || kind_ == DataProviderKind::Db2i;
}

void DataWizardViewModel::SetIntegratedSecurity(bool v)
{
    if (SetProperty(integratedSecurity_, v, &DataWizardViewModel::IntegratedSecurityChanged))
        Notify(&DataWizardViewModel::UsesLoginChanged);
}
void DataWizardViewModel::SetSecure(bool v)
{
    if (SetProperty(secure_, v, &DataWizardViewModel::SecureChanged))
        Notify(&DataWizardViewModel::ShowTrustCertificateChanged);
}
void DataWizardViewModel::SetDsn(const QString& v)
{
    if (SetProperty(dsn_, v, &DataWizardViewModel::DsnChanged)) Notify(&DataWizardViewModel::DsnInfoChanged);
}
void DataWizardViewModel::SetDsnSources(std::vector<Data::OdbcDataSource> v)
{
    dsnSources_ = std::move(v);
    Notify(&DataWizardViewModel::DsnSourcesChanged);
    Notify(&DataWizardViewModel::DsnNamesChanged);
    Notify(&DataWizardViewModel::DsnInfoChanged);
}
void DataWizardViewModel::SetUseQuery(bool v)
{
    if (SetProperty(useQuery_, v, &DataWizardViewModel::UseQueryChanged)) Notify(&DataWizardViewModel::UseTableChanged);
}
void DataWizardViewModel::SetCopiesModeIndex(int v)
{
    if (!SetProperty(copiesModeIndex_, v, &DataWizardViewModel::CopiesModeIndexChanged)) return;
    Notify(&DataWizardViewModel::IsFixedCopiesChanged);
    Notify(&DataWizardViewModel::IsFieldCopiesChanged);
}
void DataWizardViewModel::SetCreateObjects(bool v)
{
    if (SetProperty(createObjects_, v, &DataWizardViewModel::CreateObjectsChanged))
        Notify(&DataWizardViewModel::NoObjectsChanged);
}

QStringList DataWizardViewModel::DsnNames() const
{
    QStringList names;
    for (const auto& source : dsnSources_) names << source.Name;
    return names;
}

QString DataWizardViewModel::DsnInfo() const
{
    const QString wanted = dsn_.trimmed();
    for (const auto& source : dsnSources_) {
        if (source.Name.compare(wanted, Qt::CaseInsensitive) == 0)
            return Texts::Current().Format(source.IsSystem ? QStringLiteral("DataDsnDriverSystem")
                                                           : QStringLiteral("DataDsnDriverUser"),
                                           source.Driver);
    }
    if (!dsnSources_.empty())
        return Texts::Current().Format(QStringLiteral("DataDsnCount"), static_cast<int>(dsnSources_.size()));
    return T("DataDsnNone");
}

QString DataWizardViewModel::Title() const
{
    return Texts::Current().Format(QStringLiteral("DataWizardTitle"),
                                   Texts::Current()[QStringLiteral("DataKind") + EnumName(kind_)]);
}

bool DataWizardViewModel::ProviderAvailable() const
{
    for (const Data::IDataProvider* provider : Data::Providers())
        if (provider->Kind() == kind_) return provider->IsAvailable();
    return false;
}

QString DataWizardViewModel::DatabaseLabel() const
{
    return IsDb2i() ? T("DataLibrary") : T("DataDatabase");
}
QString DataWizardViewModel::ServerHint() const
{
    return Texts::Current()[QStringLiteral("DataServerHint") + EnumName(kind_)];
}
bool DataWizardViewModel::UsesLogin() const
{
    return !IsSqlServer() || !integratedSecurity_;
}
bool DataWizardViewModel::ShowTrustCertificate() const
{
    return IsSqlServer() || (IsDb2i() && secure_);
}

QStringList DataWizardViewModel::DelimiterOptions()
{
    return {T("DataDetect"), T("DataSepSemicolon"), T("DataSepComma"), T("DataSepTab"), T("DataSepPipe")};
}
QStringList DataWizardViewModel::EncodingOptions()
{
    return {T("DataDetect"), QStringLiteral("UTF-8"), QStringLiteral("Windows-1252 (ANSI)"), QStringLiteral("UTF-16")};
}
QStringList DataWizardViewModel::OfflineModeOptions()
{
    return {T("DataOfflineSourceThenCopy"), T("DataOfflineSourceOnly"), T("DataOfflineCopyOnly")};
}

DataWizardViewModel::Step DataWizardViewModel::CurrentStep() const
{
    return steps_[std::clamp(stepIndex_, 0, static_cast<int>(steps_.size()) - 1)];
}
QString DataWizardViewModel::StepTitle() const
{
    return Texts::Current()[QStringLiteral("DataStep") + StepName(CurrentStep())];
}
QString DataWizardViewModel::StepHint() const
{
    return Texts::Current()[QStringLiteral("DataStepHint") + StepName(CurrentStep())];
}

bool DataWizardViewModel::CanFinish() const
{
    if (isBusy_ || !loadedTable_) return false;
    const auto fields = std::find(steps_.begin(), steps_.end(), Step::Fields) - steps_.begin();
    return stepIndex_ >= fields;
}

void DataWizardViewModel::NotifyNavigation()
{
    for (Command* c : std::initializer_list<Command*>{back_, next_, finish_, test_, browse_})
        if (c) c->NotifyCanExecuteChanged();
}

void DataWizardViewModel::SetBusy(bool v)
{
    if (SetProperty(isBusy_, v, &DataWizardViewModel::IsBusyChanged)) NotifyNavigation();
}

void DataWizardViewModel::SetStepIndex(int v)
{
    if (!SetProperty(stepIndex_, v, &DataWizardViewModel::StepIndexChanged)) return;
    NotifyNavigation();
}

void DataWizardViewModel::Fail(const QString& text)
{
    SetStatusIsError(true);
    SetStatus(text);
}

std::optional<QString> DataWizardViewModel::PasswordOrNull() const
{
    if (!password_.isEmpty() && !IsFile() && UsesLogin()) return password_;
    return std::nullopt;
}

QCoro::Task<bool> DataWizardViewModel::RunAsync(const Work& work)
{
    if (cancellation_) cancellation_->Cancel();
    auto source = std::make_shared<Core::CancellationSource>();
    cancellation_ = source;
    SetBusy(true);
    SetStatusIsError(false);
    const QString working = T("DataWorking");
    SetStatus(working);
    bool ok = false;
    try {
        co_await work(source->Token());
        if (status_ == working) SetStatus(QString());
        ok = true;
    } catch (const Data::OperationCanceledException&) {
        SetStatus(QString());
    } catch (const DataSourceException& e) {
        Fail(DataErrors::Describe(e, PasswordOrNull()));
    } catch (const std::exception& e) {
        Fail(DataErrors::Scrub(Texts::Current().Format(QStringLiteral("DataErrorGeneric"), QString::fromUtf8(e.what())),
                               PasswordOrNull()));
    }
    if (cancellation_ == source) cancellation_.reset();
    SetBusy(false);
    co_return ok;
}

QCoro::Task<> DataWizardViewModel::BrowseAsync()
{
    const std::optional<QString> path = co_await pickFile_(kind_);
    if (!path) co_return;
    SetFilePath(*path);
    co_await TestAsync();
}

QCoro::Task<> DataWizardViewModel::TestAsync()
{
    co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
        DataSourceBinding binding = Build();
        // Refused option keys are reported with their reason before anything connects.
        if (!IsFile() && binding.Connection) Data::DbProvider::CheckedOptions(*binding.Connection, kind_);
        const Data::IDataProvider& provider = DataService::Provider(kind_);
        if (IsServer() && !tableName_.trimmed().isEmpty()) {
            const QString table = TypedTable();
            binding.CommandKind = DataSourceCommandKind::Table;
            binding.Table = table;
            binding.Fields.clear();
            binding.Filters.clear();
            binding.Sort.clear();
            Data::DataReadRequest request{binding, PasswordOrNull(), {}, {}, 1};
            const DataTableResult result = co_await provider.ReadAsync(request, token);
            tables_ = QStringList{table};
            emit ListsChanged();
            SetSelectedTable(table);
            SetUseQuery(false);
            SetStatus(Texts::Current().Format(QStringLiteral("DataTestOkTable"), table,
                                              static_cast<int>(result.Columns.size())));
            co_return;
        }
        const QStringList names =
            co_await provider.GetTablesAsync(binding.Connection.value_or(DataConnection{}), PasswordOrNull(), token);
        tables_ = names;
        emit ListsChanged();
        if (!selectedTable_ || !ContainsIgnoringCase(tables_, *selectedTable_))
            SetSelectedTable(tables_.isEmpty() ? std::nullopt : std::optional<QString>(tables_.first()));
        SetStatus(CountText(IsFile() ? QStringLiteral("DataTestOkFile") : QStringLiteral("DataTestOk"), names.size()));
    });
}

void DataWizardViewModel::RefreshDsn()
{
    SetDsnSources(listSources_());
    if (dsn_.trimmed().isEmpty() && dsnSources_.size() == 1) SetDsn(dsnSources_.front().Name);
}

void DataWizardViewModel::Back()
{
    SetStatus(QString());
    if (stepIndex_ > 0) SetStepIndex(stepIndex_ - 1);
}

QCoro::Task<bool> DataWizardViewModel::LeaveConnectionAsync()
{
    if (IsFile() && filePath_.trimmed().isEmpty()) {
        SetStatusIsError(true);
        SetStatus(T("DataFileMissing"));
        co_return false;
    }
    if (IsCsv()) co_return co_await LoadColumnsAsync();
    co_await TestAsync();
    co_return !statusIsError_;
}

QCoro::Task<> DataWizardViewModel::NextAsync()
{
    SetStatus(QString());
    SetStatusIsError(false);
    const Step leaving = CurrentStep();
    if (leaving == Step::Connection) {
        if (!co_await LeaveConnectionAsync()) co_return;
    } else if (leaving == Step::Table) {
        if (!co_await LoadColumnsAsync()) co_return;
    }
    if (stepIndex_ >= static_cast<int>(steps_.size()) - 1) co_return;
    SetStepIndex(stepIndex_ + 1);
    if (CurrentStep() == Step::Preview) co_await LoadPreviewAsync();
}

void DataWizardViewModel::Cancel()
{
    if (cancellation_) cancellation_->Cancel();
    emit CloseRequested();
}

QString DataWizardViewModel::TypedTable() const
{
    const QString name = tableName_.trimmed();
    if (IsDb2i() && !name.contains(QLatin1Char('"'))) return name.toUpper();
    return name;
}

bool DataWizardViewModel::HasVariable(const QString& name) const
{
    if (ValueResolver::Find(document_, name)) return true;
    return std::any_of(newVariables_.begin(), newVariables_.end(),
                       [&](const auto& v) { return v->Name.compare(name, Qt::CaseInsensitive) == 0; });
}

void DataWizardViewModel::AddNewVariable(const QString& name, const QString& promptSubject)
{
    auto variable = std::make_shared<KeyboardInputVariable>();
    variable->Name = name;
    variable->PromptText = Texts::Current().Format(QStringLiteral("DataPromptText"), promptSubject);
    variable->PromptAtPrint = true;
    variable->Required = true;
    newVariables_.push_back(std::move(variable));
}

LabelDocument DataWizardViewModel::ReadDocument(const DataSourceBinding& binding) const
{
    LabelDocument document;
    document.DataSource = binding;
    document.Variables = AllVariables();
    return document;
}

QCoro::Task<bool> DataWizardViewModel::LoadColumnsAsync()
{
    if (useQuery_ && CanQuery()) {
        if (sql_.trimmed().isEmpty()) {
            Fail(T("DataSqlMissing"));
            co_return false;
        }
    } else if (!IsCsv() && (!selectedTable_ || selectedTable_->isEmpty())) {
        Fail(T("DataPickTable"));
        co_return false;
    }
    if (useQuery_ && CanQuery()) {
        for (const QString& name : Data::SqlParameters::Names(sql_, Data::SqlParameters::DialectOf(kind_)))
            if (!HasVariable(name)) AddNewVariable(name, name);
    }
    DataSourceBinding binding = Build();
    binding.Fields.clear();
    binding.Filters.clear();
    binding.Sort.clear();
    binding.OfflineMode = DataOfflineMode::SourceThenCopy;
    const QString key = TlabJson(binding);
    if (loadedTable_ && key == loadedTableKey_) co_return true;
    pendingBinding_ = binding;
    pendingKey_ = key;
    // The read's inputs live in members: a coroutine lambda keeps no captures of its own.
    co_return co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
        const QString key = pendingKey_;
        const LabelDocument document = ReadDocument(pendingBinding_);
        const DataTableResult result =
            co_await DataService::LoadAsync(document, SampleJob(), PasswordOrNull(), 1000, token);
        SetTable(result, key);
        const int fields = static_cast<int>(result.Columns.size());
        SetStatus(Texts::Current().Format(QStringLiteral("DataColumnsRead"), fields,
                                          static_cast<int>(result.Rows.size()),
                                          result.Truncated ? QStringLiteral("+") : QString()));
    });
}

void DataWizardViewModel::SetTable(const DataTableResult& result, const QString& key)
{
    loadedTable_ = result;
    loadedTableKey_ = key;
    // A field the previous table also had keeps its tick; another file's other fields start as
    // on a first read.
    QStringList before, ticked;
    for (const FieldChoice* f : fields_) {
        before << f->Name();
        if (f->IsSelected()) ticked << f->Name();
    }
    qDeleteAll(fields_);
    fields_.clear();
    for (int i = 0; i < result.Columns.size(); ++i) {
        const QString& name = result.Columns[i];
        const bool selected = ContainsIgnoringCase(before, name) ? ContainsIgnoringCase(ticked, name)
            : savedFields_.isEmpty()                             ? true
                                                                 : ContainsIgnoringCase(savedFields_, name);
        const QString sample = result.Rows.isEmpty() ? QString() : DataService::Cell(result.Rows.first(), i);
        fields_.append(new FieldChoice(name, sample, selected, this));
    }
    if (filters_.isEmpty())
        for (const DataFilter& filter : savedFilters_)
            filters_.append(new FilterRow(result.Columns, FilterVariables(), filter, this));
    RenumberFilters();
    if (sortRows_.isEmpty())
        for (const DataSortKey& key : savedSort_)
            if (result.IndexOf(key.Field) >= 0) sortRows_.append(new SortRow(result.Columns, key, this));
    RenumberSort();
    std::optional<QString> quantity;
    if (savedQuantityField_)
        for (const QString& c : result.Columns)
            if (c.compare(*savedQuantityField_, Qt::CaseInsensitive) == 0) {
                quantity = c;
                break;
            }
    if (!quantity)
        for (const QString& c : result.Columns)
            if (c.contains(QStringLiteral("cant"), Qt::CaseInsensitive)
                || c.contains(QStringLiteral("qty"), Qt::CaseInsensitive)) {
                quantity = c;
                break;
            }
    SetQuantityField(quantity);
    emit ListsChanged();
    NotifyNavigation();
}

QStringList DataWizardViewModel::SelectedFields() const
{
    QStringList names;
    for (const FieldChoice* f : fields_)
        if (f->IsSelected()) names << f->Name();
    return names;
}

QStringList DataWizardViewModel::ColumnNames() const
{
    return loadedTable_ ? loadedTable_->Columns : QStringList();
}

QStringList DataWizardViewModel::FilterVariables() const
{
    QStringList names;
    for (const auto& v : document_.Variables)
        if (v->Kind() != VariableKind::DatabaseField && v->Kind() != VariableKind::Rfid) names << v->Name;
    return names;
}

QString DataWizardViewModel::UniqueVariable(const QString& base) const
{
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QString::number(n);
        const bool inNew = std::any_of(newVariables_.begin(), newVariables_.end(),
                                       [&](const auto& v) { return v->Name == candidate; });
        if (!ValueResolver::Find(document_, candidate) && !inNew) return candidate;
    }
}

void DataWizardViewModel::SelectAllFields(bool value)
{
    for (FieldChoice* f : fields_) f->SetIsSelected(value);
}

FilterRow* DataWizardViewModel::AddFilter()
{
    auto* row = new FilterRow(ColumnNames(), FilterVariables(), DataFilter{}, this);
    filters_.append(row);
    RenumberFilters();
    emit ListsChanged();
    return row;
}

void DataWizardViewModel::RemoveFilter(FilterRow* row)
{
    if (!row || !filters_.removeOne(row)) return;
    row->deleteLater();
    RenumberFilters();
    emit ListsChanged();
}

FilterRow* DataWizardViewModel::AddPromptFilter()
{
    const QStringList columns = ColumnNames();
    const QString field = columns.isEmpty() ? QStringLiteral("Campo") : columns.first();
    QString letters;
    for (QChar c : field)
        if (c.isLetterOrNumber()) letters += c;
    const QString name = UniqueVariable(QStringLiteral("Buscar_") + letters);
    AddNewVariable(name, field);
    QStringList variables = FilterVariables();
    for (const auto& v : newVariables_)
        if (!variables.contains(v->Name)) variables << v->Name;
    DataFilter filter;
    filter.Field = field;
    filter.Value = ValueSource::Variable(name);
    auto* row = new FilterRow(columns, variables, filter, this);
    filters_.append(row);
    RenumberFilters();
    emit ListsChanged();
    return row;
}

SortRow* DataWizardViewModel::AddSort()
{
    auto* row = new SortRow(ColumnNames(), DataSortKey{}, this);
    sortRows_.append(row);
    RenumberSort();
    emit ListsChanged();
    return row;
}

void DataWizardViewModel::RemoveSort(SortRow* row)
{
    if (!row || !sortRows_.removeOne(row)) return;
    row->deleteLater();
    RenumberSort();
    emit ListsChanged();
}

void DataWizardViewModel::RenumberFilters()
{
    for (int i = 0; i < filters_.size(); ++i) filters_[i]->SetIsFirst(i == 0);
    Notify(&DataWizardViewModel::HasFiltersChanged);
}

void DataWizardViewModel::RenumberSort()
{
    for (int i = 0; i < sortRows_.size(); ++i) sortRows_[i]->SetCaption(i == 0 ? T("DataSortField") : T("DataThenBy"));
    Notify(&DataWizardViewModel::HasSortChanged);
}

QString DataWizardViewModel::SnapshotInfo() const
{
    if (!savedSnapshot_) return T("DataCopyNone");
    const QString taken =
        Localization::ShortDateTime(Texts::Current().Culture(), savedSnapshot_->TakenAt.toLocalTime());
    return Texts::Current().Format(savedSnapshot_->Truncated ? QStringLiteral("DataCopyInfoTruncated")
                                                             : QStringLiteral("DataCopyInfo"),
                                   static_cast<int>(savedSnapshot_->Rows.size()), taken);
}

PrintJob DataWizardViewModel::SampleJob() const
{
    PrintJobSettings settings;
    for (const auto& v : newVariables_) settings.Values[v->Name] = v->InitialValue.value_or(QString());
    return PrintJob(std::move(settings));
}

VariableList DataWizardViewModel::AllVariables() const
{
    VariableList all = document_.Variables;
    for (const auto& v : newVariables_) all.emplace_back(CloneOf(*v));
    return all;
}

QCoro::Task<> DataWizardViewModel::LoadPreviewAsync()
{
    co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
        const LabelDocument document = ReadDocument(Build());
        const DataTableResult result =
            co_await DataService::LoadAsync(document, SampleJob(), PasswordOrNull(), 1000, token);
        QStringList shown = SelectedFields();
        if (shown.isEmpty()) shown = result.Columns;
        std::vector<int32_t> positions;
        for (const QString& name : shown) positions.push_back(result.IndexOf(name));
        previewColumns_ = shown;
        previewRecords_.clear();
        for (int r = 0; r < result.Rows.size(); ++r) {
            QStringList cells;
            for (int32_t p : positions) cells << result.Rows.Cell(r, p);
            previewRecords_.append(RecordRow{r, cells, true});
        }
        emit ListsChanged();
        SetProperty(previewStatus_,
                    result.Truncated ? Texts::Current().Format(QStringLiteral("DataPreviewTruncated"),
                                                               static_cast<int>(result.Rows.size()))
                                     : CountText(QStringLiteral("DataPreviewCount"), result.Rows.size()),
                    &DataWizardViewModel::PreviewStatusChanged);
    });
}

QCoro::Task<> DataWizardViewModel::FinishAsync()
{
    if (!loadedTable_ && !co_await LoadColumnsAsync()) co_return;
    if (SelectedFields().isEmpty()) {
        Fail(T("DataNoFields"));
        co_return;
    }
    if (copiesModeIndex_ == 1 && (!quantityField_ || quantityField_->isEmpty())) {
        Fail(T("DataPickQuantityField"));
        co_return;
    }
    if (!IsFile()) access_.Remember(Build(), PasswordOrNull(), rememberPassword_);
    if (keepCopy_) {
        const bool ok = co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
            DataSourceBinding binding = Build();
            binding.Snapshot.reset();
            const LabelDocument document = ReadDocument(binding);
            savedSnapshot_ = co_await DataService::TakeSnapshotAsync(document, SampleJob(), PasswordOrNull(), token);
            Notify(&DataWizardViewModel::SnapshotInfoChanged);
        });
        if (!ok) co_return;
    }
    accepted_ = true;
    emit CloseRequested();
}

DataSourceBinding DataWizardViewModel::Build() const
{
    DataSourceBinding binding;
    binding.Provider = kind_;
    DataConnection c;
    const bool server = IsServer();
    if (IsFile()) c.FilePath = filePath_.trimmed();
    if (IsCsv()) {
        static const char* const delimiters[] = {nullptr, ";", ",", "\\t", "|"};
        if (delimiterIndex_ >= 1 && delimiterIndex_ <= 4)
            c.Delimiter = QString::fromLatin1(delimiters[delimiterIndex_]);
        if (encodingIndex_ == 1) c.Encoding = QStringLiteral("utf-8");
        if (encodingIndex_ == 2) c.Encoding = QStringLiteral("windows-1252");
        if (encodingIndex_ == 3) c.Encoding = QStringLiteral("utf-16");
    }
    c.HasHeader = hasHeader_;
    if (server) {
        c.Server = server_.trimmed();
        if (port_ && *port_ > 0) c.Port = static_cast<int32_t>(std::min(std::trunc(*port_), 2147483647.0));
        if (!database_.trimmed().isEmpty()) c.Database = database_.trimmed();
    }
    if (!IsFile() && !user_.trimmed().isEmpty() && UsesLogin()) c.User = user_.trimmed();
    c.IntegratedSecurity = IsSqlServer() && integratedSecurity_;
    c.TrustServerCertificate = trustServerCertificate_;
    c.Secure = IsDb2i() && secure_;
    c.UseOdbcDriver = IsDb2i() && useOdbcDriver_;
    if (IsOdbc()) c.Dsn = dsn_.trimmed();
    if (!IsFile() && !options_.trimmed().isEmpty()) c.Options = options_.trimmed();
    binding.Connection = c;
    const bool query = useQuery_ && CanQuery();
    binding.CommandKind = query ? DataSourceCommandKind::Query : DataSourceCommandKind::Table;
    if (!IsCsv()) binding.Table = selectedTable_;
    if (query) binding.Sql = sql_.trimmed();
    const QStringList selected = SelectedFields();
    binding.Fields = selected.isEmpty() ? savedFields_ : selected;
    for (const FilterRow* row : filters_)
        if (row->Field() && !row->Field()->isEmpty()) binding.Filters.push_back(row->ToFilter());
    if (loadedTable_ || !sortRows_.isEmpty()) {
        for (const SortRow* row : sortRows_)
            if (row->Field() && !row->Field()->isEmpty()) binding.Sort.push_back(row->ToKey());
    } else {
        binding.Sort = savedSort_;
    }
    if (keepCopy_) binding.Snapshot = savedSnapshot_;
    binding.OfflineMode = static_cast<DataOfflineMode>(std::clamp(offlineModeIndex_, 0, 2));
    binding.CopiesMode = static_cast<DataCopiesMode>(std::clamp(copiesModeIndex_, 0, 2));
    const double copies = std::clamp(copies_.value_or(1.0), 1.0, 100000.0);
    binding.Copies = static_cast<int32_t>(std::trunc(copies));
    if (copiesModeIndex_ == 1) binding.QuantityField = quantityField_;
    return binding;
}

void DataWizardViewModel::ApplyTo(LabelDocument& document) const
{
    const DataSourceBinding binding = Build();
    document.DataSource = binding;
    const QStringList parameters =
        Data::SqlParameters::Names(binding.Sql, Data::SqlParameters::DialectOf(binding.Provider));
    for (const auto& v : newVariables_) {
        const bool inFilter = std::any_of(binding.Filters.begin(), binding.Filters.end(), [&](const DataFilter& f) {
            return f.Value.Kind == ValueSourceKind::Variable && f.Value.VariableName == v->Name;
        });
        if (inFilter || ContainsIgnoringCase(parameters, v->Name)) document.Variables.emplace_back(CloneOf(*v));
    }
    if (loadedTable_) DataService::ApplySample(document, *loadedTable_, binding.Fields);
    // A field variable that lost its field stays while anything still refers to it.
    const QSet<QString> used = UsedVariables(document);
    std::erase_if(document.Variables, [&](const auto& v) {
        const auto* field = VariableAs<DatabaseFieldVariable>(v.get());
        return field && !ContainsIgnoringCase(binding.Fields, field->FieldName) && !used.contains(v->Name.toLower());
    });
    if (createObjects_) AddTextObjects(document, binding.Fields);
}

void DataWizardViewModel::AddTextObjects(LabelDocument& document, const QStringList& fields)
{
    const int32_t count = std::max<int32_t>(static_cast<int32_t>(fields.size()), 1);
    const int32_t step = std::clamp((document.Setup.Height - 4000) / count, 3000, 6000);
    int32_t y = 2000;
    for (const QString& field : fields) {
        const DatabaseFieldVariable* variable = nullptr;
        for (const auto& v : document.Variables)
            if (const auto* f = VariableAs<DatabaseFieldVariable>(v.get());
                f && f->FieldName.compare(field, Qt::CaseInsensitive) == 0) {
                variable = f;
                break;
            }
        if (!variable) continue;
        auto text = std::make_unique<TextObject>();
        text->Name = UniqueObjectName(document, variable->Name);
        text->X = 2000;
        text->Y = y;
        text->Font = FontRef{};
        text->Font.SizePoints = step >= 5000 ? 12.0 : 9.0;
        text->Source = ValueSource::Variable(variable->Name);
        document.Objects.emplace_back(std::move(text));
        y += step;
    }
}

QString DataWizardViewModel::UniqueObjectName(const LabelDocument& document, const QString& base)
{
    QSet<QString> names;
    CollectNames(document.Objects, names);
    if (!names.contains(base.toLower())) return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QStringLiteral(" ") + QString::number(n);
        if (!names.contains(candidate.toLower())) return candidate;
    }
}

DataSourceBinding DataWizardViewModel::Clone(const DataSourceBinding& binding)
{
    LabelDocument document;
    document.DataSource = binding;
    const LabelDocument copy = TlabSerializer::Deserialize(TlabSerializer::Serialize(document));
    return copy.DataSource.value_or(DataSourceBinding{});
}

QString DataWizardViewModel::TlabJson(const DataSourceBinding& binding)
{
    LabelDocument document;
    document.DataSource = binding;
    return QString::fromUtf8(TlabSerializer::Serialize(document));
}

AsyncCommand* DataWizardViewModel::BrowseCommand()
{
    return LazyCommand(
        browse_, this, [this] { return BrowseAsync(); }, [this](const QVariant&) { return !isBusy_; });
}
AsyncCommand* DataWizardViewModel::TestCommand()
{
    return LazyCommand(
        test_, this, [this] { return TestAsync(); }, [this](const QVariant&) { return !isBusy_; });
}
Command* DataWizardViewModel::RefreshDsnCommand()
{
    return LazyCommand(refreshDsn_, this, [this] { RefreshDsn(); });
}
Command* DataWizardViewModel::BackCommand()
{
    return LazyCommand(
        back_, this, [this] { Back(); }, [this](const QVariant&) { return CanBack(); });
}
AsyncCommand* DataWizardViewModel::NextCommand()
{
    return LazyCommand(
        next_, this, [this] { return NextAsync(); }, [this](const QVariant&) { return CanNext(); });
}
AsyncCommand* DataWizardViewModel::FinishCommand()
{
    return LazyCommand(
        finish_, this, [this] { return FinishAsync(); }, [this](const QVariant&) { return CanFinish(); });
}
Command* DataWizardViewModel::CancelCommand()
{
    return LazyCommand(cancel_, this, [this] { Cancel(); });
}

}  // namespace TarelBarcode::UI::ViewModels
