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

// A driver that takes no transaction gives no rollback: a procedure call, which could write, is
// refused before it runs.
TEST(OdbcClient, ADriverWithoutTransactionsRunsNoProcedureCall)
{
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    DataReadRequest request;
    request.Binding.Provider = DataProviderKind::Odbc;
    request.Binding.Connection = DataConnection{};
    request.Binding.Connection->Dsn = QStringLiteral("slow");
    request.Binding.CommandKind = DataSourceCommandKind::Query;
    request.Binding.Sql = QStringLiteral("CALL limpia()");
    EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), "DataSqlNotSelect");
    request.Binding.Sql = QStringLiteral("SELECT 1");
    EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(request, {}); }), "DataTimeout") << "a query still runs";
    OdbcClient::Library = installed;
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
        {"postgres", "CALL limpia()", "DataNotReadOnly",
         "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY\nautocommit off\nSHOW transaction_read_only\n"
         "rollback\n"},
        {"sqlserver", "EXEC dbo.Lista", "(none)", "autocommit off\nEXEC dbo.Lista\nrollback\n"},
        {"sqlserver", "EXEC dbo.falla", "DataServerError", "autocommit off\nEXEC dbo.falla\nrollback\n"},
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
