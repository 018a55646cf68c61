#include "ViewsApp.h"

#include "support/Widgets.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/viewmodels/shell/SplashViewModel.h"
#include "ui/views/common/MessageWindow.h"
#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/mainview/Ribbon.h"
#include "ui/views/print/PrintView.h"
#include "ui/views/properties/PropertiesView.h"
#include "ui/views/shell/LanguageSwitch.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/SplashWindow.h"
#include "ui/views/shell/Startup.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace TarelBarcode::UI::Views;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::SplashViewModel;
using TarelBarcode::UI::ViewModels::StartupStep;

namespace {

void Pump(int ms = 0)
{
    QTest::qWait(ms);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(HostChoice, OnlyTheExactValueOneChoosesTheSingleView)
{
    struct Case {
        const char* name;
        std::optional<QString> value;
        HostKind expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, HostKind::Desktop},
        {"one", QStringLiteral("1"), HostKind::SingleView},
        {"true", QStringLiteral("true"), HostKind::Desktop},
        {"leading blank", QStringLiteral(" 1"), HostKind::Desktop},
        {"zero one", QStringLiteral("01"), HostKind::Desktop},
        {"empty", QString(), HostKind::Desktop},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment;
        if (c.value) environment.insert(QStringLiteral("TAREL_SINGLEVIEW"), *c.value);
        EXPECT_EQ(ChooseHost(environment), c.expected) << c.name;
        EXPECT_EQ(Platform::FlagSet(c.value), c.expected == HostKind::SingleView) << c.name;
    }
    EXPECT_EQ(SingleViewWindow::SizeFor(true), QSize(1280, 800));
    EXPECT_EQ(SingleViewWindow::SizeFor(false), QSize(1100, 720));
}

TEST(StartupFileChoice, FirstOpenableExistingFileInCommandLineOrder)
{
    QTemporaryDir dir;
    auto touch = [&](const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    const QString b = touch(QStringLiteral("b.ZPL"));
    const QString y = touch(QStringLiteral("y.prn"));
    const QString a = touch(QStringLiteral("a.txt"));
    const QString folder = dir.filePath(QStringLiteral("carpeta.tlab"));
    QDir().mkpath(folder);
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"text file skipped", {QStringLiteral("prog"), a, b}, b},
        {"missing first file", {QStringLiteral("prog"), dir.filePath(QStringLiteral("x.tlab")), y}, y},
        {"a folder is not a file", {QStringLiteral("prog"), folder}, std::nullopt},
        {"the program's own name is not an argument", {b}, std::nullopt},
        {"no arguments", {QStringLiteral("prog")}, std::nullopt},
        {"a relative name is made absolute", {QStringLiteral("prog"), QStringLiteral("./y.prn")}, y},
    };
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    for (const auto& c : cases) EXPECT_EQ(StartupFile(c.arguments), c.expected) << c.name;
    // A label that is not there is named only when no existing one follows it.
    const QString gone = dir.filePath(QStringLiteral("x.tlab"));
    EXPECT_EQ(MissingStartupFile({QStringLiteral("prog"), QStringLiteral("./x.tlab")}), gone);
    EXPECT_EQ(MissingStartupFile({QStringLiteral("prog"), gone, y}), std::nullopt);
    EXPECT_EQ(MissingStartupFile({QStringLiteral("prog"), a}), std::nullopt);
    QDir::setCurrent(previous);
}

// A step that ends after the given time on the event loop.
StartupStep Step(const char* key, int ms, bool fail = false)
{
    return {QString::fromLatin1(key), [ms, fail]() -> QCoro::Task<> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
                if (fail) throw std::runtime_error("step failed");
            }};
}

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override { ViewsApp(); }
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }
};

TEST_F(SplashTest, ProgressAfterEachStepThenReadyAndTheMinimumTime)
{
    SplashViewModel model({Step("SplashSettings", 5), Step("SplashLanguages", 5), Step("SplashReady", 5)});
    QList<double> progress;
    QObject::connect(&model, &SplashViewModel::ProgressChanged, [&] { progress << model.Progress(); });
    EXPECT_EQ(model.StepText(), QString());
    Outcome<bool> done;
    QElapsedTimer clock;
    clock.start();
    Watch(model.RunAsync(std::chrono::milliseconds(300)), done);
    EXPECT_EQ(model.StepText(), Texts::Current()[QStringLiteral("SplashSettings")]);
    Texts::Current().Use(AppLanguage::English);  // the running step's text follows the language
    EXPECT_EQ(model.StepText(), "Loading settings…");
    QTRY_VERIFY_WITH_TIMEOUT(model.IsLoaded(), 2000);
    EXPECT_EQ(model.StepText(), "Ready");
    ASSERT_EQ(progress.size(), 3);
    EXPECT_NEAR(progress[0], 33.333, 0.01);
    EXPECT_NEAR(progress[1], 66.667, 0.01);
    EXPECT_EQ(progress[2], 100.0);
    EXPECT_FALSE(done.Ready());  // still within the minimum display time
    QTRY_VERIFY_WITH_TIMEOUT(done.Ready(), 2000);
    EXPECT_GE(clock.elapsed(), 290);
}

