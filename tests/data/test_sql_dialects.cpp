/*
 * Compares the SQL that the five providers build with texts written out for each dialect, and
 * checks which label queries are refused, under which key and with which detail. The tests of
 * building call the providers' own methods and open nothing. Two tests go through Read with
 * sources that can't be opened, so the kind of key that comes back tells whether the query was
 * stopped or went on to connect. The last three call SqlParameters directly with a dialect, which
 * needs neither provider nor connection. Each test makes its own providers and requests, so they
 * share no state and can run in any order.
 */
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

// One request that brings out what the dialects write differently: a two-part table name, a prefix
// filter, an Or, a descending sort and a row limit. It sets no connection, so Build has to do its
// work without one.
DataReadRequest ClientsRequest()
{
    DataReadRequest r;
    // The dot separates schema and table, and each part is quoted by itself: SQL Server gets
    // [dbo].[Clients], not [dbo.Clients].
    r.Binding.Table = QStringLiteral("dbo.Clients");
    r.Binding.Fields = Row({"Code", "Name"});
    // The true asks for descending order, which is why the expected texts all sort by Name DESC.
    r.Binding.Sort = {{QStringLiteral("Name"), true}};
    // A filter's join links it to the one before it. The Or on Name therefore splits the two into
    // groups, each in its own parentheses, while the And on the first filter has nothing to link
    // to and leaves no trace in the text.
    r.Filters = {{QStringLiteral("Code"), DataFilterOperator::Equals, QStringLiteral("5"), FilterJoin::And},
                 {QStringLiteral("Name"), DataFilterOperator::StartsWith, QStringLiteral("Ma"), FilterJoin::Or}};
    // The expected statements ask for 101 rows, one more than this limit.
    r.MaxRows = 100;
    return r;
}

}  // namespace

// Whole statements are compared, so clause order, spacing and parentheses count as much as the
// quoting. A change to any of them in one provider means changing its text here too.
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
    // The row limit moves with the dialect: TOP (101) on SQL Server, TOP 101 without parentheses
    // on Access, LIMIT 101 at the end on MySQL and SQLite, and nothing in the text on ODBC. SQLite
    // names its parameters @p0 and @p1 where the others use a question mark. Only SQLite and ODBC
    // declare an escape character after LIKE, the backslash and the exclamation mark, and it must
    // be the one their filter values are escaped with.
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
        // Values travel beside the text, in the order of their placeholders: 5 for Code, then Ma%
        // for Name. They are alike on each dialect because Ma holds no character that needs
        // escaping.
        EXPECT_EQ(statement.Command.Parameters, Row({"5", "Ma%"}));
        // This holds for ODBC as well, whose text carries no limit, so there the count is the only
        // place where the 101 appears.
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
    // Loopback and port 1 keep the test off any real server. If a provider did try to connect, the
    // failure would come back with a key other than the ones expected below.
    server.Server = QStringLiteral("127.0.0.1");
    server.Port = 1;
    server.Database = QStringLiteral("tarel");
    DataConnection file;
    file.FilePath = QStringLiteral("/nonexistent/tarel.db");
    DataConnection dsn;
    dsn.Dsn = QStringLiteral("NoExiste");
    // Copied once the server, port and database are filled in, so only the database differs. With
    // sys as the connection's own database, a call without a schema still has to be refused.
    DataConnection system = server;
    system.Database = QStringLiteral("sys");
    struct Case {
        const DbProvider* provider;
        const DataConnection* connection;
        const char* sql;
        const char* key;
        const char* refused;  // the detail, "" for none
    };
    // Of the two keys, this one goes with a name or word found inside the text, and the detail
    // gives that name. The other goes with the statement's opening word.
    constexpr const char* NotSelect = "DataSqlNotSelect";
    constexpr const char* Statement = "DataSqlStatementRefused";
    // A forbidden name wins over the kind of statement: EXEC master..xp_cmdshell reports
    // xp_cmdshell, not EXEC. Where the text holds no such name, the opening word is reported, so
    // EXEC dbo.Lista DELETE FROM ARTICULOS gives EXEC. The two calls on sys show both outcomes on
    // one connection: execute_prepared_stmt is named itself, while ps_setup_reset_to_default is
    // refused just for being a CALL.
    const Case cases[] = {
        {&sqlServer, &server, "EXEC master..xp_cmdshell 'id'", NotSelect, "xp_cmdshell"},
        {&sqlServer, &server, "EXEC dbo.Lista DELETE FROM ARTICULOS", Statement, "EXEC"},
        {&sqlServer, &server, "EXEC('DELETE FROM ARTICULOS')", Statement, "EXEC"},
        {&mySql, &server, "SELECT LOAD_FILE('/etc/passwd')", NotSelect, "LOAD_FILE"},
        {&mySql, &server, "CALL etiquetas(1) DELETE FROM t", Statement, "CALL"},
        {&sqlite, &file, "SELECT load_extension('/tmp/x.so')", NotSelect, "load_extension"},
        {&access, &file, "SELECT readfile('/etc/passwd')", NotSelect, "readfile"},
        {&odbc, &dsn, "SELECT blob_export(x'00', '/tmp/x')", NotSelect, "blob_export"},
        {&odbc, &dsn, "EXECUTE ('DELETE FROM ARTICULOS')", Statement, "EXECUTE"},
        {&mySql, &system, "CALL execute_prepared_stmt('DELETE FROM t')", NotSelect, "execute_prepared_stmt"},
        {&mySql, &system, "CALL ps_setup_reset_to_default(1)", Statement, "CALL"},
        {&mySql, &server, "CALL otra.limpia()", Statement, "CALL"},
        {&mySql, &server, "CALL `Otra` . `limpia`()", Statement, "CALL"},
        {&sqlServer, &server, "SELECT * INTO copia FROM t", NotSelect, "INTO"},
    };
    for (const Case& c : cases) {
        DataReadRequest r;
        r.Binding.Provider = c.provider->Kind();
        r.Binding.Connection = *c.connection;
        r.Binding.CommandKind = DataSourceCommandKind::Query;
        r.Binding.Sql = QString::fromUtf8(c.sql);
        // Declared inside the loop so that a detail left by one case can't pass for the detail of
        // the next.
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { c.provider->Read(r, {}); }, &detail), c.key) << c.sql;
        // An absent detail and an empty one compare as equal here, so the empty text in the table
        // stands for both.
        EXPECT_EQ(detail.value_or(QString()), QString::fromUtf8(c.refused)) << c.sql;
    }
}

