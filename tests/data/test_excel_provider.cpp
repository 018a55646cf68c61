#include "data/ExcelProvider.h"

#include "DataTestSupport.h"
#include "ZipWriter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

DataReadRequest RequestFor(const QString& path, std::optional<QString> sheet = std::nullopt, bool header = true)
{
    DataReadRequest r;
    r.Binding.Provider = DataProviderKind::Excel;
    r.Binding.Connection->FilePath = path;
    r.Binding.Connection->HasHeader = header;
    r.Binding.Table = std::move(sheet);
    return r;
}

const QByteArray Rels = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Target="/../../etc/passwd"/></Relationships>)";

QByteArray Workbook(const char* sheets)
{
    return QByteArray(
               R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)")
        + sheets + "</sheets></workbook>";
}

QByteArray Sheet(const char* rows)
{
    return QByteArray(R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)")
        + rows + "</sheetData></worksheet>";
}

QString WriteZip(const QTemporaryDir& dir, const char* name, const std::vector<ZipEntry>& entries)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    WriteFile(path, MakeZip(entries));
    return path;
}

}  // namespace

// Workbooks saved by a spreadsheet program from fixtures/xlsx/*.fods; the second one uses the
// 1904 date system. Regenerate with: soffice --headless --convert-to xlsx clientes.fods fechas1904.fods
TEST(ExcelProvider, ReadsWorkbooksOfASpreadsheetProgram)
{
    ExcelProvider excel;
    for (const char* file : {"clientes.xlsx", "fechas1904.xlsx"}) {
        const QString path = Fixture(QStringLiteral("xlsx/") + QString::fromUtf8(file));
        SCOPED_TRACE(file);
        EXPECT_EQ(excel.GetTablesAsync(RequestFor(path).Binding.Connection.value(), std::nullopt).result(),
                  Row({"Clientes", "Otra hoja"}));
        const DataTableResult r = excel.ReadAsync(RequestFor(path)).result();
        EXPECT_EQ(r.Columns, Row({"Código", "Nombre", "Precio", "Alta", "Hora", "Activo", "Entrega"}));
        ASSERT_EQ(r.Rows.size(), 3) << "the empty fourth row is dropped";
        EXPECT_EQ(r.Rows[0],
                  Row({"1", "Café Ñandú", "12.5", "2023-03-15", "12:00:00", "VERDADERO", "2023-03-15 06:00"}));
        EXPECT_EQ(r.Rows[1], Row({"2", "Café Ñandú", "0.00001", "1999-12-31", "", "FALSO", ""}));
        EXPECT_EQ(r.Rows[2], Row({"3", "", "-1234567.25", "", "", "", ""}));
        EXPECT_FALSE(r.Filtered);

        const DataTableResult other = excel.Read(RequestFor(path, QStringLiteral("OTRA HOJA"), false), {});
        EXPECT_EQ(other.Columns, Row({"Campo 1", "Campo 2", "Campo 3"}));
        EXPECT_EQ(other.Rows, (QList<QStringList>{Row({"A", "", "C"})}));
    }
}

TEST(ExcelProvider, FailuresOfFilesAndSheets)
{
    QTemporaryDir dir;
    ExcelProvider excel;
    const QString fixture = Fixture(QStringLiteral("xlsx/clientes.xlsx"));
    const QString old = dir.filePath(QStringLiteral("viejo.XLS"));
    WriteFile(old, MakeZip({}));
    const QString notZip = dir.filePath(QStringLiteral("texto.xlsx"));
    WriteFile(notZip, "Id;Nombre\n");
    const QString noWorkbook = WriteZip(dir, "vacio.xlsx", {{QStringLiteral("hola.txt"), "hola"}});
    const QString noPart =
        WriteZip(dir, "sinhoja.xlsx",
                 {{QStringLiteral("xl/_rels/workbook.xml.rels"), Rels},
                  {QStringLiteral("xl/workbook.xml"), Workbook(R"(<sheet name="Fuera" r:id="rId2"/>)")}});
    const QString withDtd = WriteZip(dir, "dtd.xlsx",
                                     {{QStringLiteral("xl/_rels/workbook.xml.rels"), Rels},
                                      {QStringLiteral("xl/workbook.xml"),
                                       "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                       "\"&a;&a;&a;&a;&a;\">]><workbook>&b;</workbook>"}});
    const QString badXml = WriteZip(dir, "malo.xlsx", {{QStringLiteral("xl/workbook.xml"), "<workbook><sheets>"}});

    struct Case {
        const char* name;
        DataReadRequest request;
        const char* key;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {"old format before opening", RequestFor(old), "DataExcelOldFormat", old},
        {"missing file", RequestFor(dir.filePath(QStringLiteral("falta.xlsx"))), "DataFileNotFound",
         dir.filePath(QStringLiteral("falta.xlsx"))},
        {"no path", RequestFor(QString()), "DataFileMissing", std::nullopt},
        {"unknown sheet", RequestFor(fixture, QStringLiteral("Nada")), "DataSheetNotFound", QStringLiteral("Nada")},
        {"no workbook part", RequestFor(noWorkbook), "DataExcelInvalid", std::nullopt},
        {"the sheet's part is missing; its target is a key, never a path", RequestFor(noPart), "DataExcelInvalid",
         QStringLiteral("../../etc/passwd")},
    };
    for (const Case& c : cases) {
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { excel.Read(c.request, {}); }, &detail), c.key) << c.name;
        EXPECT_EQ(detail, c.detail) << c.name;
    }
    for (const QString& path : {notZip, withDtd, badXml})
        EXPECT_EQ(KeyOf([&] { excel.Read(RequestFor(path), {}); }), "DataExcelInvalid") << path.toStdString();
}

