#include "FocusShows.h"
#include "ViewsApp.h"

#include "printing/ZplEmulator.h"
#include "support/LoopbackPrinter.h"
#include "support/SocatPair.h"
#include "support/Widgets.h"
#include "ui/localization/Texts.h"
#include "ui/styles/FocusRing.h"
#include "ui/views/common/ScreenWindow.h"
#include "ui/views/printers/PrintProgressView.h"

#include "support/AwaitTask.h"
#include "support/HeldMonitorClock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using TarelBarcode::Printing::ConnectionKind;
using TarelBarcode::Printing::PrinterProblem;
using TarelBarcode::Printing::PrinterProfile;
using TarelBarcode::Printing::PrintProgress;
using TarelBarcode::Testing::Child;
using TarelBarcode::Testing::HostStatus;
using TarelBarcode::Testing::ZplEmulator;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::PrintPhase;
using TarelBarcode::UI::ViewModels::PrintProgressViewModel;
using TarelBarcode::UI::Views::PrintProgressView;

using HeldClock = TarelBarcode::Testing::HeldMonitorClock;

PrinterProfile Network(int port, const QString& language = QStringLiteral("zpl"))
{
    return TarelBarcode::Testing::LoopbackProfile(QStringLiteral("Bodega 1"), port, language, 2);
}

PrinterProfile Serial(const std::string& device)
{
    PrinterProfile profile = Network(0);
    profile.Name = QStringLiteral("Caja serie");
    profile.Connection = ConnectionKind::Serial;
    profile.SerialPort = QString::fromStdString(device);
    return profile;
}

ZplEmulator::Reply Status(int remaining, std::vector<int> line1 = {}, std::vector<int> line2 = {})
{
    return {{HostStatus(line1, 0, line2, remaining)}};
}

int Count(ZplEmulator& printer, const std::string& event)
{
    const auto events = printer.Events();
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

// The panel over a page with a button of its own beneath the layer.
class PrintProgressPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ViewsApp(); }
    void SetUp() override
    {
        Texts::Current().Use(AppLanguage::English);
        page.resize(900, 640);
        beneath = new QPushButton(QStringLiteral("beneath"), &page);
        beneath->setGeometry(20, 20, 120, 32);
        page.show();
    }
    void TearDown() override
    {
        if (watch && !watch->isReady()) {
            model->Stop();
            TarelBarcode::Testing::Await(std::move(*watch));
        }
    }
    PrintProgressView& Panel(PrintProgressViewModel::Clocks clocks = {})
    {
        model = std::make_unique<PrintProgressViewModel>(std::move(clocks), nullptr);
        view = new PrintProgressView(*model, &page);
        return *view;
    }
    void Watch(const PrinterProfile& profile, int32_t labels)
    {
        model->Start(profile, labels);
        watch = std::make_unique<QCoro::Task<>>(model->WatchAsync(profile, 1));
    }
    ::testing::AssertionResult WaitFor(PrintPhase phase, int32_t printed, std::chrono::milliseconds limit = 20s)
    {
        if (QTest::qWaitFor([&] { return model->Phase() == phase && model->Printed() == printed; },
                            static_cast<int>(limit.count())))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "phase " << TarelBarcode::Core::EnumName(model->Phase()).toStdString() << ", printed "
            << model->Printed() << ", log: " << model->Log().join(QStringLiteral(" | ")).toStdString();
    }
    static void Pump()
    {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    QStringList Buttons() const
    {
        QStringList shown;
        for (QPushButton* b : {Child<QPushButton>(view, "ProgressCancel"), Child<QPushButton>(view, "ProgressPause"),
                               Child<QPushButton>(view, "ProgressResume"), Child<QPushButton>(view, "ProgressClose")})
            if (b->isVisible()) shown << b->text().remove(u'&');
        return shown;
    }

    QWidget page;
    QPushButton* beneath = nullptr;
    std::unique_ptr<PrintProgressViewModel> model;
    PrintProgressView* view = nullptr;
    std::unique_ptr<QCoro::Task<>> watch;
};

