/*
 * Drives a PrintProgressViewModel through the life of a print job and checks its phase, texts,
 * figures, log and commands after each step. The fixture replaces the time source with a value
 * that moves when a test moves it, so speeds, elapsed times and estimates are exact numbers. A
 * followed job begins with Start, then WatchAsync, whose task is kept while the test feeds reports
 * through Apply by hand. That task has to be ended and awaited before the view model goes away,
 * either by the test itself or by TearDown. Sends still under way are driven through a SendControl
 * that the test shares with the view model.
 */
#include "printing/PrinterStatus.h"
#include "printing/ZplEmulator.h"
#include "support/ChangeSignals.h"
#include "support/LoopbackPrinter.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include "support/AwaitTask.h"
#include "support/HeldMonitorClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using TarelBarcode::Printing::ConnectionKind;
using TarelBarcode::Printing::PrinterProblem;
using TarelBarcode::Printing::PrinterProfile;
using TarelBarcode::Printing::PrintProgress;
using TarelBarcode::Testing::Announced;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::PrintPhase;
using TarelBarcode::UI::ViewModels::PrintProgressViewModel;
using TarelBarcode::UI::ViewModels::SendControl;

using HeldClock = TarelBarcode::Testing::HeldMonitorClock;

// The fields of several connection kinds are filled whatever kind is asked for, so one helper
// serves them all. The default port is worked out afresh at each call, and a connection to it
// fails, which FailedCommandsLogTheErrorAndChangeNothing relies on.
PrinterProfile Profile(const QString& language = QStringLiteral("zpl"),
                       ConnectionKind connection = ConnectionKind::Network,
                       int port = TarelBarcode::Testing::LoopbackPrinter::ClosedPort())
{
    PrinterProfile profile;
    profile.Name = QStringLiteral("Shipping");
    profile.LanguageId = language;
    profile.Connection = connection;
    profile.Host = QStringLiteral("127.0.0.1");
    profile.Port = port;
    profile.QueueName = QStringLiteral("raw");
    profile.SerialPort = QStringLiteral("/dev/tarel-no-such-port");
    // One second keeps a test short when a printer does not answer.
    profile.TimeoutSeconds = 1;
    return profile;
}

// The two flags at the end are easy to swap: done comes before lost, so a lost job is written
// Report(3, 8, {}, false, true).
PrintProgress Report(int32_t printed, int32_t total, QList<PrinterProblem> problems = {}, bool done = false,
                     bool lost = false)
{
    return {printed, total, std::move(problems), done, lost};
}

// The log without its time of day.
QStringList Lines(const PrintProgressViewModel& vm)
{
    // Both blanks after the time belong to the prefix: "12:34:56  Printing" becomes "Printing".
    // The expression is static, so it is built once for the whole run.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  "));
    QStringList lines;
    for (QString line : vm.Log()) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A line without a time is reported as a failure and still ends up in the
        // result.
        EXPECT_TRUE(time.match(line).hasMatch()) << line.toStdString();
        lines << line.remove(time);
    }
    return lines;
}

