#include "data/AccessProvider.h"
#include "data/MySqlProvider.h"
#include "data/OdbcProvider.h"
#include "data/SqlParameters.h"
#include "data/SqlServerProvider.h"
#include "data/SqliteProvider.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

DataReadRequest ClientsRequest()
{
    DataReadRequest r;
    r.Binding.Table = QStringLiteral("dbo.Clients");
    r.Binding.Fields = Row({"Code", "Name"});
    r.Binding.Sort = {{QStringLiteral("Name"), true}};
    r.Filters = {{QStringLiteral("Code"), DataFilterOperator::Equals, QStringLiteral("5"), FilterJoin::And},
                 {QStringLiteral("Name"), DataFilterOperator::StartsWith, QStringLiteral("Ma"), FilterJoin::Or}};
    r.MaxRows = 100;
    return r;
}

}  // namespace

TEST(SqlDialects, SelectTextOfEachDialect)
{
    const SqlServerProvider sqlServer;
    const MySqlProvider mySql;
    const SqliteProvider sqlite;
    const AccessProvider access;
    const OdbcProvider odbc;
    struct Case {
        const DbProvider* provider;
        const char* sql;
    };
    const Case cases[] = {
        {&sqlServer,
         "SELECT TOP (101) [Code], [Name] FROM [dbo].[Clients] WHERE ([Code] = ?) OR ([Name] LIKE ?) ORDER BY [Name] "
         "DESC"},
        {&mySql,
         "SELECT `Code`, `Name` FROM `dbo`.`Clients` WHERE (`Code` = ?) OR (`Name` LIKE ?) ORDER BY `Name` DESC LIMIT "
         "101"},
        {&sqlite,
         "SELECT \"Code\", \"Name\" FROM \"dbo\".\"Clients\" WHERE (\"Code\" = @p0) OR (\"Name\" LIKE @p1 ESCAPE '\\') "
         "ORDER BY \"Name\" DESC LIMIT 101"},
        {&access,
         "SELECT TOP 101 [Code], [Name] FROM [dbo].[Clients] WHERE ([Code] = ?) OR ([Name] LIKE ?) ORDER BY [Name] "
         "DESC"},
        {&odbc,
         "SELECT \"Code\", \"Name\" FROM \"dbo\".\"Clients\" WHERE (\"Code\" = ?) OR (\"Name\" LIKE ? ESCAPE '!') "
         "ORDER "
         "BY \"Name\" DESC"},
    };
    for (const Case& c : cases) {
        const auto statement = c.provider->Build(ClientsRequest());
        EXPECT_EQ(statement.Command.Sql, c.sql) << EnumName(c.provider->Kind()).toStdString();
        EXPECT_EQ(statement.Command.Parameters, Row({"5", "Ma%"}));
        EXPECT_EQ(statement.RowsToRead, 101);
    }
}

