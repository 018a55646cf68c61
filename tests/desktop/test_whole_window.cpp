#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "core/model/Variables.h"
#include "support/LoopbackPrinter.h"
#include "support/PictureChecks.h"
#include "support/TestPaths.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/styles/Skins.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

using namespace TarelBarcode;

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "tests_desktop";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs xdotool and gives its output; empty when it failed.
QString XDo(const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs) || tool.exitCode() != 0) return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The first window whose title matches the pattern, waiting for it to appear.
QString WaitForWindow(const QString& titlePattern)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString ids =
            XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titlePattern});
        if (!ids.isEmpty()) return ids.split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    }
    return {};
}

QString TitleOf(const QString& window)
{
    return XDo({QStringLiteral("getwindowname"), window});
}

// The titles of every shown window, for a failure message.
QString ShownTitles()
{
    QStringList titles;
    const QString ids =
        XDo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")});
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) titles << TitleOf(id);
    return titles.join(QStringLiteral(" | "));
}

void Keys(const QString& window, const QString& keys)
{
    XDo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    XDo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

bool WaitForTitle(const QString& window, const QString& title)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (TitleOf(window) == title) return true;
        QThread::msleep(100);
    }
    return false;
}

// The window's part of the screen, taken again while it is still one colour (not painted yet);
// kept in the artefacts folder unless blank, and given back for the test's own checks.
QImage SaveScreenshot(const QString& window, const QString& name)
{
    App();
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_NE(screen, nullptr);
    if (!screen) return {};
    const QImage shot = Testing::TakeUnblank([&] {
        // The window's place on the screen, then that part of the whole screen.
        QMap<QString, int> geometry;
        const QString shell = XDo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            const auto parts = line.split(QLatin1Char('='));
            if (parts.size() == 2) geometry[parts[0]] = parts[1].toInt();
        }
        return screen
            ->grabWindow(0, geometry.value(QStringLiteral("X")), geometry.value(QStringLiteral("Y")),
                         geometry.value(QStringLiteral("WIDTH"), -1), geometry.value(QStringLiteral("HEIGHT"), -1))
            .toImage();
    });
    EXPECT_FALSE(Testing::IsBlank(shot)) << name.toStdString() << " is blank";
    Testing::SaveChecked(shot, Testing::ArtefactsFolder() + u'/' + name);
    return shot;
}

// At least the share of the picture has the colour (a skin's large areas: window, ribbon, canvas).
void ExpectShareOfColour(const QImage& shot, const QColor& colour, double share, const char* what)
{
    EXPECT_GE(Testing::ShareOfColour(shot, shot.rect(), colour), share) << what << " " << colour.name().toStdString();
}

// What the process has read so far through read calls, from its /proc entry; -1 when unknown.
qint64 BytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

class WholeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(home_.isValid());
        // A label with three objects, named as the title will show it.
        Core::LabelDocument label;
        label.Name = QStringLiteral("Envio");
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000,
                                                               QStringLiteral("Titulo"), QStringLiteral("Hola")));
        label.Objects.emplace_back(
            Core::ObjectFactory::Create(Core::NewObjectKind::Rectangle, 1000, 1000, QStringLiteral("Marco")));
        label.Objects.emplace_back(
            Core::ObjectFactory::Create(Core::NewObjectKind::Line, 1000, 9000, QStringLiteral("Raya")));
        path_ = home_.filePath(QStringLiteral("Envio.tlab"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Core::TlabSerializer::Serialize(label));
    }

    void Start(bool singleView, bool tablet = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (tablet) environment.insert(QStringLiteral("TAREL_TABLET"), QStringLiteral("1"));
        // Settings and logs of this run stay in its own folder.
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (singleView) environment.insert(QStringLiteral("TAREL_SINGLEVIEW"), QStringLiteral("1"));
        program_.setProcessEnvironment(environment);
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program_.start(QStringLiteral(TAREL_PROGRAM), {path_});
        ASSERT_TRUE(program_.waitForStarted());
    }

    void WriteSettings(UI::Services::AppSettings settings)
    {
        const QString folder = home_.filePath(QStringLiteral("config/TarelBarcode"));
        QDir().mkpath(folder);
        UI::Services::AppSettingsStore::Save(settings, folder + QStringLiteral("/settings.json"));
    }

    void TearDown() override
    {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    qsizetype ObjectsInFile() const
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return -1;
        return static_cast<qsizetype>(Core::TlabSerializer::Deserialize(file.readAll()).Objects.size());
    }

    QTemporaryDir home_;
    QString path_;
    QProcess program_;
};