// Keeps one view model per test together with its clock and the task that follows the job. The
// order of the fields matters: the view model reads the time field, and the task runs inside the
// view model.
class PrintProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TarelBarcode::Testing::EnsureCoreApplication(); }
    // The language is shared by the whole process and one test leaves it in Spanish, so each test
    // sets English again before it compares texts.
    void SetUp() override { Texts::Current().Use(AppLanguage::English); }
    void TearDown() override
    {
        // A test that returns early, for example after a failed ASSERT, can leave its follow-up
        // running. A task that was already moved out and awaited counts as ready, so it is not
        // awaited twice.
        if (watch && !watch->isReady()) {
            // Stop has to come before the wait: the held monitor would otherwise keep waiting for
            // its next poll.
            vm.Stop();
            Run(std::move(*watch));
        }
    }

    // A job being followed: the monitor made one poll and waits for the test's reports.
    void Following(int32_t labels, const PrinterProfile& profile = Profile())
    {
        // Start resets the job and puts it in Sending, and WatchAsync then moves it to Printing.
        // The coroutine runs in the call itself up to its first suspension, so the phase can be
        // checked straight away.
        vm.Start(profile, labels);
        watch = std::make_unique<QCoro::Task<>>(vm.WatchAsync(profile, 1));
        // A fatal failure here leaves only this helper; the test that called it goes on.
        ASSERT_EQ(vm.Phase(), PrintPhase::Printing);
    }
    // Moves the time alone. Texts that depend on it change at the next Apply or RefreshTimes.
    void Advance(std::chrono::milliseconds by) { now += by; }
    static void Run(QCoro::Task<> task) { TarelBarcode::Testing::Await(std::move(task)); }

    // Declared before the view model, whose clock reads it, so it is built earlier and destroyed
    // later.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    // The function returns the field's current value at each call, so Advance takes effect without
    // telling the view model.
    PrintProgressViewModel vm{{[this] { return now; }, std::make_shared<HeldClock>()}, nullptr};
    // Declared last and so destroyed first, while the view model its coroutine uses still exists.
    std::unique_ptr<QCoro::Task<>> watch;
};

// A job of 0 labels is counted as 1, so Total is 1 and the big text reads "1 label". The second
// half fills the view model with leftovers and starts again to see them gone.
TEST_F(PrintProgressTest, StartOpensAFreshJob)
{
    vm.Start(Profile(), 0);
    EXPECT_TRUE(vm.IsOpen());
    EXPECT_EQ(vm.Phase(), PrintPhase::Sending);
    EXPECT_EQ(vm.Total(), 1);
    EXPECT_EQ(vm.Header(), "Sending to the printer");
    EXPECT_EQ(vm.Subtitle(), "Shipping \u00B7 ZPL");
    EXPECT_EQ(vm.BigText(), "1 label");
    EXPECT_EQ(vm.SubText(), "Sending the job\u2026");
    EXPECT_TRUE(vm.IsIndeterminate());
    EXPECT_FALSE(vm.CanClose()) << "the send has not ended";
    EXPECT_FALSE(vm.CanCancel());

    // A second job forgets everything of the first.
    vm.Fail(QStringLiteral("boom"));
    Following(10);
    // Leaves a count of 3, a problem, an alert and log lines behind, so that each check after the
    // next Start has something to find cleared.
    vm.Apply(Report(3, 10, {PrinterProblem::HeadOpen}));
    vm.Start(Profile(QStringLiteral("tspl")), 25);
    EXPECT_TRUE(vm.Log().isEmpty());
    EXPECT_TRUE(vm.ProblemsSeen().isEmpty());
    EXPECT_FALSE(vm.Tracking());
    EXPECT_EQ(vm.Printed(), 0);
    EXPECT_EQ(vm.Percent(), 0);
    EXPECT_FALSE(vm.HasAlert());
    EXPECT_EQ(vm.Subtitle(), "Shipping \u00B7 TSPL");
    EXPECT_EQ(vm.BigText(), "25 labels");
    // A dash stands for a figure that cannot be worked out yet, here because no label has been
    // counted.
    EXPECT_EQ(vm.EtaText(), "\u2014");
    EXPECT_EQ(vm.SpeedText(), "\u2014");
}

