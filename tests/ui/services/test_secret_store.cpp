#include "ServicesTestSupport.h"

#include "support/ChildProcess.h"
#include "ui/services/SecretStore.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Services;
using TarelBarcode::Testing::ReadAll;
using TarelBarcode::Testing::WriteAll;

namespace {

// Reversible, with the owner's mark, so another owner's blob can't be opened.
class FakeProtector : public ISecretProtector {
public:
    explicit FakeProtector(QByteArray owner = "me") : owner_(std::move(owner)) {}
    QByteArray Protect(const QByteArray& plain) override { return owner_ + ':' + plain; }
    std::optional<QByteArray> Unprotect(const QByteArray& blob) override
    {
        if (!blob.startsWith(owner_ + ':')) return std::nullopt;
        return blob.mid(owner_.size() + 1);
    }

private:
    QByteArray owner_;
};

int Mode(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return st.st_mode & 0777;
}

class SecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CrashGuard::ResetForTesting();
        CrashGuard::SetFolder(QDir(dir.path()).filePath(QStringLiteral("guard")));
    }
    void TearDown() override { CrashGuard::ResetForTesting(); }
    FileSecretStore Make(QByteArray owner = "me") const
    {
        return FileSecretStore(path, std::make_shared<FakeProtector>(std::move(owner)));
    }
    QTemporaryDir dir;
    QString path = QDir(dir.path()).filePath(QStringLiteral("TarelBarcode/secretos.dat"));
};

}  // namespace

TEST_F(SecretStoreTest, RoundTripIsCaseSensitiveAndTheFileIsOneCompactPrivateObject)
{
    auto store = Make();
    store.Store(QStringLiteral("db|a"), QStringLiteral("contraseña 1"));
    store.Store(QStringLiteral("global|srv|db|user"), QStringLiteral("x"));
    EXPECT_EQ(store.Retrieve(QStringLiteral("db|a")), QStringLiteral("contraseña 1"));
    EXPECT_EQ(store.Retrieve(QStringLiteral("DB|A")), std::nullopt);

    const QByteArray bytes = ReadAll(path);
    EXPECT_FALSE(bytes.contains('\n'));
    const auto json = nlohmann::json::parse(bytes.toStdString());
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.size(), 2u);
    EXPECT_FALSE(bytes.contains("contrase"));
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(Mode(QFileInfo(path).path()), 0700);

    EXPECT_EQ(Make().Retrieve(QStringLiteral("db|a")), QStringLiteral("contraseña 1"));
}

TEST_F(SecretStoreTest, EmptyValuesRemoveAndWriteOnlyWhenSomethingWasRemoved)
{
    auto store = Make();
    store.Store(QStringLiteral("db|absent"), QString());
    EXPECT_FALSE(QFile::exists(path));

    store.Store(QStringLiteral("db|a"), QStringLiteral("1"));
    store.Store(QStringLiteral("db|b"), QStringLiteral("2"));
    store.Store(QStringLiteral("db|a"), std::nullopt);
    EXPECT_EQ(store.Retrieve(QStringLiteral("db|a")), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(path).toStdString()).size(), 1u);

    EXPECT_THROW(store.Store(QString(), QStringLiteral("v")), std::invalid_argument);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(path).toStdString()).size(), 1u);
}

