#include "data/SqlServerProvider.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

namespace {

DataConnection Store()
{
    DataConnection c;
    c.Server = QStringLiteral("SRV01");
    c.Port = 1444;
    c.Database = QStringLiteral("Stock");
    c.User = QStringLiteral("ana");
    return c;
}

// The counter table as a map, with the statements of each session in order. A failure can be
// planted at one statement; a session that ends without its commit leaves the table unchanged.
struct CounterTable {
    std::map<QString, int64_t> rows;
    QStringList log;
    QString failAt;  // a statement prefix that fails with the given key
    QString failKey = QStringLiteral("DataServerUnreachable");
};

class TestSession : public GlobalCounterSession {
public:
    explicit TestSession(CounterTable& table) : table_(table), pending_(table.rows) {}
    ~TestSession() override
    {
        if (!committed_) table_.log.append(QStringLiteral("rollback"));
    }
    void Execute(const QString& sql, const std::vector<QString>& p) override
    {
        Note(sql);
        if (sql == SqlServerProvider::InsertSql)
            pending_[p.at(0)] = p.at(1).toLongLong();
        else if (sql == SqlServerProvider::UpdateSql)
            pending_[p.at(2)] = p.at(0).toLongLong();
    }
    std::optional<QString> Scalar(const QString& sql, const std::vector<QString>& p) override
    {
        Note(sql);
        const auto it = pending_.find(p.at(0));
        return it == pending_.end() ? std::nullopt : std::optional(QString::number(it->second));
    }
    void BeginSerializable() override { Note(QStringLiteral("begin")); }
    void Commit() override
    {
        Note(QStringLiteral("commit"));
        table_.rows = pending_;
        committed_ = true;
    }

private:
    void Note(const QString& what)
    {
        const QString word = what.section(u' ', 0, 0).toLower();
        table_.log.append(word);
        if (!table_.failAt.isEmpty() && what.startsWith(table_.failAt)) throw DataSourceException(table_.failKey);
    }
    CounterTable& table_;
    std::map<QString, int64_t> pending_;
    bool committed_ = false;
};

SqlServerProvider::SessionFactory SessionsOn(CounterTable& table)
{
    return
        [&table](const DataConnection&, const std::optional<QString>&) { return std::make_unique<TestSession>(table); };
}

}  // namespace

TEST(SqlServerProvider, ConnectionStringOfTheTypedFields)
{
    const SqlServerProvider sql;
    DataConnection c = Store();
    EXPECT_EQ(sql.ConnectionString(c, QStringLiteral("pw;1")),
              "Driver=FreeTDS;Server=SRV01;Port=1444;Database=Stock;UID=ana;PWD={pw;1};Encryption=require;"
              "ca file=system;check certificate hostname=yes;APP=TAREL Dorivur;ClientCharset=UTF-8;Timeout=15");
    c.TrustServerCertificate = true;
    c.IntegratedSecurity = true;
    c.Port.reset();
    c.Database = QStringLiteral(" ");
    c.Options = QStringLiteral("TDS_Version=7.4");
    EXPECT_EQ(sql.ConnectionString(c, QStringLiteral("pw")),
              "TDS_Version=7.4;Driver=FreeTDS;Server=SRV01;Trusted_Connection=Yes;Encryption=require;APP=TAREL "
              "Dorivur;ClientCharset=UTF-8;Timeout=15")
        << "only a trusted certificate skips the checks; integrated security sends no user or password";

    for (const char* refused :
         {"Encrypt=false", "Server=other", "Password=x", "TrustServerCertificate=true", "Address=1.2.3.4",
          "DumpFile=/tmp/x", "AttachDbFilename=/tmp/x.mdf", "TDS_Version=7.4;Language={us}"}) {
        c.Options = QString::fromUtf8(refused);
        EXPECT_EQ(KeyOf([&] { sql.ConnectionString(c, std::nullopt); }), "DataBadOptions") << refused;
    }
    c.Options.reset();
    c.Database = QStringLiteral("Stock;Encryption=off");
    EXPECT_EQ(KeyOf([&] { sql.ConnectionString(c, std::nullopt); }), "DataBadOptions") << "a typed database";
    c.Server = QStringLiteral("  ");
    EXPECT_EQ(KeyOf([&] { sql.ConnectionString(c, std::nullopt); }), "DataServerMissing");
}

