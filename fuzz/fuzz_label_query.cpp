// A label's own SQL query, checked as the providers check it, against SQLite's own reading of the
// same text: a query the check lets through must prepare, where it prepares at all, as one
// statement that SQLite marks read-only, that calls none of the functions drivers and servers
// add to load code or touch files (registered here as traps), with no second statement after
// it; and every placeholder the scanner binds must be a parameter of that statement, never text
// inside a string or a comment.

#include "FuzzSupport.h"

#include "data/SqlParameters.h"

#include <sqlite3.h>

#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(Bytes(data, size));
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
