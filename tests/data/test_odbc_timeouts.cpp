#include "data/OdbcClient.h"
#include "data/OdbcProvider.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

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