TEST_F(PrintProgressPanel, EachPhaseShowsItsIconBarNoteAndButtons)
{
    // A queryable printer that never answers: the monitor tries once and then waits for the test.
    const int closed = TarelBarcode::Testing::LoopbackPrinter::ClosedPort();
    Panel({{}, std::make_shared<HeldClock>()});
    struct Case {
        const char* name;
        std::function<void()> reach;
        const char* icon;  // spinner, alert or check
        bool indeterminate;
        const char* bar;
        QStringList buttons;
        bool sentNote, stats, alert;
    };
    const auto follow = [&](std::optional<PrintProgress> report) {
        return [this, closed, report] {
            Watch(Network(closed), 8);
            if (report) model->Apply(*report);
        };
    };
    const Case cases[] = {
        {"sending", [&] { model->Start(Network(closed), 8); }, "spinner", true, "#1D4ED8", {}, false, false, false},
        {"printing",
         follow(PrintProgress{3, 8, {}, false, false}),
         "spinner",
         false,
         "#1D4ED8",
         {"Cancel job", "Pause"},
         false,
         true,
         false},
        {"paused",
         follow(PrintProgress{3, 8, {PrinterProblem::Paused}, false, false}),
         "alert",
         false,
         "#EA580C",
         {"Cancel job", "Resume"},
         false,
         true,
         true},
        {"stopped",
         follow(PrintProgress{3, 8, {PrinterProblem::HeadOpen}, false, false}),
         "alert",
         false,
         "#EA580C",
         {"Cancel job", "Resume"},
         false,
         true,
         true},
        {"done",
         follow(PrintProgress{8, 8, {}, true, false}),
         "check",
         false,
         "#16A34A",
         {"Close"},
         false,
         true,
         false},
        {"lost", follow(PrintProgress{3, 8, {}, false, true}), "alert", false, "#EA580C", {"Close"}, false, true, true},
        {"failed",
         [&] {
             model->Start(Network(closed), 8);
             model->Fail(QStringLiteral("No route"));
         },
         "alert",
         false,
         "#EA580C",
         {"Close"},
         false,
         false,
         true},
        {"sent",
         [&] {
             model->Start(Network(closed, QStringLiteral("tspl")), 8);
             TarelBarcode::Testing::Await(model->WatchAsync(Network(closed, QStringLiteral("tspl")), 1));
         },
         "check",
         false,
         "#1D4ED8",
         {"Close"},
         true,
         false,
         false},
    };
    for (const Case& c : cases) {
        c.reach();
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->isVisible()) << c.name;
        EXPECT_EQ(model->ShowSpinner(), std::string(c.icon) == "spinner") << c.name;
        EXPECT_EQ(model->ShowAlert(), std::string(c.icon) == "alert") << c.name;
        EXPECT_EQ(model->ShowCheck(), std::string(c.icon) == "check") << c.name;
        EXPECT_EQ(Child<QProgressBar>(view, "ProgressBar")->maximum() == 0, c.indeterminate) << c.name;
        EXPECT_EQ(Child<QProgressBar>(view, "ProgressBar")->property("barColour").toString(), c.bar) << c.name;
        EXPECT_EQ(Buttons(), c.buttons) << c.name;
        EXPECT_EQ(Child<QWidget>(view, "ProgressSentNote")->isVisible(), c.sentNote) << c.name;
        EXPECT_EQ(Child<QWidget>(view, "ProgressStats")->isVisible(), c.stats) << c.name;
        EXPECT_EQ(Child<QWidget>(view, "ProgressAlert")->isVisible(), c.alert) << c.name;
        for (QPushButton* b : {Child<QPushButton>(view, "ProgressCancel"), Child<QPushButton>(view, "ProgressPause"),
                               Child<QPushButton>(view, "ProgressResume"), Child<QPushButton>(view, "ProgressClose")})
            if (b->isVisible()) {
                EXPECT_TRUE(b->isEnabled()) << c.name << " " << b->text().toStdString();
            }
        if (watch) {
            model->Stop();
            TarelBarcode::Testing::Await(std::move(*watch));
            watch.reset();
        }
    }
    Child<QPushButton>(view, "ProgressClose")->click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(model->IsOpen());
}

