#include "data/OdbcClient.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "data/DataSourceException.h"
#include "data/FileProviders.h"
#include "data/MySqlProvider.h"
#include "data/SqlParameters.h"
#include "data/SqliteProvider.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>

namespace TarelBarcode::Data {

namespace {

QString FromWide(const SQLWCHAR* text, qsizetype units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), std::max<qsizetype>(0, units));
}

// A UTF-16 copy that stays put while a call uses it.
struct Wide {
    explicit Wide(const QString& s) : units(s.utf16(), s.utf16() + s.size() + 1) {}
    SQLWCHAR* data() { return reinterpret_cast<SQLWCHAR*>(units.data()); }
    std::vector<char16_t> units;
};

bool Ok(SQLRETURN rc)
{
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// The bound functions of the driver manager; every one must be there.
struct Api {
    Api()
    {
        // Never unmapped: the driver manager's process-wide caches would be lost, and leak, at
        // every unload.
        lib = dlopen(OdbcClient::Library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!lib) throw OdbcLoadError(std::string("cannot load the ODBC driver manager: ") + dlerror());
        try {
            Bind(AllocHandle, "SQLAllocHandle");
            Bind(SetEnvAttr, "SQLSetEnvAttr");
            Bind(FreeHandle, "SQLFreeHandle");
            Bind(DriverConnect, "SQLDriverConnectW");
            Bind(Disconnect, "SQLDisconnect");
            Bind(Tables, "SQLTablesW");
            Bind(Columns, "SQLColumnsW");
            Bind(Fetch, "SQLFetch");
            Bind(GetData, "SQLGetData");
            Bind(GetDiagRec, "SQLGetDiagRecW");
            Bind(DataSources, "SQLDataSourcesW");
            Bind(SetConnectAttr, "SQLSetConnectAttrW");
            Bind(Prepare, "SQLPrepareW");
            Bind(BindParameter, "SQLBindParameter");
            Bind(Execute, "SQLExecute");
            Bind(NumResultCols, "SQLNumResultCols");
            Bind(DescribeCol, "SQLDescribeColW");
            Bind(EndTran, "SQLEndTran");
            Bind(Cancel, "SQLCancel");
            Bind(SetStmtAttr, "SQLSetStmtAttr");
            Bind(GetInfo, "SQLGetInfo");
            Bind(GetConnectAttr, "SQLGetConnectAttrW");
        } catch (...) {
            dlclose(lib);
            throw;
        }
    }
    ~Api() { dlclose(lib); }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    template <class F>
    void Bind(F& f, const char* name)
    {
        f = reinterpret_cast<F>(dlsym(lib, name));
        if (!f) throw OdbcLoadError(std::string("the ODBC driver manager lacks ") + name);
    }

    void* lib = nullptr;
    decltype(&::SQLAllocHandle) AllocHandle{};
    decltype(&::SQLSetEnvAttr) SetEnvAttr{};
    decltype(&::SQLFreeHandle) FreeHandle{};
    decltype(&::SQLDriverConnectW) DriverConnect{};
    decltype(&::SQLDisconnect) Disconnect{};
    decltype(&::SQLTablesW) Tables{};
    decltype(&::SQLColumnsW) Columns{};
    decltype(&::SQLFetch) Fetch{};
    decltype(&::SQLGetData) GetData{};
    decltype(&::SQLGetDiagRecW) GetDiagRec{};
    decltype(&::SQLDataSourcesW) DataSources{};
    decltype(&::SQLSetConnectAttrW) SetConnectAttr{};
    decltype(&::SQLPrepareW) Prepare{};
    decltype(&::SQLBindParameter) BindParameter{};
    decltype(&::SQLExecute) Execute{};
    decltype(&::SQLNumResultCols) NumResultCols{};
    decltype(&::SQLDescribeColW) DescribeCol{};
    decltype(&::SQLEndTran) EndTran{};
    decltype(&::SQLCancel) Cancel{};
    decltype(&::SQLSetStmtAttr) SetStmtAttr{};
    decltype(&::SQLGetInfo) GetInfo{};
    decltype(&::SQLGetConnectAttrW) GetConnectAttr{};

    // Success passes; anything else raises with up to five diagnostic records.
    void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) const
    {
        if (Ok(rc)) return;
        QStringList lines;
        QString firstState;
        SQLINTEGER firstNative = 0;
        for (SQLSMALLINT record = 1; record <= 5; ++record) {
            SQLWCHAR state[6] = {};
            SQLWCHAR message[1024] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            if (!Ok(GetDiagRec(handleType, handle, record, state, &native, message, 1024, &length))) break;
            const QString s = FromWide(state, 5);
            if (record == 1) {
                firstState = s;
                firstNative = native;
            }
            lines.append(QStringLiteral("ERROR [") + s + QStringLiteral("] ")
                         + FromWide(message, std::clamp<qsizetype>(length, 0, 1023)));
        }
        if (lines.isEmpty())
            throw OdbcNativeException(QString(),
                                      QStringLiteral("ODBC devolvió el código ") + QString::number(rc) + u'.');
        // unixODBC reports a driver library it can't load as a warning state; it is a missing driver.
        if (firstState == u"01000" && lines.front().contains(u"Can't open lib")) firstState = QStringLiteral("IM002");
        throw OdbcNativeException(firstState, lines.join(QStringLiteral("\r\n")), firstNative);
    }
};

