// A driver manager that hands out handles, counts the ones not freed yet and fails every
// connect: what a program leaks on a failed connect shows in the count.

#include <sqlext.h>

#include <atomic>

namespace {

std::atomic<int> live{0};

SQLRETURN Allocate(SQLHANDLE* out)
{
    *out = new int(0);
    ++live;
    return SQL_SUCCESS;
}

}  // namespace

extern "C" {

int FakeOdbcLiveHandles()
{
    return live.load();
}

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE* out)
{
    return Allocate(out);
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

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*,
                                    SQLUSMALLINT)
{
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLWCHAR*, SQLINTEGER*, SQLWCHAR*, SQLSMALLINT,
                                 SQLSMALLINT*)
{
    return SQL_NO_DATA;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

// Bound but never reached: the connect fails first.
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
SQLRETURN SQL_API SQLPrepareW(SQLHSTMT, SQLWCHAR*, SQLINTEGER)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
                                   SQLPOINTER, SQLLEN, SQLLEN*)
{
    return SQL_ERROR;
}
SQLRETURN SQL_API SQLExecute(SQLHSTMT)
{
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

}  // extern "C"