TEST(ExcelProvider, ArchivesBeyondTheCapsAreRefused)
{
    const QByteArray big(4096, 'a');
    ZipArchive::Limits limits;
    limits.MaxEntries = 2;
    limits.MaxEntrySize = 1024;
    limits.MaxTotalSize = 1500;
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        const char* read;  // the entry to read, or none when opening must fail
    };
    const std::vector<Case> cases = {
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, nullptr},
        {"declared size beyond the cap", {{"a", big}}, "a"},
        {"inflates past its declared size", {{"a", big, true, 100}}, "a"},
        {"stored entry of another size", {{"a", "abc", false, 2}}, "a"},
    };
    for (const Case& c : cases) {
        const QByteArray zip = MakeZip(c.entries);
        if (!c.read) {
            EXPECT_THROW(ZipArchive::FromBytes(zip, limits), ZipArchive::Error) << c.name;
            continue;
        }
        ZipArchive archive = ZipArchive::FromBytes(zip, limits);
        EXPECT_THROW(archive.Read(QString::fromUtf8(c.read)), ZipArchive::Error) << c.name;
    }
    ZipArchive total =
        ZipArchive::FromBytes(MakeZip({{"a", QByteArray(1000, 'x')}, {"b", QByteArray(1000, 'y')}}), limits);
    EXPECT_EQ(total.Read(QStringLiteral("A")).size(), 1000) << "names ignore case";
    EXPECT_THROW(total.Read(QStringLiteral("b")), ZipArchive::Error) << "total inflated size";
}

