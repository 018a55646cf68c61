#include "data/SqlParameters.h"

namespace TarelBarcode::Data {

namespace {

struct Placeholder {
    qsizetype Begin;
    qsizetype End;  // the closing brace
    QString Name;
};

std::vector<Placeholder> Scan(const QString& sql)
{
    std::vector<Placeholder> found;
    bool quoted = false;
    for (qsizetype p = 0; p < sql.size(); ++p) {
        const QChar c = sql[p];
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c != u'{') continue;
        const qsizetype q = sql.indexOf(u'}', p + 1);
        if (q <= p + 1) continue;
        const QString inner = sql.mid(p + 1, q - p - 1);
        const QString name = inner.trimmed();
        if (name.isEmpty() || inner.contains(u'{')) continue;
        found.push_back({p, q, name});
        p = q;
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
    return firstWord.compare(u"SELECT", Qt::CaseInsensitive) == 0
        || firstWord.compare(u"WITH", Qt::CaseInsensitive) == 0;
}

}  // namespace

bool SqlParameters::IsSingleSelect(const QString& sql)
{
    // Dialects disagree on backslashes in strings; the text must pass under both readings.
    return OneReadingStatement(sql, false) && OneReadingStatement(sql, true);
}

}  // namespace TarelBarcode::Data
