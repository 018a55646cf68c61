#include "data/ExcelProvider.h"

#include "data/DataSourceException.h"
#include "data/FileProviders.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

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

QStringList ExcelProvider::SharedStrings(ZipArchive& archive)
{
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    if (!archive.Contains(part)) return strings;
    PartReader r(ReadPart(archive, part), part);
    int phonetic = 0;
    bool inItem = false;
    QString item;
    while (r.Next()) {
        if (r.IsStart(u"si")) {
            inItem = true;
            item.clear();
        } else if (r.IsEnd(u"si")) {
            strings.append(item);
            inItem = false;
        } else if (r.IsStart(u"rPh")) {
            ++phonetic;
        } else if (r.IsEnd(u"rPh")) {
            --phonetic;
        } else if (inItem && r.IsStart(u"t")) {
            const QString text = r.Text();
            if (phonetic == 0) item += text;
        }
    }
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
    int index = -1;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z') break;
        index = (index + 1) * 26 + (c.unicode() - u'A');
        if (index >= MaxColumns) return -2;
    }
    return index;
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

QList<QStringList> ExcelProvider::ReadRows(const QByteArray& sheetPart, const QStringList& sharedStrings,
                                           const QSet<int>& dateStyles, bool date1904, const CancellationToken& token)
{
    QList<QStringList> rows;
    PartReader r(sheetPart, QStringLiteral("sheet"));
    int expected = 1;
    // One row's cells by column, with the highest column seen.
    QHash<int, QString> cells;
    int highest = -1;
    bool inRow = false;
    const auto cellValue = [&](const QString& type, bool isDate) {
        QString value, inline_;
        int depth = 1;
        bool children = false;
        while (depth > 0 && r.Next()) {
            if (r.Xml().isStartElement()) {
                children = true;
                if (r.Xml().name() == u"v")
                    value = r.Text();
                else if (r.Xml().name() == u"t")
                    inline_ += r.Text();
                else
                    ++depth;
            } else if (r.Xml().isEndElement()) {
                --depth;
            }
        }
        if (!children) return QString();
        if (type == u"s") {
            const auto index = Integer(value);
            return index && *index >= 0 && *index < sharedStrings.size() ? sharedStrings[*index] : QString();
        }
        if (type == u"inlineStr") return inline_;
        if (type == u"b") return value == u"1" ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO");
        if (type == u"str" || type == u"e") return value;
        return Number(value, isDate, date1904);
    };
    while (r.Next()) {
        if (r.IsStart(u"row")) {
            token.ThrowIfCancellationRequested();
            if (const auto number = Integer(r.Attribute(QStringLiteral("r"))); number && *number > expected) {
                // Rows past the last a sheet can hold are no reason to fill memory with blanks.
                if (*number > (1 << 20) + 1) Invalid(QStringLiteral("sheet: row number out of range"));
                for (; expected < *number; ++expected) rows.append(QStringList());
            }
            cells.clear();
            highest = -1;
            inRow = true;
        } else if (r.IsEnd(u"row")) {
            QStringList row(highest + 1);
            for (auto it = cells.cbegin(); it != cells.cend(); ++it) row[it.key()] = it.value();
            rows.append(row);
            ++expected;
            inRow = false;
        } else if (inRow && r.IsStart(u"c")) {
            int column = ColumnIndex(r.Attribute(QStringLiteral("r")));
            if (column == -1) column = highest + 1;
            // A cell no sheet can hold would make a row of a million blanks out of a few bytes.
            if (column < 0 || column >= MaxColumns) Invalid(QStringLiteral("sheet: column reference out of range"));
            const int style = Integer(r.Attribute(QStringLiteral("s"))).value_or(0);
            const QString type = r.Attribute(QStringLiteral("t")).toString();
            cells[column] = cellValue(type, dateStyles.contains(style));
            highest = std::max(highest, column);
        }
    }
    return rows;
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
    const QStringList strings = SharedStrings(archive);
    const QSet<int> dates = DateStyles(archive);
    if (!archive.Contains(sheet->Path)) Invalid(sheet->Path);
    QList<QStringList> records;
    for (QStringList& row : ReadRows(ReadPart(archive, sheet->Path), strings, dates, workbook.Date1904, token))
        if (std::any_of(row.begin(), row.end(), [](const QString& c) { return !c.isEmpty(); }))
            records.append(std::move(row));
    FileProviders::Table table = FileProviders::Shape(std::move(records), connection.HasHeader);
    DataTableResult result;
    result.Columns = std::move(table.Columns);
    result.Rows = std::move(table.Rows);
    return result;
}

}  // namespace TarelBarcode::Data
