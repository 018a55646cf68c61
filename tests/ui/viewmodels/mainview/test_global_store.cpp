#include "PartFixture.h"

#include "data/DataSourceException.h"
#include "data/SqlServerProvider.h"
#include "ui/services/SecretStore.h"
#include "ui/viewmodels/mainview/GlobalReservationError.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::DataConnection;
using Data::DataSourceException;
using Data::SqlServerProvider;
using UI::ViewModels::GlobalReservationError;
using UI::ViewModels::GlobalStoreViewModel;

namespace {

// The global-counter table of a server, with its transactions: a session's writes count only
// once it commits.
struct CounterTable {
    std::mutex mutex;
    std::map<QString, QString> rows;
    std::vector<DataConnection> connections;
    std::vector<std::optional<QString>> passwords;
    std::optional<DataSourceException> refuseLogin;
    QString failReadOf;  // a name whose locked read fails
    bool holdNextSession = false;
    std::condition_variable released;
};

class TableSession final : public Data::GlobalCounterSession {
public:
    explicit TableSession(std::shared_ptr<CounterTable> table) : table_(std::move(table)) {}
    void Execute(const QString& sql, const std::vector<QString>& p) override
    {
        if (sql == SqlServerProvider::InsertSql) pending_[p.at(0)] = p.at(1);
        if (sql == SqlServerProvider::UpdateSql) pending_[p.at(2)] = p.at(0);
    }
    std::optional<QString> Scalar(const QString&, const std::vector<QString>& p) override
    {
        std::lock_guard lock(table_->mutex);
        if (p.at(0) == table_->failReadOf) throw DataSourceException("DataTimeout", "lock wait");
        const auto row = table_->rows.find(p.at(0));
        return row == table_->rows.end() ? std::nullopt : std::optional(row->second);
    }
    void BeginSerializable() override {}
    void Commit() override
    {
        std::lock_guard lock(table_->mutex);
        for (const auto& [name, value] : pending_) table_->rows[name] = value;
    }

private:
    std::shared_ptr<CounterTable> table_;
    std::map<QString, QString> pending_;
};

class GlobalStoreTest : public LabelPartTest {
protected:
    void SetUp() override
    {
        LabelPartTest::SetUp();
        sessions = [table = table](const DataConnection& c, const std::optional<QString>& password) {
            std::unique_lock lock(table->mutex);
            table->connections.push_back(c);
            table->passwords.push_back(password);
            // Held for a bounded time: a test that never lets go fails instead of hanging.
            if (!table->released.wait_for(lock, std::chrono::seconds(30), [&] { return !table->holdNextSession; }))
                throw DataSourceException("DataTimeout", "the held session was never let go");
            if (table->refuseLogin) throw *table->refuseLogin;
            return std::make_unique<TableSession>(table);
        };
        Make();
    }

    void Make()
    {
        store = std::make_unique<GlobalStoreViewModel>(
            label, settings, UI::ViewModels::GlobalStoreFiles{SettingsPath(), Path("secretos.dat")}, sessions);
    }

    std::optional<QString> StoredSecret(const QString& name)
    {
        return UI::Services::FileSecretStore(Path("secretos.dat")).Retrieve(name);
    }
    void Fill(const QString& server, const QString& database, const QString& user, const QString& password)
    {
        store->SetGlobalServerName(server);
        store->SetGlobalDatabase(database);
        store->SetGlobalUser(user);
        store->SetGlobalPassword(password);
    }
    void Save() { Wait(store->SaveGlobalStoreAsync()); }

    void AddCounter(const QString& name, const QString& global, int64_t initial)
    {
        auto counter = std::make_unique<Core::CounterVariable>();
        counter->Name = name;
        counter->GlobalName = global;
        counter->InitialValue = initial;
        label.Document().Variables.emplace_back(std::move(counter));
        label.Commit();
    }
    static Core::PrintJob Labels(int32_t quantity)
    {
        Core::PrintJobSettings s;
        s.Quantity = quantity;
        return Core::PrintJob(s);
    }

    struct Reserved {
        Core::CounterStarts starts;
        std::optional<QString> error;
        bool causeIsDataFailure = false;
    };
    // The reservation's failure is caught inside, so waiting on it never hangs.
    static QCoro::Task<Reserved> Reserve(GlobalStoreViewModel* store, Core::PrintJob job)
    {
        Reserved out;
        try {
            Core::CounterStarts starts = co_await store->ReserveGlobalsAsync(job);
            out.starts = std::move(starts);
        } catch (const GlobalReservationError& e) {
            out.error = e.Text();
            if (e.Cause()) {
                try {
                    std::rethrow_exception(e.Cause());
                } catch (const DataSourceException&) {
                    out.causeIsDataFailure = true;
                } catch (...) {}
            }
        }
        co_return out;
    }
    void StoreConnection()
    {
        Fill("srv", "Etiquetas", "operador", "clave");
        Save();
        ASSERT_FALSE(store->GlobalStatusIsError());
    }