// Each provider refuses such a query before it opens a file or a connection: none of these
// sources exists, and the refusal is all that comes back.
TEST(SqlDialects, AQueryThatReachesOutsideIsRefusedBeforeConnecting)
{
    const SqlServerProvider sqlServer;
    const MySqlProvider mySql;
    const SqliteProvider sqlite;
    const AccessProvider access;
    const OdbcProvider odbc;
    DataConnection server;
    server.Server = QStringLiteral("127.0.0.1");
    server.Port = 1;
    server.Database = QStringLiteral("tarel");
    DataConnection file;
    file.FilePath = QStringLiteral("/nonexistent/tarel.db");
    DataConnection dsn;
    dsn.Dsn = QStringLiteral("NoExiste");
    DataConnection system = server;
    system.Database = QStringLiteral("sys");
    struct Case {
        const DbProvider* provider;
        const DataConnection* connection;
        const char* sql;
        const char* refused;  // the detail, "" for none
    };
    const Case cases[] = {
        {&sqlServer, &server, "EXEC master..xp_cmdshell 'id'", "xp_cmdshell"},
        {&sqlServer, &server, "EXEC dbo.Lista DELETE FROM ARTICULOS", ""},
        {&sqlServer, &server, "EXEC('DELETE FROM ARTICULOS')", ""},
        {&mySql, &server, "SELECT LOAD_FILE('/etc/passwd')", "LOAD_FILE"},
        {&mySql, &server, "CALL etiquetas(1) DELETE FROM t", ""},
        {&sqlite, &file, "SELECT load_extension('/tmp/x.so')", "load_extension"},
        {&access, &file, "SELECT readfile('/etc/passwd')", "readfile"},
        {&odbc, &dsn, "SELECT blob_export(x'00', '/tmp/x')", "blob_export"},
        {&odbc, &dsn, "EXECUTE ('DELETE FROM ARTICULOS')", ""},
        {&mySql, &system, "CALL execute_prepared_stmt('DELETE FROM t')", "execute_prepared_stmt"},
        {&mySql, &system, "CALL ps_setup_reset_to_default(1)", ""},
        {&mySql, &server, "CALL otra.limpia()", ""},
        {&mySql, &server, "CALL `Otra` . `limpia`()", ""},
    };
    for (const Case& c : cases) {
        DataReadRequest r;
        r.Binding.Provider = c.provider->Kind();
        r.Binding.Connection = *c.connection;
        r.Binding.CommandKind = DataSourceCommandKind::Query;
        r.Binding.Sql = QString::fromUtf8(c.sql);
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { c.provider->Read(r, {}); }, &detail), "DataSqlNotSelect") << c.sql;
        EXPECT_EQ(detail.value_or(QString()), QString::fromUtf8(c.refused)) << c.sql;
    }
}

TEST(SqlDialects, QuotingAndLikeEscapes)
{
    const SqlServerProvider sqlServer;
    const MySqlProvider mySql;
    const SqliteProvider sqlite;
    const AccessProvider access;
    const OdbcProvider odbc;
    struct Case {
        const DbProvider* provider;
        const char* quoted;
        const char* contains;
    };
    // The name a]b`c"d and a Contains filter of 5%_[\ on each dialect.
    const Case cases[] = {
        {&sqlServer, "[a]]b`c\"d]", "%5[%][_][[]\\%"}, {&mySql, "`a]b``c\"d`", "%5\\%\\_[\\\\%"},
        {&sqlite, "\"a]b`c\"\"d\"", "%5\\%\\_[\\\\%"}, {&access, "[a]]b`c\"d]", "%5[%][_][[]\\%"},
        {&odbc, "\"a]b`c\"\"d\"", "%5!%!_[\\%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.provider->Kind()).toStdString());
        EXPECT_EQ(c.provider->Quote(QStringLiteral("a]b`c\"d")), c.quoted);
        QStringList parameters;
        c.provider->Condition(
            {QStringLiteral("F"), DataFilterOperator::Contains, QStringLiteral("5%_[\\"), FilterJoin::And}, parameters);
        EXPECT_EQ(parameters, QStringList{QString::fromUtf8(c.contains)});
    }
    QStringList parameters;
    EXPECT_EQ(sqlServer.Where(
                  {{QStringLiteral("A"), DataFilterOperator::NotEquals, QStringLiteral("1"), FilterJoin::Or},
                   {QStringLiteral("B"), DataFilterOperator::GreaterOrEqual, QStringLiteral("2"), FilterJoin::And},
                   {QStringLiteral("C"), DataFilterOperator::Less, QStringLiteral("3"), FilterJoin::And}},
                  parameters),
              " WHERE [A] <> ? AND [B] >= ? AND [C] < ?")
        << "one group needs no parentheses";
}

TEST(SqlDialects, CatalogueQueries)
{
    DataConnection withDatabase;
    withDatabase.Database = QStringLiteral("stock");
    EXPECT_EQ(MySqlProvider().TablesQuery(withDatabase).Sql,
              "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME");
    EXPECT_TRUE(MySqlProvider()
                    .TablesQuery(DataConnection{})
                    .Sql.contains("TABLE_SCHEMA NOT IN ('mysql','information_schema','performance_schema','sys')"));
    EXPECT_EQ(SqlServerProvider().TablesQuery({}).Sql,
              "SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_SCHEMA, TABLE_NAME");
}

TEST(SqlDialects, ColumnsToReadAddFilterSortAndQuantityFields)
{
    DataSourceBinding b;
    b.Fields = Row({"Name", "", "code"});
    b.Filters = {{FilterJoin::And, QStringLiteral("CODE"), DataFilterOperator::Equals, {}},
                 {FilterJoin::And, QStringLiteral("Zone"), DataFilterOperator::Equals, {}}};
    b.Sort = {{QStringLiteral("Date"), false}};
    b.QuantityField = QStringLiteral("Qty");
    EXPECT_EQ(DbProvider::ColumnsToRead(b), Row({"Name", "code", "Zone", "Date", "Qty"}));
}

TEST(SqlDialects, ExtraOptions)
{
    DataConnection c;
    c.Options = QStringLiteral(" Encrypt=false ; App Name = 'x;y' ;Password=x; pwd = y;;Key==Name=\"a\"\"b\"");
    const auto pairs = DbProvider::ExtraOptions(c);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::pair(QStringLiteral("Encrypt"), QStringLiteral("false")));
    EXPECT_EQ(pairs[1], std::pair(QStringLiteral("App Name"), QStringLiteral("x;y")));
    EXPECT_EQ(pairs[2], std::pair(QStringLiteral("Key=Name"), QStringLiteral("a\"b")));
    for (const char* bad : {"novalue", "a='open", "='x'", "a='x' y"}) {
        c.Options = QString::fromUtf8(bad);
        EXPECT_THROW(DbProvider::ExtraOptions(c), BadOptions) << bad;
    }
}

