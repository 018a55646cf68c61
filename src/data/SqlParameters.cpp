#include "data/SqlParameters.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace TarelBarcode::Data {

namespace {

// The lexical rules of one server's reader.
struct Reading {
    bool BackslashEscapes = false;  // inside '…' and "…"
    bool HashComments = false;  // "#" to the end of the line
    bool DashCommentNeedsBlank = false;  // "--" opens a comment only before a blank or control character
    bool NestedComments = false;
    bool ExecutableComments = false;  // "/*!" and "/*M!" hold code the server runs
    bool Brackets = true;  // [name]
    bool BracketDoubling = true;  // "]]" inside [name]
    bool Backticks = true;  // `name`
};

// Strings and quoted names doubled their closing quote everywhere; the readers differ in the rest.
constexpr Reading Generic{};
constexpr Reading SqliteReading{.BracketDoubling = false};
constexpr Reading SqlServerReading{.NestedComments = true, .Backticks = false};
constexpr Reading MySqlReading{.BackslashEscapes = true,
                               .HashComments = true,
                               .DashCommentNeedsBlank = true,
                               .ExecutableComments = true,
                               .Brackets = false};
// A MySQL server in NO_BACKSLASH_ESCAPES mode.
constexpr Reading MySqlPlainReading{
    .HashComments = true, .DashCommentNeedsBlank = true, .ExecutableComments = true, .Brackets = false};

// The reading placeholders are found with.
const Reading& PlaceholderReading(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Sqlite:
        return SqliteReading;
    case SqlDialect::SqlServer:
        return SqlServerReading;
    case SqlDialect::MySql:
        return MySqlReading;
    case SqlDialect::Access:
    case SqlDialect::Unknown:
        return Generic;
    }
    return Generic;
}

// Every reading a statement check must pass.
std::vector<Reading> CheckReadings(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Sqlite:
        return {SqliteReading};
    case SqlDialect::SqlServer:
        return {SqlServerReading};
    case SqlDialect::MySql:
        return {MySqlReading, MySqlPlainReading};
    case SqlDialect::Access:  // [names], with or without "]]" inside
        return {Generic, SqliteReading};
    case SqlDialect::Unknown:
        return {Generic, SqliteReading, SqlServerReading, MySqlReading, MySqlPlainReading};
    }
    return {Generic};
}

enum class SpanKind { Code, Quoted, Comment };

struct Span {
    qsizetype Begin;
    qsizetype End;
    SpanKind Kind;
};

struct Lexed {
    std::vector<Span> Spans;
    bool Closed = true;  // no string, quoted name or comment runs off the end
};

