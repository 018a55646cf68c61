// A driver manager that hands out handles, counts the ones not freed yet and the connects asked
// for, and fails every connect: what a program leaks on a failed connect shows in the count. Only
// the data sources "slow" and "pieces" connect. Each statement run on "slow" fails with the
// driver's own time-out (HYT00); one run on "pieces" gives one row whose one cell comes in slow
// pieces for seconds, and a cancel that arrives while a piece is being handed over is counted
// (real drivers crash on it). "postgres" and "sqlserver" name their server and take transactions:
// every statement succeeds with no rows, except one whose text holds "falla", and what they are
// asked is logged.

#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::atomic<int> live{0};
std::atomic<int> connects{0};

// What a handle holds: nothing yet, a connection to "slow" (or its statement), or a statement
// that has timed out.
enum State : int { Idle = 0, Slow = 1, TimedOut = 2, Pieces = 3, Postgres = 4, SqlServer = 5 };

std::atomic<int> piecesGiven{0};
std::atomic<bool> inGetData{false};
std::atomic<int> cancelsDuringRead{0};
std::string logged;  // one line a call: autocommit off, each statement's text, commit, rollback
std::string lastPrepared;

bool Logs(int state)
{
    return state == Postgres || state == SqlServer;
}

int& StateOf(SQLHANDLE handle)
{
    return *static_cast<int*>(handle);
}

SQLRETURN Allocate(SQLHANDLE parent, SQLHANDLE* out)
{
    *out = new int(parent && StateOf(parent) != Idle && StateOf(parent) != TimedOut ? StateOf(parent) : Idle);
    ++live;
    return SQL_SUCCESS;
}

bool Names(const SQLWCHAR* text, const char* wanted)
{
    for (size_t i = 0; text[i]; ++i) {
        size_t j = 0;
        while (wanted[j] && text[i + j] == SQLWCHAR(wanted[j])) ++j;
        if (!wanted[j]) return true;
    }
    return false;
}

}  // namespace

extern "C" {

int FakeOdbcLiveHandles()
{
    return live.load();
}

int FakeOdbcConnects()
{
    return connects.load();
}

int FakeOdbcCancelsDuringRead()
{
    return cancelsDuringRead.load();
}

// The log so far, emptied by the call.
const char* FakeOdbcTakeLog()
{
    static std::string taken;
    taken = std::move(logged);
    logged.clear();
    return taken.c_str();
}

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT, SQLHANDLE parent, SQLHANDLE* out)
{
    return Allocate(parent, out);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE handle)
{
    delete static_cast<int*>(handle);
    --live;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER)
{
    if (Logs(StateOf(dbc)) && attribute == SQL_ATTR_AUTOCOMMIT && value == SQLPOINTER(SQL_AUTOCOMMIT_OFF))
        logged += "autocommit off\n";
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND, SQLWCHAR* text, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                    SQLSMALLINT*, SQLUSMALLINT)
{
    ++connects;
    if (!text) return SQL_ERROR;
    if (Names(text, "DSN=slow"))
        StateOf(dbc) = Slow;
    else if (Names(text, "DSN=pieces"))
        StateOf(dbc) = Pieces;
    else if (Names(text, "DSN=postgres"))
        StateOf(dbc) = Postgres;
    else if (Names(text, "DSN=sqlserver"))
        StateOf(dbc) = SqlServer;
    else
        return SQL_ERROR;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length)
{
    if (!handle || StateOf(handle) != TimedOut || record != 1) return SQL_NO_DATA;
    static const char code[] = "HYT00";
    static const char text[] = "Query timeout expired";
    for (int i = 0; i < 6; ++i) state[i] = SQLWCHAR(code[i]);
    if (native) *native = 0;
    SQLSMALLINT n = 0;
    for (; text[n] && n + 1 < size; ++n) message[n] = SQLWCHAR(text[n]);
    if (size > 0) message[n] = 0;
    if (length) *length = n;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

// Bound but never reached: the connect fails first, or on "slow" the statement.
SQLRETURN SQL_API SQLTablesW(SQLHSTMT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                             SQLWCHAR*, SQLSMALLINT)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLColumnsW(SQLHSTMT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                              SQLWCHAR*, SQLSMALLINT)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt)
{
    if (Logs(StateOf(stmt))) return SQL_NO_DATA;
    if (StateOf(stmt) != Pieces) return SQL_ERROR;
    return piecesGiven.exchange(0) < 0 ? SQL_NO_DATA : SQL_SUCCESS;
}
// 30 pieces of 50 ms each, every one filling the buffer, the length never told.
SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER buffer, SQLLEN size,
                             SQLLEN* indicator)
{
    if (StateOf(stmt) != Pieces || size < 4) return SQL_ERROR;
    inGetData = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto* text = static_cast<SQLWCHAR*>(buffer);
    const SQLLEN room = size / SQLLEN(sizeof(SQLWCHAR)) - 1;
    for (SQLLEN i = 0; i < room; ++i) text[i] = SQLWCHAR(u'x');
    text[room] = 0;
    const bool last = ++piecesGiven >= 30;
    if (last) piecesGiven = -1;
    *indicator = last ? room * SQLLEN(sizeof(SQLWCHAR)) : SQL_NO_TOTAL;
    inGetData = false;
    return last ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}