TEST_F(PrintProgressPanel, TheLayerCoversThePageAndTheCardKeepsItsSize)
{
    Panel({{}, std::make_shared<HeldClock>()});
    EXPECT_FALSE(view->isVisible()) << "closed until a job starts";
    model->Start(Network(TarelBarcode::Testing::LoopbackPrinter::ClosedPort()), 3);
    Pump();
    EXPECT_EQ(view->geometry(), page.rect());
    EXPECT_EQ(page.childAt(beneath->geometry().center()), view) << "the page beneath takes no click";
    page.resize(1000, 700);
    Pump();
    EXPECT_EQ(view->geometry(), page.rect());
    EXPECT_EQ(Child<QWidget>(view, "PrintProgressCard")->width(), 480);
    EXPECT_NEAR(Child<QWidget>(view, "PrintProgressCard")->geometry().center().x(), page.width() / 2, 1);

    // Alert title or text alone shows the box.
    model->Fail(QString());
    Pump();
    EXPECT_TRUE(Child<QWidget>(view, "ProgressAlert")->isVisible());
    EXPECT_TRUE(Child<QLabel>(view, "ProgressAlertTitle")->isVisible());
    EXPECT_FALSE(Child<QLabel>(view, "ProgressAlertText")->isVisible());

    for (int i = 0; i < 3; ++i) model->AddLog(QStringLiteral("line %1").arg(i));
    Pump();
    const int shortLog = Child<QScrollArea>(view, "ProgressLog")->height();
    for (int i = 3; i < 60; ++i) model->AddLog(QStringLiteral("line %1").arg(i));
    Pump();
    const int cardHeight = Child<QWidget>(view, "PrintProgressCard")->sizeHint().height();
    EXPECT_LT(shortLog, 110);
    EXPECT_EQ(Child<QScrollArea>(view, "ProgressLog")->height(), 110);
    for (int i = 60; i < 90; ++i) model->AddLog(QStringLiteral("line %1").arg(i));
    Pump();
    EXPECT_EQ(Child<QWidget>(view, "PrintProgressCard")->sizeHint().height(), cardHeight)
        << "a longer log scrolls inside its box";

    // A new job starts with an empty log.
    model->Start(Network(1), 3);
    Pump();
    EXPECT_TRUE(Child<QScrollArea>(view, "ProgressLog")->widget()->findChildren<QLabel*>().isEmpty());
}

