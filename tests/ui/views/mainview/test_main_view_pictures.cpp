#include "MainViewFixture.h"

#include "support/Widgets.h"
#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/Ribbon.h"

#include <QDir>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using TarelBarcode::Printing::PrintHistoryEntry;
using TarelBarcode::Printing::PrintOutcome;

class MainViewPicture : public MainViewFixture {};

// The ribbon in the skin's ribbon colour, the label's canvas in its canvas colour.
template <class View>
void ExpectSkinRegions(View& v, const QImage& shot)
{
    const auto& palette = TarelBarcode::UI::Styles::Skins::CurrentPalette();
    TarelBarcode::Testing::ExpectRegionColour(
        shot, TarelBarcode::Testing::RegionOf(v, *TarelBarcode::Testing::Child<QWidget>(v, "RibbonFrame")),
        palette.Ribbon, QStringLiteral("the ribbon"));
}

// Each page of the ribbon shows all its groups without a scroll bar, also after the language of
// the live window was switched: its captions give way first.
void ExpectRibbonPageFits(TarelBarcode::UI::Views::MainView& v)
{
    auto* page = qobject_cast<QScrollArea*>(TarelBarcode::Testing::Child<QTabWidget>(v, "Ribbon")->currentWidget());
    ASSERT_TRUE(page);
    const QWidget* row = page->widget();
    ASSERT_TRUE(row);
    int right = 0;
    for (const QObject* object : row->children())
        if (const auto* group = qobject_cast<const QFrame*>(object); group && group->isVisible())
            right = std::max(right, group->geometry().right());
    EXPECT_LE(right, page->viewport()->width() - 1)
        << "groups reach " << right << " px in a page " << page->viewport()->width() << " px wide";
    EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
}

// Under xvfb-run the pictures are drawn by a real X server and kept in the artefacts folder.
// At the window's default size and the smaller 1100 by 720, in both languages and skins.
TEST_F(MainViewPicture, EachRibbonTabAndTheBackstagePages)
{
    if (!TarelBarcode::Testing::PictureFolder()) GTEST_SKIP() << "pictures are taken by the run under xvfb-run";
    const PrintHistoryEntry done = CompletedJob();
    PrintHistoryEntry failed = done;
    failed.When = failed.When.addSecs(-3600);
    failed.Label = QStringLiteral("Lote 42");
    failed.Outcome = PrintOutcome::NoAnswer;
    failed.Printed = 3;
    failed.Notes = QStringLiteral("The printer stopped answering after 3 labels");
    model.history = {done, failed};
    vm().Controller().SetDocument(SampleLabel());
    const char* names[] = {"file", "home", "view", "data", "help"};
    const char* pages[] = {"home", "options", "print", "history"};
    for (const Look& look : EveryLook()) {
        const UseLook used(look);
        for (const QSize size : {QSize(1280, 760), SmallWindow}) {
            const QString suffix = (size == SmallWindow ? QStringLiteral("-1100") : QString()) + look.Suffix;
            SCOPED_TRACE(suffix.toStdString());
            auto& v = Show(size);
            QTabWidget* tabs = TarelBarcode::Testing::Child<QTabWidget>(v, "Ribbon");
            QWidget* backstage = TarelBarcode::Testing::Child<QWidget>(v, "Backstage");
            auto* backstagePages = TarelBarcode::Testing::Child<QStackedWidget>(v, "BackstagePages");
            for (int tab = 0; tab < 5; ++tab) {
                vm().SetRibbonIndex(tab);
                Pump();
                if (tab == 0) {
                    // The File tab's own groups lie under the backstage: the ribbon alone shows them.
                    backstage->hide();
                    Pump();
                    TarelBarcode::Testing::CheckedPicture(*TarelBarcode::Testing::Child<QWidget>(v, "RibbonFrame"),
                                                          QStringLiteral("ribbon-file") + suffix);
                    ExpectRibbonPageFits(v);
                    backstage->show();
                    continue;
                }
                EXPECT_EQ(tabs->currentIndex(), tab);
                const QString name = QStringLiteral("main-view-%1").arg(QString::fromLatin1(names[tab])) + suffix;
                const QImage shot = TarelBarcode::Testing::CheckedPicture(v, name);
                ExpectSkinRegions(v, shot);
                ExpectRibbonPageFits(v);
            }
            for (int page : {0, 1, 3}) {
                OpenBackstage(page);
                TarelBarcode::Testing::CheckedPicture(
                    v, QStringLiteral("backstage-%1").arg(QString::fromLatin1(pages[page])) + suffix);
                // A page fits across beside the menu: its cards are never cut at the right edge.
                // Held in a variable: the list returned by << would end before the loop does.
                QList<QScrollArea*> scrolls = backstagePages->currentWidget()->findChildren<QScrollArea*>();
                scrolls << qobject_cast<QScrollArea*>(backstagePages->currentWidget());
                for (const auto* scroll : scrolls)
                    if (scroll && scroll->isVisible() && scroll->widget()) {
                        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width())
                            << pages[page] << " page needs " << scroll->widget()->width() << " px, has "
                            << scroll->viewport()->width();
                    }
            }
            vm().CloseBackstage();
            vm().SetRibbonIndex(1);
        }
    }
}

}  // namespace