TEST(ExcelProvider, RowsCellsAndSharedStrings)
{
    const QStringList strings{QStringLiteral("uno"), QStringLiteral("dos")};
    const QByteArray sheet = Sheet(R"(
        <row r="1"><c r="A1" t="s"><v>1</v></c><c r="C1" t="b"><v>0</v></c></row>
        <row r="4"><c t="inlineStr"><is><t>in</t><r><t>line</t></r></is></c><c t="s"><v>9</v></c><c r="B4" t="str"><v> f </v></c></row>
        <row r="5"/>
        <row><c r="AA6" t="e"><v>#N/A</v></c><c r="A6"/><c r="A6" s="3"><v>45000</v></c></row>)");
    const auto rows = ExcelProvider::ReadRows(sheet, strings, {3}, false, {});
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], Row({"dos", "", "FALSO"}));
    EXPECT_EQ(rows[1], QStringList()) << "missing rows 2 and 3 come as empty rows";
    EXPECT_EQ(rows[2], QStringList());
    EXPECT_EQ(rows[3], Row({"inline", " f "})) << "an index past the end reads empty, then B4 replaces it";
    EXPECT_EQ(rows[4], QStringList());
    ASSERT_EQ(rows[5].size(), 27);
    EXPECT_EQ(rows[5][0], "2023-03-15");
    EXPECT_EQ(rows[5][26], "#N/A");

    QTemporaryDir dir;
    const QString path = WriteZip(
        dir, "ss.xlsx",
        {{QStringLiteral("xl/sharedStrings.xml"),
          R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t xml:space="preserve"> a </t></si><si/>
             <si><r><t>To</t></r><r><t>kio</t></r><rPh><t>トウキョウ</t></rPh></si></sst>)"},
         {QStringLiteral("xl/styles.xml"),
          R"(<styleSheet><numFmts><numFmt numFmtId="170" formatCode="[Red]0.00"/><numFmt numFmtId="171" formatCode="dd/mm"/></numFmts>
             <cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="170"/><xf numFmtId="171"/><xf/><xf numFmtId="47"/></cellXfs></styleSheet>)"}});
    ZipArchive archive = ZipArchive::Open(path);
    EXPECT_EQ(ExcelProvider::SharedStrings(archive), Row({" a ", "", "Tokio"}));
    EXPECT_EQ(ExcelProvider::DateStyles(archive), (QSet<int>{1, 3, 5}));
}

TEST(ExcelProvider, SheetsAsOtherWritersWriteThem)
{
    // Prefixed names, references, CDATA and comments; numbers as stored and as Number writes them.
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
        <x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
        <x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>a &amp; b &lt;&#233;&#x20AC;&gt;</x:t></x:is></x:c><!-- note -->
        <x:c r='B1' t='str'><x:v><![CDATA[<raw>]]></x:v></x:c></x:row>
        <x:row r="2"><x:c><x:v>12.50</x:v></x:c><x:c><x:v>007</x:v></x:c><x:c><x:v>-0</x:v></x:c><x:c><x:v>0.1</x:v></x:c>
        <x:c><x:v>123456789012345678</x:v></x:c><x:c><x:v>-42</x:v></x:c><x:c><x:v>1E-05</x:v></x:c><x:c><x:v>3.25</x:v></x:c>
        <x:c><x:v>0.000123</x:v></x:c><x:c><x:v>1234567.1234567891</x:v></x:c></x:row>
        </x:sheetData></x:worksheet>)";
    const auto rows = ExcelProvider::ReadRows(sheet, {}, {}, false, {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], Row({"a & b <é€>", "<raw>"}));
    EXPECT_EQ(
        rows[1],
        Row({"12.5", "7", "0", "0.1", "123456789012346000", "-42", "0.00001", "3.25", "0.000123", "1234567.12345679"}));
    for (const char* broken : {"<row><c><v>1</c></row>", "<row><c><v>&nope;</v></c></row>", "<row><c>"})
        EXPECT_EQ(KeyOf([&] { ExcelProvider::ReadRows(Sheet(broken), {}, {}, false, {}); }), "DataExcelInvalid")
            << broken;
    EXPECT_EQ(KeyOf([&] {
                  ExcelProvider::ReadRows("<!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet>&a;</worksheet>", {}, {},
                                          false, {});
              }),
              "DataExcelInvalid");
}

TEST(ExcelProvider, CellsPastTheLastColumnOrRowAreRefused)
{
    // One cell far to the right or down would otherwise make rows and names of millions of columns.
    for (const char* rows : {R"(<row r="1"><c r="A1" t="str"><v>a</v></c><c r="XFE1" t="str"><v>b</v></c></row>)",
                             R"(<row r="1"><c r="ZZZZ1" t="str"><v>b</v></c></row>)",
                             R"(<row r="1048577"><c r="XFD1048577" t="str"><v>b</v></c></row>)"}) {
        EXPECT_EQ(KeyOf([&] { ExcelProvider::ReadRows(Sheet(rows), {}, {}, false, {}); }), "DataExcelInvalid") << rows;
    }
    // The last column and the last row are cells like any other.
    const auto rows = ExcelProvider::ReadRows(
        Sheet(R"(<row r="1"><c r="XFD1" t="str"><v>z</v></c></row><row r="1048576"><c t="str"><v>y</v></c></row>)"), {},
        {}, false, {});
    ASSERT_EQ(rows.size(), ExcelProvider::MaxRows);
    ASSERT_EQ(rows[0].size(), ExcelProvider::MaxColumns);
    EXPECT_EQ(rows[0].back(), "z");
    EXPECT_EQ(rows.last(), Row({"y"}));
}

TEST(ExcelProvider, CellsOfASharedStringShareItsCharacters)
{
    const QString text(100000, u'x');
    QByteArray cells;
    for (int r = 1; r <= 200; ++r) {
        cells += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < 10; ++c) cells += R"(<c t="s"><v>0</v></c>)";
        cells += "</row>";
    }
    const auto rows = ExcelProvider::ReadRows(Sheet(cells.constData()), {text}, {}, false, {});
    ASSERT_EQ(rows.size(), 200);
    EXPECT_EQ(rows.Cell(0, 0), text);
    EXPECT_EQ(rows.Cell(199, 9), text);
    // 2,000 copies would take 400 MB.
    EXPECT_LT(rows.Bytes(), qint64(2) << 20);
}