    std::shared_ptr<CounterTable> table = std::make_shared<CounterTable>();
    SqlServerProvider::SessionFactory sessions;
    std::unique_ptr<GlobalStoreViewModel> store;
};

TEST_F(GlobalStoreTest, SecretNamesJoinTheConnectionsPartsInLowerCase)
{
    struct Case {
        const char* name;
        std::optional<QString> server, database, user;
        QString key;
    };
    const Case cases[] = {
        {"with user", "SRV\\SQLEXPRESS", "Etiquetas", "Operador", "global|srv\\sqlexpress|etiquetas|operador"},
        {"windows sign-in", "SRV\\SQLEXPRESS", std::nullopt, std::nullopt, "global|srv\\sqlexpress||"},
        {"other case, same name", "srv\\sqlEXPRESS", "ETIQUETAS", "operador",
         "global|srv\\sqlexpress|etiquetas|operador"},
    };
    for (const Case& c : cases) {
        DataConnection connection;
        connection.Server = c.server;
        connection.Database = c.database;
        connection.User = c.user;
        EXPECT_EQ(GlobalStoreViewModel::GlobalSecretKey(connection), c.key) << c.name;
    }
}

TEST_F(GlobalStoreTest, ASavedConnectionIsTestedStoredEncryptedAndCheckedAndLoadsAgain)
{
    Fill(" SRV\\SQLEXPRESS ", " Etiquetas ", " Operador ", " clave con espacios ");
    Save();
    ASSERT_EQ(table->connections.size(), 1u);
    EXPECT_EQ(table->passwords.front(), " clave con espacios ") << "the password as typed";
    EXPECT_EQ(store->GlobalStatus(), "Conexión correcta; la tabla dbo.TarelBarcodeGlobalCounters está lista.");
    EXPECT_FALSE(store->GlobalStatusIsError());
    EXPECT_FALSE(store->GlobalBusy());

    const auto stored = UI::Services::AppSettingsStore::Load(SettingsPath()).GlobalStore;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Server, "SRV\\SQLEXPRESS");
    EXPECT_EQ(stored->Database, "Etiquetas");
    EXPECT_EQ(stored->User, "Operador");
    EXPECT_FALSE(stored->TrustServerCertificate) << "the certificate is checked unless the user opts out";
    const QString link = SqlServerProvider().ConnectionString(*stored, "x");
    EXPECT_TRUE(link.contains("Encryption=require")) << link.toStdString();
    EXPECT_TRUE(link.contains("check certificate hostname=yes")) << link.toStdString();
    EXPECT_FALSE(Read(SettingsPath()).contains("clave"));
    EXPECT_EQ(StoredSecret("global|srv\\sqlexpress|etiquetas|operador"), " clave con espacios ");

    settings = UI::Services::AppSettingsStore::Load(SettingsPath());
    Make();
    EXPECT_EQ(store->GlobalServerName(), "SRV\\SQLEXPRESS");
    EXPECT_EQ(store->GlobalUser(), "Operador");
    EXPECT_EQ(store->GlobalPassword(), " clave con espacios ");
    EXPECT_FALSE(store->GlobalTrustServerCertificate());

    // Opting out is kept with the connection; the link stays encrypted.
    store->SetGlobalTrustServerCertificate(true);
    Save();
    ASSERT_TRUE(settings.GlobalStore);
    EXPECT_TRUE(settings.GlobalStore->TrustServerCertificate);
    EXPECT_TRUE(SqlServerProvider().ConnectionString(*settings.GlobalStore, "x").contains("Encryption=require"));
}

TEST_F(GlobalStoreTest, WindowsSignInStoresNoUserAndDropsThePassword)
{
    StoreConnection();
    store->SetGlobalDatabase("");
    store->SetGlobalWindowsAuth(true);
    Save();
    ASSERT_TRUE(settings.GlobalStore);
    EXPECT_FALSE(settings.GlobalStore->User);
    EXPECT_FALSE(settings.GlobalStore->Database);
    EXPECT_EQ(table->passwords.back(), std::nullopt);
    EXPECT_EQ(store->GlobalUser(), "operador") << "the form keeps what was typed";
    EXPECT_EQ(store->GlobalPassword(), "clave");
    EXPECT_EQ(StoredSecret("global|srv||"), std::nullopt);
    EXPECT_EQ(StoredSecret("global|srv|etiquetas|operador"), std::nullopt) << "the replaced connection's password";
}

