#include "data/DataService.h"
#include "data/MySqlProvider.h"

#include "DataTestSupport.h"
#include "MariaDbFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

class MySqlSource : public MariaDbTest {
protected:
    DataReadRequest Request(const char* table, int32_t maxRows = 100) const
    {
        DataReadRequest r;
        r.Binding.Provider = DataProviderKind::MySql;
        r.Binding.Connection = Connection();
        r.Binding.Table = QString::fromUtf8(table);
        r.Password = QString::fromUtf8(Password);
        r.MaxRows = maxRows;
        return r;
    }
    DataReadRequest Query(const char* sql, int32_t maxRows = 100) const
    {
        DataReadRequest r = Request("", maxRows);
        r.Binding.CommandKind = DataSourceCommandKind::Query;
        r.Binding.Sql = QString::fromUtf8(sql);
        return r;
    }
    DataReadRequest StoreQuery(const QString& sql, const char* user = "autor") const
    {
        DataReadRequest r = Query("");
        r.Binding.Connection = StoreConnection(user);
        r.Binding.Sql = sql;
        return r;
    }
    MySqlProvider mySql_;
};

}  // namespace

TEST_F(MySqlSource, ReadsTablesWithFiltersSortsAndLimits)
{
    DataReadRequest r = Request("clientes", 1);
    r.Binding.Fields = Row({"nombre", "precio"});
    r.Binding.Sort = {{QStringLiteral("precio"), true}};
    r.Filters = {{QStringLiteral("nombre"), DataFilterOperator::StartsWith, QStringLiteral("Ma"), FilterJoin::And},
                 {QStringLiteral("precio"), DataFilterOperator::Greater, QStringLiteral("1"), FilterJoin::And},
                 {QStringLiteral("id"), DataFilterOperator::Equals, QStringLiteral("1"), FilterJoin::Or}};
    DataTableResult t = mySql_.ReadAsync(r).result();
    EXPECT_EQ(t.Columns, Row({"nombre", "precio"}));
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Marta", "30.00"})}));
    EXPECT_TRUE(t.Truncated);
    EXPECT_TRUE(t.Filtered);
    r.MaxRows = 2;
    t = mySql_.Read(r, {});
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Marta", "30.00"}), Row({"Ana", "12.50"})}));
    EXPECT_FALSE(t.Truncated);

    t = mySql_.Read(Request("clientes"), {});
    ASSERT_EQ(t.Rows.size(), 5);
    EXPECT_EQ(t.Columns, Row({"id", "nombre", "precio", "alta", "dia", "activo", "nota", "foto", "peso"}));
    EXPECT_EQ(t.Rows[0], Row({"1", "Ana", "12.50", "2024-03-01", "2024-03-01", "1", "5% menos", "01AB", "0.1"}));
    EXPECT_EQ(t.Rows[1], Row({"2", "Luis", "8.00", "2024-03-01 14:05:00", "", "0", "50 menos", "", "2.5"}));
    EXPECT_EQ(t.Rows[4][1], "Café");

    // A pushed LIKE gives the rows the in-memory filter gives.
    for (const char* value : {"5%", "a_b", "\\"}) {
        DataReadRequest like = Request("clientes");
        like.Filters = {
            {QStringLiteral("nota"), DataFilterOperator::Contains, QString::fromUtf8(value), FilterJoin::And}};
        EXPECT_EQ(mySql_.Read(like, {}).Rows,
                  DataService::Apply(mySql_.Read(Request("clientes"), {}), like.Filters, {}, 100).Rows)
            << value;
    }
}

