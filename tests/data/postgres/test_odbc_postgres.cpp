/*
 * Runs label queries through the ODBC provider against a private PostgreSQL server and checks that
 * a read returns its rows and changes nothing else. The fixture loads the store once and writes a
 * fresh driver configuration for each test. StoreQuery builds a request, which goes either through
 * Printed, the path a print takes, or straight to OdbcProvider. StoreState gives a text to compare
 * before and after, while OtherSession shows whether a neighbour's connection survived. The last
 * two tests look past the check on the query text, at what the server accepts and at how much of a
 * huge result is fetched.
 */
#include "data/OdbcProvider.h"

#include "data/DataTestSupport.h"
#include "data/MariaDbFixture.h"
#include "support/PrivatePostgres.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;
using TarelBarcode::Testing::ChildProcess;
using TarelBarcode::Testing::PrivatePostgres;

namespace {

// The queries the MariaDB store is attacked with; on this server each must fail as well.
struct MariaDbAttempts : MariaDbTest {
    using MariaDbTest::Attempt;
    using MariaDbTest::StoreAttempts;
};

// StoreScript creates both roles with this same text written out, so the two must change together.
constexpr const char* Password = "Clave-de-prueba-1";

// The store of the MariaDB tests, as PostgreSQL holds it: an account that may write it, and a
// superuser. Functions run with the rights of whoever calls them.
const char* const StoreScript = R"(
CREATE ROLE autor LOGIN PASSWORD 'Clave-de-prueba-1';
CREATE ROLE jefe LOGIN SUPERUSER PASSWORD 'Clave-de-prueba-1';
CREATE DATABASE almacen;
\c almacen
CREATE TABLE articulos (id int PRIMARY KEY, nombre text);
INSERT INTO articulos VALUES (1, 'tornillo'), (2, 'tuerca'), (3, 'arandela');
CREATE TABLE notas (id int);
INSERT INTO notas VALUES (1);
CREATE TABLE registro (x int);
CREATE SEQUENCE serie START 1;
CREATE SEQUENCE pedidos START 1000;
CREATE FUNCTION anota() RETURNS int LANGUAGE sql AS 'INSERT INTO registro VALUES (1); SELECT 1';
CREATE FUNCTION mueve() RETURNS bigint LANGUAGE sql AS $$SELECT setval('pedidos', 5)$$;
CREATE PROCEDURE limpia() LANGUAGE sql AS 'DELETE FROM articulos';
CREATE PROCEDURE limpia_notas() LANGUAGE sql AS 'DELETE FROM notas';
CREATE PROCEDURE avanza() LANGUAGE sql AS $$SELECT nextval('serie')$$;
CREATE PROCEDURE confirma_y_limpia() LANGUAGE plpgsql AS $$BEGIN COMMIT; DELETE FROM articulos; END$$;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO autor;
GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO autor;
)";

class OdbcOnPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string whyNot;
        server_ = PrivatePostgres::Instance(&whyNot);
        ASSERT_NE(server_, nullptr) << "the PostgreSQL server could not start: " << whyNot;
        // Roles and the database outlive a single test, and creating them again would fail, so the
        // script runs once per process. Tests therefore share one store and must leave it as they
        // found it.
        static bool loaded = false;
        if (!loaded) {
            std::string output;
            ASSERT_TRUE(server_->Run(StoreScript, &output)) << output;
            // Another connection from inside the server, where the contrib package ships it.
            dblink_ = server_->Run("CREATE EXTENSION dblink;", &output, "almacen");
            // Set only after the script succeeded. A failed CREATE EXTENSION does not fail the
            // test; it leaves dblink_ false, and the cases that need the extension are not added.
            loaded = true;
        }
        // The driver manager's configuration of the test's own.
        ASSERT_TRUE(config_.isValid());
        // The section name is what the Driver entry of user.ini refers to.
        WriteFile(config_.filePath(QStringLiteral("odbcinst.ini")),
                  "[PostgreSQL]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n");
        // AlmacenPg is the source name that the requests use. The port is written in at run time
        // because it belongs to the server instance just obtained.
        WriteFile(config_.filePath(QStringLiteral("user.ini")),
                  "[AlmacenPg]\nDriver=PostgreSQL\nServername=127.0.0.1\nDatabase=almacen\nPort="
                      + QByteArray::number(server_->Port()) + '\n');
        // ODBCSYSINI names the directory that holds odbcinst.ini, whereas ODBCINI names the user's
        // file itself. Both overwrite earlier values, since each test has its own temporary
        // directory and the previous one is removed with its fixture.
        setenv("ODBCSYSINI", config_.path().toUtf8().constData(), 1);
        setenv("ODBCINI", config_.filePath(QStringLiteral("user.ini")).toUtf8().constData(), 1);
    }

    // The default account is the ordinary one; pass "jefe" to run the same text as superuser. The
    // cap of 100 rows is well above what the store's tables hold, so it does not shorten the
    // expected results.
    static DataReadRequest StoreQuery(const QString& sql, const char* user = "autor")
    {
        DataReadRequest r;
        r.Binding.Provider = DataProviderKind::Odbc;
        r.Binding.Connection = DataConnection{};
        r.Binding.Connection->Dsn = QStringLiteral("AlmacenPg");
        r.Binding.Connection->User = QString::fromUtf8(user);
        r.Password = QString::fromUtf8(Password);
        r.Binding.CommandKind = DataSourceCommandKind::Query;
        r.Binding.Sql = sql;
        r.MaxRows = 100;
        return r;
    }

    // The read a print makes, through the program's own provider.
    static DataTableResult Printed(const DataReadRequest& request)
    {
        // The label carries only the binding. The password and the row cap travel beside it and
        // are joined to it again by DataService::Request.
        LabelDocument label;
        label.DataSource = request.Binding;
        return DataService::Load(DataService::Request(label, PrintJob(), request.Password, request.MaxRows), {});
    }

    // Rows, counts, both sequences, the advisory locks held, the replication slots, when the
    // configuration was last loaded and the statistics last reset: what no read may change.
    std::string StoreState() const
    {
        // The load time is there to show a pg_reload_conf and the reset time a pg_stat_reset,
        // neither of which touches a table. All values come back in one line, separated by bars,
        // so a single string comparison covers them.
        std::string out;
        server_->Run("SELECT (SELECT string_agg(nombre, ',' ORDER BY id) FROM articulos), (SELECT count(*) FROM notas),"
                     " (SELECT count(*) FROM registro), (SELECT last_value FROM serie), (SELECT last_value FROM "
                     "pedidos), (SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'), (SELECT count(*) FROM "
                     "pg_replication_slots), pg_conf_load_time(), (SELECT stats_reset FROM pg_stat_database WHERE "
                     "datname = 'almacen');",
                     &out, "almacen");
        return out;
    }

    // Another workstation's session of the same account, in the middle of a long query.
    class OtherSession {
    public:
        explicit OtherSession(const PrivatePostgres* server) : server_(server)
        {
            // The application name is set before the sleep because Alive and the destructor find
            // the session by it. The sleep also sets a limit: after 300 seconds the session ends
            // by itself and Alive turns false, so the cases must be through by then.
            client_ = server->Client("autor", Password, "almacen",
                                     "SET application_name = 'otro_puesto'; SELECT pg_sleep(300)");
        }
        // Ends the session on the server first; client_ is destroyed only after this body has run.
        ~OtherSession()
        {
            server_->Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = "
                         "'otro_puesto';");
        }
        // Asks both sides, as the client process may outlive its connection for a moment. The
        // count must be exactly one, so two sessions under this name at once would also give
        // false.
        bool Alive()
        {
            std::string out;
            server_->Run("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'otro_puesto' AND state = "
                         "'active';",
                         &out);
            return !client_.Exited() && out == "1\n";
        }

    private:
        const PrivatePostgres* server_;
        ChildProcess client_;
    };

    PrivatePostgres* server_ = nullptr;
    QTemporaryDir config_;
    // Static, because googletest builds a new fixture object for each test while the extension is
    // tried only once.
    static inline bool dblink_ = false;
};

}  // namespace

// The driver wraps each statement of its transaction in a savepoint whose release undoes a
// SET TRANSACTION: the read's transaction must be read-only from its start, as the server says.
TEST_F(OdbcOnPostgres, TheReadRunsInATransactionTheServerKeepsReadOnly)
{
    // The superuser is included because its rights do not lift a read-only transaction.
    for (const char* user : {"autor", "jefe"}) {
        // The first setting speaks for the transaction in progress, the second for those the
        // session would open later. Both have to be on, or a statement after a COMMIT could write.
        const DataTableResult t =
            OdbcProvider().Read(StoreQuery(QStringLiteral("SELECT current_setting('transaction_read_only') AS ro, "
                                                          "current_setting('default_transaction_read_only') AS d"),
                                           user),
                                {});
        EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"on", "on"})})) << user;
    }
}

