#include "data/SqlParameters.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

namespace TarelBarcode::Data {

namespace {

// The lexical rules of one server's reader.
struct Reading {
    bool StringEscapes = false;  // a backslash escapes inside '…'
    bool NameEscapes = false;  // and inside "…"
    bool HashComments = false;  // "#" to the end of the line
    bool DashCommentNeedsBlank = false;  // "--" opens a comment only before an ASCII blank or control character
    bool CommentEndsAtReturn = false;  // a "--" comment ends at a carriage return too
    bool NestedComments = false;
    bool ExecutableComments = false;  // "/*!" and "/*M!" hold code the server runs
    bool Brackets = true;  // [name]
    bool BracketDoubling = true;  // "]]" inside [name]
    bool Backticks = true;  // `name`
    // PostgreSQL's own: $tag$…$tag$ strings, E'…' with backslash escapes, U&'…' and U&"…",
    // names that hold "$", and "#" and "@" as operators rather than parts of names.
    bool Postgres = false;
};

// Strings and quoted names doubled their closing quote everywhere; the readers differ in the rest.
constexpr Reading Generic{};
constexpr Reading SqliteReading{.BracketDoubling = false};
constexpr Reading SqlServerReading{.NestedComments = true, .Backticks = false};
constexpr Reading MySqlReading{.StringEscapes = true,
                               .NameEscapes = true,
                               .HashComments = true,
                               .DashCommentNeedsBlank = true,
                               .ExecutableComments = true,
                               .Brackets = false};
// A MySQL server in NO_BACKSLASH_ESCAPES mode.
constexpr Reading MySqlPlainReading{
    .HashComments = true, .DashCommentNeedsBlank = true, .ExecutableComments = true, .Brackets = false};
constexpr Reading PostgresReading{
    .CommentEndsAtReturn = true, .NestedComments = true, .Brackets = false, .Backticks = false, .Postgres = true};
// A PostgreSQL server with standard_conforming_strings off: a backslash escapes in '…' too.
constexpr Reading PostgresEscapeReading{.StringEscapes = true,
                                        .CommentEndsAtReturn = true,
                                        .NestedComments = true,
                                        .Brackets = false,
                                        .Backticks = false,
                                        .Postgres = true};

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
    case SqlDialect::Postgres:
        return PostgresReading;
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
    case SqlDialect::Postgres:
        return {PostgresReading, PostgresEscapeReading};
    case SqlDialect::Access:  // [names], with or without "]]" inside
        return {Generic, SqliteReading};
    case SqlDialect::Unknown:
        return {Generic,           SqliteReading,   SqlServerReading,     MySqlReading,
                MySqlPlainReading, PostgresReading, PostgresEscapeReading};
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
    std::optional<QString> Dollar;  // the first $tag$ that opened a string, as written
};

bool BlankOrControl(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// MySQL and MariaDB open a "--" comment only before one of these: any other blank is code.
bool AsciiBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}

// PostgreSQL's letters of a name: ASCII letters, "_" and every character past ASCII.
bool PostgresNameStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u >= 0x80;
}

