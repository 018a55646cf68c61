#include "UpdateTestSupport.h"

#include "ui/services/UpdateChecker.h"
#include "ui/services/UpdateDownloader.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Services;
using TarelBarcode::Core::CancellationSource;
using TarelBarcode::Core::OperationCanceledException;
using TarelBarcode::Testing::HttpRoute;
using TarelBarcode::Testing::LoopbackHttps;
using TarelBarcode::Testing::ManifestSigner;

namespace {

AppVersion V(const char* text)
{
    return *AppVersion::Parse(QString::fromLatin1(text));
}

class UpdateNetworkTest : public ::testing::Test {
protected:
    UpdateOptions Options(const QString& path = QStringLiteral("/tarel-barcode/version.txt")) const
    {
        return UpdateOptions{QUrl(server.Url(path)), signer.PublicPem(), std::chrono::milliseconds(2000)};
    }
    void Publish(const QByteArray& json)
    {
        server.Route(QStringLiteral("/tarel-barcode/version.txt"), {200, signer.Token(json).toUtf8()});
    }
    UpdateOutcome Check(const UpdateOptions& options, AppVersion installed)
    {
        UpdateChecker checker(options, &client);
        return TarelBarcode::Testing::Await(checker.CheckAsync(installed));
    }

    static const ManifestSigner& SignerOnce()
    {
        static const ManifestSigner s;
        return s;
    }

    QCoreApplication& app = TarelBarcode::Testing::TestApp();  // before any socket
    const ManifestSigner& signer = SignerOnce();
    LoopbackHttps server;
    QNetworkAccessManager client;
};

}  // namespace