TEST_F(SecretStoreTest, AFileThatCantBeReadIsSetAsideNeverWrittenOver)
{
    const QByteArray entry = "\"db|x\":\"" + QByteArray("me:1").toBase64() + "\"";
    struct Case {
        const char* name;
        QByteArray content;
        bool setAside;
    };
    const Case cases[] = {
        {"json null", "null", true},
        {"array", "[\"a\"]", true},
        {"cut off", "{" + entry + ",\"db|y\": \"YQ", true},
        {"a stray byte after the object", "{" + entry + "}x", true},
        {"an invalid UTF-8 byte in a name", "{" + entry + ",\"db|\xFF\":\"YQ==\"}", true},
        {"an entry that is not a string", "{" + entry + ",\"db|z\": 3}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(QFileInfo(path).path()).removeRecursively();
        QDir().mkpath(QFileInfo(path).path());
        WriteAll(path, c.content);
        auto store = Make();
        EXPECT_EQ(store.Retrieve(QStringLiteral("db|x")).has_value(), !c.setAside);
        store.Store(QStringLiteral("db|new"), QStringLiteral("v"));
        const auto json = nlohmann::json::parse(ReadAll(path).toStdString());
        ASSERT_TRUE(json.is_object());
        EXPECT_TRUE(json.contains("db|new"));
        EXPECT_EQ(json.contains("db|x"), !c.setAside);

        const QStringList aside =
            QDir(QFileInfo(path).path()).entryList({QStringLiteral("secretos.dat.ilegible-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), c.setAside ? 1 : 0);
        if (!c.setAside) continue;
        EXPECT_EQ(ReadAll(QDir(QFileInfo(path).path()).filePath(aside.front())), c.content);
        EXPECT_TRUE(QString::fromUtf8(ReadAll(CrashGuard::LogPath())).contains(aside.front()));

        // A second damage on the same second gets a name of its own.
        WriteAll(path, c.content);
        Make().Store(QStringLiteral("db|other"), QStringLiteral("w"));
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({QStringLiteral("secretos.dat.ilegible-*")}).size(), 2);
    }

    // A file that is there but can't be opened is not replaced either.
    WriteAll(path, "{" + entry + "}");
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    if (!QFile(path).open(QIODevice::ReadOnly)) {
        Make().Store(QStringLiteral("db|new"), QStringLiteral("v"));
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({QStringLiteral("secretos.dat.ilegible-*")}).size(), 1);
        EXPECT_EQ(Make().Retrieve(QStringLiteral("db|new")), QStringLiteral("v"));
    }
}

TEST_F(SecretStoreTest, DamageFoundAfterTheFileWasReadKeepsWhatWasHeld)
{
    auto store = Make();
    store.Store(QStringLiteral("db|a"), QStringLiteral("1"));
    store.Store(QStringLiteral("db|b"), QStringLiteral("2"));
    WriteAll(path, "basura");
    store.Store(QStringLiteral("db|c"), QStringLiteral("3"));

    const auto json = nlohmann::json::parse(ReadAll(path).toStdString());
    EXPECT_EQ(json.size(), 3u);
    auto again = Make();
    for (const char* name : {"db|a", "db|b", "db|c"}) EXPECT_TRUE(again.Retrieve(QString::fromUtf8(name))) << name;
    const QStringList aside =
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("secretos.dat.ilegible-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(QDir(QFileInfo(path).path()).filePath(aside.front())), "basura");
}

TEST_F(SecretStoreTest, AFifoInTheFilesPlaceNeverBlocks)
{
    const QString folder = QFileInfo(path).path();
    const QString elsewhere = dir.filePath(QStringLiteral("tubo"));
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a FIFO" : "a FIFO");
        QDir(folder).removeRecursively();
        QFile::remove(elsewhere);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString fifo = link ? elsewhere : path;
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (link) {
            ASSERT_TRUE(QFile::link(fifo, path));
        }

        // A blocked open is let go after a few seconds by a writer that comes and goes, so
        // that the fault fails the test instead of hanging it.
        std::atomic<bool> done = false;
        std::atomic<bool> released = false;
        std::thread watchdog([&] {
            for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done) return;
            released = true;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        auto store = Make();
        done = true;
        watchdog.join();
        ASSERT_FALSE(released) << "opening the secret file blocked";
        EXPECT_EQ(store.Retrieve(QStringLiteral("db|x")), std::nullopt);

        store.Store(QStringLiteral("db|new"), QStringLiteral("v"));
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        EXPECT_EQ(Make().Retrieve(QStringLiteral("db|new")), QStringLiteral("v"));
        EXPECT_EQ(
            QDir(folder).entryList({QStringLiteral("secretos.dat.ilegible-*")}, QDir::AllEntries | QDir::System).size(),
            1);
    }
}

TEST_F(SecretStoreTest, ADamagedEntryIsSkippedAndTheOthersReadAndSurviveTheNextSave)
{
    QDir().mkpath(QFileInfo(path).path());
    WriteAll(path,
             "{\"db|a\":\"" + QByteArray("me:1").toBase64() + "\",\"db|bad\":3,\"db|obj\":{\"x\":1},\"db|c\":\""
                 + QByteArray("me:3").toBase64() + "\"}");
    auto store = Make();
    EXPECT_EQ(store.Retrieve(QStringLiteral("db|a")), QStringLiteral("1"));
    EXPECT_EQ(store.Retrieve(QStringLiteral("db|c")), QStringLiteral("3"));
    EXPECT_EQ(store.Retrieve(QStringLiteral("db|bad")), std::nullopt);

    store.Store(QStringLiteral("db|new"), QStringLiteral("n"));
    auto reopened = Make();
    for (const auto& [name, value] : {std::pair{"db|a", "1"}, std::pair{"db|c", "3"}, std::pair{"db|new", "n"}})
        EXPECT_EQ(reopened.Retrieve(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
}

TEST_F(SecretStoreTest, AnotherUsersEntryReadsAsAbsentWhileTheOthersRead)
{
    Make("other").Store(QStringLiteral("db|theirs"), QStringLiteral("t"));
    auto mine = Make();
    mine.Store(QStringLiteral("db|mine"), QStringLiteral("m"));
    EXPECT_EQ(mine.Retrieve(QStringLiteral("db|theirs")), std::nullopt);
    EXPECT_EQ(mine.Retrieve(QStringLiteral("db|mine")), QStringLiteral("m"));
}

TEST_F(SecretStoreTest, TwoStoreObjectsNeverLoseEachOthersEntries)
{
    auto first = Make();
    auto second = Make();
    first.Store(QStringLiteral("db|one"), QStringLiteral("1"));
    second.Store(QStringLiteral("db|two"), QStringLiteral("2"));
    second.Store(QStringLiteral("db|gone"), QString());
    auto third = Make();
    EXPECT_EQ(third.Retrieve(QStringLiteral("db|one")), QStringLiteral("1"));
    EXPECT_EQ(third.Retrieve(QStringLiteral("db|two")), QStringLiteral("2"));
}

TEST_F(SecretStoreTest, AFailedWriteReachesTheCallerAndKeepsTheChangeInMemory)
{
    // A folder where the file should be: nothing can be renamed over it.
    ASSERT_TRUE(QDir().mkpath(path));
    auto store = Make();
    EXPECT_ANY_THROW(store.Store(QStringLiteral("db|b"), QStringLiteral("2")));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(store.Retrieve(QStringLiteral("db|b")), QStringLiteral("2"));
    EXPECT_EQ(
        QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("secretos.dat.")),
        QStringList())
        << "no temporary file is left";
}

TEST_F(SecretStoreTest, AesGcmWithAKeyFileRoundTripsAndRefusesTamperedOrForeignBlobs)
{
    const QString keyPath = QDir(dir.path()).filePath(QStringLiteral("TarelBarcode/secretos.key"));
    auto protector = std::make_shared<AesGcmProtector>(std::make_shared<KeyFileKeySource>(keyPath));
    FileSecretStore store(path, protector);
    store.Store(QStringLiteral("db|a"), QStringLiteral("s3creto"));
    EXPECT_EQ(Mode(keyPath), 0600);
    EXPECT_EQ(FileSecretStore(path, protector).Retrieve(QStringLiteral("db|a")), QStringLiteral("s3creto"));

    const QByteArray blob = protector->Protect("s3creto");
    EXPECT_EQ(blob[0], 1) << "version byte";
    EXPECT_NE(protector->Protect("s3creto"), blob) << "a fresh nonce per value";
    QByteArray tampered = blob;
    tampered[tampered.size() - 20] ^= 1;
    EXPECT_EQ(protector->Unprotect(tampered), std::nullopt);

    const QString otherKey = QDir(dir.path()).filePath(QStringLiteral("other/secretos.key"));
    AesGcmProtector other(std::make_shared<KeyFileKeySource>(otherKey));
    EXPECT_EQ(other.Unprotect(blob), std::nullopt);

    // A key file that others can read is not used.
    chmod(QFile::encodeName(keyPath).constData(), 0644);
    EXPECT_EQ(protector->Unprotect(blob), std::nullopt);
    EXPECT_ANY_THROW(protector->Protect("x"));
}

TEST_F(SecretStoreTest, AKeyFileStillBeingWrittenIsWaitedForAndADamagedOneIsLeftAlone)
{
    const QString keyPath = QDir(dir.path()).filePath(QStringLiteral("TarelBarcode/secretos.key"));
    const QByteArray key(32, 'k');
    for (const bool create : {true, false}) {
        SCOPED_TRACE(create ? "making a key" : "only reading one");
        QDir(QFileInfo(keyPath).path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(keyPath).path()));
        // Made empty and written a moment later, as another program may leave it meanwhile.
        const int fd = ::open(QFile::encodeName(keyPath).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        std::thread writer([fd, text = key.toBase64() + '\n'] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(::write(fd, text.constData(), text.size()), text.size());
            ::close(fd);
        });
        const auto found = KeyFileKeySource(keyPath).Key(create);
        writer.join();
        EXPECT_EQ(found, key);
    }

    // A short key file from long ago is damaged, not being made: no wait, and no new key over it.
    WriteAll(keyPath, "corto\n");
    const struct timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(keyPath).constData(), old), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KeyFileKeySource(keyPath).Key(true), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ReadAll(keyPath), "corto\n");
}

TEST_F(SecretStoreTest, MakersOfTheFirstKeyAtOnceAllGetTheOneKeyPlacedAndLeaveNoOtherFile)
{
    constexpr int Makers = 6;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const QString keyPath = QDir(dir.path()).filePath(QStringLiteral("round%1/secretos.key").arg(round));
        std::latch start(Makers);
        std::vector<std::optional<QByteArray>> keys(Makers);
        std::vector<std::thread> makers;
        for (int i = 0; i < Makers; ++i)
            makers.emplace_back([&, i] {
                start.arrive_and_wait();
                keys[i] = KeyFileKeySource(keyPath).Key(true);
            });
        for (std::thread& maker : makers) maker.join();
        const auto placed = KeyFileKeySource(keyPath).Key(false);
        ASSERT_TRUE(placed);
        for (const auto& key : keys) EXPECT_EQ(key, placed);
        EXPECT_EQ(Mode(keyPath), 0600);
        EXPECT_EQ(QDir(QFileInfo(keyPath).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("secretos.key")});
    }
}