TEST(SqlServerProvider, ErrorNumbersBecomeKeys)
{
    struct Case {
        int32_t native;
        const char* state;
        const char* key;
    };
    const Case cases[] = {
        {18456, "28000", "DataLoginFailed"},       {18488, "", "DataLoginFailed"},
        {4060, "42000", "DataDatabaseNotFound"},   {207, "42S22", "DataColumnNotFound"},
        {208, "42S02", "DataTableNotFound"},       {20003, "HYT00", "DataTimeout"},
        {20009, "08001", "DataServerUnreachable"}, {53, "", "DataServerUnreachable"},
        {0, "08S01", "DataServerUnreachable"},     {0, "IM002", "DataDriverMissing"},
        {50000, "42000", "DataServerError"},
    };
    const SqlServerProvider sql;
    for (const Case& c : cases) {
        const auto e =
            sql.TranslateNative(OdbcNativeException(QString::fromUtf8(c.state), QStringLiteral("m"), c.native));
        EXPECT_EQ(e.Key(), c.key) << c.native << " " << c.state;
        EXPECT_EQ(e.Detail(), "m");
    }
}

TEST(SqlServerProvider, GlobalCountersReserveBlocksInOneTransaction)
{
    CounterTable table;
    const SqlServerProvider sql;
    const auto addTen = [](int64_t start) { return start + 10; };
    EXPECT_EQ(sql.ReserveGlobal(Store(), std::nullopt, QStringLiteral("Lote"), 1, addTen, SessionsOn(table),
                                QStringLiteral("PC1")),
              1);
    EXPECT_EQ(table.rows.at(QStringLiteral("Lote")), 11);
    EXPECT_EQ(table.log, Row({"if", "begin", "select", "insert", "commit"}));

    table.log.clear();
    EXPECT_EQ(sql.ReserveGlobal(Store(), std::nullopt, QStringLiteral("  Lote "), 1, addTen, SessionsOn(table)), 11)
        << "the trimmed name is the same row";
    EXPECT_EQ(table.rows.at(QStringLiteral("Lote")), 21);
    EXPECT_EQ(table.log, Row({"if", "begin", "select", "update", "commit"}));

    // A failure before the commit consumes nothing.
    table.log.clear();
    table.failAt = QStringLiteral("UPDATE");
    EXPECT_EQ(
        KeyOf([&] { sql.ReserveGlobal(Store(), std::nullopt, QStringLiteral("Lote"), 1, addTen, SessionsOn(table)); }),
        "DataServerUnreachable");
    EXPECT_EQ(table.rows.at(QStringLiteral("Lote")), 21);
    EXPECT_EQ(table.log.last(), "rollback");

    table.failAt.clear();
    const auto failing = [](int64_t) -> int64_t { throw DataSourceException(QStringLiteral("DataTimeout")); };
    EXPECT_EQ(KeyOf([&] {
                  sql.ReserveGlobal(Store(), std::nullopt, QStringLiteral("Nuevo"), 5, failing, SessionsOn(table));
              }),
              "DataTimeout");
    EXPECT_EQ(table.rows.count(QStringLiteral("Nuevo")), 0u);

    table.log.clear();
    EXPECT_THROW(sql.ReserveGlobal(Store(), std::nullopt, QStringLiteral("  "), 1, addTen, SessionsOn(table)),
                 std::invalid_argument);
    EXPECT_THROW(sql.ReserveGlobal(Store(), std::nullopt, QStringLiteral("x"), 1, {}, SessionsOn(table)),
                 std::invalid_argument);
    EXPECT_TRUE(table.log.isEmpty()) << "nothing is sent for bad arguments";

    table.failAt = QStringLiteral("IF OBJECT_ID");
    table.failKey = QStringLiteral("DataLoginFailed");
    EXPECT_EQ(KeyOf([&] { sql.TestGlobalStore(Store(), std::nullopt, SessionsOn(table)); }), "DataLoginFailed");
}

// Runs only where TAREL_TEST_SQLSERVER names a server as host;port;user;password;database.
TEST(SqlServerProvider, LiveServer)
{
    const char* spec = std::getenv("TAREL_TEST_SQLSERVER");
    if (!spec || !*spec) GTEST_SKIP() << "TAREL_TEST_SQLSERVER is not set; no SQL Server server exists here";
    const QStringList parts = QString::fromUtf8(spec).split(u';');
    ASSERT_EQ(parts.size(), 5) << "host;port;user;password;database";
    DataConnection c;
    c.Server = parts[0];
    c.Port = parts[1].toInt();
    c.User = parts[2];
    c.Database = parts[4];
    c.TrustServerCertificate = true;
    const SqlServerProvider sql;
    EXPECT_NO_THROW(sql.TestGlobalStore(c, parts[3]));
    const QString name = QStringLiteral("tarel-test-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const int64_t first = sql.ReserveGlobal(c, parts[3], name, 7, [](int64_t s) { return s + 3; });
    EXPECT_EQ(first, 7);
    EXPECT_EQ(sql.ReserveGlobal(c, parts[3], name, 7, [](int64_t s) { return s + 3; }), 10);
    EXPECT_FALSE(sql.Tables(c, parts[3], {}).isEmpty());
}
