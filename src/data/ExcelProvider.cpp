#include "data/ExcelProvider.h"

#include "data/DataSourceException.h"
#include "data/FileProviders.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace TarelBarcode::Data {

namespace {

const QString RelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString StrictRelationshipsNs = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");

[[noreturn]] void Invalid(const std::optional<QString>& detail)
{
    throw DataSourceException(QStringLiteral("DataExcelInvalid"), detail);
}

// A forward-only reader that refuses document type definitions, so no entity can expand.
class PartReader {
public:
    PartReader(const QByteArray& bytes, QString part) : xml_(bytes), part_(std::move(part)) {}

    bool Next()
    {
        if (xml_.atEnd()) return Check(false);
        const auto token = xml_.readNext();
        if (token == QXmlStreamReader::DTD) Invalid(part_ + QStringLiteral(": document type definitions are refused"));
        if (token == QXmlStreamReader::Invalid) return Check(false);
        return token != QXmlStreamReader::EndDocument;
    }
    bool IsStart(QStringView name) const { return xml_.isStartElement() && xml_.name() == name; }
    bool IsEnd(QStringView name) const { return xml_.isEndElement() && xml_.name() == name; }
    QStringView Attribute(const QString& name) const { return xml_.attributes().value(name); }
    QXmlStreamReader& Xml() { return xml_; }
    // The text of the current element up to its end, with its children's text.
    QString Text()
    {
        QString text;
        int depth = 1;
        while (depth > 0 && Next()) {
            if (xml_.isStartElement())
                ++depth;
            else if (xml_.isEndElement())
                --depth;
            else if (xml_.isCharacters())
                text += xml_.text();
        }
        return text;
    }

private:
    bool Check(bool value)
    {
        if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            Invalid(part_ + QStringLiteral(": ") + xml_.errorString());
        if (xml_.hasError()) Invalid(part_ + QStringLiteral(": ") + xml_.errorString());
        return value;
    }
    QXmlStreamReader xml_;
    QString part_;
};

std::optional<int> Integer(QStringView text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

QByteArray ReadPart(ZipArchive& archive, const QString& part)
{
    try {
        return archive.Read(part);
    } catch (const ZipArchive::Error& e) {
        Invalid(part + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// The large parts (a sheet, its shared strings) go through expat, element by element: the
// handler gets each element's name without its prefix, its attributes and the text between. Document type
// definitions are refused, so no entity can expand; a failure inside a handler stops the parser
// and is thrown once expat has returned.
template <typename Handler>
class Expat {
public:
    Expat(Handler& handler, QString part) : handler_(handler), part_(std::move(part))
    {
        // Without namespace processing (it copies the namespace into every name): a prefix is
        // dropped from the name instead.
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) throw std::bad_alloc();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Expat::Start, &Expat::End);
        XML_SetCharacterDataHandler(parser_, &Expat::Text);
        XML_SetStartDoctypeDeclHandler(parser_, &Expat::Doctype);
    }
    ~Expat() { XML_ParserFree(parser_); }
    Expat(const Expat&) = delete;
    Expat& operator=(const Expat&) = delete;

    void Parse(const QByteArray& bytes)
    {
        // Expat copies what it is given into a buffer of its own: given in pieces, it holds one piece
        // instead of a second copy of the part.
        constexpr qsizetype piece = qsizetype(1) << 20;
        qsizetype at = 0;
        do {
            const qsizetype length = std::min(piece, bytes.size() - at);
            const bool last = at + length == bytes.size();
            const XML_Status status = XML_Parse(parser_, bytes.constData() + at, int(length), last);
            if (failure_) std::rethrow_exception(failure_);
            if (doctype_) Invalid(part_ + QStringLiteral(": document type definitions are refused"));
            if (status != XML_STATUS_OK)
                Invalid(part_ + QStringLiteral(": ") + QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser_)))
                        + QStringLiteral(" (line ") + QString::number(XML_GetCurrentLineNumber(parser_)) + u')');
            at += length;
        } while (at < bytes.size());
    }

    // Bytes of the part parsed so far.
    qint64 Position() const { return qint64(XML_GetCurrentByteIndex(parser_)); }