TEST_F(WholeWindow, DesktopHostOpensTheFileAsksBeforeClosingAndExitsCleanly)
{
    Start(false);
    // The splash runs first; the main window follows with the file's name in its title.
    const QString splash = WaitForWindow(QStringLiteral("^TAREL Dorivur$"));
    ASSERT_FALSE(splash.isEmpty());
    QThread::msleep(900);
    SaveScreenshot(splash, QStringLiteral("splash.png"));
    const QString title = QString::fromUtf8("TAREL Dorivur — Envio.tlab");
    // xdotool's patterns are byte-wise: match the ASCII end of the title, then compare it whole.
    const QString window = WaitForWindow(QStringLiteral("Envio\\.tlab$"));
    ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
    EXPECT_EQ(TitleOf(window), title);
    QThread::msleep(500);
    SaveScreenshot(window, QStringLiteral("main-window.png"));

    // The change: the surface has the focus; select everything and delete it.
    Keys(window, QStringLiteral("ctrl+a"));
    Keys(window, QStringLiteral("Delete"));
    ASSERT_TRUE(WaitForTitle(window, title + QStringLiteral(" *")));

    Keys(window, QStringLiteral("ctrl+q"));
    QString box = WaitForWindow(QStringLiteral("^TAREL Dorivur$"));
    ASSERT_FALSE(box.isEmpty());
    QThread::msleep(300);
    SaveScreenshot(box, QStringLiteral("main-window-save-question.png"));
    Keys(box, QStringLiteral("Escape"));  // Cancel: the window stays with its change
    QThread::msleep(500);
    EXPECT_EQ(program_.state(), QProcess::Running);
    EXPECT_EQ(TitleOf(window), title + QStringLiteral(" *"));
    EXPECT_EQ(ObjectsInFile(), 3);

    Keys(window, QStringLiteral("ctrl+q"));
    box = WaitForWindow(QStringLiteral("^TAREL Dorivur$"));
    ASSERT_FALSE(box.isEmpty());
    Keys(box, QStringLiteral("Return"));  // Save
    ASSERT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_EQ(ObjectsInFile(), 0);
}

// A SIGTERM (a logout) is an orderly end, also with unsaved changes nobody can be asked about:
// the run ends normally, its settings stay as written, and the next start has no crash to report.
TEST_F(WholeWindow, ASigtermEndsTheRunInOrder)
{
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    WriteSettings(settings);
    Start(false);
    const QString window = WaitForWindow(QStringLiteral("Envio\\.tlab$"));
    ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
    Keys(window, QStringLiteral("ctrl+a"));
    Keys(window, QStringLiteral("Delete"));
    ASSERT_TRUE(WaitForTitle(window, QString::fromUtf8("TAREL Dorivur — Envio.tlab *")));
    const QString folder = home_.filePath(QStringLiteral("config/TarelBarcode"));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/sesion.abierta")));

    program_.terminate();
    ASSERT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/sesion.abierta")))
        << "the next start would report a crash";
    EXPECT_EQ(UI::Services::AppSettingsStore::Load(folder + QStringLiteral("/settings.json")).RecentFiles,
              QStringList{path_});
    EXPECT_EQ(ObjectsInFile(), 3) << "nothing is saved without asking";
}

// A SIGTERM while a large label opens ends the run at once, not once the label is shown: while
// its bytes are read, and later, while the label is made ready and first drawn.
TEST_F(WholeWindow, ASigtermWhileALargeLabelOpensEndsTheRunAtOnce)
{
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    WriteSettings(settings);
    Core::LabelDocument label;
    for (int i = 0; i < 400000; ++i)
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Rectangle, 1000 + i % 50000, 1000,
                                                               QStringLiteral("R%1").arg(i)));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Core::TlabSerializer::Serialize(label));
    file.close();
    const qint64 size = QFileInfo(path_).size();
    const QString marker = home_.filePath(QStringLiteral("config/TarelBarcode/sesion.abierta"));

    for (const int afterRead : {300, 6000}) {
        SCOPED_TRACE(afterRead);
        Start(false);
        // The window shows once the start-up file is read; the read is under way once its bytes are in.
        QElapsedTimer waited;
        waited.start();
        while (BytesRead(program_.processId()) < size && waited.elapsed() < 20000) QThread::msleep(20);
        ASSERT_GE(BytesRead(program_.processId()), size);
        QThread::msleep(afterRead);
        ASSERT_EQ(program_.state(), QProcess::Running);
        QElapsedTimer clock;
        clock.start();
        program_.terminate();
        ASSERT_TRUE(program_.waitForFinished(60000));
        EXPECT_LT(clock.elapsed(), 2000) << "the open ran on after the signal";
        EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program_.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(marker)) << "the next start would report a crash";
    }
}