// A label's query is one SELECT, or WITH ... SELECT. Every other statement, a second one and a
// clause that locks are refused by each provider before it opens a file or a connection, with
// what was refused; a query of the honest form goes on to connect, and fails there as none of
// these sources exists.
TEST(SqlDialects, OnlyOneSelectReachesTheSource)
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
    // Pairs each provider with the kind of source it opens: a server, a file or a DSN. The pairs
    // hold pointers to the locals above, and the loop compares those same pointers with the
    // provider a case is limited to.
    const std::pair<const DbProvider*, const DataConnection*> providers[] = {
        {&sqlServer, &server}, {&mySql, &server}, {&sqlite, &file}, {&access, &file}, {&odbc, &dsn}};
    constexpr const char* Statement = "DataSqlStatementRefused";
    constexpr const char* Second = "DataSqlSecondStatement";
    constexpr const char* Locking = "DataSqlLockingRead";
    constexpr const char* Connects = nullptr;  // the form passes: the provider goes on to connect
    // A case without a last value runs on all five providers. Name a provider when the text reads
    // differently elsewhere, as with a # comment or a T-SQL table hint.
    struct Case {
        const char* sql;
        const char* key;
        const char* detail;  // what the refusal names, "" for nothing
        const DbProvider* only = nullptr;  // a reading of this provider's server only
    };
    // The detail repeats the query's own letters but puts one space between words: for, two
    // spaces, update gives "for update", and LOCK, a line break, IN share MODE gives "LOCK IN
    // share MODE". One closing semicolon passes, while "SELECT 1 ; ; " already counts as a second
    // statement. The # cases come as a pair: MySQL takes "# ; CALL confirma()" as a comment and
    // connects, while SQLite sees the semicolon and refuses. Words inside strings, quoted names or
    // comments don't count as statements or locking clauses.
    const Case cases[] = {
        // Procedure calls, in every spelling.
        {"CALL confirma()", Statement, "CALL"},
        {"call confirma", Statement, "call"},
        {"  -- the weekly labels\n /* by lot */ CALL\tetiquetas(5);", Statement, "CALL"},
        {"CALL dinamico('DELETE FROM otra.t')", Statement, "CALL"},
        {"CALL `almacen`.`confirma`()", Statement, "CALL", &mySql},
        {"(CALL confirma())", Statement, "CALL"},
        {"/*!CALL confirma() */", Statement, "CALL", &mySql},
        {"# a comment\nCALL confirma()", Statement, "CALL", &mySql},
        {"EXEC dbo.Etiquetas @lote = 5", Statement, "EXEC"},
        {"exec [dbo].[Etiquetas] 5", Statement, "exec", &sqlServer},
        {"EXECUTE Etiquetas", Statement, "EXECUTE"},
        {"Execute('SELECT 1')", Statement, "Execute"},
        {"EXECUTE stmt USING @a", Statement, "EXECUTE", &mySql},
        {"WITH w AS (SELECT 1) CALL confirma()", Statement, "CALL"},
        // Other statements.
        {"SET @a = 1", Statement, "SET"},
        {"set autocommit = 1", Statement, "set"},
        {"SET TRANSACTION READ WRITE", Statement, "SET"},
        {"DO SLEEP(1)", Statement, "DO"},
        {"HANDLER articulos OPEN", Statement, "HANDLER", &mySql},
        {"LOCK TABLES articulos WRITE", Statement, "LOCK", &mySql},
        {"COMMIT", Statement, "COMMIT"},
        {"START TRANSACTION READ WRITE", Statement, "START"},
        {"DECLARE @x INT", Statement, "DECLARE", &sqlServer},
        {"PRAGMA writable_schema = 1", Statement, "PRAGMA", &sqlite},
        {"EXPLAIN ANALYZE DELETE FROM t", Statement, "EXPLAIN"},
        {"VALUES (1)", Statement, "VALUES"},
        {"DELETE FROM t", Statement, "DELETE"},
        {"WITH w AS (SELECT 1) DELETE FROM t", Statement, "DELETE"},
        {"with w as (select 1) (update t set a = 1)", Statement, "update"},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", "DataSqlNotSelect", "DELETE"},
        // A second statement.
        {"SELECT 1; CALL confirma()", Second, ""},
        {"SELECT 1 ; ; ", Second, ""},
        {"SELECT 1;\n-- then\nDELETE FROM t", Second, ""},
        {"SELECT ';' AS a; DO 1", Second, ""},
        {"SELECT 1 /* ; */ ; SET @a = 1", Second, ""},
        {"WITH w AS (SELECT 1) SELECT * FROM w; DELETE FROM t", Second, ""},
        {"SELECT 1 # ; CALL confirma()", Second, "", &sqlite},
        // Clauses that lock what they read.
        {"SELECT * FROM articulos FOR UPDATE", Locking, "FOR UPDATE"},
        {"select * from articulos for  update of articulos nowait", Locking, "for update"},
        {"SELECT * FROM articulos FOR SHARE", Locking, "FOR SHARE"},
        {"SELECT * FROM articulos FOR NO KEY UPDATE", Locking, "FOR NO KEY UPDATE"},
        {"SELECT * FROM articulos FOR KEY SHARE SKIP LOCKED", Locking, "FOR KEY SHARE"},
        {"SELECT codigo, SLEEP(25) FROM articulos LOCK IN SHARE MODE", Locking, "LOCK IN SHARE MODE"},
        {"SELECT * FROM articulos /* read */ LOCK\nIN share MODE;", Locking, "LOCK IN share MODE"},
        {"SELECT * FROM (SELECT * FROM articulos FOR UPDATE) a", Locking, "FOR UPDATE"},
        {"WITH a AS (SELECT * FROM articulos FOR UPDATE) SELECT * FROM a", Locking, "FOR UPDATE"},
        {"(SELECT a FROM t) UNION (SELECT b FROM u FOR UPDATE)", Locking, "FOR UPDATE"},
        {"SELECT * FROM articulos WITH (UPDLOCK, ROWLOCK)", Locking, "UPDLOCK", &sqlServer},
        {"SELECT * FROM articulos WITH (NOLOCK, TABLOCKX)", Locking, "TABLOCKX", &sqlServer},
        {"SELECT * FROM articulos (HOLDLOCK)", Locking, "HOLDLOCK", &sqlServer},
        // Honest reads.
        {"SELECT * FROM articulos", Connects, ""},
        {"select codigo from articulos;", Connects, ""},
        {"  /* lots */ SELECT codigo -- the code\n FROM articulos ;  -- done", Connects, ""},
        {"WITH w AS (SELECT 1 AS n) SELECT n FROM w", Connects, ""},
        {"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3) SELECT n FROM s", Connects, ""},
        {"(SELECT a FROM t) UNION (SELECT b FROM u)", Connects, ""},
        {"((SELECT a FROM t)) ORDER BY 1", Connects, ""},
        {"SELECT 'a;b', 'CALL confirma()', 'FOR UPDATE', 'LOCK IN SHARE MODE' FROM t", Connects, ""},
        {"SELECT \"FOR UPDATE\" FROM t -- ; CALL confirma()", Connects, "", &sqlite},
        {"SELECT a FROM t /* ; CALL x(); FOR UPDATE */", Connects, ""},
        {"SELECT a FROM t # ; CALL confirma()", Connects, "", &mySql},
        {"SELECT a FROM t FOR XML PATH('x')", Connects, "", &sqlServer},
        {"SELECT a FROM t WITH (NOLOCK)", Connects, "", &sqlServer},
        {"SELECT SUBSTRING(a FROM 1 FOR 2), updated, locked, share FROM t", Connects, ""},
        {"SELECT a FROM t FOR SYSTEM_TIME AS OF '2024-01-01'", Connects, ""},
        {"SELECT a FROM t WHERE b = {Lote};", Connects, ""},
    };
    for (const Case& c : cases)
        for (const auto& [provider, connection] : providers) {
            // Compares addresses, which works because the table and the pairs point at the same
            // local objects. A second provider of the same kind would not match.
            if (c.only && c.only != provider) continue;
            DataReadRequest r;
            r.Binding.Provider = provider->Kind();
            r.Binding.Connection = *connection;
            r.Binding.CommandKind = DataSourceCommandKind::Query;
            r.Binding.Sql = QString::fromUtf8(c.sql);
            std::optional<QString> detail;
            const QString key = KeyOf([&] { provider->Read(r, {}); }, &detail);
            // The same text runs on several providers, so the failure message has to name the
            // provider as well as the query.
            const std::string where = EnumName(provider->Kind()).toStdString() + ": " + c.sql;
            // How a connection fails depends on the provider, so no exact key is expected for an
            // honest read. It is enough that the key doesn't begin with DataSql, the prefix the
            // refusals share.
            if (!c.key) {
                EXPECT_FALSE(key.startsWith(u"DataSql")) << where << " refused: " << key.toStdString();
                // A read that ended without an error would mean a source had answered, and then
                // the case would no longer show that the provider went on to connect and failed.
                EXPECT_NE(key, u"(none)") << where;
                // The comparisons below need a key to compare with, and here it is null.
                continue;
            }
            EXPECT_EQ(key, c.key) << where;
            EXPECT_EQ(detail.value_or(QString()), QString::fromUtf8(c.detail)) << where;
        }
}

