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
    QList<QStringView> lines;
    const auto parts = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < parts.size() && i < 10; ++i)
        if (!parts[i].trimmed().isEmpty()) lines.append(parts[i]);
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
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, fieldStarted = false;
    const auto endField = [&] {
        record.append(field);
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        records.append(record);
        record.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delimiter) {
            endField();
            fieldStarted = true;  // the next field has begun, even if it stays empty
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !record.isEmpty()) endRecord();
    return records;
}

DataTableResult CsvProvider::Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader)
{
    QChar c;
    if (delimiter && !delimiter->isEmpty())
        c = *delimiter == u"\\t" ? QChar(u'\t') : delimiter->front();
    else
        c = DetectDelimiter(text);
    QList<QStringList> records;
    for (QStringList& r : Split(text, c))
        if (std::any_of(r.begin(), r.end(), [](const QString& f) { return !f.isEmpty(); }))
            records.append(std::move(r));
    FileProviders::Table table = FileProviders::Shape(std::move(records), hasHeader);
    DataTableResult result;
    result.Columns = std::move(table.Columns);
    result.Rows = std::move(table.Rows);
    return result;
}

}  // namespace TarelBarcode::Data
