#include "data/CsvProvider.h"
#include "data/FileProviders.h"
#include "data/TextDecoding.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

TEST(CsvProvider, DecodesBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> encoding;
        QString expected;
    };
    const Case cases[] = {
        {"UTF-8 mark dropped", QByteArray("\xEF\xBB\xBFId;N", 7), std::nullopt, QStringLiteral("Id;N")},
        {"UTF-16LE mark", QByteArray("\xFF\xFEI\0d\0", 6), std::nullopt, QStringLiteral("Id")},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0I\0d", 6), std::nullopt, QStringLiteral("Id")},
        {"strict UTF-8", QByteArray("caf\xC3\xA9"), std::nullopt, QStringLiteral("café")},
        {"invalid UTF-8 falls back to Windows-1252", QByteArray("caf\xE9 \x80\x9F"), std::nullopt,
         QStringLiteral("café €Ÿ")},
        {"named UTF-8 drops its mark too", QByteArray("\xEF\xBB\xBFId", 5), QStringLiteral("utf-8"),
         QStringLiteral("Id")},
        {"named UTF-8 drops one mark only", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFId", 8), QStringLiteral("UTF-8"),
         QStringLiteral("\uFEFFId")},
        {"named UTF-16", QByteArray("\xFF\xFE\xE9\0", 4), QStringLiteral("UTF-16"), QStringLiteral("é")},
        {"named UTF-16 follows a big-endian mark", QByteArray("\xFE\xFF\0\xE9", 4), QStringLiteral("UTF-16"),
         QStringLiteral("é")},
        {"named UTF-16 without a mark is little-endian", QByteArray("\xE9\0", 2), QStringLiteral("UTF-16"),
         QStringLiteral("é")},
        {"named UTF-16BE", QByteArray("\xFE\xFF\0\xE9", 4), QStringLiteral("utf-16be"), QStringLiteral("é")},
        {"named Windows-1252 even for valid UTF-8", QByteArray("\xC3\xA9"), QStringLiteral("windows-1252"),
         QStringLiteral("Ã©")},
        {"other code pages through the registry", QByteArray("\xA4"), QStringLiteral("ISO-8859-15"),
         QStringLiteral("€")},
        {"code page 850", QByteArray("\x82"), QStringLiteral("IBM850"), QStringLiteral("é")},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvProvider::Decode(c.bytes, c.encoding), c.expected) << c.name;
    EXPECT_EQ(KeyOf([] { CsvProvider::Decode("x", QStringLiteral("no-such-encoding")); }), "DataServerError");
}

TEST(CsvProvider, DecodesThroughIcuInPieces)
{
    // Pieces that end inside a two-byte character or an escape sequence lose nothing.
    const QString text = QStringLiteral("日本語 テキスト;A");
    const QByteArray shiftJis = QByteArray::fromHex("93fa967b8cea208365834c835883673b41");
    const QByteArray iso2022 = QByteArray::fromHex("1b2442467c4b5c386c1b2842201b24422546252d253925481b28423b41");
    for (const qsizetype piece : {1, 2, 3, 7, 1 << 20}) {
        EXPECT_EQ(TextDecoding::WithIcu(shiftJis, QStringLiteral("Shift_JIS"), piece), text) << piece;
        EXPECT_EQ(TextDecoding::WithIcu(iso2022, QStringLiteral("ISO-2022-JP"), piece), text) << piece;
    }
    EXPECT_EQ(TextDecoding::WithIcu(QByteArray(), QStringLiteral("Shift_JIS")), QString());
}