// Quoting covers names, which go into the text, and escaping covers filter values, which go into
// the parameters. The two rules differ by dialect and are checked side by side on the same awkward
// characters.
TEST(SqlDialects, QuotingAndLikeEscapes)
{
    const SqlServerProvider sqlServer;
    const MySqlProvider mySql;
    const SqliteProvider sqlite;
    const AccessProvider access;
    const OdbcProvider odbc;
    // The backslashes below are doubled for C++. MySQL's expected value is really %5\%\_[\\% and
    // SQL Server's is %5[%][_][[]\%.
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
        // Only the character that closes the dialect's quote is doubled: ] becomes ]] in brackets,
        // the backtick is doubled on MySQL, and the double quote on SQLite and ODBC. The other two
        // stay as they are, since they can't end the name.
        EXPECT_EQ(c.provider->Quote(QStringLiteral("a]b`c\"d")), c.quoted);
        QStringList parameters;
        // Condition adds the value to the list it is handed, so each round starts with an empty
        // one. The outer % signs are the Contains wildcards. Inside them SQL Server and Access
        // wrap %, _ and [ in brackets, MySQL and SQLite put a backslash before %, _ and the
        // backslash itself, and ODBC puts an exclamation mark before % and _ only.
        c.provider->Condition(
            {QStringLiteral("F"), DataFilterOperator::Contains, QStringLiteral("5%_[\\"), FilterJoin::And}, parameters);
        EXPECT_EQ(parameters, QStringList{QString::fromUtf8(c.contains)});
    }
    QStringList parameters;
    // The Or on the first filter is ignored, as nothing comes before it. The two that follow are
    // joined by And, so there is a single group. The result begins with a space, ready to be
    // appended to a table name.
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
    // The schema is chosen by the server's DATABASE() function, so the name stock appears nowhere
    // in the text and needs no quoting.
    EXPECT_EQ(MySqlProvider().TablesQuery(withDatabase).Sql,
              "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME");
    // With no database selected, DATABASE() is null on MySQL and would match no table. The query
    // leaves out the four system schemas instead and takes the tables of the rest.
    EXPECT_TRUE(MySqlProvider()
                    .TablesQuery(DataConnection{})
                    .Sql.contains("TABLE_SCHEMA NOT IN ('mysql','information_schema','performance_schema','sys')"));
    // The schema is read along with the table name, because on SQL Server the same table name can
    // stand in several schemas.
    EXPECT_EQ(SqlServerProvider().TablesQuery({}).Sql,
              "SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_SCHEMA, TABLE_NAME");
}