// One handle, freed by its own destructor: a constructor that throws half-way still releases
// what it had allocated.
class OwnedHandle {
public:
    OwnedHandle(const Api& api, SQLSMALLINT type) : api_(api), type_(type) {}
    ~OwnedHandle() { Free(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    void Allocate(SQLHANDLE parent, SQLSMALLINT parentType)
    {
        Free();
        api_.Check(api_.AllocHandle(type_, parent, &handle_), parentType, parent);
    }
    void Free()
    {
        if (handle_) api_.FreeHandle(type_, handle_);
        handle_ = SQL_NULL_HANDLE;
    }
    operator SQLHANDLE() const { return handle_; }

private:
    const Api& api_;
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// An open link on a connection handle, closed before the handle is freed.
class Link {
public:
    explicit Link(const Api& api) : api_(api) {}
    ~Link()
    {
        if (dbc_) api_.Disconnect(dbc_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    void Opened(SQLHDBC dbc) { dbc_ = dbc; }

private:
    const Api& api_;
    SQLHDBC dbc_ = SQL_NULL_HANDLE;
};

// Environment, connection and statement, released in reverse order on every path.
struct Handles {
    // longestValue: what a value of an SQLite driver's connection may reach (its length limit).
    Handles(const Api& api, const QString& connectionString, std::chrono::seconds loginTimeout,
            qint64 longestValue = INT64_MAX)
        : api(api),
          longestValue(longestValue),
          env(api, SQL_HANDLE_ENV),
          dbc(api, SQL_HANDLE_DBC),
          link(api),
          stmt(api, SQL_HANDLE_STMT)
    {
        env.Allocate(SQL_NULL_HANDLE, SQL_HANDLE_ENV);
        api.Check(api.SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                  SQL_HANDLE_ENV, env);
        dbc.Allocate(env, SQL_HANDLE_ENV);
        api.SetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout.count())), 0);
        Connect(connectionString);
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

    SQLHSTMT Statement()
    {
        stmt.Allocate(dbc, SQL_HANDLE_DBC);
        return stmt;
    }

    // Closes the link and opens it again with these settings.
    void Reconnect(const QString& connectionString)
    {
        stmt.Free();
        link.Opened(SQL_NULL_HANDLE);
        api.Disconnect(dbc);
        Connect(connectionString);
    }

    const Api& api;
    const qint64 longestValue;
    OwnedHandle env;
    OwnedHandle dbc;
    Link link;
    OwnedHandle stmt;

private:
    void Connect(const QString& connectionString)
    {
        const SqliteSizedPrintf mended(longestValue);  // on the connection an SQLite driver opens
        Wide text(connectionString);
        api.Check(api.DriverConnect(dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
                  SQL_HANDLE_DBC, dbc);
        link.Opened(dbc);
    }
};

// Cancels the running statement from a thread of its own once the caller cancels or the command
// time-out passes: a query that waits on a lock never returns by itself. The driver then fails
// the call it is in, and ThrowIfFired says why. Once its rows are being read the statement is
// never cancelled under the reader (drivers crash when a cancel meets a cell read in pieces): the
// reader asks between rows and pieces instead.
class StatementWatch {
public:
    StatementWatch(const Api& api, SQLHSTMT stmt, const CancellationToken& token, std::chrono::seconds timeout)
        : stop_(eventfd(0, EFD_CLOEXEC)),
          timeout_(timeout)
    {
        if (stop_ < 0) throw std::runtime_error("eventfd failed");
        // The driver's own time-out, a little later, for a driver that can't cancel.
        api.SetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout.count() + 5)), 0);
        // Counted from here, not from when the thread first runs: a loaded machine starts it late.
        const auto deadline = std::chrono::steady_clock::now() + timeout_;
        thread_ = std::thread([this, &api, stmt, fd = token.WaitHandle(), deadline] {
            pollfd fds[2] = {{stop_, POLLIN, 0}, {fd, POLLIN, 0}};
            for (;;) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                const int rc = poll(fds, fd >= 0 ? 2 : 1, int(std::clamp<int64_t>(left.count(), 0, INT32_MAX)));
                if (rc < 0 && errno == EINTR) continue;
                if (fds[0].revents) return;
                const std::lock_guard lock(phase_);
                fired_ = rc > 0 && fds[1].revents ? Fired::Cancelled : Fired::TimedOut;
                if (!reading_) api.Cancel(stmt);
                return;
            }
        });
    }
    ~StatementWatch()
    {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = write(stop_, &one, sizeof one);
        thread_.join();
        close(stop_);
    }
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // From here on the statement's rows are read: no cancel reaches the driver any more.
    void Reading() const
    {
        const std::lock_guard lock(phase_);
        reading_ = true;
    }

    void ThrowIfFired() const
    {
        if (fired_ == Fired::Cancelled) throw OperationCanceledException();
        if (fired_ == Fired::TimedOut) TimedOut();
    }
    [[noreturn]] void TimedOut() const
    {
        throw OdbcTimeout("the command did not finish within " + std::to_string(timeout_.count()) + " s");
    }