TEST_F(SplashTest, NoStepsIsLoadedAtOnceAndAFailingStepStopsTheRun)
{
    SplashViewModel empty({});
    Outcome<bool> done;
    Watch(empty.RunAsync(std::chrono::milliseconds(50)), done);
    EXPECT_TRUE(empty.IsLoaded());
    EXPECT_EQ(empty.Progress(), 0.0);
    EXPECT_EQ(empty.StepText(), "Listo");

    bool secondRan = false;
    SplashViewModel failing(
        {Step("SplashSettings", 1, true), {QStringLiteral("SplashLanguages"), [&]() -> QCoro::Task<> {
                                               secondRan = true;
                                               co_return;
                                           }}});
    bool failed = false;
    [&]() -> QCoro::Task<> {
        try {
            co_await failing.RunAsync(std::chrono::milliseconds(0));
        } catch (const std::runtime_error&) {
            failed = true;
        }
    }();
    QTRY_VERIFY_WITH_TIMEOUT(failed, 2000);
    EXPECT_FALSE(failing.IsLoaded());
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(SplashViewModel::ProductVersion(QStringLiteral("2.0.4.0")), "2.0.4");
    EXPECT_EQ(SplashViewModel::ProductVersion(QString()), "1.0.0");
    EXPECT_EQ(SplashViewModel::ProductVersion(QStringLiteral("3.1")), "3.1.0");
    // The empty run ends after its minimum time: it must not outlive the models it writes to.
    QTRY_VERIFY_WITH_TIMEOUT(done.Ready(), 2000);
}

TEST_F(SplashTest, OnlyAClickOrEscapeAfterLoadingDismisses)
{
    SplashViewModel model({});
    SplashWindow window(model);
    QSignalSpy dismissed(&window, &SplashWindow::DismissRequested);
    QTest::mouseClick(&window, Qt::LeftButton);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 0);
    window.SetCanDismiss(true);
    for (auto key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_A}) QTest::keyClick(&window, key);
    EXPECT_EQ(dismissed.count(), 0);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::mouseClick(&window, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 2);
}

class DesktopStartTest : public ::testing::Test {
protected:
    void SetUp() override { ViewsApp(); }
    void TearDown() override
    {
        for (auto* w : windows) delete w;
    }

    std::function<MainWindow*()> Factory()
    {
        return [this] {
            windows << new MainWindow(std::make_unique<ScriptedModel>());
            return windows.last();
        };
    }
    ErrorLog Log()
    {
        return [this](const QString& area, std::exception_ptr) { logged << area; };
    }

    QList<MainWindow*> windows;
    QStringList logged;
};

TEST_F(DesktopStartTest, WithoutTheSplashTheMainWindowComesAtOnce)
{
    DesktopStart start(false, Factory(), {Step("SplashSettings", 1)}, Log());
    start.Start();
    EXPECT_EQ(start.Splash(), nullptr);
    EXPECT_EQ(start.MainWindowsCreated(), 1);
    EXPECT_TRUE(start.Main()->isVisible());
}