// The columns come in a fixed order: the label's own fields, then those of the filters, the sort
// and the quantity, each only if it isn't there yet.
TEST(SqlDialects, ColumnsToReadAddFilterSortAndQuantityFields)
{
    DataSourceBinding b;
    // The empty name is dropped, as it would otherwise become an empty quoted column.
    b.Fields = Row({"Name", "", "code"});
    // CODE adds no column, because names are compared without regard to case and code is already
    // listed. The spelling met first is the one kept. Zone is new and goes after the fields. In
    // this filter type the join is the first member, unlike in the request's filters.
    b.Filters = {{FilterJoin::And, QStringLiteral("CODE"), DataFilterOperator::Equals, {}},
                 {FilterJoin::And, QStringLiteral("Zone"), DataFilterOperator::Equals, {}}};
    b.Sort = {{QStringLiteral("Date"), false}};
    b.QuantityField = QStringLiteral("Qty");
    EXPECT_EQ(DbProvider::ColumnsToRead(b), Row({"Name", "code", "Zone", "Date", "Qty"}));
}

TEST(SqlDialects, ExtraOptions)
{
    DataConnection c;
    // Blanks around names and values go, and the empty piece between two semicolons is skipped.
    // Quotes let a value hold a semicolon, so 'x;y' stays whole, and a doubled quote inside them
    // stands for one: "a""b" gives a"b. A doubled equals sign belongs to the name, so
    // Key==Name="a""b" is the option Key=Name. Password and pwd are left out of the result, which
    // leaves three pairs out of five.
    c.Options = QStringLiteral(" Encrypt=false ; App Name = 'x;y' ;Password=x; pwd = y;;Key==Name=\"a\"\"b\"");
    const auto pairs = DbProvider::ExtraOptions(c);
    // Stops the test if the count is off, as the lines below index into the pairs.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], std::pair(QStringLiteral("Encrypt"), QStringLiteral("false")));
    EXPECT_EQ(pairs[1], std::pair(QStringLiteral("App Name"), QStringLiteral("x;y")));
    EXPECT_EQ(pairs[2], std::pair(QStringLiteral("Key=Name"), QStringLiteral("a\"b")));
    // Four ways to be malformed: no equals sign, a quote that is never closed, an empty name, and
    // text after the closing quote. Each one throws rather than being skipped or half read.
    for (const char* bad : {"novalue", "a='open", "='x'", "a='x' y"}) {
        c.Options = QString::fromUtf8(bad);
        EXPECT_THROW(DbProvider::ExtraOptions(c), BadOptions) << bad;
    }
}