SQLRETURN SQL_API SQLDataSourcesW(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*, SQLSMALLINT,
                                  SQLSMALLINT*)
{
    return SQL_NO_DATA;
}
SQLRETURN SQL_API SQLPrepareW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER)
{
    if (Logs(StateOf(stmt))) {
        lastPrepared.clear();
        for (size_t i = 0; text[i]; ++i) lastPrepared += char(text[i]);
        logged += lastPrepared + '\n';
        return SQL_SUCCESS;
    }
    return StateOf(stmt) == Slow || StateOf(stmt) == Pieces ? SQL_SUCCESS : SQL_ERROR;
}
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                   SQLPOINTER, SQLLEN, SQLLEN*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt)
{
    if (Logs(StateOf(stmt))) return lastPrepared.find("falla") == std::string::npos ? SQL_SUCCESS : SQL_ERROR;
    if (StateOf(stmt) == Pieces) {
        piecesGiven = 0;
        return SQL_SUCCESS;
    }
    if (StateOf(stmt) == Slow) StateOf(stmt) = TimedOut;
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count)
{
    if (Logs(StateOf(stmt))) {
        *count = 0;
        return SQL_SUCCESS;
    }
    if (StateOf(stmt) != Pieces) return SQL_ERROR;
    *count = 1;
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT stmt, SQLUSMALLINT, SQLWCHAR* name, SQLSMALLINT, SQLSMALLINT* length,
                                  SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT*, SQLSMALLINT*)
{
    if (StateOf(stmt) != Pieces) return SQL_ERROR;
    name[0] = SQLWCHAR(u'x');
    name[1] = 0;
    *length = 1;
    *type = SQL_WLONGVARCHAR;
    *size = 0;
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE handle, SQLSMALLINT completion)
{
    if (!Logs(StateOf(handle))) return SQL_ERROR;
    logged += completion == SQL_ROLLBACK ? "rollback\n" : "commit\n";
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLCancel(SQLHSTMT)
{
    if (inGetData) ++cancelsDuringRead;
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT what, SQLPOINTER value, SQLSMALLINT size, SQLSMALLINT* length)
{
    const int state = StateOf(dbc);
    if (!Logs(state)) return SQL_ERROR;
    if (what == SQL_TXN_CAPABLE) {
        *static_cast<SQLUSMALLINT*>(value) = SQL_TC_ALL;
        return SQL_SUCCESS;
    }
    if (what != SQL_DBMS_NAME) return SQL_ERROR;
    const std::string name = state == Postgres ? "PostgreSQL" : "Microsoft SQL Server";
    if (size <= SQLSMALLINT(name.size())) return SQL_ERROR;
    name.copy(static_cast<char*>(value), name.size());
    static_cast<char*>(value)[name.size()] = 0;
    if (length) *length = SQLSMALLINT(name.size());
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    return SQL_ERROR;
}

}  // extern "C"