TEST_F(WholeWindow, SingleViewHostShowsItsOneWindowAndExitsCleanly)
{
    // The title is in the interface's language.
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    settings.Language = UI::Localization::AppLanguage::English;
    WriteSettings(settings);
    Start(true);
    // The single view opens the label of its command line, unchanged.
    const QString window = WaitForWindow(QStringLiteral("^TAREL Dorivur \\(Android mode\\)$"));
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500);
    SaveScreenshot(window, QStringLiteral("single-view.png"));
    Keys(window, QStringLiteral("ctrl+q"));  // nothing to save: the exit asks nothing
    ASSERT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0);
    EXPECT_EQ(ObjectsInFile(), 3);
}

TEST_F(WholeWindow, MainWindowInEverySkin)
{
    for (auto skin : UI::Styles::Skins::All()) {
        const QString name = Core::EnumName(skin);
        SCOPED_TRACE(name.toStdString());
        UI::Services::AppSettings settings;
        settings.Skin = skin;
        settings.ShowSplash = false;
        settings.Language = UI::Localization::AppLanguage::Spanish;
        WriteSettings(settings);
        Start(false);
        const QString window = WaitForWindow(QStringLiteral("Envio\\.tlab$"));
        ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
        QThread::msleep(400);
        const QImage shot = SaveScreenshot(window, QStringLiteral("main-window-") + name + QStringLiteral(".png"));
        const auto& palette = UI::Styles::Skins::Palette(skin);
        ExpectShareOfColour(shot, palette.Ribbon, 0.03, "the ribbon");
        ExpectShareOfColour(shot, palette.Canvas, 0.01, "the canvas");
        Keys(window, QStringLiteral("ctrl+q"));
        ASSERT_TRUE(program_.waitForFinished(15000));
        EXPECT_EQ(program_.exitCode(), 0);
    }
}

// The tablet layout of the real program on an X server, kept as a picture of its touch sizes.
TEST_F(WholeWindow, TheTabletLayoutOnTheLiveWindow)
{
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    settings.Language = UI::Localization::AppLanguage::Spanish;
    WriteSettings(settings);
    Start(false, true);
    const QString window = WaitForWindow(QStringLiteral("Envio\\.tlab$"));
    ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
    XDo({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QStringLiteral("1280"),
         QStringLiteral("800")});
    QThread::msleep(700);
    SaveScreenshot(window, QStringLiteral("tablet-home.png"));
    EXPECT_EQ(program_.state(), QProcess::Running);
    Keys(window, QStringLiteral("ctrl+q"));
    ASSERT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitCode(), 0);
}

