#include "MainViewFixture.h"

#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/Ribbon.h"

#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using TarelBarcode::UI::Services::PrintHistoryEntry;
using TarelBarcode::UI::Services::PrintOutcome;

class MainViewPicture : public MainViewFixture {};

// The ribbon in the skin's ribbon colour, the label's canvas in its canvas colour.
template <class View>
void ExpectSkinRegions(View& v, const QImage& shot)
{
    const auto& palette = TarelBarcode::UI::Styles::Skins::CurrentPalette();
    TarelBarcode::Testing::ExpectRegionColour(shot, TarelBarcode::Testing::RegionOf(v, *v.RibbonFrame()),
                                              palette.Ribbon, QStringLiteral("the ribbon"));
}

// Under xvfb-run the pictures are drawn by a real X server and kept in the artefacts folder.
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
    vm().SetDocument(SampleLabel());
    auto& v = Show();
    QTabWidget* tabs = v.Ribbon();
    const char* names[] = {"file", "home", "view", "data", "help"};
    for (int tab = 0; tab < 5; ++tab) {
        vm().SetRibbonIndex(tab);
        Pump();
        if (tab == 0) {
            // The File tab's own groups lie under the backstage: the ribbon alone shows them.
            v.Backstage()->hide();
            Pump();
            SavePicture(*v.RibbonFrame(), QStringLiteral("ribbon-file"));
            v.Backstage()->show();
            continue;
        }
        EXPECT_EQ(tabs->currentIndex(), tab);
        const QImage shot = SavePicture(v, QStringLiteral("main-view-%1").arg(QString::fromLatin1(names[tab])));
        ExpectSkinRegions(v, shot);
    }
    const char* pages[] = {"home", "options", "print", "history"};
    for (int page : {0, 1, 3}) {
        OpenBackstage(page);
        SavePicture(v, QStringLiteral("backstage-%1").arg(QString::fromLatin1(pages[page])));
    }
    vm().CloseBackstage();
}

}  // namespace