// A ZPL printer on a TCP port and on a serial pty pair, followed with the real clocks.
TEST_F(PrintProgressPanel, FollowsAPrinterThroughPauseAProblemAndTheEnd)
{
    TarelBarcode::Testing::SocatPair pair;
    struct Case {
        const char* name;
        bool serial;
    };
    for (const Case c : {Case{"network", false}, Case{"serial", true}}) {
        if (c.serial && !pair.Ready()) {
            ADD_FAILURE() << pair.WhyNot();
            continue;
        }
        std::unique_ptr<ZplEmulator> printer =
            c.serial ? std::make_unique<ZplEmulator>(pair.B()) : std::make_unique<ZplEmulator>();
        const PrinterProfile profile = c.serial ? Serial(pair.A()) : Network(printer->Port());
        Panel();
        std::vector<Qt::HANDLE> threads;
        for (auto changed : {&PrintProgressViewModel::PhaseChanged, &PrintProgressViewModel::PercentChanged,
                             &PrintProgressViewModel::BigTextChanged, &PrintProgressViewModel::SubTextChanged,
                             &PrintProgressViewModel::HeaderChanged, &PrintProgressViewModel::AlertTitleChanged,
                             &PrintProgressViewModel::ElapsedTextChanged, &PrintProgressViewModel::LogChanged})
            QObject::connect(model.get(), changed, [&threads] { threads.push_back(QThread::currentThreadId()); });

        printer->Script({Status(3)});
        Watch(profile, 5);
        ASSERT_TRUE(WaitFor(PrintPhase::Printing, 2)) << c.name;
        EXPECT_EQ(Child<QLabel>(view, "ProgressBigText")->text(), "2 of 5") << c.name;
        EXPECT_EQ(Child<QLabel>(view, "ProgressSubText")->text(), "3 labels to go") << c.name;
        EXPECT_EQ(Child<QProgressBar>(view, "ProgressBar")->value(), 400) << c.name;

        Child<QPushButton>(view, "ProgressPause")->click();
        ASSERT_TRUE(printer->WaitForEvent("~PP")) << c.name;
        printer->Script({Status(3, {2})});
        ASSERT_TRUE(WaitFor(PrintPhase::Paused, 2)) << c.name;
        EXPECT_TRUE(Child<QPushButton>(view, "ProgressResume")->isVisible()) << c.name;
        EXPECT_FALSE(Child<QPushButton>(view, "ProgressPause")->isVisible()) << c.name;
        EXPECT_EQ(Child<QLabel>(view, "ProgressHeader")->text(), "Printing paused") << c.name;

        Child<QPushButton>(view, "ProgressResume")->click();
        ASSERT_TRUE(printer->WaitForEvent("~PS")) << c.name;
        printer->Script({Status(2)});
        ASSERT_TRUE(WaitFor(PrintPhase::Printing, 3)) << c.name;

        printer->Script({Status(2, {}, {2})});
        ASSERT_TRUE(WaitFor(PrintPhase::Stopped, 3)) << c.name;
        EXPECT_EQ(Child<QLabel>(view, "ProgressAlertTitle")->text(), "head open") << c.name;
        EXPECT_EQ(Child<QLabel>(view, "ProgressSubText")->text(), "Stopped at label 4; 2 to go") << c.name;

        printer->Script({Status(1)});
        ASSERT_TRUE(WaitFor(PrintPhase::Printing, 4)) << c.name;
        printer->Script({Status(0)});
        ASSERT_TRUE(WaitFor(PrintPhase::Done, 5, 40s)) << c.name;
        TarelBarcode::Testing::Await(std::move(*watch));
        watch.reset();

        EXPECT_EQ(Child<QLabel>(view, "ProgressBigText")->text(), "5 of 5 printed") << c.name;
        EXPECT_EQ(Buttons(), QStringList{"Close"}) << c.name;
        EXPECT_EQ(Count(*printer, "~PP"), 1) << c.name;
        EXPECT_EQ(Count(*printer, "~PS"), 1) << c.name;
        EXPECT_EQ(Count(*printer, "~JA"), 0) << c.name;
        EXPECT_EQ(model->ProblemsSeen(), (QStringList{"paused", "head open"})) << c.name;
        QStringList log;
        for (const QString& line : model->Log()) log << line.mid(10);
        EXPECT_EQ(log,
                  (QStringList{"Job sent: 5 labels", "Pause requested", "Label 3: paused", "Resume requested",
                               "Printing", "Label 4: head open", "Printing", "5 of 5 printed"}))
            << c.name;
        EXPECT_TRUE(std::all_of(threads.begin(), threads.end(),
                                [main = QThread::currentThreadId()](Qt::HANDLE t) { return t == main; }))
            << c.name << ": every change on the UI thread";
        delete view;
        view = nullptr;
    }
}

TEST_F(PrintProgressPanel, CancelSendsItsCommandOnce)
{
    ZplEmulator printer;
    printer.Script({Status(6)});
    Panel();
    Watch(Network(printer.Port()), 10);
    ASSERT_TRUE(WaitFor(PrintPhase::Printing, 4));
    Child<QPushButton>(view, "ProgressCancel")->click();
    // A second click while the first is under way does nothing.
    Child<QPushButton>(view, "ProgressCancel")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->Phase() == PrintPhase::Cancelled; }, 10000));
    TarelBarcode::Testing::Await(std::move(*watch));
    watch.reset();
    QTest::qWait(200);
    EXPECT_EQ(Count(printer, "~JA"), 1);
    EXPECT_EQ(Child<QLabel>(view, "ProgressBigText")->text(), "4 of 10");
    EXPECT_EQ(Child<QLabel>(view, "ProgressSubText")->text(), "6 not printed");
    EXPECT_EQ(Child<QLabel>(view, "ProgressAlertTitle")->text(), "Cancelled");
    EXPECT_EQ(Buttons(), QStringList{"Close"});
}