TEST_F(GlobalStoreTest, ARefusedLoginShowsTheReasonWithoutThePasswordAndKeepsTheOldConnection)
{
    StoreConnection();
    table->refuseLogin = DataSourceException("DataLoginFailed", "Login failed; PWD=n0-secreto; n0-secreto rejected");
    Fill("srv2", "", "otro", "n0-secreto");
    Save();
    EXPECT_TRUE(store->GlobalStatusIsError());
    EXPECT_FALSE(store->GlobalBusy());
    const QString status = store->GlobalStatus();
    EXPECT_TRUE(status.startsWith(UI::Localization::Texts::Current()["DataLoginFailed"] + " \u2014 Login failed"))
        << status.toStdString();
    EXPECT_FALSE(status.contains("n0-secreto")) << status.toStdString();
    ASSERT_TRUE(settings.GlobalStore);
    EXPECT_EQ(settings.GlobalStore->Server, "srv");
    EXPECT_EQ(StoredSecret("global|srv|etiquetas|operador"), "clave");
}

TEST_F(GlobalStoreTest, ASaveWhosePasswordCantBeProtectedEndsWithTheFailure)
{
    // The key's folder can't be made: the configuration folder's place is taken by a file.
    Write(Path("no-folder"), "x");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Path("no-folder").toUtf8());
    Fill("srv", "Etiquetas", "operador", "clave");
    EXPECT_THROW(Save(), std::runtime_error);
    qputenv("XDG_CONFIG_HOME", config);
    EXPECT_FALSE(store->GlobalBusy());
    EXPECT_EQ(StoredSecret("global|srv|etiquetas|operador"), std::nullopt);
}

TEST_F(GlobalStoreTest, AnEmptyServerRemovesTheConnectionAndItsPasswordWithoutAServer)
{
    StoreConnection();
    ASSERT_EQ(StoredSecret("global|srv|etiquetas|operador"), "clave");
    store->SetGlobalServerName("   ");
    Save();
    EXPECT_EQ(table->connections.size(), 1u) << "no server contacted";
    EXPECT_FALSE(settings.GlobalStore);
    EXPECT_FALSE(UI::Services::AppSettingsStore::Load(SettingsPath()).GlobalStore);
    EXPECT_EQ(store->GlobalStatus(), "Se quitó la conexión de variables globales.");
    EXPECT_FALSE(store->GlobalStatusIsError());
    EXPECT_EQ(StoredSecret("global|srv|etiquetas|operador"), std::nullopt);
}

TEST_F(GlobalStoreTest, ReservationsFollowOneAnotherAndAFailureKeepsTheEarlierOnes)
{
    AddCounter("Lote", "LOTE-A", 100);
    AddCounter("Local", "", 1);
    AddCounter("Caja", "CAJA", 7);

    Reserved none = Wait(Reserve(store.get(), Labels(1)));
    EXPECT_EQ(none.error, UI::Localization::Texts::Current()["PrintGlobalNoStore"]);
    EXPECT_TRUE(table->connections.empty());

    StoreConnection();
    Reserved first = Wait(Reserve(store.get(), Labels(3)));
    ASSERT_FALSE(first.error) << first.error->toStdString();
    EXPECT_EQ(first.starts.size(), 2u) << "a counter without a global name reserves nothing";
    EXPECT_EQ(first.starts["Lote"], 100);
    EXPECT_EQ(first.starts["Caja"], 7);
    EXPECT_EQ(table->rows["LOTE-A"], "103");
    EXPECT_EQ(table->passwords.back(), "clave") << "the stored password";

    Reserved next = Wait(Reserve(store.get(), Labels(2)));
    EXPECT_EQ(next.starts["lote"], 103) << "names ignore case";
    EXPECT_EQ(next.starts["CAJA"], 10);

    table->failReadOf = "CAJA";
    Reserved failed = Wait(Reserve(store.get(), Labels(5)));
    ASSERT_TRUE(failed.error);
    EXPECT_TRUE(failed.error->contains("«CAJA»")) << failed.error->toStdString();
    EXPECT_TRUE(failed.causeIsDataFailure);
    EXPECT_EQ(table->rows["LOTE-A"], "110") << "the first counter stays reserved";
    EXPECT_EQ(table->rows["CAJA"], "12") << "the failed one consumed nothing";
}

TEST_F(GlobalStoreTest, EditsWhileAReservationWaitsDontChangeWhatIsReserved)
{
    AddCounter("Lote", "LOTE-A", 100);
    StoreConnection();
    table->holdNextSession = true;
    auto waiting = Reserve(store.get(), Labels(4));
    // The user edits the label while the server has not answered yet.
    auto* counter = dynamic_cast<Core::CounterVariable*>(label.Document().Variables.front().get());
    counter->GlobalName = "OTRO";
    counter->InitialValue = 900;
    counter->Step = 10;
    label.Commit();
    {
        std::lock_guard lock(table->mutex);
        table->holdNextSession = false;
    }
    table->released.notify_all();
    const Reserved reserved = Wait(std::move(waiting));
    ASSERT_EQ(reserved.starts.size(), 1u);
    EXPECT_EQ(reserved.starts.begin()->first, "Lote");
    EXPECT_EQ(reserved.starts.begin()->second, 100);
    EXPECT_EQ(table->rows["LOTE-A"], "104");
    EXPECT_FALSE(table->rows.contains("OTRO"));
}

}  // namespace
