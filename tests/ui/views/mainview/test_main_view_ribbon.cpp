#include "MainViewFixture.h"

#include "support/Widgets.h"
#include "ui/controls/CodePanelView.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/services/AppSettings.h"
#include "ui/views/about/AboutView.h"
#include "ui/views/mainview/Ribbon.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/ScreenRouter.h"
#include "ui/views/shell/SingleViewHost.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <map>

namespace {

using TarelBarcode::UI::Controls::OptionalDecimalBox;

class MainViewRibbon : public MainViewFixture {
protected:
    TarelBarcode::UI::Views::Ribbon& Frame()
    {
        return *TarelBarcode::Testing::Child<TarelBarcode::UI::Views::Ribbon>(*view, QStringLiteral("RibbonFrame"));
    }
    QWidget* CompactBar() { return TarelBarcode::Testing::Child<QFrame>(Frame(), QStringLiteral("CompactBar")); }
    QWidget* Panel() { return TarelBarcode::Testing::Child<QWidget>(Frame(), QStringLiteral("RibbonPanel")); }
    QTabWidget* Tabs() { return TarelBarcode::Testing::Child<QTabWidget>(Frame(), QStringLiteral("Ribbon")); }
};

// On a tablet the compact bar takes the ribbon's place below 720 wide or 500 high and the code
// panel goes; a desktop keeps the ribbon at any size. The chosen tab survives the swap.
TEST_F(MainViewRibbon, TheCompactBarReplacesTheRibbonOnlyOnSmallTabletViews)
{
    struct Case {
        const char* name;
        bool tablet;
        QSize size;
        bool compact;
    };
    const Case cases[] = {
        {"tablet 719 wide", true, {719, 760}, true},  {"tablet 720 by 500", true, {720, 500}, false},
        {"tablet 499 high", true, {1280, 499}, true}, {"tablet large", true, {1280, 760}, false},
        {"desktop small", false, {640, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        model.main.reset();
        model.parts.IsTablet = c.tablet;
        vm();
        auto& v = Show(c.size);
        vm().SetRibbonIndex(2);
        Pump();
        EXPECT_EQ(vm().IsCompact(), c.compact);
        EXPECT_EQ(CompactBar()->isVisible(), c.compact);
        EXPECT_EQ(Panel()->isVisible(), !c.compact);
        EXPECT_EQ(TarelBarcode::Testing::Child<QWidget>(v, QStringLiteral("CodePanelView"))->isVisible(), !c.compact);
        EXPECT_EQ(TarelBarcode::Testing::Child<QWidget>(v, QStringLiteral("StatusBar"))->height(), c.tablet ? 44 : 30);
        if (c.compact) {
            // The three buttons of the bar, each with its command.
            for (const char* name : {"CmdOpen", "CmdPrint", "CmdPrinters"})
                EXPECT_NE(Find<QToolButton>(QString::fromLatin1(name), CompactBar()), nullptr) << name;
            // Growing past the limits brings the ribbon back, on the tab chosen before.
            v.resize(1280, 760);
            Pump();
            EXPECT_FALSE(vm().IsCompact());
            EXPECT_TRUE(Panel()->isVisible());
            EXPECT_FALSE(CompactBar()->isVisible());
            EXPECT_TRUE(TarelBarcode::Testing::Child<QWidget>(v, QStringLiteral("CodePanelView"))->isVisible());
        }
        EXPECT_EQ(Tabs()->currentIndex(), 2);
    }
}

// A caption wrapped onto two lines never breaks inside brackets: the IBM i source reads "AS400"
// over "(IBM i)" in both languages, and no other caption of any tab splits its brackets.
TEST_F(MainViewRibbon, WrappedCaptionsKeepTheirBracketsWhole)
{
    Show();
    for (const auto language :
         {TarelBarcode::UI::Localization::AppLanguage::Spanish, TarelBarcode::UI::Localization::AppLanguage::English}) {
        TarelBarcode::UI::Localization::Texts::Current().Use(language);
        for (int tab = 1; tab < Tabs()->count(); ++tab) {
            vm().SetRibbonIndex(tab);
            Pump();
            for (auto* button : Tabs()->widget(tab)->findChildren<QToolButton*>()) {
                for (const QString& line : button->text().split(QLatin1Char('\n')))
                    EXPECT_EQ(line.count(QLatin1Char('(')), line.count(QLatin1Char(')')))
                        << button->objectName().toStdString() << ": " << button->text().toStdString();
            }
        }
        const QString db2i = Find<QToolButton>(QStringLiteral("DataKindDb2i"), Tabs())->text();
        EXPECT_TRUE(db2i.contains(QLatin1Char('\n'))) << "the caption no longer wraps: " << db2i.toStdString();
    }
}

// F1 asks for the user guide and Ctrl+Q for the exit whichever tab is chosen, also while the
// backstage covers the File tab.
TEST_F(MainViewRibbon, F1AndCtrlQActOnEveryTab)
{
    ASSERT_TRUE(ShowActive());
    auto& v = *view;
    QSignalSpy manual(&vm(), &TarelBarcode::UI::ViewModels::MainViewModel::ManualRequested);
    QSignalSpy exit(&vm(), &TarelBarcode::UI::ViewModels::MainViewModel::ExitRequested);
    for (int tab : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(tab);
        vm().SetRibbonIndex(tab);
        Pump();
        EXPECT_EQ(Tabs()->currentIndex(), tab);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &v;
        manual.clear();
        exit.clear();
        QTest::keyClick(target, Qt::Key_F1);
        EXPECT_EQ(manual.count(), 1);
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(exit.count(), 1);
    }
    EXPECT_TRUE(vm().IsBackstageOpen());
}

// The flyout's number boxes hold what is typed within their ranges, write it to the view model
// when the entry ends or an arrow steps, and show it as "0.## mm"; with the grid switched off they
// are disabled but keep their values.
TEST_F(MainViewRibbon, TheGridFlyoutHoldsItsRangesAndShowsMillimetres)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* held;  // the view model's value afterwards
        const char* shown;
    };
    const Case cases[] = {
        {"GridSizeX", "2.5", "2.5", "2.5 mm"},      {"GridSizeX", "0.1", "0.25", "0.25 mm"},
        {"GridSizeY", "0", "0.25", "0.25 mm"},      {"GridSizeY", "12", "12", "12 mm"},
        {"GridOffsetX", "3.75", "3.75", "3.75 mm"}, {"GridOffsetY", "100", "100", "100 mm"},
        {"GridOffsetX", "250", nullptr, nullptr},  // at most 100, whatever is kept
    };
    vm().Controller().SetDocument(SampleLabel());
    ASSERT_TRUE(ShowActive());
    vm().ViewOptions().SetShowGrid(true);
    Pump();
    using VM = TarelBarcode::UI::ViewModels::ViewOptionsViewModel;
    const std::map<std::string, TarelBarcode::Core::Decimal (VM::*)() const> getters = {
        {"GridSizeX", &VM::GridSizeX},
        {"GridSizeY", &VM::GridSizeY},
        {"GridOffsetX", &VM::GridOffsetX},
        {"GridOffsetY", &VM::GridOffsetY},
    };
    auto value = [&](const char* name) { return (vm().ViewOptions().*getters.at(name))(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- " + c.typed);
        auto* box = Find<OptionalDecimalBox>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        const TarelBarcode::Core::Decimal before = value(c.box);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(value(c.box), before) << "nothing is passed on before the entry ends";
        QTest::keyClick(box, Qt::Key_Return);
        Pump();
        const double held = value(c.box).ToPlainString().toDouble();
        if (c.held) {
            EXPECT_EQ(held, QString::fromLatin1(c.held).toDouble());
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        } else {
            EXPECT_LE(held, 100.0);
            EXPECT_GE(held, 0.0);
            EXPECT_EQ(box->CurrentValue(), value(c.box));
        }
    }
    // A step of the arrows is written at once.
    auto* sizeX = Find<OptionalDecimalBox>(QStringLiteral("GridSizeX"));
    sizeX->setFocus();
    QTest::keyClick(sizeX, Qt::Key_Up);
    EXPECT_EQ(value("GridSizeX").ToPlainString(), QStringLiteral("0.75"));
    EXPECT_EQ(sizeX->text(), QStringLiteral("0.75 mm"));
    QTest::keyClick(sizeX, Qt::Key_Down);
    vm().ViewOptions().SetShowGrid(false);
    Pump();
    EXPECT_FALSE(sizeX->isEnabled());
    EXPECT_EQ(sizeX->text(), QStringLiteral("0.25 mm"));
}

// The Data tab's refresh of the offline copy is enabled once the label keeps a copy, and its
// tip says what it refreshes.
TEST_F(MainViewRibbon, RefreshCopyFollowsTheLabelsOfflineCopy)
{
    Show();
    auto* refresh = Find<QToolButton>(QStringLiteral("CmdRefreshDataCopy"), Frame().Page(3));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());
    TarelBarcode::Core::LabelDocument label = SampleLabel();
    TarelBarcode::Core::DataSourceBinding binding;
    binding.Provider = TarelBarcode::Core::DataProviderKind::Csv;
    TarelBarcode::Core::DataSnapshot copy;
    copy.Columns = QStringList{QStringLiteral("Codigo")};
    copy.Rows = {QStringList{QStringLiteral("A1")}};
    binding.Snapshot = copy;
    label.DataSource = std::move(binding);
    vm().Controller().SetDocument(std::move(label));
    Pump();
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(refresh->toolTip(), vm().DataSource().DataCopyTip());
}

// What is typed into the zoom box goes to the view model, which shows back the zoom it took; a
// text that is no zoom leaves the zoom and shows it again.
TEST_F(MainViewRibbon, TheZoomBoxPassesTypedTextAndShowsTheZoomTaken)
{
    struct Case {
        const char* typed;
        double zoom;
        const char* shown;
    };
    const Case cases[] = {
        {"150", 1.5, "150%"},  {"75 %", 0.75, "75%"}, {"12.5", 0.25, "25%"},  // held at the smallest zoom
        {"abc", 0.25, "25%"},  {"", 0.25, "25%"},  // no zoom: unchanged
        {"900%", 8.0, "800%"}, {"1,5", 8.0, "800%"},  // held at the largest; a comma is no decimal point
    };
    vm().Controller().SetDocument(SampleLabel());
    ASSERT_TRUE(ShowActive());
    vm().SetRibbonIndex(2);
    vm().ViewOptions().SetZoom(1.0);
    Pump();
    auto* entry = Find<QComboBox>(QStringLiteral("ZoomEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(entry->count(), vm().ViewOptions().ZoomPresets().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        entry->lineEdit()->setFocus();
        entry->lineEdit()->selectAll();
        QTest::keyClicks(entry->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(entry->lineEdit(), Qt::Key_Return);
        Pump();
        EXPECT_DOUBLE_EQ(vm().ViewOptions().Zoom(), c.zoom);
        EXPECT_EQ(entry->currentText(), QString::fromLatin1(c.shown));
    }
    // Picking a preset from the list works the same way.
    entry->showPopup();
    Pump();
    QAbstractItemView* list = entry->view();
    list->setCurrentIndex(list->model()->index(vm().ViewOptions().ZoomPresets().indexOf(QStringLiteral("200%")), 0));
    QTest::keyClick(list, Qt::Key_Return);
    Pump();
    EXPECT_DOUBLE_EQ(vm().ViewOptions().Zoom(), 2.0);
    EXPECT_EQ(entry->currentText(), QStringLiteral("200%"));
    // A zoom changed elsewhere shows in the box.
    vm().ViewOptions().SetZoom(0.5);
    Pump();
    EXPECT_EQ(entry->currentText(), QStringLiteral("50%"));
}

// The About button of the File and Help tabs opens the about box: a window over the desktop
// host, a frame on the dialog layer of the single view.
TEST(MainViewAbout, TheAboutButtonsOpenTheAboutBoxInBothHosts)
{
    ViewsApp();
    using namespace TarelBarcode::UI;
    QTemporaryDir home;
    for (int tab : {0, 4}) {
        SCOPED_TRACE(tab);
        Services::AppSettings settings;
        const TarelBarcode::Rendering::PrintedMeasure measure;
        ViewModels::MainViewModelServices parts;
        parts.SettingsPath = home.filePath(QStringLiteral("settings.json"));
        parts.IsTablet = false;
        Views::MainWindow window(std::make_unique<Views::ScreenRouter>(settings, measure, std::move(parts)));
        window.show();
        QApplication::processEvents();
        auto* about = TarelBarcode::Testing::Child<Views::Ribbon>(window, QStringLiteral("RibbonFrame"))
                          ->Page(tab)
                          ->findChild<QToolButton*>(QStringLiteral("CmdAbout"));
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(about->isEnabled());
        about->click();
        QApplication::processEvents();
        auto* box = window.findChild<Views::AboutWindow*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        box->close();
        QApplication::processEvents();
    }
    Services::AppSettings settings;
    const TarelBarcode::Rendering::PrintedMeasure measure;
    ViewModels::MainViewModelServices parts;
    parts.SettingsPath = home.filePath(QStringLiteral("settings.json"));
    parts.IsTablet = false;
    Views::SingleViewWindow single(std::make_unique<Views::ScreenRouter>(settings, measure, std::move(parts)), false);
    single.show();
    QApplication::processEvents();
    auto* about = TarelBarcode::Testing::Child<Views::Ribbon>(single, QStringLiteral("RibbonFrame"))
                      ->Page(4)
                      ->findChild<QToolButton*>(QStringLiteral("CmdAbout"));
    ASSERT_NE(about, nullptr);
    about->click();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    auto* shown = single.View()->Layer()->findChild<Views::AboutView*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(single.findChild<Views::AboutWindow*>(), nullptr);
    // Closed before the window goes, so the waiting box ends.
    single.View()->Layer()->HandleBack();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

}  // namespace
