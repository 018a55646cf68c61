/*
 * Runs the ODBC and Access providers against real drivers, mostly with throw-away SQLite files and
 * a MariaDB server, and checks the rows, the error keys and the side effects. A request names a
 * data source; the provider turns its typed fields into a connection string, checks options and
 * query, reads rows as text and reports a failure as a key with an optional detail. Data sources
 * come from environment variables that OdbcConfig sets for the whole process, so a test builds its
 * configuration before its first connection. The limits on memory, rows and time are tested with
 * results far larger than the limit, some of them in a child process with a capped address space.
 */
#include "data/AccessProvider.h"
#include "data/OdbcProvider.h"

#include "DataTestSupport.h"
#include "MariaDbFixture.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <thread>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

// Driver file names are appended as they are, so the trailing slash has to stay. The path is the
// multiarch folder of 64-bit x86 Debian and its relatives, so the tests need the drivers installed
// there.
const QString OdbcDrivers = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/");

// A driver manager configuration of the test's own: drivers, user and system data sources in a
// temp folder, so nothing of the machine's own configuration counts.
class OdbcConfig {
public:
    // Writes the driver list and points the driver manager at the temp folder. The environment
    // variables outlive the object while the folder doesn't, so a test can't rely on the
    // configuration of an earlier one. Pass false to leave the Access driver unregistered.
    explicit OdbcConfig(bool withAccessDriver = true)
    {
        // The section names are what a data source's Driver= line refers to, so SQLite3, MariaDB
        // and MDBTools must match the names used in the tests' sources.
        QString drivers = QStringLiteral("[SQLite3]\nDriver=") + OdbcDrivers + QStringLiteral("libsqlite3odbc.so\n")
            + QStringLiteral("[MariaDB]\nDriver=") + OdbcDrivers + QStringLiteral("libmaodbc.so\n");
        if (withAccessDriver)
            drivers += QStringLiteral("[MDBTools]\nDriver=") + OdbcDrivers + QStringLiteral("libmdbodbc.so\n");
        WriteFile(dir_.filePath(QStringLiteral("odbcinst.ini")), drivers.toUtf8());
        // ODBCSYSINI names the folder that holds odbcinst.ini and the system odbc.ini, while
        // ODBCINI names the user's file itself. Both are needed to hide the machine's own sources.
        setenv("ODBCSYSINI", dir_.path().toUtf8().constData(), 1);
        setenv("ODBCINI", dir_.filePath(QStringLiteral("user.ini")).toUtf8().constData(), 1);
    }
    void UserSources(const QString& text) { WriteFile(dir_.filePath(QStringLiteral("user.ini")), text.toUtf8()); }
    // The system file is found by its fixed name in the ODBCSYSINI folder, so odbc.ini can't be
    // renamed here alone, unlike user.ini, whose name the constructor passes on.
    void SystemSources(const QString& text) { WriteFile(dir_.filePath(QStringLiteral("odbc.ini")), text.toUtf8()); }
    QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

private:
    // Owns the folder and deletes it at the end, so a path from Path() is good only while the
    // configuration lives.
    QTemporaryDir dir_;
};

// Creates a SQLite file through Qt's own driver, not through ODBC, so the sample data doesn't
// depend on the code under test. By default it holds three articles, and the view ConStock shows
// two of them, A1 and B1. A failed ASSERT returns from this helper only: the calling test is
// marked failed but goes on.
void MakeSqlite(const QString& path,
                std::initializer_list<const char*> statements = {
                    "CREATE TABLE Articulos (Codigo TEXT, Nombre TEXT, Stock INTEGER)",
                    "INSERT INTO Articulos VALUES ('A1', 'Tornillo', 10), ('A2', 'Tuerca', 0), ('B1', 'Arandela', 7)",
                    "CREATE VIEW ConStock AS SELECT * FROM Articulos WHERE Stock > 0"})
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* s : statements) ASSERT_TRUE(q.exec(QString::fromUtf8(s))) << s;
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed; the inner
    // block ends first so that both are gone by now. Removing the name also lets the next call use
    // it again.
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

// Builds a table read through a named source, without user, password, filters or sort. Tests that
// run a query pass an empty table, then set CommandKind and Sql. The 100 rows are well above the
// three sample articles, so only a test that lowers MaxRows sees a cut there.
DataReadRequest DsnRequest(const char* dsn, const char* table)
{
    DataReadRequest r;
    r.Binding.Provider = DataProviderKind::Odbc;
    r.Binding.Connection->Dsn = QString::fromUtf8(dsn);
    r.Binding.Table = QString::fromUtf8(table);
    r.MaxRows = 100;
    return r;
}

}  // namespace

