#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"

#include "core/model/PrintJob.h"
#include "data/SqlServerProvider.h"
#include "ui/services/AppSettings.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"

#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/PrivateFiles.h"
#include "ui/services/SecretStore.h"
#include "ui/viewmodels/data/DataErrors.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Core::DataConnection;
using Localization::Texts;

GlobalReservationError::GlobalReservationError(QString text, std::exception_ptr cause)
    : std::runtime_error(text.toStdString()),
      text_(std::move(text)),
      cause_(std::move(cause))
{}

GlobalStoreViewModel::GlobalStoreViewModel(const DocumentController& label, Services::AppSettings& settings,
                                           GlobalStoreFiles files, Sessions sessions, QObject* parent)
    : ObservableObject(parent),
      label_(label),
      settings_(settings),
      settingsPath_(std::move(files.SettingsPath)),
      secretsPath_(std::move(files.SecretsPath)),
      sessions_(std::move(sessions))
{
    LoadGlobalStore();
}

std::unique_ptr<Services::ISecretStore> GlobalStoreViewModel::NewSecretStore() const
{
    return std::make_unique<Services::FileSecretStore>(secretsPath_);
}

namespace {

QFuture<void> TestGlobalStore(DataConnection connection, std::optional<QString> password,
                              Data::SqlServerProvider::SessionFactory sessions)
{
    // The test opens a network connection; it must not hold up the window.
    return QtConcurrent::run([connection, password, sessions] {
        const Data::SqlServerProvider provider;
        provider.TestGlobalStore(connection, password, sessions);
    });
}

QFuture<int64_t> ReserveOne(DataConnection connection, std::optional<QString> password, Core::CounterVariable counter,
                            Core::PrintJob job, Data::SqlServerProvider::SessionFactory sessions)
{
    return QtConcurrent::run([connection, password, counter, job, sessions] {
        const Data::SqlServerProvider provider;
        const auto next = [&counter, &job](int64_t start) {
            return Core::GlobalCounters::NextAfter(counter, job, start);
        };
        return provider.ReserveGlobal(connection, password, counter.GlobalName.value_or(QString()),
                                      counter.InitialValue, next, sessions);
    });
}

}  // namespace

QString GlobalStoreViewModel::GlobalSecretKey(const DataConnection& connection)
{
    return (QStringLiteral("global|") + connection.Server.value_or(QString()) + u'|'
            + connection.Database.value_or(QString()) + u'|' + connection.User.value_or(QString()))
        .toLower();
}

void GlobalStoreViewModel::SetGlobalStatus(const QString& status, bool isError)
{
    SetProperty(globalStatusIsError_, isError, &GlobalStoreViewModel::GlobalStatusIsErrorChanged);
    SetProperty(globalStatus_, status, &GlobalStoreViewModel::GlobalStatusChanged);
}

void GlobalStoreViewModel::LoadGlobalStore()
{
    if (!settings_.GlobalStore) return;
    const DataConnection& stored = *settings_.GlobalStore;
    SetGlobalServerName(stored.Server.value_or(QString()));
    SetGlobalDatabase(stored.Database.value_or(QString()));
    SetGlobalWindowsAuth(stored.IntegratedSecurity);
    SetGlobalTrustServerCertificate(stored.TrustServerCertificate);
    SetGlobalUser(stored.User.value_or(QString()));
    SetGlobalPassword(NewSecretStore()->Retrieve(GlobalSecretKey(stored)).value_or(QString()));
}

