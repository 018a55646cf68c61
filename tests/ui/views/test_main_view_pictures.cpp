#include "MainViewFixture.h"

#include "ui/views/Backstage.h"
#include "ui/views/Ribbon.h"

#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using TarelBarcode::UI::Services::PrintHistoryEntry;
using TarelBarcode::UI::Services::PrintOutcome;

class MainViewPicture : public MainViewFixture {};

// Under xvfb-run the pictures are drawn by a real X server and kept in the artefacts folder.
TEST_F(MainViewPicture, EachRibbonTabAndTheBackstagePages)
{
    const QByteArray dir = qgetenv("TAREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "pictures are taken by the run under xvfb-run";
    QDir().mkpath(QString::fromLocal8Bit(dir));
    auto save = [&](const QImage& shot, const QString& name) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name)) << name.toStdString();
    };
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
            save(v.RibbonFrame()->grab().toImage(), QStringLiteral("ribbon-file.png"));
            v.Backstage()->show();
            continue;
        }
        EXPECT_EQ(tabs->currentIndex(), tab);
        save(v.grab().toImage(), QStringLiteral("main-view-%1.png").arg(QString::fromLatin1(names[tab])));
    }
    const char* pages[] = {"home", "options", "print", "history"};
    for (int page : {0, 1, 3}) {
        OpenBackstage(page);
        save(v.grab().toImage(), QStringLiteral("backstage-%1.png").arg(QString::fromLatin1(pages[page])));
    }
    vm().CloseBackstage();
}

}  // namespace
