#include "MainViewFixture.h"

#include "core/model/TlabSerializer.h"
#include "support/ScriptedDialogs.h"
#include "support/Widgets.h"
#include "ui/controls/DesignSurface.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/mainview/Backstage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using TarelBarcode::Printing::PrintHistoryEntry;
using TarelBarcode::Printing::PrintOutcome;
using TarelBarcode::Testing::ScriptedDialogs;
using TarelBarcode::UI::Styles::HasStyleClass;
using TarelBarcode::UI::ViewModels::AsyncCommand;
using TarelBarcode::UI::ViewModels::MainViewModel;
using TarelBarcode::UI::ViewModels::SaveChoice;
using TarelBarcode::UI::Views::BackstageView;

class MainViewBackstage : public MainViewFixture {
protected:
    BackstageView& Backstage()
    {
        return *TarelBarcode::Testing::Child<BackstageView>(*view, QStringLiteral("Backstage"));
    }
    QStackedWidget& Pages()
    {
        return *TarelBarcode::Testing::Child<QStackedWidget>(Backstage(), QStringLiteral("BackstagePages"));
    }
    // The menu entries that carry the highlight while their page is shown.
    QStringList Highlighted()
    {
        QStringList names;
        for (auto* button : Backstage().findChildren<QPushButton*>())
            if (HasStyleClass(button, QStringLiteral("active"))) names << button->objectName();
        return names;
    }
};

