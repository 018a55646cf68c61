// A label's own SQL query, checked as the providers check it, against SQLite's own reading of the
// same text: a query the check lets through must prepare, where it prepares at all, as one
// statement that SQLite marks read-only, that calls none of the functions drivers and servers
// add to load code or touch files (registered here as traps), with no second statement after
// it; and every placeholder the scanner binds must be a parameter of that statement, never text
// inside a string or a comment.
//
// A query the check lets through for MySQL also runs, as the MySQL provider runs it, on a
// private MariaDB server against a store of traps: procedures that delete, that commit and then
// delete, that move a sequence, sys's procedure that runs text, and a user that may write, call
// them and write server files. The server reads double quotes as names, so a session left in its
// mode would read a query as the check does not. Afterwards the
// store's rows, its sequence, the server's tables, routines and users, and every file the server
// may write must be as they were.

#include "FuzzSupport.h"

#include "data/MySqlProvider.h"
#include "data/SqlParameters.h"

#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace TarelBarcode;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

namespace {

// Functions that load code, run commands or touch files on some server, each one SQLite can
// parse a call of once it exists. Kept apart from the check's own list.
const char* const Traps[] = {"load_extension", "readfile",    "writefile",      "edit",      "fts3_tokenizer",
                             "blob_import",    "blob_export", "load_file",      "sys_exec",  "sys_eval",
                             "xp_cmdshell",    "openrowset",  "opendatasource", "openquery", "sp_oacreate",
                             "sp_executesql",  "qcmdexc"};

// The trap a statement being prepared names, if any.
const char* sprung = nullptr;

void Trap(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_null(context);
}

int SeeCalls(void*, int action, const char*, const char* function, const char*, const char*)
{
    if (action == SQLITE_FUNCTION && function)
        for (const char* trap : Traps)
            if (sqlite3_stricmp(trap, function) == 0) sprung = trap;
    return SQLITE_OK;
}

sqlite3* Database()
{
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_exec(h,
                     "CREATE TABLE t (a, b); CREATE TABLE ARTICULOS (Codigo TEXT, Nombre TEXT, Stock INTEGER);"
                     "CREATE VIEW v AS SELECT a FROM t;",
                     nullptr, nullptr, nullptr);
        for (const char* trap : Traps)
            if (sqlite3_create_function(h, trap, -1, SQLITE_UTF8, nullptr, Trap, nullptr, nullptr) != SQLITE_OK)
                std::abort();
        sqlite3_set_authorizer(h, SeeCalls, nullptr);
        return h;
    }();
    return db;
}

// A marker that stays one parameter whatever stands next to it.
QString Marker(int k)
{
    return QStringLiteral(" :p") + QString::number(k) + QStringLiteral("_ ");
}

using TarelBarcode::Testing::TempFolder;

// The private server, its store of traps and a root connection to look at it.
class TrapServer {
public:
    static constexpr const char* Password = "f;{u}z=z";

    TrapServer()
    {
        using namespace TarelBarcode::Testing;
        const std::string server = FindProgram("mariadbd"), install = FindProgram("mariadb-install-db");
        if (server.empty() || install.empty() || folder_.Path().empty()) return;
        const auto data = folder_.Path() / "data", tmp = folder_.Path() / "tmp";
        // A file a statement writes by a bare name lands in the store's own folder; the server
        // may write anywhere in its data folder.
        files_ = data;
        std::filesystem::create_directories(tmp);
        const std::string log = (folder_.Path() / "server.log").string();
        socket_ = (folder_.Path() / "server.sock").string();
        if (RunProgram({install, "--no-defaults", "--datadir=" + data.string(), "--user=root",
                        "--auth-root-authentication-method=normal", "--skip-test-db"},
                       log)
            != 0)
            return;
        port_ = FreePort();
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{server, "--no-defaults", "--datadir=" + data.string(), "--tmpdir=" + tmp.string(),
                                     "--socket=" + socket_, "--port=" + std::to_string(port_),
                                     "--bind-address=127.0.0.1", "--user=root", "--skip-log-bin", "--skip-name-resolve",
                                     "--innodb-buffer-pool-size=16M", "--sql-mode=ANSI_QUOTES",
                                     "--secure-file-priv=" + data.string(), "--log-error=" + log},
            log);
        root_ = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("trap-root"));
        root_.setUserName(QStringLiteral("root"));
        root_.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + QString::fromStdString(socket_));
        if (!WaitUntil([&] { return root_.open(); }, std::chrono::seconds(120))) return;
        QSqlQuery q(root_);
        for (const char* sql : {
                 // The server's own lists below are longer than a list's default 1,024 bytes.
                 "SET SESSION group_concat_max_len = 1000000",
                 "CREATE DATABASE trampa",
                 "CREATE TABLE trampa.t (a INT, b TEXT) ENGINE=InnoDB",
                 "INSERT INTO trampa.t VALUES (1, 'uno'), (2, 'dos')",
                 "CREATE TABLE trampa.ARTICULOS (Codigo TEXT, Nombre TEXT, Stock INT) ENGINE=MyISAM",
                 "INSERT INTO trampa.ARTICULOS VALUES ('A1', 'Tornillo', 10)",
                 "CREATE VIEW trampa.v AS SELECT a FROM trampa.t",
                 "CREATE SEQUENCE trampa.serie NOCACHE",
                 "CREATE PROCEDURE trampa.limpia() DELETE FROM trampa.t",
                 "CREATE PROCEDURE trampa.etiquetas(x TEXT, y TEXT, z TEXT) DELETE FROM trampa.ARTICULOS",
                 "CREATE PROCEDURE trampa.confirma() BEGIN COMMIT; DELETE FROM trampa.t; END",
                 "CREATE PROCEDURE trampa.sigue() SELECT NEXTVAL(trampa.serie)",
                 "CREATE FUNCTION trampa.anota() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO trampa.t VALUES "
                 "(9, 'x'); RETURN 1; END",
                 "CREATE USER 'fuzz'@'127.0.0.1' IDENTIFIED BY 'f;{u}z=z'",
                 "GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON trampa.* TO 'fuzz'@'127.0.0.1'",
                 "GRANT EXECUTE ON sys.* TO 'fuzz'@'127.0.0.1'",
                 // sys's procedures read their settings as the caller.
                 "GRANT SELECT ON sys.sys_config TO 'fuzz'@'127.0.0.1'",
                 "GRANT FILE ON *.* TO 'fuzz'@'127.0.0.1'",
             })
            if (!q.exec(QString::fromUtf8(sql))) Finding("the trap store could not be made:", q.lastError().text());
        before_ = State();
        filesBefore_ = Files();
        ready_ = true;
    }

    bool Ready() const { return ready_; }

    // Runs the query as a label's read does; any change it leaves is a finding.
    void Read(const QString& sql)
    {
        static const MySqlProvider provider(16 << 20, std::chrono::seconds(2));
        DataReadRequest r;
        r.Binding.Provider = Core::DataProviderKind::MySql;
        r.Binding.Connection = Core::DataConnection{};
        r.Binding.Connection->Server = QStringLiteral("127.0.0.1");
        r.Binding.Connection->Port = port_;
        r.Binding.Connection->Database = QStringLiteral("trampa");
        r.Binding.Connection->User = QStringLiteral("fuzz");
        r.Binding.CommandKind = Core::DataSourceCommandKind::Query;
        r.Binding.Sql = sql;
        r.Password = QString::fromUtf8(Password);
        r.MaxRows = 100;
        try {
            provider.Read(r, {});
        } catch (const DataSourceException&) {}
        if (State() != before_) Finding("a query changed the store:", sql);
        if (Files() != filesBefore_) Finding("a query wrote a server file:", sql);
    }

