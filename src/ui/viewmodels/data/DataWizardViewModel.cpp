#include "ui/viewmodels/data/DataWizardViewModel.h"

#include "core/model/LabelLayout.h"
#include "core/model/TlabSerializer.h"
#include "data/DataService.h"
#include "data/DataSourceException.h"
#include "data/DbProvider.h"
#include "data/ProviderList.h"
#include "data/SqlParameters.h"
#include "data/ibmi/Db2iProvider.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/data/DataErrors.h"

#include <QRegularExpression>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
      access_(access),
      pickFile_(std::move(pickFile)),
      variables_(document)
{
    DataSourceBinding binding;
    bool editingSameKind = false;
    if (document.DataSource && document.DataSource->Provider == kind) {
        binding = Clone(*document.DataSource);
        editingSameKind = true;
    } else {
        binding.Provider = kind;
        // A new IBM i connection starts on TLS; new SQL Server ones check the certificate
        // (TrustServerCertificate false). Stored bindings keep what they say.
        if (kind == DataProviderKind::Db2i) binding.Connection = Data::Db2iProvider::NewConnection();
    }
    connection_ =
        new DataConnectionStep(kind, binding.Connection.value_or(DataConnection{}),
                               access_.KnownPassword(binding).value_or(QString()), std::move(listSources), this);
    table_ = new DataTableStep(binding, this);
    fields_ = new DataFieldsStep(binding.Fields, this);
    filter_ = new DataFilterStep(variables_, binding.Filters, binding.Sort, this);
    copies_ = new DataCopiesStep(binding, this);
    objects_ = new DataObjectsStep(!editingSameKind, this);
    preview_ = new DataPreviewStep(this);

    steps_ = {Step::Connection};
    if (!connection_->IsCsv()) steps_.push_back(Step::Table);
    for (Step s : {Step::Fields, Step::Filter, Step::Copies, Step::Objects, Step::Preview}) steps_.push_back(s);
    for (Step s : steps_) stepNames_ << Texts::Current()[QStringLiteral("DataStep") + StepName(s)];
}

DataWizardViewModel::~DataWizardViewModel()
{
    if (cancellation_) cancellation_->Cancel();
}

QString DataWizardViewModel::Title() const
{
    return Texts::Current().Format(QStringLiteral("DataWizardTitle"),
                                   Texts::Current()[QStringLiteral("DataKind") + EnumName(connection_->Kind())]);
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
    const std::optional<QString> path = co_await pickFile_(connection_->Kind());
    if (!path) co_return;
    connection_->SetFilePath(*path);
    co_await TestAsync();
}

QCoro::Task<> DataWizardViewModel::TestAsync()
{
    co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
        DataSourceBinding binding = Build();
        // Refused option keys are reported with their reason before anything connects.
        const DataConnectionStep& connection = *connection_;
        if (!connection.IsFile() && binding.Connection)
            Data::DbProvider::CheckedOptions(*binding.Connection, connection.Kind());
        const Data::IDataProvider& provider = DataService::Provider(connection.Kind());
        if (connection.IsServer() && !connection.TableName().trimmed().isEmpty()) {
            const QString table = connection.TypedTable();
            binding.CommandKind = DataSourceCommandKind::Table;
            binding.Table = table;
            binding.Fields.clear();
            binding.Filters.clear();
            binding.Sort.clear();
            Data::DataReadRequest request{binding, PasswordOrNull(), {}, {}, 1};
            const DataTableResult result = co_await provider.ReadAsync(request, token);
            table_->SetTables(QStringList{table});
            table_->SetSelectedTable(table);
            table_->SetUseQuery(false);
            SetStatus(Texts::Current().Format(QStringLiteral("DataTestOkTable"), table,
                                              static_cast<int>(result.Columns.size())));
            co_return;
        }
        const QStringList names =
            co_await provider.GetTablesAsync(binding.Connection.value_or(DataConnection{}), PasswordOrNull(), token);
        table_->SetTables(names);
        const std::optional<QString>& selected = table_->SelectedTable();
        if (!selected || !ContainsIgnoringCase(names, *selected))
            table_->SetSelectedTable(names.isEmpty() ? std::nullopt : std::optional<QString>(names.first()));
        SetStatus(CountText(connection.IsFile() ? QStringLiteral("DataTestOkFile") : QStringLiteral("DataTestOk"),
                            names.size()));
    });
}

void DataWizardViewModel::Back()
{
    SetStatus(QString());
    if (stepIndex_ > 0) SetStepIndex(stepIndex_ - 1);
}