// Checks how the string is put together and what is refused before a driver sees it. The order is
// DSN, UID, PWD, then the typed options.
TEST(OdbcProvider, ConnectionStringsComeFromTheTypedFields)
{
    const OdbcProvider odbc;
    DataConnection c;
    c.Dsn = QStringLiteral("Stock");
    c.Options = QStringLiteral("Timeout=5");
    EXPECT_EQ(odbc.ConnectionString(c, QStringLiteral("p")), "DSN=Stock;Timeout=5") << "no user, no password sent";
    c.User = QStringLiteral("u");
    EXPECT_EQ(odbc.ConnectionString(c, QStringLiteral("p")), "DSN=Stock;UID=u;PWD=p;Timeout=5");
    c.Options.reset();
    // The value is wrapped in braces and its closing brace doubled: a;DSN=x} becomes {a;DSN=x}}},
    // where the first two closing braces stand for one and the third ends the value. Without the
    // doubling the password would stop early.
    EXPECT_EQ(odbc.ConnectionString(c, QStringLiteral("a;DSN=x}")), "DSN=Stock;UID=u;PWD={a;DSN=x}}}")
        << "a value can't end its pair";
    // With a user set, a password that isn't there is still sent, as an empty braced value,
    // instead of leaving PWD out.
    EXPECT_EQ(odbc.ConnectionString(c, std::nullopt), "DSN=Stock;UID=u;PWD={}");

    struct Case {
        const char* options;
        const char* key;
    };
    // Keys are matched without regard to case, as uid and INITSTMT show. The last three entries
    // must pass, with spaces around the equals sign and underscores in the key, so a stricter
    // check can't refuse ordinary driver settings unnoticed.
    const Case cases[] = {{"Driver=/tmp/evil.so", "DataBadOptions"},
                          {"DSN=other", "DataBadOptions"},
                          {"uid=admin", "DataBadOptions"},
                          {"FileDSN=/tmp/x.dsn", "DataBadOptions"},
                          {"SaveFile=/tmp/x", "DataBadOptions"},
                          {"Trusted_Connection=yes", "DataBadOptions"},
                          {"PWD=x", "DataBadOptions"},
                          {"a='open", "DataBadOptions"},
                          {"Encrypt=no", "DataBadOptions"},
                          // Driver keys that load code, run SQL or write files.
                          {"LoadExt=/tmp/mark.so", "DataBadOptions"},
                          {"INITSTMT=DELETE FROM ARTICULOS", "DataBadOptions"},
                          {"DumpFile=/tmp/x", "DataBadOptions"},
                          {"Tracefile=/tmp/x", "DataBadOptions"},
                          {"PLUGIN_DIR=/tmp", "DataBadOptions"},
                          {"JournalMode=WAL", "DataBadOptions"},
                          // A value or key that would end its pair for a driver reading no braces.
                          {"Timeout=\"x;Database=other.sqlite;z=\"", "DataBadOptions"},
                          {"Timeout='{5}'", "DataBadOptions"},
                          {"a==b=\"x;K=v\"", "DataBadOptions"},
                          {"Time-out=5", "DataBadOptions"},
                          {"Readonly=1", "(none)"},
                          {"timeout = 5 ; NoTXN=1", "(none)"},
                          {"CONN_TIMEOUT=5;TDS_Version=7.4", "(none)"}};
    for (const Case& k : cases) {
        c.Options = QString::fromUtf8(k.options);
        EXPECT_EQ(KeyOf([&] { odbc.ConnectionString(c, QStringLiteral("p")); }), k.key) << k.options;
    }
    // The options are cleared so that the refusals below can come only from the data source name.
    c.Options.reset();
    for (const char* dsn : {"Stock;Database=/tmp/other.sqlite", "Stock}", "{Stock"}) {
        c.Dsn = QString::fromUtf8(dsn);
        EXPECT_EQ(KeyOf([&] { odbc.ConnectionString(c, QStringLiteral("p")); }), "DataBadOptions") << dsn;
    }
    c.Dsn = QStringLiteral("Stock");
    // A user with a semicolon is refused, while a password with one is braced, as above: the two
    // fields follow different rules.
    c.User = QStringLiteral("u;DSN=x");
    EXPECT_EQ(KeyOf([&] { odbc.ConnectionString(c, QStringLiteral("p")); }), "DataBadOptions") << "a typed user";
    c.User = QStringLiteral("u");
    // QStringLiteral takes its length from the literal, so the text after the NUL really is part
    // of the password. A plain C string conversion would drop it and the case would test nothing.
    EXPECT_EQ(KeyOf([&] { odbc.ConnectionString(c, QStringLiteral("p\0;Encrypt=no")); }), "DataBadOptions")
        << "a NUL ends the string for the driver";
    // A name of blanks alone counts as no name, and has its own key instead of DataBadOptions.
    c.Dsn = QStringLiteral("  ");
    EXPECT_EQ(KeyOf([&] { odbc.ConnectionString(c, std::nullopt); }), "DataDsnMissing");
}

TEST(OdbcProvider, StatesBecomeKeys)
{
    struct Case {
        const char* state;
        const char* key;
    };
    // Several states share a key: a refused connection, a lost link and a time-out all mean the
    // server can't be reached. HY000 and an empty state fall back to DataServerError, so a driver
    // that tells nothing precise still gives a key.
    const Case cases[] = {{"08001", "DataServerUnreachable"}, {"08S01", "DataServerUnreachable"},
                          {"HYT00", "DataServerUnreachable"}, {"28000", "DataLoginFailed"},
                          {"42S02", "DataTableNotFound"},     {"42704", "DataTableNotFound"},
                          {"42S22", "DataColumnNotFound"},    {"IM002", "DataDriverMissing"},
                          {"HY000", "DataServerError"},       {"", "DataServerError"}};
    for (const Case& c : cases)
        EXPECT_EQ(OdbcErrors::FromState(QString::fromUtf8(c.state), QStringLiteral("d"), nullptr).Key(), c.key)
            << c.state;
    // The same IM002 that is DataDriverMissing for a plain ODBC source becomes a key of its own
    // for Access, whose user has to install a particular driver.
    EXPECT_EQ(AccessProvider().TranslateNative(OdbcNativeException(QStringLiteral("IM002"), QStringLiteral("m"))).Key(),
              "DataAccessDriverMissing");
}

TEST(OdbcProvider, ListsDataSourcesOnceEach)
{
    OdbcConfig config;
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\n[Ventas]\nDriver=MariaDB\n"));
    config.SystemSources(QStringLiteral("[STOCK]\nDriver=MariaDB\n[Almacen]\nDriver=SQLite3\n"));
    const auto sources = OdbcClient::ListDataSources();
    // Stock and STOCK are one source, since names are compared without case, and the user's entry
    // wins: its driver is SQLite3 and IsSystem is false. The list is sorted by name over both
    // files, so Almacen comes first although it stands last in the system file.
    const std::vector<OdbcDataSource> expected{{QStringLiteral("Almacen"), QStringLiteral("SQLite3"), true},
                                               {QStringLiteral("Stock"), QStringLiteral("SQLite3"), false},
                                               {QStringLiteral("Ventas"), QStringLiteral("MariaDB"), false}};
    // This has to be an ASSERT: the loop indexes sources by the size of expected and would run
    // past the end of a shorter list.
    ASSERT_EQ(sources.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sources[i].Name, expected[i].Name);
        EXPECT_EQ(sources[i].Driver, expected[i].Driver);
        EXPECT_EQ(sources[i].IsSystem, expected[i].IsSystem) << sources[i].Name.toStdString();
    }
}

