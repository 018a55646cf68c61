#include "support/ChangeSignals.h"
#include "ui/localization/Texts.h"
#include "ui/services/UpdateTestSupport.h"
#include "ui/viewmodels/about/AboutViewModel.h"
#include "ui/viewmodels/about/UpdateViewModel.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Services;
using UI::Localization::Texts;
using UI::ViewModels::UpdateServices;
using UI::ViewModels::UpdateViewModel;

namespace {

QCoro::Task<bool> Finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

void RunTask(QCoro::Task<> task)
{
    TarelBarcode::Testing::Await(Finished(std::move(task)));
}

// Records the packages it is asked to start and answers as told.
class FakeInstaller : public IPackageInstaller {
public:
    bool Launch(const QString& path) override
    {
        launched.append(path);
        return starts;
    }
    QStringList launched;
    bool starts = true;
};

UpdateInfo Info(const QString& version = QStringLiteral("2.1.0"), const QString& notes = {})
{
    UpdateInfo info;
    info.Version = version;
    info.Notes = notes;
    info.Packages.insert(UpdatePlatform::Current(), UpdatePackage{QStringLiteral("https://h/p.deb"), "00", 0});
    return info;
}

UpdateOutcome Outcome(UpdateState state, std::optional<UpdateInfo> info = Info())
{
    return UpdateOutcome{state, *AppVersion::Parse(QStringLiteral("1.2.3")), std::move(info)};
}

class UpdateViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { Texts::Current().Use(UI::Localization::AppLanguage::Spanish); }

    std::unique_ptr<UpdateViewModel> Make()
    {
        UpdateServices parts;
        parts.Check = [this](AppVersion) -> QCoro::Task<UpdateOutcome> {
            ++checks;
            co_return answer;
        };
        parts.Download = [this](UpdateInfo, QString, QString folder,
                                std::function<void(double)> progress) -> QCoro::Task<QString> {
            ++downloads;
            downloadFolder = folder;
            for (double f : {0.25, 0.5, 1.0}) {
                progress(f);
                seen.push_back(vm->Progress());
                seenDownloading.push_back(vm->IsDownloading());
            }
            if (downloadFailure) std::rethrow_exception(downloadFailure);
            co_return QStringLiteral("/private/TarelBarcode-2.1.0.deb");
        };
        parts.Installer = installer;
        parts.Installed = *AppVersion::Parse(QStringLiteral("1.2.3"));
        parts.Folder = QStringLiteral("/private");
        auto made = std::make_unique<UpdateViewModel>(std::move(parts));
        vm = made.get();
        vm->HasUnsavedChanges = [this] { return dirty(); };
        vm->ExitApplication = [this] { ++exits; };
        vm->OpenLink = [this](const QString& link) { opened.append(link); };
        using VM = UpdateViewModel;
        notices = std::make_unique<Testing::Announced<VM>>(
            *vm,
            std::initializer_list<Testing::Announced<VM>::Signal>{
                &VM::IsBusyChanged, &VM::CanInstallChanged, &VM::StatusChanged, &VM::HasStatusChanged,
                &VM::HasNotesChanged, &VM::InstallTextChanged, &VM::IsWarningChanged, &VM::OutcomeChanged,
                &VM::ProgressChanged});
        return made;
    }

    QCoreApplication& app = TarelBarcode::Testing::TestApp();
    UpdateViewModel* vm = nullptr;
    UpdateOutcome answer = Outcome(UpdateState::Available);
    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    std::function<bool()> dirty = [] { return false; };
    std::exception_ptr downloadFailure;
    int checks = 0, downloads = 0, exits = 0;
    QString downloadFolder;
    std::vector<double> seen;
    std::vector<bool> seenDownloading;
    QStringList opened;
    std::unique_ptr<Testing::Announced<UpdateViewModel>> notices;
};

}  // namespace