TEST_F(PrintProgressPanel, APrinterThatGoesSilentMidJobIsLostNeverDone)
{
    ZplEmulator printer;
    printer.Script({Status(4)});
    Panel();
    Watch(Network(printer.Port()), 6);
    ASSERT_TRUE(WaitFor(PrintPhase::Printing, 2));
    // From now on every request is met by a hang-up without an answer.
    printer.Script({});
    // Six polls of 2 s without an answer, 0.7 s apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->Phase() != PrintPhase::Printing; }, 40000));
    TarelBarcode::Testing::Await(std::move(*watch));
    watch.reset();
    EXPECT_EQ(model->Phase(), PrintPhase::Lost);
    EXPECT_EQ(model->Printed(), 2);
    EXPECT_EQ(Child<QLabel>(view, "ProgressHeader")->text(), "No answer from the printer");
    EXPECT_EQ(Child<QLabel>(view, "ProgressAlertTitle")->text(), "The printer stopped answering");
    EXPECT_EQ(Child<QLabel>(view, "ProgressBigText")->text(), "2 of 6");
    EXPECT_TRUE(model->Log().last().endsWith("No answer with 2 printed"));
    EXPECT_EQ(Buttons(), QStringList{"Close"});
}

}  // namespace

TEST_F(PrintProgressPanel, ALongCountStaysWholeInItsLine)
{
    Panel({{}, std::make_shared<HeldClock>()});
    Watch(Network(TarelBarcode::Testing::LoopbackPrinter::ClosedPort()), 200000);
    TarelBarcode::Printing::PrintProgress done;
    done.Printed = 200000;
    done.Total = 200000;
    done.Done = true;
    model->Apply(done);
    Pump();
    const auto* count = Child<QLabel>(view, "ProgressBigText");
    ASSERT_EQ(count->text(), "200000 of 200000 printed");
    EXPECT_LE(QFontMetrics(count->font()).horizontalAdvance(count->text()), count->contentsRect().width());
}

