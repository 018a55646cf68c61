#include "ServicesTestSupport.h"

#include "ui/services/CrashGuard.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

using namespace TarelBarcode::UI::Services;
using TarelBarcode::Testing::ReadAll;
using TarelBarcode::Testing::WriteAll;

namespace {

class RecordingDialogs : public IErrorDialogs {
public:
    bool Show(const ErrorDialogContent& content, std::function<void()> closed) override
    {
        shown.push_back(content);
        close = std::move(closed);
        return true;
    }
    std::vector<ErrorDialogContent> shown;
    std::function<void()> close;
};

class CrashGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CrashGuard::ResetForTesting();
        CrashGuard::SetFolder(QDir(dir.path()).filePath(QStringLiteral("TarelBarcode")));
    }
    void TearDown() override { CrashGuard::ResetForTesting(); }
    QString Log() const { return QString::fromUtf8(ReadAll(CrashGuard::LogPath())); }

    QTemporaryDir dir;
};

// A child process, killed when the object goes.
class Running {
public:
    Running(const QString& program, const QStringList& arguments, bool sleeper = false)
    {
        if (sleeper) {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TAREL_SLEEPER"), QStringLiteral("1"));
            process_.setProcessEnvironment(env);
        }
        process_.start(program, arguments);
        process_.waitForStarted();
    }
    ~Running()
    {
        process_.kill();
        process_.waitForFinished();
    }
    qint64 Pid() const { return process_.processId(); }

private:
    QProcess process_;
};

}  // namespace

TEST(CrashGuardHelper, Sleep)
{
    if (qgetenv("TAREL_SLEEPER") != "1") GTEST_SKIP() << "a second running instance for the marker tests";
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

TEST_F(CrashGuardTest, EntriesHaveHeaderDetailFailureAndDashesWithSecretsRedacted)
{
    CrashGuard::Log(QStringLiteral("Interfaz"), std::make_exception_ptr(std::runtime_error("se cayó")));
    CrashGuard::Log(QStringLiteral("Inicio"), nullptr, QStringLiteral("Server=db;Uid=ana;PWD=hunter2;Port=3306"));
    try {
        try {
            throw std::out_of_range("inner");
        } catch (...) {
            std::throw_with_nested(std::logic_error("outer Password=abc"));
        }
    } catch (...) {
        CrashGuard::Log(QStringLiteral("Interfaz"), std::current_exception());
    }

    const QByteArray bytes = ReadAll(CrashGuard::LogPath());
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    const QString dashes(80, u'-');
    ASSERT_GE(lines.size(), 10);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" · Interfaz · versión "))) << lines[0].toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d · ")).match(lines[0]).hasMatch());
    EXPECT_EQ(lines[1], QStringLiteral("std::runtime_error: se cayó"));
    EXPECT_EQ(lines[2], dashes);
    EXPECT_TRUE(lines[3].contains(QStringLiteral(" · Inicio · ")));
    EXPECT_EQ(lines[4], QStringLiteral("Server=db;Uid=ana;PWD=***;Port=3306"));
    EXPECT_EQ(lines[5], dashes);
    EXPECT_EQ(lines[7], QStringLiteral("std::_Nested_exception<std::logic_error>: outer Password=***"));
    EXPECT_EQ(lines[8], QStringLiteral(" ---> std::out_of_range: inner"));
    EXPECT_FALSE(bytes.contains("hunter2"));

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(CrashGuard::LogPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(CrashGuardTest, TheLogTurnsOverOnlyPastOneMebibyte)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool rotated;
    };
    const Case cases[] = {{"exactly 1 MiB is appended to", 1048576, false},
                          {"one byte more turns over", 1048577, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(CrashGuard::Folder());
        WriteAll(CrashGuard::PreviousLogPath(), "old generation");
        WriteAll(CrashGuard::LogPath(), QByteArray(c.size, 'x'));
        CrashGuard::Log(QStringLiteral("Interfaz"), nullptr, QStringLiteral("nuevo"));
        const QByteArray log = ReadAll(CrashGuard::LogPath());
        const QByteArray previous = ReadAll(CrashGuard::PreviousLogPath());
        if (c.rotated) {
            EXPECT_EQ(previous.size(), c.size);
            EXPECT_TRUE(log.startsWith("\xEF\xBB\xBF"));
            EXPECT_LT(log.size(), 1000);
        } else {
            EXPECT_EQ(previous, "old generation");
            EXPECT_GT(log.size(), c.size);
        }
        EXPECT_TRUE(log.contains("nuevo"));
    }
}