TEST(CsvProvider, DetectsTheDelimiter)
{
    struct Case {
        const char* name;
        const char* text;
        QChar expected;
    };
    const Case cases[] = {
        {"three lines of semicolons", "a;b;c\n1;2;3\n4;5;6", u';'},
        {"more lines agree beat more characters", "a,b,c;d\n1;2\n3;4", u';'},
        {"no candidate gives a comma", "\n   \nabc\nd;e", u','},
        {"empty text", "", u','},
        {"delimiters inside quotes do not count", "\"a;b\",c\n\"1;2\",3", u','},
        {"tab", "a\tb\n1\t2", u'\t'},
        {"pipe", "a|b\n1|2", u'|'},
        {"equal scores keep the earlier candidate", "a;b,c\n1;2,3", u';'},
        {"only the first ten lines count",
         "a|b\n1\n2\n3\n4\n5\n6\n7\n8\n9\n1;2\n1;2\n1;2\n1;2\n1;2\n1;2\n1;2\n1;2\n1;2\n1;2\n1;2", u'|'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvProvider::DetectDelimiter(QString::fromUtf8(c.text)), c.expected) << c.name;
}

TEST(CsvProvider, SplitsFieldsAndRecords)
{
    struct Case {
        const char* name;
        const char* text;
        QList<QStringList> expected;
    };
    const Case cases[] = {
        {"quoted delimiter, line break and doubled quote",
         "\"a;b\r\nc\"\"d\";e\r\nf",
         {Row({"a;b\r\nc\"d", "e"}), Row({"f"})}},
        {"quote inside an unquoted field", "ab\"c;d", {Row({"ab\"c", "d"})}},
        {"text after a closing quote stays in the field", "\"ab\"cd;e", {Row({"abcd", "e"})}},
        {"CR alone ends a record", "a\rb", {Row({"a"}), Row({"b"})}},
        {"empty line gives one empty field", "a\n\nb\n", {Row({"a"}), Row({""}), Row({"b"})}},
        {"trailing delimiter gives an empty field", "a;", {Row({"a", ""})}},
        {"fields are not trimmed", " a ; b ", {Row({" a ", " b "})}},
        {"empty text yields nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvProvider::Split(QString::fromUtf8(c.text), u';'), c.expected) << c.name;
}

TEST(CsvProvider, ParsesColumnsAndRows)
{
    DataTableResult r =
        CsvProvider::Parse(QStringLiteral("Precio;;precio;PRECIO\n1;2\n\n3;4;5;6;7\n"), std::nullopt, true);
    EXPECT_EQ(r.Columns, Row({"Precio", "Campo 2", "precio_2", "PRECIO_3", "Campo 5"}));
    EXPECT_EQ(r.Rows, (QList<QStringList>{Row({"1", "2", "", "", ""}), Row({"3", "4", "5", "6", "7"})}));
    EXPECT_FALSE(r.Filtered);

    r = CsvProvider::Parse(QStringLiteral("a\tb\n1\t2"), QStringLiteral("\\t"), false);
    EXPECT_EQ(r.Columns, Row({"Campo 1", "Campo 2"}));
    EXPECT_EQ(r.Rows.size(), 2);

    r = CsvProvider::Parse(QStringLiteral("a|b,c"), QStringLiteral("|x"), true);
    EXPECT_EQ(r.Columns, Row({"a", "b,c"})) << "a delimiter setting means its first character";

    r = CsvProvider::Parse(QStringLiteral(";;\n"), std::nullopt, true);
    EXPECT_TRUE(r.Columns.isEmpty()) << "records of empty fields only are dropped";
}

TEST(CsvProvider, ReadsAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clientes.csv"));
    WriteFile(path,
              "\xEF\xBB\xBF"
              "Código;Nombre\r\n1;Café\r\n");
    CsvProvider csv;
    DataReadRequest request;
    request.Binding.Connection->FilePath = path;
    request.Binding.Connection->Encoding = QStringLiteral("UTF-8");
    const DataTableResult r = csv.ReadAsync(request).result();
    EXPECT_EQ(r.Columns, Row({"Código", "Nombre"})) << "the mark does not stick to the first name";
    EXPECT_EQ(r.Rows, (QList<QStringList>{Row({"1", "Café"})}));
    EXPECT_EQ(csv.GetTablesAsync(*request.Binding.Connection, std::nullopt).result(), Row({"clientes.csv"}));

    std::optional<QString> detail;
    request.Binding.Connection->FilePath = dir.filePath(QStringLiteral("falta.csv"));
    EXPECT_EQ(KeyOf([&] { csv.Read(request, {}); }, &detail), "DataFileNotFound");
    EXPECT_EQ(detail, dir.filePath(QStringLiteral("falta.csv")));
    request.Binding.Connection->FilePath = QStringLiteral("  ");
    EXPECT_EQ(KeyOf([&] { csv.Read(request, {}); }), "DataFileMissing");
}

TEST(CsvProvider, FilesWithoutATextTableSaySo)
{
    QTemporaryDir dir;
    QByteArray random(200 * 1024, '\0');
    uint32_t x = 12345;
    for (char& b : random) {
        x = x * 1103515245u + 12345u;
        b = char(x >> 24);
    }
    QByteArray fewNul = random;
    fewNul.replace('\0', 'a');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"blank lines and delimiters only", "\r\n \n;;\n \"\" ; \t\n", false},
        {"random bytes", random, false},
        {"random bytes without a NUL", fewNul, false},
        {"a NUL inside text", QByteArray("a;b\n1;\0\n", 9), false},
        {"a header alone", "Codigo;Nombre\n", true},
        {"GS1 data with group separators",
         "Dato\n0101234567890128\x1D"
         "10AB\x1D"
         "21X\n",
         true},
        {"Windows-1252 text", "Nombre\nCaf\xE9 \x80\n", true},
    };
    const CsvProvider csv;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("datos.csv"));
        WriteFile(path, c.bytes);
        DataReadRequest request;
        request.Binding.Connection->FilePath = path;
        const QString expected = c.readable ? QStringLiteral("(none)") : QStringLiteral("DataFileNoTable");
        EXPECT_EQ(KeyOf([&] { csv.Read(request, {}); }), expected) << c.name;
        EXPECT_EQ(KeyOf([&] { csv.Tables(*request.Binding.Connection, std::nullopt, {}); }), expected) << c.name;
    }
}

