#include "data/CsvProvider.h"

#include "data/DataSourceException.h"
#include "data/FileProviders.h"
#include "data/TextDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>

#include <fcntl.h>

namespace TarelBarcode::Data {

namespace {

constexpr qint64 FirstPieceBytes = qint64(64) << 10;

void Open(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw DataSourceException(QStringLiteral("DataServerError"),
                                  file.fileName() + QStringLiteral(": ") + file.errorString());
}

QChar DelimiterOf(const std::optional<QString>& setting, const QString& text)
{
    if (setting && !setting->isEmpty()) return *setting == u"\\t" ? QChar(u'\t') : setting->front();
    return CsvProvider::DetectDelimiter(text);
}

// Not text: a control character other than those text and barcode data hold (tabs, breaks and
// page breaks; EOT, FS, GS, RS and US; SUB that ends old DOS files), or an undecodable byte.
bool IsOdd(char16_t c)
{
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r' && c != 0x0B && c != 0x0C && c != 0x04 && c != 0x1A
            && (c < 0x1C || c > 0x1F);
    return (c >= 0x7F && c < 0xA0) || c == 0xFFFD;
}

bool IsAscii(QByteArrayView bytes)
{
    uchar bits = 0;
    for (const char b : bytes) bits |= uchar(b);
    return bits < 0x80;
}

// Odd control characters among ASCII bytes, and whether a NUL is there. Eight bytes at a time:
// most hold nothing below a space and no DEL, and only those that do are looked at one by one.
qint64 OddAsciiBytes(QByteArrayView bytes, bool& nul)
{
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    qint64 odd = 0;
    const auto one = [&](char b) {
        const char16_t c = uchar(b);
        if (c >= 0x20 && c < 0x7F) return;
        if (c == 0) nul = true;
        if (IsOdd(c)) ++odd;
    };
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        // Bytes below 0x80 only: one below 0x20 sets its high bit in x - 0x20..., DEL in x + 1...
        if ((((x - 0x20 * ones) | (x + ones)) & highs) == 0) continue;
        for (int k = 0; k < 8; ++k) one(p[k]);
    }
    for (; p < end; ++p) one(*p);
    return odd;
}

bool IsAscii(QStringView text)
{
    char16_t bits = 0;
    for (const QChar c : text) bits |= c.unicode();
    return bits < 0x80;
}

// The bytes a text's buffer takes, with the room before its start that a cut from the front leaves.
qint64 HeldBytes(const QString& text)
{
    return 2 * qint64(text.data_ptr().constAllocatedCapacity());
}

// Records of delimited text into a cell store, a piece of text at a time: a record the piece
// cuts off is left for the next piece. Each cell is written once from its span of the text;
// a quote opens quoting wherever the field is still empty, a lone quote inside closes it and
// the field goes on; a delimiter or a line break outside quotes ends the field.
class Records {
public:
    Records(QChar delimiter, bool header, bool dropBlank, qint64 budget)
        : store_(std::make_shared<CellStore>()),
          d_(delimiter.unicode()),
          wantHeader_(header),
          dropBlank_(dropBlank),
          budget_(budget)
    {}