// A procedure call names one of the connection's own database; the words that write or read a
// server file are refused wherever they stand, and sequences are never moved.
TEST(SqlDialects, WallsBehindTheServersOwnRefusal)
{
    // Stands for a server that hasn't been identified. Names such as pg_read_file or lo_export
    // have to be refused under it too.
    constexpr SqlDialect Any = SqlDialect::Unknown;
    struct Case {
        const char* sql;
        SqlDialect dialect;
        const char* refused;  // the name the refusal gives, "" for none, null when the query may run
    };
    // An empty name still means refused: each procedure call here is stopped, even a plain CALL
    // limpia(), but only a listed name is reported. Strings are searched as the server would read
    // them, so MySQL's 'OUT\FILE' counts as OUTFILE, since it drops a backslash before an ordinary
    // letter. When several names are forbidden the first is given, as with pg_advisory_lock before
    // pg_advisory_lock_shared. Near misses must pass: IS_FREE_LOCK, pg_stat_get_numscans and
    // DATE_ADD run.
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
        // Procedures of any schema, the connection's own too: no call runs.
        {"EXEC master.dbo.Lista", SqlDialect::SqlServer, ""},
        {"EXEC [TempDB].dbo.Lista", SqlDialect::SqlServer, ""},
        {"EXEC otra.dbo.Lista", SqlDialect::SqlServer, ""},
        {"CALL `sys`.`ps_setup_reset_to_default`(TRUE)", SqlDialect::MySql, ""},
        {"CALL mysql.limpia()", Any, ""},
        {"CALL pg_catalog.limpia()", Any, ""},
        {"CALL QSYS2.OTRA()", Any, ""},
        {"CALL SysProc.ADMIN_CMD('x')", Any, ""},
        {"CALL limpia()", Any, ""},
        {"EXEC dbo.Etiquetas 5", SqlDialect::SqlServer, ""},
        {"CALL tarel.etiquetas({lote})", Any, ""},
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
        // Compared as optionals on purpose: a refusal without a name and no refusal at all would
        // look the same once turned into plain strings.
        EXPECT_EQ(refused, c.refused ? std::optional<QString>(QString::fromUtf8(c.refused)) : std::nullopt) << c.sql;
    }
}