    // The local name of an element or attribute, without its prefix.
    static const char* Local(const char* name)
    {
        for (const char* c = name; *c; ++c)
            if (*c == ':') return c + 1;
        return name;
    }

private:
    template <typename Call>
    void Guarded(Call&& call)
    {
        if (failure_) return;
        try {
            call();
        } catch (...) {
            failure_ = std::current_exception();
            XML_StopParser(parser_, XML_FALSE);
        }
    }
    static void Start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto* self = static_cast<Expat*>(data);
        self->Guarded([&] { self->handler_.Start(Local(name), attributes); });
    }
    static void End(void* data, const XML_Char* name)
    {
        auto* self = static_cast<Expat*>(data);
        self->Guarded([&] { self->handler_.End(Local(name)); });
    }
    static void Text(void* data, const XML_Char* text, int length)
    {
        auto* self = static_cast<Expat*>(data);
        self->Guarded([&] { self->handler_.Text(text, length); });
    }
    static void Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto* self = static_cast<Expat*>(data);
        self->doctype_ = true;
        XML_StopParser(self->parser_, XML_FALSE);
    }

    Handler& handler_;
    QString part_;
    XML_Parser parser_ = nullptr;
    std::exception_ptr failure_;
    bool doctype_ = false;
};

const char* AttributeOf(const char** attributes, const char* name)
{
    for (; attributes[0]; attributes += 2)
        if (std::strcmp(Expat<int>::Local(attributes[0]), name) == 0) return attributes[1];
    return nullptr;
}

bool Is(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

std::optional<int> Integer(std::string_view text)
{
    bool ok = false;
    text = Trimmed(text);
    const int v = QByteArrayView(text.data(), qsizetype(text.size())).toInt(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

void AppendUtf8(std::u16string& out, std::string_view text)
{
    // Mostly ASCII: those bytes are characters as they are.
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    out.append(text.begin(), text.begin() + qsizetype(i));
    if (i == text.size()) return;
    const QString rest = QString::fromUtf8(text.data() + i, qsizetype(text.size() - i));
    out.append(reinterpret_cast<const char16_t*>(rest.utf16()), size_t(rest.size()));
}

// A number a sheet stores that is already written as Number would write it: at most fifteen
// significant digits, no leading zero, no trailing zero after a point, no exponent or blanks.
bool PlainAlready(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    const size_t integer = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const size_t integerDigits = i - integer;
    if (integerDigits == 0 || (integerDigits > 1 && text[integer] == '0')) return false;
    size_t significant = text[integer] == '0' ? 0 : integerDigits;
    if (i < text.size() && text[i] == '.') {
        const size_t fraction = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == fraction || text[i - 1] == '0') return false;
        size_t first = fraction;
        if (significant == 0)
            while (text[first] == '0') ++first;
        significant += i - first;
    }
    if (i != text.size() || significant > 15) return false;
    return !(significant == 0 && text[0] == '-');  // -0 is written 0
}

template <typename Char>
int ColumnOf(const Char* reference, qsizetype length)
{
    int index = -1;
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = reference[i];
        if (c < 'A' || c > 'Z') break;
        index = (index + 1) * 26 + int(c - 'A');
        if (index >= ExcelProvider::MaxColumns) return -2;
    }
    return index;
}

// Days since 30 December 1899 with the time of day as the fraction; negative serials count the
// fraction forward from their whole day, as spreadsheets store them.
QDateTime FromOleDate(double serial)
{
    constexpr qint64 msPerDay = 86400000;
    qint64 ms = static_cast<qint64>(serial * msPerDay + (serial >= 0 ? 0.5 : -0.5));
    if (ms < 0) ms -= (ms % msPerDay) * 2;
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(ms);
}

// Fifteen significant digits in plain decimal notation, no exponent.
QString PlainG15(double value)
{
    if (value == 0) return QStringLiteral("0");
    const QString e = QString::number(value, 'e', 14);  // d.dddddddddddddde±x
    const qsizetype at = e.indexOf(u'e');
    QString mantissa = e.left(at);
    const int exponent = e.mid(at + 1).toInt();
    const bool negative = mantissa.startsWith(u'-');
    if (negative) mantissa.remove(0, 1);
    QString digits = mantissa.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
    const int point = exponent + 1;  // digits before the decimal point
    QString out;
    if (point <= 0)
        out = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        out = digits + QString(point - digits.size(), u'0');
    else
        out = digits.left(point) + u'.' + digits.mid(point);
    return negative ? u'-' + out : out;
}

}  // namespace