// The page shown and the highlighted menu entry follow the view model's page, whether the page
// was chosen in the menu or by a command; action entries are never highlighted.
TEST_F(MainViewBackstage, ThePageAndTheHighlightFollowTheBackstagePage)
{
    struct Case {
        const char* name;
        std::function<void(BackstageView&, MainViewModel&)> choose;
        BackstageView::Page page;
        const char* entry;
    };
    auto click = [](const char* entry) {
        return [entry](BackstageView& backstage, MainViewModel&) {
            auto* button = qobject_cast<QPushButton*>(
                TarelBarcode::Testing::Child<QWidget>(backstage, QStringLiteral("Menu") + QString::fromLatin1(entry)));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const Case cases[] = {
        {"the File tab, chosen by the user", nullptr, BackstageView::Home, "MenuHome"},
        {"the Options entry", click("Options"), BackstageView::Options, "MenuOptions"},
        {"the History entry", click("History"), BackstageView::History, "MenuHistory"},
        {"the Home entry", click("Home"), BackstageView::Home, "MenuHome"},
        {"the print page from its command", [](BackstageView&, MainViewModel& m) { m.SetBackstagePage(2); },
         BackstageView::Print, "MenuPrint"},
        {"closing and opening again",
         [](BackstageView&, MainViewModel& m) {
             m.CloseBackstage();
             m.SetRibbonIndex(0);
         },
         BackstageView::Home, "MenuHome"},
    };
    Show();
    EXPECT_FALSE(Backstage().isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.choose) {
            c.choose(Backstage(), vm());
        } else {
            QTabBar* bar = TarelBarcode::Testing::Child<QTabWidget>(*view, QStringLiteral("Ribbon"))->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        }
        Pump();
        EXPECT_EQ(vm().RibbonIndex(), 0);
        EXPECT_TRUE(Backstage().isVisible());
        EXPECT_EQ(Pages().currentIndex(), c.page);
        EXPECT_TRUE(Pages().widget(c.page)->isVisible());
        EXPECT_EQ(Highlighted(), QStringList{QString::fromLatin1(c.entry)});
    }
    // The backstage lies over the whole view, ribbon and status bar included.
    EXPECT_EQ(Backstage().geometry(), view->rect());
    // The back button returns to Home, not to the tab chosen before File.
    vm().SetRibbonIndex(3);
    vm().SetRibbonIndex(0);
    Pump();
    QTest::mouseClick(qobject_cast<QPushButton*>(Backstage().findChild<QWidget*>(QStringLiteral("MenuBack"))),
                      Qt::LeftButton);
    Pump();
    EXPECT_FALSE(Backstage().isVisible());
    EXPECT_EQ(vm().RibbonIndex(), 1);
    EXPECT_EQ(TarelBarcode::Testing::Child<QTabWidget>(*view, QStringLiteral("Ribbon"))->currentIndex(), 1);
}

// Without recent files the hint shows; each recent file is a row with its name, its folder
// (shortened to fit) and the path as tip, and a click on the row opens that file.
TEST_F(MainViewBackstage, RecentRowsShowTheirFileAndOpenIt)
{
    Show();
    vm().SetRibbonIndex(0);
    Pump();
    auto* none = Find<QLabel>(QStringLiteral("BackstageNoRecent"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_TRUE(Backstage().findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^Recent:"))).isEmpty());

    QTemporaryDir dir;
    const QString deep =
        dir.filePath(QStringLiteral("almacen-central/etiquetas-de-envio-para-clientes-del-norte/2026"));
    QDir().mkpath(deep);
    auto label = SampleLabel();
    label.Name = QStringLiteral("Pedido");
    const QString pedido = deep + QStringLiteral("/Pedido.tlab");
    const QString caja = dir.filePath(QStringLiteral("Caja.tlab"));
    for (const QString& path : {pedido, caja}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TarelBarcode::Core::TlabSerializer::Serialize(label));
    }
    model.settingsStore.RecentFiles = {pedido, dir.filePath(QStringLiteral("gone.tlab")), caja};
    vm().CloseBackstage();
    vm().SetRibbonIndex(0);  // opening the backstage reads the list again
    Pump();
    EXPECT_FALSE(none->isVisible());
    struct Case {
        QString path;
        QString name;
        QString folder;
    };
    const Case cases[] = {{pedido, QStringLiteral("Pedido"), deep}, {caja, QStringLiteral("Caja"), dir.path()}};
    const auto rows = Backstage().findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^Recent:")));
    ASSERT_EQ(rows.size(), 2);  // the missing file is left out
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto* row = Backstage().findChild<QPushButton*>(QStringLiteral("Recent:") + c.path);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(row->toolTip(), c.path);
        QStringList texts;
        for (auto* l : row->findChildren<QLabel*>()) texts << l->text();
        EXPECT_TRUE(texts.contains(c.name)) << texts.join(QLatin1Char('|')).toStdString();
        auto* folder = row->findChild<QLabel*>(QStringLiteral("RecentFolder"));
        ASSERT_NE(folder, nullptr);
        EXPECT_LE(folder->fontMetrics().horizontalAdvance(folder->text()), 280);
        if (folder->fontMetrics().horizontalAdvance(c.folder) > 280)
            EXPECT_TRUE(folder->text().endsWith(QChar(0x2026))) << folder->text().toStdString();
        else
            EXPECT_EQ(folder->text(), c.folder);
    }

    ScriptedDialogs dialogs;
    vm().SetDialogs(&dialogs);
    QTest::mouseClick(Backstage().findChild<QPushButton*>(QStringLiteral("Recent:") + pedido), Qt::LeftButton);
    Pump();
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.Kinds().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(vm().Controller().Document().Name, QStringLiteral("Pedido"));
    EXPECT_FALSE(vm().IsBackstageOpen());
    vm().SetDialogs(nullptr);
}

// Escape closes the backstage and selects Home wherever the focus is, unless the focused control
// uses the key itself; on the print page it also finishes that page.
TEST_F(MainViewBackstage, EscapeClosesTheBackstageFromWhereverTheFocusIs)
{
    struct Case {
        const char* name;
        int page;
        std::function<QWidget*(BackstageView&)> focus;  // none: where it was when the backstage opened
    };
    const Case cases[] = {
        {"focus left on the design surface", 0, nullptr},
        {"the back button", 0, [](BackstageView& b) { return b.findChild<QWidget*>("MenuBack"); }},
        {"a menu entry", 0,
         [](BackstageView& b) { return TarelBarcode::Testing::Child<QWidget>(b, QStringLiteral("MenuOpen")); }},
        {"the skin list of the options", 1,
         [](BackstageView& b) { return static_cast<QWidget*>(b.findChild<QComboBox*>("OptSkin")); }},
        {"the history search box", 3,
         [](BackstageView& b) { return static_cast<QWidget*>(b.findChild<QLineEdit*>("HistorySearch")); }},
        {"the print page", 2, nullptr},
    };
    ASSERT_TRUE(ShowActive());
    auto& v = *view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm().SetRibbonIndex(2);
        v.Surface()->setFocus();
        Pump();
        OpenBackstage(c.page);
        ASSERT_TRUE(Backstage().isVisible());
        if (c.focus) {
            QWidget* target = c.focus(Backstage());
            ASSERT_NE(target, nullptr);
            target->setFocus();
            Pump();
        }
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Escape);
        Pump();
        EXPECT_FALSE(vm().IsBackstageOpen());
        EXPECT_EQ(vm().RibbonIndex(), 1);
        EXPECT_FALSE(Backstage().isVisible());
        // The keys go back to the label.
        EXPECT_EQ(QApplication::focusWidget(), v.Surface());
    }
    // An open list of the options takes Escape for itself: only the list closes.
    OpenBackstage(1);
    auto* skins = Backstage().findChild<QComboBox*>(QStringLiteral("OptSkin"));
    skins->setFocus();
    skins->showPopup();
    Pump();
    ASSERT_TRUE(skins->view()->isVisible());
    QTest::keyClick(skins->view(), Qt::Key_Escape);
    Pump();
    EXPECT_TRUE(vm().IsBackstageOpen());
    vm().CloseBackstage();
}