TEST_F(DesktopStartTest, ADismissalAfterLoadingShowsTheMainWindowOnceAndEarly)
{
    DesktopStart start(true, Factory(), {Step("SplashSettings", 5)}, Log());
    start.Start();
    ASSERT_NE(start.Splash(), nullptr);
    QTest::mouseClick(start.Splash(), Qt::LeftButton);  // still loading: nothing
    EXPECT_EQ(start.MainWindowsCreated(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(start.SplashModel()->IsLoaded(), 2000);
    EXPECT_TRUE(start.Splash()->CanDismiss());
    QTest::keyClick(start.Splash(), Qt::Key_Escape);
    EXPECT_EQ(start.MainWindowsCreated(), 1);
    EXPECT_FALSE(start.Splash()->isVisible());
    Pump(SplashViewModel::MinimumDisplayTime.count() + 200);  // the run's end finds it done
    EXPECT_EQ(start.MainWindowsCreated(), 1);
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(DesktopStartTest, AFailingStepIsLoggedAndTheMainWindowOpensAnyway)
{
    DesktopStart start(true, Factory(), {Step("SplashSettings", 1, true), Step("SplashLanguages", 1)}, Log());
    start.Start();
    QTRY_COMPARE_WITH_TIMEOUT(start.MainWindowsCreated(), 1, 3000);
    EXPECT_EQ(logged, QStringList{QStringLiteral("Interfaz")});
    EXPECT_FALSE(start.Splash()->isVisible());
}

// Building the main window with the real properties panel and print page, as the program starts,
// opens no window of its own for a moment: the only window shown is the main window, once.
TEST_F(DesktopStartTest, TheMainWindowIsTheOnlyWindowShownAtStartUp)
{
    struct Shown : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow())
                    windows << QStringLiteral("%1 %2 (%3x%4)")
                                   .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                                   .arg(w->width())
                                   .arg(w->height());
            return false;
        }
        QStringList windows;
    } shown;
    qApp->installEventFilter(&shown);
    DesktopStart start(
        false,
        [this] {
            auto model = std::make_unique<ScriptedModel>();
            auto& properties = model->UseRealProperties();
            windows << new MainWindow(std::move(model));
            MainWindow* window = windows.last();
            auto& main = window->View()->ViewModel();
            window->View()->SetPropertiesPanel(new PropertiesView(properties));
            window->View()->SetPrintPage(
                FollowPrintPage(main.Printing(), [&main] { return main.Printing().PrintPage(); }));
            return window;
        },
        {}, Log());
    start.Start();
    Pump(20);
    qApp->removeEventFilter(&shown);
    ASSERT_EQ(shown.windows.size(), 1) << shown.windows.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(shown.windows.first().startsWith(QStringLiteral("TarelBarcode::UI::Views::MainWindow")));
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ViewsApp(); }

    MessageWindow* Box()
    {
        MessageWindow* box = nullptr;
        for (int i = 0; i < 50 && !box; ++i) {
            QApplication::processEvents();
            box = window->findChild<MessageWindow*>();
        }
        return box;
    }

    QApplication& app = ViewsApp();
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(std::make_unique<ScriptedModel>());
    ScriptedModel& model = static_cast<ScriptedModel&>(window->Model());
};

TEST_F(MainWindowTest, TheStartupFileOpensBeforeTheUpdateOfferAndAMissingOneIsNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tlab"));
    QFile(path).open(QIODevice::WriteOnly);
    window->SetStartupPath(path);
    window->show();
    Pump();
    EXPECT_EQ(model.opened, QStringList{path});
    EXPECT_EQ(model.updateOffers, 1);
    EXPECT_EQ(window->windowTitle(), model.title);
    // The minimum size drops to a working area smaller than 900 by 560 (the offscreen screen is 800 by 600).
    const QRect work = window->screen()->availableGeometry();
    EXPECT_EQ(window->minimumSize(), QSize(std::min(900, work.width()), std::min(560, work.height())));

    // A missing one opens nothing, and the window says it was not found before the update offer.
    MainWindow other(std::make_unique<ScriptedModel>());
    other.SetStartupPath(dir.filePath(QStringLiteral("gone.tlab")));
    other.show();
    Pump();
    auto& otherModel = static_cast<ScriptedModel&>(other.Model());
    EXPECT_TRUE(otherModel.opened.isEmpty());
    MessageWindow* notice = other.findChild<MessageWindow*>();
    ASSERT_NE(notice, nullptr) << "the missing file went without a word";
    const auto* text = notice->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("gone.tlab"))) << text->text().toStdString();
    EXPECT_EQ(otherModel.updateOffers, 0);
    notice->findChildren<QPushButton*>().first()->click();
    Pump();
    EXPECT_EQ(otherModel.updateOffers, 1);
}