QCoro::Task<> GlobalStoreViewModel::SaveGlobalStoreAsync()
{
    const std::optional<DataConnection> previous = settings_.GlobalStore;
    const QString server = globalServerName_.trimmed();
    if (server.isEmpty()) {
        settings_.GlobalStore.reset();
        Services::AppSettingsStore::Save(settings_, settingsPath_);
        // The password of a connection nobody uses any more doesn't stay behind.
        if (previous) NewSecretStore()->Store(GlobalSecretKey(*previous), std::nullopt);
        SetGlobalStatus(Texts::Current()["OptGlobalRemoved"], false);
        co_return;
    }
    DataConnection connection;
    connection.Server = server;
    const QString database = globalDatabase_.trimmed();
    if (!database.isEmpty()) connection.Database = database;
    connection.IntegratedSecurity = globalWindowsAuth_;
    if (!globalWindowsAuth_) connection.User = globalUser_.trimmed();
    // Encrypted always; the certificate is checked unless the user opted out.
    connection.TrustServerCertificate = globalTrustServerCertificate_;
    const std::optional<QString> password = globalWindowsAuth_ ? std::nullopt : std::optional<QString>(globalPassword_);

    SetGlobalBusy(true);
    SetGlobalStatus(Texts::Current()["OptGlobalTesting"], false);
    std::optional<Data::DataSourceException> failure;
    try {
        co_await TestGlobalStore(connection, password, sessions_);
    } catch (const Data::DataSourceException& e) {
        failure = e;
    } catch (...) {
        SetGlobalBusy(false);
        throw;
    }
    if (failure) {
        QString text = Texts::Current()[failure->Key()];
        // Drivers may echo the connection string: no password reaches the status line.
        const QString detail =
            Services::PrivateFiles::Redact(DataErrors::Scrub(failure->Detail().value_or(QString()), password));
        if (!detail.isEmpty()) text += QStringLiteral(" \u2014 ") + detail;
        SetGlobalStatus(text, true);
        SetGlobalBusy(false);
        co_return;
    }
    try {
        settings_.GlobalStore = connection;
        Services::AppSettingsStore::Save(settings_, settingsPath_);
        const auto secrets = NewSecretStore();
        const QString key = GlobalSecretKey(connection);
        secrets->Store(key, password);
        if (previous && GlobalSecretKey(*previous) != key) secrets->Store(GlobalSecretKey(*previous), std::nullopt);
    } catch (...) {
        SetGlobalBusy(false);
        throw;
    }
    SetGlobalStatus(Texts::Current().Format("OptGlobalOk", Data::SqlServerProvider::GlobalTable), false);
    SetGlobalBusy(false);
}

QCoro::Task<Core::CounterStarts> GlobalStoreViewModel::ReserveGlobalsAsync(Core::PrintJob job)
{
    if (!settings_.GlobalStore) throw GlobalReservationError(Texts::Current()["PrintGlobalNoStore"]);
    const DataConnection connection = *settings_.GlobalStore;
    std::optional<QString> password;
    if (!connection.IntegratedSecurity) password = NewSecretStore()->Retrieve(GlobalSecretKey(connection));
    // The counters as they were when the print asked: edits while a reservation waits change nothing.
    std::vector<Core::CounterVariable> counters;
    for (const Core::CounterVariable* counter : Core::GlobalCounters::Of(label_.Document()))
        counters.push_back(*counter);

    Core::CounterStarts starts;
    for (const Core::CounterVariable& counter : counters) {
        int64_t start = 0;
        std::exception_ptr cause;
        QString key;
        try {
            start = co_await ReserveOne(connection, password, counter, job, sessions_);
        } catch (const Data::DataSourceException& e) {
            key = e.Key();
            cause = std::current_exception();
        }
        if (cause) {
            const QString text = Texts::Current().Format("PrintGlobalFailed", counter.GlobalName.value_or(QString()),
                                                         Texts::Current()[key]);
            throw GlobalReservationError(text, cause);
        }
        starts[counter.Name] = start;
    }
    co_return starts;
}

AsyncCommand* GlobalStoreViewModel::SaveGlobalStoreCommand()
{
    return LazyCommand(saveGlobalStoreCommand_, this, [this] { return SaveGlobalStoreAsync(); });
}

}  // namespace TarelBarcode::UI::ViewModels