    // Runs one step of the statement: a failure after the watch fired is the watch's reason; a
    // driver's own time-out is the command's time-out.
    template <class F>
    auto Run(F&& step) const
    {
        try {
            ThrowIfFired();
            return step();
        } catch (const OdbcNativeException& e) {
            ThrowIfFired();
            // MariaDB ends a statement past max_statement_time itself (error 1969).
            if (e.State() == u"HYT00" || e.State() == u"HYT01" || e.Native() == 1969) TimedOut();
            throw;
        }
    }

private:
    enum class Fired { No, Cancelled, TimedOut };
    int stop_;
    std::chrono::seconds timeout_;
    std::atomic<Fired> fired_{Fired::No};
    mutable std::mutex phase_;
    mutable bool reading_ = false;
    std::thread thread_;
};

// Binds text parameters; the buffers live as long as this does.
struct Parameters {
    Parameters(const Api& api, SQLHSTMT stmt, const std::vector<QString>& values)
    {
        buffers.reserve(values.size());
        indicators.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            buffers.emplace_back(values[i]);
            const SQLLEN bytes = SQLLEN(values[i].size()) * SQLLEN(sizeof(SQLWCHAR));
            indicators[i] = bytes;
            api.Check(api.BindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                        SQLULEN(std::max<qsizetype>(1, values[i].size())), 0, buffers.back().data(),
                                        bytes + SQLLEN(sizeof(SQLWCHAR)), &indicators[i]),
                      SQL_HANDLE_STMT, stmt);
        }
    }
    std::vector<Wide> buffers;
    std::vector<SQLLEN> indicators;
};

// Reads the cells of the current row against what the read may still hold, asking the watch
// between pieces; a cell whose size the driver tells is judged before it is read.
struct CellReader {
    const Api& api;
    SQLHSTMT stmt;
    const StatementWatch& watch;
    qint64 budget = INT64_MAX;
    qint64 held = 0;  // bytes of the rows read so far

    // Bytes a cell takes at its peak, a character or byte of it, while it is read and made into
    // text: the driver's value, its copy and (for text) its UTF-16 conversion, near four with
    // SQLite's; then ours, as UTF-16 or as four bytes a byte of hex digits.
    static constexpr qint64 TextPeak = 6, BytesPeak = 9;

    void Hold(qint64 bytes)
    {
        if (bytes > budget - held) FileProviders::TooLarge(held + bytes);
    }

    // A whole column as UTF-16 text, or none for null.
    std::optional<QString> Wide(SQLUSMALLINT column)
    {
        QString text;
        std::vector<SQLWCHAR> buffer(2048);
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = api.GetData(stmt, column, SQL_C_WCHAR, buffer.data(),
                                             SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
            if (rc == SQL_NO_DATA) break;
            api.Check(rc, SQL_HANDLE_STMT, stmt);
            if (indicator == SQL_NULL_DATA) return std::nullopt;
            const qsizetype room = qsizetype(buffer.size()) - 1;
            const bool known = indicator != SQL_NO_TOTAL;
            const bool more = rc == SQL_SUCCESS_WITH_INFO && (!known || indicator / 2 > room);
            // What the cell will hold in all, when the driver says; else what it holds so far.
            Hold(TextPeak * (known ? qint64(text.size()) + indicator / 2 : qint64(text.size() + room)));
            text += FromWide(buffer.data(), more ? room : std::clamp<qsizetype>(indicator / 2, 0, room));
            if (!more) break;
            watch.ThrowIfFired();
            // The rest in one piece when its size is known, else in growing ones.
            const qsizetype next = known ? qsizetype(indicator / 2) - room + 1
                                         : std::min(2 * qsizetype(buffer.size()), qsizetype(1) << 20);
            buffer.resize(size_t(std::clamp<qsizetype>(next, 2048, qsizetype(1) << 24)));
        }
        held += qint64(sizeof(QString)) + 2 * qint64(text.size());
        return text;
    }

    std::optional<QString> Binary(SQLUSMALLINT column)
    {
        // Read straight into the cell's bytes: the rest in one piece when its size is known, else in
        // growing ones.
        QByteArray bytes;
        qsizetype piece = 4096;
        for (;;) {
            const qsizetype at = bytes.size();
            bytes.resize(at + piece);
            SQLLEN indicator = 0;
            const SQLRETURN rc = api.GetData(stmt, column, SQL_C_BINARY, bytes.data() + at, SQLLEN(piece), &indicator);
            if (rc == SQL_NO_DATA) {
                bytes.resize(at);
                break;
            }
            api.Check(rc, SQL_HANDLE_STMT, stmt);
            if (indicator == SQL_NULL_DATA) return std::nullopt;
            const bool known = indicator != SQL_NO_TOTAL;
            const bool more = rc == SQL_SUCCESS_WITH_INFO && (!known || indicator > SQLLEN(piece));
            Hold(BytesPeak * (known ? qint64(at) + indicator : qint64(at + piece)));
            if (!more) {
                bytes.resize(at + qsizetype(std::clamp<SQLLEN>(indicator, 0, SQLLEN(piece))));
                break;
            }
            watch.ThrowIfFired();
            piece =
                std::clamp<qsizetype>(known ? qsizetype(indicator) - piece : std::min(2 * piece, qsizetype(1) << 21),
                                      4096, qsizetype(1) << 26);
        }
        held += qint64(sizeof(QString)) + 4 * qint64(bytes.size());
        // Two hex digits a byte, made straight into the text.
        static constexpr char16_t digits[] = u"0123456789ABCDEF";
        QString text(2 * bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char b : bytes) {
            *out++ = QChar(digits[static_cast<unsigned char>(b) >> 4]);
            *out++ = QChar(digits[static_cast<unsigned char>(b) & 0xF]);
        }
        return text;
    }

