#include "data/DataService.h"
#include "data/SqlParameters.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

ResolvedFilter F(const char* field, DataFilterOperator op, const char* value, FilterJoin join = FilterJoin::And)
{
    return {QString::fromUtf8(field), op, QString::fromUtf8(value), join};
}

DataTableResult Table(QStringList columns, QList<QStringList> rows)
{
    DataTableResult t;
    t.Columns = std::move(columns);
    t.Rows = std::move(rows);
    return t;
}

LabelDocument CsvDocument(const QString& path)
{
    LabelDocument d;
    DataSourceBinding b;
    b.Provider = DataProviderKind::Csv;
    b.Connection->FilePath = path;
    d.DataSource = b;
    return d;
}

}  // namespace

TEST(DataService, FilterGroupsJoinAndsAndSplitAtOr)
{
    const auto eq = DataFilterOperator::Equals;
    const DataTableResult t = Table(
        Row({"A", "B", "C"}),
        {Row({"1", "2", "0"}), Row({"1", "0", "3"}), Row({"0", "0", "3"}), Row({"1", "0", "0"}), Row({"0", "2", "0"})});
    // (A = 1 and B = 2) or C = 3; the first filter's Or is ignored.
    const std::vector<ResolvedFilter> filters{F("A", eq, "1", FilterJoin::Or), F("B", eq, "2"),
                                              F("C", eq, "3", FilterJoin::Or)};
    ASSERT_EQ(ResolvedFilter::Groups(filters).size(), 2u);
    const DataTableResult r = DataService::Apply(t, filters, {}, 100);
    EXPECT_EQ(r.Rows, (QList<QStringList>{t.Rows[0], t.Rows[1], t.Rows[2]}));
    EXPECT_TRUE(r.Filtered);
    EXPECT_FALSE(r.Truncated);
}

