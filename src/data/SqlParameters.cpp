#include "data/SqlParameters.h"

#include <algorithm>
#include <iterator>

namespace TarelBarcode::Data {

namespace {

struct Placeholder {
    qsizetype Begin;
    qsizetype End;  // the closing brace
    QString Name;
};

bool OpensQuote(QChar c)
{
    return c == u'\'' || c == u'"' || c == u'`' || c == u'[';
}

bool OpensComment(const QString& sql, qsizetype i)
{
    return i + 1 < sql.size() && ((sql[i] == u'-' && sql[i + 1] == u'-') || (sql[i] == u'/' && sql[i + 1] == u'*'));
}

// Where the string, quoted name or comment that starts at i ends (one past it); the end of the
// text when it never closes. A doubled closing quote stays inside.
qsizetype SkipQuotedOrComment(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    if (sql[i] == u'-') {
        const qsizetype eol = sql.indexOf(u'\n', i);
        return eol < 0 ? n : eol;
    }
    if (sql[i] == u'/') {
        const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
        return close < 0 ? n : close + 2;
    }
    const QChar close = sql[i] == u'[' ? QChar(u']') : sql[i];
    for (qsizetype j = i + 1; j < n; ++j) {
        if (sql[j] != close) continue;
        if (j + 1 < n && sql[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return n;
}

// Placeholders stand only where SQL can hold a value: never inside a string, a quoted name or a
// comment, whose text the database keeps as it is.
std::vector<Placeholder> Scan(const QString& sql)
{
    std::vector<Placeholder> found;
    const qsizetype n = sql.size();
    for (qsizetype p = 0; p < n;) {
        const QChar c = sql[p];
        if (OpensQuote(c) || OpensComment(sql, p)) {
            p = SkipQuotedOrComment(sql, p);
            continue;
        }
        if (c != u'{') {
            ++p;
            continue;
        }
        qsizetype q = p + 1;
        while (q < n && sql[q] != u'}' && sql[q] != u'{' && !OpensQuote(sql[q]) && !OpensComment(sql, q)) ++q;
        const QString name = q < n && sql[q] == u'}' ? sql.mid(p + 1, q - p - 1).trimmed() : QString();
        if (name.isEmpty()) {
            ++p;
            continue;
        }
        found.push_back({p, q, name});
        p = q + 1;
    }
    return found;
}

}  // namespace

QStringList SqlParameters::Names(const std::optional<QString>& sql)
{
    QStringList names;
    if (!sql) return names;
    for (const Placeholder& p : Scan(*sql))
        if (!names.contains(p.Name, Qt::CaseInsensitive)) names.append(p.Name);
    return names;
}

std::pair<QString, QStringList> SqlParameters::Bind(const QString& sql, const TextMap& values,
                                                    const std::function<QString(int)>& marker)
{
    QString text;
    QStringList parameters;
    qsizetype from = 0;
    for (const Placeholder& p : Scan(sql)) {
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

// Walks the text as a lexer would: strings, quoted names and comments can hold anything.
bool OneReadingStatement(const QString& sql, bool backslashEscapes)
{
    QString firstWord;
    bool wordDone = false, ended = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            if (!firstWord.isEmpty()) wordDone = true;
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
            if (!firstWord.isEmpty()) wordDone = true;
            continue;
        }
        if (c == u'#') {  // MySQL line comment
            while (i < n && sql[i] != u'\n') ++i;
            if (!firstWord.isEmpty()) wordDone = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) return false;
            i = close + 2;
            if (!firstWord.isEmpty()) wordDone = true;
            continue;
        }
        if (ended) return false;  // something after the statement's semicolon
        if (c == u';') {
            ended = true;
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            for (;;) {
                if (i >= n) return false;
                if (backslashEscapes && sql[i] == u'\\' && c != u'[' && i + 1 < n) {  // MySQL escapes inside strings
                    i += 2;
                    continue;
                }
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            wordDone = true;
            continue;
        }
        if (!wordDone && (c.isLetter() || c == u'_'))
            firstWord += c;
        else
            wordDone = true;
        ++i;
    }
    static const char16_t* const allowed[] = {u"SELECT", u"WITH", u"EXEC", u"EXECUTE", u"CALL"};
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [&](const char16_t* w) { return firstWord.compare(QStringView(w), Qt::CaseInsensitive) == 0; });
}

}  // namespace

bool SqlParameters::IsSingleQuery(const QString& sql)
{
    // Dialects disagree on backslashes in strings; the text must pass under both readings.
    return OneReadingStatement(sql, false) && OneReadingStatement(sql, true);
}

}  // namespace TarelBarcode::Data