// A procedure call names one of the connection's own database; the words that write or read a
// server file are refused wherever they stand, and sequences are never moved.
TEST(SqlDialects, WallsBehindTheServersOwnRefusal)
{
    constexpr SqlDialect Any = SqlDialect::Unknown;
    struct Case {
        const char* sql;
        SqlDialect dialect;
        const char* refused;  // the name the refusal gives, "" for none, null when the query may run
    };
    const Case cases[] = {
        // System procedures that run text, mail results, start jobs or grant roles.
        {"EXEC sp_MSforeachtable 'DELETE FROM ?'", SqlDialect::SqlServer, "sp_MSforeachtable"},
        {"EXEC sp_cursoropen 0, N'DELETE FROM t'", SqlDialect::SqlServer, "sp_cursoropen"},
        {"EXEC sp_execute_external_script @language = N'R', @script = N'x'", SqlDialect::SqlServer,
         "sp_execute_external_script"},
        {"EXEC msdb.dbo.sp_send_dbmail @query = N'SELECT 1'", SqlDialect::SqlServer, "sp_send_dbmail"},
        {"EXEC msdb..sp_start_job 'x'", SqlDialect::SqlServer, "sp_start_job"},
        {"EXEC sp_dropdevice 'd', 'delfile'", SqlDialect::SqlServer, "sp_dropdevice"},
        {"EXEC [sp_addsrvrolemember] 'u', 'sysadmin'", SqlDialect::SqlServer, "sp_addsrvrolemember"},
        {"CALL sys.execute_prepared_stmt('DELETE FROM t')", SqlDialect::MySql, "execute_prepared_stmt"},
        // Procedures of a system schema, or of another database or server.
        {"EXEC master.dbo.Lista", SqlDialect::SqlServer, ""},
        {"EXEC [TempDB].dbo.Lista", SqlDialect::SqlServer, ""},
        {"EXEC otra.dbo.Lista", SqlDialect::SqlServer, ""},
        {"CALL `sys`.`ps_setup_reset_to_default`(TRUE)", SqlDialect::MySql, ""},
        {"CALL mysql.limpia()", Any, ""},
        {"CALL pg_catalog.limpia()", Any, ""},
        {"CALL QSYS2.OTRA()", Any, ""},
        {"CALL SysProc.ADMIN_CMD('x')", Any, ""},
        {"CALL limpia()", Any, nullptr},
        {"EXEC dbo.Etiquetas 5", SqlDialect::SqlServer, nullptr},
        {"CALL tarel.etiquetas({lote})", Any, nullptr},
        // Server files, in code or inside a string a procedure may run.
        {"SELECT a FROM t INTO OUTFILE '/tmp/x'", SqlDialect::MySql, "OUTFILE"},
        {"SELECT 1 INTO/**/DumpFile '/tmp/x'", SqlDialect::MySql, "DumpFile"},
        {"CALL lista('SELECT 1 INTO OUTFILE ''/tmp/x''')", SqlDialect::MySql, "OUTFILE"},
        {"CALL lista('SELECT 1 INTO OUT\\FILE ''/tmp/x''')", SqlDialect::MySql, "OUTFILE"},
        {"SELECT 'LOAD_FILE(x)' AS a", Any, "LOAD_FILE"},
        {"SELECT pg_read_file('/etc/passwd')", Any, "pg_read_file"},
        {"SELECT * FROM PG_LS_DIR('.')", Any, "PG_LS_DIR"},
        {"SELECT lo_export(1, '/tmp/x')", Any, "lo_export"},
        {"SELECT lo_import('/etc/passwd')", Any, "lo_import"},
        // Functions that run text as a query of their own, reach other sessions, hold locks past the
        // read or act on the server.
        {"SELECT query_to_xml('SELECT set' || 'val(''s'', 5)', true, true, '')", Any, "query_to_xml"},
        {"SELECT Query_To_XmlSchema('SELECT 1', true, true, '')", Any, "Query_To_XmlSchema"},
        {"SELECT pg_catalog.query_to_xml_and_xmlschema('SELECT 1', true, true, '')", Any, "query_to_xml_and_xmlschema"},
        {"SELECT cursor_to_xml('c', 1, true, true, '')", Any, "cursor_to_xml"},
        {"SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity", Any, "pg_terminate_backend"},
        {"SELECT \"pg_cancel_backend\" (pid) FROM pg_stat_activity", Any, "pg_cancel_backend"},
        {"SELECT pg_advisory_lock(1), pg_advisory_lock_shared(2)", Any, "pg_advisory_lock"},
        {"SELECT pg_try_advisory_lock(1)", Any, "pg_try_advisory_lock"},
        {"SELECT pg_reload_conf()", Any, "pg_reload_conf"},
        {"SELECT pg_switch_wal()", Any, "pg_switch_wal"},
        {"SELECT pg_stat_reset_shared('bgwriter')", Any, "pg_stat_reset_shared"},
        {"SELECT GET_LOCK('etiqueta', 0)", SqlDialect::MySql, "GET_LOCK"},
        {"SELECT IS_FREE_LOCK('etiqueta'), pg_stat_get_numscans(1), query_to FROM t", Any, nullptr},
        // Sequences and signatures.
        {"SELECT NEXTVAL(serie)", SqlDialect::MySql, "NEXTVAL"},
        {"SELECT nextval('serie')", Any, "nextval"},
        {"SELECT setval('serie', 1)", Any, "setval"},
        {"SELECT NEXT VALUE FOR serie", Any, ""},
        {"SELECT serie.nextval FROM dual", Any, ""},
        {"SELECT 1 ADD SIGNATURE TO p BY CERTIFICATE c", SqlDialect::SqlServer, ""},
        {"SELECT 1 ADD SENSITIVITY CLASSIFICATION TO t.c WITH (LABEL = 'x')", SqlDialect::SqlServer, ""},
        {"SELECT DATE_ADD(d, INTERVAL 1 DAY), next_value, previous FROM t", SqlDialect::MySql, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QString> refused = SqlParameters::Refusal(QString::fromUtf8(c.sql), c.dialect);
        EXPECT_EQ(refused, c.refused ? std::optional<QString>(QString::fromUtf8(c.refused)) : std::nullopt) << c.sql;
    }
}