bool PostgresDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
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
    // A string or quoted name whose opening quote is at open; where it ends.
    const auto quoted = [&](qsizetype open, bool escapes) {
        const QChar c = sql[open];
        const QChar close = c == u'[' ? QChar(u']') : c;
        const bool doubling = c != u'[' || r.BracketDoubling;
        qsizetype j = open + 1;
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
        out.Closed = out.Closed && closed;
        return std::min(j, n);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (r.Postgres) {
            // E'…' holds backslash escapes; U&'…' and U&"…" are read as plain ones, their escapes
            // undone later. Any other name is skipped whole, as a "$" inside it opens nothing.
            if ((c == u'E' || c == u'e') && at(i + 1) == u'\'') {
                const qsizetype j = quoted(i + 1, true);
                push(i, j, SpanKind::Quoted);
                i = j;
                continue;
            }
            if ((c == u'U' || c == u'u') && at(i + 1) == u'&' && (at(i + 2) == u'\'' || at(i + 2) == u'"')) {
                const qsizetype j = quoted(i + 2, at(i + 2) == u'\'' && r.StringEscapes);
                push(i, j, SpanKind::Quoted);
                i = j;
                continue;
            }
            if (PostgresNameStart(c)) {
                ++i;
                while (i < n && (PostgresNameStart(sql[i]) || PostgresDigit(sql[i]) || sql[i] == u'$')) ++i;
                continue;
            }
            if (PostgresDigit(c)) {
                while (i < n && PostgresDigit(sql[i])) ++i;
                continue;
            }
            if (c == u'$') {
                qsizetype j = i + 1;
                if (PostgresDigit(at(j))) {  // a parameter, $1
                    while (j < n && PostgresDigit(sql[j])) ++j;
                    i = j;
                    continue;
                }
                if (PostgresNameStart(at(j)))
                    while (j < n && (PostgresNameStart(sql[j]) || PostgresDigit(sql[j]))) ++j;
                if (at(j) != u'$') {
                    ++i;
                    continue;
                }
                const QString tag = sql.mid(i, j + 1 - i);
                if (!out.Dollar) out.Dollar = tag;
                const qsizetype close = sql.indexOf(tag, j + 1);
                out.Closed = out.Closed && close >= 0;
                const qsizetype end = close < 0 ? n : close + tag.size();
                push(i, end, SpanKind::Quoted);
                i = end;
                continue;
            }
        }
        if (c == u'\'' || (c == u'"') || (c == u'`' && r.Backticks) || (c == u'[' && r.Brackets)) {
            const qsizetype j = quoted(i, (c == u'\'' && r.StringEscapes) || (c == u'"' && r.NameEscapes));
            push(i, j, SpanKind::Quoted);
            i = j;
            continue;
        }
        const bool dash = c == u'-' && at(i + 1) == u'-'
            && (!r.DashCommentNeedsBlank || i + 2 >= n || AsciiBlankOrControl(sql[i + 2]));
        if (dash || (c == u'#' && r.HashComments)) {
            qsizetype j = i;
            while (j < n && sql[j] != u'\n' && !(r.CommentEndsAtReturn && sql[j] == u'\r')) ++j;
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

// "#" and "@" begin names on SQL Server (#temp, @variable); to PostgreSQL they are operators.
bool WordChar(QChar c, const Reading& r)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || (!r.Postgres && (c == u'@' || c == u'#'));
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
            } else if (WordChar(c, reading)) {
                // A number ends before a letter: SQL Server reads "1DELETE" as 1 and DELETE.
                const bool number = c.isDigit();
                qsizetype j = i;
                while (j < span.End && (number ? sql[j].isDigit() : WordChar(sql[j], reading))) ++j;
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

// Words that start a statement on SQL Server, which runs one that follows a SELECT without a
// semicolon: it waits, writes the log, changes the database or the session, or runs a batch.
bool TransactSqlStatementWord(TokenIt t, TokenIt begin, TokenIt end)
{
    static const char16_t* const words[] = {
        u"WAITFOR", u"CHECKPOINT", u"RAISERROR", u"USE",   u"SET",      u"PRINT",    u"DECLARE", u"WHILE",
        u"GOTO",    u"RETURN",     u"THROW",     u"BEGIN", u"COMMIT",   u"ROLLBACK", u"SAVE",    u"OPEN",
        u"CLOSE",   u"DEALLOCATE", u"READTEXT",  u"BREAK", u"CONTINUE", u"SETUSER",  u"REVERT",  u"LINENO"};
    if (t->Kind != Token::Word) return false;
    const bool next = t + 1 != end;
    // IF's condition and branch are read on their own; MySQL's IF(…) is a function.
    if (t->Is(u"IF")) return !next || !(t + 1)->IsMark(u'(');
    // A query's hints name USE HINT and USE PLAN in their list: OPTION (USE HINT (…)).
    if (t->Is(u"USE") && t != begin && ((t - 1)->IsMark(u'(') || (t - 1)->IsMark(u','))) return false;
    return std::any_of(std::begin(words), std::end(words), [&](const char16_t* w) { return t->Is(w); });
}

// Words that start a statement which writes, runs code, copies rows somewhere or moves messages.
bool WritingWord(TokenIt t, TokenIt begin, TokenIt end, bool transactSql)
{
    if (transactSql && TransactSqlStatementWord(t, begin, end)) return true;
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

// A name in U&"…" with its escapes undone: \XXXX, \+XXXXXX and a doubled escape; none when
// an escape is malformed, as the server then refuses the name.
std::optional<QString> UnicodeUnescaped(QStringView body, QChar escape)
{
    QString out;
    const qsizetype n = body.size();
    const auto hex = [&](qsizetype from, int digits) -> std::optional<char32_t> {
        if (from + digits > n) return std::nullopt;
        char32_t value = 0;
        for (int k = 0; k < digits; ++k) {
            const char16_t u = body[from + k].unicode();
            const int digit = u >= u'0' && u <= u'9' ? u - u'0'
                : u >= u'a' && u <= u'f'             ? u - u'a' + 10
                : u >= u'A' && u <= u'F'             ? u - u'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + char32_t(digit);
        }
        return value;
    };
    for (qsizetype i = 0; i < n;) {
        if (body[i] != escape) {
            out += body[i++];
            continue;
        }
        if (i + 1 < n && body[i + 1] == escape) {
            out += escape;
            i += 2;
            continue;
        }
        const bool wide = i + 1 < n && body[i + 1] == u'+';
        const std::optional<char32_t> code = hex(i + (wide ? 2 : 1), wide ? 6 : 4);
        if (!code || *code > 0x10FFFF) return std::nullopt;
        if (*code > 0xFFFF) {
            const char32_t ucs4[] = {*code};
            out += QString::fromUcs4(ucs4, 1);
        } else {
            out += QChar(char16_t(*code));  // halves of a pair join as they come
        }
        i += wide ? 8 : 5;
    }
    return out;
}

// The name a word or quoted name stands for, as the server resolves it, and the token after it
// (past PostgreSQL's UESCAPE 'c'); none for a string or a mark.
std::optional<QString> NameAt(TokenIt t, TokenIt end, TokenIt* after = nullptr)
{
    if (after) *after = t + 1;
    if (t->Kind == Token::Word) return t->Text;
    const QString& text = t->Text;
    if (t->Kind != Token::Quoted || text.size() < 2) return std::nullopt;
    const bool unicode = text.size() >= 4 && (text[0] == u'U' || text[0] == u'u') && text[1] == u'&';
    const qsizetype from = unicode ? 2 : 0;
    const QChar open = text[from];
    if (open != u'"' && open != u'`' && open != u'[') return std::nullopt;
    const QChar close = open == u'[' ? QChar(u']') : open;
    const QString body = text.mid(from + 1, text.size() - from - 2).replace(QString(2, close), QString(close));
    if (!unicode) return body;
    QChar escape = u'\\';
    if (t + 1 != end && (t + 1)->Is(u"UESCAPE") && t + 2 != end && (t + 2)->Kind == Token::Quoted
        && (t + 2)->Text.size() == 3) {
        escape = (t + 2)->Text[1];
        if (after) *after = t + 3;
    }
    return UnicodeUnescaped(body, escape).value_or(body);
}

// The number of arguments in the call whose parenthesis is at open.
int Arguments(TokenIt open, TokenIt end)
{
    int depth = 0, count = 0;
    for (TokenIt t = open; t != end; ++t) {
        if (t->IsMark(u'(') || t->IsMark(u'[')) {
            if (depth++ == 0 && t + 1 != end && !(t + 1)->IsMark(u')')) count = 1;
        } else if (t->IsMark(u')') || t->IsMark(u']')) {
            if (--depth == 0) return count;
        } else if (depth == 1 && t->IsMark(u',')) {
            ++count;
        }
    }
    return count;
}

// Calls of a function or procedure that loads code, runs commands, reaches another server or
// session, runs text as SQL, reads or writes files or acts on the server, and the views that
// read its files: the first one's name as the server resolves it.
std::optional<QString> ForbiddenCall(const std::vector<Token>& tokens)
{
    for (TokenIt t = tokens.begin(); t != tokens.end(); ++t) {
        TokenIt next;
        const std::optional<QString> name = NameAt(t, tokens.end(), &next);
        if (!name || (next != tokens.end() && next->IsMark(u'.'))) continue;  // a schema's name
        if (SqlParameters::IsForbiddenRelation(*name)) return name;
        // ts_rewrite(query, 'SELECT …') runs its text; with three queries it only rewrites.
        if (name->compare(u"ts_rewrite", Qt::CaseInsensitive) == 0 && next != tokens.end() && next->IsMark(u'(')
            && Arguments(next, tokens.end()) != 3)
            return name;
        if (!SqlParameters::IsForbiddenFunction(*name)) continue;
        // Called with parentheses, or named after EXEC or CALL with its schema, if any, before it.
        if (next != tokens.end() && next->IsMark(u'(')) return name;
        TokenIt first = t;
        while (first - tokens.begin() >= 2 && (first - 1)->IsMark(u'.')) first -= (first - 2)->IsMark(u'.') ? 1 : 2;
        if (first != tokens.begin()
            && ((first - 1)->Is(u"EXEC") || (first - 1)->Is(u"EXECUTE") || (first - 1)->Is(u"CALL")))
            return name;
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

// The statement's form, as one reading splits it: one SELECT, or WITH ... SELECT. transactSql:
// the server might be SQL Server, where a table hint may lock and a statement needs no semicolon.
std::optional<Refused> StatementForm(std::vector<Token> tokens, bool transactSql)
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
            if (WritingWord(t, tokens.begin(), end, transactSql)) return Refused{Refused::Other, t->Text};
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
        if (const std::optional<TokenIt> after = LockingClause(t, tokens.begin(), end, transactSql))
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

namespace {

bool AnyIs(QStringView name, std::initializer_list<const char16_t*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char16_t* n) { return name.compare(QStringView(n), Qt::CaseInsensitive) == 0; });
}

bool AnyStarts(QStringView name, std::initializer_list<const char16_t*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char16_t* p) { return name.startsWith(QStringView(p), Qt::CaseInsensitive); });
}

// PostgreSQL's pg_ functions that only read, within the session: what an object is, how large,
// how it was defined, who may see it. Every other pg_ function is refused: they end or signal
// other sessions, read the server's files and folders, reload or read its configuration, switch
// or replicate the log, make replication slots, reset statistics, take advisory locks.
bool ReadingPostgresFunction(QStringView name)
{
    if (AnyStarts(name, {u"pg_get_", u"pg_stat_get_", u"pg_is_"})) return true;
    return AnyIs(name,
                 {u"pg_typeof",
                  u"pg_column_size",
                  u"pg_column_compression",
                  u"pg_size_pretty",
                  u"pg_size_bytes",
                  u"pg_relation_size",
                  u"pg_table_size",
                  u"pg_indexes_size",
                  u"pg_total_relation_size",
                  u"pg_database_size",
                  u"pg_tablespace_size",
                  u"pg_encoding_to_char",
                  u"pg_char_to_encoding",
                  u"pg_client_encoding",
                  u"pg_backend_pid",
                  u"pg_postmaster_start_time",
                  u"pg_conf_load_time",
                  u"pg_has_role",
                  u"pg_table_is_visible",
                  u"pg_type_is_visible",
                  u"pg_function_is_visible",
                  u"pg_collation_for",
                  u"pg_describe_object",
                  u"pg_identify_object",
                  u"pg_identify_object_as_address",
                  u"pg_jit_available",
                  u"pg_trigger_depth",
                  u"pg_options_to_table",
                  u"pg_my_temp_schema",
                  u"pg_index_column_has_property",
                  u"pg_index_has_property",
                  u"pg_indexam_has_property",
                  u"pg_relation_is_updatable",
                  u"pg_column_is_updatable"});
}

}  // namespace

bool SqlParameters::IsForbiddenFunction(QStringView name)
{
    // PostgreSQL: the administrative pg_ functions but those that only read; its sequence
    // functions; those that run text as a query of their own or open another connection (a new
    // session no read-only setting reaches); large objects, which read and write server files;
    // notifications, the session's settings and the index maintenance that writes. MySQL's sys
    // procedure that runs text and its named locks, held for the connection's life.
    if (name.startsWith(u"pg_", Qt::CaseInsensitive) && !ReadingPostgresFunction(name)) return true;
    if (AnyStarts(name, {u"dblink", u"lo_", u"binary_upgrade_", u"crosstab", u"brin_summarize"})) return true;
    if (AnyIs(name,
              {u"nextval", u"setval", u"set_config", u"loread", u"lowrite", u"query_to_xml", u"query_to_xmlschema",
               u"query_to_xml_and_xmlschema", u"cursor_to_xml", u"cursor_to_xmlschema", u"ts_stat", u"connectby",
               u"xpath_table", u"xslt_process", u"brin_desummarize_range", u"gin_clean_pending_list",
               u"execute_prepared_stmt", u"get_lock"}))
        return true;
    // SQL Server's extended procedures reach outside the server; its system procedures (found in
    // master before the database's own) run given text, mail results, start jobs or grant roles.
    if (name.startsWith(u"xp_", Qt::CaseInsensitive) || name.startsWith(u"sp_", Qt::CaseInsensitive)) return true;
    // SQLite, its shell's file functions and the ODBC driver's (some builds of it add import and
    // export); MySQL and MariaDB, with the command functions an added library brings; SQL Server;
    // IBM i.
    return AnyIs(name, {u"load_extension", u"readfile",       u"writefile",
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
                        u"ifs_write_utf8"});
}

bool SqlParameters::IsForbiddenRelation(QStringView name)
{
    // PostgreSQL's views of its configuration files and of how it was built.
    return AnyIs(name, {u"pg_hba_file_rules", u"pg_ident_file_mappings", u"pg_file_settings", u"pg_config"});
}

SqlDialect SqlParameters::DialectOfServer(QStringView dbmsName)
{
    const auto has = [&](const char16_t* word) { return dbmsName.contains(QStringView(word), Qt::CaseInsensitive); };
    if (has(u"postgres")) return SqlDialect::Postgres;
    if (has(u"mysql") || has(u"mariadb")) return SqlDialect::MySql;
    if (has(u"sqlite")) return SqlDialect::Sqlite;
    if (has(u"sql server")) return SqlDialect::SqlServer;
    if (has(u"access") || has(u"mdbtools")) return SqlDialect::Access;
    return SqlDialect::Unknown;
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
    // A server we don't know may read a $ as PostgreSQL does, or in a way of its own.
    if (dialect == SqlDialect::Unknown)
        if (std::optional<QString> dollar = Lex(sql, PostgresReading).Dollar) return Refused{Refused::Other, dollar};
    const bool transactSql = dialect == SqlDialect::SqlServer || dialect == SqlDialect::Unknown;
    for (const auto& tokens : readings) {
        if (!tokens) return Refused{Refused::Other, std::nullopt};
        if (std::optional<Refused> refused = StatementForm(*tokens, transactSql)) return refused;
    }
    return std::nullopt;
}

// The last semicolon of the code, when nothing but blanks and comments follow it.
std::optional<qsizetype> TrailingSemicolon(const QString& sql, const Reading& reading)
{
    const Lexed lexed = Lex(sql, reading);
    for (auto span = lexed.Spans.rbegin(); span != lexed.Spans.rend(); ++span) {
        if (span->Kind == SpanKind::Comment) continue;
        if (span->Kind == SpanKind::Quoted) return std::nullopt;
        for (qsizetype i = span->End - 1; i >= span->Begin; --i) {
            if (sql[i] == u';') return i;
            if (!BlankOrControl(sql[i])) return std::nullopt;
        }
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

std::optional<SqlRefusal> SqlParameters::CheckForAnyServer(const QString& sql)
{
    const std::optional<SqlRefusal> refused = Check(sql, SqlDialect::Unknown);
    if (!refused) return std::nullopt;
    // Where no reading at all sees one statement, a server's own says more.
    const auto bare = [](const SqlRefusal& r) { return r.Key == u"DataSqlNotSelect" && !r.Detail; };
    std::optional<SqlRefusal> telling;
    for (const SqlDialect known :
         {SqlDialect::Postgres, SqlDialect::MySql, SqlDialect::Sqlite, SqlDialect::SqlServer, SqlDialect::Access}) {
        std::optional<SqlRefusal> own = Check(sql, known);
        if (!own) return std::nullopt;
        if (!telling && !bare(*own)) telling = std::move(own);
    }
    return bare(*refused) && telling ? telling : refused;
}

QString SqlParameters::AsOneStatement(const QString& sql, SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Postgres: {
        // The driver sends text it reads as several statements as one simple query, which the
        // server splits by its own reading: inside the parentheses a semicolon is an error.
        QString body = sql;
        if (const std::optional<qsizetype> semicolon = TrailingSemicolon(sql, PostgresReading))
            body.remove(*semicolon, 1);
        return QStringLiteral("SELECT * FROM (\n") + body + QStringLiteral("\n) AS tarel_lectura");
    }
    case SqlDialect::Sqlite:  // one statement by the client's own prepare
    case SqlDialect::MySql:  // multiple statements are off on both paths
    case SqlDialect::SqlServer:  // a derived table there takes no ORDER BY, WITH or nameless column
    case SqlDialect::Access:
    case SqlDialect::Unknown:
        return sql;
    }
    return sql;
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
