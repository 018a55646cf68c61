#include "data/DataService.h"
#include "data/SqliteProvider.h"

#include "DataTestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <QThread>

#include <chrono>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

// A real SQLite file made through a writable connection of the test's own.
class SqliteFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("datos.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path_);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            const char* statements[] = {
                "CREATE TABLE Clientes (Id INTEGER, Nombre TEXT, Precio REAL, Alta TEXT, Foto BLOB, Nota TEXT)",
                "CREATE VIEW Caros AS SELECT * FROM Clientes WHERE Precio > 10",
                "CREATE TABLE \"raro\"\"nombre\" (x TEXT)",
                "CREATE TABLE Numeros (n INTEGER)",
            };
            for (const char* s : statements) ASSERT_TRUE(q.exec(QString::fromUtf8(s))) << s;
            const struct {
                int id;
                const char* nombre;
                double precio;
                const char* nota;
            } rows[] = {{1, "Ana", 12.5, "5% menos"}, {2, "Luis", 8, "50 menos"}, {3, "Marta", 30, "a_b"},
                        {4, "Mario", 0.1, "axb"},     {5, "Café", 10, nullptr},   {6, "Maite", 10.25, "\\x"}};
            q.prepare(QStringLiteral("INSERT INTO Clientes VALUES (?, ?, ?, '2024-03-01', ?, ?)"));
            for (const auto& r : rows) {
                q.addBindValue(r.id);
                q.addBindValue(QString::fromUtf8(r.nombre));
                q.addBindValue(r.precio);
                q.addBindValue(QByteArray("\x01\xAB", 2));
                q.addBindValue(r.nota ? QVariant(QString::fromUtf8(r.nota)) : QVariant());
                ASSERT_TRUE(q.exec());
            }
            ASSERT_TRUE(db.transaction());
            q.prepare(QStringLiteral("INSERT INTO Numeros VALUES (?)"));
            for (int i = 1; i <= 150; ++i) {
                q.addBindValue(i);
                ASSERT_TRUE(q.exec());
            }
            ASSERT_TRUE(db.commit());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    DataReadRequest Request(const char* table, int32_t maxRows = 100) const
    {
        DataReadRequest r;
        r.Binding.Provider = DataProviderKind::Sqlite;
        r.Binding.Connection->FilePath = path_;
        r.Binding.Table = QString::fromUtf8(table);
        r.MaxRows = maxRows;
        return r;
    }

    DataReadRequest Query(const char* sql, int32_t maxRows = 100) const
    {
        DataReadRequest r = Request("", maxRows);
        r.Binding.CommandKind = DataSourceCommandKind::Query;
        r.Binding.Sql = QString::fromUtf8(sql);
        return r;
    }

    static QStringList Column(const DataTableResult& t, int index)
    {
        QStringList cells;
        for (const auto& row : t.Rows) cells.append(DataService::Cell(row, index));
        return cells;
    }

    QTemporaryDir dir_;
    QString path_;
    SqliteProvider sqlite_;
};

}  // namespace

TEST_F(SqliteFile, BuildsQuotedSqlWithParameters)
{
    DataReadRequest r = Request("main.Clien\"tes");
    r.Binding.Fields = Row({"Nombre", "nombre"});
    r.Binding.Filters = {{FilterJoin::And, QStringLiteral("Id"), DataFilterOperator::Equals, {}}};
    r.Binding.Sort = {{QStringLiteral("Precio"), true}, {QStringLiteral(""), false}, {QStringLiteral("Id"), false}};
    r.Binding.QuantityField = QStringLiteral("Cant");
    r.Filters = {{QStringLiteral("Id"), DataFilterOperator::Equals, QStringLiteral("5"), FilterJoin::And},
                 {QStringLiteral("Nota"), DataFilterOperator::Contains, QStringLiteral("5%_\\"), FilterJoin::And},
                 {QStringLiteral("Nombre"), DataFilterOperator::StartsWith, QStringLiteral("Ma"), FilterJoin::Or}};
    const auto statement = sqlite_.Build(r);
    EXPECT_EQ(statement.Command.Sql,
              "SELECT \"Nombre\", \"Id\", \"Precio\", \"Cant\" FROM \"main\".\"Clien\"\"tes\" WHERE (\"Id\" = @p0 AND "
              "\"Nota\" LIKE @p1 ESCAPE '\\') OR (\"Nombre\" LIKE @p2 ESCAPE '\\') ORDER BY \"Precio\" DESC, \"Id\" "
              "LIMIT 101");
    EXPECT_EQ(statement.Command.Parameters, Row({"5", "%5\\%\\_\\\\%", "Ma%"}));
    EXPECT_TRUE(statement.Pushing);

    r.Binding.Fields.clear();
    r.Binding.Table = QStringLiteral("a.b.c");
    r.Filters.clear();
    r.Binding.Sort.clear();
    EXPECT_EQ(sqlite_.Build(r).Command.Sql, "SELECT * FROM \"a\".\"b.c\" LIMIT 101");

    EXPECT_EQ(KeyOf([&] { sqlite_.Build(Request(" ")); }), "DataPickTable");
    EXPECT_EQ(KeyOf([&] { sqlite_.Build(Query("  ")); }), "DataSqlMissing");
}