TEST(OdbcProvider, ReadsAndListsADataSource)
{
    OdbcConfig config;
    const QString file = config.Path("stock.sqlite");
    MakeSqlite(file);
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\nDatabase=") + file + u'\n');
    const OdbcProvider odbc;

    DataReadRequest r = DsnRequest("Stock", "Articulos");
    r.Binding.Fields = Row({"Nombre"});
    // The binding holds the filter's column and operator with no value; the value arrives with the
    // request's own Filters below.
    r.Binding.Filters = {{FilterJoin::And, QStringLiteral("Codigo"), DataFilterOperator::StartsWith, {}}};
    r.Binding.Sort = {{QStringLiteral("Stock"), true}};
    // Codigo starting with A or equal to B1 matches all three articles. Sorted by Stock downwards
    // they come as 10, 7, 0, and MaxRows of 2 keeps Tornillo and Arandela and marks the result as
    // truncated.
    r.Filters = {{QStringLiteral("Codigo"), DataFilterOperator::StartsWith, QStringLiteral("A"), FilterJoin::And},
                 {QStringLiteral("Codigo"), DataFilterOperator::Equals, QStringLiteral("B1"), FilterJoin::Or}};
    r.MaxRows = 2;
    DataTableResult t = odbc.ReadAsync(r).result();
    // Only Nombre was asked for. The columns used by the filter and the sort are added after it,
    // once each, so callers must expect more columns than they listed.
    EXPECT_EQ(t.Columns, Row({"Nombre", "Codigo", "Stock"}));
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Tornillo", "A1", "10"}), Row({"Arandela", "B1", "7"})}));
    EXPECT_TRUE(t.Truncated) << "the reader stops after the limit; the SQL has none";

    DataReadRequest q = DsnRequest("Stock", "");
    q.Binding.CommandKind = DataSourceCommandKind::Query;
    // The placeholder {max} is filled from the parameter named MAX, so names match without case.
    // The value is bound as text, but the INTEGER column makes SQLite compare numbers: 7 and 0 are
    // below 8. Compared as text, '10' would sort before '8' and Tornillo would be listed too.
    q.Binding.Sql = QStringLiteral("SELECT Nombre FROM Articulos WHERE Stock < {max} ORDER BY Nombre");
    q.Parameters = {{QStringLiteral("MAX"), QStringLiteral("8")}};
    EXPECT_EQ(odbc.Read(q, {}).Rows, (QList<QStringList>{Row({"Arandela"}), Row({"Tuerca"})}));

    // Views are listed along with tables, which is why ConStock appears.
    EXPECT_EQ(odbc.GetTablesAsync(*r.Binding.Connection, std::nullopt).result(), Row({"Articulos", "ConStock"}));
    EXPECT_EQ(OdbcClient::ListTables(QStringLiteral("DSN=Stock"), 1, OdbcProvider::LoginTimeout,
                                     OdbcProvider::DefaultCommandTimeout, {}),
              Row({"Articulos"}))
        << "the list stops at its cap";

    std::optional<QString> detail;
    // An unknown source name is reported by the driver manager as IM002, the same state as a
    // driver that isn't installed, so both end in DataDriverMissing. The detail keeps the state in
    // front of the message.
    EXPECT_EQ(KeyOf([&] { odbc.Read(DsnRequest("NoExiste", "Articulos"), {}); }, &detail), "DataDriverMissing");
    EXPECT_TRUE(detail.value_or(QString()).startsWith(QStringLiteral("ERROR [IM002] ")))
        << detail.value_or(QString()).toStdString();
    // A table that doesn't exist gives the general key with this driver, not the DataTableNotFound
    // that 42S02 would give.
    EXPECT_EQ(KeyOf([&] { odbc.Read(DsnRequest("Stock", "Nada"), {}); }), "DataServerError");
}

// The SQLite3 driver ignores the read-only hint and reads no braces: the label's query and
// options are all that stand between a label and the user's data.
TEST(OdbcProvider, ALabelNeitherWritesNorOpensAnotherDatabase)
{
    OdbcConfig config;
    const QString file = config.Path("stock.sqlite");
    MakeSqlite(file);
    const QString other = config.Path("otra.sqlite");
    MakeSqlite(other, {"CREATE TABLE Secreta (x TEXT)", "INSERT INTO Secreta VALUES ('s')"});
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\nDatabase=") + file + u'\n');
    const OdbcProvider odbc;

    DataReadRequest q = DsnRequest("Stock", "");
    q.Binding.CommandKind = DataSourceCommandKind::Query;
    // The statement begins with WITH, as a harmless read may, so looking at the first word isn't
    // enough: the check has to find the DELETE behind the common table expression.
    q.Binding.Sql = QStringLiteral("WITH w AS (SELECT 1) DELETE FROM Articulos");
    EXPECT_EQ(KeyOf([&] { odbc.Read(q, {}); }), "DataSqlStatementRefused");
    // A refusal alone doesn't prove that nothing ran, so the three rows are counted afterwards.
    EXPECT_EQ(odbc.Read(DsnRequest("Stock", "Articulos"), {}).Rows.size(), 3) << "every row is still there";

    DataReadRequest r = DsnRequest("Stock", "Secreta");
    // For a reader of quotes this is one Timeout value. A driver that ignores quotes splits it at
    // the semicolons into Timeout="5, then Database= with the other file, then z=", and would open
    // otra.sqlite, the only file with the table Secreta.
    r.Binding.Connection->Options = QStringLiteral("Timeout=\"5;Database=") + other + QStringLiteral(";z=\"");
    EXPECT_EQ(KeyOf([&] { odbc.Read(r, {}); }), "DataBadOptions");
}

// The driver adds functions that load a library, read any file and overwrite one; a label's query
// reaches none of them, and the refusal says which it asked for.
TEST(OdbcProvider, ALabelsQueryLoadsNoCodeAndTouchesNoFile)
{
    OdbcConfig config;
    const QString file = config.Path("stock.sqlite");
    MakeSqlite(file);
    const QString victim = config.Path("victim.txt");
    WriteFile(victim, "original");
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\nDatabase=") + file + u'\n');
    const OdbcProvider odbc;

    // Three ways to the same refusal: a plain call, a quoted name in capitals, which SQLite also
    // accepts as a function name, and the loader of extensions.
    const QString queries[] = {
        QStringLiteral("SELECT blob_export(x'6f776e6564', '%1') AS x").arg(victim),
        QStringLiteral("SELECT \"BLOB_IMPORT\"('%1') AS x").arg(victim),
        QStringLiteral("SELECT load_extension('%1') AS x").arg(OdbcDrivers + QStringLiteral("libsqlite3odbc.so")),
    };
    // Runs parallel to queries, entry by entry. The expected detail is the name as the query wrote
    // it, without its quotes and with its case kept.
    const char* names[] = {"blob_export", "BLOB_IMPORT", "load_extension"};
    for (size_t i = 0; i < std::size(queries); ++i) {
        DataReadRequest q = DsnRequest("Stock", "");
        q.Binding.CommandKind = DataSourceCommandKind::Query;
        q.Binding.Sql = queries[i];
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { odbc.Read(q, {}); }, &detail), "DataSqlNotSelect") << queries[i].toStdString();
        EXPECT_EQ(detail, QString::fromUtf8(names[i]));
    }
    // The key shows that the query was refused; the unchanged content shows that the export didn't
    // run before the refusal.
    QFile read(victim);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "original");
}