    // How much of the text was taken: everything up to the first record it cuts off.
    qsizetype Feed(QStringView text, bool last)
    {
        return Feed(reinterpret_cast<const char16_t*>(text.data()), text.size(), last);
    }
    // The same for text of ASCII characters, one byte each.
    qsizetype Feed(QByteArrayView text, bool last)
    {
        return Feed(reinterpret_cast<const uchar*>(text.data()), text.size(), last);
    }
    template <typename Char>
    qsizetype Feed(const Char* const s, const qsizetype n, bool last)
    {
        qsizetype i = 0;
        if (n == 0) return 0;
        for (qsizetype records = 1;; ++records) {
            const qsizetype start = i;
            if (!Record(s, n, i, last)) {
                store_->DropOpenRow();
                return start;
            }
            // A record ends at its line break; a CR at the end of a piece may be half of a CR LF.
            if (i < n && s[i] == u'\r' && i + 1 >= n && !last) {
                store_->DropOpenRow();
                return start;
            }
            EndRecord();
            if ((records & 0xFFF) == 0) Check(seen_ + i, held_);
            if (i >= n) return n;
            if (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
            if (++i >= n) return n;
        }
    }
    // Bytes the cells would need, with held more of them elsewhere; past the budget the
    // whole text's need is judged from the share taken so far (expected: characters in all).
    void Check(qsizetype taken, qint64 held = 0)
    {
        const qint64 used = Needed() + held;
        if (used > budget_) {
            const double share = double(std::max<qsizetype>(expected_, taken)) / double(std::max<qsizetype>(taken, 1));
            FileProviders::TooLarge(qint64(std::min(double(used) * share, 9e18)));
        }
    }
    // What the cells built from this many characters may take while they are built: two bytes
    // each in a block the open record outgrows, three in the block half as large again that
    // takes it over.
    static qint64 BuildCost(qsizetype characters) { return 5 * qint64(characters); }
    // What the reader holds besides the cells while it feeds text.
    void Hold(qint64 bytes) { held_ = bytes; }
    void Taken(qsizetype characters) { seen_ += characters; }
    void Expect(qsizetype characters) { expected_ = characters; }
    qint64 Needed() const
    {
        const double padding =
            (double(store_->Rows()) * double(Width()) - double(cells_)) * FileProviders::PaddedCellCost;
        return qint64(std::min(double(store_->Bytes()) + padding + double(headerBytes_), 9e18));
    }
    // What a header's names take once read: each a list entry and a text, then again as the
    // table's unique names beside a case-folded copy of each that tells them apart.
    static qint64 HeaderCost(qsizetype names, qint64 cellBytes) { return 160 * qint64(names) + 3 * cellBytes; }
    qsizetype Width() const { return std::max(width_, header_ ? header_->size() : 0); }
    DataRows Cells() { return DataRows(std::move(store_)); }
    DataTableResult Result()
    {
        DataTableResult result;
        result.Columns = FileProviders::ColumnNames(header_.value_or(QStringList()), width_);
        result.Rows = DataRows(std::move(store_), result.Columns.size());
        return result;
    }

private:
    static void Put(CellStore& store, const char16_t* text, qsizetype length)
    {
        store.Append(reinterpret_cast<const QChar*>(text), length);
    }
    static void Put(CellStore& store, const uchar* text, qsizetype length)
    {
        store.AppendLatin1(reinterpret_cast<const char*>(text), length);
    }

    // Where an unquoted field of bytes may end, eight bytes at a time: the first delimiter or line
    // break from i on, or near the end of the text, where the byte-by-byte walk takes over.
    qsizetype FieldEnd(const uchar* s, qsizetype n, qsizetype i) const
    {
        if constexpr (std::endian::native != std::endian::little) return i;
        constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
        // A delimiter past Latin-1 is no byte: the line feed stands in for it.
        const uint64_t d = ones * (d_ <= 0xFF ? d_ : u'\n'), cr = ones * u'\r', lf = ones * u'\n';
        // The lowest byte flagged is the first that matches; those above it may not be.
        const auto zero = [](uint64_t v) { return (v - ones) & ~v & highs; };
        for (; i + 8 <= n; i += 8) {
            uint64_t x;
            std::memcpy(&x, s + i, 8);
            if (const uint64_t m = zero(x ^ d) | zero(x ^ cr) | zero(x ^ lf)) return i + (std::countr_zero(m) >> 3);
        }
        return i;
    }

    template <typename Char>
    bool Record(const Char* s, qsizetype n, qsizetype& i, bool last)
    {
        CellStore& store = *store_;
        for (;;) {
            if (i < n && s[i] == u'"') {
                bool quoted = false;
                qsizetype length = 0;
                while (i < n) {
                    const char16_t c = s[i];
                    if (quoted) {
                        qsizetype j = i;
                        while (j < n && s[j] != u'"') ++j;
                        if (!last && j + 1 >= n) return false;
                        Put(store, s + i, j - i);
                        length += j - i;
                        if (j + 1 < n && s[j + 1] == u'"') {
                            Put(store, s + j, 1);
                            ++length;
                            i = j + 2;
                        } else {
                            quoted = false;
                            i = j + 1;
                        }
                        continue;
                    }
                    if (c == u'"' && length == 0)
                        quoted = true;
                    else if (c == d_ || c == u'\r' || c == u'\n')
                        break;
                    else {
                        Put(store, s + i, 1);
                        ++length;
                    }
                    ++i;
                }
                if (i > n) i = n;
                if (i >= n && !last) return false;
                store.EndCell();
            } else {
                const qsizetype start = i;
                if constexpr (sizeof(Char) == 1) i = FieldEnd(s, n, i);
                while (i < n && s[i] != d_ && s[i] != u'\r' && s[i] != u'\n') ++i;
                if (i >= n && !last) return false;
                Put(store, s + start, i - start);
                store.EndCell();
            }
            if (i < n && s[i] == d_) {
                ++i;
                continue;  // the next field has begun, even if the text ends here
            }
            return true;
        }
    }
    void EndRecord()
    {
        CellStore& store = *store_;
        const qsizetype cells = store.OpenCells();
        if (dropBlank_ && store.OpenRowBlank()) {
            store.DropOpenRow();
            return;
        }
        width_ = std::max(width_, cells);
        if (wantHeader_ && !header_) {
            // Judged before the names are made: a header of millions of names and no rows.
            const qint64 header = HeaderCost(cells, store.Bytes());
            if (Needed() + held_ + header > budget_) FileProviders::TooLarge(Needed() + held_ + header);
            headerBytes_ = header;
            store.EndRow();
            QStringList names;
            for (qsizetype c = 0; c < cells; ++c) names.append(store.Cell(store.Rows() - 1, c).toString());
            header_ = std::move(names);
            store.Truncate(store.Rows() - 1);
            return;
        }
        cells_ += cells;
        store.EndRow();
    }

    std::shared_ptr<CellStore> store_;
    const char16_t d_;
    const bool wantHeader_, dropBlank_;
    const qint64 budget_;
    std::optional<QStringList> header_;
    qsizetype width_ = 0;
    qint64 cells_ = 0;
    qsizetype seen_ = 0, expected_ = 0;
    qint64 held_ = 0;
    qint64 headerBytes_ = 0;
};

}  // namespace

qint64 CsvProvider::DefaultMemoryBudget()
{
    return FileProviders::DefaultMemoryBudget();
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
    const qint64 fileSize = std::max<qint64>(file.size(), 1);
    // Read once from start to end: the system may read ahead further.
    posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The file is read, decoded and split a piece at a time, so that neither its bytes nor its
    // text are ever held whole beside the cells.
    std::optional<QString> encoding = connection.Encoding;
    for (;;) {
        TextDecoding::Pieces decoder(encoding);
        std::optional<Records> records;
        // The text of the records the pieces so far cut off: decoded, or while the pieces are all
        // ASCII in a file whose ASCII bytes are its characters, the bytes as they are, so that
        // most files are never decoded.
        QString pending;
        QByteArray pendingBytes;
        QByteArray bytes;
        qint64 read = 0, odd = 0, characters = 0;
        // Line breaks in the text piled up before the delimiter is chosen, counted as each piece
        // comes: counting the whole pile on every piece made one long line quadratic.
        qsizetype lineBreaks = 0;
        bool field = false, retry = false;
        // The first piece only has to show the first lines, which choose the delimiter: what follows
        // is taken as bytes where it can be, and not decoded.
        qint64 want = std::min<qint64>(pieceBytes_, FirstPieceBytes);
        for (bool last = false; !last;) {
            token.ThrowIfCancellationRequested();
            // While the bytes are taken as they are, a piece is read straight after the record the
            // last one cut off, in the same buffer: the file's bytes are copied once, and the
            // buffer's pages, touched already, serve every piece.
            const bool after = records && pending.isEmpty();
            const qsizetype kept = after ? pendingBytes.size() : 0;
            if (after && pendingBytes.capacity() > 0) bytes.swap(pendingBytes);
            pendingBytes.clear();
            if (bytes.capacity() < kept + want) bytes.reserve(kept + want + want / 8);
            bytes.resize(kept + want);
            const qint64 got = file.read(bytes.data() + kept, want);
            if (got < 0)
                throw DataSourceException(QStringLiteral("DataServerError"),
                                          path + QStringLiteral(": ") + file.errorString());
            bytes.resize(kept + got);
            const QByteArrayView fresh(bytes.constData() + kept, got);
            read += got;
            last = got < want || file.atEnd();
            if (records && decoder.TakesAscii() && IsAscii(fresh) && (pending.isEmpty() || IsAscii(pending))) {
                if (!pending.isEmpty()) {
                    pendingBytes = pending.toLatin1();
                    pending = QString();
                }
                bool nul = false;
                odd += OddAsciiBytes(fresh, nul);
                if (nul) throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
                characters += got;
                if (!field)
                    field = std::any_of(fresh.begin(), fresh.end(), [](char b) {
                        const QChar c{char16_t(uchar(b))};
                        return !c.isSpace() && c != u'"' && !QStringView(u";,|").contains(c);
                    });
                // Judged as the same characters decoded would be, two bytes each.
                const qsizetype size = pendingBytes.size() + bytes.size();
                const qint64 peak = qint64(bytes.capacity()) + 2 * qint64(got)
                    + std::max(2 * qint64(pendingBytes.capacity()), 2 * qint64(size)) + Records::BuildCost(size)
                    + records->Needed();
                if (peak > memoryBudget_)
                    FileProviders::TooLarge(qint64(std::min(double(peak) * double(fileSize) / double(read), 9e18)));
                if (pendingBytes.isEmpty()) {
                    pendingBytes.swap(bytes);  // the piece's buffer, not a copy of it
                } else {
                    if (pendingBytes.capacity() < size) pendingBytes.reserve(size);
                    pendingBytes += bytes;
                }
                records->Expect(qsizetype(double(characters) * double(fileSize) / double(std::max<qint64>(read, 1))));
                records->Hold(qint64(bytes.capacity()) + 2 * qint64(got) + 2 * qint64(pendingBytes.capacity()));
                const qsizetype taken = records->Feed(QByteArrayView(pendingBytes), last);
                records->Taken(taken);
                want = taken > 0 ? pieceBytes_ : std::min<qint64>(want * 2, qint64(1) << 30);
                // To the buffer's start, where the next piece is read after it.
                const qsizetype rest = pendingBytes.size() - taken;
                std::memmove(pendingBytes.data(), pendingBytes.constData() + taken, size_t(rest));
                pendingBytes.resize(rest);
                records->Check(qsizetype(characters) - pendingBytes.size(), 2 * qint64(pendingBytes.capacity()));
                continue;
            }
            if (kept > 0) {
                pendingBytes = bytes.first(kept);
                bytes.remove(0, kept);
            }
            if (!pendingBytes.isEmpty()) {
                pending = QString::fromLatin1(pendingBytes);
                pendingBytes = QByteArray();
            }
            QString text = decoder.Next(bytes, last);
            if (decoder.NotUtf8()) {
                retry = true;
                break;
            }
            // Whether it is text at all counts over the whole file, as for a file read whole.
            for (const QChar ch : text) {
                const char16_t c = ch.unicode();
                if (c >= 0x20 && c < 0x7F) continue;
                if (c == 0) throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
                if (IsOdd(c)) ++odd;
            }
            characters += text.size();
            if (!records) lineBreaks += text.count(u'\n');
            if (!field) field = HoldsAField(text);
            // Refused before the peak: the pieces held, the pending text as it grows, the cells
            // so far and those the records built from the pending text will need, last piece too.
            const qsizetype size = pending.size() + text.size();
            const qint64 peak = qint64(bytes.capacity()) + HeldBytes(text)
                + std::max(HeldBytes(pending), 2 * qint64(size)) + Records::BuildCost(size)
                + (records ? records->Needed() : 0);
            if (peak > memoryBudget_)
                FileProviders::TooLarge(qint64(std::min(double(peak) * double(fileSize) / double(read), 9e18)));
            if (pending.isEmpty()) {
                pending = std::move(text);
            } else {
                // Grown to the size it needs, not to the next power of two; room a cut from the
                // front left is used as it stands.
                if (HeldBytes(pending) < 2 * qint64(size)) pending.reserve(size);
                pending += text;
                text = QString();
            }
            if (!records) {
                // The first ten lines choose the delimiter; until they are there the text only piles up.
                if (!last && lineBreaks < 10) continue;
                records.emplace(DelimiterOf(connection.Delimiter, pending), connection.HasHeader, true, memoryBudget_);
            }
            records->Expect(qsizetype(double(characters) * double(fileSize) / double(std::max<qint64>(read, 1))));
            records->Hold(qint64(bytes.capacity()) + HeldBytes(text) + HeldBytes(pending));
            const qsizetype taken = records->Feed(pending, last);
            records->Taken(taken);
            // A record longer than a piece is looked at again only once twice as much is there.
            want = taken > 0 ? pieceBytes_ : std::min<qint64>(want * 2, qint64(1) << 30);
            pending.remove(0, taken);
            records->Check(qsizetype(characters) - pending.size(), HeldBytes(pending));
        }
        if (retry) {
            encoding = QStringLiteral("windows-1252");
            file.seek(0);
            continue;
        }
        if ((odd > 0 && odd * 100 > characters) || !field || !records)
            throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
        DataTableResult result = records->Result();
        if (result.Columns.isEmpty()) throw DataSourceException(QStringLiteral("DataFileNoTable"), path);
        return result;
    }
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
        if (IsOdd(c)) ++odd;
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

DataRows CsvProvider::Split(const QString& text, QChar delimiter, qint64 memoryBudget)
{
    Records records(delimiter, false, false, memoryBudget);
    records.Expect(text.size());
    records.Feed(text, true);
    records.Check(text.size());
    return records.Cells();
}

DataTableResult CsvProvider::Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader)
{
    return Parse(text, delimiter, hasHeader, INT64_MAX);
}

DataTableResult CsvProvider::Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader,
                                   qint64 memoryBudget)
{
    Records records(DelimiterOf(delimiter, text), hasHeader, true, memoryBudget);
    records.Expect(text.size());
    records.Feed(text, true);
    records.Check(text.size(), 2 * qint64(text.size()));
    return records.Result();
}

}  // namespace TarelBarcode::Data
