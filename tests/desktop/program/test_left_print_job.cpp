// The whole program in this process, in each host on an X server: a job whose page is left while
// a printer that never answers is asked for its state stays in the status bar with its cancel,
// Ctrl+P comes back to it, and a cancel from the status bar sends nothing. One that fails there
// keeps its end whole in the status bar and in the backstage.
#include "ProgramHome.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "desktop/ProgramHooks.h"
#include "printing/PrintHistory.h"
#include "support/LoopbackPrinter.h"
#include "support/PictureChecks.h"
#include "support/TestPaths.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/CrashGuard.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/print/SentJob.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/Startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace TarelBarcode;

class LeftPrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Testing::HasXServer()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(home_.isValid());
        Testing::UseProgramHome(home_);
        path_ = home_.filePath(QStringLiteral("Envio.tlab"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Core::LabelDocument label;
        label.Name = QStringLiteral("Envio");
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000,
                                                               QStringLiteral("Titulo"), QStringLiteral("Hola")));
        file.write(Core::TlabSerializer::Serialize(label));
    }

    // Drives the left job, or the one that fails.
    void Run(bool singleView, bool failing = false)
    {
        qputenv("TAREL_SINGLEVIEW", singleView ? "1" : "0");
        static int argc = 1;
        static char name[] = "tarel-dorivur";
        static char* argv[] = {name, nullptr};
        // One application a process, whichever test made it.
        static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
            ? qobject_cast<QApplication*>(QCoreApplication::instance())
            : new UI::Services::GuardedApplication<QApplication>(argc, argv);
        Desktop::PrepareApplication();
        QTimer::singleShot(0, app, [this, singleView, failing] {
            if (failing)
                DriveFailed(singleView);
            else
                Drive(singleView);
            QCoreApplication::exit(0);
        });
        UI::Views::RunApplication(*app, {QString::fromLatin1(name), path_}, Desktop::ProgramHooks());
    }

    // The status bar's strip of the window's job, when it shows.
    QFrame* Strip() const
    {
        for (QFrame* frame : view_->findChildren<QFrame*>(QStringLiteral("LiveJob")))
            if (frame->isVisible()) return frame;
        return nullptr;
    }

    // The host's window once it shows and is active, the label open in it.
    QWidget* ShownWindow(bool singleView)
    {
        QWidget* window = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (!w->isVisible()) continue;
                    if (auto* main = qobject_cast<UI::Views::MainWindow*>(w)) window = main, view_ = main->View();
                    if (auto* one = qobject_cast<UI::Views::SingleViewWindow*>(w)) window = one, view_ = one->View();
                }
                return window != nullptr;
            },
            10000);
        if (!shown || !window) {
            ADD_FAILURE() << "the host's window never showed";
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 3000)) {
            ADD_FAILURE() << "the host's window never became active";
            return nullptr;
        }
        // Either host opens the label its command line names.
        if (!QTest::qWaitFor([&] { return !view_->ViewModel().Controller().Document().Objects.empty(); }, 5000)) {
            ADD_FAILURE() << "the label never opened";
            return nullptr;
        }
        return window;
    }

    // Ctrl+P, 200 labels, Print twice (the first confirms the size): `page` is the page that sent the job.
    void SendFromPrintPage(QWidget* window, UI::ViewModels::PrintingViewModel& printing,
                           UI::ViewModels::PrintViewModel*& page)
    {
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 5000));
        page = printing.PrintPage();
        page->Settings().SetQuantity(Core::Decimal(200));
        // The page's parts are built once it shows.
        QPushButton* print = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                print = view_->findChild<QPushButton*>(QStringLiteral("PrintButton"));
                return print && print->isVisible() && print->isEnabled();
            },
            10000));
        print->click();  // the size is confirmed
        ASSERT_TRUE(QTest::qWaitFor([&] { return print->isEnabled(); }, 5000));
        print->click();
    }

    void Drive(bool singleView)
    {
        QWidget* window = ShownWindow(singleView);
        ASSERT_NE(window, nullptr);
        UI::ViewModels::MainViewModel& vm = view_->ViewModel();
        UI::ViewModels::PrintingViewModel& printing = vm.Printing();
        // A printer that takes the status query and never answers it.
        Testing::LoopbackPrinter silent;
        printing.PrinterStore().Replace({Testing::LoopbackProfile("Bodega", silent.Port(), "zpl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));

        UI::ViewModels::PrintViewModel* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(SendFromPrintPage(window, printing, page));
        QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
        ASSERT_TRUE(job);
        EXPECT_EQ(job->Stage(), UI::ViewModels::JobStage::Checking);

        vm.CloseBackstage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Strip() != nullptr; }, 1500))
            << "no strip while the printer is checked";
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 5000));
        EXPECT_EQ(printing.PrintPage()->Send().Job(), job) << "Ctrl+P opened a page without the job";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                auto* panel = view_->findChild<QWidget*>(QStringLiteral("PrintProgress"));
                return panel && panel->isVisible();
            },
            5000))
            << "the page shows no panel of its job";
        vm.CloseBackstage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Strip() != nullptr; }, 1500));

        auto* cancel = Strip()->findChild<QPushButton*>(QStringLiteral("LiveJobCancel"));
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(cancel->isEnabled());
        cancel->click();
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->HasEnded());
        // Past the check's time-out nothing goes either.
        QTest::qWait(4000);
        EXPECT_EQ(silent.Connections(), 1) << "only the status query reached the printer";
        const auto history = Printing::PrintHistory::Load();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, Printing::PrintOutcome::Cancelled);
        EXPECT_EQ(history[0].Printed, 0);
        ASSERT_NE(Strip(), nullptr) << "the end left the status bar";
        auto* header = Strip()->findChild<QLabel*>(QStringLiteral("LiveJobHeader"));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text(), UI::Localization::Texts::Current()[QStringLiteral("PrintLiveCancelledHeader")]);
        auto* close = Strip()->findChild<QPushButton*>(QStringLiteral("LiveJobClose"));
        ASSERT_NE(close, nullptr);
        close->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Strip() == nullptr; }, 1500));
    }

    // The strip of the window's job inside the named place, when it shows there.
    QFrame* StripIn(const QString& place) const
    {
        auto* where = view_->findChild<QWidget*>(place);
        if (!where) return nullptr;
        for (QFrame* frame : where->findChildren<QFrame*>(QStringLiteral("LiveJob")))
            if (frame->isVisible()) return frame;
        return nullptr;
    }

    // Every part of the strip lies whole inside its place: each text has the room its lines need
    // and the width of a line holds more than a word.
    static void ExpectWhole(QFrame* strip, QWidget* place, const char* name)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(place->rect().contains(QRect(strip->mapTo(place, QPoint(0, 0)), strip->size())))
            << "the strip leaves its place";
        const QStringList faults = Testing::ClippedWidgets(*strip) + Testing::CutTexts(*strip);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_GE(strip->height(),
                  strip->hasHeightForWidth() ? strip->heightForWidth(strip->width()) : strip->sizeHint().height());
        for (QLabel* label : strip->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->wordWrap()) continue;
            const int line = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_GE(label->width(), std::min(line, 150)) << label->objectName().toStdString() << " squeezed";
        }
    }

    void Keep(QWidget* shot, const QString& name, bool singleView) const
    {
        const QString folder = Testing::ArtefactsFolder() + QStringLiteral("/program");
        QDir().mkpath(folder);
        shot->grab().save(folder + (singleView ? "/single-" : "/desktop-") + name + QStringLiteral(".png"));
    }

    // A job that fails while its page is left: its end keeps its figure and words whole in the
    // status bar and, once Ctrl+P opens a fresh page, in the backstage's column.
    void DriveFailed(bool singleView)
    {
        QWidget* window = ShownWindow(singleView);
        ASSERT_NE(window, nullptr);
        UI::ViewModels::MainViewModel& vm = view_->ViewModel();
        UI::ViewModels::PrintingViewModel& printing = vm.Printing();
        // Takes what its system gave it, then resets: the job fails with an "at most" count.
        Testing::LoopbackPrinter::Options options;
        options.resetAtOnce = true;
        Testing::LoopbackPrinter resetting(options);
        printing.PrinterStore().Replace({Testing::LoopbackProfile("Bodega", resetting.Port(), "tspl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));

        UI::ViewModels::PrintViewModel* page = nullptr;
        ASSERT_NO_FATAL_FAILURE(SendFromPrintPage(window, printing, page));
        QPointer<UI::ViewModels::SentJob> job = page->Send().Job();
        ASSERT_TRUE(job);
        vm.CloseBackstage();
        ASSERT_TRUE(QTest::qWaitFor([&] { return job && job->HasEnded(); }, 20000)) << "the job never ended";
        ASSERT_EQ(job->Progress().Phase(), UI::ViewModels::PrintPhase::Failed);
        ASSERT_FALSE(job->Progress().CountNote().isEmpty()) << "no caveat to show";

        auto* bar = view_->findChild<QWidget*>(QStringLiteral("StatusBar"));
        ASSERT_NE(bar, nullptr);
        QFrame* strip = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (strip = StripIn(QStringLiteral("StatusBar"))) != nullptr; }, 1500));
        QTest::qWait(200);  // the layouts settle
        ExpectWhole(strip, bar, "status bar");
        auto* line = bar->findChild<QWidget*>(QStringLiteral("StatusLine"));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->height(), line->minimumHeight()) << "the bar's line keeps its height";
        EXPECT_GE(line->mapTo(bar, QPoint(0, 0)).y(), strip->mapTo(bar, QPoint(0, strip->height())).y())
            << "the strip has a row of its own";
        // The bar lies whole in the window, with room for both.
        EXPECT_EQ(bar->mapTo(window, QPoint(0, bar->height())).y(),
                  view_->mapTo(window, QPoint(0, view_->height())).y());
        EXPECT_EQ(strip->findChild<QLabel*>(QStringLiteral("LiveJobNote"))->text(), job->Progress().CountNote());
        Keep(window, QStringLiteral("failed-job-status-bar"), singleView);

        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 5000));
        EXPECT_EQ(printing.PrintPage()->Send().Job(), nullptr) << "an ended job gives a fresh page";
        auto* menu = view_->findChild<QWidget*>(QStringLiteral("BackstageMenu"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (strip = StripIn(QStringLiteral("BackstageMenu"))) != nullptr; }, 1500));
        QTest::qWait(200);
        ExpectWhole(strip, menu, "backstage");
        // Below the menu's entries, across the column.
        auto* entries = menu->findChild<QScrollArea*>();
        ASSERT_NE(entries, nullptr);
        EXPECT_GE(strip->mapTo(menu, QPoint(0, 0)).y(), entries->mapTo(menu, QPoint(0, entries->height())).y());
        EXPECT_EQ(strip->width(), menu->width());
        Keep(window, QStringLiteral("failed-job-backstage"), singleView);

        strip->findChild<QPushButton*>(QStringLiteral("LiveJobClose"))->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return StripIn(QStringLiteral("BackstageMenu")) == nullptr; }, 1500));
        vm.CloseBackstage();
        EXPECT_TRUE(QTest::qWaitFor([&] { return StripIn(QStringLiteral("StatusBar")) == nullptr; }, 1500));
    }

    QTemporaryDir home_;
    QString path_;
    UI::Views::MainView* view_ = nullptr;
};

TEST_F(LeftPrintJob, DesktopHost)
{
    Run(false);
}

TEST_F(LeftPrintJob, SingleViewHost)
{
    Run(true);
}

TEST_F(LeftPrintJob, FailedJobDesktopHost)
{
    Run(false, true);
}

TEST_F(LeftPrintJob, FailedJobSingleViewHost)
{
    Run(true, true);
}

}  // namespace