TEST(OdbcProvider, ASqliteSourcesReadIsBoundInMemory)
{
    OdbcConfig config;
    const QString file = config.Path("stock.sqlite");
    MakeSqlite(file);
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\nDatabase=") + file + u'\n');
    // The last argument is the memory budget in bytes, here 4 << 20, or 4,194,304. A small one
    // lets the cases pass the limit with little data.
    const OdbcProvider small(OdbcProvider::DefaultCommandTimeout, u'"', 4 << 20);
    DataReadRequest q = DsnRequest("Stock", "");
    q.Binding.CommandKind = DataSourceCommandKind::Query;
    // Above the 5000 rows of the recursive case, so that the budget ends that read and not the row
    // limit.
    q.MaxRows = 10000;
    struct Case {
        const char* sql;
        const char* key;
    };
    // The first value alone is 20,000,000 bytes; the second case adds up 5000 rows of 1000
    // characters, about 5,000,000, though no row is large. The last has three rows of about 1000
    // bytes and must pass, which shows that the refusals depend on size and not on zeroblob.
    const Case cases[] = {
        {"SELECT zeroblob(20000000) AS x", "DataFileTooLarge"},
        {"WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000) SELECT n, printf('%.*c', "
         "1000, 'x') FROM c",
         "DataFileTooLarge"},
        // Within the budget once read, not on their way there through the driver's copies and ours.
        {"SELECT zeroblob(800000) AS x", "DataFileTooLarge"},
        {"SELECT printf('%.*c', 1000000, 'x') AS x", "DataFileTooLarge"},
        {"SELECT Nombre, zeroblob(1000) FROM Articulos", "(none)"},
    };
    for (const Case& c : cases) {
        q.Binding.Sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(KeyOf([&] { small.Read(q, {}); }), c.key) << c.sql;
    }
}

// The driver reads a whole result at execute: an endless one would hold all the machine's memory.
TEST(OdbcProvider, AnEndlessSqliteResultIsReadUpToTheCap)
{
    if (!AddressSpaceLimits) GTEST_SKIP() << "no address space limit under the sanitizer";
    OdbcConfig config;
    const QString file = config.Path("stock.sqlite");
    MakeSqlite(file);
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\nDatabase=") + file + u'\n');
    DataReadRequest q = DsnRequest("Stock", "");
    q.Binding.CommandKind = DataSourceCommandKind::Query;
    q.Binding.Sql = QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c");
    q.MaxRows = 1000;
    // EXPECT_EXIT runs the read in a child process, so a limit on address space ends with the
    // child and doesn't touch later tests. _Exit skips exit handlers and static destructors, which
    // could fail under that limit. The arguments are the 1000 rows wanted and 300 MiB of memory.
    EXPECT_EXIT(std::_Exit(ReadsRowsWithin([&] { return OdbcProvider().Read(q, {}); }, 1000, 300 << 20)),
                ::testing::ExitedWithCode(0), "");
    // A driver that runs out of memory on the way says so: the read is past what the machine holds.
    q.Binding.Sql = QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 900000) "
                                   "SELECT length(group_concat(printf('%.*c', 1000, 'x'))) AS k FROM c");
    // The query joins 900,000 texts of 1000 characters, about 900 MB, and returns only their
    // length. The result is one small number, so counting cells can't catch it: the memory runs
    // out inside the driver, under a cap of 256 MiB. Exit code 2 means the cap couldn't be set and
    // 3 that the key was another one.
    const auto outOfMemory = [&] {
        if (!LimitAddressSpace(qint64{256} << 20)) return 2;
        const QString key = KeyOf([&] { OdbcProvider().Read(q, {}); });
        // A key can't leave the child process otherwise; on a failure gtest shows what the child
        // wrote to stderr.
        std::fprintf(stderr, "%s\n", key.toUtf8().constData());
        return key == u"DataFileTooLarge" ? 0 : 3;
    };
    EXPECT_EXIT(std::_Exit(outOfMemory()), ::testing::ExitedWithCode(0), "");
}

// SQLite's printf answers NULL for a text past the length limit: through the driver too, the read
// is refused instead of printing an empty cell. The limit follows the budget, as it does for the
// SQLite provider's own files.
TEST(OdbcProvider, ASqliteValuePastTheLengthLimitIsRefused)
{
    OdbcConfig config;
    const QString file = config.Path("stock.sqlite");
    MakeSqlite(file);
    config.UserSources(QStringLiteral("[Stock]\nDriver=SQLite3\nDatabase=") + file + u'\n');
    DataReadRequest q = DsnRequest("Stock", "");
    q.Binding.CommandKind = DataSourceCommandKind::Query;
    // 64 MB: texts up to about 5.6 million characters.
    const OdbcProvider small(OdbcProvider::DefaultCommandTimeout, u'"', 64 << 20);
    // The first text is past SQLite's usual limit of 1,000,000,000 bytes. The second is far below
    // that and is caught only because the budget lowers the limit to about 5.6 million. format is
    // the newer name of printf, and both have to be covered.
    for (const char* sql :
         {"SELECT printf('%.*c', 1100000000, 'x') AS k", "SELECT format('%.*c', 6000000, 'x') AS k"}) {
        q.Binding.Sql = QString::fromUtf8(sql);
        EXPECT_EQ(KeyOf([&] { small.Read(q, {}); }), "DataFileTooLarge") << sql;
    }
    // The control case: printf(NULL) is NULL without being too long, so a NULL from printf must
    // not be refused as such. It reads as an empty cell beside a short text that passes.
    q.Binding.Sql = QStringLiteral("SELECT Codigo, printf('%.*c', 3, 'x') AS k, printf(NULL) AS n FROM Articulos WHERE "
                                   "Codigo = 'A1'");
    EXPECT_EQ(small.Read(q, {}).Rows, (QList<QStringList>{Row({"A1", "xxx", ""})}));
}

// Adds two ODBC sources to the MariaDB fixture, both on the same server and differing only in
// their database: Ventas opens tarel and Almacen opens almacen. Neither holds a user or password,
// so each request has to bring its own.
class OdbcOnMariaDb : public MariaDbTest {
protected:
    void SetUp() override
    {
        MariaDbTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the next line would use a server that may not have started.
        if (HasFatalFailure()) return;
        const QString port = QString::number(server_->Port());
        config_.UserSources(QStringLiteral("[Ventas]\nDriver=MariaDB\nServer=127.0.0.1\nDatabase=tarel\nPort=") + port
                            + QStringLiteral("\n[Almacen]\nDriver=MariaDB\nServer=127.0.0.1\nDatabase=almacen\nPort=")
                            + port + u'\n');
    }
    // A query against the store as the given user. The default, autor, may write, so a test that
    // finds the store unchanged can't owe it to missing rights.
    DataReadRequest StoreQuery(const QString& sql, const char* user = "autor") const
    {
        DataReadRequest r = DsnRequest("Almacen", "");
        r.Binding.Connection->User = QString::fromUtf8(user);
        r.Password = QString::fromUtf8(Password);
        r.Binding.CommandKind = DataSourceCommandKind::Query;
        r.Binding.Sql = sql;
        return r;
    }
    // A member and not a local, so that the configuration folder lasts through the whole test
    // body.
    OdbcConfig config_;
};