bool BlankOrControl(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Splits the text as the reading's server does; a string or comment left open runs to the end.
Lexed Lex(const QString& sql, const Reading& r)
{
    Lexed out;
    const qsizetype n = sql.size();
    qsizetype code = 0;  // where the current run of code began
    bool inExecutable = false;
    const auto push = [&](qsizetype begin, qsizetype end, SpanKind kind) {
        if (code < begin) out.Spans.push_back({code, begin, SpanKind::Code});
        out.Spans.push_back({begin, end, kind});
        code = end;
    };
    const auto at = [&](qsizetype i) { return i < n ? sql[i] : QChar(); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || (c == u'`' && r.Backticks) || (c == u'[' && r.Brackets)) {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const bool doubling = c != u'[' || r.BracketDoubling;
            const bool escapes = r.BackslashEscapes && (c == u'\'' || c == u'"');
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (escapes && sql[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == close) {
                    if (doubling && at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    closed = true;
                    break;
                }
                ++j;
            }
            j = std::min(j, n);
            out.Closed = out.Closed && closed;
            push(i, j, SpanKind::Quoted);
            i = j;
            continue;
        }
        const bool dash =
            c == u'-' && at(i + 1) == u'-' && (!r.DashCommentNeedsBlank || i + 2 >= n || BlankOrControl(sql[i + 2]));
        if (dash || (c == u'#' && r.HashComments)) {
            const qsizetype eol = sql.indexOf(u'\n', i);
            const qsizetype j = eol < 0 ? n : eol;
            push(i, j, SpanKind::Comment);
            i = j;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            if (r.ExecutableComments && !inExecutable
                && (at(i + 2) == u'!' || (at(i + 2) == u'M' && at(i + 3) == u'!'))) {
                qsizetype j = i + (at(i + 2) == u'!' ? 3 : 4);
                while (j < n && sql[j].isDigit()) ++j;  // the server version it asks for
                push(i, j, SpanKind::Comment);
                inExecutable = true;
                i = j;
                continue;
            }
            int depth = 1;
            qsizetype j = i + 2;
            while (j < n && depth > 0) {
                if (sql[j] == u'*' && at(j + 1) == u'/') {
                    --depth;
                    j += 2;
                } else if (r.NestedComments && sql[j] == u'/' && at(j + 1) == u'*') {
                    ++depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            out.Closed = out.Closed && depth == 0;
            push(i, j, SpanKind::Comment);
            i = j;
            continue;
        }
        if (inExecutable && c == u'*' && at(i + 1) == u'/') {
            push(i, i + 2, SpanKind::Comment);
            inExecutable = false;
            i += 2;
            continue;
        }
        ++i;
    }
    if (code < n) out.Spans.push_back({code, n, SpanKind::Code});
    out.Closed = out.Closed && !inExecutable;
    return out;
}

struct Placeholder {
    qsizetype Begin;
    qsizetype End;  // the closing brace
    QString Name;
};

// Placeholders stand only where SQL can hold a value: never inside a string, a quoted name or a
// comment, whose text the database keeps as it is.
std::vector<Placeholder> Scan(const QString& sql, SqlDialect dialect)
{
    std::vector<Placeholder> found;
    for (const Span& span : Lex(sql, PlaceholderReading(dialect)).Spans) {
        if (span.Kind != SpanKind::Code) continue;
        for (qsizetype p = span.Begin; p < span.End;) {
            if (sql[p] != u'{') {
                ++p;
                continue;
            }
            qsizetype q = p + 1;
            while (q < span.End && sql[q] != u'}' && sql[q] != u'{') ++q;
            const QString name = q < span.End && sql[q] == u'}' ? sql.mid(p + 1, q - p - 1).trimmed() : QString();
            if (name.isEmpty()) {
                ++p;
                continue;
            }
            found.push_back({p, q, name});
            p = q + 1;
        }
    }
    return found;
}

// The words, punctuation and quoted texts of the code, comments left out.
struct Token {
    enum Type { Word, Quoted, Mark };
    Type Kind;
    QString Text;
    qsizetype Begin = 0;  // where it stands in the text
    bool Is(const char16_t* word) const
    {
        return Kind == Word && Text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }
    bool IsMark(char16_t c) const { return Kind == Mark && Text.size() == 1 && Text[0] == c; }
};

bool WordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#';
}

std::optional<std::vector<Token>> Tokens(const QString& sql, const Reading& reading)
{
    const Lexed lexed = Lex(sql, reading);
    if (!lexed.Closed) return std::nullopt;
    std::vector<Token> tokens;
    for (const Span& span : lexed.Spans) {
        if (span.Kind == SpanKind::Comment) continue;
        if (span.Kind == SpanKind::Quoted) {
            tokens.push_back({Token::Quoted, sql.mid(span.Begin, span.End - span.Begin), span.Begin});
            continue;
        }
        for (qsizetype i = span.Begin; i < span.End;) {
            const QChar c = sql[i];
            if (BlankOrControl(c)) {
                ++i;
            } else if (WordChar(c)) {
                // A number ends before a letter: SQL Server reads "1DELETE" as 1 and DELETE.
                const bool number = c.isDigit();
                qsizetype j = i;
                while (j < span.End && (number ? sql[j].isDigit() : WordChar(sql[j]))) ++j;
                tokens.push_back({Token::Word, sql.mid(i, j - i), i});
                i = j;
            } else {
                tokens.push_back({Token::Mark, QString(c), i});
                ++i;
            }
        }
    }
    return tokens;
}

using TokenIt = std::vector<Token>::const_iterator;

// One past the parenthesis that closes the one at open; none when it never closes.
std::optional<TokenIt> SkipGroup(TokenIt open, TokenIt end)
{
    int depth = 0;
    for (TokenIt t = open; t != end; ++t) {
        if (t->IsMark(u'(')) ++depth;
        if (t->IsMark(u')') && --depth == 0) return t + 1;
    }
    return std::nullopt;
}

bool QueryBody(TokenIt begin, TokenIt end);

// The common tables after WITH, each a name, its optional columns and AS (a query): where they
// end, or none when they are not that.
std::optional<TokenIt> CommonTables(TokenIt t, TokenIt end)
{
    if (t != end && t->Is(u"RECURSIVE")) ++t;
    for (;;) {
        if (t == end || t->Kind == Token::Mark) return std::nullopt;
        const bool xmlNamespaces = t->Is(u"XMLNAMESPACES");
        ++t;
        if (t != end && t->IsMark(u'(')) {
            const std::optional<TokenIt> after = SkipGroup(t, end);
            if (!after) return std::nullopt;
            t = *after;
            if (xmlNamespaces) {  // SQL Server's namespace list: no query of its own
                if (t != end && t->IsMark(u',')) {
                    ++t;
                    continue;
                }
                return t;
            }
        }
        if (t == end || !t->Is(u"AS")) return std::nullopt;
        ++t;
        if (t != end && t->Is(u"NOT")) ++t;
        if (t != end && t->Is(u"MATERIALIZED")) ++t;
        if (t == end || !t->IsMark(u'(')) return std::nullopt;
        const std::optional<TokenIt> after = SkipGroup(t, end);
        if (!after || !QueryBody(t + 1, *after - 1)) return std::nullopt;
        t = *after;
        if (t != end && t->IsMark(u',')) {
            ++t;
            continue;
        }
        return t;
    }
}

// A query inside parentheses: a SELECT, VALUES, a parenthesised query, or WITH before one.
bool QueryBody(TokenIt begin, TokenIt end)
{
    if (begin == end) return false;
    if (begin->Is(u"SELECT") || begin->Is(u"VALUES")) return true;
    if (begin->IsMark(u'(')) {
        const std::optional<TokenIt> after = SkipGroup(begin, end);
        return after && QueryBody(begin + 1, *after - 1);
    }
    if (begin->Is(u"WITH")) {
        const std::optional<TokenIt> t = CommonTables(begin + 1, end);
        return t && QueryBody(*t, end);
    }
    return false;
}

// Words that start a statement which writes, runs code, copies rows somewhere or moves messages.
bool WritingWord(TokenIt t, TokenIt begin, TokenIt end)
{
    static const char16_t* const words[] = {
        u"INTO",        u"INSERT",    u"UPDATE",     u"DELETE",  u"MERGE", u"DROP",     u"CREATE",  u"ALTER",
        u"TRUNCATE",    u"RENAME",    u"EXEC",       u"EXECUTE", u"CALL",  u"GRANT",    u"REVOKE",  u"DENY",
        u"BULK",        u"BACKUP",    u"RESTORE",    u"DBCC",    u"KILL",  u"SHUTDOWN", u"DISABLE", u"ENABLE",
        u"RECONFIGURE", u"WRITETEXT", u"UPDATETEXT", u"RECEIVE", u"SEND",  u"MOVE"};
    if (t->Kind != Token::Word) return false;
    if (t->Is(u"UPDATE") && t != begin && (t - 1)->Is(u"FOR")) return false;  // a locking read
    // END also closes a CASE, BEGIN only opens a statement
    const bool next = t + 1 != end;
    if (t->Is(u"BEGIN") && next && (t + 1)->Is(u"DIALOG")) return true;
    if (t->Is(u"END") && next && (t + 1)->Is(u"CONVERSATION")) return true;
    // A sequence moves on however it is read (NEXT VALUE FOR, NEXTVAL, seq.nextval); ADD SIGNATURE
    // and ADD SENSITIVITY change a module or a column's labels.
    if (t->Is(u"NEXT") && next && (t + 1)->Is(u"VALUE")) return true;
    if (t->Is(u"NEXTVAL") || t->Is(u"SETVAL")) return true;
    if (t->Is(u"ADD") && next && ((t + 1)->Is(u"SIGNATURE") || (t + 1)->Is(u"SENSITIVITY") || (t + 1)->Is(u"COUNTER")))
        return true;
    return std::any_of(std::begin(words), std::end(words), [&](const char16_t* w) { return t->Is(w); });
}

// The name a word or quoted name stands for; none for a string or a mark.
std::optional<QString> NameOf(const Token& t)
{
    if (t.Kind == Token::Word) return t.Text;
    if (t.Kind != Token::Quoted || t.Text.size() < 2) return std::nullopt;
    const QChar open = t.Text.front();
    if (open != u'"' && open != u'`' && open != u'[') return std::nullopt;
    const QChar close = open == u'[' ? QChar(u']') : open;
    return t.Text.mid(1, t.Text.size() - 2).replace(QString(2, close), QString(close));
}

// Calls of a function or procedure that loads code, runs commands, reaches another server, runs
// text as SQL or reads or writes files: the first one's name as written.
std::optional<QString> ForbiddenCall(const std::vector<Token>& tokens)
{
    const auto forbidden = [](const Token& t) {
        const std::optional<QString> name = NameOf(t);
        return name && SqlParameters::IsForbiddenFunction(*name);
    };
    for (TokenIt t = tokens.begin(); t != tokens.end(); ++t) {
        // Called with parentheses, or named after EXEC or CALL with its schema, if any, before it.
        if (!forbidden(*t)) continue;
        const TokenIt next = t + 1;
        if (next != tokens.end() && next->IsMark(u'(')) return NameOf(*t);
        TokenIt first = t;
        while (first - tokens.begin() >= 2 && (first - 1)->IsMark(u'.')) first -= (first - 2)->IsMark(u'.') ? 1 : 2;
        if (first != tokens.begin()
            && ((first - 1)->Is(u"EXEC") || (first - 1)->Is(u"EXECUTE") || (first - 1)->Is(u"CALL")))
            return NameOf(*t);
    }
    return std::nullopt;
}

// Why the form of a query keeps it from running.
struct Refused {
    enum Kind { Function, Statement, SecondStatement, Locking, Other };
    Kind Why;
    std::optional<QString> Text;  // what it names, as written
};

// The words of tokens [begin, end) as written, one blank between them.
QString Words(TokenIt begin, TokenIt end)
{
    QStringList words;
    for (TokenIt t = begin; t != end; ++t) words.append(t->Text);
    return words.join(u' ');
}

// A clause that locks the rows read or the tables they come from: one past its end, or none.
// Anywhere in the code, as a subquery's lock holds as the statement's does.
std::optional<TokenIt> LockingClause(TokenIt t, TokenIt begin, TokenIt end, bool tableHints)
{
    // FOR UPDATE, FOR NO KEY UPDATE, FOR SHARE, FOR KEY SHARE; MySQL's LOCK IN SHARE MODE.
    static const std::vector<std::vector<const char16_t*>> clauses{{u"FOR", u"UPDATE"},
                                                                   {u"FOR", u"NO", u"KEY", u"UPDATE"},
                                                                   {u"FOR", u"SHARE"},
                                                                   {u"FOR", u"KEY", u"SHARE"},
                                                                   {u"LOCK", u"IN", u"SHARE", u"MODE"}};
    const auto follows = [&](const std::vector<const char16_t*>& words) -> std::optional<TokenIt> {
        TokenIt at = t;
        for (const char16_t* w : words) {
            if (at == end || !at->Is(w)) return std::nullopt;
            ++at;
        }
        return at;
    };
    for (const auto& words : clauses)
        if (const std::optional<TokenIt> after = follows(words)) return after;
    // IBM i: WITH RS USE AND KEEP EXCLUSIVE LOCKS.
    if (t->Is(u"KEEP") && t + 1 != end && t + 2 != end && (t + 2)->Is(u"LOCKS")) return t + 3;
    // SQL Server's table hints that lock, in their list: WITH (UPDLOCK, ROWLOCK).
    static const char16_t* const hints[] = {u"UPDLOCK",  u"XLOCK",   u"HOLDLOCK",     u"TABLOCK",
                                            u"TABLOCKX", u"PAGLOCK", u"SERIALIZABLE", u"REPEATABLEREAD"};
    if (tableHints && t->Kind == Token::Word
        && std::any_of(std::begin(hints), std::end(hints), [&](const char16_t* h) { return t->Is(h); })) {
        const bool opened = t != begin && ((t - 1)->IsMark(u'(') || (t - 1)->IsMark(u','));
        const bool closed = t + 1 != end && ((t + 1)->IsMark(u')') || (t + 1)->IsMark(u','));
        if (opened && closed) return t + 1;
    }
    return std::nullopt;
}

// The first word of a statement, past the parentheses a query may open with.
TokenIt StatementWord(TokenIt t, TokenIt end)
{
    while (t != end && t->IsMark(u'(')) ++t;
    return t;
}

// The statement's form, as one reading splits it: one SELECT, or WITH ... SELECT.
std::optional<Refused> StatementForm(std::vector<Token> tokens, bool tableHints)
{
    if (!tokens.empty() && tokens.back().IsMark(u';')) tokens.pop_back();
    const TokenIt end = tokens.end();
    TokenIt first = StatementWord(tokens.begin(), end);
    if (first == end || first->Kind != Token::Word) return Refused{Refused::Other, std::nullopt};
    if (!first->Is(u"SELECT") && !first->Is(u"WITH")) return Refused{Refused::Statement, first->Text};
    if (std::any_of(tokens.cbegin(), end, [](const Token& t) { return t.IsMark(u';'); }))
        return Refused{Refused::SecondStatement, std::nullopt};
    const auto writing = [&]() -> std::optional<Refused> {
        for (TokenIt t = tokens.begin(); t != end; ++t)
            if (WritingWord(t, tokens.begin(), end)) return Refused{Refused::Other, t->Text};
        return std::nullopt;
    };
    if (first->Is(u"WITH")) {
        const std::optional<TokenIt> main = CommonTables(first + 1, end);
        if (!main) return writing().value_or(Refused{Refused::Other, std::nullopt});
        first = StatementWord(*main, end);
        if (first == end || first->Kind != Token::Word) return Refused{Refused::Other, std::nullopt};
        if (!first->Is(u"SELECT")) return Refused{Refused::Statement, first->Text};
    }
    for (TokenIt t = tokens.begin(); t != end; ++t)
        if (const std::optional<TokenIt> after = LockingClause(t, tokens.begin(), end, tableHints))
            return Refused{Refused::Locking, Words(t, *after)};
    return writing();
}

}  // namespace

SqlDialect SqlParameters::DialectOf(Core::DataProviderKind kind)
{
    switch (kind) {
    case Core::DataProviderKind::Sqlite:
        return SqlDialect::Sqlite;
    case Core::DataProviderKind::SqlServer:
        return SqlDialect::SqlServer;
    case Core::DataProviderKind::MySql:
        return SqlDialect::MySql;
    case Core::DataProviderKind::Access:
        return SqlDialect::Access;
    case Core::DataProviderKind::Csv:
    case Core::DataProviderKind::Excel:
    case Core::DataProviderKind::Db2i:
    case Core::DataProviderKind::Odbc:
        return SqlDialect::Unknown;
    }
    return SqlDialect::Unknown;
}

QStringList SqlParameters::Names(const std::optional<QString>& sql, SqlDialect dialect)
{
    QStringList names;
    if (!sql) return names;
    for (const Placeholder& p : Scan(*sql, dialect))
        if (!names.contains(p.Name, Qt::CaseInsensitive)) names.append(p.Name);
    return names;
}

std::pair<QString, QStringList> SqlParameters::Bind(const QString& sql, const TextMap& values,
                                                    const std::function<QString(int)>& marker, SqlDialect dialect)
{
    QString text;
    QStringList parameters;
    qsizetype from = 0;
    for (const Placeholder& p : Scan(sql, dialect)) {
        text += QStringView(sql).mid(from, p.Begin - from);
        text += marker(static_cast<int>(parameters.size()));
        const auto it = values.find(p.Name);
        parameters.append(it == values.end() ? QString() : it->second);
        from = p.End + 1;
    }
    text += QStringView(sql).mid(from);
    return {text, parameters};
}

bool SqlParameters::IsForbiddenFunction(QStringView name)
{
    // By server: SQLite, its shell's file functions and the ODBC driver's (some builds of it add
    // import and export); MySQL and MariaDB, with the command functions an added library brings;
    // SQL Server; IBM i.
    // PostgreSQL's file and sequence functions, those that run text as a query of their own, end
    // or signal other sessions or act on the server, which no read-only transaction stops; MySQL's
    // sys procedure that runs text and its named locks, held for the connection's life.
    static const char16_t* const more[] = {u"nextval",
                                           u"setval",
                                           u"pg_read_file",
                                           u"pg_read_binary_file",
                                           u"pg_ls_dir",
                                           u"pg_stat_file",
                                           u"lo_export",
                                           u"lo_import",
                                           u"query_to_xml",
                                           u"query_to_xmlschema",
                                           u"query_to_xml_and_xmlschema",
                                           u"cursor_to_xml",
                                           u"cursor_to_xmlschema",
                                           u"pg_terminate_backend",
                                           u"pg_cancel_backend",
                                           u"pg_reload_conf",
                                           u"pg_rotate_logfile",
                                           u"pg_switch_wal",
                                           u"execute_prepared_stmt",
                                           u"get_lock"};
    if (std::any_of(std::begin(more), std::end(more),
                    [&](const char16_t* n) { return name.compare(QStringView(n), Qt::CaseInsensitive) == 0; }))
        return true;
    // PostgreSQL's advisory locks (a session's outlive the read) and its statistics resets.
    for (const char16_t* prefix : {u"pg_advisory_", u"pg_try_advisory_", u"pg_stat_reset"})
        if (name.startsWith(QStringView(prefix), Qt::CaseInsensitive)) return true;
    static const char16_t* const names[] = {u"load_extension", u"readfile",       u"writefile",
                                            u"edit",           u"fts3_tokenizer", u"fsdir",
                                            u"zipfile",        u"blob_import",    u"blob_export",
                                            u"import_csv",     u"import_sql",     u"export_csv",
                                            u"export_html",    u"export_json",    u"export_sql",
                                            u"export_xml",     u"load_file",      u"sys_exec",
                                            u"sys_eval",       u"openrowset",     u"opendatasource",
                                            u"openquery",      u"sp_executesql",  u"sp_execute",
                                            u"sp_prepexec",    u"sp_configure",   u"sp_addextendedproc",
                                            u"qcmdexc",        u"ifs_read",       u"ifs_read_binary",
                                            u"ifs_read_utf8",  u"ifs_write",      u"ifs_write_binary",
                                            u"ifs_write_utf8"};
    // SQL Server's extended procedures reach outside the server; its system procedures (found in
    // master before the database's own) run given text, mail results, start jobs or grant roles.
    if (name.startsWith(u"xp_", Qt::CaseInsensitive) || name.startsWith(u"sp_", Qt::CaseInsensitive)) return true;
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char16_t* n) { return name.compare(QStringView(n), Qt::CaseInsensitive) == 0; });
}