TEST_F(MainWindowTest, ClosingAsksOnlyWithChangesAndFollowsTheAnswer)
{
    window->show();
    Pump();
    window->close();  // clean: closes at once
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(model.discardQuestions, 0);

    window->show();
    model.dirty = true;
    struct Case {
        const char* name;
        std::function<void(MessageWindow&)> answer;
        bool closes;
    };
    const Case cases[] = {
        {"Escape is Cancel", [](MessageWindow& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"the box closed without a choice", [](MessageWindow& box) { box.close(); }, false},
        {"Cancel", [](MessageWindow& box) { box.Buttons()[2]->click(); }, false},
        {"Don't save", [](MessageWindow& box) { box.Buttons()[1]->click(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.Exit();  // the exit command takes the same path as the title bar
        EXPECT_TRUE(window->isVisible());  // the close was refused before any wait
        MessageWindow* box = Box();
        ASSERT_NE(box, nullptr);
        c.answer(*box);
        Pump();
        EXPECT_EQ(window->isVisible(), !c.closes);
        MessageWindow* again = Box();
        EXPECT_TRUE(!again || !again->isVisible()) << "asked again";
        EXPECT_TRUE(model.dirty) << "not saved";
    }
    EXPECT_TRUE(window->CloseConfirmed());
    EXPECT_EQ(model.discardQuestions, 4);
}

TEST(MainViewTest, TheFileTabKeepsTheBrandColourAndFollowsASkinChange)
{
    ViewsApp();
    ScriptedModel model;
    MainView view(model, model.Main());
    view.resize(1000, 600);
    view.show();
    auto* tabs = TarelBarcode::Testing::Child<QTabWidget>(view, QStringLiteral("Ribbon"));
    // The View tab, where the skin list is, built first.
    auto* skins = TarelBarcode::Testing::Child<QComboBox>(
        TarelBarcode::Testing::Child<TarelBarcode::UI::Views::Ribbon>(view, QStringLiteral("RibbonFrame"))->Page(2),
        QStringLiteral("SkinChooser"));
    auto fileTabColour = [&] {
        QApplication::processEvents();
        QTabBar* bar = tabs->tabBar();
        const QRect tab = bar->tabRect(0);
        return bar->grab().toImage().pixelColor(tab.left() + 3, tab.top() + 3);
    };
    using TarelBarcode::UI::Styles::AppSkin;
    using TarelBarcode::UI::Styles::Skins;
    EXPECT_EQ(fileTabColour(), Skins::Palette(AppSkin::TarelLight).Brand);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(fileTabColour(), Skins::Palette(AppSkin::TarelLight).Brand);
    model.Main().SetSelectedSkin(AppSkin::Ruby);
    EXPECT_EQ(fileTabColour(), Skins::Palette(AppSkin::Ruby).Brand);
    EXPECT_EQ(skins->currentIndex(), static_cast<int>(AppSkin::Ruby));
    model.Main().SetSelectedSkin(AppSkin::TarelLight);
    EXPECT_EQ(skins->count(), 12);
    EXPECT_EQ(skins->itemText(1), QString::fromUtf8("Tarel noche"));
    // The swatch: surface, brand and accent side by side.
    const QImage swatch = skins->itemIcon(1).pixmap(QSize(42, 16)).toImage();
    EXPECT_EQ(swatch.pixelColor(7, 8), Skins::Palette(AppSkin::TarelNight).Surface);
    EXPECT_EQ(swatch.pixelColor(21, 8), Skins::Palette(AppSkin::TarelNight).Brand);
    EXPECT_EQ(swatch.pixelColor(35, 8), Skins::Palette(AppSkin::TarelNight).Accent);
}

TEST(LanguageSwitchTest, ClicksAskTheModelAndEverySwitchShowsTheLanguage)
{
    ViewsApp();
    QStringList asked;
    auto use = [&](const QString& code) {
        asked << code;
        Texts::Current().Use(code == QStringLiteral("en") ? AppLanguage::English : AppLanguage::Spanish);
    };
    LanguageSwitch one(use), two(use);
    auto spanish = [](const LanguageSwitch& s) {
        return TarelBarcode::Testing::Child<QToolButton>(s, QStringLiteral("LanguageES"));
    };
    auto english = [](const LanguageSwitch& s) {
        return TarelBarcode::Testing::Child<QToolButton>(s, QStringLiteral("LanguageEN"));
    };
    EXPECT_TRUE(spanish(one)->isChecked());
    EXPECT_FALSE(english(one)->isChecked());
    spanish(one)->click();  // the language in use: it stays checked
    EXPECT_TRUE(spanish(one)->isChecked());
    english(one)->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("es"), QStringLiteral("en")}));
    for (auto* s : {&one, &two}) {
        EXPECT_FALSE(spanish(*s)->isChecked());
        EXPECT_TRUE(english(*s)->isChecked());
    }
    EXPECT_EQ(one.toolTip(), "Interface language");
    Texts::Current().Use(AppLanguage::Spanish);
    EXPECT_TRUE(spanish(two)->isChecked());
}

}  // namespace