// Runs inside a private session bus with an unlocked keyring (started by the test below).
TEST(SecretStoreKeyring, InsideSession)
{
    if (qgetenv("TAREL_KEYRING_SESSION") != "1") GTEST_SKIP() << "runs inside SecretStoreKeyring.RealKeyring";
    ASSERT_TRUE(KeyringKeySource::Available());
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("secretos.dat"));
    auto protector = std::make_shared<AesGcmProtector>(std::make_shared<KeyringKeySource>());
    FileSecretStore(path, protector).Store(QStringLiteral("db|k"), QStringLiteral("valor"));
    EXPECT_EQ(FileSecretStore(path, protector).Retrieve(QStringLiteral("db|k")), QStringLiteral("valor"));
    // The key lives in the keyring, not beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("secretos.dat")});
    EXPECT_EQ(FileSecretStore(path, std::make_shared<AesGcmProtector>(std::make_shared<KeyringKeySource>()))
                  .Retrieve(QStringLiteral("db|k")),
              QStringLiteral("valor"));
}

TEST(SecretStoreKeyring, RealKeyring)
{
    using TarelBarcode::Testing::FindProgram;
    if (qgetenv("TAREL_KEYRING_SESSION") == "1") GTEST_SKIP();
    const std::string session = FindProgram("dbus-run-session");
    const std::string keyring = FindProgram("gnome-keyring-daemon");
    if (session.empty() || keyring.empty()) GTEST_SKIP() << "no session bus or keyring here; the key file is used";
    QTemporaryDir home;
    const QString script =
        QStringLiteral("export HOME='%1' XDG_DATA_HOME='%1/data' XDG_RUNTIME_DIR='%1/run' TAREL_KEYRING_SESSION=1; "
                       "mkdir -p \"$XDG_RUNTIME_DIR\" && chmod 700 \"$XDG_RUNTIME_DIR\"; "
                       "printf pw | %2 --unlock --components=secrets >/dev/null 2>&1; "
                       // The daemon returns before it serves on the bus; a call before then would
                       // start a second, locked one.
                       "for i in $(seq 200); do dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                       "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets "
                       "2>/dev/null | grep -q 'boolean true' && break; sleep 0.05; done; "
                       "exec /proc/%3/exe --gtest_filter=SecretStoreKeyring.InsideSession")
            .arg(home.path(), QString::fromStdString(keyring), QString::number(getpid()));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(session),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
