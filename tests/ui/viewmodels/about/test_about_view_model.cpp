#include "ViewModelFixture.h"

#include "ui/viewmodels/about/AboutViewModel.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <QThread>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Services;
using UI::Localization::Texts;
using UI::ViewModels::AboutServices;
using UI::ViewModels::AboutViewModel;
using UI::ViewModels::SystemRow;

namespace {

class AboutTest : public Testing::MainViewModelTest {
protected:
    std::unique_ptr<AboutViewModel> MakeAbout()
    {
        AboutServices parts;
        parts.Update.Check = [](AppVersion) -> QCoro::Task<UpdateOutcome> { co_return UpdateOutcome{}; };
        parts.Update.Download = [this](UpdateInfo, QString, QString,
                                       std::function<void(double)>) -> QCoro::Task<QString> {
            ++downloads;
            co_return QStringLiteral("/private/p.deb");
        };
        parts.Update.Installer = std::make_shared<Installer>(launched);
        parts.Update.Folder = dir.filePath("updates");
        parts.OpenUrl = [this](const QString& a) { opened.append(a); };
        parts.CopyToClipboard = [this](const QString& t) { clipboard = t; };
        parts.ExitApplication = [this] { ++exits; };
        parts.Today = [this] { return today; };
        parts.CopyFeedbackMs = 200;
        return std::make_unique<AboutViewModel>(std::move(parts));
    }
    static void Pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }

    struct Installer : IPackageInstaller {
        explicit Installer(QStringList& l) : launched(l) {}
        bool Launch(const QString& path) override
        {
            launched.append(path);
            return true;
        }
        QStringList& launched;
    };

    int downloads = 0, exits = 0;
    QStringList launched, opened;
    QString clipboard;
    QDate today{2026, 5, 1};
};

UpdateOutcome Available()
{
    UpdateInfo info;
    info.Version = QStringLiteral("2.1.0");
    info.Packages.insert(UpdatePlatform::Current(), UpdatePackage{QStringLiteral("https://h/p.deb"), "00", 0});
    return UpdateOutcome{UpdateState::Available, *AppVersion::Parse(QStringLiteral("1.2.3")), info};
}

}  // namespace