// One label reads in the singular in both languages, alone and as the labels still to go.
TEST_F(PrintProgressTest, OneLabelIsCountedInTheSingular)
{
    // Whole sentences are compared because in Spanish the verb changes with the number as well:
    // "Falta 1 etiqueta" but "Faltan 2 etiquetas".
    struct Case {
        AppLanguage language;
        const char* one;
        const char* oneToGo;
        const char* twoToGo;
    };
    const Case cases[] = {
        {AppLanguage::English, "1 label", "1 label to go", "2 labels to go"},
        {AppLanguage::Spanish, "1 etiqueta", "Falta 1 etiqueta", "Faltan 2 etiquetas"},
    };
    for (const Case& c : cases) {
        Texts::Current().Use(c.language);
        vm.Start(Profile(), 1);
        EXPECT_EQ(vm.BigText(), QString::fromUtf8(c.one));
        // Ends the job of one label before Following starts another on the same view model.
        vm.Fail(QStringLiteral("boom"));
        Following(3);
        // 1 of 3 printed leaves 2 to go, and the report below with 2 of 3 leaves 1, which brings
        // out the singular.
        vm.Apply(Report(1, 3));
        EXPECT_EQ(vm.SubText(), QString::fromUtf8(c.twoToGo));
        vm.Apply(Report(2, 3));
        EXPECT_EQ(vm.SubText(), QString::fromUtf8(c.oneToGo));
        // The follow-up is stopped and awaited in each round, so none is left running when the
        // next language starts.
        vm.Stop();
        Run(std::move(*watch));
    }
}

// A send that counts its labels shows its share, not a busy bar; held, it stops its spinner and
// says it waits, and says it sends again once resumed.
TEST_F(PrintProgressTest, ACountedSendShowsItsShareAndAHeldOneWaits)
{
    vm.Start(Profile(), 1000);
    // Shared with the view model: the test reads in it what a sender would see, namely whether to
    // hold and whether to stop.
    auto control = std::make_shared<SendControl>();
    vm.Sending(control);
    vm.SentSoFar(300);
    EXPECT_FALSE(vm.IsIndeterminate());
    // 300 labels sent of 1000 are 30 percent. Before the first count the bar would have been
    // indeterminate.
    EXPECT_DOUBLE_EQ(vm.Percent(), 30.0);
    EXPECT_TRUE(vm.ShowSpinner());

    Run(vm.PauseAsync());
    EXPECT_TRUE(control->Held);
    EXPECT_FALSE(vm.ShowSpinner());
    EXPECT_EQ(vm.SubText(), "Sending paused: the rest waits until you press Resume.");
    // Holding does not throw the known share away, so the bar stays at its value and does not turn
    // into a busy one.
    EXPECT_FALSE(vm.IsIndeterminate());

    Run(vm.ResumeAsync());
    EXPECT_FALSE(control->Held);
    EXPECT_TRUE(vm.ShowSpinner());
    EXPECT_EQ(vm.SubText(), "Sending the job\u2026");
}

// A send that stops ends at the next label's end: it offers neither pause nor resume, whether
// it was sending or held when Cancel came, and the log says Cancel was asked.
TEST_F(PrintProgressTest, AStoppingSendOffersNoPauseAndLogsTheCancel)
{
    // Both rounds must end alike. In the second one the send is held first, and Cancel has to
    // release it, since a held sender would never reach the label end where it stops.
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held when cancelled" : "sending when cancelled");
        vm.Start(Profile(), 1000);
        auto control = std::make_shared<SendControl>();
        vm.Sending(control);
        vm.SentSoFar(300);
        if (held) Run(vm.PauseAsync());
        Run(vm.CancelAsync());
        EXPECT_TRUE(control->Cancel.IsCancellationRequested());
        EXPECT_FALSE(control->Held) << "a held send is let go so that it can stop";
        EXPECT_FALSE(vm.PauseCommand()->CanExecute());
        EXPECT_FALSE(vm.ResumeCommand()->CanExecute());
        // Calls the method directly, past the command's CanExecute, so the method itself has to
        // refuse while the job is stopping.
        Run(vm.PauseAsync());
        EXPECT_FALSE(control->Held) << "a pause pressed while stopping holds nothing";
        EXPECT_EQ(vm.Header(), "Stopping the job\u2026");
        EXPECT_TRUE(Lines(vm).contains("Cancel requested")) << Lines(vm).join(" | ").toStdString();
        // Cancel only asks. The phase becomes Cancelled once the sender reports back, here with
        // 300 labels sent.
        vm.SendCancelled(300);
        EXPECT_EQ(vm.Phase(), PrintPhase::Cancelled);
    }
}