TEST(DataService, CellMatching)
{
    using Op = DataFilterOperator;
    struct Case {
        const char* name;
        const char* cell;
        Op op;
        const char* value;
        bool expected;
    };
    const Case cases[] = {
        {"greater by number", "10", Op::Greater, "9", true},
        {"greater by number with blanks and decimals", " 12.5 ", Op::Greater, "9", true},
        {"not greater by number", "8", Op::Greater, "9", false},
        {"text comparison when the value is no number", "10", Op::Greater, "abc", false},
        {"thousands separators read as numbers", "1,000", Op::GreaterOrEqual, "999", true},
        {"less or equal at equality", "5", Op::LessOrEqual, "5.00", true},
        {"less by text ignoring case and accents", "árbol", Op::Less, "BARCO", true},
        {"equals trims and ignores case", " abc ", Op::Equals, "ABC", true},
        {"equals keeps accents apart", "cafe", Op::Equals, "café", false},
        {"not equals", "abc", Op::NotEquals, "abd", true},
        {"contains ignores accents and case", "CAFÉ con leche", Op::Contains, "cafe", true},
        {"contains is not trimmed", "ab", Op::Contains, " a", false},
        {"contains an empty value", "x", Op::Contains, "", true},
        {"starts with an empty value", "", Op::StartsWith, "", true},
        {"starts with", "Ñandú", Op::StartsWith, "nan", true},
        {"starts with is not contains", "a Ñandú", Op::StartsWith, "nan", false},
        {"an operator from a newer file holds", "x", static_cast<Op>(42), "y", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataService::Matches(QString::fromUtf8(c.cell), c.op, QString::fromUtf8(c.value)), c.expected)
            << c.name;
}

TEST(DataService, ApplySortsStablyByNumberThenTextAndLimits)
{
    const DataTableResult t = Table(
        Row({"Grupo", "Cant", "Id"}),
        {Row({"b", "10", "1"}), Row({"a", "9", "2"}), Row({"B", "9", "3"}), Row({"a", "10", "4"}), Row({"b", "9"})});
    const DataTableResult r = DataService::Apply(
        t, {}, {{QStringLiteral("grupo"), false}, {QStringLiteral("Cant"), true}, {QString(), true}}, 4);
    QStringList ids;
    for (const auto& row : r.Rows) ids.append(DataService::Cell(row, 2));
    // a before b ignoring case; within a group 10 before 9 (numbers, descending); equal rows keep their order.
    EXPECT_EQ(ids, Row({"4", "2", "1", "3"}));
    EXPECT_TRUE(r.Truncated);
    EXPECT_EQ(r.Rows.size(), 4);

    std::optional<QString> detail;
    EXPECT_EQ(KeyOf([&] { DataService::Apply(t, {F("Nada", DataFilterOperator::Equals, "1")}, {}, 5); }, &detail),
              "DataFieldNotFound");
    EXPECT_EQ(detail, "Nada");
    EXPECT_EQ(KeyOf([&] { DataService::Apply(t, {}, {{QStringLiteral("Orden"), false}}, 5); }), "DataFieldNotFound");
    EXPECT_EQ(KeyOf([&] { DataService::Apply(t, {F(" ", DataFilterOperator::Equals, "1")}, {}, 5); }), "(none)");
}

TEST(DataService, CopiesOfAField)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {{"3", 3},           {"2.9", 2}, {"0.5", 0}, {"-4", 0}, {"1,000", 1000},
                          {"250000", 100000}, {"abc", 0}, {" 7 ", 7}, {"", 0},   {"5-", 0}};
    for (const Case& c : cases) EXPECT_EQ(DataService::CopiesOf(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(DataService, RecordsOfAPrint)
{
    const DataTableResult t = Table(Row({"Nombre", "Cantidad", "nombre"}),
                                    {Row({"a", "2", "A"}), Row({"b", "x"}), Row({"c", "0", "C"}),
                                     Row({"d", "3.7", "D"}), Row({"e", "1"}), Row({"f", "1", "F"})});
    DataSourceBinding b;
    b.QuantityField = QStringLiteral("CANTIDAD");

    b.CopiesMode = DataCopiesMode::SameRecord;
    auto records = DataService::ToRecords(b, t, {5, 2}, 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Copies, 1);
    EXPECT_EQ(records[0].Fields.at(QStringLiteral("NOMBRE")), "F") << "the later of two equal names wins";
    EXPECT_TRUE(DataService::ToRecords(b, t, {-1, 6}, 3).empty());

    b.CopiesMode = DataCopiesMode::FromField;
    records = DataService::ToRecords(b, t, {0, 1, 2, 3, 99, 0}, 1);
    std::vector<int32_t> copies;
    for (const auto& r : records) copies.push_back(r.Copies);
    EXPECT_EQ(copies, (std::vector<int32_t>{2, 0, 0, 3, 2}));
    EXPECT_EQ(records[1].Fields.at(QStringLiteral("nombre")), "") << "missing cells are empty";

    b.QuantityField = QStringLiteral("Falta");
    EXPECT_EQ(DataService::ToRecords(b, t, {0}, 1)[0].Copies, 0) << "a missing quantity field skips the record";

    b.CopiesMode = DataCopiesMode::Fixed;
    b.Copies = 0;
    EXPECT_EQ(DataService::ToRecords(b, t, {0}, 1)[0].Copies, 1);
    b.Copies = 1000000000;  // a stored label's own number, capped as a quantity field is
    EXPECT_EQ(DataService::ToRecords(b, t, {0}, 1)[0].Copies, 100000);
}

// A stream writes each slice's records over those of a slice before: what was there before must
// leave no trace, and a text the earlier records handed on keeps its own value.
TEST(DataService, RecordsWrittenOverEarlierOnesAreThoseOfTheirRows)
{
    const DataTableResult t = Table(Row({"Codigo", "Nombre"}),
                                    {Row({"A1", "Ñandú"}), Row({"B22222222", "Cía €"}), Row({"C3"}), Row({"", "x"})});
    const DataTableResult other = Table(Row({"Lote", "Codigo", "Peso"}), {Row({"L", "Z9999999999999", "2"})});
    DataSourceBinding b;
    const struct {
        const char* what;
        std::vector<PrintRecord> before;
    } cases[] = {
        {"none", {}},
        {"longer texts and more records", DataService::ToRecords(b, t, {1, 1, 1, 1, 1, 1}, 1)},
        {"fewer records", DataService::ToRecords(b, t, {0}, 1)},
        {"another table's names", DataService::ToRecords(b, other, {0, 0, 0, 0}, 1)},
        {"empty records", std::vector<PrintRecord>(3)},
    };
    const std::vector<int32_t> rows{3, 2, 1, 0};
    std::vector<PrintRecord> expected;
    for (const int32_t row : rows) expected.push_back({t.Record(row), 1});
    for (const auto& c : cases) {
        std::vector<PrintRecord> records = c.before;
        const std::vector<PrintRecord> handedOn = records;
        DataService::FillRecords(b, t, rows, 1, records);
        EXPECT_EQ(records, expected) << c.what;
        for (size_t r = 0; r < records.size() && r < expected.size(); ++r)
            for (const auto& [key, value] : expected[r].Fields)
                EXPECT_EQ(records[r].Fields.at(key).isNull(), value.isNull()) << c.what << ", " << key.toStdString();
        EXPECT_EQ(handedOn, c.before) << c.what << ": a copy made before keeps its texts";
    }
}

TEST(DataService, FieldVariablesAndTheirNames)
{
    LabelDocument d;
    auto existing = std::make_unique<KeyboardInputVariable>();
    existing->Name = QStringLiteral("código_cliente");
    d.Variables.emplace_back(std::move(existing));
    EXPECT_EQ(DataService::UniqueName(d, QStringLiteral("  Código \t cliente ")), "Código_cliente_2");
    EXPECT_EQ(DataService::UniqueName(d, QStringLiteral("   ")), "Campo");

    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = QStringLiteral("Precio");
    field->FieldName = QStringLiteral("PRECIO");
    field->SampleValue = QStringLiteral("old");
    d.Variables.emplace_back(std::move(field));

    DataService::ApplySample(d, Table(Row({"Precio", "Código cliente"}), {Row({"9.5", "C1"})}),
                             {QStringLiteral("precio"), QStringLiteral("Código cliente"), QStringLiteral("Nada")});
    ASSERT_EQ(d.Variables.size(), 4u);
    const auto* precio = VariableAs<DatabaseFieldVariable>(d.Variables[1].get());
    EXPECT_EQ(precio->SampleValue, "9.5");
    const auto* cliente = VariableAs<DatabaseFieldVariable>(d.Variables[2].get());
    EXPECT_EQ(cliente->Name, "Código_cliente_2");
    EXPECT_EQ(cliente->SampleValue, "C1");
    const auto* nada = VariableAs<DatabaseFieldVariable>(d.Variables[3].get());
    EXPECT_EQ(nada->FieldName, "Nada");
    EXPECT_EQ(nada->SampleValue, std::nullopt) << "no such column keeps the sample unchanged";
}

TEST(SqlParameters, PlaceholdersOutsideQuotes)
{
    const QString sql =
        QStringLiteral("SELECT * FROM t WHERE a = {Id} AND b = '{Nope}' AND c = {id} AND d = { } AND e = {}");
    EXPECT_EQ(SqlParameters::Names(sql), QStringList{QStringLiteral("Id")});
    EXPECT_TRUE(SqlParameters::Names(std::nullopt).isEmpty());
    const auto [text, values] = SqlParameters::Bind(sql, {{QStringLiteral("ID"), QStringLiteral("7")}},
                                                    [](int) { return QStringLiteral("?"); });
    EXPECT_EQ(text, "SELECT * FROM t WHERE a = ? AND b = '{Nope}' AND c = ? AND d = { } AND e = {}");
    EXPECT_EQ(values, Row({"7", "7"}));

    const auto [numbered, missing] = SqlParameters::Bind(
        QStringLiteral("{a}{ b }{{c}"), {}, [](int i) { return QStringLiteral("@p") + QString::number(i); });
    EXPECT_EQ(numbered, "@p0@p1{@p2");
    EXPECT_EQ(missing, Row({"", "", ""}));
}

TEST(SqlParameters, CommentsAndQuotedNamesHoldNoPlaceholder)
{
    constexpr SqlDialect Any = SqlDialect::Unknown;
    struct Case {
        const char* sql;
        SqlDialect dialect;
        const char* bound;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT * FROM t -- {a}\nWHERE x = {b}", Any, "SELECT * FROM t -- {a}\nWHERE x = ?", {"b"}},
        {"SELECT /* {a} */ x FROM t WHERE y = {b}", Any, "SELECT /* {a} */ x FROM t WHERE y = ?", {"b"}},
        {"SELECT \"{a}\", `{b}`, [{c}] FROM t WHERE y = {d}",
         Any,
         "SELECT \"{a}\", `{b}`, [{c}] FROM t WHERE y = ?",
         {"d"}},
        {"SELECT 'it''s {a}' FROM t WHERE y = {b}", Any, "SELECT 'it''s {a}' FROM t WHERE y = ?", {"b"}},
        {"SELECT \"x\"\"{a}\" FROM t", Any, "SELECT \"x\"\"{a}\" FROM t", {}},
        {"SELECT {a FROM t WHERE '}'", Any, "SELECT {a FROM t WHERE '}'", {}},
        {"SELECT x FROM t WHERE y = {b} /* open {c}", Any, "SELECT x FROM t WHERE y = ? /* open {c}", {"b"}},
        // MySQL reads "#" comments and backslash escapes; other servers read neither.
        {"SELECT a FROM t # {x}\nWHERE b = {y}", SqlDialect::MySql, "SELECT a FROM t # {x}\nWHERE b = ?", {"y"}},
        {"SELECT a FROM t # {x}\nWHERE b = {y}", SqlDialect::Sqlite, "SELECT a FROM t # ?\nWHERE b = ?", {"x", "y"}},
        {"SELECT 'it\\'s {a}' FROM t WHERE b = {y}",
         SqlDialect::MySql,
         "SELECT 'it\\'s {a}' FROM t WHERE b = ?",
         {"y"}},
        {"SELECT \"\\\"{a}\" FROM t", SqlDialect::MySql, "SELECT \"\\\"{a}\" FROM t", {}},
        {"SELECT 1 --{a}", SqlDialect::MySql, "SELECT 1 --?", {"a"}},
        // PostgreSQL's dollar quotes and escape strings hold text too.
        {"SELECT $t${a}$t$, E'\\'{b}', {c}", SqlDialect::Postgres, "SELECT $t${a}$t$, E'\\'{b}', ?", {"c"}},
        {"SELECT /*!50001 {a} */ 1", SqlDialect::MySql, "SELECT /*!50001 ? */ 1", {"a"}},
        {"SELECT `a\\` FROM t WHERE b = {y}", SqlDialect::MySql, "SELECT `a\\` FROM t WHERE b = ?", {"y"}},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(SqlParameters::Names(sql, c.dialect), c.names) << c.sql;
        const auto [text, values] = SqlParameters::Bind(
            sql, {}, [](int) { return QStringLiteral("?"); }, c.dialect);
        EXPECT_EQ(text, QString::fromUtf8(c.bound)) << c.sql;
        EXPECT_EQ(values.size(), c.names.size()) << c.sql;
    }
}

TEST(SqlParameters, OnlyOneReadingSelectRuns)
{
    constexpr SqlDialect Any = SqlDialect::Unknown;
    struct Case {
        const char* sql;
        SqlDialect dialect;
        bool allowed;
    };
    const Case cases[] = {
        {"SELECT * FROM t", Any, true},
        {"  -- comment\n/* block */ select a FROM t;  ", Any, true},
        {"WITH x AS (SELECT 1) SELECT * FROM x", Any, true},
        {"SELECT ';DROP TABLE t' AS a, \"x;\" FROM [a;b]", SqlDialect::SqlServer, true},
        {"SELECT 1; DELETE FROM t", Any, false},
        {"SELECT 1;;", Any, false},
        {"EXEC dbo.Etiquetas @lote = 5", Any, false},
        {"execute Etiquetas 5;", Any, false},
        {"CALL etiquetas(5)", Any, false},
        {"EXEC a; EXEC b", Any, false},
        {"CALL a; DELETE FROM t", Any, false},
        {"EXECX a", Any, false},
        // No procedure is called, whatever its arguments.
        {"EXEC dbo.Lista DELETE FROM ARTICULOS", SqlDialect::SqlServer, false},
        {"EXEC dbo.Lista 5 DELETE FROM ARTICULOS", SqlDialect::SqlServer, false},
        {"EXEC('DELETE FROM ARTICULOS')", Any, false},
        {"execute ('DELETE FROM ARTICULOS')", Any, false},
        {"EXEC @proc", SqlDialect::SqlServer, false},
        {"EXEC dbo.Etiquetas 5 WITH RECOMPILE", SqlDialect::SqlServer, false},
        {"EXEC [dbo].[Etiquetas] @lote = -5, @tipo = N'caja', @desde = {Fecha desde}, @n = NULL", SqlDialect::SqlServer,
         false},
        {"EXEC dbo.Etiquetas @lote = (SELECT 1)", Any, false},
        {"CALL etiquetas(5, 'a', {lote}, 1.5)", Any, false},
        {"CALL tarel.etiquetas", Any, false},
        {"CALL etiquetas(5) DELETE FROM t", Any, false},
        {"CALL etiquetas(5 + 1)", Any, false},
        {"CALL etiquetas(anota())", Any, false},
        {"DELETE FROM t", Any, false},
        {"UPDATE t SET a = 1", Any, false},
        {"SELECTX FROM t", Any, false},
        {"SELECT 'unterminated", Any, false},
        {"SELECT 1 /* open", Any, false},
        // Under backslash escapes the string runs to the end; without them a second statement follows.
        {"SELECT 'a\\'; DELETE FROM t; SELECT '", Any, false},
        {"", Any, false},
        // After the common tables comes a SELECT, and each of them is a query.
        {"WITH w AS (SELECT 1) DELETE FROM ARTICULOS", Any, false},
        {"with w as (select 1) update t set a = 1", Any, false},
        {"WITH w AS (SELECT 1) INSERT INTO t SELECT * FROM w", Any, false},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", Any, false},
        {"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 3), c AS MATERIALIZED "
         "(WITH i AS (SELECT n FROM s) SELECT n FROM i) SELECT * FROM c",
         Any, true},
        {"WITH w AS (VALUES (1), (2)) SELECT * FROM w", Any, true},
        {"WITH w AS (SELECT 1)", Any, false},
        {"WITH XMLNAMESPACES ('urn:a' AS a) SELECT 1", SqlDialect::SqlServer, true},
        // A SELECT that copies rows out, or runs a writing statement after it as SQL Server does.
        {"SELECT * INTO copia FROM t", Any, false},
        {"SELECT a FROM t INTO OUTFILE '/tmp/x'", SqlDialect::MySql, false},
        {"SELECT 1 DELETE FROM t", SqlDialect::SqlServer, false},
        {"SELECT 1 UPDATE t SET a = 1", SqlDialect::SqlServer, false},
        {"SELECT a FROM t DISABLE TRIGGER ALL ON t", SqlDialect::SqlServer, false},
        {"SELECT 1 ENABLE TRIGGER ALL ON t", SqlDialect::SqlServer, false},
        {"SELECT 1 RECEIVE TOP (1) * FROM cola", SqlDialect::SqlServer, false},
        {"SELECT 1 SEND ON CONVERSATION @h (N'x')", SqlDialect::SqlServer, false},
        {"SELECT 1 MOVE CONVERSATION @h TO @g", SqlDialect::SqlServer, false},
        {"SELECT 1 BEGIN DIALOG @h FROM SERVICE a TO SERVICE 'b'", SqlDialect::SqlServer, false},
        {"SELECT 1 END CONVERSATION @h", SqlDialect::SqlServer, false},
        {"SELECT CASE WHEN a = 1 THEN 'x' END AS c FROM t", Any, true},
        {"SELECT 1DELETE FROM t", SqlDialect::SqlServer, false},
        {"SELECT a FROM t WHERE id = 1 FOR UPDATE", Any, false},
        {"SELECT Update2024 FROM t", Any, true},
        // MySQL reads no [names]: under an unknown server the word inside counts.
        {"SELECT [Fecha Update] FROM t", SqlDialect::Access, true},
        {"SELECT [Fecha Update] FROM t", Any, false},
        // A comment by one server's rules is code by another's.
        {"SELECT * FROM #t; DELETE FROM t", SqlDialect::SqlServer, false},
        {"SELECT * FROM #t; DELETE FROM t", Any, false},
        {"SELECT 1 --x; DELETE FROM t", SqlDialect::Sqlite, true},
        {"SELECT 1 --x; DELETE FROM t", SqlDialect::MySql, false},
        {"SELECT 1 /*!; DELETE FROM t */", SqlDialect::Sqlite, true},
        {"SELECT 1 /*!; DELETE FROM t */", SqlDialect::MySql, false},
        {"SELECT 1 /* /* */ ' */ ; DELETE FROM t; --'", SqlDialect::Sqlite, true},
        {"SELECT 1 /* /* */ ' */ ; DELETE FROM t; --'", SqlDialect::SqlServer, false},
        {"SELECT 1 /* /* */ ' */ ; DELETE FROM t; --'", Any, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlParameters::IsSingleQuery(QString::fromUtf8(c.sql), c.dialect), c.allowed) << c.sql;
}

// Functions and procedures that load code, run commands, reach other servers, run text as SQL or
// touch files are refused by name, however they are written.
TEST(SqlParameters, FunctionsThatReachOutsideTheQueryAreRefusedByName)
{
    constexpr SqlDialect Any = SqlDialect::Unknown;
    struct Case {
        const char* sql;
        SqlDialect dialect;
        const char* refused;  // the name the refusal gives, "" for none, null when the query may run
    };
    const Case cases[] = {
        {"SELECT load_extension('/tmp/x.so') AS x", Any, "load_extension"},
        {"SELECT blob_export(x'6f776e6564', '/tmp/victim.txt')", SqlDialect::Sqlite, "blob_export"},
        {"select BLOB_IMPORT('/etc/hostname')", Any, "BLOB_IMPORT"},
        {"SELECT \"readfile\"('/etc/passwd')", SqlDialect::Sqlite, "readfile"},
        {"SELECT [WriteFile]('/tmp/x', 'y')", SqlDialect::Sqlite, "WriteFile"},
        {"SELECT main.edit ('x', 'vi')", SqlDialect::Sqlite, "edit"},
        {"SELECT fts3_tokenizer /* the tokenizer's address */ ('simple')", SqlDialect::Sqlite, "fts3_tokenizer"},
        {"SELECT name FROM fsdir('/home')", SqlDialect::Sqlite, "fsdir"},
        {"SELECT LOAD_FILE('/etc/passwd')", SqlDialect::MySql, "LOAD_FILE"},
        {"SELECT `tarel`.`sys_exec`('id')", SqlDialect::MySql, "sys_exec"},
        {"SELECT /*!50000 sys_eval('id') */ 1", SqlDialect::MySql, "sys_eval"},
        {"EXEC master..xp_cmdshell 'dir'", SqlDialect::SqlServer, "xp_cmdshell"},
        {"exec [master].[dbo].[XP_CMDSHELL] 'dir'", SqlDialect::SqlServer, "XP_CMDSHELL"},
        {"SELECT * FROM OPENROWSET('SQLNCLI', 'Server=x;', 'SELECT 1')", SqlDialect::SqlServer, "OPENROWSET"},
        {"SELECT * FROM opendatasource('SQLNCLI', 'Data Source=x').db.dbo.t", SqlDialect::SqlServer, "opendatasource"},
        {"SELECT * FROM OpenQuery(enlace, 'SELECT 1')", SqlDialect::SqlServer, "OpenQuery"},
        {"EXEC sp_OACreate 'WScript.Shell', 1", SqlDialect::SqlServer, "sp_OACreate"},
        {"EXEC sys.sp_executesql N'DELETE FROM ARTICULOS'", SqlDialect::SqlServer, "sp_executesql"},
        {"CALL QSYS2.QCMDEXC('DLTLIB X')", Any, "QCMDEXC"},
        {"SELECT qsys2.qcmdexc('DLTLIB X') FROM sysibm.sysdummy1", Any, "qcmdexc"},
        {"WITH w AS (SELECT load_extension('x')) SELECT * FROM w", Any, "load_extension"},
        {"SELECT 1; SELECT load_extension('x')", Any, "load_extension"},
        // A comment by one server's reading is code by another's.
        {"SELECT 1 # , load_extension('x')", Any, "load_extension"},
        {"SELECT 1 # , load_extension('x')", SqlDialect::MySql, nullptr},
        {"SELECT 'load_extension(1)', edit, \"edit\" FROM t", Any, nullptr},
        {"SELECT 1; DELETE FROM t", Any, ""},
    };
    for (const Case& c : cases) {
        const std::optional<QString> refused = SqlParameters::Refusal(QString::fromUtf8(c.sql), c.dialect);
        EXPECT_EQ(refused, c.refused ? std::optional<QString>(QString::fromUtf8(c.refused)) : std::nullopt) << c.sql;
    }
}

TEST(DataService, LoadFallsBackToTheCopyOnlyWhenUnreachable)
{
    QTemporaryDir dir;
    LabelDocument d = CsvDocument(dir.filePath(QStringLiteral("falta.csv")));
    DataSnapshot copy;
    copy.TakenAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4));
    copy.Columns = Row({"Nombre", "N"});
    copy.Rows = {Row({"b", "2"}), Row({"a", "1"}), Row({"c"})};
    d.DataSource->Snapshot = copy;
    d.DataSource->Sort = {{QStringLiteral("Nombre"), false}};
    d.DataSource->Filters = {
        {FilterJoin::And, QStringLiteral("N"), DataFilterOperator::NotEquals, ValueSource::Fixed(QStringLiteral("1"))}};

    DataTableResult r = DataService::LoadAsync(d, PrintJob(), std::nullopt, 10).result();
    EXPECT_TRUE(r.FromSnapshot);
    EXPECT_EQ(r.SnapshotReason, "DataFileNotFound");
    EXPECT_EQ(r.SnapshotTakenAt, copy.TakenAt);
    EXPECT_EQ(r.Rows, (QList<QStringList>{Row({"b", "2"}), Row({"c"})}));

    d.DataSource->OfflineMode = DataOfflineMode::SourceOnly;
    EXPECT_EQ(KeyOf([&] { DataService::LoadAsync(d, PrintJob(), std::nullopt, 10).waitForFinished(); }),
              "DataFileNotFound");

    d.DataSource->OfflineMode = DataOfflineMode::SourceThenCopy;
    d.DataSource->Provider = DataProviderKind::Excel;
    WriteFile(dir.filePath(QStringLiteral("roto.xlsx")), "not a zip");
    d.DataSource->Connection->FilePath = dir.filePath(QStringLiteral("roto.xlsx"));
    EXPECT_EQ(KeyOf([&] { DataService::LoadAsync(d, PrintJob(), std::nullopt, 10).waitForFinished(); }),
              "DataExcelInvalid")
        << "a broken source is no reason to show the copy";

    d.DataSource->OfflineMode = DataOfflineMode::CopyOnly;
    r = DataService::LoadAsync(d, PrintJob(), std::nullopt, 1).result();
    EXPECT_TRUE(r.FromSnapshot);
    EXPECT_EQ(r.SnapshotReason, std::nullopt);
    EXPECT_TRUE(r.Truncated);

    d.DataSource.reset();
    EXPECT_EQ(KeyOf([&] { DataService::LoadAsync(d, PrintJob(), std::nullopt, 10).waitForFinished(); }),
              "DataNoSource");
    EXPECT_EQ(KeyOf([&] { DataService::LoadSnapshot(d, PrintJob(), 10); }), "DataNoSource");
    d = CsvDocument(QString());
    EXPECT_EQ(KeyOf([&] { DataService::LoadSnapshot(d, PrintJob(), 10); }), "DataNoSnapshot");
    EXPECT_EQ(KeyOf([&] { DataService::Provider(DataProviderKind::Db2i); }), "DataProviderUnavailable");
}

TEST(DataService, LoadReadsFiltersWithJobValuesAndSorts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.csv"));
    WriteFile(path, "Codigo;Nombre\n3;c\n1;a\n2;b\n1;z\n");
    LabelDocument d = CsvDocument(path);
    auto lote = std::make_unique<KeyboardInputVariable>();
    lote->Name = QStringLiteral("Lote");
    d.Variables.emplace_back(std::move(lote));
    d.DataSource->Filters = {
        {FilterJoin::And, QStringLiteral("Codigo"), DataFilterOperator::LessOrEqual,
         ValueSource::Variable(QStringLiteral("lote"))},
        {FilterJoin::And, QStringLiteral(" "), DataFilterOperator::Equals, ValueSource::Fixed(QStringLiteral("x"))}};
    d.DataSource->Sort = {{QStringLiteral("Nombre"), true}};
    PrintJobSettings s;
    s.Values = {{QStringLiteral("LOTE"), QStringLiteral("2")}};
    const DataTableResult r = DataService::LoadAsync(d, PrintJob(s), std::nullopt, 2).result();
    EXPECT_EQ(r.Rows, (QList<QStringList>{Row({"1", "z"}), Row({"2", "b"})}));
    EXPECT_TRUE(r.Truncated);
    EXPECT_FALSE(r.FromSnapshot);
}

TEST(DataService, SnapshotKeepsOnlyTheColumnsTheLabelUses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.csv"));
    WriteFile(path, "Id,Name,Extra\n1,Ana,x\n2,Luis\n");
    LabelDocument d = CsvDocument(path);
    auto name = std::make_unique<DatabaseFieldVariable>();
    name->Name = QStringLiteral("N");
    name->FieldName = QStringLiteral("name");
    d.Variables.emplace_back(std::move(name));
    DataSnapshot copy = DataService::TakeSnapshotAsync(d, PrintJob(), std::nullopt).result();
    EXPECT_EQ(copy.Columns, Row({"Name"}));
    EXPECT_EQ(copy.Rows, (QList<QStringList>{Row({"Ana"}), Row({"Luis"})}));
    EXPECT_FALSE(copy.Truncated);
    EXPECT_GT(copy.TakenAt, MinDateTime());

    d.Variables.clear();
    d.DataSource->Filters = {
        {FilterJoin::And, QStringLiteral("ID"), DataFilterOperator::Equals, ValueSource::Fixed(QStringLiteral("1"))}};
    copy = DataService::TakeSnapshotAsync(d, PrintJob(), std::nullopt).result();
    EXPECT_EQ(copy.Columns, Row({"Id"}));
    EXPECT_EQ(copy.Rows.size(), 2) << "the copy holds the rows without the label's filters";

    d.DataSource->Filters.clear();
    copy = DataService::TakeSnapshotAsync(d, PrintJob(), std::nullopt).result();
    EXPECT_EQ(copy.Columns, Row({"Id", "Name", "Extra"})) << "nothing named: every column";

    QByteArray many = "Id\n";
    for (int i = 0; i <= DataService::SnapshotRows; ++i) many += QByteArray::number(i) + '\n';
    WriteFile(path, many);
    copy = DataService::TakeSnapshotAsync(d, PrintJob(), std::nullopt).result();
    EXPECT_EQ(copy.Rows.size(), DataService::SnapshotRows);
    EXPECT_TRUE(copy.Truncated) << "a file's copy keeps at most as many rows as a database's";
}

TEST(DataService, CancelledLoadPassesAsCancellation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("datos.csv"));
    WriteFile(path, "a\n1\n");
    LabelDocument d = CsvDocument(path);
    d.DataSource->Snapshot = DataSnapshot{};
    TarelBarcode::Core::CancellationSource source;
    source.Cancel();
    auto future = DataService::LoadAsync(d, PrintJob(), std::nullopt, 10, source.Token());
    EXPECT_THROW(future.waitForFinished(), TarelBarcode::Core::OperationCanceledException);
}