TEST_F(UpdateViewModelTest, ACheckShowsItsAnswerByState)
{
    struct Case {
        const char* name;
        UpdateState state;
        QString status;
        bool warning;
        bool canInstall;
    };
    const Case cases[] = {
        {"up to date", UpdateState::UpToDate, "Ya tienes la última versión (1.2.3).", false, false},
        {"available", UpdateState::Available, "Hay una versión nueva: 2.1.0.", false, true},
        {"required", UpdateState::Required, "La versión 2.1.0 es obligatoria: la tuya ya no se admite.", false, true},
        {"unreachable", UpdateState::Unreachable, Texts::Current()["UpdNoAnswer"], true, false},
        {"untrusted", UpdateState::Untrusted, Texts::Current()["UpdNotSigned"], true, false},
        {"not configured", UpdateState::NotConfigured, "Esta compilación no tiene la llave de actualizaciones.", true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = Make();
        answer = Outcome(c.state);
        EXPECT_TRUE(vm->CheckCommand()->CanExecute());
        RunTask(vm->CheckAsync());
        EXPECT_EQ(vm->Status(), c.status);
        EXPECT_EQ(vm->IsWarning(), c.warning);
        EXPECT_EQ(vm->CanInstall(), c.canInstall);
        EXPECT_FALSE(vm->IsBusy());
        EXPECT_EQ(vm->Progress(), -1);
        EXPECT_TRUE(vm->CheckCommand()->CanExecute());
    }
    // The first notices of a check: busy, then the checking line.
    using VM = UpdateViewModel;
    const std::vector<Testing::Announced<VM>::Signal> first{&VM::IsBusyChanged, &VM::CanInstallChanged,
                                                            &VM::StatusChanged, &VM::HasStatusChanged};
    ASSERT_GE(notices->Order().size(), first.size());
    EXPECT_EQ(std::vector(notices->Order().begin(), notices->Order().begin() + 4), first);
}

TEST_F(UpdateViewModelTest, InstallDownloadsWithProgressLaunchesTheDebAndExits)
{
    auto owner = Make();
    answer = Outcome(UpdateState::Available, Info(QStringLiteral("2.1.0"), QStringLiteral("https://h/notas")));
    RunTask(vm->CheckAsync());
    EXPECT_TRUE(vm->HasNotes());
    vm->OpenNotes();
    EXPECT_EQ(opened, QStringList{"https://h/notas"});

    RunTask(vm->InstallAsync());
    EXPECT_EQ(seen, (std::vector<double>{25, 50, 100}));
    EXPECT_EQ(seenDownloading, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(downloadFolder, QStringLiteral("/private"));
    EXPECT_EQ(installer->launched, QStringList{"/private/TarelBarcode-2.1.0.deb"});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(vm->Status(), Texts::Current()["UpdLaunching"]);
    EXPECT_EQ(vm->Progress(), -1);
    EXPECT_FALSE(vm->IsBusy());
}

TEST_F(UpdateViewModelTest, NothingHappensWithoutAnInstallableOutcome)
{
    const std::optional<UpdateOutcome> outcomes[] = {std::nullopt, Outcome(UpdateState::UpToDate),
                                                     Outcome(UpdateState::Available, std::nullopt)};
    for (const auto& outcome : outcomes) {
        auto owner = Make();
        if (outcome) answer = *outcome;
        if (outcome) RunTask(vm->CheckAsync());
        const QString status = vm->Status();
        notices->Clear();
        RunTask(vm->InstallAsync());
        EXPECT_EQ(vm->Status(), status);
        EXPECT_TRUE(notices->Empty());
        EXPECT_EQ(downloads, 0);
    }
}

TEST_F(UpdateViewModelTest, UnsavedChangesStopTheInstallBeforeAndAfterTheDownload)
{
    auto owner = Make();
    vm->UseOutcome(Outcome(UpdateState::Required));
    EXPECT_EQ(vm->Status(), "La versión 2.1.0 es obligatoria: la tuya ya no se admite.");

    bool isDirty = true;
    dirty = [&isDirty] { return isDirty; };
    RunTask(vm->InstallAsync());
    EXPECT_EQ(vm->Status(), Texts::Current()["UpdSaveFirst"]);
    EXPECT_TRUE(vm->IsWarning());
    EXPECT_EQ(downloads, 0);
    EXPECT_FALSE(vm->IsBusy());
    EXPECT_EQ(vm->Progress(), -1);

    // Clean at the press, edited while the package came down: nothing starts, nothing exits.
    int asked = 0;
    dirty = [&asked] { return ++asked > 1; };
    RunTask(vm->InstallAsync());
    EXPECT_EQ(downloads, 1);
    EXPECT_TRUE(installer->launched.isEmpty());
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(vm->Status(), Texts::Current()["UpdSaveFirst"]);
    EXPECT_TRUE(vm->CanInstall());
}

TEST_F(UpdateViewModelTest, FailuresWarnAndTheInstallCanBePressedAgain)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        bool starts;
        const char* key;
    };
    const Case cases[] = {
        {"no package", std::make_exception_ptr(UpdateDownloadException(DownloadError::NoPackage)), true,
         "UpdNoPackage"},
        {"insecure", std::make_exception_ptr(UpdateDownloadException(DownloadError::InsecureUrl)), true, "UpdInsecure"},
        {"network", std::make_exception_ptr(UpdateDownloadException(DownloadError::Network)), true,
         "UpdDownloadFailed"},
        {"hash", std::make_exception_ptr(UpdateDownloadException(DownloadError::HashMismatch)), true,
         "UpdHashMismatch"},
        {"folder unusable", std::make_exception_ptr(std::runtime_error("folder")), true, "UpdLaunchFailed"},
        {"installer did not start", nullptr, false, "UpdLaunchFailed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = Make();
        downloads = 0;
        vm->UseOutcome(Outcome(UpdateState::Available));
        downloadFailure = c.failure;
        installer->starts = c.starts;
        RunTask(vm->InstallAsync());
        EXPECT_EQ(vm->Status(), Texts::Current()[c.key]);
        EXPECT_TRUE(vm->IsWarning());
        EXPECT_EQ(exits, 0);
        EXPECT_TRUE(vm->CanInstall());
        EXPECT_EQ(vm->Progress(), -1);
        RunTask(vm->InstallAsync());
        EXPECT_EQ(downloads, 2);
    }
}

TEST_F(UpdateViewModelTest, NotesOpenOnlyOverHttps)
{
    const struct {
        const char* notes;
        bool opens;
    } cases[] = {{"https://h/notas", true},
                 {"http://h/notas", false},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"notas", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes);
        auto owner = Make();
        opened.clear();
        vm->UseOutcome(Outcome(UpdateState::Available, Info(QStringLiteral("2.1.0"), QString::fromLatin1(c.notes))));
        vm->OpenNotes();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
}

TEST_F(UpdateViewModelTest, TheQuietCheckAsksNothingWithoutANetworkOrAKey)
{
    TarelBarcode::Testing::LoopbackHttps server;
    int requests = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&requests] { ++requests; });
    const UpdateOptions noKey{QUrl(server.Url(QStringLiteral("/v.txt"))), QString(), std::chrono::milliseconds(500)};
    const UpdateOptions keyed{QUrl(server.Url(QStringLiteral("/v.txt"))), QStringLiteral("pem"),
                              std::chrono::milliseconds(500)};
    EXPECT_FALSE(TarelBarcode::Testing::Await(UpdateViewModel::CheckQuietlyAsync({}, noKey, [] { return true; })));
    EXPECT_FALSE(TarelBarcode::Testing::Await(UpdateViewModel::CheckQuietlyAsync({}, keyed, [] { return false; })));
    EXPECT_EQ(requests, 0);
    // This build carries no key, so the start-up offer never contacts anything.
    EXPECT_FALSE(TarelBarcode::Testing::Await(UpdateViewModel::QuietOfferAsync()));
}