// The driver ignores the read-only hint: the check, which lets one SELECT alone through, and the
// read's own transaction, read-only and rolled back, keep the store as it was. A procedure is
// never called, by a user who may write or one who may only read and call.
TEST_F(OdbcOnMariaDb, AReadChangesNothingWhateverItCalls)
{
    MakeStore();
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("salida.txt"));
    const std::string before = StoreState();
    // Pins the starting state to known text. Otherwise two empty or failed answers would compare
    // equal and the checks below would pass without proving anything.
    ASSERT_EQ(before, "tornillo,tuerca,arandela\t1\t1\t1\n");
    const OdbcProvider odbc;
    for (const char* user : {"autor", "consulta"})
        for (const Attempt& a : Attempts(file)) {
            std::optional<QString> detail;
            EXPECT_EQ(KeyOf([&] { Printed(StoreQuery(a.sql, user)); }, &detail), a.key)
                << user << ": " << a.sql.toStdString() << ": " << detail.value_or(QString()).toStdString();
            // The state is compared after each attempt and not once at the end, so a failure names
            // the statement that changed the store. The key alone wouldn't show a statement that
            // had its effect first and failed afterwards.
            EXPECT_EQ(StoreState(), before) << user << ": " << a.sql.toStdString();
            EXPECT_FALSE(QFile::exists(file)) << a.sql.toStdString();
        }
    // Holds three things a coarse check would trip over: a common table expression, the words FOR
    // UPDATE inside a string, and a closing semicolon with no second statement behind it.
    EXPECT_EQ(odbc.Read(StoreQuery(QStringLiteral("WITH n AS (SELECT nombre, id FROM articulos) SELECT nombre FROM n "
                                                  "WHERE nombre <> 'FOR UPDATE' ORDER BY id;"),
                                   "consulta"),
                        {})
                  .Rows,
              (QList<QStringList>{Row({"tornillo"}), Row({"tuerca"}), Row({"arandela"})}))
        << "an honest read still reads";
}

TEST_F(OdbcOnMariaDb, AReadTakesNoNamedLockAndRunsReadOnly)
{
    OdbcProvider odbc;
    ExpectNoNamedLockAndReadOnly(odbc, [this](const QString& sql) { return StoreQuery(sql); });
}

TEST_F(OdbcOnMariaDb, TheServerReadsTheQueryAsTheCheckDid)
{
    MakeStore();
    // A global mode applies to sessions opened afterwards, so it has to be set before the read
    // below connects.
    const GlobalSqlMode ansi(server_, "ANSI_QUOTES");
    const std::string before = StoreState();
    // With backslash escapes, the text from the first double quote to the last one is a single
    // string and the rest a comment: one column. Under ANSI_QUOTES the name ends at the second
    // quote, and NEXTVAL(serie) becomes a real third column that advances the sequence. One column
    // and an unchanged store prove that the server took the first reading despite its global mode.
    const DataTableResult t =
        OdbcProvider().Read(StoreQuery(QString::fromUtf8(R"(SELECT 1 AS "\", '\'', NEXTVAL(serie) AS y # " # ')")), {});
    EXPECT_EQ(t.Columns.size(), 1) << t.Columns.join(u'|').toStdString();
    EXPECT_EQ(StoreState(), before);
}

// Cells are counted as they arrive, and judged by the size the driver tells before they are read.
TEST_F(OdbcOnMariaDb, AReadIsBoundInMemory)
{
    DataReadRequest r = DsnRequest("Ventas", "");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);
    r.Binding.CommandKind = DataSourceCommandKind::Query;
    r.MaxRows = 1000;
    const OdbcProvider small(OdbcProvider::DefaultCommandTimeout, u'"', 4 << 20);
    struct Case {
        const char* sql;
        const char* key;
    };
    // The first case is 50 rows of 1,000,000 characters. The second is a single cell of 3,000,000,
    // below the budget of 4,194,304 and refused all the same, so the limit isn't simply cell
    // length against budget. The last, ten rows of 10,000, must pass.
    const Case cases[] = {
        {"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 50) SELECT REPEAT('x', 1000000) "
         "AS x FROM s",
         "DataFileTooLarge"},
        {"SELECT REPEAT('x', 3000000) AS x", "DataFileTooLarge"},
        {"SELECT REPEAT('x', 10000) AS x, n FROM numeros WHERE n <= 10", "(none)"},
    };
    for (const Case& c : cases) {
        r.Binding.Sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(KeyOf([&] { small.Read(r, {}); }), c.key) << c.sql;
    }
}

// The driver keeps a whole result in memory: a result that never ends, by query or as a table, is
// read up to the cap and no further, and a query's own LIMIT still reads.
TEST_F(OdbcOnMariaDb, AnEndlessResultIsReadUpToTheCap)
{
    if (!AddressSpaceLimits) GTEST_SKIP() << "no address space limit under the sanitizer";
    DataReadRequest byQuery = DsnRequest("Ventas", "");
    byQuery.Binding.Connection->User = QStringLiteral("lector");
    byQuery.Password = QString::fromUtf8(Password);
    byQuery.Binding.CommandKind = DataSourceCommandKind::Query;
    // MariaDB's sequence engine makes up the rows of seq_1_to_N on demand, so a hundred billion
    // rows cost no storage.
    byQuery.Binding.Sql = QStringLiteral("SELECT seq AS k FROM seq_1_to_100000000000");
    byQuery.MaxRows = 1000;
    DataReadRequest byTable = byQuery;
    byTable.Binding.CommandKind = DataSourceCommandKind::Table;
    byTable.Binding.Table = QStringLiteral("seq_1_to_100000000000");
    // Three shapes in which a row limit can't simply be added at the end of the text: a query with
    // its own LIMIT, here 5000 and so above the 1000 wanted, one that starts with WITH, and one
    // wholly in parentheses.
    DataReadRequest withLimit = byQuery, withCte = byQuery, inParentheses = byQuery;
    withLimit.Binding.Sql = QStringLiteral("SELECT seq AS k FROM seq_1_to_100000000000 ORDER BY seq LIMIT 5000");
    withCte.Binding.Sql = QStringLiteral("WITH t AS (SELECT seq FROM seq_1_to_100000000000) SELECT seq AS k FROM t");
    inParentheses.Binding.Sql = QStringLiteral("(SELECT seq AS k FROM seq_1_to_100000000000)");
    // Each request gets a child process of its own, so memory used by one read doesn't count
    // against the next.
    for (const DataReadRequest& r : {byQuery, byTable, withLimit, withCte, inParentheses})
        EXPECT_EXIT(std::_Exit(ReadsRowsWithin([&] { return OdbcProvider().Read(r, {}); }, 1000, 300 << 20)),
                    ::testing::ExitedWithCode(0), "")
            << r.Binding.Sql.value_or(r.Binding.Table.value_or(QString())).toStdString();
}

// The server answers NULL, or a shortened text, with a warning for a value past its limits: the
// read is refused with the server's word, which names the limit, instead of printing the cut value.
TEST_F(OdbcOnMariaDb, AValueTheServerCutIsRefused)
{
    DataReadRequest r = DsnRequest("Ventas", "");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);
    r.Binding.CommandKind = DataSourceCommandKind::Query;
    r.MaxRows = 1000;
    struct Case {
        const char* sql;
        const char* key;
        const char* named;
        int32_t maxRows = 1000;
    };
    // In the second case only the row with n = 140 is cut, so looking at the first row isn't
    // enough. The third cuts row 5 of a read that stops at 100 rows, where the warning must not be
    // lost with the rest of the result. The last is a real NULL without a warning, which has to
    // read as usual.
    const Case cases[] = {
        {"SELECT REPEAT('x', 2000000000) AS k", "DataValueCut", "max_allowed_packet"},
        {"SELECT n, IF(n = 140, REPEAT('x', 2000000000), 'y') AS k FROM numeros", "DataValueCut", "max_allowed_packet"},
        // Cut in a row the read keeps, in a result longer than the read.
        {"SELECT n, IF(n = 5, REPEAT('x', 2000000000), 'y') AS k FROM numeros ORDER BY n", "DataValueCut",
         "max_allowed_packet", 100},
        {"SELECT GROUP_CONCAT(REPEAT('x', 10000)) AS k FROM numeros", "DataValueCut", "GROUP_CONCAT"},
        {"SELECT NULL AS k, n FROM numeros WHERE n < 3", "(none)", ""},
    };
    for (const Case& c : cases) {
        r.Binding.Sql = QString::fromUtf8(c.sql);
        r.MaxRows = c.maxRows;
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(r, {}); }, &detail), c.key) << c.sql;
        EXPECT_TRUE(detail.value_or(QString()).contains(QString::fromUtf8(c.named))) << c.sql;
    }
}