TEST(CsvProvider, FilesBeyondTheMemoryBudgetAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.csv"));
    DataReadRequest request;
    request.Binding.Connection->FilePath = path;
    request.Binding.Connection->Delimiter = QStringLiteral(",");
    std::optional<QString> detail;

    // 400 KB of small cells: a heap string each made them cost 15 MB; shared blocks need under 4 MB.
    WriteFile(path, QByteArray("a,b\n").repeated(100000));
    const DataTableResult small = CsvProvider(4 << 20, 64 << 10).Read(request, {});
    EXPECT_EQ(small.Rows.size(), 99999);
    EXPECT_LT(small.Rows.Bytes(), 4 << 20);
    EXPECT_EQ(small.Rows[99998], Row({"a", "b"}));
    // Past a smaller budget it is refused while it is read, with an estimate of the whole.
    EXPECT_EQ(KeyOf([&] { CsvProvider(1 << 20, 64 << 10).Read(request, {}); }, &detail), "DataFileTooLarge");
    EXPECT_TRUE(detail.value_or(QString()).endsWith(QStringLiteral(" MB"))) << detail.value_or(QString()).toStdString();
    EXPECT_GE(detail.value_or(QString()).chopped(3).toInt(), 3) << detail.value_or(QString()).toStdString();

    // One cell of a file's size, never cut off by the pieces it is read in.
    WriteFile(path, QByteArray(3 << 20, 'x'));
    EXPECT_EQ(KeyOf([&] { CsvProvider(4 << 20, 64 << 10).Read(request, {}); }), "DataFileTooLarge");
    EXPECT_EQ(CsvProvider(64 << 20, 64 << 10).Read(request, {}).Columns.size(), 1);
    // Fewer than ten lines, before the delimiter is chosen: refused from the first pieces, so the
    // NUL at the end is never reached.
    WriteFile(path, QByteArray(3 << 20, 'x') + "\n" + QByteArray(1, '\0'));
    EXPECT_EQ(KeyOf([&] { CsvProvider(1 << 20, 64 << 10).Read(request, {}); }), "DataFileTooLarge");

    // One wide line pads every short one for callers that take rows as lists.
    WriteFile(path, "a" + QByteArray(30000, ',') + QByteArray("\nx").repeated(20000));
    EXPECT_EQ(KeyOf([&] { CsvProvider(4 << 20).Read(request, {}); }), "DataFileTooLarge");
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAREL_ADDRESS_SANITIZER
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(TAREL_ADDRESS_SANITIZER)
// In a child process with room for the budget and 8 MB more: 0 when the file reads or is refused
// as too large, 1 when memory ran out first.
static int ReadWithinTheBudget(const DataReadRequest& request, qint64 budget)
{
    // Large buffers are mapped and unmapped, so a freed one leaves no room behind.
    mallopt(M_MMAP_THRESHOLD, 1 << 16);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max =
        rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(budget) + (rlim_t{8} << 20);
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    try {
        const QString key = KeyOf([&] { CsvProvider(budget, 64 << 10).Read(request, {}); });
        return key == u"(none)" || key == u"DataFileTooLarge" ? 0 : 3;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

TEST(CsvProviderDeathTest, ALongRecordIsRefusedBeforeItsPeakPassesTheBudget)
{
    // Its pending text, the cells built from it and the pieces read count before they are taken,
    // on the last piece too: a line of 6 MB under a 16 MB budget needs more than twice that.
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one line, no break", QByteArray(6 << 20, 'x')},
        {"one quoted field of doubled quotes", '"' + QByteArray("a\"\"").repeated(2 << 20) + '"'},
        {"ten short lines, then one long one", QByteArray("a,b\n").repeated(10) + QByteArray(6 << 20, 'x')},
        {"a long line that fits", QByteArray("a,b\n").repeated(10) + QByteArray(1 << 20, 'x')},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("larga.csv"));
        WriteFile(path, c.bytes);
        DataReadRequest request;
        request.Binding.Connection->FilePath = path;
        EXPECT_EXIT(std::_Exit(ReadWithinTheBudget(request, 16 << 20)), ::testing::ExitedWithCode(0), "") << c.name;
    }
    // Names of a header, each a list entry, a text and a case-folded copy once read: 400,000 of
    // them and no rows, a line of 3 MB, need more than 64 MB.
    QByteArray names;
    for (int i = 0; i < 400000; ++i) names += (i ? ",c" : "c") + QByteArray::number(i);
    const QString header = dir.filePath(QStringLiteral("cabecera.csv"));
    WriteFile(header, names + '\n');
    DataReadRequest named;
    named.Binding.Connection->FilePath = header;
    named.Binding.Connection->HasHeader = true;
    EXPECT_EXIT(std::_Exit(ReadWithinTheBudget(named, 64 << 20)), ::testing::ExitedWithCode(0), "") << "a header";
    EXPECT_EQ(KeyOf([&] { CsvProvider(64 << 20, 64 << 10).Read(named, {}); }), "DataFileTooLarge");
    WriteFile(header, names.first(names.indexOf(",c20000,")) + '\n');
    EXPECT_EQ(CsvProvider(64 << 20, 64 << 10).Read(named, {}).Columns.size(), 20000);

    const QString path = dir.filePath(QStringLiteral("cabe.csv"));
    WriteFile(path, QByteArray("a,b\n").repeated(10) + QByteArray(1 << 20, 'x'));
    DataReadRequest request;
    request.Binding.Connection->FilePath = path;
    const DataTableResult read = CsvProvider(16 << 20, 64 << 10).Read(request, {});
    ASSERT_EQ(read.Rows.size(), 10);
    EXPECT_EQ(read.Rows.Cell(9, 0).size(), 1 << 20);
}
#endif

TEST(CsvProvider, ReadsInPiecesAsItReadsWhole)
{
    // Pieces that end inside a quoted field, a CR LF, a character of several bytes, a mark or
    // the first ten lines give the very table the whole text gives.
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> encoding;
    };
    QByteArray lines;
    for (int i = 0; i < 14; ++i) lines += "n" + QByteArray::number(i) + ";\"x\r\n\"\"y\";é€😀\r\n";
    const QString text = QString::fromUtf8(lines);
    // Pieces all ASCII are taken as bytes, the others decoded: a file of both changes between them.
    QByteArray ascii;
    for (int i = 0; i < 14; ++i) ascii += "a" + QByteArray::number(i) + ";\"x;\r\n\"\"y\";z\r\n";
    // Unquoted fields of every length up to two words of eight bytes, their ends at every place
    // in a word, a tab or a break after them.
    QByteArray lengths = "h1\th2\th3\n";
    for (int i = 0; i < 60; ++i)
        lengths += QByteArray(i % 18, char('a' + i % 26)) + "\t" + QByteArray((i * 7) % 17, 'x') + "\t"
            + QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : "\n");
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray utf16be = utf16;
    for (qsizetype i = 0; i + 1 < utf16be.size(); i += 2) std::swap(utf16be[i], utf16be[i + 1]);
    const Case cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + lines, std::nullopt},
        {"UTF-8 without a name", lines, std::nullopt},
        {"ASCII with a line beyond it between", ascii + "\xC3\xB1;\"\xE2\x82\xAC\"\n" + ascii, std::nullopt},
        {"ASCII fields of every length", lengths, std::nullopt},
        {"named Windows-1252, ASCII with a line beyond it", ascii + "Caf\xE9;\x80\n" + ascii + "b",
         QStringLiteral("windows-1252")},
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16, std::nullopt},
        {"named UTF-16", utf16, QStringLiteral("UTF-16")},
        {"UTF-16BE with its mark", "\xFE\xFF" + utf16be, std::nullopt},
        {"named UTF-16 with a big-endian mark", "\xFE\xFF" + utf16be, QStringLiteral("UTF-16")},
        {"not UTF-8 after all, found late", lines + "Caf\xE9;\x80\n", std::nullopt},
        {"through the registry", QByteArray::fromHex("93fa967b8cea3b41 0a 8365834c835883673b42 0a"),
         QStringLiteral("Shift_JIS")},
        {"last record without a break, trailing delimiter", "a;b\r\n1;2;", std::nullopt},
        {"an unclosed quote runs to the end", "a;b\n\"1;2\n3", std::nullopt},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trozos.csv"));
    for (const Case& c : cases) {
        WriteFile(path, c.bytes);
        DataReadRequest request;
        request.Binding.Connection->FilePath = path;
        request.Binding.Connection->Encoding = c.encoding;
        const DataTableResult whole = CsvProvider::Parse(CsvProvider::Decode(c.bytes, c.encoding), std::nullopt, true);
        ASSERT_FALSE(whole.Columns.isEmpty()) << c.name;
        if (c.bytes.endsWith(utf16be)) {
            EXPECT_EQ(whole.Rows, CsvProvider::Parse(text, std::nullopt, true).Rows) << c.name;
        }
        for (const qint64 piece : {1, 2, 3, 5, 7, 64, 1 << 20}) {
            const DataTableResult read = CsvProvider(64 << 20, piece).Read(request, {});
            EXPECT_EQ(read.Columns, whole.Columns) << c.name << ", pieces of " << piece;
            EXPECT_EQ(read.Rows, whole.Rows.ToList()) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(FileProviders, PadsRows)
{
    EXPECT_EQ(FileProviders::Pad(Row({"a", "b", "c"}), 2), Row({"a", "b"}));
    EXPECT_EQ(FileProviders::Pad(Row({"a"}), 3), Row({"a", "", ""}));
    EXPECT_EQ(FileProviders::ColumnNames(Row({" x "}), 2), Row({"x", "Campo 2"}));
}

TEST(FileProviders, NamesColumnsUniquely)
{
    EXPECT_EQ(FileProviders::ColumnNames(Row({"a", "A", "a_2", "b", "a", "", "Campo 6"}), 8),
              Row({"a", "A_2", "a_2_2", "b", "a_3", "Campo 6", "Campo 6_2", "Campo 8"}));
    // Thousands of equal names: each is named once, not searched against every name before it.
    const QStringList same(200000, QStringLiteral("x"));
    const QStringList names = FileProviders::ColumnNames(same, same.size());
    ASSERT_EQ(names.size(), same.size());
    EXPECT_EQ(names[1], "x_2");
    EXPECT_EQ(names.back(), "x_200000");
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}
