#include "data/CsvProvider.h"

#include "data/DataSourceException.h"
#include "data/FileProviders.h"
#include "data/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace TarelBarcode::Data {

QStringList CsvProvider::Tables(const Core::DataConnection& connection, const std::optional<QString>&,
                                const CancellationToken&) const
{
    return {QFileInfo(connection.FilePath.value_or(QString())).fileName()};
}

DataTableResult CsvProvider::Read(const DataReadRequest& request, const CancellationToken& token) const
{
    const Core::DataConnection connection = request.Binding.Connection.value_or(Core::DataConnection{});
    const QString path = FileProviders::RequireFile(connection.FilePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSourceException(QStringLiteral("DataServerError"), path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    token.ThrowIfCancellationRequested();
    return Parse(Decode(bytes, connection.Encoding), connection.Delimiter, connection.HasHeader);
}

QString CsvProvider::Decode(const QByteArray& bytes, const std::optional<QString>& encoding)
{
    return TextDecoding::Decode(bytes, encoding);
}

int CsvProvider::CountOutsideQuotes(QStringView line, QChar c)
{
    int count = 0;
    bool quoted = false;
    for (const QChar ch : line) {
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && ch == c)
            ++count;
    }
    return count;
}

QChar CsvProvider::DetectDelimiter(const QString& text)
{
    // Only the first ten lines count; splitting the whole text would cost a view per line of a
    // million-row file.
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (int i = 0; i < 10 && start <= all.size(); ++i) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0) end = all.size();
        const QStringView line = all.sliced(start, end - start);
        if (!line.trimmed().isEmpty()) lines.append(line);
        start = end + 1;
    }
    static constexpr char16_t candidates[] = {u';', u',', u'\t', u'|'};
    QChar best = u',';
    long bestScore = 0;
    for (const char16_t c : candidates) {
        if (lines.isEmpty()) break;
        const int first = CountOutsideQuotes(lines.front(), c);
        if (first == 0) continue;
        const long same =
            std::count_if(lines.begin(), lines.end(), [&](QStringView l) { return CountOutsideQuotes(l, c) == first; });
        const long score = same * 100 + first;
        if (score > bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}

QList<QStringList> CsvProvider::Split(const QString& text, QChar delimiter)
{
    // Each cell is made once from its span of the text; only a field that opens with a quote is
    // put together piece by piece. A quote opens quoting wherever the field is still empty, a
    // lone quote inside closes it and the field goes on; a delimiter or a line break outside
    // quotes ends the field (the delimiter is looked at first, so it may be a quote or a break).
    QList<QStringList> records;
    const qsizetype n = text.size();
    if (n == 0) return records;
    records.reserve(text.count(u'\n') + 1);
    const char16_t* const s = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t d = delimiter.unicode();
    QStringList record;
    qsizetype width = 0;
    qsizetype i = 0;
    for (;;) {
        if (i < n && s[i] == u'"') {
            QString field;
            bool quoted = false;
            while (i < n) {
                const char16_t c = s[i];
                if (quoted) {
                    qsizetype j = i;
                    while (j < n && s[j] != u'"') ++j;
                    field.append(reinterpret_cast<const QChar*>(s + i), j - i);
                    if (j + 1 < n && s[j + 1] == u'"') {
                        field += u'"';
                        i = j + 2;
                    } else {
                        quoted = false;
                        i = j + 1;
                    }
                    continue;
                }
                if (c == u'"' && field.isEmpty())
                    quoted = true;
                else if (c == d || c == u'\r' || c == u'\n')
                    break;
                else
                    field += QChar(c);
                ++i;
            }
            if (i > n) i = n;
            record.append(std::move(field));
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != d && s[i] != u'\r' && s[i] != u'\n') ++i;
            record.append(QString(reinterpret_cast<const QChar*>(s + start), i - start));
        }
        if (i < n && s[i] == d) {
            ++i;
            continue;  // the next field has begun, even if the text ends here
        }
        width = std::max(width, record.size());
        records.append(std::move(record));
        record = QStringList();
        record.reserve(width);
        if (i >= n) break;
        if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
        if (++i >= n) break;
    }
    return records;
}

DataTableResult CsvProvider::Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader)
{
    QChar c;
    if (delimiter && !delimiter->isEmpty())
        c = *delimiter == u"\\t" ? QChar(u'\t') : delimiter->front();
    else
        c = DetectDelimiter(text);
    QList<QStringList> records = Split(text, c);
    records.removeIf([](const QStringList& r) {
        return std::all_of(r.begin(), r.end(), [](const QString& f) { return f.isEmpty(); });
    });
    FileProviders::Table table = FileProviders::Shape(std::move(records), hasHeader);
    DataTableResult result;
    result.Columns = std::move(table.Columns);
    result.Rows = std::move(table.Rows);
    return result;
}

}  // namespace TarelBarcode::Data
