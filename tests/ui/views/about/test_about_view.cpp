#include "ViewsApp.h"

#include "support/PictureChecks.h"
#include "support/Widgets.h"
#include "ui/localization/Texts.h"
#include "ui/styles/Skins.h"
#include "ui/views/about/AboutView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::UI::Services;
using Testing::Child;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::AboutServices;
using UI::Views::AboutView;
using UI::Views::AboutWindow;

namespace {

// The binary's one application, in the program's style.
QApplication& App()
{
    return ViewsApp();
}

UpdateOutcome Available()
{
    UpdateInfo info;
    info.Version = QStringLiteral("2.1.0");
    info.Notes = QStringLiteral("https://www.tarel.example/novedades");
    info.Packages.insert(UpdatePlatform::Current(), UpdatePackage{QStringLiteral("https://h/p.deb"), "00", 0});
    return UpdateOutcome{UpdateState::Available, *AppVersion::Parse(QStringLiteral("1.2.3")), info};
}

class AboutViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        Texts::Current().Use(AppLanguage::Spanish);
    }
    AboutServices Parts()
    {
        AboutServices parts;
        parts.Update.Check = [this](AppVersion) -> QCoro::Task<UpdateOutcome> {
            ++checks;
            co_return Available();
        };
        parts.Update.Download = [](UpdateInfo, QString, QString, std::function<void(double)>) -> QCoro::Task<QString> {
            co_return QStringLiteral("/private/p.deb");
        };
        parts.OpenUrl = [this](const QString& a) { opened.append(a); };
        parts.Today = [] { return QDate(2026, 12, 15); };
        return parts;
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    int checks = 0;
    QStringList opened;
};