TEST_F(MySqlSource, UserQueriesOnlyRead)
{
    DataReadRequest r = Query("SELECT nombre FROM clientes WHERE id >= {desde} AND nombre <> '{x}' ORDER BY id");
    r.Parameters = {{QStringLiteral("Desde"), QStringLiteral("4")}};
    DataTableResult t = mySql_.Read(r, {});
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Mario"}), Row({"Café"})}));
    EXPECT_FALSE(t.Filtered);

    // The server reads "#" comments and backslash escapes: what they hold is no placeholder.
    DataReadRequest escaped = Query("SELECT nombre FROM clientes WHERE nota <> 'a\\'{a}\\'' # {b}\n AND id = {id}");
    escaped.Parameters = {{QStringLiteral("id"), QStringLiteral("3")}};
    EXPECT_EQ(mySql_.Read(escaped, {}).Rows, (QList<QStringList>{Row({"Marta"})}));

    t = mySql_.Read(Query("SELECT n FROM numeros"), {});
    EXPECT_EQ(t.Rows.size(), 100);
    EXPECT_TRUE(t.Truncated);

    // The user may write to the log table, but never through a label's query.
    EXPECT_EQ(KeyOf([&] { mySql_.Read(Query("SELECT anota()"), {}); }), "DataServerError");
    EXPECT_EQ(KeyOf([&] { mySql_.Read(Query("SELECT 1; INSERT INTO registro VALUES (2)"), {}); }),
              "DataSqlSecondStatement");
    std::string count;
    ASSERT_TRUE(server_->Run("SELECT COUNT(*) FROM tarel.registro;", &count));
    EXPECT_EQ(count, "0\n");
}

TEST_F(MySqlSource, ListsTablesOfTheDatabaseOrOfEverySchema)
{
    EXPECT_EQ(mySql_.GetTablesAsync(Connection(), QString::fromUtf8(Password)).result(),
              Row({"caros", "clientes", "numeros", "registro"}));
    EXPECT_EQ(mySql_.Tables(Connection(nullptr), QString::fromUtf8(Password), {}),
              Row({"otra.cosas", "tarel.caros", "tarel.clientes", "tarel.numeros", "tarel.registro"}));
}

TEST_F(MySqlSource, RealFailuresGiveTheirKeysWithoutThePassword)
{
    DataReadRequest badPassword = Request("clientes");
    badPassword.Password = QStringLiteral("equivocada-123");
    DataReadRequest noDatabase = Request("clientes");
    noDatabase.Binding.Connection->Database = QStringLiteral("nada");
    DataReadRequest noColumn = Request("clientes");
    noColumn.Binding.Fields = Row({"apellido"});
    DataReadRequest closedPort = Request("clientes");
    closedPort.Binding.Connection->Port = TarelBarcode::Testing::FreeLoopbackPort();
    DataReadRequest noServer = Request("clientes");
    noServer.Binding.Connection->Server = QStringLiteral(" ");
    DataReadRequest redirect = Request("clientes");
    redirect.Binding.Connection->Options = QStringLiteral("Server=evil.example;Connection Timeout=5");
    DataReadRequest unknownOption = Request("clientes");
    unknownOption.Binding.Connection->Options = QStringLiteral("Frobnicate=1");
    DataReadRequest passwordOption = Request("clientes");
    passwordOption.Binding.Connection->Options = QStringLiteral("Connection Timeout=5; Password=other");
    DataReadRequest fine = Request("clientes");
    fine.Binding.Connection->Options = QStringLiteral("Connection Timeout=5");

    struct Case {
        const char* name;
        DataReadRequest request;
        const char* key;
    };
    const Case cases[] = {
        {"wrong password", badPassword, "DataLoginFailed"},
        {"unknown database", noDatabase, "DataDatabaseNotFound"},
        {"unknown column", noColumn, "DataColumnNotFound"},
        {"unknown table", Request("proveedores"), "DataTableNotFound"},
        {"closed port", closedPort, "DataServerUnreachable"},
        {"no server", noServer, "DataServerMissing"},
        {"options may not move the connection", redirect, "DataBadOptions"},
        {"an option the client does not know", unknownOption, "DataBadOptions"},
        {"a password never comes from the options", passwordOption, "DataBadOptions"},
    };
    for (const Case& c : cases) {
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { mySql_.Read(c.request, {}); }, &detail), c.key) << c.name;
        const QString text = detail.value_or(QString());
        EXPECT_FALSE(text.contains(QStringLiteral("equivocada")) || text.contains(QString::fromUtf8(Password)))
            << c.name << ": " << text.toStdString();
    }
    EXPECT_EQ(KeyOf([&] { mySql_.Read(fine, {}); }), "(none)");
}

