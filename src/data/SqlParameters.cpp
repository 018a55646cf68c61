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
            tokens.push_back({Token::Quoted, sql.mid(span.Begin, span.End - span.Begin)});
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
                tokens.push_back({Token::Word, sql.mid(i, j - i)});
                i = j;
            } else {
                tokens.push_back({Token::Mark, QString(c)});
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

// Words that start a statement which writes, runs code or copies rows somewhere.
bool WritingWord(TokenIt t, TokenIt begin)
{
    static const char16_t* const words[] = {u"INTO", u"INSERT",   u"UPDATE",      u"DELETE",    u"MERGE",
                                            u"DROP", u"CREATE",   u"ALTER",       u"TRUNCATE",  u"RENAME",
                                            u"EXEC", u"EXECUTE",  u"CALL",        u"GRANT",     u"REVOKE",
                                            u"DENY", u"BULK",     u"BACKUP",      u"RESTORE",   u"DBCC",
                                            u"KILL", u"SHUTDOWN", u"RECONFIGURE", u"WRITETEXT", u"UPDATETEXT"};
    if (t->Kind != Token::Word) return false;
    if (t->Is(u"UPDATE") && t != begin && (t - 1)->Is(u"FOR")) return false;  // a locking read
    return std::any_of(std::begin(words), std::end(words), [&](const char16_t* w) { return t->Is(w); });
}

bool OneReadingStatement(const QString& sql, const Reading& reading)
{
    const std::optional<std::vector<Token>> lexed = Tokens(sql, reading);
    if (!lexed) return false;
    std::vector<Token> tokens = *lexed;
    if (!tokens.empty() && tokens.back().IsMark(u';')) tokens.pop_back();
    if (tokens.empty()) return false;
    if (std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.IsMark(u';'); })) return false;
    const Token& first = tokens.front();
    if (first.Is(u"EXEC") || first.Is(u"EXECUTE") || first.Is(u"CALL")) return true;
    std::optional<TokenIt> main = tokens.begin();
    if (first.Is(u"WITH")) main = CommonTables(tokens.begin() + 1, tokens.end());
    if (!main || *main == tokens.end() || !(*main)->Is(u"SELECT")) return false;
    for (TokenIt t = tokens.begin(); t != tokens.end(); ++t)
        if (WritingWord(t, tokens.begin())) return false;
    return true;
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

bool SqlParameters::IsSingleQuery(const QString& sql, SqlDialect dialect)
{
    const std::vector<Reading> readings = CheckReadings(dialect);
    return std::all_of(readings.begin(), readings.end(), [&](const Reading& r) { return OneReadingStatement(sql, r); });
}

}  // namespace TarelBarcode::Data