TEST_F(SqliteFile, ReadsWithPushedFiltersSortAndLimit)
{
    DataReadRequest r = Request("Clientes", 2);
    r.Binding.Fields = Row({"Nombre", "Precio"});
    r.Binding.Sort = {{QStringLiteral("Precio"), true}};
    r.Filters = {{QStringLiteral("Nombre"), DataFilterOperator::StartsWith, QStringLiteral("Ma"), FilterJoin::And},
                 {QStringLiteral("Precio"), DataFilterOperator::Greater, QStringLiteral("1"), FilterJoin::And},
                 {QStringLiteral("Id"), DataFilterOperator::Equals, QStringLiteral("1"), FilterJoin::Or}};
    DataTableResult t = sqlite_.ReadAsync(r).result();
    EXPECT_EQ(t.Columns, Row({"Nombre", "Precio"}));
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Marta", "30"}), Row({"Ana", "12.5"})}));
    EXPECT_TRUE(t.Truncated);
    EXPECT_TRUE(t.Filtered);

    r.MaxRows = 3;
    t = sqlite_.Read(r, {});
    EXPECT_EQ(Column(t, 0), Row({"Marta", "Ana", "Maite"}));
    EXPECT_FALSE(t.Truncated) << "exactly the limit is not truncated";

    t = sqlite_.Read(Request("Clientes"), {});
    EXPECT_EQ(t.Columns, Row({"Id", "Nombre", "Precio", "Alta", "Foto", "Nota"}));
    EXPECT_EQ(t.Rows[4], Row({"5", "Café", "10", "2024-03-01", "01AB", ""})) << "null reads empty, a blob as hex";
    EXPECT_TRUE(QSqlDatabase::connectionNames().filter(QStringLiteral("tarel-data")).isEmpty())
        << "every read removes its connection";
}

TEST_F(SqliteFile, PushedLikeMatchesTheInMemoryFilter)
{
    const DataTableResult all = sqlite_.Read(Request("Clientes"), {});
    for (const char* value : {"5%", "a_b", "_", "\\", "%", "menos"}) {
        for (const auto op : {DataFilterOperator::Contains, DataFilterOperator::StartsWith}) {
            DataReadRequest r = Request("Clientes");
            r.Filters = {{QStringLiteral("Nota"), op, QString::fromUtf8(value), FilterJoin::And}};
            const DataTableResult pushed = sqlite_.Read(r, {});
            const DataTableResult inMemory = DataService::Apply(all, r.Filters, {}, 100);
            EXPECT_EQ(pushed.Rows, inMemory.Rows) << value << " " << EnumName(op).toStdString();
        }
    }
}