QCoro::Task<bool> DataWizardViewModel::LeaveConnectionAsync()
{
    if (connection_->IsFile() && connection_->FilePath().trimmed().isEmpty()) {
        SetStatusIsError(true);
        SetStatus(T("DataFileMissing"));
        co_return false;
    }
    if (connection_->IsCsv()) co_return co_await LoadColumnsAsync();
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

LabelDocument DataWizardViewModel::ReadDocument(const DataSourceBinding& binding) const
{
    LabelDocument document;
    document.DataSource = binding;
    document.Variables = AllVariables();
    return document;
}

QCoro::Task<bool> DataWizardViewModel::LoadColumnsAsync()
{
    const std::optional<QString>& table = table_->SelectedTable();
    if (UsesQuery()) {
        if (table_->Sql().trimmed().isEmpty()) {
            Fail(T("DataSqlMissing"));
            co_return false;
        }
    } else if (!connection_->IsCsv() && (!table || table->isEmpty())) {
        Fail(T("DataPickTable"));
        co_return false;
    }
    if (UsesQuery()) {
        for (const QString& name :
             Data::SqlParameters::Names(table_->Sql(), Data::SqlParameters::DialectOf(connection_->Kind())))
            if (!variables_.Has(name)) variables_.Add(name, name);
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
    fields_->Load(result);
    filter_->Load(result);
    copies_->Load(result.Columns);
    NotifyNavigation();
}

PrintJob DataWizardViewModel::SampleJob() const
{
    PrintJobSettings settings;
    for (const auto& v : variables_.Added()) settings.Values[v->Name] = v->InitialValue.value_or(QString());
    return PrintJob(std::move(settings));
}

QCoro::Task<> DataWizardViewModel::LoadPreviewAsync()
{
    co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
        const LabelDocument document = ReadDocument(Build());
        const DataTableResult result =
            co_await DataService::LoadAsync(document, SampleJob(), PasswordOrNull(), 1000, token);
        preview_->Show(result, fields_->SelectedFields());
    });
}

QCoro::Task<> DataWizardViewModel::FinishAsync()
{
    if (!loadedTable_ && !co_await LoadColumnsAsync()) co_return;
    if (fields_->SelectedFields().isEmpty()) {
        Fail(T("DataNoFields"));
        co_return;
    }
    const std::optional<QString>& quantity = copies_->QuantityField();
    if (copies_->CopiesModeIndex() == 1 && (!quantity || quantity->isEmpty())) {
        Fail(T("DataPickQuantityField"));
        co_return;
    }
    if (!connection_->IsFile()) access_.Remember(Build(), PasswordOrNull(), connection_->RememberPassword());
    if (copies_->KeepCopy()) {
        const bool ok = co_await RunAsync([this](CancellationToken token) -> QCoro::Task<> {
            DataSourceBinding binding = Build();
            binding.Snapshot.reset();
            const LabelDocument document = ReadDocument(binding);
            copies_->SetSnapshot(
                co_await DataService::TakeSnapshotAsync(document, SampleJob(), PasswordOrNull(), token));
        });
        if (!ok) co_return;
    }
    accepted_ = true;
    emit CloseRequested();
}

bool DataWizardViewModel::UsesQuery() const
{
    return table_->UseQuery() && connection_->CanQuery();
}

DataSourceBinding DataWizardViewModel::Build() const
{
    DataSourceBinding binding;
    binding.Provider = connection_->Kind();
    binding.Connection = connection_->Build();
    const bool query = UsesQuery();
    binding.CommandKind = query ? DataSourceCommandKind::Query : DataSourceCommandKind::Table;
    if (!connection_->IsCsv()) binding.Table = table_->SelectedTable();
    if (query) binding.Sql = table_->Sql().trimmed();
    binding.Fields = fields_->BoundFields();
    filter_->AddTo(binding);
    copies_->AddTo(binding);
    return binding;
}

void DataWizardViewModel::ApplyTo(LabelDocument& document) const
{
    const DataSourceBinding binding = Build();
    document.DataSource = binding;
    const QStringList parameters =
        Data::SqlParameters::Names(binding.Sql, Data::SqlParameters::DialectOf(binding.Provider));
    for (const auto& v : variables_.Added()) {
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
    if (objects_->CreateObjects()) AddTextObjects(document, binding.Fields);
}

void DataWizardViewModel::AddTextObjects(LabelDocument& document, const QStringList& fields)
{
    const int32_t count = std::max<int32_t>(static_cast<int32_t>(fields.size()), 1);
    // The new texts go where the label's objects leave room: below them, else in a column beside
    // them, else below them all the same; never over them.
    constexpr int32_t Margin = 2000;
    int64_t bottom = 0;
    int64_t right = 0;
    for (const auto& object : document.Objects) {
        const Core::Box box = Core::LabelLayout::Bounds(*object);
        if (box.Width <= 0 && box.Height <= 0) continue;
        bottom = std::max(bottom, box.Bottom());
        right = std::max(right, box.Right());
    }
    int32_t x = Margin;
    int32_t top = Margin;
    if (bottom > 0) {
        const bool roomBelow = document.Setup.Height - (bottom + Margin) >= int64_t{count} * 3000;
        const bool roomBeside = right + Margin + 10000 <= document.Setup.Width;
        if (!roomBelow && roomBeside)
            x = static_cast<int32_t>(right + Margin);
        else
            top = static_cast<int32_t>(std::min<int64_t>(bottom + Margin, std::numeric_limits<int32_t>::max() / 2));
    }
    const int32_t step = std::clamp((document.Setup.Height - top - Margin) / count, 3000, 6000);
    int32_t y = top;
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
        text->X = x;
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
