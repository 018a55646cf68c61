#include "data/ibmi/Db2iProvider.h"

#include "data/DataService.h"
#include "data/DataSourceException.h"
#include "data/ProviderList.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;
using TarelBarcode::Core::DataConnection;

TEST(Db2iProvider, ValuesAreInlinedAsLiteralsOnlyForRealMarkers)
{
    struct Case {
        const char* name;
        QString sql;
        QStringList values;
        QString expected;
    };
    const Case cases[] = {
        {"quotes doubled",
         QStringLiteral("SELECT * FROM T WHERE A = ? AND B = ?"),
         {"x", "O'Brien"},
         QStringLiteral("SELECT * FROM T WHERE A = 'x' AND B = 'O''Brien'")},
        {"inside literals and names",
         QStringLiteral("SELECT '?', \"A?\" FROM T WHERE C = ?"),
         {"1"},
         QStringLiteral("SELECT '?', \"A?\" FROM T WHERE C = '1'")},
        {"doubled quote inside a literal",
         QStringLiteral("SELECT 'it''s ?' FROM T WHERE C = ?"),
         {"1"},
         QStringLiteral("SELECT 'it''s ?' FROM T WHERE C = '1'")},
        {"comments",
         QStringLiteral("SELECT A -- why?\nFROM T /* ? */ WHERE C = ?"),
         {"1"},
         QStringLiteral("SELECT A -- why?\nFROM T /* ? */ WHERE C = '1'")},
        {"more markers than values", QStringLiteral("? ? ?"), {"a", "b"}, QStringLiteral("'a' 'b' ?")},
        {"no values", QStringLiteral("SELECT ?"), {}, QStringLiteral("SELECT ?")},
        {"a value that tries to close the literal",
         QStringLiteral("WHERE A = ?"),
         {"x' OR '1'='1"},
         QStringLiteral("WHERE A = 'x'' OR ''1''=''1'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Db2iProvider::Inline(c.sql, c.values), c.expected);
    }
}

TEST(Db2iProvider, DialectCatalogueAndConnectionText)
{
    const Db2iProvider provider;
    EXPECT_EQ(provider.Quote(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
    EXPECT_EQ(provider.Marker(3), QStringLiteral("?"));
    EXPECT_EQ(provider.Limit(QStringLiteral("*"), QStringLiteral("\"T\""), QStringLiteral(" WHERE X = ?"),
                             QStringLiteral(" ORDER BY \"X\""), 101),
              QStringLiteral("SELECT * FROM \"T\" WHERE X = ? ORDER BY \"X\" FETCH FIRST 101 ROWS ONLY"));
    DataConnection connection;
    EXPECT_TRUE(provider.TablesQuery(connection).Sql.contains(QStringLiteral("NOT LIKE 'Q%'")));
    EXPECT_TRUE(provider.TablesQuery(connection).Sql.endsWith(QStringLiteral("FETCH FIRST 5000 ROWS ONLY")));
    connection.Database = QStringLiteral(" etiq ");
    EXPECT_EQ(provider.TablesQuery(connection).Parameters, QStringList{QStringLiteral("ETIQ")});
    EXPECT_TRUE(Db2iProvider::NewConnection().Secure) << "new bindings start on TLS";

    connection.Server = QStringLiteral("as400");
    connection.User = QStringLiteral("ana");
    connection.Secure = true;
    connection.Options = QStringLiteral("NAM=1;CMT=0");
    EXPECT_EQ(Db2iProvider::OdbcConnectionString(QStringLiteral("IBM i Access ODBC Driver"), connection,
                                                 QStringLiteral("a;b}c")),
              QStringLiteral("Driver=IBM i Access ODBC Driver;SYSTEM=as400;UID=ana;PWD={a;b}}c};DBQ={ etiq };NAM=1;"
                             "UNICODESQL=1;SSL=1;CMT=0"));

    // The same guard as the other drivers: the typed fields name the endpoint, the identity and
    // the transport's security.
    for (const char* options : {"SYSTEM=otro", "Driver=/tmp/x.so", "UID=qsecofr", "PWD=other", "SSL=0", "DBQ=QGPL",
                                "NAM=1;System = otro", "NAM", "TRACE=1", "NAM={1}"}) {
        connection.Options = QString::fromUtf8(options);
        try {
            Db2iProvider::OdbcConnectionString(QStringLiteral("IBM i Access ODBC Driver"), connection, QString());
            ADD_FAILURE() << options;
        } catch (const DataSourceException& e) {
            EXPECT_EQ(e.Key(), QStringLiteral("DataBadOptions")) << options;
        }
    }
}

TEST(Db2iProvider, ContainsEscapesTypedWildcards)
{
    const Db2iProvider provider;
    DataReadRequest request;
    request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Db2i;
    request.Binding.Table = QStringLiteral("ARTICULOS");
    request.Filters = {
        {QStringLiteral("NOTA"), TarelBarcode::Core::DataFilterOperator::Contains, QStringLiteral("5%_!"), {}},
        {QStringLiteral("COD"), TarelBarcode::Core::DataFilterOperator::StartsWith, QStringLiteral("A_"), {}}};
    const auto statement = provider.Build(request);
    EXPECT_EQ(statement.Command.Sql,
              QStringLiteral("SELECT * FROM \"ARTICULOS\" WHERE \"NOTA\" LIKE ? ESCAPE '!' AND \"COD\" LIKE ? ESCAPE "
                             "'!' FETCH FIRST 2 ROWS ONLY"));
    EXPECT_EQ(statement.Command.Parameters, (QStringList{QStringLiteral("%5!%!_!!%"), QStringLiteral("A!_%")}));
    EXPECT_EQ(Db2iProvider::Inline(statement.Command.Sql, statement.Command.Parameters),
              QStringLiteral("SELECT * FROM \"ARTICULOS\" WHERE \"NOTA\" LIKE '%5!%!_!!%' ESCAPE '!' AND \"COD\" LIKE "
                             "'A!_%' ESCAPE '!' FETCH FIRST 2 ROWS ONLY"));
}

TEST(Db2iProvider, PlaceholdersInCommentsAndNamesSendNoValue)
{
    DataReadRequest request;
    request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Db2i;
    request.Binding.CommandKind = TarelBarcode::Core::DataSourceCommandKind::Query;
    request.Binding.Sql = QStringLiteral("SELECT \"{a}\" FROM T /* {b} */ WHERE CODIGO = {c} -- {d}");
    request.Parameters = {{QStringLiteral("a"), QStringLiteral("aaa")},
                          {QStringLiteral("b"), QStringLiteral("bbb")},
                          {QStringLiteral("c"), QStringLiteral("ccc")},
                          {QStringLiteral("d"), QStringLiteral("ddd")}};
    const auto statement = Db2iProvider().Build(request);
    EXPECT_EQ(Db2iProvider::Inline(statement.Command.Sql, statement.Command.Parameters),
              QStringLiteral("SELECT \"{a}\" FROM T /* {b} */ WHERE CODIGO = 'ccc' -- {d}"));
}

TEST(Db2iProvider, ACallThatRunsACommandOrWritesAFileIsRefusedByName)
{
    const struct {
        const char* sql;
        const char* name;
    } cases[] = {{"CALL QSYS2.QCMDEXC('DLTLIB ETIQ')", "QCMDEXC"},
                 {"SELECT qsys2.qcmdexc('DLTLIB ETIQ') FROM SYSIBM.SYSDUMMY1", "qcmdexc"},
                 {"CALL QSYS2.IFS_WRITE('/home/x', 'y')", "IFS_WRITE"}};
    for (const auto& c : cases) {
        DataReadRequest request;
        request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Db2i;
        request.Binding.CommandKind = TarelBarcode::Core::DataSourceCommandKind::Query;
        request.Binding.Sql = QString::fromUtf8(c.sql);
        try {
            Db2iProvider().Build(request);
            ADD_FAILURE() << c.sql;
        } catch (const DataSourceException& e) {
            EXPECT_EQ(e.Key(), QStringLiteral("DataSqlNotSelect")) << c.sql;
            EXPECT_EQ(e.Detail(), QString::fromUtf8(c.name)) << c.sql;
        }
    }
}

// The host's own client, which holds no transaction to roll back, runs one SELECT and nothing
// else: the rest is refused before it connects, on a port where nothing listens.
TEST(Db2iProvider, OnlyOneSelectReachesTheHost)
{
    const struct {
        const char* sql;
        const char* key;  // null: the form passes and the provider goes on to connect
        const char* detail;
    } cases[] = {
        {"CALL ETIQ.LISTA('A')", "DataSqlStatementRefused", "CALL"},
        {"call etiq.lista", "DataSqlStatementRefused", "call"},
        {"SELECT * FROM ETIQ.ARTICULOS FOR UPDATE OF NOMBRE", "DataSqlLockingRead", "FOR UPDATE"},
        {"SELECT * FROM ETIQ.ARTICULOS WITH RS USE AND KEEP EXCLUSIVE LOCKS", "DataSqlLockingRead",
         "KEEP EXCLUSIVE LOCKS"},
        {"SELECT 1 FROM SYSIBM.SYSDUMMY1; CALL ETIQ.LISTA", "DataSqlSecondStatement", ""},
        {"SELECT * FROM ETIQ.ARTICULOS FOR READ ONLY", nullptr, ""},
        {"(SELECT 'CALL X' FROM SYSIBM.SYSDUMMY1) UNION (SELECT 'FOR UPDATE' FROM SYSIBM.SYSDUMMY1)", nullptr, ""}};
    for (const auto& c : cases) {
        DataReadRequest request;
        request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Db2i;
        request.Binding.Connection = DataConnection{};
        request.Binding.Connection->Server = QStringLiteral("127.0.0.1");
        request.Binding.Connection->Port = 1;
        request.Binding.Connection->User = QStringLiteral("ETIQ");
        request.Binding.CommandKind = TarelBarcode::Core::DataSourceCommandKind::Query;
        request.Binding.Sql = QString::fromUtf8(c.sql);
        request.Password = QStringLiteral("x");
        QString key = QStringLiteral("(none)");
        std::optional<QString> detail;
        try {
            Db2iProvider().Read(request, {});
        } catch (const DataSourceException& e) {
            key = e.Key();
            detail = e.Detail();
        }
        if (!c.key) {
            EXPECT_FALSE(key.startsWith(u"DataSql") || key == u"(none)") << c.sql << ": " << key.toStdString();
            continue;
        }
        EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.sql;
        EXPECT_EQ(detail.value_or(QString()), QString::fromUtf8(c.detail)) << c.sql;
    }
}

TEST(Db2iProvider, TheOdbcRouteFallsBackToTheOlderDriverName)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"))) GTEST_SKIP() << "no ODBC driver manager";
    const char* sqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    if (!QFile::exists(QString::fromLatin1(sqliteDriver))) GTEST_SKIP() << "no SQLite ODBC driver to stand in";
    QTemporaryDir dir;
    // Only the older name is installed here, standing for the SQLite driver.
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("odbcinst.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QByteArray("[iSeries Access ODBC Driver]\nDriver=") + sqliteDriver + "\n");
    ini.close();
    setenv("ODBCSYSINI", QFile::encodeName(dir.path()).constData(), 1);
    DataReadRequest request;
    request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Db2i;
    DataConnection connection;
    connection.Server = QStringLiteral("as400");
    connection.UseOdbcDriver = true;
    request.Binding.Connection = connection;
    request.Binding.CommandKind = TarelBarcode::Core::DataSourceCommandKind::Query;
    // The stand-in opens a database in memory.
    request.Binding.Sql = QStringLiteral("SELECT 'dos' AS A UNION ALL SELECT 'uno'");
    request.MaxRows = 10;
    const Db2iProvider provider;
    const DataTableResult result = provider.Read(request, {});
    EXPECT_EQ(result.Columns, QStringList{QStringLiteral("A")});
    EXPECT_EQ(result.Rows, (QList<QStringList>{{"dos"}, {"uno"}}));

    connection.Server.reset();
    request.Binding.Connection = connection;
    try {
        provider.Read(request, {});
        ADD_FAILURE();
    } catch (const DataSourceException& e) {
        EXPECT_EQ(e.Key(), QStringLiteral("DataServerMissing"));
    }
}

TEST(Db2iProvider, TheDataServiceFindsItOnceRegistered)
{
    using TarelBarcode::Core::DataProviderKind;
    try {
        DataService::Provider(DataProviderKind::Db2i);
        FAIL() << "found before registration";
    } catch (const DataSourceException& e) {
        EXPECT_EQ(e.Key(), QStringLiteral("DataProviderUnavailable"));
    }

    RegisterIbmiProvider();
    RegisterIbmiProvider();
    EXPECT_EQ(DataService::Provider(DataProviderKind::Db2i).Kind(), DataProviderKind::Db2i);
    EXPECT_EQ(
        std::ranges::count_if(Providers(), [](const IDataProvider* p) { return p->Kind() == DataProviderKind::Db2i; }),
        1);
    // The built-in providers stay where they were.
    EXPECT_EQ(DataService::Provider(DataProviderKind::Csv).Kind(), DataProviderKind::Csv);
}