namespace {

// Words that write a server file or read one, wherever they stand: a string given to a procedure
// that runs text is SQL too. Backslashes go first, since MySQL drops them inside strings.
std::optional<QString> FileWords(const QString& sql)
{
    QString plain = sql;
    plain.remove(u'\\');
    for (const char16_t* word : {u"OUTFILE", u"DUMPFILE", u"LOAD_FILE"}) {
        const qsizetype at = plain.indexOf(QStringView(word), 0, Qt::CaseInsensitive);
        if (at >= 0) return plain.mid(at, QStringView(word).size());
    }
    return std::nullopt;
}

}  // namespace

QString SqlParameters::MySqlModeAsChecked(const QString& mode)
{
    static const char16_t* const splitting[] = {
        u"ANSI_QUOTES", u"NO_BACKSLASH_ESCAPES", u"ANSI", u"DB2", u"MAXDB", u"MSSQL", u"ORACLE", u"POSTGRESQL"};
    QStringList kept;
    for (const QString& part : mode.split(u',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toUpper();
        // The server's names are letters and underscores: anything else can't be set back safely.
        if (name.isEmpty() || kept.contains(name)
            || !std::all_of(name.begin(), name.end(), [](QChar c) { return (c >= u'A' && c <= u'Z') || c == u'_'; })
            || std::any_of(std::begin(splitting), std::end(splitting),
                           [&](const char16_t* s) { return name == QStringView(s); }))
            continue;
        kept.append(name);
    }
    return kept.join(u',');
}

namespace {

std::optional<Refused> Refuse(const QString& sql, SqlDialect dialect)
{
    if (std::optional<QString> word = FileWords(sql)) return Refused{Refused::Function, word};
    std::vector<std::optional<std::vector<Token>>> readings;
    for (const Reading& r : CheckReadings(dialect)) readings.push_back(Tokens(sql, r));
    for (const auto& tokens : readings)
        if (tokens)
            if (std::optional<QString> name = ForbiddenCall(*tokens)) return Refused{Refused::Function, name};
    // Where the server might be SQL Server, a table hint may lock.
    const bool tableHints = dialect == SqlDialect::SqlServer || dialect == SqlDialect::Unknown;
    for (const auto& tokens : readings) {
        if (!tokens) return Refused{Refused::Other, std::nullopt};
        if (std::optional<Refused> refused = StatementForm(*tokens, tableHints)) return refused;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SqlRefusal> SqlParameters::Check(const QString& sql, SqlDialect dialect)
{
    const std::optional<Refused> refused = Refuse(sql, dialect);
    if (!refused) return std::nullopt;
    switch (refused->Why) {
    case Refused::Statement:
        return SqlRefusal{QStringLiteral("DataSqlStatementRefused"), refused->Text};
    case Refused::SecondStatement:
        return SqlRefusal{QStringLiteral("DataSqlSecondStatement"), std::nullopt};
    case Refused::Locking:
        return SqlRefusal{QStringLiteral("DataSqlLockingRead"), refused->Text};
    case Refused::Function:
    case Refused::Other:
        break;
    }
    return SqlRefusal{QStringLiteral("DataSqlNotSelect"), refused->Text};
}

std::optional<QString> SqlParameters::Refusal(const QString& sql, SqlDialect dialect)
{
    const std::optional<Refused> refused = Refuse(sql, dialect);
    if (!refused) return std::nullopt;
    return refused->Why == Refused::Function ? refused->Text.value_or(QString()) : QString();
}

bool SqlParameters::IsSingleQuery(const QString& sql, SqlDialect dialect)
{
    return !Refusal(sql, dialect);
}

}  // namespace TarelBarcode::Data