// While a job runs Tab goes round the card's buttons alone, each showing its ring; Escape stays
// on the panel and the page's Alt keys are off. Once the job has ended the keys are on Close:
// Enter closes the panel, and so does Close's Alt key.
TEST_F(PrintProgressPanel, TheKeysStayOnThePanel)
{
    TarelBarcode::UI::Styles::FocusRing::Follow();
    const int closed = TarelBarcode::Testing::LoopbackPrinter::ClosedPort();
    int pageEscapes = 0;
    TarelBarcode::UI::Views::ScreenKeys::On(&page, [&] { ++pageEscapes; }, {});
    beneath->setText(QStringLiteral("&Beneath"));
    int beneathClicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++beneathClicks; });
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    Panel({{}, std::make_shared<HeldClock>()});
    auto* cancel = Child<QPushButton>(view, "ProgressCancel");
    auto* pause = Child<QPushButton>(view, "ProgressPause");
    auto* close = Child<QPushButton>(view, "ProgressClose");
    const auto key = [](QKeyCombination combination) {
        QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
        Pump();
    };

    Watch(Network(closed), 8);
    model->Apply(PrintProgress{3, 8, {}, false, false});
    Pump();
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(view->hasFocus()) << "the panel takes the keys, no button of it yet";
    struct Step {
        QKeyCombination Key;
        QPushButton* Focused;
    };
    const Step steps[] = {{Qt::Key_Tab, cancel},
                          {Qt::Key_Tab, pause},
                          {Qt::Key_Tab, cancel},
                          {Qt::SHIFT | Qt::Key_Backtab, pause},
                          {Qt::SHIFT | Qt::Key_Backtab, cancel}};
    for (const Step& step : steps) {
        key(step.Key);
        ASSERT_EQ(QApplication::focusWidget(), step.Focused) << QKeySequence(step.Key).toString().toStdString();
        EXPECT_TRUE(TarelBarcode::Testing::ShowsItHasTheKeys(*step.Focused))
            << step.Focused->objectName().toStdString();
    }
    key(Qt::Key_Escape);
    EXPECT_EQ(pageEscapes, 0) << "Escape reached the page beneath";
    EXPECT_TRUE(view->isVisible()) << "a running job's panel stays";
    key(Qt::ALT | Qt::Key_B);
    EXPECT_EQ(beneathClicks, 0) << "the page's Alt key went through the panel";

    // The job ends: the keys go to Close, drawn as the primary, and Enter presses it.
    model->Apply(PrintProgress{8, 8, {}, true, false});
    Pump();
    ASSERT_TRUE(close->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), close);
    EXPECT_TRUE(TarelBarcode::Testing::ShowsItHasTheKeys(*close));
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), close) << "Close is the only stop left";
    key(Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(pageEscapes, 0);

    // A failed send: Escape closes the panel alone, and Close's Alt key does too.
    for (const bool byAlt : {false, true}) {
        model->Start(Network(closed), 3);
        model->Fail(QStringLiteral("No route"));
        Pump();
        ASSERT_TRUE(view->isVisible());
        const QKeySequence mnemonic = QKeySequence::mnemonic(close->text());
        ASSERT_FALSE(mnemonic.isEmpty()) << close->text().toStdString();
        key(byAlt ? mnemonic[0] : QKeyCombination(Qt::Key_Escape));
        EXPECT_FALSE(view->isVisible()) << (byAlt ? "Alt key" : "Escape");
    }
    EXPECT_EQ(pageEscapes, 0);
    EXPECT_EQ(beneathClicks, 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(pageEscapes, 1) << "with the panel closed Escape is the page's again";
}

// A language switch while the job runs changes the card's every text at once, not at the job's
// next stage; a text from outside (the printer's name) stays.
TEST_F(PrintProgressPanel, ALanguageSwitchChangesEveryTextAtOnce)
{
    Panel({{}, std::make_shared<HeldClock>()});
    const int closed = TarelBarcode::Testing::LoopbackPrinter::ClosedPort();
    const auto texts = [this] {
        QStringList shown;
        for (const char* name :
             {"ProgressHeader", "ProgressBigText", "ProgressSubText", "ProgressAlertTitle", "ProgressAlertText"})
            if (auto* label = Child<QLabel>(view, name); label->isVisible()) shown << label->text();
        shown << Buttons();
        return shown;
    };
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"checking the printer",
         [&] {
             model->Start(Network(closed), 5),
                 model->Ahead(TarelBarcode::UI::ViewModels::LiveText::Of(QStringLiteral("PrinterStatusChecking")));
         }},
        {"printing",
         [&] {
             Watch(Network(closed), 5);
             model->Apply(PrintProgress{0, 5, {}, false, false});
         }},
        {"stopped",
         [&] {
             Watch(Network(closed), 5);
             model->Apply(PrintProgress{2, 5, {PrinterProblem::HeadOpen}, false, false});
         }},
        {"done",
         [&] {
             Watch(Network(closed), 5);
             model->Apply(PrintProgress{5, 5, {}, true, false});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texts::Current().Use(AppLanguage::English);
        c.reach();
        Pump();
        const QStringList english = texts();
        Texts::Current().Use(AppLanguage::Spanish);
        Pump();
        const QStringList spanish = texts();
        ASSERT_EQ(spanish.size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i)
            EXPECT_NE(spanish[i], english[i]) << "still in English: " << english[i].toStdString();
        Texts::Current().Use(AppLanguage::English);
        Pump();
        EXPECT_EQ(texts(), english) << "and back";
        EXPECT_TRUE(Child<QLabel>(view, "ProgressSubtitle")->text().startsWith(QStringLiteral("Bodega 1")));
        if (watch) {
            model->Stop();
            TarelBarcode::Testing::Await(std::move(*watch));
            watch.reset();
        }
    }
}