TEST_F(AboutTest, TheProductVersionFallsBackInOrder)
{
    struct Case {
        const char* name;
        std::optional<QString> stamped;
        QString module;
        QString expected;
    };
    const Case cases[] = {
        {"build metadata dropped", QStringLiteral("2.4.1+9f3c"), QString(), QStringLiteral("2.4.1")},
        {"stamped but empty before the suffix", QStringLiteral("+9f3c"), QStringLiteral("3.0.0"), QString()},
        {"module version of four parts", std::nullopt, QStringLiteral("3.1.4.1"), QStringLiteral("3.1.4")},
        {"neither", std::nullopt, QString(), QStringLiteral("1.0.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AboutViewModel::ProductVersion(c.stamped, c.module), c.expected);
    }
}

TEST_F(AboutTest, RowsAndTheCopyTextFollowTheContext)
{
    auto about = MakeAbout();
    about->Copy();
    EXPECT_EQ(clipboard, QStringLiteral("TAREL Dorivur"));

    about->SetContext(nullptr);
    ASSERT_EQ(about->SystemRows().size(), 5u);
    EXPECT_FALSE(about->Update().HasUnsavedChanges());
    const auto& rows = about->SystemRows();
    EXPECT_EQ(rows[0], (SystemRow{QStringLiteral("Versión"), about->ProductVersion()}));
    EXPECT_EQ(rows[1].Label, QStringLiteral("Runtime"));
    EXPECT_EQ(rows[1].Value, QStringLiteral("Qt " QT_VERSION_STR));
    EXPECT_EQ(rows[2].Value, QStringLiteral("Qt Widgets ") + QString::fromLatin1(qVersion()));
    EXPECT_TRUE(rows[3].Value.startsWith(QSysInfo::prettyProductName() + " ("));
    EXPECT_EQ(rows[4], (SystemRow{Texts::Current()["AboutRowLanguages"], "ZPL II"}));

    about->SetContext(vm.get());
    ASSERT_EQ(about->SystemRows().size(), 6u);
    EXPECT_EQ(about->SystemRows()[5], (SystemRow{Texts::Current()["AboutRowPrinter"], QStringLiteral("—")}));
    about->Copy();
    QStringList lines{"TAREL Dorivur"};
    for (const auto& r : about->SystemRows()) lines.append(r.Label + ": " + r.Value);
    EXPECT_EQ(clipboard, lines.join("\r\n"));
    EXPECT_FALSE(clipboard.endsWith("\r\n"));
    EXPECT_EQ(SystemRow({"a", "b"}).ToString(), QStringLiteral("SystemRow { Label = a, Value = b }"));

    // The labels keep the language they were built in until the next context change.
    Texts::Current().Use(UI::Localization::AppLanguage::English);
    EXPECT_EQ(about->SystemRows()[0].Label, QStringLiteral("Versión"));
    about->SetContext(vm.get());
    EXPECT_EQ(about->SystemRows()[0].Label, QStringLiteral("Version"));
}

TEST_F(AboutTest, TheNoticeLineShowsARangeAfterTheFirstYear)
{
    auto about = MakeAbout();
    EXPECT_EQ(about->CopyrightLine(), QStringLiteral("© 2026 Tarel Sistemas de Identificación"));
    today = QDate(2031, 1, 2);
    EXPECT_EQ(about->CopyrightLine(), QStringLiteral("© 2026–2031 Tarel Sistemas de Identificación"));
    EXPECT_EQ(AboutViewModel::CodeSample().count(u'\n'), 8);
    EXPECT_FALSE(AboutViewModel::CodeSample().endsWith(u'\n'));
    EXPECT_EQ(about->VersionLine(),
              Texts::Current().Format("AboutVersionLine", about->ProductVersion(), QStringLiteral("Qt 6")));
}

TEST_F(AboutTest, CopyFeedbackLastsFromTheLatestCopy)
{
    auto about = MakeAbout();
    about->SetContext(nullptr);
    const QString idle = Texts::Current()["AboutCopyInfo"];
    EXPECT_EQ(about->CopyCaption(), idle);
    about->Copy();
    EXPECT_EQ(about->CopyCaption(), Texts::Current()["AboutCopied"]);
    Pump(150);
    about->Copy();
    Pump(120);  // 270 ms after the first copy, 120 after the second
    EXPECT_EQ(about->CopyCaption(), Texts::Current()["AboutCopied"]);
    Pump(200);
    EXPECT_EQ(about->CopyCaption(), idle);
}

TEST_F(AboutTest, LinksOpenOnlyForHttpsAndMail)
{
    auto about = MakeAbout();
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://www.tarel.example/", true},
        {"mailto:soporte@tarel.example", true},
        {"http://www.tarel.example/", false},
        {"file:///etc/passwd", false},
        {"mailto:a@b?attach=/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.tarel.example", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        about->OpenUrl(QString::fromLatin1(c.address));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    }
    EXPECT_EQ(about->WebLink(), QStringLiteral("https://www.tarel.example/"));
    EXPECT_EQ(about->SupportLink(), QStringLiteral("mailto:soporte@tarel.example"));
}

TEST_F(AboutTest, AnAcceptedOfferInstallsOnOpeningAndOnlyOnce)
{
    auto about = MakeAbout();
    // Accepted at start-up.
    updateOffer = UI::ViewModels::UpdateOffer{"2.1.0", false, Available()};
    dialogs.Then("Confirm", true);
    Wait(vm->OfferUpdateAsync());
    ASSERT_TRUE(vm->PendingUpdate());

    about->SetContext(vm.get());
    Pump(50);
    EXPECT_FALSE(vm->PendingUpdate());
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(launched, QStringList{"/private/p.deb"});
    EXPECT_EQ(exits, 1);

    auto again = MakeAbout();
    again->SetContext(vm.get());
    Pump(50);
    EXPECT_EQ(downloads, 1);
}

TEST_F(AboutTest, AnAcceptedOfferWaitsWhileTheLabelHasUnsavedChanges)
{
    auto about = MakeAbout();
    vm->Controller().Document().Setup.Width += 1000;
    vm->Controller().Commit();
    ASSERT_TRUE(vm->Controller().IsDirty());
    updateOffer = UI::ViewModels::UpdateOffer{"2.1.0", false, Available()};
    dialogs.Then("Confirm", true);
    Wait(vm->OfferUpdateAsync());

    about->SetContext(vm.get());
    Pump(50);
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(about->Update().Status(), Texts::Current()["UpdSaveFirst"]);
    EXPECT_TRUE(about->Update().CanInstall());
}

TEST_F(AboutTest, CheckingWhileBusyOnlyGoesToTheMakerTab)
{
    auto about = MakeAbout();
    std::vector<int> tabs;
    QObject::connect(about.get(), &AboutViewModel::TabRequested, [&tabs](int i) { tabs.push_back(i); });
    Wait(about->CheckUpdatesAsync());
    EXPECT_EQ(tabs, std::vector<int>{2});
    EXPECT_EQ(about->Update().Status(), Texts::Current()["UpdNotConfigured"]);
}
