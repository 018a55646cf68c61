// The whole program in this process, in each host on an X server: a job whose page is left while
// a printer that never answers is asked for its state stays in the status bar with its cancel,
// Ctrl+P comes back to it, and a cancel from the status bar sends nothing.
#include "app/localization/Texts.h"
#include "app/services/AppSettingsStore.h"
#include "app/services/CrashGuard.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "desktop/ProgramHooks.h"
#include "printing/PrintHistory.h"
#include "support/LoopbackPrinter.h"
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
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace TarelBarcode;

class LeftPrintJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
            GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(home_.isValid());
        // Settings, logs and the history of this run stay in its own folder.
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        UI::Services::AppSettings settings;
        settings.ShowSplash = false;
        const QString folder = home_.filePath(QStringLiteral("config/TarelBarcode"));
        QDir().mkpath(folder);
        UI::Services::AppSettingsStore::Save(settings, folder + QStringLiteral("/settings.json"));
        path_ = home_.filePath(QStringLiteral("Envio.tlab"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Core::LabelDocument label;
        label.Name = QStringLiteral("Envio");
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000,
                                                               QStringLiteral("Titulo"), QStringLiteral("Hola")));
        file.write(Core::TlabSerializer::Serialize(label));
    }

    void Run(bool singleView)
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
        QTimer::singleShot(0, app, [this, singleView] {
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

    void Drive(bool singleView)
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
        ASSERT_TRUE(shown && window) << "the host's window never showed";
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 3000)) << "the host's window never became active";
        UI::ViewModels::MainViewModel& vm = view_->ViewModel();
        if (singleView) {
            bool opened = false;
            view_->Model().OpenFileAsync(path_).then([&] { opened = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return opened; }, 5000));
        }
        UI::ViewModels::PrintingViewModel& printing = vm.Printing();
        // A printer that takes the status query and never answers it.
        Testing::LoopbackPrinter silent;
        printing.PrinterStore().Replace({Testing::LoopbackProfile("Bodega", silent.Port(), "zpl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));

        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 5000));
        UI::ViewModels::PrintViewModel* page = printing.PrintPage();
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

}  // namespace