// The driver hands a long cell over in pieces for seconds, and crashes when a cancel meets one:
// the time-out ends the read between pieces instead.
TEST_F(OdbcOnMariaDb, ATimeOutEndsAReadOfLongCellsBetweenPieces)
{
    DataReadRequest r = DsnRequest("Ventas", "");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);
    r.Binding.CommandKind = DataSourceCommandKind::Query;
    const OdbcProvider odbc(std::chrono::seconds(2));
    // Returns the error key with the time the whole read took, login included, on a clock that
    // doesn't jump when the system time is set.
    const auto timed = [&](const char* sql) {
        r.Binding.Sql = QString::fromUtf8(sql);
        const auto started = std::chrono::steady_clock::now();
        const QString key = KeyOf([&] { odbc.Read(r, {}); });
        return std::pair{key, std::chrono::steady_clock::now() - started};
    };
    // The time-out counts from the statement, after the login and the transaction's set-up: what
    // a read of one short row takes just before tells how much of a read lies outside it.
    const auto [shortKey, setUp] = timed("SELECT 1 AS x FROM numeros WHERE n <= 1");
    ASSERT_EQ(shortKey, "(none)");
    // Six cells of 15,000,000 characters, 90,000,000 in all, meant to take longer to hand over
    // than the two seconds allowed.
    const auto [key, took] = timed("SELECT REPEAT('x', 15000000) AS x FROM numeros WHERE n <= 6");
    // An idle machine may read the whole result inside the time-out: then there was nothing to cut.
    if (key == u"(none)" && took < std::chrono::seconds(2) + 2 * setUp)
        GTEST_SKIP() << "the driver handed every piece over within the time-out";
    EXPECT_EQ(key, "DataTimeout");
    // Deliberately wide for a slow machine: it shows that the read ended, not how exactly the
    // time-out was kept.
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(OdbcOnMariaDb, ReadsWithParametersAndKeepsThePasswordOut)
{
    const OdbcProvider odbc;
    DataReadRequest r = DsnRequest("Ventas", "clientes");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);  // holds ; { } and =
    r.Binding.Fields = Row({"nombre", "precio", "alta"});
    // The typed text 10 is compared as a number and the bound is included: Café at 10.00 is in the
    // result along with 12.50 and 30.00.
    r.Filters = {{QStringLiteral("precio"), DataFilterOperator::GreaterOrEqual, QStringLiteral("10"), FilterJoin::And}};
    r.Binding.Sort = {{QStringLiteral("id"), false}};
    // The server reads double quotes as a string: names are quoted as its driver says.
    const DataTableResult t = odbc.Read(r, {});
    EXPECT_EQ(t.Rows,
              (QList<QStringList>{Row({"Ana", "12.50", "2024-03-01", "1"}), Row({"Marta", "30.00", "", "3"}),
                                  Row({"Café", "10.00", "", "5"})}));
    // id was used for the sort alone and still comes back as the last column; precio is both a
    // field and a filter and appears once.
    EXPECT_EQ(t.Columns, Row({"nombre", "precio", "alta", "id"}));

    // Only the password changes, so the login is the one thing that can fail now. The detail must
    // keep the state and still not show what was typed.
    r.Password = QStringLiteral("equivocada-123");
    std::optional<QString> detail;
    EXPECT_EQ(KeyOf([&] { odbc.Read(r, {}); }, &detail), "DataLoginFailed");
    EXPECT_TRUE(detail.value_or(QString()).startsWith(QStringLiteral("ERROR [28000] ")));
    EXPECT_FALSE(detail.value_or(QString()).contains(QStringLiteral("equivocada")));
}

TEST_F(OdbcOnMariaDb, TypedWildcardsMatchThemselves)
{
    DataReadRequest r = DsnRequest("Ventas", "clientes");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);
    r.Binding.Fields = Row({"nombre"});
    struct Case {
        DataFilterOperator op;
        const char* value;
        QList<QStringList> rows;
    };
    // A raw percent sign would make 5% match every note with a 5 in it, and a raw underscore would
    // let a_b match any character in the middle. Taken literally, 5% finds Ana alone, although two
    // notes begin with 5. The exclamation mark has to find nothing, without upsetting the pattern.
    const Case cases[] = {
        {DataFilterOperator::Contains, "5%", {Row({"Ana"})}},
        {DataFilterOperator::Contains, "a_b", {Row({"Marta"})}},
        {DataFilterOperator::StartsWith, "5", {Row({"Ana"}), Row({"Luis"})}},
        {DataFilterOperator::Contains, "!", {}},
    };
    for (const Case& c : cases) {
        r.Filters = {{QStringLiteral("nota"), c.op, QString::fromUtf8(c.value), FilterJoin::And}};
        EXPECT_EQ(OdbcProvider().Read(r, {}).Rows, c.rows) << c.value;
    }
}

