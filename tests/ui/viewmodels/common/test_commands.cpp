#include "support/AwaitTask.h"
#include "support/QtTestApp.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <gtest/gtest.h>

#include <QFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

using namespace TarelBarcode;
using UI::ViewModels::AsyncCommand;
using UI::ViewModels::Command;

namespace {

TEST(Command, RunsOnlyWhileEnabledAndAnnouncesChanges)
{
    bool enabled = false;
    QStringList ran;
    Command command([&](const QVariant& p) { ran << p.toString(); }, [&](const QVariant&) { return enabled; });
    QSignalSpy changed(&command, &Command::CanExecuteChanged);
    command.Execute(QStringLiteral("a"));
    enabled = true;
    command.NotifyCanExecuteChanged();
    command.Execute(QStringLiteral("b"));
    EXPECT_EQ(ran, QStringList{"b"});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(Command([](const QVariant&) {}).CanExecute());
}

// A run that waits until the test opens its gate.
struct GatedRun {
    QPromise<void> gate;
    bool fail = false;
    int runs = 0;

    GatedRun() { gate.start(); }
    QCoro::Task<> Run()
    {
        ++runs;
        QFuture<void> opened = gate.future();
        co_await opened;
        if (fail) throw std::runtime_error("broken");
    }
};

class AsyncCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    void TearDown() override { AsyncCommand::SetFailureSink({}); }
};

TEST_F(AsyncCommandTest, IsDisabledWhileItRunsAndEnabledAgainAfterAFailure)
{
    GatedRun run;
    run.fail = true;
    AsyncCommand command([&](QVariant) { return run.Run(); });
    QStringList failures;
    AsyncCommand::SetFailureSink([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            failures << ex.what();
        }
    });
    QSignalSpy changed(&command, &Command::CanExecuteChanged);

    command.Execute();
    EXPECT_TRUE(command.IsRunning());
    EXPECT_FALSE(command.CanExecute());
    command.Execute();  // a second press does nothing
    EXPECT_EQ(run.runs, 1);

    run.gate.finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !command.IsRunning(); }, 2000));
    EXPECT_TRUE(command.CanExecute());
    EXPECT_EQ(failures, QStringList{"broken"});
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(AsyncCommandTest, CodeCanStartItWhileItRunsAndSeesTheFailure)
{
    GatedRun first;
    GatedRun second;
    second.fail = true;
    int calls = 0;
    AsyncCommand command([&](QVariant) { return ++calls == 1 ? first.Run() : second.Run(); });
    command.Execute();
    QCoro::Task<> direct = command.ExecuteAsync();
    EXPECT_EQ(calls, 2);
    first.gate.finish();
    QTest::qWait(10);
    EXPECT_TRUE(command.IsRunning());  // the direct run still waits
    second.gate.finish();
    bool threw = false;
    const auto awaitDirect = [&]() -> QCoro::Task<> {
        try {
            co_await direct;
        } catch (const std::runtime_error&) {
            threw = true;
        }
    };
    TarelBarcode::Testing::Await(awaitDirect());
    EXPECT_TRUE(threw);
    EXPECT_FALSE(command.IsRunning());
}

}  // namespace

namespace {

class Counter : public UI::ViewModels::ObservableObject {
    Q_OBJECT
public:
    void Set(int v) { SetProperty(value, v, &Counter::ValueChanged); }
    int value = 0;

signals:
    void ValueChanged();
};

TEST(ObservableObject, ObserversSeeTheValueNowAndAfterEachRealChange)
{
    Counter counter;
    QObject context;
    std::vector<int> seen;
    UI::ViewModels::Follow(
        &context, counter, [&] { seen.push_back(counter.value); }, &Counter::ValueChanged);
    counter.Set(1);
    counter.Set(1);
    counter.Set(2);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

}  // namespace

#include "test_commands.moc"