// A server that drops the connection as soon as it is made is lost, not slow.
TEST(MySqlProvider, AServerThatDropsTheConnectionIsALostConnection)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread server([listener] {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        // The client waits for the greeting by then: a reset during its connect would be a
        // refused connection, not a lost one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const linger reset{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(fd);
    });
    DataReadRequest r;
    r.Binding.Provider = DataProviderKind::MySql;
    r.Binding.Connection = DataConnection();
    r.Binding.Connection->Server = QStringLiteral("127.0.0.1");
    r.Binding.Connection->Port = ntohs(address.sin_port);
    r.Binding.Connection->Database = QStringLiteral("etiquetas");
    r.Binding.Connection->User = QStringLiteral("ana");
    r.Binding.Table = QStringLiteral("clientes");
    std::optional<QString> detail;
    EXPECT_EQ(KeyOf([&] { MySqlProvider().Read(r, {}); }, &detail), "DataConnectionLost")
        << detail.value_or(QString()).toStdString();
    server.join();
    close(listener);
}

// Whatever a label's query calls, the store is as it was after the read: the check refuses every
// statement but one SELECT and what it can name, and the server refuses the rest in the read's
// read-only session and transaction. A procedure is never called, by a user who may write or one
// who may only read and call.
TEST_F(MySqlSource, AReadChangesNothingWhateverItCalls)
{
    MakeStore();
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("salida.txt"));
    const std::string before = StoreState();
    ASSERT_EQ(before, "tornillo,tuerca,arandela\t1\t1\t1\n");
    for (const char* user : {"autor", "consulta"})
        for (const Attempt& a : Attempts(file)) {
            std::optional<QString> detail;
            EXPECT_EQ(KeyOf([&] { Printed(StoreQuery(a.sql, user)); }, &detail), a.key)
                << user << ": " << a.sql.toStdString() << ": " << detail.value_or(QString()).toStdString();
            EXPECT_EQ(StoreState(), before) << user << ": " << a.sql.toStdString();
            EXPECT_FALSE(QFile::exists(file)) << a.sql.toStdString();
        }
    EXPECT_EQ(mySql_
                  .Read(StoreQuery(QStringLiteral("(SELECT nombre FROM articulos WHERE id = 1) UNION (SELECT 'CALL "
                                                  "confirma(); FOR UPDATE');"),
                                   "consulta"),
                        {})
                  .Rows,
              (QList<QStringList>{Row({"tornillo"}), Row({"CALL confirma(); FOR UPDATE"})}))
        << "an honest read still reads";
}

TEST_F(MySqlSource, AReadTakesNoNamedLockAndRunsReadOnly)
{
    ExpectNoNamedLockAndReadOnly(mySql_, [this](const QString& sql) { return StoreQuery(sql); });
}

