#include "ui/viewmodels/mainview/DataSourceViewModel.h"

#include "core/editing/LabelEditing.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/access/DataAccess.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/DocumentController.h"

#include "data/DataService.h"
#include "ui/localization/Texts.h"
#include "ui/services/SecretStore.h"
#include "ui/viewmodels/data/DataErrors.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Core::DataProviderKind;
using Core::LabelEditing;
using Localization::Texts;

namespace {

// The composed keys are spelled out one by one.
QString DataKindKey(DataProviderKind kind)
{
    switch (kind) {
    case DataProviderKind::Csv:
        return QStringLiteral("DataKindCsv");
    case DataProviderKind::Excel:
        return QStringLiteral("DataKindExcel");
    case DataProviderKind::SqlServer:
        return QStringLiteral("DataKindSqlServer");
    case DataProviderKind::MySql:
        return QStringLiteral("DataKindMySql");
    case DataProviderKind::Db2i:
        return QStringLiteral("DataKindDb2i");
    case DataProviderKind::Odbc:
        return QStringLiteral("DataKindOdbc");
    case DataProviderKind::Sqlite:
        return QStringLiteral("DataKindSqlite");
    case DataProviderKind::Access:
        return QStringLiteral("DataKindAccess");
    }
    return QStringLiteral("DataKindCsv");
}

bool Names(const Core::ValueSource& source, const QString& name)
{
    return source.Kind == Core::ValueSourceKind::Variable && source.VariableName
        && source.VariableName->compare(name, Qt::CaseInsensitive) == 0;
}

void Freeze(Core::ValueSource& source, const QString& value)
{
    source.FixedValue = value;
    source.Kind = Core::ValueSourceKind::Fixed;
    source.VariableName.reset();
}

using PasswordPromise = QPromise<std::optional<Data::PasswordAnswer>>;

// Hands the host's answer to the data service, which waits on a future.
QCoro::Task<> RelayPasswordPrompt(IDialogs& dialogs, Core::DataSourceBinding binding,
                                  std::shared_ptr<PasswordPromise> promise)
{
    std::optional<Data::PasswordAnswer> answer;
    try {
        answer = co_await dialogs.AskDataPasswordAsync(std::move(binding));
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        co_return;
    }
    promise->addResult(answer);
    promise->finish();
}

Core::PrintJob KeyboardValuesJob(const Core::LabelDocument& document)
{
    Core::PrintJobSettings settings;
    for (const auto& variable : document.Variables)
        if (const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(variable.get()))
            if (keyboard->InitialValue) settings.Values[keyboard->Name] = *keyboard->InitialValue;
    return Core::PrintJob(std::move(settings));
}

}  // namespace

DataSourceViewModel::DataSourceViewModel(DocumentController& label, DialogsSource dialogs,
                                         std::optional<QString> secretsPath, QObject* parent)
    : ObservableObject(parent),
      label_(label),
      dialogs_(std::move(dialogs)),
      secretsPath_(std::move(secretsPath))
{
    connect(&label_, &DocumentController::StateChanged, this, &DataSourceViewModel::NotifyData);
}

DataSourceViewModel::~DataSourceViewModel() = default;

bool DataSourceViewModel::HasDataSource() const
{
    return label_.Document().DataSource.has_value();
}

bool DataSourceViewModel::HasDataCopy() const
{
    return HasDataSource() && label_.Document().DataSource->Snapshot.has_value();
}

QString DataSourceViewModel::DataSourceText() const
{
    if (!label_.Document().DataSource) return QString();
    const QString kind = Texts::Current()[DataKindKey(label_.Document().DataSource->Provider)];
    return Texts::Current().Format("StatusDataSource", kind, label_.Document().DataSource->DisplayName());
}

bool DataSourceViewModel::AccessAvailable() const
{
    return Data::DataService::Provider(Core::DataProviderKind::Access).IsAvailable();
}

QString DataSourceViewModel::DataCopyTip() const
{
    if (!HasDataCopy()) return Texts::Current()["DataTipRefreshCopyNone"];
    const Core::DataSnapshot& copy = *label_.Document().DataSource->Snapshot;
    const QString taken = Localization::ShortDateTime(Texts::Current().Culture(), copy.TakenAt);
    return Texts::Current().Format("DataTipRefreshCopy", static_cast<qlonglong>(copy.Rows.size()), taken);
}

void DataSourceViewModel::NotifyData()
{
    Notify(&DataSourceViewModel::HasDataSourceChanged);
    Notify(&DataSourceViewModel::DataSourceTextChanged);
    for (Command* command : {static_cast<Command*>(editDataSourceCommand_), removeDataSourceCommand_,
                             static_cast<Command*>(viewDataCommand_)})
        if (command) command->NotifyCanExecuteChanged();
    if (refreshDataCopyCommand_) refreshDataCopyCommand_->NotifyCanExecuteChanged();
    Notify(&DataSourceViewModel::DataCopyTipChanged);
}

QCoro::Task<> DataSourceViewModel::EditDataSourceAsync()
{
    if (!label_.Document().DataSource) co_return;
    const DataProviderKind kind = label_.Document().DataSource->Provider;
    co_await RunDataWizardAsync(kind);
}

QCoro::Task<> DataSourceViewModel::RunDataWizardAsync(DataProviderKind kind)
{
    const Core::LabelDocument shown = label_.Document();
    const std::optional<DataWizardResult> result = co_await dialogs_().DataWizardAsync(shown, kind);
    if (!result || !result->ApplyTo) co_return;
    result->ApplyTo(label_.Document());
    label_.Commit(std::nullopt, true);
    NotifyData();
}