// PostgreSQL reads dollar quotes, E'…' escapes, U&"…" names, nested comments, "--" comments that
// end at a carriage return, and "#" as an operator. A query is judged as it reads it: a second
// statement or a forbidden call another reading would hide is refused, an honest read of its
// own forms passes, and a server we don't know takes no dollar quote.
TEST(SqlDialects, PostgresReadsTheQueryAsItsServerDoes)
{
    constexpr SqlDialect Pg = SqlDialect::Postgres;
    constexpr SqlDialect Any = SqlDialect::Unknown;
    constexpr const char* Second = "DataSqlSecondStatement";
    constexpr const char* NotSelect = "DataSqlNotSelect";
    struct Case {
        const char* sql;
        SqlDialect dialect;
        const char* key;  // null when the query may run
        // A name is reported after its escapes are resolved but in its own letter case:
        // u&"PG!005Fread!+00005Ffile" with UESCAPE '!' gives PG_read_file.
        const char* detail = "";
    };
    // In the first cases $$'$$ is, for PostgreSQL, a string holding one quote, so the DELETE after
    // it is code. A reader that doesn't know dollar quotes would open a string at that quote,
    // close it at the next one and miss everything between. With the server unknown, the $$ itself
    // is refused. In 'a\' a server setting decides whether the backslash escapes the quote, so
    // that text is refused with no detail. The honest forms further down guard against refusing
    // too much.
    const Case cases[] = {
        // A second statement behind a quote another reading opens.
        {"SELECT $$'$$ AS a; SET default_transaction_read_only = off; COMMIT; DELETE FROM articulos; COMMIT; "
         "SELECT $$'$$ AS b",
         Pg, Second},
        {"SELECT $q$'$q$ AS a; DELETE FROM articulos; SELECT $q$'$q$ AS b", Pg, Second},
        {"SELECT $$'$$ AS a; DELETE FROM articulos; SELECT $$'$$ AS b", Any, NotSelect, "$$"},
        {"SELECT E'\\'' AS a; DELETE FROM articulos; SELECT '' AS b", Pg, Second},
        {"SELECT 'a\\' AS a; DELETE FROM articulos; SELECT ' AS b", Pg, NotSelect},  // standard_conforming_strings
        {"SELECT 1 --\r; DELETE FROM articulos", Pg, Second},
        {"SELECT 1 /* /* */ */ ; DELETE FROM articulos", Pg, Second},
        {"SELECT 1 AS [; DELETE FROM articulos; SELECT 1 AS ]", Pg, Second},
        {"SELECT U&'\\0027' AS a; DELETE FROM articulos; SELECT '' AS b", Pg, Second},
        // Calls spelt so that another reading hides them, or as the server resolves the name.
        {"SELECT $$'$$ AS a, pg_terminate_backend(pid) AS k, $$'$$ AS b FROM pg_stat_activity", Pg, NotSelect,
         "pg_terminate_backend"},
        {"SELECT $q$'$q$, pg_cancel_backend(pid), $q$'$q$ FROM pg_stat_activity", Pg, NotSelect, "pg_cancel_backend"},
        {"SELECT U&\"pg\\005fterminate\\005fbackend\"(pid) FROM pg_stat_activity", Pg, NotSelect,
         "pg_terminate_backend"},
        {"SELECT u&\"PG!005Fread!+00005Ffile\" UESCAPE '!' ('/etc/passwd')", Pg, NotSelect, "PG_read_file"},
        {"SELECT 1 # (ARRAY[pg_terminate_backend(pid)::int])[1]\nFROM pg_stat_activity", Pg, NotSelect,
         "pg_terminate_backend"},
        {"SELECT 1 # (ARRAY[pg_terminate_backend(pid)::int])[1]\nFROM pg_stat_activity", Any, NotSelect,
         "pg_terminate_backend"},
        {"SELECT pg_catalog.\"pg_read_binary_file\"('/etc/passwd')", Pg, NotSelect, "pg_read_binary_file"},
        {"SELECT PG_LS_DIR('.')", Pg, NotSelect, "PG_LS_DIR"},
        {"SELECT pg_create_physical_replication_slot('s', true)", Pg, NotSelect, "pg_create_physical_replication_slot"},
        {"SELECT pg_drop_replication_slot('s')", Pg, NotSelect, "pg_drop_replication_slot"},
        {"SELECT pg_stat_reset_single_table_counters(1)", Pg, NotSelect, "pg_stat_reset_single_table_counters"},
        {"SELECT pg_advisory_xact_lock(1)", Pg, NotSelect, "pg_advisory_xact_lock"},
        {"SELECT pg_notify('canal', 'x')", Pg, NotSelect, "pg_notify"},
        {"SELECT set_config('default_transaction_read_only', 'off', false)", Pg, NotSelect, "set_config"},
        {"SELECT lo_creat(-1), lo_unlink(1)", Pg, NotSelect, "lo_creat"},
        {"SELECT * FROM pg_hba_file_rules", Pg, NotSelect, "pg_hba_file_rules"},
        {"SELECT name, setting FROM pg_catalog.pg_file_settings", Pg, NotSelect, "pg_file_settings"},
        // Text run as a query of its own, and another connection.
        {"SELECT * FROM ts_stat('SELECT to_tsvector(pg_' || 'terminate_backend(pid)::text) FROM pg_stat_activity')", Pg,
         NotSelect, "ts_stat"},
        {"SELECT ts_rewrite('a & b'::tsquery, 'SELECT t, s FROM alias')", Pg, NotSelect, "ts_rewrite"},
        {"SELECT dblink_exec('dbname=stock', 'DELETE FROM articulos')", Pg, NotSelect, "dblink_exec"},
        {"SELECT * FROM public.dblink('dbname=stock', 'SELECT 1') AS t(x int)", Pg, NotSelect, "dblink"},
        {"SELECT dblink_connect_u('c', 'dbname=stock'), DBLINK_SEND_QUERY('c', 'DELETE FROM t')", Pg, NotSelect,
         "dblink_connect_u"},
        // Honest reads in PostgreSQL's own forms.
        {"SELECT codigo, $$it's$$ AS s FROM articulos", Pg, nullptr},
        {"SELECT $tag$a $$ b; c$tag$ AS s, a$$b FROM articulos;", Pg, nullptr},
        {"SELECT E'it\\'s; \\\\' AS s, 'C:\\dir' AS d", Pg, nullptr},
        {"SELECT U&\"d\\0061t\\+000061\" FROM t /* a /* nested */ ; comment */", Pg, nullptr},
        {"SELECT 5 # 3 AS x, @ -2 AS y, ARRAY[1, 2][1] AS z -- done", Pg, nullptr},
        {"SELECT ts_rewrite('a & b'::tsquery, 'a'::tsquery, 'c'::tsquery)", Pg, nullptr},
        {"SELECT pg_typeof(1), pg_size_pretty(pg_total_relation_size('t')), pg_get_viewdef('v'), pg_backend_pid()", Pg,
         nullptr},
        {"SELECT codigo, $$it's$$ AS s FROM articulos", Any, NotSelect, "$$"},
        // MariaDB opens a "--" comment only before an ASCII blank or control character.
        {"SELECT 2 --\u00A0, GET_LOCK('tarel', 0) AS k FROM (SELECT 1 AS `\u00A0`) AS t", SqlDialect::MySql, NotSelect,
         "GET_LOCK"},
        {"SELECT 2 --\u3000, GET_LOCK('tarel', 0) AS k FROM (SELECT 1 AS `\u3000`) AS t", SqlDialect::MySql, NotSelect,
         "GET_LOCK"},
        {"SELECT id, 2 --\u0085 FROM articulos, (SELECT 1 AS `\u0085`) AS t LOCK IN SHARE MODE", SqlDialect::MySql,
         "DataSqlLockingRead", "LOCK IN SHARE MODE"},
        {"SELECT 2 --\t, GET_LOCK('tarel', 0)", SqlDialect::MySql, nullptr},
        // SQL Server runs a statement that follows without a semicolon.
        {"SELECT 1 AS k WAITFOR DELAY '00:00:50'", SqlDialect::SqlServer, NotSelect, "WAITFOR"},
        {"SELECT 1 AS k CHECKPOINT", SqlDialect::SqlServer, NotSelect, "CHECKPOINT"},
        {"SELECT 1 AS k RAISERROR('x', 10, 1) WITH LOG", SqlDialect::SqlServer, NotSelect, "RAISERROR"},
        {"SELECT 1 AS k USE master", SqlDialect::SqlServer, NotSelect, "USE"},
        {"SELECT 1 AS k SET NOCOUNT ON", Any, NotSelect, "SET"},
        {"SELECT 1 AS k IF 1 = 1 PRINT 'x'", SqlDialect::SqlServer, NotSelect, "IF"},
        {"SELECT codigo FROM articulos ORDER BY codigo OFFSET 5 ROWS FETCH NEXT 5 ROWS ONLY", SqlDialect::SqlServer,
         nullptr},
        {"SELECT IIF(stock > 0, 'si', 'no') AS hay FROM articulos", SqlDialect::SqlServer, nullptr},
        {"SELECT codigo FROM articulos FETCH FIRST 5 ROWS ONLY", Any, nullptr},
        {"SELECT codigo FROM articulos OPTION (RECOMPILE, USE HINT ('DISABLE_OPTIMIZER_ROWGOAL'))",
         SqlDialect::SqlServer, nullptr},
    };
    for (const Case& c : cases) {
        // Check gives both the key and the detail, where Refusal in the test above gives only a
        // name, so this table can tell a second statement from a forbidden call or a locking read.
        const std::optional<SqlRefusal> refused = SqlParameters::Check(QString::fromUtf8(c.sql), c.dialect);
        if (!c.key) {
            // Prints the key of an unwanted refusal, since the query alone doesn't show which rule
            // stopped it.
            EXPECT_EQ(refused, std::nullopt) << c.sql << ": " << (refused ? refused->Key.toStdString() : "");
            continue;
        }
        // The refusal is dereferenced next, so the test ends here if there is none, and the cases
        // after it don't run.
        ASSERT_TRUE(refused) << c.sql;
        EXPECT_EQ(refused->Key, QString::fromUtf8(c.key)) << c.sql;
        EXPECT_EQ(refused->Detail.value_or(QString()), QString::fromUtf8(c.detail)) << c.sql;
    }
}