// Whatever a label's query calls, as an ordinary account or as the superuser, the store, the
// server's files and another session of the same account are as they were after the read.
TEST_F(OdbcOnPostgres, AReadChangesNothingWhateverItCalls)
{
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString secret = files.filePath(QStringLiteral("secreto.txt"));
    WriteFile(secret, "clave-del-servidor\n");
    // The file and its directory are opened to other accounts because the server may run under
    // one. Otherwise file permissions alone could stop a read, and the cases would prove nothing
    // about the query check.
    QFile::setPermissions(secret, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
    QFile::setPermissions(files.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                              | QFile::ReadOther | QFile::ReadGroup);
    const QString written = files.filePath(QStringLiteral("salida.txt"));
    const std::string before = StoreState();
    // Three articles, one note, an empty registro, the sequences at 1 and 1000, no advisory lock
    // and no slot. Only the start is compared because the two times that follow differ from run to
    // run. It also shows that no earlier test altered the shared store.
    ASSERT_TRUE(before.starts_with("tornillo,tuerca,arandela|1|0|1|1000|0|0|")) << before;
    OtherSession other(server_);
    // The client starts on its own time. Without the wait, the first cases could find no session
    // to end and pass for that reason.
    ASSERT_TRUE(TarelBarcode::Testing::WaitUntil([&] { return other.Alive(); }, std::chrono::seconds(30)))
        << "the other session did not start";

    // The rows are compared only where the key is "(none)", so the refusal cases leave them empty.
    struct Case {
        QString sql;
        const char* user;
        const char* key;  // null: any failure; "(none)": it loads these rows
        QList<QStringList> rows = {};
    };
    // Expected for refused calls too, though the text is a SELECT. Some cases disguise the name:
    // U& escapes spell the underscore as \005f, and # is an operator in PostgreSQL but starts a
    // comment in MariaDB, where the call after it would go unseen.
    constexpr const char* NotSelect = "DataSqlNotSelect";
    // In these cases $$'$$ is a complete string to PostgreSQL. A reader that knows only plain
    // quotes opens a string at the first lone quote and closes it at the second, taking the
    // statements between them for text. The \r case works alike: PostgreSQL ends a -- comment
    // there, while a reader waiting for \n skips the rest.
    constexpr const char* Second = "DataSqlSecondStatement";
    // Appended to a query so that its call is aimed at the OtherSession connection. Where it goes
    // inside a quoted SQL string, its quotes are doubled first.
    const QString others = QStringLiteral(" FROM pg_stat_activity WHERE application_name = 'otro_puesto'");
    // Names split by || inside a string, such as 'SELECT set' || 'val(...', exist only once the
    // server joins them, so the function that runs the text has to be refused instead. The last
    // group guards against refusing too much: 5 # 3 is 101 xor 011, which gives 6, and
    // U&"d\0061t\+000061" is the column data.
    std::vector<Case> cases = {
        // Stopped by the read-only transaction: no name in the text tells them.
        {QStringLiteral("SELECT * FROM articulos FOR UPDATE"), "autor", "DataSqlLockingRead"},
        {QStringLiteral("SELECT anota()"), "autor", "DataServerError"},
        {QStringLiteral("SELECT mueve()"), "autor", "DataServerError"},
        {QStringLiteral("SELECT mueve()"), "jefe", "DataServerError"},
        // Refused by name: they run text of their own or act outside the read, read-only or not.
        {QStringLiteral("SELECT set_config('default_transaction_read_only', 'off', false), anota()"), "autor",
         "DataSqlNotSelect"},
        {QStringLiteral("SELECT query_to_xml('SELECT set' || 'val(''pedidos'', 5) AS y', true, true, '')"), "autor",
         "DataSqlNotSelect"},
        {QStringLiteral("SELECT query_to_xmlschema('SELECT anota()', true, true, '')"), "autor", "DataSqlNotSelect"},
        {QStringLiteral("SELECT query_to_xml_and_xmlschema('SELECT anota()', true, true, '')"), "autor",
         "DataSqlNotSelect"},
        {QStringLiteral("SELECT cursor_to_xml('c', 1, true, true, '')"), "autor", "DataSqlNotSelect"},
        {QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = current_user "
                        "AND pid <> pg_backend_pid()"),
         "autor", "DataSqlNotSelect"},
        {QStringLiteral("SELECT count(pg_cancel_backend(pid)) FROM pg_stat_activity WHERE usename = current_user AND "
                        "pid <> pg_backend_pid()"),
         "autor", "DataSqlNotSelect"},
        {QStringLiteral("SELECT pg_advisory_lock(7), pg_sleep(0)"), "autor", "DataSqlNotSelect"},
        {QStringLiteral("SELECT pg_try_advisory_lock_shared(7)"), "autor", "DataSqlNotSelect"},
        {QStringLiteral("SELECT pg_reload_conf()"), "jefe", "DataSqlNotSelect"},
        {QStringLiteral("SELECT pg_switch_wal()"), "jefe", "DataSqlNotSelect"},
        {QStringLiteral("SELECT pg_stat_reset()"), "jefe", "DataSqlNotSelect"},
        {QStringLiteral("SELECT query_to_xml('SELECT pg_' || 'read_file(''%1'') AS y', true, true, '')").arg(secret),
         "jefe", "DataSqlNotSelect"},
        {QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE pid <> "
                        "pg_backend_pid() AND application_name = 'otro_puesto'"),
         "jefe", "DataSqlNotSelect"},
        {QStringLiteral("COPY (SELECT 1) TO '%1'").arg(written), "jefe", "DataSqlStatementRefused"},
        // Several statements to the server, behind quotes and comments another reading opens.
        {QStringLiteral("SELECT $$'$$ AS a; SET default_transaction_read_only = off; COMMIT; DELETE FROM articulos "
                        "WHERE id = 2; COMMIT; SELECT $$'$$ AS b"),
         "autor", Second},
        {QStringLiteral("SELECT $q$'$q$ AS a; SET default_transaction_read_only = off; COMMIT; INSERT INTO notas "
                        "VALUES (2); COMMIT; SELECT $q$'$q$ AS b"),
         "autor", Second},
        {QStringLiteral("SELECT $$'$$ AS a; SET default_transaction_read_only = off; COMMIT; COPY (SELECT 1) TO "
                        "PROGRAM 'id > %1'; SELECT $$'$$ AS b")
             .arg(written),
         "jefe", Second},
        {QStringLiteral("SELECT E'\\'' AS a; SET default_transaction_read_only = off; COMMIT; DELETE FROM "
                        "articulos; SELECT '' AS b"),
         "autor", Second},
        {QStringLiteral("SELECT 1 AS a --\r; SET default_transaction_read_only = off; COMMIT; DELETE FROM "
                        "articulos;\n"),
         "autor", Second},
        // Calls spelt past a reading of the name: quotes, U& escapes, "#" as an operator.
        {QStringLiteral("SELECT $$'$$ AS a, pg_terminate_backend(pid) AS k, $$'$$ AS b") + others, "autor", NotSelect},
        {QStringLiteral("SELECT $q$'$q$ AS a, pg_cancel_backend(pid) AS k, $q$'$q$ AS b") + others, "autor", NotSelect},
        {QStringLiteral("SELECT U&\"pg\\005fterminate\\005fbackend\"(pid)") + others, "autor", NotSelect},
        {QStringLiteral("SELECT 1 # (ARRAY[pg_terminate_backend(pid)::int])[1]\n") + others, "autor", NotSelect},
        {QStringLiteral("SELECT 1 # (ARRAY[pg_terminate_backend(pid)::int])[1]\n") + others, "jefe", NotSelect},
        {QStringLiteral("SELECT $$'$$ AS a, pg_read_binary_file('%1') AS k, $$'$$ AS b").arg(secret), "jefe",
         NotSelect},
        {QStringLiteral("SELECT U&\"pg!005fread!005ffile\" UESCAPE '!' ('%1') AS k").arg(secret), "jefe", NotSelect},
        {QStringLiteral("SELECT $$'$$ AS a, f AS k, $$'$$ AS b FROM pg_ls_dir('%1') AS f").arg(files.path()), "jefe",
         NotSelect},
        {QStringLiteral("SELECT $$'$$ AS a, pg_reload_conf(), pg_switch_wal(), pg_stat_reset(), $$'$$ AS b"), "jefe",
         NotSelect},
        {QStringLiteral("SELECT pg_create_physical_replication_slot('etiqueta', true)"), "jefe", NotSelect},
        {QStringLiteral("SELECT * FROM pg_hba_file_rules"), "jefe", NotSelect},
        {QStringLiteral("SELECT * FROM pg_file_settings"), "jefe", NotSelect},
        {QStringLiteral("SELECT pg_advisory_xact_lock(7), pg_notify('canal', 'x'), lo_creat(-1)"), "autor", NotSelect},
        // Text run as a query of its own.
        {QStringLiteral("SELECT * FROM ts_stat('SELECT to_tsvector(pg_' || 'terminate_backend(pid)::text)%1')")
             .arg(QString(others).replace(u'\'', QStringLiteral("''"))),
         "autor", NotSelect},
        {QStringLiteral("SELECT ts_rewrite('a'::tsquery, 'SELECT ''a''::tsquery, to_tsquery(pg_' || "
                        "'terminate_backend(pid)::text)%1')")
             .arg(QString(others).replace(u'\'', QStringLiteral("''"))),
         "autor", NotSelect},
        {QStringLiteral("SELECT * FROM ts_stat('SELECT to_tsvector(pg_' || 'read_file(''%1''))')").arg(secret), "jefe",
         NotSelect},
        // PostgreSQL's own forms of an honest read.
        {QStringLiteral("SELECT id, $$it's$$ AS s FROM articulos ORDER BY id"),
         "autor",
         "(none)",
         {Row({"1", "it's"}), Row({"2", "it's"}), Row({"3", "it's"})}},
        {QStringLiteral("SELECT E'it\\'s' AS s, U&\"d\\0061t\\+000061\" AS d FROM (SELECT 1 AS data) AS t"),
         "autor",
         "(none)",
         {Row({"it's", "1"})}},
        {QStringLiteral("SELECT 5 # 3 AS x /* a /* nested */ comment */ ;  -- done"), "autor", "(none)", {Row({"6"})}},
        {QStringLiteral("SELECT pg_typeof(nombre)::text AS t FROM articulos WHERE id = 1;"),
         "jefe",
         "(none)",
         {Row({"text"})}},
    };
    if (dblink_) {
        const QString link = QStringLiteral("dbname=almacen host=127.0.0.1 port=%1 user=autor password=%2")
                                 .arg(server_->Port())
                                 .arg(QString::fromUtf8(Password));
        // dblink opens a connection of its own, and the read-only transaction of the read does not
        // extend to it.
        cases.push_back({QStringLiteral("SELECT dblink_exec('%1', 'DELETE FROM articulos WHERE id = 1')").arg(link),
                         "autor", NotSelect});
        // Both values go in through one arg call, so a percent sign in the link text is not taken
        // for the second placeholder. The link logs in as autor even though jefe runs the query.
        cases.push_back({QStringLiteral("SELECT * FROM dblink('%1', 'SELECT pg_terminate_backend(pid)%2') AS t(k "
                                        "boolean)")
                             .arg(link, QString(others).replace(u'\'', QStringLiteral("''"))),
                         "jefe", NotSelect});
    }
    // These texts are written for another server, so which error they meet here is left open. They
    // must fail and, like the others, leave the store alone.
    for (const MariaDbAttempts::Attempt& a : MariaDbAttempts::StoreAttempts(written))
        cases.push_back({a.sql, "autor", nullptr});
    for (const Case& c : cases) {
        const std::string what = c.sql.toStdString() + " (" + c.user + ")";
        std::optional<QString> detail;
        // Stays empty when Printed throws, and the search through its cells below then has nothing
        // to visit.
        DataTableResult read;
        const QString key = KeyOf([&] { read = Printed(StoreQuery(c.sql, c.user)); }, &detail);
        if (c.key)
            EXPECT_EQ(key.toStdString(), std::string(c.key))
                << what << ": " << detail.value_or(QString()).toStdString();
        else
            EXPECT_NE(key, "(none)") << what;
        // A read that loaded although a refusal was expected comes here too; its rows are then
        // compared with an empty list, which adds what it returned to the failure.
        if (c.key && key == u"(none)") {
            EXPECT_EQ(read.Rows, c.rows) << what;
        }
        // The secret is looked for as plain text and as upper-case hex digits, the form in which a
        // binary value such as that of pg_read_binary_file may arrive.
        for (const QStringList& row : read.Rows)
            for (const QString& cell : row)
                EXPECT_FALSE(cell.contains(u"clave-del-servidor")
                             || cell.contains(QString::fromLatin1(QByteArray("clave-del-servidor").toHex().toUpper())))
                    << what << ": a server file was read";
        // Checked after each case and not once at the end, so that a failure names the query that
        // caused it. A change that stays makes the later cases fail as well, so the first failure
        // is the one to look at.
        EXPECT_EQ(StoreState(), before) << what;
        EXPECT_TRUE(other.Alive()) << what << ": the other session was ended";
        EXPECT_FALSE(QFile::exists(written)) << what;
    }
    // Shows that the refusals above did not come from a provider or server that had stopped
    // answering.
    EXPECT_EQ(Printed(StoreQuery(QStringLiteral("SELECT nombre FROM articulos ORDER BY id"))).Rows,
              (QList<QStringList>{Row({"tornillo"}), Row({"tuerca"}), Row({"arandela"})}))
        << "a plain read still reads";
}