// A server whose mode reads double quotes as names would see code where the check saw a string.
TEST_F(MySqlSource, TheServerReadsTheQueryAsTheCheckDid)
{
    MakeStore();
    const GlobalSqlMode ansi(server_, "ANSI_QUOTES");
    const std::string before = StoreState();
    const DataTableResult t =
        mySql_.Read(StoreQuery(QString::fromUtf8(R"(SELECT 1 AS "\", '\'', NEXTVAL(serie) AS y # " # ')")), {});
    EXPECT_EQ(t.Columns.size(), 1) << t.Columns.join(u'|').toStdString();
    EXPECT_EQ(StoreState(), before);
}

// Rows and cells count against the budget as they arrive, and a read past it stops there.
TEST_F(MySqlSource, AReadHoldsNoMoreThanTheMemoryBudget)
{
    const MySqlProvider small(4 << 20);
    struct Case {
        const char* sql;
        const char* key;
    };
    const Case cases[] = {
        {"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 50) SELECT REPEAT('x', 1000000) "
         "AS x FROM s",
         "DataFileTooLarge"},
        {"SELECT REPEAT('x', 3000000) AS x", "DataFileTooLarge"},
        {"SELECT REPEAT('x', 10000) AS x, n FROM numeros WHERE n <= 10", "(none)"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyOf([&] { small.Read(Query(c.sql, 1000), {}); }), c.key) << c.sql;
    EXPECT_EQ(small.Read(Request("clientes"), {}).Rows.size(), 5) << "the next read is a read like any other";
}

// The server answers NULL, or a shortened text, with a warning for a value past its limits: the
// read is refused with the server's word, which names the limit, instead of printing the cut value.
TEST_F(MySqlSource, AValueTheServerCutIsRefused)
{
    struct Case {
        const char* sql;
        const char* key;
        const char* named;
        int32_t maxRows = 1000;
    };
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
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { mySql_.Read(Query(c.sql, c.maxRows), {}); }, &detail), c.key) << c.sql;
        EXPECT_TRUE(detail.value_or(QString()).contains(QString::fromUtf8(c.named))) << c.sql;
    }
}

// A label's options may shorten the program's time-out, never lengthen it.
TEST_F(MySqlSource, ALabelMayShortenTheTimeOutButNotLengthenIt)
{
    const MySqlProvider quick(FileProviders::DefaultMemoryBudget(), std::chrono::seconds(1));
    DataReadRequest r = Query("SELECT SLEEP(5) AS s");
    r.Binding.Connection->Options = QStringLiteral("DefaultCommandTimeout=99999999");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(KeyOf([&] { quick.Read(r, {}); }), "DataTimeout");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    r.Binding.Connection->Options = QStringLiteral("DefaultCommandTimeout=soon");
    EXPECT_EQ(KeyOf([&] { quick.Read(r, {}); }), "DataBadOptions");
}

// A text or blob longer than the first piece the client fetches is read on from where that piece
// ended: every cell comes back as it was written, whatever its length or its bytes per character.
TEST_F(MySqlSource, LongTextsAndBlobsReadBackWhole)
{
    // Characters of one, two, three and four bytes in a sequence that never repeats at a power of
    // two, so a piece read from the wrong offset changes the text.
    const auto text = [](int length, bool multiByte) {
        static const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        static const QList<QString> mixed{
            QStringLiteral("a"), QStringLiteral("ñ"), QStringLiteral("€"), QString::fromUcs4(U"\U0001D11E"),
            QStringLiteral("z"), QStringLiteral("é"), QStringLiteral("7")};
        QString s;
        for (int i = 0; i < length; ++i) {
            const int k = i * 7 + i / 37;
            if (multiByte)
                s += mixed[k % mixed.size()];
            else
                s += ascii[k % ascii.size()];
        }
        return s;
    };
    const auto blob = [](int length) {
        QByteArray b(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) b[i] = char((i * 31 + i / 251) & 0xff);
        return b;
    };
    struct Case {
        const char* name;
        int length;
        bool multiByte;
    };
    const Case cases[] = {
        {"one short of the first piece", 255, false},
        {"the first piece exactly", 256, false},
        {"one past the first piece", 257, false},
        {"ten thousand", 10000, false},
        {"a million", 1000000, false},
        {"multi-byte, one short", 255, true},
        {"multi-byte, one past", 257, true},
        {"multi-byte, ten thousand", 10000, true},
        {"multi-byte, a million", 1000000, true},
    };
    std::string sql = "SET NAMES utf8mb4;\nDROP TABLE IF EXISTS tarel.largos;\n"
                      "CREATE TABLE tarel.largos (id INT PRIMARY KEY, texto LONGTEXT CHARACTER SET utf8mb4, "
                      "datos LONGBLOB);\n";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        sql += "INSERT INTO tarel.largos VALUES (" + std::to_string(i) + ", '"
            + text(c.length, c.multiByte).toStdString() + "', x'" + blob(c.length).toHex().toStdString() + "');\n";
    }
    std::string output;
    ASSERT_TRUE(server_->Run(sql, &output)) << output;
    // The database is shared with tests that list its tables.
    const auto drop = [this] { server_->Run("DROP TABLE IF EXISTS tarel.largos;"); };
    const struct AtEnd {
        const decltype(drop)& run;
        ~AtEnd() { run(); }
    } dropAtEnd{drop};

    const DataTableResult t = mySql_.Read(Query("SELECT id, texto, datos FROM largos ORDER BY id"), {});
    ASSERT_EQ(t.Rows.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_TRUE(t.Rows[qsizetype(i)][1] == text(c.length, c.multiByte)) << c.name << ": the text differs";
        EXPECT_TRUE(t.Rows[qsizetype(i)][2] == QString::fromLatin1(blob(c.length).toHex().toUpper()))
            << c.name << ": the blob differs";
    }
}
