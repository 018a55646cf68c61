/*
 * Connects the label document with its data source: setting it up, viewing its rows, adding
 * fields, refreshing the stored copy and taking the source away again. The wizard and the viewer
 * receive a copy of the document, and a wizard result is applied to document_ once the dialog
 * closes. The wizard, the removal and the refresh each end with Commit and then NotifyData, so
 * bound texts and command states follow the document. Reading rows goes through the DataAccess
 * made by Data(), which asks for passwords through the dialogs host.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/SecretStore.h"
#include "data/DataService.h"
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
    // There is no default branch, so a compiler can warn when a new enumerator has no case. A
    // value outside the enum falls through to the CSV key.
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

// Accepts either the member name or its number written as text. The name is tried first; text that
// is neither fails toInt and gives nullopt.
std::optional<DataProviderKind> ParseKind(const QString& text)
{
    if (const auto kind = Core::ParseEnumName<DataProviderKind>(text)) return kind;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? Core::EnumFromValue<DataProviderKind>(number) : std::nullopt;
}

// The kind is tested first, so a VariableName left in a source of another kind does not count.
// Case is ignored: "Price" matches "PRICE".
bool Names(const Core::ValueSource& source, const QString& name)
{
    return source.Kind == Core::ValueSourceKind::Variable && source.VariableName
        && source.VariableName->compare(name, Qt::CaseInsensitive) == 0;
}

// Turns a reference to a variable into fixed text. The name is cleared too, so the source keeps no
// trace of a variable that is about to go.
void Freeze(Core::ValueSource& source, const QString& value)
{
    source.FixedValue = value;
    source.Kind = Core::ValueSourceKind::Fixed;
    source.VariableName.reset();
}

using PasswordPromise = QPromise<std::optional<Data::PasswordAnswer>>;

// Hands the host's answer to the data service, which waits on a future.
QCoro::Task<> RelayPasswordPrompt(IDialogs* dialogs, Core::DataSourceBinding binding,
                                  std::shared_ptr<PasswordPromise> promise)
{
    std::optional<Data::PasswordAnswer> answer;
    // The exception must travel through the promise: the caller does not await this coroutine, so
    // one that escaped here would not reach the service waiting on the future.
    try {
        answer = co_await dialogs->AskDataPasswordAsync(std::move(binding));
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        co_return;
    }
    promise->addResult(answer);
    promise->finish();
}

// Collects the initial values of the keyboard variables by name, so a read can use them without a
// prompt. A variable without an initial value gets no entry.
Core::PrintJob KeyboardValuesJob(const Core::LabelDocument& document)
{
    Core::PrintJobSettings settings;
    for (const auto& variable : document.Variables)
        if (const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(variable.get()))
            if (keyboard->InitialValue) settings.Values[keyboard->Name] = *keyboard->InitialValue;
    return Core::PrintJob(std::move(settings));
}

}  // namespace

QString MainViewModel::DataSourceText() const
{
    if (!document_.DataSource) return QString();
    const QString kind = Texts::Current()[DataKindKey(document_.DataSource->Provider)];
    return Texts::Current().Format("StatusDataSource", kind, document_.DataSource->DisplayName());
}

bool MainViewModel::AccessAvailable() const
{
    return Data::DataService::Provider(Core::DataProviderKind::Access).IsAvailable();
}

QString MainViewModel::DataCopyTip() const
{
    // HasDataCopy guards the next line, which dereferences both DataSource and Snapshot without a
    // test of its own.
    if (!HasDataCopy()) return Texts::Current()["DataTipRefreshCopyNone"];
    const Core::DataSnapshot& copy = *document_.DataSource->Snapshot;
    const QString taken = Localization::ShortDateTime(Texts::Current().Culture(), copy.TakenAt);
    return Texts::Current().Format("DataTipRefreshCopy", static_cast<qlonglong>(copy.Rows.size()), taken);
}

void MainViewModel::NotifyData()
{
    Notify("HasDataSource");
    Notify("DataSourceText");
    // The casts give the list a single element type, Command*. A command may still be null here if
    // its accessor has not been called yet, hence the test.
    for (Command* command : {static_cast<Command*>(editDataSourceCommand_), removeDataSourceCommand_,
                             static_cast<Command*>(viewDataCommand_)})
        if (command) command->NotifyCanExecuteChanged();
    if (refreshDataCopyCommand_) refreshDataCopyCommand_->NotifyCanExecuteChanged();
    Notify("HasDataCopy");
    Notify("DataCopyTip");
}

QCoro::Task<> MainViewModel::NewDataSourceAsync(QString kind)
{
    const std::optional<DataProviderKind> parsed = ParseKind(kind);
    if (!parsed) co_return;
    co_await RunDataWizardAsync(*parsed);
}

QCoro::Task<> MainViewModel::EditDataSourceAsync()
{
    if (!document_.DataSource) co_return;
    const DataProviderKind kind = document_.DataSource->Provider;
    co_await RunDataWizardAsync(kind);
}

QCoro::Task<> MainViewModel::RunDataWizardAsync(DataProviderKind kind)
{
    if (!dialogs_) co_return;
    // The dialog works on this copy across the co_await, while document_ stays open to other
    // changes.
    const Core::LabelDocument shown = document_;
    const std::optional<DataWizardResult> result = co_await dialogs_->DataWizardAsync(shown, kind);
    if (!result || !result->ApplyTo) co_return;
    // Applied to the live document, not to the copy shown in the wizard, so other edits made in
    // the meantime are not thrown away by putting the copy back.
    result->ApplyTo(document_);
    Commit(std::nullopt, true);
    NotifyData();
}

QCoro::Task<> MainViewModel::ViewDataAsync()
{
    if (!dialogs_ || !document_.DataSource) co_return;
    const Core::LabelDocument shown = document_;
    co_await dialogs_->ViewDataAsync(shown);
}

// Removes the source without leaving dangling references: each text, barcode and RFID source that
// names a database field is frozen to that field's sample value, and the field variable is then
// deleted. A field with sample "A-17" leaves the fixed text "A-17" behind; one without a sample
// leaves an empty text.
void MainViewModel::RemoveDataSource()
{
    // The fields are collected first because the loop below erases from Variables, which must not
    // happen while that list is being iterated.
    std::vector<const Core::DatabaseFieldVariable*> fields;
    for (const auto& variable : document_.Variables)
        if (const auto* field = dynamic_cast<const Core::DatabaseFieldVariable*>(variable.get()))
            fields.push_back(field);
    for (const Core::DatabaseFieldVariable* field : fields) {
        const QString name = field->Name;
        const QString value = field->SampleValue.value_or(QString());
        std::vector<Core::ValueSource*> sources;
        for (Core::LabelObject* object : LabelEditing::Flatten(document_.Objects)) {
            if (auto* text = Core::ObjectAs<Core::TextObject>(object)) sources.push_back(&text->Source);
            if (auto* barcode = Core::ObjectAs<Core::BarcodeObject>(object)) sources.push_back(&barcode->Source);
        }
        sources.push_back(&document_.Rfid.Epc.Source);
        sources.push_back(&document_.Rfid.Epc.Serial);
        sources.push_back(&document_.Rfid.User.Source);
        for (Core::ValueSource* source : sources)
            if (Names(*source, name)) Freeze(*source, value);
        // This destroys the variable behind field, so the pointer must not be used after this
        // line. The sources have to be frozen before it.
        std::erase_if(document_.Variables, [&](const auto& v) { return v.get() == field; });
    }
    document_.DataSource.reset();
    Commit(std::nullopt, true);
    NotifyData();
}

QCoro::Task<> MainViewModel::AddDatabaseFieldAsync(std::optional<QString> textId)
{
    // Without a source the wizard opens for Excel and the call ends there; no field is added, even
    // if the wizard set up a source.
    if (!document_.DataSource) {
        co_await RunDataWizardAsync(DataProviderKind::Excel);
        co_return;
    }
    // value(0) gives an empty string when the source lists no fields, where indexing would be out
    // of range.
    const QString field = document_.DataSource->Fields.value(0);
    auto variable = std::make_unique<Core::DatabaseFieldVariable>();
    variable->FieldName = field;
    variable->Name = Data::DataService::UniqueName(document_, field);
    Core::ClonePtr<Core::Variable> made(std::move(variable));
    co_await EditVariableCoreAsync(made, true, textId);
}

// Creates the data access on first use and keeps it for later calls. It holds a raw pointer to the
// secret store, so dataSecrets_ must live at least as long as data_.
Data::DataAccess& MainViewModel::Data()
{
    if (!data_) {
        dataSecrets_ = NewSecretStore();
        // Called whenever a password is needed. dialogs_ is read at that moment, not when the
        // access is created, so a host set later is still used.
        data_ = std::make_unique<Data::DataAccess>(dataSecrets_.get(), [this](const Core::DataSourceBinding& binding) {
            auto promise = std::make_shared<PasswordPromise>();
            promise->start();
            QFuture<std::optional<Data::PasswordAnswer>> future = promise->future();
            if (!dialogs_) {
                // No host to ask: the same as a cancelled prompt.
                promise->addResult(std::optional<Data::PasswordAnswer>());
                promise->finish();
            } else {
                // Not awaited: the callback has to return the future at once. The coroutine shares
                // ownership of the promise, which keeps it alive until the prompt is answered.
                RelayPasswordPrompt(dialogs_, binding, promise);
            }
            return future;
        });
    }
    return *data_;
}

// Reads the rows anew and stores them in the label as its snapshot. Cancelling ends silently, a
// data source error is shown as a message, and a result whose source has changed meanwhile is
// dropped.
QCoro::Task<> MainViewModel::RefreshDataCopyAsync()
{
    if (!dialogs_ || !document_.DataSource) co_return;
    // The read works on the label as it was asked for; edits meanwhile don't change what is read.
    const Core::LabelDocument asked = document_;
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
    // Only the data source error gets here without a copy, since a cancelled read has already
    // returned; failure is therefore filled in.
    if (!copy) {
        co_await ShowMessageAsync(title, failure);
        co_return;
    }
    // The binding may have been removed or replaced while the rows were read.
    if (!document_.DataSource || document_.DataSource->Provider != asked.DataSource->Provider
        || document_.DataSource->Connection != asked.DataSource->Connection)
        co_return;
    // Both values are read before the snapshot is moved into the document, because the message
    // below still needs them.
    const qlonglong rows = copy->Rows.size();
    const bool truncated = copy->Truncated;
    document_.DataSource->Snapshot = std::move(*copy);
    Commit(std::nullopt, true);
    NotifyData();
    const QString text = Texts::Current().Format(truncated ? "DataCopyRefreshedTruncated" : "DataCopyRefreshed", rows,
                                                 static_cast<qlonglong>(Data::DataService::SnapshotRows));
    co_await ShowMessageAsync(title, text);
}

AsyncCommand* MainViewModel::RefreshDataCopyCommand()
{
    return Make(
        refreshDataCopyCommand_, [this](QVariant) { return RefreshDataCopyAsync(); },
        [this](const QVariant&) { return HasDataCopy(); });
}

AsyncCommand* MainViewModel::NewDataSourceCommand()
{
    // The command parameter carries the kind as text for ParseKind. The empty predicate sets no
    // condition, as a new source can be chosen whether or not one exists.
    return Make(
        newDataSourceCommand_, [this](QVariant p) { return NewDataSourceAsync(p.toString()); }, Command::Predicate());
}

AsyncCommand* MainViewModel::EditDataSourceCommand()
{
    return Make(
        editDataSourceCommand_, [this](QVariant) { return EditDataSourceAsync(); },
        [this](const QVariant&) { return HasDataSource(); });
}

AsyncCommand* MainViewModel::ViewDataCommand()
{
    return Make(
        viewDataCommand_, [this](QVariant) { return ViewDataAsync(); },
        [this](const QVariant&) { return HasDataSource(); });
}

Command* MainViewModel::RemoveDataSourceCommand()
{
    return Make(
        removeDataSourceCommand_, [this](const QVariant&) { RemoveDataSource(); },
        [this](const QVariant&) { return HasDataSource(); });
}

}  // namespace TarelBarcode::UI::ViewModels