QPushButton* ButtonWithText(QWidget& root, const QString& text)
{
    for (auto* b : root.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

TEST_F(AboutViewTest, TheBoxShowsItsTabsAndTheSystemsOwnInformation)
{
    AboutView view(Parts());
    view.SetContext(nullptr);
    ASSERT_EQ(Child<QTabWidget>(view, "AboutTabs")->count(), 4);
    EXPECT_EQ(Child<QTabWidget>(view, "AboutTabs")->tabText(0), QStringLiteral("Producto"));
    EXPECT_EQ(Child<QTabWidget>(view, "AboutTabs")->tabText(1), QStringLiteral("Funciones"));
    EXPECT_EQ(Child<QTabWidget>(view, "AboutTabs")->tabText(2), QStringLiteral("Tarel"));
    EXPECT_EQ(Child<QTabWidget>(view, "AboutTabs")->tabText(3), QStringLiteral("Sistema"));
    EXPECT_EQ(Child<QLabel>(view, "AboutCode")->text(), UI::ViewModels::AboutViewModel::CodeSample());
    EXPECT_EQ(Child<QLabel>(view, "CopyrightLine")->text(), QStringLiteral("© 2026 Tarel Sistemas de Identificación"));
    EXPECT_TRUE(Child<QLabel>(view, "AboutVersion")->text().contains(QStringLiteral(TAREL_TEST_PROJECT_VERSION)));

    QStringList values;
    for (auto* label : Child<QWidget>(view, "SystemRows")->findChildren<QLabel*>()) values.append(label->text());
    EXPECT_EQ(values.size(), 10);
    EXPECT_TRUE(values.contains(QStringLiteral("Qt Widgets ") + QString::fromLatin1(qVersion())));
    EXPECT_TRUE(values.contains(QStringLiteral("ZPL II")));

    // A language switch changes the bound texts, not the version line nor the row labels.
    const QString versionLine = Child<QLabel>(view, "AboutVersion")->text();
    Texts::Current().Use(AppLanguage::English);
    EXPECT_EQ(Child<QTabWidget>(view, "AboutTabs")->tabText(0), QStringLiteral("Product"));
    EXPECT_EQ(Child<QPushButton>(view, "CloseButton")->text(), QStringLiteral("Close"));
    EXPECT_EQ(Child<QLabel>(view, "AboutVersion")->text(), versionLine);
    EXPECT_TRUE(values.contains(QStringLiteral("Versión")));
}

TEST_F(AboutViewTest, TheUpdatePanelFollowsTheCheck)
{
    AboutView view(Parts());
    view.show();
    EXPECT_FALSE(Child<QWidget>(view, "UpdatePanel")->isVisible());
    Child<QPushButton>(view, "UpdatesLink")->click();
    Settle();
    EXPECT_EQ(Child<QTabWidget>(view, "AboutTabs")->currentIndex(), 2);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(Child<QWidget>(view, "UpdatePanel")->isVisible());
    EXPECT_EQ(Child<QLabel>(view, "UpdateStatus")->text(), QStringLiteral("Hay una versión nueva: 2.1.0."));
    EXPECT_TRUE(Child<QPushButton>(view, "InstallButton")->isVisible());
    EXPECT_EQ(Child<QPushButton>(view, "InstallButton")->text(), QStringLiteral("Descargar e instalar"));
    EXPECT_TRUE(Child<QPushButton>(view, "NotesButton")->isVisible());
    EXPECT_FALSE(Child<QProgressBar>(view, "AboutProgress")->isVisible());
    EXPECT_TRUE(Child<QPushButton>(view, "CheckUpdatesButton")->isEnabled());
    Child<QPushButton>(view, "NotesButton")->click();
    EXPECT_EQ(opened, QStringList{"https://www.tarel.example/novedades"});

    // The contact links hand over the addresses they hold.
    opened.clear();
    ButtonWithText(view, QStringLiteral("soporte@tarel.example"))->click();
    ButtonWithText(view, QStringLiteral("www.tarel.example"))->click();
    EXPECT_EQ(opened, (QStringList{"mailto:soporte@tarel.example", "https://www.tarel.example/"}));
}

// Each warning of the update panel reads clearly on the box's white: a build without an update
// key says so at least 4.5:1 against what lies behind it.
TEST_F(AboutViewTest, TheUpdateWarningsAreLegible)
{
    for (const UpdateState state : {UpdateState::NotConfigured, UpdateState::Unreachable, UpdateState::Untrusted}) {
        SCOPED_TRACE(static_cast<int>(state));
        AboutServices parts = Parts();
        parts.Update.Check = [state](AppVersion installed) -> QCoro::Task<UpdateOutcome> {
            co_return UpdateOutcome{state, installed, std::nullopt};
        };
        AboutView view(parts);
        view.resize(820, 560);
        view.show();
        Child<QPushButton>(view, "UpdatesLink")->click();
        Settle();
        auto* status = Child<QLabel>(view, "UpdateStatus");
        ASSERT_TRUE(status->isVisible());
        ASSERT_TRUE(status->property("warn").toBool());
        const QImage picture = view.grab().toImage();
        const QPoint corner = status->mapTo(&view, QPoint(0, 0)) * view.devicePixelRatio();
        const QColor back = picture.pixelColor(corner);
        const QColor ink = status->palette().color(status->foregroundRole());
        EXPECT_GE(UI::Styles::ContrastRatio(ink, back), UI::Styles::MinimumTextContrast)
            << ink.name().toStdString() << " on " << back.name().toStdString();
    }
}

TEST_F(AboutViewTest, EnterAndEscapeCloseTheWindow)
{
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        AboutWindow window(Parts());
        window.show();
        QApplication::setActiveWindow(&window);
        Settle();
        EXPECT_EQ(window.size(), QSize(820, 560));
        EXPECT_EQ(window.windowTitle(), Texts::Current()["AboutTitle"]);
        QTest::keyClick(&window, static_cast<Qt::Key>(key));
        Settle();
        EXPECT_FALSE(window.isVisible()) << key;
    }
}

// Under xvfb-run the window is drawn by a real X server and kept as a picture beside the tests.
TEST(AboutWindow, Screenshot)
{
    App();
    Texts::Current().Use(AppLanguage::Spanish);
    AboutServices parts;
    parts.Update.Check = [](AppVersion) -> QCoro::Task<UpdateOutcome> { co_return Available(); };
    for (int tab : {0, 1, 2, 3}) {
        AboutWindow window(parts);
        window.View().SetContext(nullptr);
        window.show();
        if (tab == 2) Child<QPushButton>(window.View(), "UpdatesLink")->click();
        Child<QTabWidget>(window.View(), "AboutTabs")->setCurrentIndex(tab);
        const QImage shot = SavePicture(window, QStringLiteral("about-tab%1").arg(tab));
        EXPECT_EQ(shot.size(), QSize(820, 560) * window.devicePixelRatio());
        // The left panel keeps its own dark colour.
        EXPECT_EQ(shot.pixelColor(10, 300), QColor(0x0F, 0x1E, 0x3D));
    }
}
