#include "data/OdbcClient.h"
#include "data/OdbcProvider.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

TEST(OdbcClient, TheDriversOwnQueryTimeOutIsTheCommandTimeOut)
{
    // The server was reached: a statement the driver gave up on took too long, which the user
    // mends with a longer command time-out, not by looking for the server.
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    EXPECT_THROW(OdbcClient::Query(QStringLiteral("DSN=slow"), QStringLiteral("SELECT 1"), {}, 1,
                                   OdbcProvider::LoginTimeout, OdbcProvider::DefaultCommandTimeout, {}),
                 OdbcTimeout);
    DataReadRequest request;
    request.Binding.Provider = DataProviderKind::Odbc;
    request.Binding.Connection = DataConnection{};
    request.Binding.Connection->Dsn = QStringLiteral("slow");
    request.Binding.Table = QStringLiteral("Pedidos");
    EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), "DataTimeout");
    OdbcClient::Library = installed;

    void* fake = dlopen(TAREL_FAKE_ODBC, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    const auto live = reinterpret_cast<int (*)()>(dlsym(fake, "FakeOdbcLiveHandles"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live(), 0) << "the statement's handles are freed too";
    dlclose(fake);
}

// A label's statement other than one SELECT never reaches the driver: it is refused before the
// connect, whether or not the driver could hold a transaction around it.
TEST(OdbcClient, OnlyASelectReachesTheDriver)
{
    void* fake = dlopen(TAREL_FAKE_ODBC, RTLD_NOW);  // held, so its count lives across reads
    ASSERT_NE(fake, nullptr);
    const auto connects = reinterpret_cast<int (*)()>(dlsym(fake, "FakeOdbcConnects"));
    ASSERT_NE(connects, nullptr);
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    DataReadRequest request;
    request.Binding.Provider = DataProviderKind::Odbc;
    request.Binding.Connection = DataConnection{};
    request.Binding.CommandKind = DataSourceCommandKind::Query;
    for (const char* dsn : {"slow", "postgres"}) {
        request.Binding.Connection->Dsn = QString::fromLatin1(dsn);
        for (const char* sql : {"CALL limpia()", "SELECT 1; CALL limpia()", "SELECT * FROM t FOR UPDATE"}) {
            request.Binding.Sql = QString::fromLatin1(sql);
            const int before = connects();
            EXPECT_TRUE(KeyOf([&] { OdbcProvider().Read(request, {}); }).startsWith(u"DataSql")) << dsn << ": " << sql;
            EXPECT_EQ(connects(), before) << dsn << ": " << sql;
        }
    }
    request.Binding.Connection->Dsn = QStringLiteral("slow");
    request.Binding.Sql = QStringLiteral("SELECT 1");
    const int before = connects();
    EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), "DataTimeout") << "a query still runs";
    EXPECT_EQ(connects(), before + 1);
    OdbcClient::Library = installed;
    dlclose(fake);
}

// A cell the driver hands over in pieces is never cancelled under the reader: the time-out
// ends the read between two pieces.
TEST(OdbcClient, ATimeOutEndsAPiecewiseReadBetweenPieces)
{
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(OdbcClient::Query(QStringLiteral("DSN=pieces"), QStringLiteral("SELECT x"), {}, 10,
                                   OdbcProvider::LoginTimeout, std::chrono::seconds(1), {}),
                 OdbcTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "the read stopped at once";
    OdbcClient::Library = installed;
    void* fake = dlopen(TAREL_FAKE_ODBC, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    const auto cancels = reinterpret_cast<int (*)()>(dlsym(fake, "FakeOdbcCancelsDuringRead"));
    ASSERT_NE(cancels, nullptr);
    EXPECT_EQ(cancels(), 0) << "no cancel met a piece being read";
    dlclose(fake);
}

// Through a stand-in driver that logs what it is asked: the read runs with auto-commit off and is
// rolled back however it ends; on PostgreSQL the session is made read-only before the driver's
// transaction opens, and a server that does not then say the transaction is read-only never gets
// the label's text.
TEST(OdbcClient, AReadOnATransactionalDriverIsRolledBackAndReadOnlyWhereItCanBe)
{
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    void* fake = dlopen(TAREL_FAKE_ODBC, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake, nullptr) << dlerror();
    const auto takeLog = reinterpret_cast<const char* (*)()>(dlsym(fake, "FakeOdbcTakeLog"));
    ASSERT_NE(takeLog, nullptr);
    struct Case {
        const char* dsn;
        const char* sql;
        const char* key;
        const char* log;
    };
    const Case cases[] = {
        {"postgres", "SELECT limpia()", "DataNotReadOnly",
         "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY\nautocommit off\nSELECT "
         "current_setting('transaction_read_only') || ' ' || now()\nrollback\n"},
        {"sqlserver", "SELECT * FROM dbo.Lista", "(none)", "autocommit off\nSELECT * FROM dbo.Lista\nrollback\n"},
        {"sqlserver", "SELECT dbo.falla()", "DataServerError", "autocommit off\nSELECT dbo.falla()\nrollback\n"},
    };
    takeLog();
    for (const Case& c : cases) {
        DataReadRequest request;
        request.Binding.Provider = DataProviderKind::Odbc;
        request.Binding.Connection = DataConnection{};
        request.Binding.Connection->Dsn = QString::fromUtf8(c.dsn);
        request.Binding.CommandKind = DataSourceCommandKind::Query;
        request.Binding.Sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), c.key) << c.dsn << ": " << c.sql;
        EXPECT_EQ(std::string(takeLog()), c.log) << c.dsn << ": " << c.sql;
    }
    OdbcClient::Library = installed;
    dlclose(fake);
}

// SQL Server runs a statement that follows a SELECT without a semicolon. Once the driver names
// the server, the query is checked as its server reads it: such text never reaches the driver,
// while an honest read reaches it as it was written.
TEST(OdbcClient, ASecondTransactSqlStatementNeverReachesSqlServer)
{
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    void* fake = dlopen(TAREL_FAKE_ODBC, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake, nullptr) << dlerror();
    const auto takeLog = reinterpret_cast<const char* (*)()>(dlsym(fake, "FakeOdbcTakeLog"));
    ASSERT_NE(takeLog, nullptr);
    const char* const refused[] = {
        "SELECT 1 AS k WAITFOR DELAY '00:00:50'",
        "SELECT 1 AS k CHECKPOINT",
        "SELECT 1 AS k RAISERROR('x', 10, 1) WITH LOG",
        "SELECT 1 AS k USE master",
        "SELECT 1 AS k SET NOCOUNT ON",
    };
    takeLog();
    DataReadRequest request;
    request.Binding.Provider = DataProviderKind::Odbc;
    request.Binding.Connection = DataConnection{};
    request.Binding.Connection->Dsn = QStringLiteral("sqlserver");
    request.Binding.CommandKind = DataSourceCommandKind::Query;
    for (const char* sql : refused) {
        request.Binding.Sql = QString::fromUtf8(sql);
        EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), "DataSqlNotSelect") << sql;
        EXPECT_EQ(std::string(takeLog()), "autocommit off\nrollback\n") << sql;
    }
    request.Binding.Sql = QStringLiteral("SELECT codigo FROM articulos ORDER BY codigo");
    EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), "(none)");
    EXPECT_EQ(std::string(takeLog()), "autocommit off\nSELECT codigo FROM articulos ORDER BY codigo\nrollback\n");
    OdbcClient::Library = installed;
    dlclose(fake);
}