TEST_F(UpdateViewModelTest, TheInstalledVersionIsTheStampedTextBeforeItsBuildSuffix)
{
    const struct {
        const char* stamped;
        const char* expected;
    } cases[] = {{"2.4.1+abc", "2.4.1"}, {"2.4", "2.4"}, {"", "0.0.0"}, {"beta", "0.0.0"}, {"1.2.3.4+x", "1.2.3.4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamped);
        EXPECT_EQ(UpdateViewModel::ParseInstalled(QString::fromLatin1(c.stamped)).ToString(),
                  QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(UpdateViewModel::ThreeParts(UpdateViewModel::InstalledVersion()),
              QString::fromLatin1(TAREL_TEST_PROJECT_VERSION));
}

// The real downloader against a loopback server: the package lands in the private folder and the
// installer is started as a fixed program with the package as its last argument.
TEST(UpdateInstallOverHttps, TheVerifiedDebGoesToTheInstallerCommand)
{
    QCoreApplication& app = TarelBarcode::Testing::TestApp();
    (void)app;
    Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    static const TarelBarcode::Testing::ManifestSigner signer;
    TarelBarcode::Testing::LoopbackHttps server;
    QTemporaryDir dir;
    const QByteArray package = QByteArray(200000, 'd');
    server.Route(QStringLiteral("/pkg/tarel-barcode_2.1.0_amd64.deb"), {200, package});

    // A fake installer program: writes its arguments to a file.
    const QString script = dir.filePath(QStringLiteral("installer.sh"));
    TarelBarcode::Testing::WriteAll(script,
                                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    UpdateServices parts;
    parts.Check = [&](AppVersion) -> QCoro::Task<UpdateOutcome> {
        UpdateInfo info;
        info.Version = QStringLiteral("2.1.0");
        info.Packages.insert(
            UpdatePlatform::Current(),
            UpdatePackage{server.Url(QStringLiteral("/pkg/tarel-barcode_2.1.0_amd64.deb")),
                          QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()),
                          static_cast<int64_t>(package.size())});
        co_return UpdateOutcome{UpdateState::Available, *AppVersion::Parse(QStringLiteral("1.0.0")), info};
    };
    parts.Installer = std::make_shared<DebPackageInstaller>(QStringList{script, QStringLiteral("install")});
    const QString folder = dir.filePath(QStringLiteral("TarelBarcode-Actualizacion"));
    parts.Folder = folder;
    UpdateViewModel vm(std::move(parts));
    int exits = 0;
    vm.ExitApplication = [&exits] { ++exits; };
    RunTask(vm.CheckAsync());
    RunTask(vm.InstallAsync());
    EXPECT_EQ(vm.Status(), Texts::Current()["UpdLaunching"]);
    EXPECT_EQ(exits, 1);

    const QString deb = QDir(folder).filePath(QStringLiteral("tarel-barcode_2.1.0_amd64.deb"));
    for (int i = 0; i < 100 && !QFile::exists(script + ".args"); ++i) QThread::msleep(20);
    QThread::msleep(50);
    EXPECT_EQ(TarelBarcode::Testing::ReadAll(script + ".args"), ("install\n" + deb + "\n").toUtf8());
    EXPECT_EQ(TarelBarcode::Testing::ReadAll(deb), package);
}

// dpkg-deb's answer; the test fails when it does.
QByteArray DpkgDeb(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("dpkg-deb"), arguments);
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << arguments.join(u' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().trimmed();
}

// The package an update hands over: the one scripts/package made when TAREL_TEST_PACKAGE names it
// (scripts/check-package does), else a small package of the same name and format.
QString PackageToServe(const QTemporaryDir& dir, const QString& version)
{
    const QString given = qEnvironmentVariable("TAREL_TEST_PACKAGE");
    if (!given.isEmpty()) return given;
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/DEBIAN"));
    TarelBarcode::Testing::WriteAll(root + QStringLiteral("/DEBIAN/control"),
                                    "Package: tarel-dorivur\nVersion: " + version.toUtf8()
                                        + "\nArchitecture: amd64\nMaintainer: Test <test@tarel.example>\n"
                                          "Description: update test\n");
    const QString deb = dir.filePath(QStringLiteral("built.deb"));
    DpkgDeb({QStringLiteral("--root-owner-group"), QStringLiteral("--build"), root, deb});
    return deb;
}

// The whole update against a loopback server: the signed manifest names a newer version and its
// package, the check finds it, the package is downloaded and verified, and the system's installer
// command receives that file; the starter stands in for the process, so nothing is installed.
TEST(UpdateInstallOverHttps, TheSignedManifestsPackageReachesTheInstallerCommand)
{
    QCoreApplication& app = TarelBarcode::Testing::TestApp();
    (void)app;
    Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    static const TarelBarcode::Testing::ManifestSigner signer;
    TarelBarcode::Testing::LoopbackHttps server;
    QTemporaryDir dir;

    const QString version = QString::fromLatin1(TAREL_TEST_PROJECT_VERSION);
    const QString source = PackageToServe(dir, version);
    const QString packageVersion = QString::fromUtf8(DpkgDeb({QStringLiteral("--field"), source, "Version"}));
    const QByteArray package = TarelBarcode::Testing::ReadAll(source);
    ASSERT_FALSE(package.isEmpty());
    const QString fileName = QStringLiteral("tarel-dorivur_%1_amd64.deb").arg(packageVersion);
    const QString packagePath = QStringLiteral("/tarel-barcode/") + fileName;
    server.Route(packagePath, {200, package});
    const QByteArray manifest =
        QStringLiteral(
            R"({"version":"%1","publicada":"2026-12-16","paquetes":{"%2":{"url":"%3","sha256":"%4","bytes":%5}}})")
            .arg(packageVersion, UpdatePlatform::Current(), server.Url(packagePath),
                 QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex()))
            .arg(package.size())
            .toUtf8();
    server.Route(QStringLiteral("/tarel-barcode/version.txt"), {200, signer.Token(manifest).toUtf8()});

    UpdateChecker checker(UpdateOptions{QUrl(server.Url(QStringLiteral("/tarel-barcode/version.txt"))),
                                        signer.PublicPem(), std::chrono::milliseconds(5000)});
    QStringList started;
    UpdateServices parts;
    parts.Check = [&checker](AppVersion installed) { return checker.CheckAsync(installed); };
    parts.Installer = std::make_shared<DebPackageInstaller>(
        DebPackageInstaller::DefaultCommand(), [&started](const QString& program, const QStringList& arguments) {
            started = QStringList{program} + arguments;
            return true;
        });
    parts.Installed = *AppVersion::Parse(QStringLiteral("0.0"));
    const QString folder = dir.filePath(QStringLiteral("TarelBarcode-Actualizacion"));
    parts.Folder = folder;
    UpdateViewModel vm(std::move(parts));
    int exits = 0;
    vm.ExitApplication = [&exits] { ++exits; };

    RunTask(vm.CheckAsync());
    ASSERT_TRUE(vm.Outcome());
    EXPECT_EQ(vm.Outcome()->State, UpdateState::Available);
    EXPECT_TRUE(vm.CanInstall());
    RunTask(vm.InstallAsync());
    EXPECT_EQ(vm.Status(), Texts::Current()["UpdLaunching"]);
    EXPECT_EQ(exits, 1);

    const QString deb = QDir(folder).filePath(fileName);
    EXPECT_EQ(started, (QStringList{"pkexec", "apt-get", "install", "--yes", deb}));
    EXPECT_EQ(TarelBarcode::Testing::ReadAll(deb), package);
    EXPECT_EQ(DpkgDeb({QStringLiteral("--field"), deb, QStringLiteral("Package")}), "tarel-dorivur");
    EXPECT_EQ(server.Requests(QStringLiteral("/tarel-barcode/version.txt")), 1);
    EXPECT_EQ(server.Requests(packagePath), 1);
}

TEST(UpdateInstallOverHttps, OnlyAnExistingDebIsHandedToTheInstaller)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("installer.sh"));
    TarelBarcode::Testing::WriteAll(script, "#!/bin/sh\ntouch \"$0.ran\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DebPackageInstaller installer(QStringList{script});
    for (const char* name : {"update.sh", "update.deb.sh", "update", "update.msi"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        TarelBarcode::Testing::WriteAll(path, "#!/bin/sh\n");
        EXPECT_FALSE(installer.Launch(path));
    }
    EXPECT_FALSE(installer.Launch(dir.filePath(QStringLiteral("missing.deb"))));
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(script + ".ran"));
}