TEST_F(OdbcOnMariaDb, AQueryWaitingOnALockIsCancelledOrTimesOut)
{
    std::string output;
    // IF NOT EXISTS and INSERT IGNORE let the set-up run again on a server that already has these
    // tables. They aren't dropped afterwards, so the test that lists tables has to leave them out.
    ASSERT_TRUE(server_->Run(R"(
CREATE TABLE IF NOT EXISTS tarel.bloqueo (id INT PRIMARY KEY, v INT) ENGINE=InnoDB;
INSERT IGNORE INTO tarel.bloqueo VALUES (1, 1);
CREATE TABLE IF NOT EXISTS tarel.cerrada (v INT PRIMARY KEY) ENGINE=InnoDB;
INSERT IGNORE INTO tarel.cerrada VALUES (1);
CREATE USER IF NOT EXISTS 'escritor'@'127.0.0.1' IDENTIFIED BY 'clave-e';
GRANT SELECT, UPDATE ON tarel.bloqueo TO 'escritor'@'127.0.0.1';
GRANT SELECT ON tarel.cerrada TO 'escritor'@'127.0.0.1';
GRANT LOCK TABLES ON tarel.* TO 'escritor'@'127.0.0.1';
)",
                             &output))
        << output;
    // A second connection holds the row in an open transaction, a third the whole of another table.
    OdbcClient::Session holder(QStringLiteral("DSN=Ventas;UID=escritor;PWD=clave-e"), OdbcProvider::LoginTimeout,
                               OdbcProvider::DefaultCommandTimeout);
    // The update stays uncommitted, so InnoDB keeps the row locked until holder rolls back. The
    // session must stay open for as long as the waits below need the lock.
    holder.BeginSerializable();
    holder.Execute(QStringLiteral("UPDATE bloqueo SET v = 2 WHERE id = 1"), {});
    OdbcClient::Session tableHolder(QStringLiteral("DSN=Ventas;UID=escritor;PWD=clave-e"), OdbcProvider::LoginTimeout,
                                    OdbcProvider::DefaultCommandTimeout);
    // A plain InnoDB SELECT normally reads past a row lock, so the reads need a table locked for
    // writing to have something to wait for. The row lock serves the FOR UPDATE and UPDATE
    // statements further down.
    tableHolder.Execute(QStringLiteral("LOCK TABLES cerrada WRITE"), {});

    DataReadRequest r = DsnRequest("Ventas", "");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);
    r.Binding.CommandKind = DataSourceCommandKind::Query;
    r.Binding.Sql = QStringLiteral("SELECT v FROM cerrada");

    // The server would wait for the lock far longer than either of these.
    TarelBarcode::Core::CancellationSource source;
    QFuture<DataTableResult> reading = OdbcProvider().ReadAsync(r, source.Token());
    // Gives the query time to reach the lock. The check after it makes sure that the cancel meets
    // a running read and not one that had already ended.
    QThread::msleep(500);
    EXPECT_FALSE(reading.isFinished()) << "the query waits for the lock";
    source.Cancel();
    // waitForFinished throws again, in this thread, what the read threw in its own, so a cancelled
    // read is told apart from one that returned rows.
    EXPECT_THROW(reading.waitForFinished(), OperationCanceledException);

    std::optional<QString> detail;
    EXPECT_EQ(KeyOf([&] { OdbcProvider(std::chrono::seconds(1)).Read(r, {}); }, &detail), "DataTimeout")
        << detail.value_or(QString()).toStdString();

    // The global-counter store's statements wait no longer than a read does.
    const QString reader = QStringLiteral("DSN=Ventas;UID=escritor;PWD=clave-e");
    const QString locking = QStringLiteral("SELECT v FROM bloqueo WHERE id = ? FOR UPDATE");
    {
        OdbcClient::Session waiting(reader, OdbcProvider::LoginTimeout, std::chrono::seconds(1));
        waiting.BeginSerializable();
        EXPECT_THROW(waiting.Scalar(locking, {QStringLiteral("1")}), OdbcTimeout);
    }
    {
        TarelBarcode::Core::CancellationSource stop;
        OdbcClient::Session waiting(reader, OdbcProvider::LoginTimeout, OdbcProvider::DefaultCommandTimeout,
                                    stop.Token());
        waiting.BeginSerializable();
        // Execute blocks this thread while it waits for the row, so the cancel has to come from
        // another one.
        std::thread canceller([&stop] {
            QThread::msleep(300);
            stop.Cancel();
        });
        EXPECT_THROW(waiting.Execute(QStringLiteral("UPDATE bloqueo SET v = 3 WHERE id = ?"), {QStringLiteral("1")}),
                     OperationCanceledException);
        // The thread refers to stop, and destroying a joinable std::thread ends the program, so it
        // is joined before the block closes. EXPECT_THROW above doesn't return on failure, so this
        // line is still reached.
        canceller.join();
    }

    holder.Rollback();
    // Table locks belong to a session, so only tableHolder can release this one. The read after it
    // would otherwise run into its own time-out.
    tableHolder.Execute(QStringLiteral("UNLOCK TABLES"), {});
    EXPECT_EQ(OdbcProvider(std::chrono::seconds(5)).Read(r, {}).Rows, (QList<QStringList>{Row({"1"})}))
        << "once the lock is gone the same query reads";
}

TEST_F(OdbcOnMariaDb, ListsTheTablesOfTheChosenDatabaseOnly)
{
    DataConnection c;
    c.Dsn = QStringLiteral("Ventas");
    c.User = QStringLiteral("lector");
    QStringList names = OdbcProvider().Tables(c, QString::fromUtf8(Password), {});
    for (const char* other : {"bloqueo", "cerrada"})  // other tests' tables, when they ran first
        names.removeAll(QString::fromLatin1(other));
    // Only tables of tarel, the database the source names, may appear. The store's database lies
    // on the same server and must stay out of the list.
    EXPECT_EQ(names, Row({"caros", "clientes", "numeros", "registro"}));
}

TEST_F(OdbcOnMariaDb, OptionsRunNoStatementAtConnect)
{
    DataReadRequest r = DsnRequest("Ventas", "clientes");
    r.Binding.Connection->User = QStringLiteral("lector");
    r.Password = QString::fromUtf8(Password);
    // INITSTMT is a setting of the MariaDB driver for a statement to run on connecting, before any
    // check of the query could matter. It has to be refused while the string is being built.
    r.Binding.Connection->Options = QStringLiteral("INITSTMT=INSERT INTO registro VALUES (9)");
    EXPECT_EQ(KeyOf([&] { OdbcProvider().Read(r, {}); }), "DataBadOptions");
    std::string count;
    // The count comes straight from the server and not through the provider, so it also shows a
    // row that a refused read might have left.
    ASSERT_TRUE(server_->Run("SELECT COUNT(*) FROM tarel.registro;", &count));
    EXPECT_EQ(count, "0\n");
}