TEST(ExcelProvider, SheetsBeyondTheMemoryBudgetAreRefused)
{
    // Counted as for a CSV file: the cells and the padding of the rows that are kept; a row of one
    // cell in the last column pads out to 16,384 cells.
    QByteArray farRight;
    for (int r = 1; r <= 1000; ++r)
        farRight += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r)
            + "\" t=\"str\"><v>z</v></c></row>";
    QByteArray farRightShared = farRight;
    farRightShared.replace(R"(t="str"><v>z</v>)", R"(t="s"><v>0</v>)");
    QByteArray usedOften = "<row>";
    for (int c = 0; c < 2000; ++c) usedOften += R"(<c t="s"><v>0</v></c>)";
    usedOften += "</row>";
    const QString sparse = QStringLiteral(
        R"(<row r="1"><c r="A1" t="str"><v>a</v></c></row><row r="1048576"><c r="XFD1048576" t="str"><v>b</v></c></row>)");

    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray sheet;
        QByteArray shared;  // one shared string of this many characters
        bool refused;
    };
    const Case cases[] = {
        {"1,000 rows with a cell in the last column", Sheet(farRight.constData()), {}, true},
        {"1,000 rows with a shared string in the last column", Sheet(farRightShared.constData()), "z", true},
        {"one long shared string used 2,000 times", Sheet(usedOften.constData()), QByteArray(1000000, 'x'), false},
        {"a cell in the first and the last row: blank rows are no padding",
         Sheet(sparse.toUtf8().constData()),
         {},
         false},
    };
    for (const Case& c : cases) {
        std::vector<ZipEntry> entries = {
            {QStringLiteral("xl/_rels/workbook.xml.rels"), Rels},
            {QStringLiteral("xl/workbook.xml"), Workbook(R"(<sheet name="Hoja" r:id="rId1"/>)")},
            {QStringLiteral("xl/worksheets/sheet1.xml"), c.sheet}};
        if (!c.shared.isEmpty())
            entries.push_back({QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>" + c.shared + "</t></si></sst>"});
        const QString path = WriteZip(dir, "libro.xlsx", entries);
        const ExcelProvider excel(qint64(64) << 20);
        if (c.refused) {
            std::optional<QString> detail;
            EXPECT_EQ(KeyOf([&] { excel.Read(RequestFor(path, std::nullopt, false), {}); }, &detail),
                      "DataFileTooLarge")
                << c.name;
            EXPECT_TRUE(detail && detail->endsWith(QStringLiteral(" MB"))) << c.name;
            continue;
        }
        const DataTableResult read = excel.Read(RequestFor(path, std::nullopt, false), {});
        EXPECT_EQ(read.Rows.size(), c.shared.isEmpty() ? 2 : 1) << c.name;
        EXPECT_LT(read.Rows.Bytes(), qint64(64) << 20) << c.name;
    }

    // Shared strings count while they are read, before any cell uses them: a megabyte of empty
    // items would take 5 MB as texts.
    const QString path =
        WriteZip(dir, "textos.xlsx",
                 {{QStringLiteral("xl/_rels/workbook.xml.rels"), Rels},
                  {QStringLiteral("xl/workbook.xml"), Workbook(R"(<sheet name="Hoja" r:id="rId1"/>)")},
                  {QStringLiteral("xl/worksheets/sheet1.xml"), Sheet("")},
                  {QStringLiteral("xl/sharedStrings.xml"), "<sst>" + QByteArray("<si/>").repeated(200000) + "</sst>"}});
    EXPECT_EQ(KeyOf([&] { ExcelProvider(4 << 20).Read(RequestFor(path, std::nullopt, false), {}); }),
              "DataFileTooLarge");

    // Their characters count too, with no cell using them: 50 texts of 100,000 characters take 10 MB,
    // past a 4 MB budget.
    struct Texts {
        int count, length;
        const char* expected;
    };
    for (const Texts& t : {Texts{50, 100000, "DataFileTooLarge"}, Texts{50, 10000, "(none)"}}) {
        const QByteArray item = "<si><t>" + QByteArray(t.length, 'x') + "</t></si>";
        const QString texts =
            WriteZip(dir, "largos.xlsx",
                     {{QStringLiteral("xl/_rels/workbook.xml.rels"), Rels},
                      {QStringLiteral("xl/workbook.xml"), Workbook(R"(<sheet name="Hoja" r:id="rId1"/>)")},
                      {QStringLiteral("xl/worksheets/sheet1.xml"), Sheet("")},
                      {QStringLiteral("xl/sharedStrings.xml"), "<sst>" + item.repeated(t.count) + "</sst>"}});
        EXPECT_EQ(KeyOf([&] { ExcelProvider(4 << 20).Read(RequestFor(texts, std::nullopt, false), {}); }), t.expected)
            << t.count << " texts of " << t.length;
    }
}

// Shared strings are refused as they are counted, with the part that holds them: what the read
// holds never grows far past the budget, however long the texts and however small the file.
TEST(ExcelProvider, SharedStringsStopAtTheBudgetBeforeTheyAreHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 budget = qint64(16) << 20;
    const struct {
        const char* name;
        int count, length;
    } cases[] = {
        {"100 texts of a million characters: the part alone is past the budget", 100, 1000000},
        {"one text whose characters would pass what the part leaves", 1, 12000000},
        {"six texts of a million characters: the part and its texts", 6, 1000000},
    };
    for (const auto& c : cases) {
        QString path;
        {
            const QByteArray item = "<si><t>" + QByteArray(c.length, 'x') + "</t></si>";
            path = WriteZip(dir, "largos.xlsx",
                            {{QStringLiteral("xl/_rels/workbook.xml.rels"), Rels},
                             {QStringLiteral("xl/workbook.xml"), Workbook(R"(<sheet name="Hoja" r:id="rId1"/>)")},
                             {QStringLiteral("xl/worksheets/sheet1.xml"), Sheet("")},
                             {QStringLiteral("xl/sharedStrings.xml"), "<sst>" + item.repeated(c.count) + "</sst>"}});
        }
        EXPECT_LT(QFileInfo(path).size(), 200000) << c.name;
        const bool measured = ResetPeakResidentBytes();
        const qint64 before = PeakResidentBytes();
        EXPECT_EQ(KeyOf([&] { ExcelProvider(budget).Read(RequestFor(path, std::nullopt, false), {}); }),
                  "DataFileTooLarge")
            << c.name;
        if (measured && before > 0) {
            EXPECT_LT(PeakResidentBytes() - before, budget + (4 << 20)) << c.name;
        }
    }
}

TEST(ExcelProvider, NumbersAndDates)
{
    struct Case {
        const char* text;
        bool isDate;
        bool date1904;
        const char* expected;
    };
    const Case cases[] = {
        {"45000", true, false, "2023-03-15"},
        {"0.5", true, false, "12:00:00"},
        {"45000.25", true, false, "2023-03-15 06:00"},
        {"43538", true, true, "2023-03-15"},
        {"0.75", true, true, "18:00:00"},
        {"0", true, false, "1899-12-30"},
        {"-1.25", true, false, "1899-12-29 06:00"},
        {"3000000", true, false, "3000000"},
        {"45000", false, false, "45000"},
        {"1E-05", false, false, "0.00001"},
        {"0.30000000000000004", false, false, "0.3"},
        {"123456789012345678", false, false, "123456789012346000"},
        {"-12.50", false, false, "-12.5"},
        {"1e28", false, false, "1E+28"},
        {" 7 ", false, false, "7"},
        {"abc", false, false, "abc"},
        {"", true, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExcelProvider::Number(QString::fromUtf8(c.text), c.isDate, c.date1904), c.expected) << c.text;
}

TEST(ExcelProvider, DateFormatsAndColumns)
{
    struct Format {
        const char* code;
        bool date;
    };
    const Format formats[] = {{"yyyy-mm-dd", true}, {"0.00", false},    {"[Red]0.00", false},  {"\"day\" 0", false},
                              {"[h]:mm", true},     {"General", false}, {"#,##0 \"m\"", false}};
    for (const Format& f : formats) EXPECT_EQ(ExcelProvider::IsDateFormat(QString::fromUtf8(f.code)), f.date) << f.code;
    EXPECT_FALSE(ExcelProvider::IsDateFormat(std::nullopt));

    struct Column {
        const char* reference;
        int index;
    };
    const Column columns[] = {{"A1", 0},  {"Z9", 25}, {"AA1", 26},  {"AZ1", 51},          {"XFD1", 16383},
                              {"a1", -1}, {"", -1},   {"XFE1", -2}, {"ZZZZZZZZZZZZ1", -2}};
    for (const Column& c : columns)
        EXPECT_EQ(ExcelProvider::ColumnIndex(QString::fromUtf8(c.reference)), c.index) << c.reference;
}