TEST_F(SqliteFile, QueriesWithPlaceholdersAreReadOnly)
{
    DataReadRequest r =
        Query("SELECT Nombre, Precio * 2 AS Doble, Precio * 2 AS doble, '' FROM Clientes WHERE Id >= {desde} "
              "AND Nota <> '{no}' ORDER BY Id");
    r.Parameters = {{QStringLiteral("DESDE"), QStringLiteral("5")}};
    DataTableResult t = sqlite_.Read(r, {});
    EXPECT_EQ(t.Columns, Row({"Nombre", "Doble", "doble_2", "''"}));
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Maite", "20.5", "20.5", ""})}));
    EXPECT_FALSE(t.Filtered);

    t = sqlite_.Read(Query("SELECT n FROM Numeros", 100), {});
    EXPECT_EQ(t.Rows.size(), 100);
    EXPECT_TRUE(t.Truncated);
    t = sqlite_.Read(Query("SELECT n FROM Numeros WHERE n <= 100", 100), {});
    EXPECT_EQ(t.Rows.size(), 100);
    EXPECT_FALSE(t.Truncated);

    // Braces in comments and quoted names are SQL's own text, not values.
    r = Query("SELECT \"Nombre\" AS \"{alias}\" FROM Clientes /* {hasta} */ WHERE Id >= {desde} ORDER BY Id -- {x}\n");
    r.Parameters = {{QStringLiteral("desde"), QStringLiteral("5")}, {QStringLiteral("hasta"), QStringLiteral("1")}};
    t = sqlite_.Read(r, {});
    EXPECT_EQ(t.Columns, Row({"{alias}"}));
    EXPECT_EQ(t.Rows, (QList<QStringList>{Row({"Café"}), Row({"Maite"})}));

    EXPECT_EQ(KeyOf([&] { sqlite_.Read(Query("DELETE FROM Clientes"), {}); }), "DataSqlStatementRefused");
    EXPECT_EQ(KeyOf([&] { sqlite_.Read(Query("SELECT 1; DELETE FROM Clientes"), {}); }), "DataSqlSecondStatement");
    EXPECT_EQ(KeyOf([&] { sqlite_.Read(Query("WITH x AS (SELECT 1) DELETE FROM Clientes"), {}); }),
              "DataSqlStatementRefused");
    EXPECT_EQ(sqlite_.Read(Request("Clientes"), {}).Rows.size(), 6);
}

// Behind the query check the connection itself refuses what reaches outside: here the address
// of SQLite's tokenizer, the first step of loading code through it.
TEST_F(SqliteFile, TheConnectionRunsNoForbiddenFunction)
{
    DataConnection c;
    c.FilePath = path_;
    std::optional<QString> detail;
    EXPECT_EQ(KeyOf(
                  [&] {
                      sqlite_.Query(c, std::nullopt, {QStringLiteral("SELECT hex(fts3_tokenizer('simple'))"), {}}, 10,
                                    {}, true);
                  },
                  &detail),
              "DataServerError");
    EXPECT_TRUE(detail.value_or(QString()).contains(u"not authorized")) << detail.value_or(QString()).toStdString();
}

TEST_F(SqliteFile, ListsTablesAndViews)
{
    DataConnection c;
    c.FilePath = path_;
    EXPECT_EQ(sqlite_.GetTablesAsync(c, std::nullopt).result(), Row({"Caros", "Clientes", "Numeros", "raro\"nombre"}));
    EXPECT_EQ(sqlite_.Read(Request("raro\"nombre"), {}).Columns, Row({"x"}));
}

TEST_F(SqliteFile, FailuresGiveTheirKeys)
{
    const QString missing = dir_.filePath(QStringLiteral("falta.sqlite"));
    const QString text = dir_.filePath(QStringLiteral("texto.sqlite"));
    WriteFile(text, QByteArray(4096, 'x'));
    DataReadRequest noFile = Request("Clientes");
    noFile.Binding.Connection->FilePath = missing;
    DataReadRequest noPath = Request("Clientes");
    noPath.Binding.Connection->FilePath.reset();
    DataReadRequest notSqlite = Request("Clientes");
    notSqlite.Binding.Connection->FilePath = text;
    DataReadRequest noColumn = Request("Clientes");
    noColumn.Binding.Fields = Row({"Nombre", "Apellido"});

    struct Case {
        const char* name;
        DataReadRequest request;
        const char* key;
    };
    const Case cases[] = {
        {"missing file", noFile, "DataFileNotFound"},
        {"no path", noPath, "DataFileMissing"},
        {"not a database", notSqlite, "DataNotSqlite"},
        {"no such table", Request("Proveedores"), "DataTableNotFound"},
        {"no such column", noColumn, "DataColumnNotFound"},
        {"syntax error", Query("SELECT FROM"), "DataServerError"},
    };
    for (const Case& c : cases) {
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { sqlite_.Read(c.request, {}); }, &detail), c.key) << c.name;
        if (QString(c.key) == u"DataFileNotFound")
            EXPECT_EQ(detail, missing);
        else if (QString(c.key) != u"DataFileMissing") {
            EXPECT_FALSE(detail.value_or(QString()).isEmpty()) << c.name;
        }
    }
    EXPECT_FALSE(QFile::exists(missing)) << "a read never creates the file";
}

