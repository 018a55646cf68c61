// A driver manager that hands out handles, counts the ones not freed yet and fails every
// connect: what a program leaks on a failed connect shows in the count. Only the data source
// "slow" connects; each statement run on it fails with the driver's own time-out (HYT00).

#include <sqlext.h>

#include <atomic>

namespace {

std::atomic<int> live{0};

// What a handle holds: nothing yet, a connection to "slow" (or its statement), or a statement
// that has timed out.
enum State : int { Idle = 0, Slow = 1, TimedOut = 2 };

int& StateOf(SQLHANDLE handle)
{
    return *static_cast<int*>(handle);
}

SQLRETURN Allocate(SQLHANDLE parent, SQLHANDLE* out)
{
    *out = new int(parent && StateOf(parent) == Slow ? Slow : Idle);
    ++live;
    return SQL_SUCCESS;
}

bool NamesSlow(const SQLWCHAR* text)
{
    static const char wanted[] = "DSN=slow";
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

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND, SQLWCHAR* text, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                    SQLSMALLINT*, SQLUSMALLINT)
{
    if (!text || !NamesSlow(text)) return SQL_ERROR;
    StateOf(dbc) = Slow;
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
SQLRETURN SQL_API SQLFetch(SQLHSTMT)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLGetData(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLDataSourcesW(SQLHENV, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLWCHAR*, SQLSMALLINT,
                                  SQLSMALLINT*)
{
    return SQL_NO_DATA;
}
SQLRETURN SQL_API SQLPrepareW(SQLHSTMT stmt, SQLWCHAR*, SQLINTEGER)
{
    return StateOf(stmt) == Slow ? SQL_SUCCESS : SQL_ERROR;
}
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                   SQLPOINTER, SQLLEN, SQLLEN*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt)
{
    if (StateOf(stmt) == Slow) StateOf(stmt) = TimedOut;
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT, SQLSMALLINT*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT, SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                                  SQLSMALLINT*, SQLSMALLINT*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLCancel(SQLHSTMT)
{
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    return SQL_ERROR;
}

}  // extern "C"