TEST_F(CrashGuardTest, TheMarkerCountsOnlyAnotherRunningInstanceOfThisProgram)
{
    Running twin(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=CrashGuardHelper.Sleep")}, true);
    Running other(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_GT(twin.Pid(), 0);
    ASSERT_GT(other.Pid(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both have exec'd
    struct Case {
        const char* name;
        QByteArray marker;
        bool running;
    };
    const Case cases[] = {
        {"a running instance", QByteArray::number(twin.Pid()) + " 2026-01-02 03:04:05", true},
        {"only digits", QByteArray::number(twin.Pid()), true},
        {"another program", QByteArray::number(other.Pid()) + " 2026-01-02 03:04:05", false},
        {"this very process", QByteArray::number(getpid()) + " 2026-01-02 03:04:05", false},
        {"not a number", "abc 2026-01-02 03:04:05", false},
        {"leading blank, read whole", " " + QByteArray::number(twin.Pid()), true},
        {"no such process", "2147483000 2026-01-02 03:04:05", false},
    };
    QDir().mkpath(CrashGuard::Folder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(CrashGuard::MarkerPath(), c.marker);
        EXPECT_EQ(CrashGuard::MarkerOwnerIsRunning(), c.running);
    }
}

TEST_F(CrashGuardTest, AnAbandonedMarkerGivesOneNoticeAndIsReplacedByThisRun)
{
    QDir().mkpath(CrashGuard::Folder());
    WriteAll(CrashGuard::MarkerPath(), "garbage");
    auto dialogs = std::make_shared<RecordingDialogs>();
    CrashGuard::Install(true, dialogs);
    EXPECT_TRUE(CrashGuard::PreviousRunCrashed());
    const QString marker = QString::fromUtf8(ReadAll(CrashGuard::MarkerPath()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").arg(getpid()))
                    .match(marker)
                    .hasMatch())
        << marker.toStdString();

    CrashGuard::ShowPreviousCrashNotice();
    CrashGuard::ShowPreviousCrashNotice();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_TRUE(dialogs->shown[0].Body.contains(CrashGuard::LogPath()));
    EXPECT_TRUE(Log().contains(QStringLiteral("La sesión anterior terminó de forma inesperada (sin cierre normal).")));

    CrashGuard::DeleteMarker();
    CrashGuard::ResetForTesting();
    CrashGuard::Install(true, dialogs);
    EXPECT_FALSE(CrashGuard::PreviousRunCrashed()) << "no marker, no notice";
}

TEST_F(CrashGuardTest, OutsideTheDesktopNoMarkerIsWrittenAndNothingIsShown)
{
    auto dialogs = std::make_shared<RecordingDialogs>();
    CrashGuard::Install(false, dialogs);
    CrashGuard::Deliver([]() -> bool { throw std::runtime_error("x"); });
    EXPECT_FALSE(QFile::exists(CrashGuard::MarkerPath()));
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_TRUE(Log().contains(QStringLiteral("Interfaz")));
}

TEST_F(CrashGuardTest, AThrowingSlotIsLoggedShownOnceAndTheLoopGoesOn)
{
    auto& app = TarelBarcode::Testing::TestApp();
    auto dialogs = std::make_shared<RecordingDialogs>();
    CrashGuard::Install(true, dialogs);
    bool after = false;
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("primer fallo"); });
    QTimer::singleShot(5, &app, [] { throw std::invalid_argument("segundo fallo"); });
    QTimer::singleShot(20, &app, [&] {
        after = true;
        app.quit();
    });
    app.exec();

    EXPECT_TRUE(after) << "the loop went on after the failures";
    EXPECT_EQ(Log().count(QStringLiteral(" · Interfaz · ")), 2);
    ASSERT_EQ(dialogs->shown.size(), 1u) << "no second dialog while one is open";
    EXPECT_TRUE(dialogs->shown[0].Body.startsWith(QStringLiteral("primer fallo\r\n\r\n")));
    EXPECT_TRUE(dialogs->shown[0].Body.contains(CrashGuard::LogPath()));
    EXPECT_EQ(dialogs->shown[0].Detail, QStringLiteral("std::runtime_error"));
    EXPECT_FALSE(QFile::exists(CrashGuard::MarkerPath())) << "a normal quit removes the marker";

    dialogs->close();
    CrashGuard::Deliver([]() -> bool { throw std::runtime_error("tercero"); });
    EXPECT_EQ(dialogs->shown.size(), 2u);
}

TEST_F(CrashGuardTest, ANonTerminatingFailureIsOnlyLoggedAndAThrownTextIsItsDetail)
{
    auto dialogs = std::make_shared<RecordingDialogs>();
    CrashGuard::Install(true, dialogs);
    CrashGuard::OnFatalException(std::make_exception_ptr(QStringLiteral("solo texto")), false);
    EXPECT_TRUE(Log().contains(QStringLiteral(" · Error no controlado · ")));
    EXPECT_TRUE(Log().contains(QStringLiteral("\r\nsolo texto\r\n")));
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_TRUE(QFile::exists(CrashGuard::MarkerPath())) << "the marker stays";
}

// Ends this process through an unhandled failure on a thread (started by the test below).
TEST(CrashGuardHelper, DieOnAThread)
{
    if (qgetenv("TAREL_DIE") != "1")
        GTEST_SKIP() << "runs inside CrashGuardTest.AFatalFailureIsLoggedAndShownByTheHelper";
    TarelBarcode::Testing::TestApp();
    CrashGuard::SetFolder(qEnvironmentVariable("TAREL_GUARD_FOLDER"));
    CrashGuard::Install(true, nullptr, std::make_shared<HelperFatalErrorBox>(qEnvironmentVariable("TAREL_BOX")));
    std::thread([] { throw std::runtime_error("sin remedio PWD=oculta"); }).join();
}

TEST_F(CrashGuardTest, AFatalFailureIsLoggedAndShownByTheHelper)
{
    const QString box = QDir(dir.path()).filePath(QStringLiteral("box.sh"));
    const QString shown = QDir(dir.path()).filePath(QStringLiteral("shown.txt"));
    WriteAll(box, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(shown).toUtf8());
    chmod(QFile::encodeName(box).constData(), 0700);
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAREL_DIE"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAREL_GUARD_FOLDER"), CrashGuard::Folder());
    env.insert(QStringLiteral("TAREL_BOX"), box);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=CrashGuardHelper.DieOnAThread")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_TRUE(Log().contains(QStringLiteral(" · Error fatal · ")));
    EXPECT_TRUE(Log().contains(QStringLiteral("std::runtime_error: sin remedio PWD=***")));
    EXPECT_FALSE(QFile::exists(CrashGuard::MarkerPath())) << "the marker goes before the box";
    const QString args = QString::fromUtf8(ReadAll(shown));
    EXPECT_TRUE(args.startsWith(QStringLiteral("--fatal-error-box\n"))) << args.toStdString();
    EXPECT_TRUE(args.contains(QStringLiteral("sin remedio PWD=***")));
    EXPECT_FALSE(args.contains(QStringLiteral("oculta")));
    EXPECT_TRUE(args.contains(CrashGuard::LogPath()));

    const auto request = FatalErrorBoxRequest::FromArguments(
        {QStringLiteral("prog"), QStringLiteral("--fatal-error-box"), QStringLiteral("T"), QStringLiteral("X")});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Title, QStringLiteral("T"));
}