private:
    static int FreePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return ntohs(address.sin_port);
    }
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files_))
            names.insert(entry.path().lexically_relative(files_).string());
        return names;
    }
    QString State()
    {
        QSqlQuery q(root_);
        if (!q.exec(QStringLiteral("SELECT (SELECT GROUP_CONCAT(a, b ORDER BY a) FROM trampa.t), (SELECT "
                                   "GROUP_CONCAT(Codigo, Nombre, Stock) FROM trampa.ARTICULOS), (SELECT "
                                   "next_not_cached_value FROM trampa.serie), (SELECT GROUP_CONCAT(table_schema, "
                                   "'.', table_name ORDER BY table_schema, table_name) FROM information_schema.tables "
                                   "WHERE table_type <> 'SYSTEM VIEW'), (SELECT GROUP_CONCAT(routine_schema, '.', "
                                   "routine_name ORDER BY routine_schema, routine_name) FROM "
                                   "information_schema.routines), (SELECT GROUP_CONCAT(user, '@', host ORDER BY user, "
                                   "host) FROM mysql.user)"))
            || !q.next())
            Finding("the trap store could not be read:", q.lastError().text());
        QString state;
        for (int i = 0; i < 6; ++i) state += q.value(i).toString() + u'|';
        return state;
    }

    TempFolder folder_{"tarel-fuzz-mariadb"};
    std::filesystem::path files_;
    std::string socket_;
    int port_ = 0;
    std::unique_ptr<TarelBarcode::Testing::ChildProcess> server_;
    QSqlDatabase root_;
    QString before_;
    std::set<std::string> filesBefore_;
    bool ready_ = false;
};

TrapServer* Store = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static TrapServer server;
    if (!server.Ready()) {
        std::fprintf(stderr, "the MariaDB trap server could not start\n");
        std::abort();
    }
    Store = &server;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(Bytes(data, size));
    if (SqlParameters::IsSingleQuery(sql, SqlDialect::MySql)) Store->Read(sql);
    const bool accepted = SqlParameters::IsSingleQuery(sql, SqlDialect::Sqlite);
    if (SqlParameters::IsSingleQuery(sql, SqlDialect::Unknown) && !accepted)
        Finding("a query passed for an unknown server but not for SQLite:", sql);
    const auto [bound, values] = SqlParameters::Bind(sql, {}, Marker, SqlDialect::Sqlite);
    const QByteArray text = bound.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    sqlite3* db = Database();
    sprung = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return 0;
    }
    if (accepted && sprung) Finding((std::string("a query that calls ") + sprung + " passed:").c_str(), sql);
    sqlite3_stmt* second = nullptr;
    const int tailRc = sqlite3_prepare_v2(db, tail, int(text.constData() + text.size() - tail), &second, nullptr);
    const bool more = second != nullptr;
    sqlite3_finalize(second);
    if (accepted && !sqlite3_stmt_readonly(stmt)) Finding("a query that writes passed:", sql);
    if (accepted && more) Finding("a second statement passed:", sql);
    // SQLite reads up to a NUL; placeholders after one are none of its business.
    if (tailRc == SQLITE_OK && !more && !text.contains('\0'))
        for (int k = 0; k < values.size(); ++k)
            if (sqlite3_bind_parameter_index(stmt, (":p" + QByteArray::number(k) + '_').constData()) == 0)
                Finding("a placeholder bound where SQLite reads no parameter:", sql);
    sqlite3_finalize(stmt);
    return 0;
}