ZipArchive ExcelProvider::Open(const QString& path)
{
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        throw DataSourceException(QStringLiteral("DataExcelOldFormat"), path);
    try {
        return ZipArchive::Open(path);
    } catch (const ZipArchive::Error& e) {
        Invalid(path + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

ExcelProvider::Workbook ExcelProvider::Sheets(ZipArchive& archive)
{
    QHash<QString, QString> targets;
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (archive.Contains(relsPart)) {
        PartReader r(ReadPart(archive, relsPart), relsPart);
        while (r.Next())
            if (r.IsStart(u"Relationship")) {
                const QString target = r.Attribute(QStringLiteral("Target")).toString();
                targets.insert(r.Attribute(QStringLiteral("Id")).toString(),
                               target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
            }
    }
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    if (!archive.Contains(workbookPart)) Invalid(std::nullopt);
    Workbook workbook;
    PartReader r(ReadPart(archive, workbookPart), workbookPart);
    while (r.Next()) {
        if (r.IsStart(u"workbookPr")) {
            const QStringView v = r.Attribute(QStringLiteral("date1904"));
            workbook.Date1904 = v == u"1" || v == u"true";
        } else if (r.IsStart(u"sheet")) {
            const auto& attributes = r.Xml().attributes();
            QString id = attributes.value(RelationshipsNs, QStringLiteral("id")).toString();
            if (id.isEmpty()) id = attributes.value(StrictRelationshipsNs, QStringLiteral("id")).toString();
            const auto it = targets.constFind(id);
            if (it == targets.constEnd()) continue;
            const QString name = attributes.value(QStringLiteral("name")).toString();
            workbook.Sheets.push_back(Sheet{attributes.hasAttribute(QStringLiteral("name")) ? name : *it, *it});
        }
    }
    return workbook;
}

QStringList ExcelProvider::SharedStrings(ZipArchive& archive, qint64 memoryBudget)
{
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!archive.Contains(part)) return strings;
    // The part is held whole while it is read: it counts from the start, and one past the budget
    // is refused before it is inflated.
    const qint64 partBytes = std::max<qint64>(archive.SizeOf(part), 0);
    if (partBytes > memoryBudget) FileProviders::TooLarge(partBytes);
    // Each item's text runs, phonetic readings left out. The items count as the cells count them
    // (CellStore::SetShared), the list's own room too, from the first: millions of empty items
    // take a few bytes each in the part. An item counts as its text arrives, with the room its
    // characters will take, so no text past the budget is ever held.
    struct Handler {
        Handler(QStringList& strings, qint64 budget, qint64 partBytes)
            : Strings(strings),
              Budget(budget),
              PartBytes(partBytes)
        {}
        QStringList& Strings;
        const qint64 Budget, PartBytes;
        std::function<qint64()> Parsed;
        qint64 Characters = 0;
        std::string Item;
        int Phonetic = 0;
        int InText = 0;  // depth inside a t element
        bool InItem = false;
        void Start(const char* name, const char**)
        {
            if (InText > 0)
                ++InText;
            else if (Is(name, "si")) {
                InItem = true;
                Item.clear();
            } else if (Is(name, "rPh"))
                ++Phonetic;
            else if (InItem && Is(name, "t"))
                InText = 1;
        }
        void End(const char* name)
        {
            if (InText > 0)
                --InText;
            else if (Is(name, "si")) {
                Check(2 * qint64(Item.size()) + qint64(sizeof(QString)));
                Strings.append(QString::fromUtf8(Item.data(), qsizetype(Item.size())));
                Characters += Strings.back().capacity();
                InItem = false;
                Check(0);
            } else if (Is(name, "rPh"))
                --Phonetic;
        }
        void Text(const char* text, int length)
        {
            if (InText == 0 || Phonetic != 0) return;
            // The room the item grows to (doubling), and its characters to come (at most one a byte).
            const qint64 item = qint64(Item.size()) + length, room = qint64(Item.capacity());
            Check((item <= room ? 0 : std::max(2 * room, item) - room) + 2 * item);
            Item.append(text, size_t(length));
        }
        // Past the budget with what is held and what is about to be, the whole part's need is
        // judged from the share parsed so far.
        void Check(qint64 coming) const
        {
            const qint64 strings = qint64(Strings.capacity()) * qint64(sizeof(QString)) + 2 * Characters
                + qint64(Item.capacity()) + coming;
            if (PartBytes + strings <= Budget) return;
            const qint64 parsed = std::max<qint64>(Parsed ? Parsed() : PartBytes, 1);
            const double share = double(std::max(PartBytes, parsed)) / double(parsed);
            FileProviders::TooLarge(PartBytes + qint64(std::min(double(strings) * share, 9e18)));
        }
    };
    const QByteArray bytes = ReadPart(archive, part);
    Handler handler(strings, memoryBudget, bytes.size());
    Expat<Handler> parser(handler, part);
    handler.Parsed = [&parser] { return parser.Position(); };
    parser.Parse(bytes);
    return strings;
}

bool ExcelProvider::IsDateFormat(const std::optional<QString>& code)
{
    if (!code) return false;
    bool quoted = false, bracketed = false;
    for (const QChar c : *code) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'[')
            bracketed = true;
        else if (c == u']')
            bracketed = false;
        else if (!bracketed && QStringView(u"dmyhsDMYHS").contains(c))
            return true;
    }
    return false;
}

QSet<int> ExcelProvider::DateStyles(ZipArchive& archive)
{
    QSet<int> styles;
    const QString part = QStringLiteral("xl/styles.xml");
    if (!archive.Contains(part)) return styles;
    PartReader r(ReadPart(archive, part), part);
    QSet<int> customDates;
    bool inCellXfs = false;
    int xfIndex = 0;
    while (r.Next()) {
        if (r.IsStart(u"numFmt")) {
            const auto id = Integer(r.Attribute(QStringLiteral("numFmtId")));
            if (id && IsDateFormat(r.Attribute(QStringLiteral("formatCode")).toString())) customDates.insert(*id);
        } else if (r.IsStart(u"cellXfs")) {
            inCellXfs = true;
        } else if (r.IsEnd(u"cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && r.IsStart(u"xf")) {
            const auto id = Integer(r.Attribute(QStringLiteral("numFmtId")));
            if (id && ((*id >= 14 && *id <= 22) || (*id >= 45 && *id <= 47) || customDates.contains(*id)))
                styles.insert(xfIndex);
            ++xfIndex;
        }
    }
    return styles;
}

int ExcelProvider::ColumnIndex(QStringView reference)
{
    return ColumnOf(reference.utf16(), reference.size());
}

QString ExcelProvider::Number(const QString& text, bool isDate, bool date1904)
{
    if (text.isEmpty()) return text;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) return text;
    const double serial = date1904 ? value + 1462 : value;
    if (isDate && serial > -657435 && serial < 2958466) {
        const QDateTime at = FromOleDate(serial);
        if (at.time() == QTime(0, 0)) return at.toString(QStringLiteral("yyyy-MM-dd"));
        // A time alone is stored below 1 in either date system.
        if (value >= 0 && value < 1) return at.toString(QStringLiteral("HH:mm:ss"));
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    if (!std::isfinite(value) || std::fabs(value) >= 7.9e27)
        return QString::number(value, 'g', QLocale::FloatingPointShortest).toUpper();
    return PlainG15(value);
}

DataRows ExcelProvider::ReadRows(const QByteArray& sheetPart, const QStringList& sharedStrings,
                                 const QSet<int>& dateStyles, bool date1904, const CancellationToken& token,
                                 qint64 memoryBudget)
{
    // A row's cells are gathered as they come (a later cell of the same column replaces an
    // earlier one) and written in column order when the row ends. What the cells need is
    // counted as for a CSV file: the store, and the padding of the rows that are kept (those
    // not blank) to the widest of them; the cells a row skips are padding too.
    struct Handler {
        Handler(const QStringList& strings, const QSet<int>& dates, bool date1904, const CancellationToken& token,
                qint64 budget, qint64 partBytes)
            : Strings(strings),
              Dates(dates),
              Date1904(date1904),
              Token(token),
              Budget(budget),
              PartBytes(partBytes)
        {
            Store->SetShared(strings);
        }
        const QStringList& Strings;
        const QSet<int>& Dates;
        const bool Date1904;
        const CancellationToken& Token;
        const qint64 Budget, PartBytes;
        std::function<qint64()> Parsed;
        std::shared_ptr<CellStore> Store = std::make_shared<CellStore>();
        int Expected = 1;
        bool InRow = false;
        int Highest = -1;
        qint64 KeptRows = 0, KeptCells = 0;  // rows not blank, and the cells they hold
        qsizetype Width = 0;  // of the rows not blank
        struct Cell {
            int Column;
            qsizetype Start, Length;
            int Shared;  // index of its shared string, or -1
        };
        std::vector<Cell> Cells;
        std::vector<int> Slots;
        std::u16string RowText;
        // The open cell.
        bool InCell = false, Children = false, IsDate = false, HasValue = false;
        int Column = 0, Depth = 0, Capture = 0;  // Capture: depth inside a v or t element
        int Shared = -1;
        bool CaptureValue = false;
        std::string Type, Value, Inline, Captured;

        void Start(const char* name, const char** attributes)
        {
            if (InCell) {
                Children = true;
                if (Capture > 0) {
                    ++Capture;
                } else if (Is(name, "v") || Is(name, "t")) {
                    Capture = 1;
                    CaptureValue = Is(name, "v");
                    Captured.clear();
                }
                ++Depth;
                return;
            }
            if (Is(name, "row")) {
                if ((Store->Rows() & 0xFF) == 0) Token.ThrowIfCancellationRequested();
                int number = Expected;
                if (const char* r = AttributeOf(attributes, "r"))
                    number = std::max(number, Integer(std::string_view(r)).value_or(Expected));
                // Rows past the last a sheet can hold are no reason to fill memory with blanks.
                if (number > MaxRows) Invalid(QStringLiteral("sheet: row number out of range"));
                for (; Expected < number; ++Expected) Store->EndRow();
                Cells.clear();
                RowText.clear();
                Highest = -1;
                InRow = true;
            } else if (InRow && Is(name, "c")) {
                const char* reference = AttributeOf(attributes, "r");
                int column = reference ? ColumnOf(reference, qsizetype(std::strlen(reference))) : -1;
                if (column == -1) column = Highest + 1;
                // A cell no sheet can hold would make a row of a million blanks out of a few bytes.
                if (column < 0 || column >= MaxColumns) Invalid(QStringLiteral("sheet: column reference out of range"));
                const char* style = AttributeOf(attributes, "s");
                IsDate = Dates.contains(style ? Integer(std::string_view(style)).value_or(0) : 0);
                const char* type = AttributeOf(attributes, "t");
                Type = type ? type : "";
                Column = column;
                InCell = true;
                Children = HasValue = false;
                Depth = Capture = 0;
                Value.clear();
                Inline.clear();
            }
        }
        void End(const char* name)
        {
            if (InCell && Depth > 0) {
                --Depth;
                if (Capture > 0 && --Capture == 0) {
                    if (CaptureValue)
                        Value = std::move(Captured);
                    else
                        Inline += Captured;
                    Captured.clear();
                }
                return;
            }
            if (InCell) {
                InCell = false;
                const qsizetype start = qsizetype(RowText.size());
                Shared = -1;
                WriteValue();
                Cells.push_back({Column, start, qsizetype(RowText.size()) - start, Shared});
                Highest = std::max(Highest, Column);
                Check(Store->Bytes() + 2 * qint64(RowText.capacity()) + qint64(Cells.capacity() * sizeof(Cell)));
            } else if (Is(name, "row")) {
                Slots.assign(size_t(Highest + 1), -1);
                for (size_t i = 0; i < Cells.size(); ++i) Slots[size_t(Cells[i].Column)] = int(i);
                qint64 present = 0;
                bool blank = true;
                for (const int slot : Slots) {
                    if (slot < 0) continue;
                    ++present;
                    const Cell& c = Cells[size_t(slot)];
                    if (c.Length > 0 || (c.Shared >= 0 && !Strings.at(c.Shared).isEmpty())) blank = false;
                }
                if (!blank) {
                    KeptRows += 1;
                    KeptCells += present;
                    Width = std::max(Width, qsizetype(Slots.size()));
                }
                // Before the row is written: a row of one cell far to the right costs its padding.
                const double padding = double(KeptRows) * double(Width) - double(KeptCells);
                Check(Store->Bytes() + qint64(Slots.size() * sizeof(uint32_t)) + 2 * qint64(RowText.size())
                      + qint64(std::min(padding * double(FileProviders::PaddedCellCost), 9e18)));
                for (const int slot : Slots) {
                    if (slot < 0) {
                        Store->EndCell();
                        continue;
                    }
                    const Cell& c = Cells[size_t(slot)];
                    if (c.Shared >= 0)
                        Store->AddShared(c.Shared);
                    else
                        Store->AddCell(QStringView(RowText.data() + c.Start, c.Length));
                }
                Store->EndRow();
                ++Expected;
                InRow = false;
            }
        }
        void Text(const char* text, int length)
        {
            if (Capture > 0) Captured.append(text, size_t(length));
        }
        // Past the budget, the whole part's need is judged from the share parsed so far.
        void Check(qint64 used) const
        {
            if (used <= Budget) return;
            const qint64 parsed = Parsed ? std::max<qint64>(Parsed(), 1) : PartBytes;
            const double share = double(std::max(PartBytes, parsed)) / double(parsed);
            FileProviders::TooLarge(qint64(std::min(double(used) * share, 9e18)));
        }
        void Write(const QString& text)
        {
            RowText.append(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
        }
        void WriteValue()
        {
            if (!Children) return;
            if (Type == "s") {
                const auto index = Integer(std::string_view(Value));
                if (index && *index >= 0 && *index < Strings.size()) Shared = *index;
            } else if (Type == "inlineStr") {
                AppendUtf8(RowText, Inline);
            } else if (Type == "b") {
                Write(Value == "1" ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO"));
            } else if (Type == "str" || Type == "e") {
                AppendUtf8(RowText, Value);
            } else if (!IsDate && PlainAlready(Value)) {
                AppendUtf8(RowText, Value);
            } else {
                Write(Number(QString::fromUtf8(Value.data(), qsizetype(Value.size())), IsDate, Date1904));
            }
        }
    };
    Handler handler(sharedStrings, dateStyles, date1904, token, memoryBudget, sheetPart.size());
    Expat<Handler> parser(handler, QStringLiteral("sheet"));
    handler.Parsed = [&parser] { return parser.Position(); };
    parser.Parse(sheetPart);
    return DataRows(std::move(handler.Store));
}

QStringList ExcelProvider::Tables(const Core::DataConnection& connection, const std::optional<QString>&,
                                  const CancellationToken&) const
{
    ZipArchive archive = Open(FileProviders::RequireFile(connection.FilePath));
    QStringList names;
    for (const Sheet& s : Sheets(archive).Sheets) names.append(s.Name);
    return names;
}

DataTableResult ExcelProvider::Read(const DataReadRequest& request, const CancellationToken& token) const
{
    const Core::DataConnection connection = request.Binding.Connection.value_or(Core::DataConnection{});
    ZipArchive archive = Open(FileProviders::RequireFile(connection.FilePath));
    const Workbook workbook = Sheets(archive);
    const std::optional<QString>& wanted = request.Binding.Table;
    const Sheet* sheet = nullptr;
    for (const Sheet& s : workbook.Sheets)
        if (!wanted || wanted->isEmpty() || s.Name.compare(*wanted, Qt::CaseInsensitive) == 0) {
            sheet = &s;
            break;
        }
    if (!sheet) throw DataSourceException(QStringLiteral("DataSheetNotFound"), wanted);
    const QStringList strings = SharedStrings(archive, memoryBudget_);
    const QSet<int> dates = DateStyles(archive);
    if (!archive.Contains(sheet->Path)) Invalid(sheet->Path);
    const DataRows rows =
        ReadRows(ReadPart(archive, sheet->Path), strings, dates, workbook.Date1904, token, memoryBudget_);
    std::vector<int32_t> kept;
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0, n = rows.CellCount(r); c < n; ++c)
            if (!rows.CellView(r, c).isEmpty()) {
                kept.push_back(int32_t(r));
                break;
            }
    return FileProviders::Shape(rows.Select(kept), connection.HasHeader);
}

}  // namespace TarelBarcode::Data