QCoro::Task<> DataSourceViewModel::ViewDataAsync()
{
    if (!label_.Document().DataSource) co_return;
    const Core::LabelDocument shown = label_.Document();
    co_await dialogs_().ViewDataAsync(shown);
}

void DataSourceViewModel::RemoveDataSource()
{
    std::vector<const Core::DatabaseFieldVariable*> fields;
    for (const auto& variable : label_.Document().Variables)
        if (const auto* field = dynamic_cast<const Core::DatabaseFieldVariable*>(variable.get()))
            fields.push_back(field);
    for (const Core::DatabaseFieldVariable* field : fields) {
        const QString name = field->Name;
        const QString value = field->SampleValue.value_or(QString());
        std::vector<Core::ValueSource*> sources;
        for (Core::LabelObject* object : LabelEditing::Flatten(label_.Document().Objects)) {
            if (auto* text = Core::ObjectAs<Core::TextObject>(object)) sources.push_back(&text->Source);
            if (auto* barcode = Core::ObjectAs<Core::BarcodeObject>(object)) sources.push_back(&barcode->Source);
        }
        sources.push_back(&label_.Document().Rfid.Epc.Source);
        sources.push_back(&label_.Document().Rfid.Epc.Serial);
        sources.push_back(&label_.Document().Rfid.User.Source);
        for (Core::ValueSource* source : sources)
            if (Names(*source, name)) Freeze(*source, value);
        std::erase_if(label_.Document().Variables, [&](const auto& v) { return v.get() == field; });
    }
    label_.Document().DataSource.reset();
    label_.Commit(std::nullopt, true);
    NotifyData();
}

Data::DataAccess& DataSourceViewModel::Data()
{
    if (!data_) {
        dataSecrets_ = std::make_unique<Services::FileSecretStore>(secretsPath_);
        data_ = std::make_unique<Data::DataAccess>(dataSecrets_.get(), [this](const Core::DataSourceBinding& binding) {
            auto promise = std::make_shared<PasswordPromise>();
            promise->start();
            QFuture<std::optional<Data::PasswordAnswer>> future = promise->future();
            RelayPasswordPrompt(dialogs_(), binding, promise);
            return future;
        });
    }
    return *data_;
}

QCoro::Task<> DataSourceViewModel::RefreshDataCopyAsync()
{
    // Without a host nothing asked for the read, and no message could tell of it.
    if (!dialogs_.HostAttached() || !label_.Document().DataSource) co_return;
    // The read works on the label as it was asked for; edits meanwhile don't change what is read.
    const Core::LabelDocument asked = label_.Document();
    const Core::PrintJob job = KeyboardValuesJob(asked);
    const QString title = Texts::Current()["CmdRefreshDataCopy"];
    std::optional<Core::DataSnapshot> copy;
    QString failure;
    try {
        Core::DataSnapshot taken = co_await Data().TakeSnapshotAsync(asked, job);
        copy = std::move(taken);
    } catch (const Data::OperationCanceledException&) {
        co_return;
    } catch (const Data::DataSourceException& e) {
        failure = DataErrors::Describe(e);
    }
    if (!copy) {
        co_await dialogs_().ShowMessageAsync(title, failure);
        co_return;
    }
    // The binding may have been removed or replaced while the rows were read.
    if (!label_.Document().DataSource || label_.Document().DataSource->Provider != asked.DataSource->Provider
        || label_.Document().DataSource->Connection != asked.DataSource->Connection)
        co_return;
    const qlonglong rows = copy->Rows.size();
    const bool truncated = copy->Truncated;
    label_.Document().DataSource->Snapshot = std::move(*copy);
    label_.Commit(std::nullopt, true);
    NotifyData();
    const QString text = Texts::Current().Format(truncated ? "DataCopyRefreshedTruncated" : "DataCopyRefreshed", rows,
                                                 static_cast<qlonglong>(Data::DataService::SnapshotRows));
    co_await dialogs_().ShowMessageAsync(title, text);
}

AsyncCommand* DataSourceViewModel::RefreshDataCopyCommand()
{
    return LazyCommand(
        refreshDataCopyCommand_, this, [this] { return RefreshDataCopyAsync(); },
        [this](const QVariant&) { return HasDataCopy(); });
}

AsyncCommand* DataSourceViewModel::NewDataSourceCommand()
{
    return LazyCommand(newDataSourceCommand_, this,
                       Taking<DataProviderKind>([this](DataProviderKind kind) { return RunDataWizardAsync(kind); }));
}

AsyncCommand* DataSourceViewModel::EditDataSourceCommand()
{
    return LazyCommand(
        editDataSourceCommand_, this, [this] { return EditDataSourceAsync(); },
        [this](const QVariant&) { return HasDataSource(); });
}

AsyncCommand* DataSourceViewModel::ViewDataCommand()
{
    return LazyCommand(
        viewDataCommand_, this, [this] { return ViewDataAsync(); },
        [this](const QVariant&) { return HasDataSource(); });
}

Command* DataSourceViewModel::RemoveDataSourceCommand()
{
    return LazyCommand(
        removeDataSourceCommand_, this, [this] { RemoveDataSource(); },
        [this](const QVariant&) { return HasDataSource(); });
}

}  // namespace TarelBarcode::UI::ViewModels