// For these profiles WatchAsync ends by itself, with no Stop and no report, and leaves the job in
// Sent. That phase shows 100 percent and a note in place of the figures, since how many labels
// came out is not known.
TEST_F(PrintProgressTest, PrintersThatCannotReportAreShownAsSent)
{
    struct Case {
        const char* name;
        PrinterProfile profile;
    };
    // Either the connection or the language is enough to rule out following: the first and third
    // entries speak ZPL, the second is on the network.
    const Case cases[] = {
        {"spooler queue", Profile(QStringLiteral("zpl"), ConnectionKind::SystemQueue)},
        {"another language on the network", Profile(QStringLiteral("tspl"))},
        {"Bluetooth", Profile(QStringLiteral("zpl"), ConnectionKind::Bluetooth)},
    };
    for (const Case& c : cases) {
        vm.Start(c.profile, 12);
        Run(vm.WatchAsync(c.profile, 1));
        EXPECT_EQ(vm.Phase(), PrintPhase::Sent) << c.name;
        EXPECT_EQ(vm.Percent(), 100) << c.name;
        EXPECT_EQ(vm.Header(), "Sent to the printer") << c.name;
        EXPECT_EQ(vm.BigText(), "12 labels") << c.name;
        EXPECT_FALSE(vm.ShowStats()) << c.name;
        EXPECT_TRUE(vm.ShowSentNote()) << c.name;
        EXPECT_FALSE(vm.PauseCommand()->CanExecute() || vm.ResumeCommand()->CanExecute()
                     || vm.CancelCommand()->CanExecute())
            << c.name;
        EXPECT_TRUE(vm.CloseCommand()->CanExecute()) << c.name;
        EXPECT_EQ(Lines(vm), QStringList{"Job sent: 12 labels"}) << c.name;
        // Nothing is being followed any more, so closing the screen gives up no running job.
        EXPECT_FALSE(vm.Abandon()) << c.name;
    }
}

// Reports are fed in one after another, so each step depends on the one before. A log line appears
// when the set of problems changes, not with each report: seven reports give five lines after "Job
// sent".
TEST_F(PrintProgressTest, ProblemsAreLoggedWhenTheyChangeAndCollectedOnce)
{
    Following(10);
    struct Step {
        const char* name;
        PrintProgress report;
        PrintPhase phase;
        const char* header;
        const char* alertTitle;
    };
    // The pause flag alone gives Paused. As soon as another problem stands beside it the phase is
    // Stopped, because resuming would not be enough to go on.
    const Step steps[] = {
        {"printing", Report(2, 10), PrintPhase::Printing, "Printing labels", ""},
        {"paper out", Report(3, 10, {PrinterProblem::PaperOut}), PrintPhase::Stopped, "Printing stopped", "paper out"},
        {"the same again", Report(3, 10, {PrinterProblem::PaperOut}), PrintPhase::Stopped, "Printing stopped",
         "paper out"},
        {"and the head open", Report(3, 10, {PrinterProblem::PaperOut, PrinterProblem::HeadOpen}), PrintPhase::Stopped,
         "Printing stopped", "paper out \u00B7 head open"},
        {"fixed", Report(4, 10), PrintPhase::Printing, "Printing labels", ""},
        {"paused alone", Report(5, 10, {PrinterProblem::Paused}), PrintPhase::Paused, "Printing paused", "Paused"},
        {"paused with paper out", Report(5, 10, {PrinterProblem::PaperOut, PrinterProblem::Paused}),
         PrintPhase::Stopped, "Printing stopped", "paper out \u00B7 paused"},
    };
    for (const Step& s : steps) {
        vm.Apply(s.report);
        EXPECT_EQ(vm.Phase(), s.phase) << s.name;
        EXPECT_EQ(vm.Header(), s.header) << s.name;
        EXPECT_EQ(vm.AlertTitle(), s.alertTitle) << s.name;
        EXPECT_EQ(vm.Printed(), s.report.Printed) << s.name;
    }
    // The label named is the one after the last printed: 5 printed means it stopped at label 6,
    // with 10 - 5 = 5 to go.
    EXPECT_EQ(vm.SubText(), "Stopped at label 6; 5 to go");
    EXPECT_EQ(vm.AlertText(), "Fix the problem at the printer. TAREL keeps counting as soon as it continues.");
    EXPECT_EQ(vm.Percent(), 50);
    // The repeated paper-out report adds nothing, and neither does the first report, which had no
    // problem to clear. "Printing" is logged when the problems go away.
    EXPECT_EQ(Lines(vm),
              (QStringList{"Job sent: 10 labels", "Label 4: paper out", "Label 4: paper out \u00B7 head open",
                           "Printing", "Label 6: paused", "Label 6: paper out \u00B7 paused"}));
    // Paper out came up in several reports and is listed once; the order is that of first
    // appearance.
    EXPECT_EQ(vm.ProblemsSeen(), (QStringList{"paper out", "head open", "paused"}));
    EXPECT_TRUE(vm.CanResume());
    EXPECT_TRUE(vm.CanCancel());
    EXPECT_FALSE(vm.CanPause());
}