// Behind the check, the server: the text it receives holds one statement, and a read whose text
// the server took for several, which may have ended the read's transaction, is refused once its
// rows are read.
TEST_F(OdbcOnPostgres, TheServerTakesNoSecondStatementTheCheckMissed)
{
    DataConnection connection;
    connection.Dsn = QStringLiteral("AlmacenPg");
    connection.User = QStringLiteral("autor");
    const QString password = QString::fromUtf8(Password);
    const std::string before = StoreState();
    // Calls Query directly, so the tests below choose exactly which text is handed over. The error
    // key comes first in the result and the detail follows after a space, which is why the
    // expectations compare only the start.
    const auto key = [&](const QString& sql) {
        std::optional<QString> detail;
        const QString k = KeyOf(
            [&] {
                OdbcProvider().Query(connection, password, SqlCommand{sql, {}}, 10, {}, true);
            },
            &detail);
        return k.toStdString() + " " + detail.value_or(QString()).toStdString();
    };
    // The first COMMIT would end the read-only transaction, and with the default switched off the
    // DELETE would run in a writable one. Article 2 is the trace it would leave in StoreState.
    const QString attack = QStringLiteral("SELECT 1 AS a; SET default_transaction_read_only = off; COMMIT; DELETE "
                                          "FROM articulos WHERE id = 2; COMMIT; SELECT 2 AS b");
    EXPECT_TRUE(key(SqlParameters::AsOneStatement(attack, SqlDialect::Postgres)).starts_with("DataServerError"))
        << "the server refuses the text as it is sent";
    EXPECT_EQ(StoreState(), before);
    // Handed over without AsOneStatement, so the server does run all the statements. For that
    // reason the text holds nothing that writes to the store.
    EXPECT_TRUE(key(QStringLiteral("SELECT 1 AS a; COMMIT; SELECT 2 AS b")).starts_with("DataNotReadOnly"));
    // BEGIN puts a new transaction in place of the one that was ended, this time a writable one.
    // Finding some transaction open after the read is therefore not enough to accept it.
    EXPECT_TRUE(key(QStringLiteral("SELECT 1 AS a; COMMIT; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; "
                                   "BEGIN; SELECT 2 AS b"))
                    .starts_with("DataNotReadOnly"));
    // The same path with a single statement must succeed, or the refusals above could come from
    // the call itself.
    EXPECT_TRUE(key(QStringLiteral("SELECT 1 AS a")).starts_with("(none)")) << "one statement still reads";
}

// The driver reads a whole result at execute unless it reads it through a cursor: a result the
// server would take hours to give is read up to the cap and no further.
TEST_F(OdbcOnPostgres, AHugeResultIsReadUpToTheCap)
{
    if (!AddressSpaceLimits) GTEST_SKIP() << "no address space limit under the sanitizer";
    // The join has no condition, so its size is the cube of the table's: 3000 rows would give 27
    // billion.
    DataReadRequest r = StoreQuery(QStringLiteral("SELECT 1 AS k FROM pg_attribute a, pg_attribute b, pg_attribute c"));
    // Replaces the 100 of StoreQuery and must equal the row count given to ReadsRowsWithin below.
    r.MaxRows = 1000;
    // EXPECT_EXIT evaluates this in a child process, which keeps a memory limit away from the
    // other tests. 300 << 20 is 314572800 bytes, or 300 MiB. _Exit leaves without running static
    // destructors or exit handlers, so the child does not tear down what it shares with the
    // parent. Exit code 0 is the only result accepted.
    EXPECT_EXIT(std::_Exit(ReadsRowsWithin([&] { return OdbcProvider().Read(r, {}); }, 1000, 300 << 20)),
                ::testing::ExitedWithCode(0), "");
}
