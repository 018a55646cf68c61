#include "data/CsvProvider.h"

#include "data/DataSourceException.h"
#include "data/FileProviders.h"
#include "data/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <unistd.h>

namespace TarelBarcode::Data {

namespace {

// What one cell costs in memory: its place in the row and, unless empty, its own text block.
constexpr qint64 CellCost(qsizetype length)
{
    return qint64(sizeof(QString)) + (length > 0 ? 32 + 2 * qint64(length) : 0);
}
constexpr qint64 RecordCost = qint64(sizeof(QStringList)) + 16;

[[noreturn]] void TooLarge(qint64 bytes)
{
    const qint64 megabytes = (bytes + (1 << 20) - 1) >> 20;
    throw DataSourceException(QStringLiteral("DataFileTooLarge"), QString::number(megabytes) + QStringLiteral(" MB"));
}

void Open(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw DataSourceException(QStringLiteral("DataServerError"),
                                  file.fileName() + QStringLiteral(": ") + file.errorString());
}

}  // namespace

qint64 CsvProvider::DefaultMemoryBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return qint64(1) << 30;
    return std::max<qint64>(qint64(pages) * pageSize / 4, qint64(256) << 20);
}

QStringList CsvProvider::Tables(const Core::DataConnection& connection, const std::optional<QString>&,
                                const CancellationToken&) const
{
    const QString path = FileProviders::RequireFile(connection.FilePath);
    // The start of the file tells whether it holds a table at all.
    QFile file(path);
    Open(file);
    const QString start = Decode(file.read(1 << 16), connection.Encoding);
    if (LooksBinary(start) || !HoldsAField(start)) throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
    return {QFileInfo(path).fileName()};
}

DataTableResult CsvProvider::Read(const DataReadRequest& request, const CancellationToken& token) const
{
    const Core::DataConnection connection = request.Binding.Connection.value_or(Core::DataConnection{});
    const QString path = FileProviders::RequireFile(connection.FilePath);
    QFile file(path);
    Open(file);
    // The bytes and their text are held together for a moment, two bytes a character at least.
    if (file.size() > memoryBudget_ / 3) TooLarge(file.size() * 3);
    QByteArray bytes = file.readAll();
    token.ThrowIfCancellationRequested();
    const QString text = Decode(bytes, connection.Encoding);
    bytes = QByteArray();
    if (LooksBinary(text) || !HoldsAField(text)) throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
    DataTableResult result = Parse(text, connection.Delimiter, connection.HasHeader, memoryBudget_);
    if (result.Columns.isEmpty()) throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
    return result;
}

bool CsvProvider::HoldsAField(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return !c.isSpace() && c != u'"' && !QStringView(u";,|").contains(c); });
}

bool CsvProvider::LooksBinary(QStringView text)
{
    qsizetype odd = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0) return true;
        if (c < 0x20) {
            // Tabs, breaks and page breaks are text; EOT, FS, GS, RS and US are barcode data; SUB
            // ends old DOS files.
            if (c != u'\t' && c != u'\n' && c != u'\r' && c != 0x0B && c != 0x0C && c != 0x04 && c != 0x1A
                && (c < 0x1C || c > 0x1F))
                ++odd;
        } else if ((c >= 0x7F && c < 0xA0) || c == 0xFFFD) {
            ++odd;
        }
    }
    return odd > 0 && odd * 100 > text.size();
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

QList<QStringList> CsvProvider::Split(const QString& text, QChar delimiter, qint64 memoryBudget)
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
    // The text itself, then every cell as it is made; past the budget the whole file's need is
    // judged from the share read so far.
    qint64 used = 2 * qint64(n);
    const auto spend = [&](qint64 bytes) {
        used += bytes;
        if (used > memoryBudget) TooLarge(qint64(double(used) * double(n) / double(std::max<qsizetype>(i, 1))));
    };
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
            spend(CellCost(field.size()));
            record.append(std::move(field));
        } else {
            const qsizetype start = i;
            while (i < n && s[i] != d && s[i] != u'\r' && s[i] != u'\n') ++i;
            spend(CellCost(i - start));
            record.append(QString(reinterpret_cast<const QChar*>(s + start), i - start));
        }
        if (i < n && s[i] == d) {
            ++i;
            continue;  // the next field has begun, even if the text ends here
        }
        width = std::max(width, record.size());
        spend(RecordCost);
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
    return Parse(text, delimiter, hasHeader, INT64_MAX);
}

DataTableResult CsvProvider::Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader,
                                   qint64 memoryBudget)
{
    QChar c;
    if (delimiter && !delimiter->isEmpty())
        c = *delimiter == u"\\t" ? QChar(u'\t') : delimiter->front();
    else
        c = DetectDelimiter(text);
    QList<QStringList> records = Split(text, c, memoryBudget);
    records.removeIf([](const QStringList& r) {
        return std::all_of(r.begin(), r.end(), [](const QString& f) { return f.isEmpty(); });
    });
    // Short rows are padded to the widest: one wide line can make many empty cells.
    qint64 cells = 0, width = 0;
    for (const QStringList& r : records) {
        cells += r.size();
        width = std::max<qint64>(width, r.size());
    }
    const double padding = (double(records.size()) * double(width) - double(cells)) * double(sizeof(QString));
    qint64 held = 2 * qint64(text.size());
    for (const QStringList& r : records) {
        held += RecordCost;
        for (const QString& f : r) held += CellCost(f.size());
    }
    if (double(held) + padding > double(memoryBudget)) TooLarge(qint64(std::min(double(held) + padding, 9e18)));
    FileProviders::Table table = FileProviders::Shape(std::move(records), hasHeader);
    DataTableResult result;
    result.Columns = std::move(table.Columns);
    result.Rows = std::move(table.Rows);
    return result;
}

}  // namespace TarelBarcode::Data