// Each round follows a job of 8 labels to one of its endings, then moves the time on to see that
// the final figures stay as they are.
TEST_F(PrintProgressTest, EndsOfAFollowedJob)
{
    struct Case {
        const char* name;
        PrintProgress report;
        PrintPhase phase;
        const char* big;
        const char* header;
        const char* log;
        double percent;
        bool answered;  // the printer answered before the report
        // Empty means the number is unknown, which is different from a known 0: the last case
        // reports 0 printed and still expects no figure.
        std::optional<int32_t> known;
    };
    // The percentage comes from the reported count, 7 / 8 = 87.5 and 3 / 8 = 37.5, even where the
    // big line of a finished job says 8 of 8.
    const Case cases[] = {
        // The count of a done report is not trusted for the big line.
        {"done", Report(7, 8, {}, true), PrintPhase::Done, "8 of 8 printed", "Printing finished", "8 of 8 printed",
         87.5, false, 7},
        {"lost", Report(3, 8, {PrinterProblem::HeadOpen}, false, true), PrintPhase::Lost, "3 of 8",
         "No answer from the printer", "No answer with 3 printed", 37.5, true, 3},
        // All went and no figure ever came: none is given.
        {"never answered", Report(0, 8, {}, false, true), PrintPhase::Lost, "8 sent", "No answer from the printer",
         "No answer: how many printed is unknown", 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        Following(8);
        Advance(5s);
        // An ordinary report first makes the later count a known one. Without it the lost job has
        // never heard from the printer.
        if (c.answered) vm.Apply(Report(c.report.Printed, 8, c.report.Problems));
        vm.Apply(c.report);
        EXPECT_EQ(vm.Phase(), c.phase) << c.name;
        EXPECT_EQ(vm.KnownPrinted(), c.known) << c.name;
        EXPECT_EQ(vm.BigText(), c.big) << c.name;
        EXPECT_EQ(vm.Header(), c.header) << c.name;
        EXPECT_EQ(Lines(vm).last(), c.log) << c.name;
        EXPECT_DOUBLE_EQ(vm.Percent(), c.percent) << c.name;
        EXPECT_TRUE(vm.CanClose()) << c.name;
        EXPECT_FALSE(vm.CanCancel()) << c.name;
        EXPECT_TRUE(vm.ShowStats()) << c.name << ": the final figures stay";
        // The clock stopped with the job.
        Advance(30s);
        // 35 seconds have passed since the start, yet the elapsed time has to stay at the 5
        // seconds reached when the job ended.
        vm.RefreshTimes();
        EXPECT_EQ(vm.ElapsedText(), "0:05") << c.name;
        EXPECT_EQ(vm.Elapsed(), 5s) << c.name;
        EXPECT_FALSE(vm.Abandon()) << c.name;
        Run(std::move(*watch));
    }
    // The view model still holds the last case of the table, the job that was never answered.
    EXPECT_EQ(vm.AlertTitle(), "The printer stopped answering");
    EXPECT_TRUE(vm.ShowAlert());

    // Nothing moves a finished job.
    Following(8);
    vm.Apply(Report(8, 8, {}, true));
    // Comes after the done report and has to be dropped whole: neither its lower count nor its
    // problem may show.
    vm.Apply(Report(2, 8, {PrinterProblem::PaperOut}));
    EXPECT_EQ(vm.Phase(), PrintPhase::Done);
    EXPECT_EQ(vm.Printed(), 8);
    EXPECT_TRUE(vm.ProblemsSeen().isEmpty());
    Run(std::move(*watch));
}

// Speed is measured from the first printed label and not from the start of the job, so the time
// before that label does not count. The expected texts follow from the running total of the
// Advance calls.
TEST_F(PrintProgressTest, SpeedAndTimeLeft)
{
    Following(10);
    Advance(10s);
    vm.Apply(Report(1, 10));  // the first label fixes the reference time
    Advance(20s);
    vm.RefreshTimes();
    EXPECT_EQ(vm.ElapsedText(), "0:30");
    EXPECT_EQ(vm.SpeedText(), "\u2014") << "one label gives no speed";
    EXPECT_EQ(vm.EtaText(), "\u2014");

    Advance(40s);  // 60 s after the first label
    vm.Apply(Report(5, 10));
    // Label 1 to label 5 is 4 labels in 60 seconds. At 15 seconds each, the 5 that remain take 75
    // seconds, hence 1:15.
    EXPECT_EQ(vm.SpeedText(), "4 / min");
    EXPECT_EQ(vm.EtaText(), "\u2248 1:15");
    EXPECT_EQ(vm.ElapsedText(), "1:10");

    // The report that pauses is counted as printing; from then on the estimate keeps its value
    // while the speed still moves. 5 labels after the first in 2 minutes: 2.5 rounds to even.
    Advance(60s);
    vm.Apply(Report(6, 10, {PrinterProblem::Paused}));
    EXPECT_EQ(vm.SpeedText(), "2 / min");
    // The estimate uses the rate before rounding: 5 labels in 120 seconds are 24 seconds each, and
    // 4 to go make 96 seconds, or 1:36. The rounded 2 per minute would have given 2:00.
    EXPECT_EQ(vm.EtaText(), "\u2248 1:36");
    Advance(60s);
    vm.RefreshTimes();
    EXPECT_EQ(vm.ElapsedText(), "3:10");
    // 5 labels in 180 seconds are about 1.67 a minute, which still rounds to 2.
    EXPECT_EQ(vm.SpeedText(), "2 / min");
    Advance(120s);
    vm.RefreshTimes();
    // 5 labels in 300 seconds are exactly 1 a minute. A fresh estimate would now be 4:00, but it
    // stays at the value it had when the pause came.
    EXPECT_EQ(vm.SpeedText(), "1 / min");
    EXPECT_EQ(vm.EtaText(), "\u2248 1:36");

    // Thousands are grouped, as in the page's counts.
    Following(3000000);
    vm.Apply(Report(1, 3000000));
    Advance(60s);
    vm.Apply(Report(2813586, 3000000));
    // The first label sets the reference and is left out, so 2,813,586 printed after one minute
    // count as 2,813,585.
    EXPECT_EQ(vm.SpeedText(), "2,813,585 / min");

    // A job that ended has no time left, however it ended.
    for (const bool lost : {false, true}) {
        Following(10);
        vm.Apply(Report(1, 10));
        Advance(60s);
        vm.Apply(Report(5, 10));
        // Makes sure there is an estimate to lose; a dash afterwards would mean nothing if there
        // had been one before.
        ASSERT_EQ(vm.EtaText(), "\u2248 1:15");
        if (lost)
            vm.Apply(Report(5, 10, {}, false, true));
        else
            vm.Fail(QStringLiteral("The printer closed the link"), 5, {});
        EXPECT_EQ(vm.EtaText(), "\u2014") << (lost ? "lost" : "failed");
    }
}

TEST_F(PrintProgressTest, ClockText)
{
    struct Case {
        std::chrono::milliseconds span;
        const char* text;
    };
    // Part seconds are cut off, so 7999 ms reads 0:07, and a negative span reads as zero. Hours
    // appear from 60 minutes on and start again after a day, so 25 h reads the same as 1 h.
    const Case cases[] = {
        {0ms, "0:00"},
        {7s, "0:07"},
        {7999ms, "0:07"},
        {12min + 34s, "12:34"},
        {59min + 59s, "59:59"},
        {60min, "1:00:00"},
        {10h + 5min + 3s, "10:05:03"},
        {25h, "1:00:00"},
        {-3s, "0:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintProgressViewModel::Clock(c.span), c.text) << c.span.count();
}

// Bindings are told about a derived flag only through its own signal, so a phase change has to
// raise one for each of them. A new flag derived from the phase belongs in this list too.
TEST_F(PrintProgressTest, PhaseChangesAnnounceEveryDerivedFlagAndTheCommands)
{
    vm.Start(Profile(), 3);
    using VM = PrintProgressViewModel;
    using Signal = Announced<VM>::Signal;
    // The order counts: the signals recorded straight after PhaseChanged are compared with this
    // list one by one.
    const std::vector<Signal> flags{&VM::ShowSpinnerChanged,     &VM::ShowAlertChanged, &VM::ShowCheckChanged,
                                    &VM::IsIndeterminateChanged, &VM::CanPauseChanged,  &VM::CanResumeChanged,
                                    &VM::CanCancelChanged,       &VM::CanCloseChanged,  &VM::ShowStatsChanged,
                                    &VM::IsWarningChanged,       &VM::IsSuccessChanged, &VM::ShowSentNoteChanged};
    std::vector<Signal> watched = flags;
    watched.insert(watched.end(),
                   {&VM::PhaseChanged, &VM::HasAlertChanged, &VM::AlertTitleChanged, &VM::AlertTextChanged,
                    &VM::HeaderChanged, &VM::BigTextChanged, &VM::LogChanged});
    Announced<VM> names(vm, watched);
    QSignalSpy pause(vm.PauseCommand(), &TarelBarcode::UI::ViewModels::Command::CanExecuteChanged);
    QSignalSpy close(vm.CloseCommand(), &TarelBarcode::UI::ViewModels::Command::CanExecuteChanged);
    vm.Fail(QStringLiteral("Could not connect to the printer."));
    const qsizetype at = names.IndexOf(&VM::PhaseChanged);
    // A negative index means the phase was never announced. This check and the next keep the range
    // taken from the recorded order inside its bounds.
    ASSERT_GE(at, 0);
    ASSERT_GE(names.Order().size(), at + 1 + flags.size());
    EXPECT_EQ(std::vector<Signal>(names.Order().begin() + at + 1, names.Order().begin() + at + 1 + flags.size()),
              flags);
    // Buttons follow the command's own signal, so each command has to raise it too, and once per
    // phase change is enough.
    EXPECT_EQ(pause.count(), 1);
    EXPECT_EQ(close.count(), 1);
    EXPECT_TRUE(names.Has(&VM::HasAlertChanged));
    EXPECT_EQ(vm.AlertTitle(), "Could not send");
    EXPECT_EQ(vm.AlertText(), "Could not connect to the printer.");
    EXPECT_EQ(Lines(vm), QStringList{"Could not connect to the printer."});
    EXPECT_TRUE(vm.CanClose());

    names.Clear();
    vm.Fail(QStringLiteral("Could not connect to the printer."));
    EXPECT_FALSE(names.Has(&VM::PhaseChanged)) << "an equal value announces nothing";
}

// The answer depends on the phase: Printing, Paused and Stopped count as running, while Done and
// Lost do not. Abandon closes the screen either way and leaves the phase alone.
TEST_F(PrintProgressTest, AbandonTellsWhetherTheJobWasStillRunning)
{
    struct Case {
        const char* name;
        // Empty means no report is applied, so the job is still as Following left it.
        std::optional<PrintProgress> report;
        bool running;
    };
    const Case cases[] = {
        {"printing", std::nullopt, true},
        {"paused", Report(1, 4, {PrinterProblem::Paused}), true},
        {"stopped", Report(1, 4, {PrinterProblem::RibbonOut}), true},
        {"done", Report(4, 4, {}, true), false},
        {"lost", Report(1, 4, {}, false, true), false},
    };
    for (const Case& c : cases) {
        Following(4);
        if (c.report) vm.Apply(*c.report);
        const PrintPhase phase = vm.Phase();
        EXPECT_EQ(vm.Abandon(), c.running) << c.name;
        EXPECT_FALSE(vm.IsOpen()) << c.name;
        EXPECT_EQ(vm.Phase(), phase) << c.name << ": the phase stays";
        Run(std::move(*watch));  // the follow-up ends quietly
    }
}

// The default profile points at a port where connecting fails, so each command ends in an error.
// The error must reach the log without the job being taken for paused or cancelled.
TEST_F(PrintProgressTest, FailedCommandsLogTheErrorAndChangeNothing)
{
    Following(6);
    vm.Apply(Report(2, 6));
    Run(vm.PauseAsync());
    const QStringList lines = Lines(vm);
    ASSERT_GE(lines.size(), 2);
    // The connection error is logged before the request line, so it is the last but one.
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("Could not connect to the printer."))
        << lines.join('|').toStdString();
    EXPECT_EQ(lines.last(), "Pause requested");
    EXPECT_EQ(vm.Phase(), PrintPhase::Printing);

    Run(vm.CancelAsync());
    EXPECT_EQ(vm.Phase(), PrintPhase::Printing) << "the cancel did not reach the printer";
    // The button stays available, so the user can try the cancel again.
    EXPECT_TRUE(vm.CancelCommand()->CanExecute());
    EXPECT_TRUE(Lines(vm).last().startsWith("Could not connect to the printer."));
    vm.Abandon();
    Run(std::move(*watch));

    // Without a followed job the commands do nothing at all.
    vm.Start(Profile(QStringLiteral("tspl")), 2);
    Run(vm.WatchAsync(Profile(QStringLiteral("tspl")), 1));
    // The job is in Sent, and nothing follows it. Comparing the size of the log is enough to see
    // that neither command wrote a line.
    const qsizetype before = vm.Log().size();
    Run(vm.PauseAsync());
    Run(vm.CancelAsync());
    EXPECT_EQ(vm.Log().size(), before);
    EXPECT_EQ(vm.Phase(), PrintPhase::Sent);
}

// Builds the race on purpose: a report of the first job is already queued for this thread when the
// second job starts, and is delivered only afterwards.
TEST_F(PrintProgressTest, ReportsOfAnEarlierJobNeverReachTheNextOne)
{
    TarelBarcode::Testing::ZplEmulator printer;
    printer.Script({{{TarelBarcode::Testing::HostStatus({1}, 0, {}, 2)}}});
    Following(4, Profile(QStringLiteral("zpl"), ConnectionKind::Network, printer.Port()));
    // The answer's report is on its way to this thread when the next job starts.
    ASSERT_TRUE(printer.WaitForEvent("answered"));
    // Sleeping does not run this thread's event loop, so the report has time to be queued but is
    // not handled yet.
    QThread::msleep(100);
    vm.Start(Profile(), 9);
    // Delivers the late report now, with the new job in place. If it were accepted, the phase
    // would leave Sending and its problem would be listed.
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.Phase(), PrintPhase::Sending);
    EXPECT_EQ(vm.BigText(), "9 labels");
    EXPECT_TRUE(vm.ProblemsSeen().isEmpty());
    Run(std::move(*watch));
}

}  // namespace
