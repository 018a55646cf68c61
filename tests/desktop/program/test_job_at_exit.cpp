// The whole program in this process, in each host on an X server with a window manager: quitting
// while a counter label's job goes asks first, and quitting anyway stops the job at a label's end
// with its history line and its counter's next start kept in the label's file; the printer a job
// went to stays the window's once the job ended with its page left.
#include "ProgramHome.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "desktop/ProgramHooks.h"
#include "desktop/TerminationSignal.h"
#include "printing/PrintHistory.h"
#include "support/LoopbackPrinter.h"
#include "support/ZplHostStatus.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/CrashGuard.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/print/SentJob.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/Startup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

using namespace TarelBarcode;
using UI::Localization::Texts;

constexpr int64_t Labels = 5000;

class JobAtExit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Testing::HasXServer()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(home_.isValid());
        Testing::UseProgramHome(home_);
        path_ = home_.filePath(QStringLiteral("Serie.tlab"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Core::LabelDocument label;
        label.Name = QStringLiteral("Serie");
        auto counter = std::make_unique<Core::CounterVariable>();
        counter->Name = QStringLiteral("Serie");
        counter->InitialValue = 1;
        counter->FixedLength = 6;
        counter->RememberLastValue = true;
        counter->Source = Core::CounterSource::AlwaysComputer;
        label.Variables.emplace_back(std::move(counter));
        auto text = Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000, QStringLiteral("Numero"),
                                                QStringLiteral("0"));
        static_cast<Core::TextObject&>(*text).Source = Core::ValueSource::Variable(QStringLiteral("Serie"));
        label.Objects.emplace_back(std::move(text));
        file.write(Core::TlabSerializer::Serialize(label));
    }

    // Runs the program on the label until it ends; drive acts on its window meanwhile, and the run
    // ends after it unless drive ends it itself. The run's exit status.
    int Run(bool singleView, std::function<void(bool)> drive, bool endsItself = false)
    {
        qputenv("TAREL_SINGLEVIEW", singleView ? "1" : "0");
        static int argc = 1;
        static char name[] = "tarel-dorivur";
        static char* argv[] = {name, nullptr};
        static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
            ? qobject_cast<QApplication*>(QCoreApplication::instance())
            : new UI::Services::GuardedApplication<QApplication>(argc, argv);
        Desktop::PrepareApplication();
        QTimer::singleShot(0, app, [singleView, endsItself, drive = std::move(drive)] {
            drive(singleView);
            if (!endsItself) QCoreApplication::exit(0);
        });
        // A run that never ends by itself fails instead of hanging.
        QTimer::singleShot(60000, app, [] { QCoreApplication::exit(99); });
        return UI::Views::RunApplication(*app, {QString::fromLatin1(name), path_}, Desktop::ProgramHooks());
    }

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
        if (singleView) {
            bool opened = false;
            view_->Model().OpenFileAsync(path_).then([&] { opened = true; });
            if (!QTest::qWaitFor([&] { return opened; }, 5000)) {
                ADD_FAILURE() << "the label never opened";
                return nullptr;
            }
        }
        return window;
    }

    // Ctrl+P on the chosen printer, Labels labels, Print twice (the first confirms the size).
    void Press(QWidget* window, UI::ViewModels::PrintingViewModel& printing, const QString& printer,
               QPointer<UI::ViewModels::SentJob>& job)
    {
        // The window manager activates the window in its own time; a shortcut needs it active.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 20000));
        UI::ViewModels::PrintViewModel* page = printing.PrintPage();
        UI::Services::PrinterCollection& choices = page->Settings().Printers();
        for (qsizetype i = 0; i < choices.Count(); ++i)
            if (choices.At(i).Name == printer) page->Settings().SetPrinter(&choices.At(i));
        ASSERT_EQ(page->Settings().Printer()->Name, printer);
        page->Settings().SetQuantity(Core::Decimal(Labels));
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
        job = page->Send().Job();
        ASSERT_TRUE(job);
    }

    // The visible button of a question, by its text: on the single view's dialog layer, or in a
    // window of its own over the desktop's.
    QPushButton* Answer(bool singleView, const QString& text) const
    {
        QList<QWidget*> places;
        if (singleView)
            places << view_->Layer();
        else
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!qobject_cast<UI::Views::MainWindow*>(top)) places << top;
        for (QWidget* place : places)
            for (QPushButton* button : place->findChildren<QPushButton*>())
                if (button->isVisible() && QString(button->text()).remove(u'&') == text) return button;
        return nullptr;
    }

    // Every visible window and button, for a failure's message.
    static QString Shown()
    {
        QStringList shown;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            shown << QString::fromLatin1(top->metaObject()->className());
            for (QPushButton* button : top->findChildren<QPushButton*>())
                if (button->isVisible() && !button->text().isEmpty()) shown << button->text();
        }
        return shown.join(u'|');
    }

    static std::vector<int> Serials(const QByteArray& bytes)
    {
        std::vector<int> serials;
        static const QRegularExpression field(QStringLiteral("\\^FD(\\d{6})\\^FS"));
        for (auto match = field.globalMatch(QString::fromLatin1(bytes)); match.hasNext();)
            serials.push_back(match.next().captured(1).toInt());
        return serials;
    }

    // The printer's links that ended, the job's among them, in order.
    std::optional<QByteArray> NextHolding(Testing::LoopbackPrinter& printer, const char* holding)
    {
        for (std::optional<QByteArray> link; (link = printer.NextJob(std::chrono::seconds(10)));)
            if (link->contains(holding)) return link;
        return std::nullopt;
    }

    int64_t StoredStart() const
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        const Core::LabelDocument stored = Core::TlabSerializer::Deserialize(file.readAll());
        return dynamic_cast<const Core::CounterVariable&>(*stored.Variables.at(0)).InitialValue;
    }

    static Testing::LoopbackPrinter::Options Slow()
    {
        Testing::LoopbackPrinter::Options slow;
        slow.readRate = 60000;
        slow.receiveBuffer = 4096;
        slow.answer = Testing::HostStatus();
        return slow;
    }

    // Exit (desktop: the backstage's; single view: the window's close, as Alt+F4) while the job
    // goes: the question, then Stop the job and quit, then Save.
    void QuitWhilePrinting(bool singleView)
    {
        QWidget* window = ShownWindow(singleView);
        ASSERT_NE(window, nullptr);
        UI::ViewModels::PrintingViewModel& printing = view_->ViewModel().Printing();
        printing.PrinterStore().Replace({Testing::LoopbackProfile("Lenta", printer_.Port(), "zpl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Lenta"));
        view_->ViewModel().Controller().AcceptAsBaseline();
        QPointer<UI::ViewModels::SentJob> job;
        ASSERT_NO_FATAL_FAILURE(Press(window, printing, QStringLiteral("Lenta"), job));
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer_.ReadingWith("^XA").size() > 4000; }, 15000));
        ASSERT_TRUE(printing.IsPrinting());

        if (singleView)
            window->close();
        else
            view_->ViewModel().ExitCommand()->Execute();
        QPushButton* stop = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (stop = Answer(singleView, Texts::Current()["QuitStopJob"])) != nullptr; }, 5000))
            << "quitting asked nothing while the job went; shown: " << Shown().toStdString();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(job && job->IsBusy()) << "the question holds the job where it is";
        stop->click();
        QPushButton* save = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (save = Answer(singleView, Texts::Current()["CmdSave"])) != nullptr; }, 20000))
            << "no save question once the job stopped";
        ASSERT_TRUE(job && !job->IsBusy());
        save->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000)) << "the window stayed";
    }

    // A job on a printer chosen on the page, its page left, runs to its end: the window's printer
    // is that one, in the status bar, on the next page and in the next run's settings.
    void PrinterStaysChosen(bool singleView)
    {
        QWidget* window = ShownWindow(singleView);
        ASSERT_NE(window, nullptr);
        UI::ViewModels::MainViewModel& vm = view_->ViewModel();
        UI::ViewModels::PrintingViewModel& printing = vm.Printing();
        Testing::LoopbackPrinter other;
        printing.PrinterStore().Replace({Testing::LoopbackProfile("Otra", other.Port(), "zpl"),
                                         Testing::LoopbackProfile("Lenta", printer_.Port(), "zpl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Otra"));
        QPointer<UI::ViewModels::SentJob> job;
        ASSERT_NO_FATAL_FAILURE(Press(window, printing, QStringLiteral("Lenta"), job));
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer_.ReadingWith("^XA").size() > 4000; }, 15000));
        vm.CloseBackstage();
        auto* shown = view_->findChild<QComboBox*>(QStringLiteral("StatusPrinter"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->currentText(), "Lenta");
        ASSERT_TRUE(QTest::qWaitFor([&] { return job && !job->IsBusy(); }, 60000)) << "the job never ended";
        QTest::qWait(0);
        EXPECT_EQ(shown->currentText(), "Lenta") << "the window fell back to another printer";
        EXPECT_EQ(UI::Services::AppSettingsStore::Load().LastPrinter, "Lenta");
        // The window manager activates the window in its own time; a shortcut needs it active.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 20000));
        ASSERT_NE(printing.PrintPage()->Settings().Printer(), nullptr);
        EXPECT_EQ(printing.PrintPage()->Settings().Printer()->Name, "Lenta");
        vm.CloseBackstage();
        EXPECT_EQ(other.Connections(), 0) << "nothing went to the printer not chosen";
    }

    // A SIGTERM while the job goes: nobody is asked, the job stops as Cancel stops it, and the
    // label, never saved, keeps the next start in its file.
    void TerminatedWhilePrinting(bool singleView)
    {
        QWidget* window = ShownWindow(singleView);
        ASSERT_NE(window, nullptr);
        UI::ViewModels::PrintingViewModel& printing = view_->ViewModel().Printing();
        printing.PrinterStore().Replace({Testing::LoopbackProfile("Lenta", printer_.Port(), "zpl")});
        printing.SetActivePrinter(printing.PrinterStore().Find("Lenta"));
        QPointer<UI::ViewModels::SentJob> job;
        ASSERT_NO_FATAL_FAILURE(Press(window, printing, QStringLiteral("Lenta"), job));
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer_.ReadingWith("^XA").size() > 4000; }, 15000));
        Desktop::EndOnTerminationSignal(*QCoreApplication::instance());
        std::raise(SIGTERM);
    }

    void ExpectStoppedOnce()
    {
        const std::optional<QByteArray> bytes = NextHolding(printer_, "^XA");
        ASSERT_TRUE(bytes.has_value()) << "the job's link never ended";
        const std::vector<int> serials = Serials(*bytes);
        ASSERT_FALSE(serials.empty());
        EXPECT_LT(serials.size(), static_cast<size_t>(Labels)) << "the job was not stopped";
        for (size_t i = 0; i < serials.size(); ++i) ASSERT_EQ(serials[i], static_cast<int>(i) + 1);
        EXPECT_TRUE(bytes->trimmed().endsWith("^XZ")) << "the last label was cut";
        EXPECT_TRUE(NextHolding(printer_, "~JA").has_value()) << "the printer was not told to drop what it holds";
        const auto history = Printing::PrintHistory::Load();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].Outcome, Printing::PrintOutcome::Cancelled);
        EXPECT_EQ(StoredStart(), static_cast<int64_t>(serials.size()) + 1)
            << "the next run would print the same numbers again";
    }

    QTemporaryDir home_;
    QString path_;
    UI::Views::MainView* view_ = nullptr;
    Testing::LoopbackPrinter printer_{Slow()};
};

TEST_F(JobAtExit, DesktopHostExitStopsTheJobAndKeepsItsCounter)
{
    Run(false, [this](bool singleView) { QuitWhilePrinting(singleView); });
    ExpectStoppedOnce();
}

TEST_F(JobAtExit, SingleViewCloseStopsTheJobAndKeepsItsCounter)
{
    Run(true, [this](bool singleView) { QuitWhilePrinting(singleView); });
    ExpectStoppedOnce();
}

TEST_F(JobAtExit, TerminationStopsTheJobAndKeepsItsCounter)
{
    EXPECT_EQ(Run(
                  false, [this](bool singleView) { TerminatedWhilePrinting(singleView); }, true),
              0)
        << "the signal did not end the run";
    ExpectStoppedOnce();
}

TEST_F(JobAtExit, DesktopHostKeepsThePrinterAJobWentTo)
{
    Run(false, [this](bool singleView) { PrinterStaysChosen(singleView); });
}

TEST_F(JobAtExit, SingleViewKeepsThePrinterAJobWentTo)
{
    Run(true, [this](bool singleView) { PrinterStaysChosen(singleView); });
}

}  // namespace