// The language switched on the live window, there and back, in both hosts and at both sizes: the
// pictures are for looking at the ribbon after each switch.
TEST_F(WholeWindow, LanguageSwitchedOnTheLiveWindow)
{
    struct Case {
        const char* name;
        bool singleView;
        QSize size;  // empty: the host's own
    };
    const Case cases[] = {
        {"desktop-1100", false, QSize(1100, 720)},
        {"desktop-1280", false, QSize(1280, 800)},
        {"single-view", true, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI::Services::AppSettings settings;
        settings.ShowSplash = false;
        settings.Language = UI::Localization::AppLanguage::Spanish;
        WriteSettings(settings);
        Start(c.singleView);
        const QString window = WaitForWindow(c.singleView ? QStringLiteral("^TAREL Dorivur \\(modo Android\\)$")
                                                          : QStringLiteral("Envio\\.tlab$"));
        ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
        if (!c.size.isEmpty())
            XDo({QStringLiteral("windowsize"), QStringLiteral("--sync"), window, QString::number(c.size.width()),
                 QString::number(c.size.height())});
        QThread::msleep(600);
        const QString prefix = QStringLiteral("live-switch-") + QString::fromLatin1(c.name);
        const int width = SaveScreenshot(window, prefix + QStringLiteral("-es.png")).width();
        // The two halves of the language switch at the ribbon's top right corner.
        const struct {
            int fromRight;
            const char* suffix;
        } clicks[] = {{43, "-en.png"}, {106, "-es-again.png"}};
        for (const auto& click : clicks) {
            XDo({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                 QString::number(width - click.fromRight), QStringLiteral("21"), QStringLiteral("click"),
                 QStringLiteral("1")});
            QThread::msleep(700);
            SaveScreenshot(window, prefix + QString::fromLatin1(click.suffix));
        }
        EXPECT_EQ(program_.state(), QProcess::Running);
        Keys(window, QStringLiteral("ctrl+q"));
        ASSERT_TRUE(program_.waitForFinished(15000));
        EXPECT_EQ(program_.exitCode(), 0);
    }
}

// A click on the main window behind a screen (window-modal) leaves the keyboard with the screen:
// Escape, pressed without touching the screen again, closes it.
TEST_F(WholeWindow, AScreenKeepsTheKeysAfterAClickOnTheWindowBehindIt)
{
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    WriteSettings(settings);
    Start(false);
    const QString window = WaitForWindow(QStringLiteral("Envio\\.tlab$"));
    ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
    QThread::msleep(500);
    Keys(window, QStringLiteral("ctrl+n"));  // the new-label screen; the label is unchanged, nothing is asked
    QString screen;
    for (int attempt = 0; attempt < 100 && screen.isEmpty(); ++attempt) {
        const QString ids = XDo(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (id != window) screen = id;
        if (screen.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(screen.isEmpty()) << "no screen opened: " << ShownTitles().toStdString();
    QThread::msleep(400);
    // The window's corner lies outside the screen, which opens centred over it.
    XDo({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("8"), QStringLiteral("8"),
         QStringLiteral("click"), QStringLiteral("1")});
    QThread::msleep(400);
    XDo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")});
    bool closed = false;
    for (int attempt = 0; attempt < 30 && !closed; ++attempt) {
        const QString ids = XDo(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")});
        closed = !ids.split(QLatin1Char('\n')).contains(screen);
        if (!closed) QThread::msleep(100);
    }
    EXPECT_TRUE(closed) << "Escape after a click behind left the screen open: " << ShownTitles().toStdString();
    SaveScreenshot(window, QStringLiteral("main-window-after-screen.png"));
    Keys(window, QStringLiteral("ctrl+q"));
    ASSERT_TRUE(program_.waitForFinished(15000));
    EXPECT_EQ(program_.exitCode(), 0);
}

TEST_F(WholeWindow, PrintPageSendsThreeRecordsOfACsvFile)
{
    Testing::LoopbackPrinter printer;
    // Three records of one lot; the label prints each record's name.
    const QString csv = home_.filePath(QStringLiteral("clientes.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("codigo;nombre;lote\n001;Ana Torres;L7\n002;Beto Ruiz;L7\n003;Carla Diaz;L7\n");
    }
    Core::LabelDocument label;
    label.Name = QStringLiteral("Clientes");
    auto name = std::make_unique<Core::DatabaseFieldVariable>();
    name->Name = QStringLiteral("Nombre");
    name->FieldName = QStringLiteral("nombre");
    label.Variables.emplace_back(std::move(name));
    auto text = Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000, QStringLiteral("Cliente"),
                                            QStringLiteral("x"));
    static_cast<Core::TextObject&>(*text).Source = Core::ValueSource::Variable(QStringLiteral("Nombre"));
    label.Objects.emplace_back(std::move(text));
    Core::DataSourceBinding binding;
    binding.Provider = Core::DataProviderKind::Csv;
    binding.Connection->FilePath = csv;
    binding.Connection->Delimiter = QStringLiteral(";");
    binding.CopiesMode = Core::DataCopiesMode::Fixed;
    binding.Copies = 1;
    label.DataSource = binding;
    path_ = home_.filePath(QStringLiteral("Clientes.tlab"));
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Core::TlabSerializer::Serialize(label));
    }
    // One TSPL printer on the loopback emulator: no status query, no follow-up.
    UI::Services::AppSettings settings;
    settings.ShowSplash = false;
    settings.Language = UI::Localization::AppLanguage::English;
    const Printing::PrinterProfile profile =
        Testing::LoopbackProfile(QStringLiteral("Mostrador"), printer.Port(), QStringLiteral("tspl"));
    settings.Printers = {profile};
    settings.LastPrinter = profile.Name;
    WriteSettings(settings);

    Start(false);
    const QString window = WaitForWindow(QStringLiteral("Clientes\\.tlab$"));
    ASSERT_FALSE(window.isEmpty()) << ShownTitles().toStdString();
    QThread::msleep(500);
    // Ctrl+P opens the print page; its scan box has the focus, as a reader in keyboard mode needs.
    Keys(window, QStringLiteral("ctrl+p"));
    QThread::msleep(1500);
    XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("L7")});
    Keys(window, QStringLiteral("Return"));
    QThread::msleep(700);
    SaveScreenshot(window, QStringLiteral("print-page-three-records.png"));
    Keys(window, QStringLiteral("ctrl+p"));

    const std::optional<QByteArray> job = printer.NextJob(std::chrono::seconds(20));
    ASSERT_TRUE(job.has_value()) << "nothing reached the printer";
    for (const char* name : {"Ana Torres", "Beto Ruiz", "Carla Diaz"}) EXPECT_TRUE(job->contains(name)) << name;
    EXPECT_EQ(job->count("PRINT "), 3) << job->constData();
    EXPECT_FALSE(printer.NextJob(std::chrono::milliseconds(800)).has_value());
    QThread::msleep(500);
    SaveScreenshot(window, QStringLiteral("print-page-sent.png"));
}

}  // namespace