// A history row's badge has a colour for each way a job ends (green for one that went well,
// yellow when it has notes); details show in a second line only when there are some; an empty
// history says so; a six-digit count stays whole beside its badge.
TEST_F(MainViewBackstage, HistoryRowsShowTheirOutcomeInTheBadgeColour)
{
    const PrintHistoryEntry fine = CompletedJob();
    PrintHistoryEntry stopped = fine;
    stopped.Label = QStringLiteral("Lote 42");
    stopped.Outcome = PrintOutcome::NoAnswer;
    stopped.Printed = 3;
    PrintHistoryEntry noted = fine;
    noted.Label = QStringLiteral("Caja");
    noted.Notes = QStringLiteral("Paper low");
    auto ended = [&fine](PrintOutcome outcome, int32_t printed, int32_t requested) {
        PrintHistoryEntry entry = fine;
        entry.Outcome = outcome;
        entry.Printed = printed;
        entry.Requested = requested;
        return entry;
    };
    struct Case {
        const char* name;
        PrintHistoryEntry entry;
        QColor badge;
        bool details;
    };
    const Case cases[] = {
        {"completed", fine, QColor(0xDC, 0xFC, 0xE7), false},
        {"no answer", stopped, QColor(0xFF, 0xED, 0xD5), false},
        {"completed with notes", noted, QColor(0xFE, 0xF3, 0xC7), true},
        {"failed", ended(PrintOutcome::Failed, 96000, 100000), QColor(0xFE, 0xE2, 0xE2), false},
        {"cancelled", ended(PrintOutcome::Cancelled, 99999, 100000), QColor(0xE2, 0xE8, 0xF0), false},
        {"count not finished", ended(PrintOutcome::Interrupted, 5, 6), QColor(0xED, 0xE9, 0xFE), false},
    };
    Show();
    OpenBackstage(3);
    auto* empty = Find<QLabel>(QStringLiteral("HistoryEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(Backstage().findChildren<QFrame*>(QStringLiteral("HistoryRow")).isEmpty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.history = {c.entry};
        vm().SetBackstagePage(0);
        vm().SetBackstagePage(3);  // the page loads the history each time it is shown
        Pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows shown before
        EXPECT_FALSE(empty->isVisible());
        const auto rows = Backstage().findChildren<QFrame*>(QStringLiteral("HistoryRow"));
        ASSERT_EQ(rows.size(), 1);
        auto* badge = rows[0]->findChild<QLabel*>(QStringLiteral("HistoryBadge"));
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->isVisible());
        // Above the text, inside the padding, away from the rounded ends.
        const QImage picture = badge->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, 1), c.badge);
        EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("HistoryDetails")) != nullptr, c.details);
        auto* count = rows[0]->findChild<QLabel*>(QStringLiteral("HistoryCount"));
        ASSERT_NE(count, nullptr);
        EXPECT_TRUE(TarelBarcode::Testing::CutTexts(*rows[0]).isEmpty())
            << TarelBarcode::Testing::CutTexts(*rows[0]).join(QLatin1Char('\n')).toStdString();
        EXPECT_LE(count->mapTo(rows[0], QPoint(count->fontMetrics().horizontalAdvance(count->text()), 0)).x(),
                  badge->mapTo(rows[0], QPoint(0, 0)).x())
            << count->text().toStdString() << " runs under the badge";
    }
}

