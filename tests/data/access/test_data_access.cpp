#include "data/access/DataAccess.h"

#include "ui/localization/Texts.h"

#include "data/DataTestSupport.h"
#include "data/MariaDbFixture.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;
using TarelBarcode::Core::OperationCanceledException;

namespace {

class MemorySecrets : public ISecretStore {
public:
    std::optional<QString> Retrieve(const QString& name) override
    {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void Store(const QString& name, const std::optional<QString>& value) override
    {
        if (value && !value->isEmpty())
            values[name] = *value;
        else
            values.erase(name);
    }
    std::map<QString, QString> values;
};

// Answers every prompt with the next of its answers and counts the questions.
struct ScriptedPrompt {
    std::vector<std::optional<PasswordAnswer>> answers;
    int asked = 0;
    DataAccess::Prompt Function()
    {
        return [this](const DataSourceBinding&) {
            QPromise<std::optional<PasswordAnswer>> p;
            p.start();
            p.addResult(asked < int(answers.size()) ? answers[asked] : std::nullopt);
            ++asked;
            p.finish();
            return p.future();
        };
    }
};

DataSourceBinding Server(DataProviderKind kind, const char* server, const char* user)
{
    DataSourceBinding b;
    b.Provider = kind;
    b.Connection->Server = QString::fromUtf8(server);
    if (user) b.Connection->User = QString::fromUtf8(user);
    return b;
}

DataSnapshot Copy()
{
    DataSnapshot s;
    s.TakenAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    s.Columns = Row({"nombre"});
    s.Rows = {Row({"copia"})};
    return s;
}

}  // namespace

TEST(DataAccess, WhoNeedsAPassword)
{
    DataSourceBinding integrated = Server(DataProviderKind::SqlServer, "SRV01", "ana");
    integrated.Connection->IntegratedSecurity = true;
    struct Case {
        const char* name;
        DataSourceBinding binding;
        bool needs;
    };
    const Case cases[] = {
        {"CSV", Server(DataProviderKind::Csv, "", "ana"), false},
        {"Excel", Server(DataProviderKind::Excel, "", "ana"), false},
        {"SQLite", Server(DataProviderKind::Sqlite, "", "ana"), false},
        {"Access", Server(DataProviderKind::Access, "", "ana"), false},
        {"SQL Server with Windows sign-in", integrated, false},
        {"server without a user", Server(DataProviderKind::MySql, "db", " "), false},
        {"no provider on this system", Server(DataProviderKind::Db2i, "as400", "ana"), false},
        {"MySQL with a user", Server(DataProviderKind::MySql, "db", "ana"), true},
        {"SQL Server with a user", Server(DataProviderKind::SqlServer, "SRV01", "ana"), true},
        {"ODBC with a user", Server(DataProviderKind::Odbc, "", "ana"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(DataAccess::NeedsPassword(c.binding), c.needs) << c.name;

    DataSourceBinding b = Server(DataProviderKind::SqlServer, "SRV01", "Ana");
    b.Connection->Database = QStringLiteral("Stock");
    EXPECT_EQ(DataAccess::SecretKey(b), "db|sqlserver|srv01||stock||ana");
}

TEST(DataAccess, PasswordsAreAskedOnceAndRememberedAsWished)
{
    MemorySecrets secrets;
    ScriptedPrompt prompt{{PasswordAnswer{QStringLiteral("uno"), false}, PasswordAnswer{QStringLiteral("dos"), true}}};
    const DataSourceBinding b = Server(DataProviderKind::MySql, "DB01", "ana");
    DataSourceBinding otherCase = Server(DataProviderKind::MySql, "db01", "ana");
    DataSourceBinding otherPort = Server(DataProviderKind::MySql, "DB01", "ana");
    otherPort.Connection->Port = 3307;
    {
        DataAccess access(&secrets, prompt.Function());
        EXPECT_EQ(access.PasswordForAsync(b).result(), "uno");
        EXPECT_EQ(access.PasswordForAsync(otherCase).result(), "uno") << "the server's case does not matter";
        EXPECT_EQ(prompt.asked, 1);
        EXPECT_TRUE(secrets.values.empty()) << "not remembered beyond this run";
        EXPECT_EQ(access.PasswordForAsync(otherPort).result(), "dos");
        EXPECT_EQ(prompt.asked, 2);
    }
    DataAccess restarted(&secrets, prompt.Function());
    EXPECT_EQ(restarted.PasswordForAsync(otherPort).result(), "dos") << "kept in the secret store";
    EXPECT_THROW(restarted.PasswordForAsync(b).waitForFinished(), OperationCanceledException)
        << "asked again after a restart, and the prompt gives nothing now";
    EXPECT_EQ(prompt.asked, 3);

    DataAccess noPrompt(&secrets, {});
    EXPECT_THROW(noPrompt.PasswordForAsync(b).waitForFinished(), OperationCanceledException);
    EXPECT_EQ(noPrompt.PasswordForAsync(Server(DataProviderKind::MySql, "db", nullptr)).result(), std::nullopt);
}

TEST(DataAccess, NoPasswordShowsTheCopyOrCancels)
{
    ScriptedPrompt prompt{{PasswordAnswer{QString(), true}}};  // an empty password counts as none
    DataAccess access(nullptr, prompt.Function());
    LabelDocument d;
    d.DataSource = Server(DataProviderKind::MySql, "127.0.0.1", "ana");
    d.DataSource->Table = QStringLiteral("t");
    d.DataSource->Snapshot = Copy();
    const DataTableResult r = access.LoadAsync(d, PrintJob(), 10).result();
    EXPECT_TRUE(r.FromSnapshot);
    EXPECT_EQ(r.SnapshotReason, "DataPasswordCanceled");

    d.DataSource->OfflineMode = DataOfflineMode::SourceOnly;
    EXPECT_THROW(access.LoadAsync(d, PrintJob(), 10).waitForFinished(), OperationCanceledException);

    d.DataSource->OfflineMode = DataOfflineMode::CopyOnly;
    const int before = prompt.asked;
    EXPECT_TRUE(access.LoadAsync(d, PrintJob(), 10).result().FromSnapshot);
    EXPECT_EQ(prompt.asked, before) << "a copy-only label never asks";
    d.DataSource->Snapshot.reset();
    EXPECT_THROW(access.LoadAsync(d, PrintJob(), 10).waitForFinished(), OperationCanceledException);
    EXPECT_EQ(prompt.asked, before + 1) << "without a copy it reads the source and asks";

    d.DataSource.reset();
    EXPECT_EQ(KeyOf([&] { access.LoadAsync(d, PrintJob(), 10).waitForFinished(); }), "DataNoSource");
}

TEST(DataAccess, NoticeOfTheCopy)
{
    using namespace TarelBarcode::UI::Localization;
    Texts::Current().Use(AppLanguage::English);
    DataAccess access(nullptr, {});
    DataTableResult r;
    EXPECT_EQ(access.SnapshotNotice(r), std::nullopt);
    r.FromSnapshot = true;
    r.SnapshotTakenAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    const QString time =
        TarelBarcode::UI::Localization::ShortDateTime(QLocale(QStringLiteral("en_US")), r.SnapshotTakenAt);
    EXPECT_TRUE(time.startsWith("3/5/2024 "));
    EXPECT_EQ(access.SnapshotNotice(r), "Data from the copy saved on " + time);
    r.SnapshotReason = QStringLiteral("DataServerUnreachable");
    EXPECT_EQ(access.SnapshotNotice(r), "No connection to the server: using the data from the copy saved on " + time);
}

class DataAccessOnMariaDb : public MariaDbTest {};

TEST_F(DataAccessOnMariaDb, ARefusedPasswordIsForgotten)
{
    MemorySecrets secrets;
    ScriptedPrompt prompt{
        {PasswordAnswer{QString::fromUtf8(Password), false}, PasswordAnswer{QString::fromUtf8(Password), false}}};
    DataAccess access(&secrets, prompt.Function());
    LabelDocument d;
    d.DataSource.emplace();
    d.DataSource->Provider = DataProviderKind::MySql;
    d.DataSource->Connection = Connection();
    d.DataSource->Table = QStringLiteral("clientes");
    d.DataSource->Fields = Row({"nombre"});
    d.DataSource->OfflineMode = DataOfflineMode::SourceOnly;
    access.Remember(*d.DataSource, QStringLiteral("vieja"), true);

    EXPECT_EQ(KeyOf([&] { access.LoadAsync(d, PrintJob(), 10).waitForFinished(); }), "DataLoginFailed");
    EXPECT_TRUE(secrets.values.empty());
    EXPECT_EQ(access.LoadAsync(d, PrintJob(), 2).result().Rows, (QList<QStringList>{Row({"Ana"}), Row({"Luis"})}));
    EXPECT_EQ(prompt.asked, 1) << "the next load asked, once";

    // With a copy standing in, the refused password is forgotten all the same.
    d.DataSource->OfflineMode = DataOfflineMode::SourceThenCopy;
    d.DataSource->Snapshot = Copy();
    access.Remember(*d.DataSource, QStringLiteral("vieja"), true);
    const DataTableResult r = access.LoadAsync(d, PrintJob(), 10).result();
    EXPECT_TRUE(r.FromSnapshot);
    EXPECT_EQ(r.SnapshotReason, "DataLoginFailed");
    EXPECT_EQ(access.KnownPassword(*d.DataSource), std::nullopt);

    const DataSnapshot copy = access.TakeSnapshotAsync(d, PrintJob()).result();
    EXPECT_EQ(copy.Rows.size(), 5) << "asked again, then read the source";
    EXPECT_EQ(prompt.asked, 2);
}