namespace {

// Views a label may read as tables, made through a writable connection of the test's own.
void AddViews(const QString& path, std::initializer_list<const char*> views)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("views"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char* v : views) ASSERT_TRUE(q.exec(QString::fromUtf8(v))) << v;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("views"));
}

}  // namespace

// A read holds no more than a data file may: one huge value or many rows, through a query or a
// view read as a table, ends with the budget's message long before it is in memory.
TEST_F(SqliteFile, AReadHoldsNoMoreThanTheMemoryBudget)
{
    AddViews(path_,
             {"CREATE VIEW Enorme AS SELECT zeroblob(200000000) AS x",
              "CREATE VIEW Muchas AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < "
              "5000) SELECT n, printf('%.*c', 500, 'x') AS t FROM c",
              "CREATE VIEW Relleno AS SELECT format('%.*c', 400000, 'x') AS x"});
    const SqliteProvider small(2 << 20);
    struct Case {
        const char* name;
        DataReadRequest request;
        const char* key;
    };
    const Case cases[] = {
        {"one huge blob", Query("SELECT zeroblob(200000000) AS x"), "DataFileTooLarge"},
        {"one huge text", Query("SELECT hex(zeroblob(100000000)) AS x"), "DataFileTooLarge"},
        {"a view of one huge blob", Request("Enorme"), "DataFileTooLarge"},
        {"many rows", Query("SELECT * FROM Muchas", 10000), "DataFileTooLarge"},
        {"a view of many rows", Request("Muchas", 10000), "DataFileTooLarge"},
        // printf and format answer NULL past the length limit instead of failing
        {"a text printf makes past the length limit", Query("SELECT printf('%.*c', 400000, 'x') AS x"),
         "DataFileTooLarge"},
        {"a view of such a text from format", Request("Relleno"), "DataFileTooLarge"},
        {"what fits", Query("SELECT n, zeroblob(1000) FROM Muchas WHERE n <= 100", 10000), "(none)"},
    };
    for (const Case& c : cases) {
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { small.Read(c.request, {}); }, &detail), c.key) << c.name;
        if (QString(c.key) == u"DataFileTooLarge") {
            EXPECT_TRUE(detail.value_or(QString()).endsWith(u" MB")) << detail.value_or(QString()).toStdString();
        }
    }

    // What fits is printf's own answer, its NULLs included.
    const DataTableResult fits = small.Read(
        Query("SELECT printf('%.*c', 1000, 'x') AS a, printf('') AS b, printf(NULL) AS c, format('%s|%d', t, n) "
              "AS d FROM Muchas WHERE n <= 2"),
        {});
    ASSERT_EQ(fits.Rows.size(), 2);
    EXPECT_EQ(Column(fits, 0), QStringList(2, QString(1000, u'x')));
    EXPECT_EQ(Column(fits, 1), Row({"", ""}));
    EXPECT_EQ(Column(fits, 2), Row({"", ""}));
    EXPECT_EQ(Column(fits, 3), (QStringList{QString(500, u'x') + "|1", QString(500, u'x') + "|2"}));
}

// An endless statement stops at the time-out or at the caller's cancel, in the query or in a
// view read as a table.
TEST_F(SqliteFile, AnEndlessStatementStopsAtItsTimeOutOrCancel)
{
    AddViews(path_,
             {"CREATE VIEW Eterna AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT "
              "count(*) AS n FROM c"});
    // Whether the read ended within 30 s.
    const auto ends = [](const QFuture<DataTableResult>& reading) {
        for (int i = 0; i < 300 && !reading.isFinished(); ++i) QThread::msleep(100);
        return reading.isFinished();
    };
    const SqliteProvider quick(FileProviders::DefaultMemoryBudget(), std::chrono::seconds(1));
    for (const DataReadRequest& r : {Query("SELECT * FROM Eterna"), Request("Eterna")}) {
        QFuture<DataTableResult> reading = quick.ReadAsync(r);
        ASSERT_TRUE(ends(reading)) << "the time-out reaches the running statement";
        EXPECT_EQ(KeyOf([&] { reading.waitForFinished(); }), "DataTimeout");
    }

    CancellationSource source;
    QFuture<DataTableResult> reading = sqlite_.ReadAsync(Request("Eterna"), source.Token());
    QThread::msleep(200);
    EXPECT_FALSE(reading.isFinished());
    source.Cancel();
    ASSERT_TRUE(ends(reading)) << "the cancel reaches the running statement";
    EXPECT_THROW(reading.waitForFinished(), OperationCanceledException);
}