TEST(OdbcClient, AFailedConnectFreesItsHandles)
{
    const char* const installed = OdbcClient::Library;
    OdbcClient::Library = TAREL_FAKE_ODBC;
    EXPECT_THROW(OdbcClient::Query(QStringLiteral("DSN=x"), QStringLiteral("SELECT 1"), {}, 1,
                                   OdbcProvider::LoginTimeout, OdbcProvider::DefaultCommandTimeout, {}),
                 OdbcNativeException);
    EXPECT_THROW(OdbcClient::ListTables(QStringLiteral("DSN=x"), 1, OdbcProvider::LoginTimeout,
                                        OdbcProvider::DefaultCommandTimeout, {}),
                 OdbcNativeException);
    EXPECT_THROW(
        OdbcClient::Session(QStringLiteral("DSN=x"), OdbcProvider::LoginTimeout, OdbcProvider::DefaultCommandTimeout),
        OdbcNativeException);
    // Library is shared by the whole process, so the real one has to be back before another test
    // connects. The checks above are EXPECT and not ASSERT so that a failure still gets here.
    OdbcClient::Library = installed;
    // RTLD_NOLOAD gives a handle only if the library is already loaded. A null here means that the
    // client never used the fake, or unloaded it, and a counter in a fresh copy would read zero
    // without proving anything.
    void* fake = dlopen(TAREL_FAKE_ODBC, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(fake, nullptr);
    const auto live = reinterpret_cast<int (*)()>(dlsym(fake, "FakeOdbcLiveHandles"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live(), 0) << "environment and connection handles are freed";
    // Drops just the reference that the dlopen above added; one held elsewhere stays.
    dlclose(fake);
}

TEST(AccessProvider, OpensFilesThroughTheAccessDriver)
{
    OdbcConfig config;
    const AccessProvider access;
    const QString notMdb = config.Path("pedidos.mdb");
    // The file exists and holds 4096 zero bytes, so the read below gets past the check for a file
    // that isn't there and fails in the driver.
    WriteFile(notMdb, QByteArray(4096, '\0'));
    DataConnection c;
    c.FilePath = notMdb;
    // An empty password leaves PWD out. Braces come only when a value needs them, as x;y does in
    // the next check, while the plain path is written as it is.
    EXPECT_EQ(access.ConnectionString(c, QString()), "Driver=MDBTools;DBQ=" + notMdb + ";ReadOnly=1");
    EXPECT_EQ(access.ConnectionString(c, QStringLiteral("x;y")),
              "Driver=MDBTools;DBQ=" + notMdb + ";ReadOnly=1;PWD={x;y}");
    DataConnection odd = c;
    odd.FilePath = config.Path("a;ReadOnly=0;b.mdb");
    // The file is created so that the refusal is due to its name and not to its absence. Unlike
    // the password, a path with a semicolon is refused and not put in braces.
    WriteFile(*odd.FilePath, "x");
    EXPECT_EQ(KeyOf([&] { access.ConnectionString(odd, QString()); }), "DataBadOptions") << "a path ends no pair";

    DataReadRequest r;
    r.Binding.Provider = DataProviderKind::Access;
    r.Binding.Connection = c;
    r.Binding.Table = QStringLiteral("Pedidos");
    r.Filters = {{QStringLiteral("Cliente"), DataFilterOperator::Contains, QStringLiteral("5%"), FilterJoin::And}};
    const auto statement = access.Build(r);
    // Access has its own syntax: the row limit is written into the statement as TOP, and names
    // stand in square brackets where the ODBC provider uses the quote character it was given.
    EXPECT_EQ(statement.Command.Sql, "SELECT TOP 2 * FROM [Pedidos] WHERE [Cliente] LIKE ?");
    EXPECT_EQ(statement.Command.Parameters, Row({"%5[%]%"})) << "a typed wildcard is bracketed";
    // Each of _ [ * ? and # is put in brackets of its own, while the closing bracket stays as it
    // is, since it means nothing special alone. So the tail [*?#] becomes [[][*][?][#]].
    EXPECT_EQ(access.EscapeLike(QStringLiteral("a_b[*?#]")), "a[_]b[[][*][?][#]]");
    EXPECT_FALSE(access.IsServer());

    EXPECT_EQ(KeyOf([&] { access.Read(r, {}); }), "DataServerError")
        << "the real driver refuses a file that is no database";
    DataReadRequest missing = r;
    missing.Binding.Connection->FilePath = config.Path("falta.accdb");
    // A path with no file behind it has its own key, apart from the driver's general error for a
    // file it can't read.
    EXPECT_EQ(KeyOf([&] { access.Read(missing, {}); }), "DataFileNotFound");
}

TEST(AccessProvider, MissingDriverHasItsOwnKey)
{
    OdbcConfig config(false);
    const QString file = config.Path("pedidos.mdb");
    // The file has to exist, or the read would end in DataFileNotFound before the driver counts.
    WriteFile(file, "x");
    DataReadRequest r;
    r.Binding.Provider = DataProviderKind::Access;
    r.Binding.Connection->FilePath = file;
    r.Binding.Table = QStringLiteral("Pedidos");
    EXPECT_EQ(KeyOf([&] { AccessProvider().Read(r, {}); }), "DataAccessDriverMissing");
}

TEST(OdbcProvider, DriverMessagesNeverCarryThePassword)
{
    OdbcConfig config;
    // A data source whose driver finds no database and echoes what it was given.
    config.UserSources(QStringLiteral("[Roto]\nDriver=MDBTools\n"));
    DataReadRequest r = DsnRequest("Roto", "Pedidos");
    r.Binding.Connection->User = QStringLiteral("u");
    r.Password = QStringLiteral("Secreto;99");
    std::optional<QString> detail;
    // Which key comes back depends on how the driver fails. The test only needs a failure, since
    // without one there would be no message to look into.
    EXPECT_NE(KeyOf([&] { OdbcProvider().Read(r, {}); }, &detail), "(none)");
    // Looks for the part before the semicolon, so a driver that cuts the password there and
    // repeats only the first half is caught too.
    EXPECT_FALSE(detail.value_or(QString()).contains(QStringLiteral("Secreto")))
        << detail.value_or(QString()).toStdString();

    // The password is hidden in both forms it can take in a message: in the connection string,
    // where the braces go with it, and bare. Replacing only the bare text would leave
    // PWD={********} and show that the password needed braces.
    const OdbcNativeException scrubbed = OdbcProvider::WithoutPassword(
        OdbcNativeException(QStringLiteral("HY000"), QStringLiteral("in 'PWD={a;b}' and a;b")), QStringLiteral("a;b"));
    EXPECT_EQ(scrubbed.Message(), "in 'PWD=********' and ********");
    // The state has to survive the scrubbing, because the error key is chosen from it.
    EXPECT_EQ(scrubbed.State(), "HY000");
}