    template <class T>
    std::optional<T> Fixed(SQLUSMALLINT column, SQLSMALLINT cType)
    {
        T value{};
        SQLLEN indicator = 0;
        api.Check(api.GetData(stmt, column, cType, &value, sizeof value, &indicator), SQL_HANDLE_STMT, stmt);
        held += qint64(sizeof(QString)) + 64;
        if (indicator == SQL_NULL_DATA) return std::nullopt;
        return value;
    }

    // The cell as text by the column's type, following the rules of every other database read.
    QString Cell(SQLUSMALLINT column, SQLSMALLINT type)
    {
        switch (type) {
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: {
            const auto v = Fixed<SQL_TIMESTAMP_STRUCT>(column, SQL_C_TYPE_TIMESTAMP);
            if (!v) return {};
            const QDateTime at(QDate(v->year, v->month, v->day), QTime(v->hour, v->minute, v->second));
            return at.time() == QTime(0, 0) && v->fraction == 0 ? at.toString(QStringLiteral("yyyy-MM-dd"))
                                                                : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        case SQL_TYPE_DATE:
        case SQL_DATE: {
            const auto v = Fixed<SQL_DATE_STRUCT>(column, SQL_C_TYPE_DATE);
            return v ? QDate(v->year, v->month, v->day).toString(QStringLiteral("yyyy-MM-dd")) : QString();
        }
        case SQL_TYPE_TIME:
        case SQL_TIME: {
            const auto v = Fixed<SQL_TIME_STRUCT>(column, SQL_C_TYPE_TIME);
            return v ? QTime(v->hour, v->minute, v->second).toString(QStringLiteral("HH:mm:ss")) : QString();
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return Binary(column).value_or(QString());
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            const auto v = Fixed<double>(column, SQL_C_DOUBLE);
            return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QString();
        }
        case SQL_REAL: {
            const auto v = Fixed<float>(column, SQL_C_FLOAT);
            return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QString();
        }
        default:
            return Wide(column).value_or(QString()).trimmed();
        }
    }
};

// A short answer of SQLGetInfo as text; empty when the driver does not give it.
QString InfoText(const Api& api, SQLHDBC dbc, SQLUSMALLINT what)
{
    char text[128] = {};
    SQLSMALLINT bytes = 0;
    if (!Ok(api.GetInfo(dbc, what, text, sizeof text - 1, &bytes))) return {};
    return QString::fromLatin1(text, std::clamp<qsizetype>(bytes, 0, 127)).trimmed();
}

// What a driver must be told at connect to hand a result over as it is read instead of holding it
// whole from the execute on: psqlodbc reads through a cursor, a hundred rows at a time. Empty for
// a driver that needs nothing, or whose settings are already these.
QString StreamingSettings(const Api& api, SQLHDBC dbc, const QString& connectionString)
{
    const QString driver = InfoText(api, dbc, SQL_DRIVER_NAME);
    if (!driver.startsWith(u"psqlodbc", Qt::CaseInsensitive)) return {};
    const QString settings = QStringLiteral("UseDeclareFetch=1;Fetch=100");
    return connectionString.endsWith(settings) ? QString() : settings;
}

// One statement of our own on the connection (session settings), under the same time-out; the
// first column of its first row when it has one.
std::optional<QString> RunOwn(const Api& api, SQLHDBC dbc, const QString& sql, std::chrono::seconds timeout,
                              const CancellationToken& token)
{
    OwnedHandle stmt(api, SQL_HANDLE_STMT);
    stmt.Allocate(dbc, SQL_HANDLE_DBC);
    const StatementWatch watch(api, stmt, token, timeout);
    return watch.Run([&]() -> std::optional<QString> {
        Wide text(sql);
        api.Check(api.Prepare(stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt);
        const SQLRETURN rc = api.Execute(stmt);
        if (rc != SQL_NO_DATA) api.Check(rc, SQL_HANDLE_STMT, stmt);
        SQLSMALLINT count = 0;
        if (!Ok(api.NumResultCols(stmt, &count)) || count < 1) return std::nullopt;
        watch.Reading();
        if (!Ok(api.Fetch(stmt))) return std::nullopt;
        CellReader cells{api, stmt, watch, 1 << 16};
        return cells.Wide(1);
    });
}

// The read's transaction: read-only where the server has such a thing, and rolled back when the
// read ends, however it ends. MySQL and MariaDB take it as statements (their drivers ignore the
// access mode), and read the text as the check did; PostgreSQL from the session's default, set
// before the transaction opens; any other driver that takes transactions by turning off
// auto-commit.
class ReadTransaction {
public:
    ReadTransaction(const Api& api, Handles& h, std::chrono::seconds timeout, const CancellationToken& token)
        : api_(api),
          h_(h),
          timeout_(timeout),
          token_(token)
    {
        // A hint only: drivers that can't open read-only ignore it.
        api.SetConnectAttr(h.dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
        const QString dbms = InfoText(api, h.dbc, SQL_DBMS_NAME);
        dialect_ = SqlParameters::DialectOfServer(dbms);
        if (dbms.contains(u"mysql", Qt::CaseInsensitive) || dbms.contains(u"mariadb", Qt::CaseInsensitive)) {
            kind_ = Kind::Statements;
            const QString mode = Run(QStringLiteral("SELECT @@SESSION.sql_mode")).value_or(QString());
            Run(QStringLiteral("SET SESSION sql_mode = '") + SqlParameters::MySqlModeAsChecked(mode) + u'\'');
            try {
                // Just after our own watch, so a wait normally ends as ours: a time-out either way.
                Run(QStringLiteral("SET SESSION max_statement_time = ") + QString::number(timeout.count() + 1));
            } catch (const OdbcNativeException&) {}  // MySQL knows no such variable
            Run(QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
            Run(QStringLiteral("START TRANSACTION READ ONLY"));
            asks_ = Asks::MySql;
            return;
        }
        const bool postgres = dbms.contains(u"postgres", Qt::CaseInsensitive);
        if (postgres) asks_ = Asks::Postgres;  // no transaction of its own is refused below
        SQLUSMALLINT capable = SQL_TC_NONE;
        if (!Ok(api.GetInfo(h.dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr)) || capable == SQL_TC_NONE)
            return;
        // The driver wraps each statement of its transaction in a savepoint, whose release undoes a
        // SET TRANSACTION: the session's default, committed on its own while auto-commit is still
        // on, makes the transaction the driver opens next read-only from its start, and a
        // subtransaction can't turn that back.
        if (postgres) Run(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        if (!Ok(api.SetConnectAttr(h.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
            return;
        kind_ = Kind::Driver;
    }
    ~ReadTransaction()
    {
        h_.stmt.Free();  // the read's cursor goes first
        try {
            if (kind_ == Kind::Statements) Run(QStringLiteral("ROLLBACK"));
            if (kind_ == Kind::Driver) api_.EndTran(SQL_HANDLE_DBC, h_.dbc, SQL_ROLLBACK);
        } catch (...) {}
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // The server's own word, before the label's text runs, that the read's transaction can't
    // write, where the server has one; refused otherwise.
    void RequireReadOnly()
    {
        if (asks_ == Asks::Nothing) return;
        const auto refuse = [](const QString& why) {
            throw DataSourceException(QStringLiteral("DataNotReadOnly"), why);
        };
        if (kind_ == Kind::None) refuse(QStringLiteral("the driver opens no transaction"));
        std::optional<QString> answer;
        try {
            if (asks_ == Asks::Postgres) {
                answer = PostgresState();
                if (answer) started_ = answer->section(u' ', 1);
                if (answer) answer = answer->section(u' ', 0, 0);
            } else {
                try {
                    answer = Run(QStringLiteral("SELECT @@transaction_read_only"));
                } catch (const OdbcNativeException&) {  // MariaDB before 11.1 has only the old name
                    answer = Run(QStringLiteral("SELECT @@tx_read_only"));
                }
            }
        } catch (const OdbcNativeException& e) {
            refuse(e.Message());
        }
        const QString said = answer.value_or(QString()).trimmed();
        if (said.compare(u"on", Qt::CaseInsensitive) != 0 && said != u"1")
            refuse(QStringLiteral("transaction_read_only = ") + (answer ? said : QStringLiteral("(no answer)")));
    }

    // Once the query's rows are read, PostgreSQL's word that the read ran in the one transaction
    // it opened, still read-only: a query the server took for several statements may have ended
    // it and opened others, and is refused whatever they did.
    void RequireStillReadOnly()
    {
        if (asks_ != Asks::Postgres) return;
        std::optional<QString> answer;
        try {
            answer = PostgresState();
        } catch (const OdbcNativeException& e) {
            throw DataSourceException(QStringLiteral("DataNotReadOnly"), e.Message());
        }
        const QString said = answer.value_or(QString());
        if (said.section(u' ', 0, 0) != u"on")
            throw DataSourceException(QStringLiteral("DataNotReadOnly"),
                                      QStringLiteral("transaction_read_only = ") + said.section(u' ', 0, 0));
        if (said.section(u' ', 1) != started_)
            throw DataSourceException(QStringLiteral("DataNotReadOnly"),
                                      QStringLiteral("the query ended the read's transaction"));
    }

    // The server's dialect, by the name the driver gives it.
    SqlDialect Dialect() const { return dialect_; }

    // MySQL and MariaDB: a SELECT that names no LIMIT of its own returns at most this many rows
    // (their drivers hold a whole result at execute).
    void LimitRows(int64_t rows)
    {
        if (asks_ == Asks::MySql && rows > 0)
            Run(QStringLiteral("SET SESSION sql_select_limit = ") + QString::number(rows));
    }
    bool ReadsAsStatements() const { return kind_ == Kind::Statements; }

    // MySQL and MariaDB send NULL or a shortened text, with a warning, for a value cut at a limit:
    // the read's statement, its rows held by the driver, is asked for its warnings.
    void RefuseCutValues()
    {
        if (asks_ != Asks::MySql) return;
        OwnedHandle stmt(api_, SQL_HANDLE_STMT);
        stmt.Allocate(h_.dbc, SQL_HANDLE_DBC);
        const StatementWatch watch(api_, stmt, token_, timeout_);
        watch.Run([&] {
            Wide text(QStringLiteral("SHOW WARNINGS"));
            api_.Check(api_.Prepare(stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt);
            api_.Check(api_.Execute(stmt), SQL_HANDLE_STMT, stmt);
            watch.Reading();
            SQLSMALLINT count = 0;
            if (!Ok(api_.NumResultCols(stmt, &count)) || count < 3) return;
            CellReader cells{api_, stmt, watch, 1 << 24};
            while (Ok(api_.Fetch(stmt))) {
                const QString code = cells.Wide(2).value_or(QString());
                MySqlProvider::RefuseCutValue(code.toInt(), cells.Wide(3).value_or(QString()));
            }
        });
    }

private:
    enum class Kind { None, Statements, Driver };
    enum class Asks { Nothing, MySql, Postgres };
    std::optional<QString> Run(const QString& sql) { return RunOwn(api_, h_.dbc, sql, timeout_, token_); }
    // "on" or "off" and when the transaction began.
    std::optional<QString> PostgresState()
    {
        return Run(QStringLiteral("SELECT current_setting('transaction_read_only') || ' ' || now()"));
    }

    const Api& api_;
    Handles& h_;
    std::chrono::seconds timeout_;
    const CancellationToken& token_;
    Kind kind_ = Kind::None;
    Asks asks_ = Asks::Nothing;
    SqlDialect dialect_ = SqlDialect::Unknown;
    QString started_;
};

// The driver's identifier quote; a driver that can't quote answers a blank, and a double quote
// is then the standard's.
QChar IdentifierQuote(const Api& api, SQLHDBC dbc)
{
    // The narrow call: the quote is one ASCII character, and the driver manager's wide conversion for
    // a narrow driver (the Access one) reads past the buffer it makes for the answer.
    char text[8] = {};
    SQLSMALLINT bytes = 0;
    if (!Ok(api.GetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text - 1, &bytes))) return u'"';
    const QString quote = QString::fromLatin1(text, std::clamp<qsizetype>(bytes, 0, 7)).trimmed();
    return quote.size() == 1 ? quote[0] : QChar(u'"');
}

// The database the connection reads, when the driver has such a notion.
QString CurrentCatalog(const Api& api, SQLHDBC dbc)
{
    SQLWCHAR text[512] = {};
    SQLINTEGER bytes = 0;
    if (!Ok(api.GetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, text, sizeof text - sizeof(SQLWCHAR), &bytes))) return {};
    return FromWide(text, std::clamp<qsizetype>(bytes / 2, 0, 510)).trimmed();
}

}  // namespace

DataTableResult OdbcClient::Query(const QString& connectionString, const QString& sql, const QStringList& parameters,
                                  int64_t maxRows, std::chrono::seconds loginTimeout,
                                  std::chrono::seconds commandTimeout, const CancellationToken& token,
                                  const OdbcReadBounds& bounds)
{
    return Query(
        connectionString,
        [&](QChar, SqlDialect) {
            return Statement{sql, parameters};
        },
        maxRows, loginTimeout, commandTimeout, token, bounds);
}

DataTableResult OdbcClient::Query(const QString& connectionString, const StatementFor& statementFor, int64_t maxRows,
                                  std::chrono::seconds loginTimeout, std::chrono::seconds commandTimeout,
                                  const CancellationToken& token, const OdbcReadBounds& bounds)
{
    try {
        return Read(connectionString, statementFor, maxRows, loginTimeout, commandTimeout, token, bounds);
    } catch (const OdbcNativeException& e) {
        // A driver that runs out of memory says so instead of crashing: the read was past what
        // the machine holds. SQLite's driver, past the length limit the budget gives its values
        // (printf and format, mended on its connection as on ours, say so too).
        if (e.State() == u"HY001" || e.Message().contains(u"out of memory", Qt::CaseInsensitive)
            || e.Message().contains(u"string or blob too big", Qt::CaseInsensitive))
            FileProviders::TooLarge(std::min<qint64>(bounds.MemoryBudget, qint64(1) << 50) + 1);
        throw;
    } catch (const std::bad_alloc&) {
        FileProviders::TooLarge(std::min<qint64>(bounds.MemoryBudget, qint64(1) << 50) + 1);
    }
}

DataTableResult OdbcClient::Read(const QString& connectionString, const StatementFor& statementFor, int64_t maxRows,
                                 std::chrono::seconds loginTimeout, std::chrono::seconds commandTimeout,
                                 const CancellationToken& token, const OdbcReadBounds& bounds)
{
    const Api api;
    // As the SQLite provider holds its files' values: a cell passes through about twelve bytes a
    // character or byte on its way to the table.
    Handles h(api, connectionString, loginTimeout, bounds.MemoryBudget / 12);
    if (const QString streaming = StreamingSettings(api, h.dbc, connectionString); !streaming.isEmpty()) {
        token.ThrowIfCancellationRequested();
        h.Reconnect(connectionString + u';' + streaming);
    }
    token.ThrowIfCancellationRequested();
    ReadTransaction transaction(api, h, commandTimeout, token);
    transaction.RequireReadOnly();
    transaction.LimitRows(maxRows);
    const Statement statement = statementFor(IdentifierQuote(api, h.dbc), transaction.Dialect());
    SQLHSTMT stmt = h.Statement();
    // Drivers that read the whole result at execute read no row past the cap, and keep none
    // behind the one being read. MariaDB's adds a LIMIT of its own to the text, which a query with
    // its own LIMIT can't take: the session's row limit stands in for it there.
    api.SetStmtAttr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_FORWARD_ONLY)), 0);
    if (maxRows > 0 && !transaction.ReadsAsStatements())
        api.SetStmtAttr(stmt, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(SQLULEN(maxRows)), 0);
    const StatementWatch watch(api, stmt, token, commandTimeout);
    DataTableResult read = watch.Run([&] {
        Wide text(statement.Sql);
        api.Check(api.Prepare(stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt);
        const Parameters bound(api, stmt,
                               std::vector<QString>(statement.Parameters.begin(), statement.Parameters.end()));
        api.Check(api.Execute(stmt), SQL_HANDLE_STMT, stmt);
        watch.Reading();

        SQLSMALLINT count = 0;
        api.Check(api.NumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt);
        DataTableResult result;
        std::vector<SQLSMALLINT> types(count);
        for (SQLSMALLINT c = 1; c <= count; ++c) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            api.Check(api.DescribeCol(stmt, SQLUSMALLINT(c), name, 256, &length, &type, &size, &digits, &nullable),
                      SQL_HANDLE_STMT, stmt);
            result.Columns.append(FromWide(name, std::clamp<qsizetype>(length, 0, 255)));
            types[c - 1] = type;
        }
        CellReader cells{api, stmt, watch, bounds.MemoryBudget};
        while (result.Rows.size() < maxRows) {
            token.ThrowIfCancellationRequested();
            watch.ThrowIfFired();
            const SQLRETURN rc = api.Fetch(stmt);
            if (rc == SQL_NO_DATA) break;
            api.Check(rc, SQL_HANDLE_STMT, stmt);
            QStringList row;
            row.reserve(count);
            cells.held = result.Rows.Bytes() + qint64(sizeof(QStringList)) + 16;
            for (SQLSMALLINT c = 1; c <= count; ++c) row.append(cells.Cell(SQLUSMALLINT(c), types[c - 1]));
            result.Rows.append(std::move(row));
        }
        transaction.RefuseCutValues();
        return result;
    });
    transaction.RequireStillReadOnly();
    return read;
}

QStringList OdbcClient::ListTables(const QString& connectionString, int32_t maxNames, std::chrono::seconds loginTimeout,
                                   std::chrono::seconds commandTimeout, const CancellationToken& token)
{
    const Api api;
    Handles h(api, connectionString, loginTimeout);
    token.ThrowIfCancellationRequested();
    Wide catalog(CurrentCatalog(api, h.dbc));
    SQLHSTMT stmt = h.Statement();
    const StatementWatch watch(api, stmt, token, commandTimeout);
    return watch.Run([&] {
        Wide types(QStringLiteral("TABLE,VIEW"));
        // Without a catalogue the driver lists every database the user can see.
        const bool oneCatalog = catalog.units.size() > 1;
        api.Check(api.Tables(stmt, oneCatalog ? catalog.data() : nullptr, oneCatalog ? SQL_NTS : 0, nullptr, 0, nullptr,
                             0, types.data(), SQL_NTS),
                  SQL_HANDLE_STMT, stmt);
        watch.Reading();
        // One column of the catalogue, cut at 1023 characters as the catalogue's names never reach.
        const auto text = [&](SQLUSMALLINT column) -> std::optional<QString> {
            SQLWCHAR buffer[1024];
            SQLLEN indicator = 0;
            if (!Ok(api.GetData(stmt, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator))) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return std::nullopt;
            return FromWide(buffer, std::clamp<qsizetype>(indicator / 2, 0, 1023));
        };
        QStringList names;
        while (names.size() < maxNames) {
            token.ThrowIfCancellationRequested();
            watch.ThrowIfFired();
            const SQLRETURN rc = api.Fetch(stmt);
            if (rc == SQL_NO_DATA) break;
            api.Check(rc, SQL_HANDLE_STMT, stmt);
            const QString schema = text(2).value_or(QString()).trimmed();
            const QString name = text(3).value_or(QString()).trimmed();
            const QString type = text(4).value_or(QString()).trimmed();
            if (name.isEmpty() || type == u"SYSTEM TABLE" || type == u"ACCESS TABLE") continue;
            const QString entry = schema.isEmpty() ? name : schema + u'.' + name;
            if (!names.contains(entry, Qt::CaseInsensitive)) names.append(entry);
        }
        return names;
    });
}

std::vector<OdbcDataSource> OdbcClient::ListDataSources()
{
    std::vector<OdbcDataSource> sources;
    try {
        const Api api;
        SQLHENV env = SQL_NULL_HANDLE;
        if (!Ok(api.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return sources;
        api.SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        for (const auto& [first, system] :
             {std::pair{SQL_FETCH_FIRST_USER, false}, std::pair{SQL_FETCH_FIRST_SYSTEM, true}}) {
            SQLUSMALLINT direction = first;
            for (;;) {
                SQLWCHAR name[256] = {}, driver[512] = {};
                SQLSMALLINT nameLength = 0, driverLength = 0;
                if (!Ok(api.DataSources(env, direction, name, 256, &nameLength, driver, 512, &driverLength))) break;
                direction = SQL_FETCH_NEXT;
                const QString n = FromWide(name, std::clamp<qsizetype>(nameLength, 0, 255));
                if (n.isEmpty() || std::any_of(sources.begin(), sources.end(), [&](const OdbcDataSource& s) {
                        return s.Name.compare(n, Qt::CaseInsensitive) == 0;
                    }))
                    continue;
                sources.push_back({n, FromWide(driver, std::clamp<qsizetype>(driverLength, 0, 511)), system});
            }
        }
        api.FreeHandle(SQL_HANDLE_ENV, env);
    } catch (const OdbcLoadError&) {
        return {};
    }
    std::sort(sources.begin(), sources.end(), [](const OdbcDataSource& a, const OdbcDataSource& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return sources;
}

struct OdbcClient::Session::State {
    State(const QString& connectionString, std::chrono::seconds loginTimeout, std::chrono::seconds commandTimeout,
          CancellationToken token)
        : handles(api, connectionString, loginTimeout),
          commandTimeout(commandTimeout),
          token(std::move(token))
    {}
    Api api;
    Handles handles;
    std::chrono::seconds commandTimeout;
    CancellationToken token;
    bool inTransaction = false;
};

OdbcClient::Session::Session(const QString& connectionString, std::chrono::seconds loginTimeout,
                             std::chrono::seconds commandTimeout, CancellationToken token)
    : state_(std::make_unique<State>(connectionString, loginTimeout, commandTimeout, std::move(token)))
{}

OdbcClient::Session::~Session()
{
    // Closing without a commit gives the reservation back.
    if (state_ && state_->inTransaction) {
        try {
            Rollback();
        } catch (...) {}
    }
}

void OdbcClient::Session::BeginSerializable()
{
    auto& s = *state_;
    s.api.Check(s.api.SetConnectAttr(s.handles.dbc, SQL_ATTR_TXN_ISOLATION,
                                     reinterpret_cast<SQLPOINTER>(SQL_TXN_SERIALIZABLE), 0),
                SQL_HANDLE_DBC, s.handles.dbc);
    s.api.Check(
        s.api.SetConnectAttr(s.handles.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        SQL_HANDLE_DBC, s.handles.dbc);
    s.inTransaction = true;
}

void OdbcClient::Session::Commit()
{
    auto& s = *state_;
    s.api.Check(s.api.EndTran(SQL_HANDLE_DBC, s.handles.dbc, SQL_COMMIT), SQL_HANDLE_DBC, s.handles.dbc);
    s.inTransaction = false;
}

void OdbcClient::Session::Rollback()
{
    auto& s = *state_;
    s.inTransaction = false;
    s.api.Check(s.api.EndTran(SQL_HANDLE_DBC, s.handles.dbc, SQL_ROLLBACK), SQL_HANDLE_DBC, s.handles.dbc);
}

void OdbcClient::Session::Execute(const QString& sql, const std::vector<QString>& parameters)
{
    auto& s = *state_;
    s.token.ThrowIfCancellationRequested();
    SQLHSTMT stmt = s.handles.Statement();
    const StatementWatch watch(s.api, stmt, s.token, s.commandTimeout);
    watch.Run([&] {
        Wide text(sql);
        s.api.Check(s.api.Prepare(stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt);
        const Parameters bound(s.api, stmt, parameters);
        const SQLRETURN rc = s.api.Execute(stmt);
        if (rc != SQL_NO_DATA) s.api.Check(rc, SQL_HANDLE_STMT, stmt);  // no rows touched is no failure
    });
}

std::optional<QString> OdbcClient::Session::Scalar(const QString& sql, const std::vector<QString>& parameters)
{
    auto& s = *state_;
    s.token.ThrowIfCancellationRequested();
    SQLHSTMT stmt = s.handles.Statement();
    const StatementWatch watch(s.api, stmt, s.token, s.commandTimeout);
    return watch.Run([&]() -> std::optional<QString> {
        Wide text(sql);
        s.api.Check(s.api.Prepare(stmt, text.data(), SQL_NTS), SQL_HANDLE_STMT, stmt);
        const Parameters bound(s.api, stmt, parameters);
        s.api.Check(s.api.Execute(stmt), SQL_HANDLE_STMT, stmt);
        watch.Reading();
        const SQLRETURN rc = s.api.Fetch(stmt);
        if (rc == SQL_NO_DATA) return std::nullopt;
        s.api.Check(rc, SQL_HANDLE_STMT, stmt);
        CellReader cells{s.api, stmt, watch, 1 << 20};
        return cells.Wide(1);
    });
}

}  // namespace TarelBarcode::Data