// A label's query reaches PostgreSQL inside a derived table, so that a second statement the check
// missed is the server's syntax error; the semicolon that may end it goes, and a comment that ends
// it can't take the closing parenthesis.
TEST(SqlDialects, PostgresReceivesTheQueryAsOneStatement)
{
    // Only the semicolon that ends the query goes: the one inside 'a;' stays, and the blanks on
    // both sides of the removed one remain, hence two before the comment. The line break before
    // the closing parenthesis is what ends "-- done". Without it the parenthesis and the alias
    // would be part of the comment.
    EXPECT_EQ(SqlParameters::AsOneStatement(QStringLiteral("SELECT 'a;' AS x ; -- done"), SqlDialect::Postgres),
              "SELECT * FROM (\nSELECT 'a;' AS x  -- done\n) AS tarel_lectura");
    // The semicolon here is inside a dollar quote and so part of the value. Removing it would
    // change what the query returns.
    EXPECT_EQ(SqlParameters::AsOneStatement(QStringLiteral("SELECT $$;$$"), SqlDialect::Postgres),
              "SELECT * FROM (\nSELECT $$;$$\n) AS tarel_lectura");
    // For MySQL the text comes back exactly as written, with no derived table around it.
    EXPECT_EQ(SqlParameters::AsOneStatement(QStringLiteral("SELECT 1 AS k"), SqlDialect::MySql), "SELECT 1 AS k");
}