// The backstage built alone over the main view model, its dialogs scripted; the label has an
// unsaved change, so the file commands ask first.
class BackstageAlone : public MainViewFixture {
protected:
    void SetUp() override
    {
        MainViewFixture::SetUp();
        vm().SetDialogs(&dialogs);
        vm().Controller().Document().Setup.Width = 1234;
        vm().Controller().Commit();
        backstage = std::make_unique<BackstageView>(vm());
        backstage->resize(1280, 760);
        backstage->show();
        vm().SetRibbonIndex(0);
        Pump();
    }
    void TearDown() override
    {
        backstage.reset();
        vm().SetDialogs(nullptr);
        MainViewFixture::TearDown();
    }
    QPushButton* Button(const char* name)
    {
        return TarelBarcode::Testing::Child<QPushButton>(*backstage, QString::fromLatin1(name));
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<BackstageView> backstage;
};

// Print and store lead to the print page inside the backstage; every other entry closes it before
// its command asks anything.
TEST_F(BackstageAlone, EntriesOtherThanPrintAndStoreCloseTheBackstageFirst)
{
    auto gate = ScriptedDialogs::NewGate();
    dialogs.Then("AskSaveChanges", SaveChoice::Cancel, gate);
    QTest::mouseClick(Button("MenuOpen"), Qt::LeftButton);
    Pump();
    EXPECT_EQ(dialogs.Kinds(), QStringList{"AskSaveChanges"});
    EXPECT_EQ(vm().RibbonIndex(), 1) << "closed while the question is open";
    gate->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm().OpenCommand()->CanExecute(); }, 2000));

    for (const char* name : {"MenuPrint", "MenuStore"}) {
        SCOPED_TRACE(name);
        vm().SetRibbonIndex(0);
        Pump();
        QTest::mouseClick(Button(name), Qt::LeftButton);
        Pump();
        EXPECT_TRUE(vm().IsBackstageOpen());
        EXPECT_TRUE(vm().IsBackstagePrint());
    }

    int exits = 0, abouts = 0;
    QObject::connect(&vm(), &MainViewModel::ExitRequested, [&] { ++exits; });
    QObject::connect(&vm(), &MainViewModel::AboutWindowRequested, [&] { ++abouts; });
    for (const char* name : {"MenuExit", "MenuAbout"}) {
        vm().SetRibbonIndex(0);
        Pump();
        QTest::mouseClick(Button(name), Qt::LeftButton);
        Pump();
        EXPECT_FALSE(vm().IsBackstageOpen()) << name;
    }
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(abouts, 1);
}

// An entry is its command's button: while the command cannot run (here: its question, asked
// from the ribbon or a key, is still open) the entry is off and a click starts nothing more.
TEST_F(BackstageAlone, AnEntryIsOffWhileItsCommandCannotRun)
{
    struct Case {
        const char* button;
        std::function<AsyncCommand*(MainViewModel&)> command;
        const char* asks;
    };
    auto open = [](MainViewModel& m) { return m.OpenCommand(); };
    auto fresh = [](MainViewModel& m) { return m.NewCommand(); };
    auto printers = [](MainViewModel& m) { return m.Printing().ManagePrintersCommand(); };
    const Case cases[] = {
        {"MenuOpen", open, "AskSaveChanges"},         {"TileOpen", open, "AskSaveChanges"},
        {"MenuNew", fresh, "AskSaveChanges"},         {"TileNew", fresh, "AskSaveChanges"},
        {"MenuPrinters", printers, "ManagePrinters"}, {"BackstagePrinters", printers, "ManagePrinters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        dialogs.calls.clear();
        QPushButton* entry = Button(c.button);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEnabled());
        auto gate = ScriptedDialogs::NewGate();
        dialogs.Then(c.asks, {}, gate);
        AsyncCommand* command = c.command(vm());
        command->Execute();
        Pump();
        EXPECT_FALSE(entry->isEnabled());
        QTest::mouseClick(entry, Qt::LeftButton);
        Pump();
        EXPECT_EQ(dialogs.Kinds(), QStringList{QString::fromLatin1(c.asks)});
        EXPECT_TRUE(vm().IsBackstageOpen());
        gate->finish();
        EXPECT_TRUE(QTest::qWaitFor([&] { return entry->isEnabled(); }, 2000));
    }
}

// The printers card names only the links this build prints over: Bluetooth is refused here, so
// neither language offers it.
TEST_F(BackstageAlone, ThePrintersCardPromisesNoBluetooth)
{
    for (const auto language :
         {TarelBarcode::UI::Localization::AppLanguage::Spanish, TarelBarcode::UI::Localization::AppLanguage::English}) {
        TarelBarcode::UI::Localization::Texts::Current().Use(language);
        Pump();
        QWidget* card = Button("BackstagePrinters")->parentWidget();
        QStringList texts;
        for (auto* label : card->findChildren<QLabel*>()) texts << label->text();
        ASSERT_FALSE(texts.join(QString()).isEmpty());
        EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("Bluetooth"), Qt::CaseInsensitive))
            << texts.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