TEST_F(UpdateNetworkTest, TheCheckComparesTheSignedVersionWithTheInstalledOne)
{
    struct Case {
        const char* name;
        QByteArray manifest;
        const char* installed;
        UpdateState state;
    };
    const Case cases[] = {
        {"same version, shorter text", R"({"version":"1.4.0"})", "1.4.0.0", UpdateState::UpToDate},
        {"below the minimum", R"({"version":"1.3","minima":"1.2.5"})", "1.2.0.0", UpdateState::Required},
        {"at a lower minimum", R"({"version":"1.3","minima":"1.2"})", "1.2.0.0", UpdateState::Available},
        {"no minimum", R"({"version":"1.3","minima":""})", "1.2.0.0", UpdateState::Available},
        {"minimum above but not newer", R"({"version":"1.2","minima":"9.0"})", "1.2.0.0", UpdateState::UpToDate},
        {"signed but no version", R"({"Version":"9.0"})", "1.2.0.0", UpdateState::Untrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Publish(c.manifest);
        const UpdateOutcome outcome = Check(Options(), V(c.installed));
        EXPECT_EQ(outcome.State, c.state);
        EXPECT_EQ(outcome.Installed, V(c.installed));
        EXPECT_EQ(outcome.Latest.has_value(), c.state != UpdateState::Untrusted);
    }
}

TEST_F(UpdateNetworkTest, FailuresBecomeUnreachableOrUntrustedAndCancellationRaises)
{
    server.Route(QStringLiteral("/forged"), {200, QByteArray(ManifestSigner::Url64(R"({"version":"9.0"})") + ".AAAA")});
    server.Route(QStringLiteral("/error"), {500, "oops"});
    HttpRoute silent;
    silent.silent = true;
    server.Route(QStringLiteral("/silent"), silent);
    server.Route(QStringLiteral("/huge"), {200, QByteArray(70 * 1024, 'a')});
    HttpRoute hugeNoLength{200, QByteArray(70 * 1024, 'a')};
    hugeNoLength.announceLength = false;
    server.Route(QStringLiteral("/huge-no-length"), hugeNoLength);

    struct Case {
        const char* path;
        UpdateState state;
    };
    const Case cases[] = {
        {"/missing", UpdateState::Unreachable}, {"/error", UpdateState::Unreachable},
        {"/silent", UpdateState::Unreachable},  {"/forged", UpdateState::Untrusted},
        {"/huge", UpdateState::Untrusted},      {"/huge-no-length", UpdateState::Untrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        UpdateOptions options = Options(QString::fromLatin1(c.path));
        options.Timeout = std::chrono::milliseconds(500);
        EXPECT_EQ(Check(options, V("1.0")).State, c.state);
    }

    UpdateOptions unconfigured = Options();
    unconfigured.PublicKeyPem = QStringLiteral("  \n");
    EXPECT_EQ(Check(unconfigured, V("1.0")).State, UpdateState::NotConfigured);
    EXPECT_EQ(server.Requests(QStringLiteral("/tarel-barcode/version.txt")), 0);

    CancellationSource cancel;
    UpdateChecker checker(Options(QStringLiteral("/silent")), &client);
    QTimer::singleShot(100, [&] { cancel.Cancel(); });
    EXPECT_THROW(TarelBarcode::Testing::Await(checker.CheckAsync(V("1.0"), cancel.Token())),
                 OperationCanceledException);
}

namespace {

class DownloadTest : public UpdateNetworkTest {
protected:
    UpdateInfo Info(const QString& url, const QString& sha, int64_t bytes = 0) const
    {
        UpdateInfo info;
        info.Version = QStringLiteral("1.5.0");
        info.Packages.insert(UpdatePlatform::Current(), UpdatePackage{url, sha, bytes});
        return info;
    }
    static QString Sha(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    QString Download(const UpdateInfo& info, std::vector<double>* progress = nullptr,
                     TarelBarcode::Core::CancellationToken token = {})
    {
        UpdateDownloader downloader(&client);
        return TarelBarcode::Testing::Await(downloader.DownloadAsync(
            info, UpdatePlatform::Current(), folder,
            [progress](double p) {
                if (progress) progress->push_back(p);
            },
            token));
    }
    QStringList Left() const { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    DownloadError ErrorOf(const UpdateInfo& info)
    {
        try {
            Download(info);
        } catch (const UpdateDownloadException& e) {
            return e.Error();
        }
        ADD_FAILURE() << "no error";
        return DownloadError::Network;
    }

    QTemporaryDir dir;
    QString folder = QDir(dir.path()).filePath(QStringLiteral("TarelBarcode-Actualizacion"));
    QByteArray package = QByteArray(300000, 'p') + "fin";
};

}  // namespace

TEST_F(DownloadTest, AVerifiedPackageKeepsAPlainNameInAPrivateFolder)
{
    struct Case {
        const char* name;
        QString path;
        QString file;
    };
    const Case cases[] = {
        {"file name", QStringLiteral("/pkg/tarel-barcode_1.5.0_amd64.deb"),
         QStringLiteral("tarel-barcode_1.5.0_amd64.deb")},
        {"address ending in /", QStringLiteral("/pkg/"), QStringLiteral("TarelBarcode-1.5.0.deb")},
        {"escaped separators", QStringLiteral("/pkg/..%2F..%2Fevil.deb"), QStringLiteral("TarelBarcode-1.5.0.deb")},
        {"leading dot", QStringLiteral("/pkg/.bashrc"), QStringLiteral("TarelBarcode-1.5.0.deb")},
        {"a blank", QStringLiteral("/pkg/a%20b.deb"), QStringLiteral("TarelBarcode-1.5.0.deb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route(c.path, {200, package});
        std::vector<double> progress;
        const QString path = Download(Info(server.Url(c.path), Sha(package).toUpper()), &progress);
        EXPECT_EQ(path, QDir(folder).filePath(c.file));
        EXPECT_EQ(TarelBarcode::Testing::ReadAll(path), package);
        EXPECT_EQ(Left(), QStringList{c.file});
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1.0);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        QFile::remove(path);
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);

    // An existing file of that name is replaced; a later download of it that fails its hash
    // leaves the verified one as it was.
    const QString kept = QDir(folder).filePath(QStringLiteral("tarel-barcode_1.5.0_amd64.deb"));
    TarelBarcode::Testing::WriteAll(kept, "old");
    Download(Info(server.Url(QStringLiteral("/pkg/tarel-barcode_1.5.0_amd64.deb")), Sha(package)));
    EXPECT_EQ(TarelBarcode::Testing::ReadAll(kept), package);
    EXPECT_EQ(ErrorOf(Info(server.Url(QStringLiteral("/pkg/tarel-barcode_1.5.0_amd64.deb")), Sha("other"))),
              DownloadError::HashMismatch);
    EXPECT_EQ(TarelBarcode::Testing::ReadAll(kept), package);
    EXPECT_EQ(Left(), QStringList{QStringLiteral("tarel-barcode_1.5.0_amd64.deb")});

    DebPackageInstaller installer;
    EXPECT_EQ(installer.CommandFor(QStringLiteral("/tmp/x y.deb")),
              (QStringList{QStringLiteral("pkexec"), QStringLiteral("apt-get"), QStringLiteral("install"),
                           QStringLiteral("--yes"), QStringLiteral("/tmp/x y.deb")}));
}

TEST_F(DownloadTest, ProgressNeedsAnAnnouncedSize)
{
    HttpRoute noLength{200, package};
    noLength.announceLength = false;
    server.Route(QStringLiteral("/n.deb"), noLength);
    std::vector<double> progress;
    QFile::remove(Download(Info(server.Url(QStringLiteral("/n.deb")), Sha(package), 0), &progress));
    EXPECT_EQ(progress, std::vector<double>{1.0});

    HttpRoute shortLength{200, package};
    shortLength.announcedLength = 1000;
    server.Route(QStringLiteral("/s.deb"), shortLength);
    progress.clear();
    // Qt stops reading at the announced length, so the file is short and fails its hash.
    try {
        Download(Info(server.Url(QStringLiteral("/s.deb")), Sha(package)), &progress);
    } catch (const UpdateDownloadException&) {}
    for (double p : progress) EXPECT_LE(p, 1.0);
    EXPECT_TRUE(Left().isEmpty());
}

TEST_F(DownloadTest, RefusedAndFailedDownloadsLeaveNoFile)
{
    server.Route(QStringLiteral("/p.deb"), {200, package});
    server.Route(QStringLiteral("/gone.deb"), {404, "no"});
    HttpRoute tooMuch{200, QByteArray(UpdateDownloader::SizeMargin + 200000, 'x')};
    tooMuch.announceLength = false;
    server.Route(QStringLiteral("/big.deb"), tooMuch);
    HttpRoute downgrade{302, ""};
    downgrade.location = "http://127.0.0.1:9/p.deb";
    server.Route(QStringLiteral("/redirect.deb"), downgrade);

    const QString sha = Sha(package);
    const QString plain =
        server.Url(QStringLiteral("/p.deb")).replace(QStringLiteral("https:"), QStringLiteral("http:"));
    struct Case {
        const char* name;
        UpdateInfo info;
        DownloadError error;
    };
    UpdateInfo noPackage = Info(server.Url(QStringLiteral("/p.deb")), sha);
    noPackage.Packages.clear();
    const Case cases[] = {
        {"no package for this platform", noPackage, DownloadError::NoPackage},
        {"empty sha256", Info(server.Url(QStringLiteral("/p.deb")), QStringLiteral(" ")), DownloadError::NoPackage},
        {"plain web address", Info(plain, sha), DownloadError::InsecureUrl},
        {"relative address", Info(QStringLiteral("/p.deb"), sha), DownloadError::InsecureUrl},
        {"hash mismatch", Info(server.Url(QStringLiteral("/p.deb")), Sha("other")), DownloadError::HashMismatch},
        {"404", Info(server.Url(QStringLiteral("/gone.deb")), sha), DownloadError::Network},
        {"past the size cap", Info(server.Url(QStringLiteral("/big.deb")), sha, 100), DownloadError::Network},
        {"redirect to plain web", Info(server.Url(QStringLiteral("/redirect.deb")), sha), DownloadError::Network},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(c.info), c.error);
        EXPECT_TRUE(Left().isEmpty()) << Left().join(u',').toStdString();
    }
    EXPECT_EQ(server.Requests(QStringLiteral("/p.deb")), 1) << "only the hash-mismatch case asked";

    const QString upper =
        server.Url(QStringLiteral("/p.deb")).replace(QStringLiteral("https:"), QStringLiteral("HTTPS:"));
    EXPECT_FALSE(Download(Info(upper, sha)).isEmpty());
}

TEST_F(DownloadTest, CancellingDuringTheCopyDeletesThePartialFile)
{
    HttpRoute stall{200, package};
    stall.stallAfterFirstPart = true;
    server.Route(QStringLiteral("/stall.deb"), stall);
    CancellationSource cancel;
    UpdateDownloader downloader(&client);
    auto task = downloader.DownloadAsync(
        Info(server.Url(QStringLiteral("/stall.deb")), Sha(package)), UpdatePlatform::Current(), folder,
        [&](double) { cancel.Cancel(); }, cancel.Token());
    EXPECT_THROW(TarelBarcode::Testing::Await(std::move(task)), OperationCanceledException);
    EXPECT_TRUE(Left().isEmpty());
}
