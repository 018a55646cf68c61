#include "ViewsApp.h"

#include "core/languages/PrinterLanguages.h"
#include "rendering/GraphicRenderer.h"
#include "support/LoopbackPrinter.h"
#include "support/Widgets.h"
#include "ui/controls/CodePanelView.h"
#include "ui/controls/DesignSurface.h"
#include "ui/controls/SurfacePalette.h"
#include "ui/services/CrashGuard.h"
#include "ui/services/PrivateFiles.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/common/ErrorWindow.h"
#include "ui/views/common/MessageWindow.h"
#include "ui/views/data/DataViewerView.h"
#include "ui/views/data/DataWizardView.h"
#include "ui/views/data/PasswordPromptWindow.h"
#include "ui/views/labelsetup/LabelPropertiesView.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/mainview/Ribbon.h"
#include "ui/views/print/PrintView.h"
#include "ui/views/printers/PrintersView.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/ScreenRouter.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/Startup.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <qcoro/qcorotimer.h>

#include <stdexcept>
#include <utility>

using namespace TarelBarcode;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::Services::AppSkin;
using UI::Services::CrashGuard;
using UI::Views::ScreenRouter;

namespace {

template <class Window>
Window* Shown()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

template <class Window>
Window* WaitShown(int ms = 5000)
{
    Window* found = nullptr;
    // The callers assert what was found: null when the wait ran out.
    static_cast<void>(QTest::qWaitFor([&] { return (found = Shown<Window>()) != nullptr; }, ms));
    return found;
}

// A whole screen as the host shows it: its window on the desktop, its view in a frame of the single
// view.
template <class Window, class View>
QWidget* WaitScreen(int ms = 5000)
{
    QWidget* found = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            if ((found = Shown<Window>())) return true;
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* view = qobject_cast<View*>(widget);
                    view && view->isVisible() && !qobject_cast<Window*>(view->window()))
                    return (found = view) != nullptr;
            return false;
        },
        ms));
    return found;
}

// Closes a screen the way its host does: the window, or the frame that holds the view.
void CloseScreen(QWidget* screen)
{
    for (QWidget* w = screen; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<UI::Views::DialogFrame*>(w)) {
            frame->Close();
            return;
        }
    screen->close();
}

// Records what the hosts ask the desktop to open; nothing is launched.
class RecordingShell final : public UI::Services::ISystemShell {
public:
    bool OpenLocalFile(const QString& path) override
    {
        opened << path;
        return opens;
    }
    bool OpenUrl(const QUrl& url) override
    {
        opened << url.toString();
        return opens;
    }
    QStringList opened;
    bool opens = true;  // false: a system with no program for PDF files or web pages
};

// One of the two hosts as the program builds it, over the real shell model.
class HostTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ViewsApp();
        Texts::Current().Use(AppLanguage::English);
        OpenHost();
    }
    // The host of the parameter over a new shell model, shown.
    void OpenHost()
    {
        UI::ViewModels::MainViewModelServices parts;
        parts.SettingsPath = home.filePath(QStringLiteral("settings.json"));
        parts.SecretsPath = home.filePath(QStringLiteral("secrets.dat"));
        parts.IsTablet = false;
        parts.CheckForUpdate = []() -> QCoro::Task<std::optional<UI::ViewModels::UpdateOffer>> {
            co_return std::nullopt;
        };
        parts.Compile.Renderer = std::make_shared<Rendering::GraphicRenderer>();
        auto model = std::make_unique<ScreenRouter>(settings, measure, std::move(parts));
        shell = model.get();
        if (SingleView()) {
            single = std::make_unique<UI::Views::SingleViewWindow>(std::move(model), false);
            window = single.get();
            dialogs = single->Dialogs();
            view = single->View();
        } else {
            desktop = std::make_unique<UI::Views::MainWindow>(std::move(model));
            window = desktop.get();
            dialogs = desktop.get();
            view = desktop->View();
        }
        dialogs->SetSystemShell(systemShell);
        window->resize(1280, 760);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != window && qobject_cast<QDialog*>(widget) && widget->isVisible()) widget->close();
        QApplication::processEvents();
        single.reset();
        desktop.reset();
        QApplication::processEvents();
    }

    bool SingleView() const { return GetParam(); }
    UI::ViewModels::MainViewModel& Main() const { return shell->ViewModel(); }

    // A MySQL source on a closed local port that signs in as a user, with an old copy of its rows.
    void BindDatabase()
    {
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::MySql;
        Core::DataConnection connection;
        connection.Server = QStringLiteral("127.0.0.1");
        connection.Port = Testing::LoopbackPrinter::ClosedPort();
        connection.Database = QStringLiteral("etiquetas");
        connection.User = QStringLiteral("operador");
        binding.Connection = connection;
        binding.Table = QStringLiteral("productos");
        Core::DataSnapshot old;
        old.Columns = QStringList{QStringLiteral("Codigo")};
        old.Rows = {QStringList{QStringLiteral("viejo")}};
        binding.Snapshot = old;
        binding.Fields = {QStringLiteral("Codigo")};
        Main().Controller().Document().DataSource = std::move(binding);
        Main().Controller().Commit();
        Main().DataSource().NotifyData();
    }

    QTemporaryDir home;
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    ScreenRouter* shell = nullptr;
    std::unique_ptr<UI::Views::MainWindow> desktop;
    std::unique_ptr<UI::Views::SingleViewWindow> single;
    QWidget* window = nullptr;
    UI::Views::ShellDialogs* dialogs = nullptr;
    UI::Views::MainView* view = nullptr;
    std::shared_ptr<RecordingShell> systemShell = std::make_shared<RecordingShell>();
};

// Refreshing the copy, the data viewer and the print page ask for the missing password with the
// host's prompt, through the one data access of the main view model; Cancel ends each quietly.
TEST_P(HostTest, AMissingDatabasePasswordIsAskedForWithThePrompt)
{
    BindDatabase();
    EXPECT_EQ(&shell->DataAccess(), &Main().DataSource().Data());
    struct Case {
        const char* name;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"refresh copy", [&] { Main().DataSource().RefreshDataCopyCommand()->Execute(); }},
        {"data viewer", [&] { Main().DataSource().ViewDataCommand()->Execute(); }},
        {"print page", [&] { Main().Printing().PrintCommand()->Execute(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        if (!GetParam()) {
            auto* prompt = WaitShown<UI::Views::DataPasswordWindow>();
            ASSERT_NE(prompt, nullptr) << "no password prompt";
            EXPECT_EQ(prompt->parentWidget(), window);
            EXPECT_TRUE(TarelBarcode::Testing::Child<QLabel>(prompt, QStringLiteral("Message"))
                            ->text()
                            .contains(QStringLiteral("operador")));
            TarelBarcode::Testing::Child<QPushButton>(prompt, QStringLiteral("CancelButton"))->click();
            EXPECT_TRUE(QTest::qWaitFor([] { return !Shown<UI::Views::DataPasswordWindow>(); }, 3000));
        } else {
            // The single view asks on a question card of its layer, never in a window.
            QPointer<QWidget> card;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return (card = window->findChild<QWidget*>(QStringLiteral("DataPasswordCard")))
                        && card->isVisible();
                },
                3000))
                << "no password card";
            EXPECT_EQ(Shown<UI::Views::DataPasswordWindow>(), nullptr);
            QStringList texts;
            for (auto* label : card->findChildren<QLabel*>()) texts << label->text();
            EXPECT_TRUE(texts.join(u' ').contains(QStringLiteral("operador"))) << texts.join(u' ').toStdString();
            auto* box = card->findChild<QLineEdit*>(QStringLiteral("DataPasswordBox"));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            QPushButton* cancel = nullptr;
            for (auto* button : card->parentWidget()->findChildren<QPushButton*>())
                if (QString(button->text()).remove(QLatin1Char('&')) == Texts::Current()[QStringLiteral("Cancel")])
                    cancel = button;
            ASSERT_NE(cancel, nullptr);
            cancel->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !card || !card->isVisible(); }, 3000));
        }
        if (auto* viewer = Shown<UI::Views::DataViewerWindow>()) viewer->close();
        Main().CloseBackstage();
        QApplication::processEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().DataSource().RefreshDataCopyCommand()->IsRunning(); }, 3000));
    EXPECT_EQ(Shown<UI::Views::MessageWindow>(), nullptr) << "a cancelled prompt shows no message";
}

// Presses the button as a user does: a click at its place on the screen, taken by whatever shows
// there. A window that a modal one blocks, or a card under a frame, never gets it.
void ClickAtItsPlace(QAbstractButton& button)
{
    const QPoint place = button.mapToGlobal(button.rect().center());
    QWidget* there = QApplication::widgetAt(place);
    ASSERT_NE(there, nullptr) << "nothing shows at the button's place";
    QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFromGlobal(place));
}

// The data viewer asks for a missing password over itself: the prompt is the window or card on
// top, and its buttons take the user's clicks.
TEST_P(HostTest, TheDataViewersPasswordPromptIsOnTopOfTheViewer)
{
    // The whole window on the screen, where a click can reach every place of it.
    const QRect screen = window->screen()->availableGeometry();
    window->move(screen.topLeft());
    window->resize(screen.size());
    QApplication::processEvents();
    BindDatabase();
    const Core::DataSourceBinding binding = *Main().Controller().Document().DataSource;
    struct Case {
        const char* name;
        const char* button;  // the prompt's text key
        QString typed;
        std::optional<QString> known;
    };
    const Case cases[] = {
        {"Cancel", "Cancel", QString(), std::nullopt},
        {"Accept", "Accept", QStringLiteral("clave"), QStringLiteral("clave")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main().DataSource().ViewDataCommand()->Execute();
        QWidget* viewer = WaitScreen<UI::Views::DataViewerWindow, UI::Views::DataViewerView>();
        ASSERT_NE(viewer, nullptr) << "no viewer";
        QPointer<QWidget> prompt;
        QLineEdit* box = nullptr;
        QAbstractButton* press = nullptr;
        const QString text = Texts::Current()[QString::fromLatin1(c.button)];
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (auto* asked = Shown<UI::Views::DataPasswordWindow>())
                    prompt = asked;
                else if (auto* card = window->findChild<QWidget*>(QStringLiteral("DataPasswordCard"));
                         card && card->isVisible())
                    prompt = card->parentWidget();
                return !prompt.isNull();
            },
            5000))
            << "no password prompt";
        for (auto* edit : prompt->findChildren<QLineEdit*>())
            if (edit->echoMode() == QLineEdit::Password) box = edit;
        for (auto* button : prompt->findChildren<QPushButton*>())
            if (QString(button->text()).remove(QLatin1Char('&')) == text) press = button;
        ASSERT_NE(box, nullptr);
        ASSERT_NE(press, nullptr);
        box->setText(c.typed);
        QApplication::processEvents();
        ClickAtItsPlace(*press);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompt || !prompt->isVisible(); }, 3000))
            << "the prompt took no click";
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell->DataAccess().KnownPassword(binding) == c.known; }, 3000))
            << "the typed password is not remembered";
        if (auto* still = WaitScreen<UI::Views::DataViewerWindow, UI::Views::DataViewerView>(500)) CloseScreen(still);
        // The viewer's frame goes after the events of its closing.
        QTest::qWait(300);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().DataSource().ViewDataCommand()->IsRunning(); }, 5000));
        shell->DataAccess().Forget(binding);
    }
}

// Browse… of the data wizard opens the open dialog over the wizard with the data file types, and
// the picked file becomes the wizard's file.
TEST_P(HostTest, TheDataWizardBrowsesWithTheProgramsDataFileTypes)
{
    const QString csv = home.filePath(QStringLiteral("productos.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Codigo;Nombre\n1;Uno\n");
    file.close();

    Main().DataSource().NewDataSourceCommand()->Execute(QVariant::fromValue(Core::DataProviderKind::Csv));
    QWidget* wizard = WaitScreen<UI::Views::DataWizardWindow, UI::Views::DataWizardView>();
    ASSERT_NE(wizard, nullptr);
    QPushButton* browse = nullptr;
    for (QPushButton* button : wizard->findChildren<QPushButton*>())
        if (QString(button->text()).remove(QLatin1Char('&')) == Texts::Current()[QStringLiteral("DataBrowse")])
            browse = button;
    ASSERT_NE(browse, nullptr);
    browse->click();
    QFileDialog* picker = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (picker = wizard->findChild<QFileDialog*>()) && picker->isVisible(); }, 3000))
        << "no open dialog over the wizard";
    EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(picker->nameFilters().join(u' ').contains(QStringLiteral("*.csv")))
        << picker->nameFilters().join(u' ').toStdString();
    picker->selectFile(csv);
    static_cast<QDialog*>(picker)->accept();
    auto* window = qobject_cast<UI::Views::DataWizardWindow*>(wizard);
    auto* form = window ? &window->View() : qobject_cast<UI::Views::DataWizardView*>(wizard);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->Model().ConnectionStep().FilePath() == csv; }, 3000))
        << form->Model().ConnectionStep().FilePath().toStdString();
    CloseScreen(wizard);
}

// Export of the code panel opens the save dialog of the host's window and writes the shown code.
TEST_P(HostTest, TheCodePanelsExportWritesThroughTheSaveDialog)
{
    auto* panel = Testing::Child<QWidget>(view, QStringLiteral("CodePanelView"));
    auto* exportButton = panel->findChild<QToolButton*>(QStringLiteral("Export"));
    ASSERT_NE(exportButton, nullptr);
    auto& bridge = dynamic_cast<UI::Views::CodePanelBridge&>(Main().CodePanel());
    ASSERT_FALSE(bridge.Bytes().isEmpty());
    exportButton->click();
    QFileDialog* picker = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (picker = window->findChild<QFileDialog*>()) && picker->isVisible(); }, 3000))
        << "no save dialog";
    EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptSave);
    const QString target = home.filePath(QStringLiteral("etiqueta.zpl"));
    picker->selectFile(target);
    static_cast<QDialog*>(picker)->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 3000));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bridge.Bytes());
}

// A send to a port nobody listens on shows its failure on the code panel's status line.
TEST_P(HostTest, AFailedSendShowsOnTheStatusLine)
{
    const Printing::PrinterProfile printer = Testing::LoopbackProfile(
        QStringLiteral("Bodega"), Testing::LoopbackPrinter::ClosedPort(), QStringLiteral("zpl"), 2);
    Main().Printing().SetActivePrinter(&printer);
    auto& bridge = dynamic_cast<UI::Views::CodePanelBridge&>(Main().CodePanel());
    bridge.SetSelectedLanguage(Core::PrinterLanguages::Find(QStringLiteral("zpl")));
    Main().NotifyCommands();
    ASSERT_TRUE(Main().Printing().SendToPrinterCommand()->CanExecute());
    Main().Printing().SendToPrinterCommand()->Execute();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().Printing().SendToPrinterCommand()->IsRunning(); }, 8000));
    auto* status = Testing::Child<QWidget>(view, QStringLiteral("CodePanelView"))
                       ->findChild<QLabel*>(QStringLiteral("SendStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->text().isEmpty());
    EXPECT_NE(status->text(), Texts::Current()[QStringLiteral("PrinterSending")]);
    EXPECT_EQ(status->text(), bridge.Panel().SendStatus());
    EXPECT_TRUE(bridge.Panel().SendIsError());
    EXPECT_TRUE(status->isVisible());
}

// F1 and the Manual buttons of the File and Help tabs open the user guide through the host.
TEST_P(HostTest, F1AndBothManualButtonsOpenTheUserGuide)
{
    for (int tab : {0, 4}) {
        auto* manual = Testing::Child<UI::Views::Ribbon>(view, QStringLiteral("RibbonFrame"))
                           ->Page(tab)
                           ->findChild<QToolButton*>(QStringLiteral("CmdManual"));
        ASSERT_NE(manual, nullptr) << tab;
        manual->click();
    }
    view->setFocus();
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return systemShell->opened.size() == 3; }, 3000))
        << systemShell->opened.join(u'\n').toStdString();
    for (const QString& opened : systemShell->opened)
        EXPECT_TRUE(opened == UI::Services::UserManual::DownloadsPage().toString()
                    || opened.endsWith(UI::Services::UserManual::GuideFileName()))
            << opened.toStdString();
    EXPECT_EQ(Shown<UI::Views::MessageWindow>(), nullptr);
}

// Where nothing opens the guide, F1 says where it is.
TEST_P(HostTest, F1WithNothingToOpenTheGuideSaysWhereItIs)
{
    systemShell->opens = false;
    view->setFocus();
    QTest::keyClick(window, Qt::Key_F1);
    QLabel* said = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* label = qobject_cast<QLabel*>(widget);
                    label && label->isVisible() && label->text().startsWith(QStringLiteral("The user guide ")))
                    return (said = label) != nullptr;
            return false;
        },
        3000));
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(said->text().contains(UI::Services::UserManual::DownloadsPage().toString()))
        << said->text().toStdString();
    if (SingleView())
        CloseScreen(said);
    else
        said->window()->close();
}

// The printers screen opened from the label properties belongs to that screen.
TEST_P(HostTest, ThePrintersScreenOfAScreenIsModalToIt)
{
    Main().LabelPropertiesCommand()->Execute();
    QWidget* properties = WaitScreen<UI::Views::LabelPropertiesWindow, UI::Views::LabelPropertiesView>();
    ASSERT_NE(properties, nullptr);
    auto* window = qobject_cast<UI::Views::LabelPropertiesWindow*>(properties);
    auto* view = window ? &window->View() : qobject_cast<UI::Views::LabelPropertiesView*>(properties);
    view->Model().ManagePrinters();
    QWidget* printers = WaitScreen<UI::Views::PrintersWindow, UI::Views::PrintersView>();
    ASSERT_NE(printers, nullptr);
    if (window) {
        EXPECT_EQ(printers->parentWidget(), properties);
        EXPECT_EQ(printers->windowModality(), Qt::WindowModal);
    } else {
        // The single view stacks the printers' frame over the screen that asked for it.
        EXPECT_TRUE(properties->isVisible());
    }
    CloseScreen(printers);
    QApplication::processEvents();
    CloseScreen(properties);
}

// A host closed with screens or questions still shown finishes the commands that opened them, as
// if each had been closed without an answer.
TEST_P(HostTest, ClosingTheHostFinishesWhatItsScreensAwait)
{
    using Command = UI::ViewModels::AsyncCommand;
    struct Case {
        const char* name;
        std::function<Command*()> command;
        QVariant parameter;
        std::function<bool()> shown;  // then whatever else the case opens over the screen
    };
    const Case cases[] = {
        {"label properties",
         [&] { return Main().LabelPropertiesCommand(); },
         {},
         [] { return WaitScreen<UI::Views::LabelPropertiesWindow, UI::Views::LabelPropertiesView>() != nullptr; }},
        {"printers over the label properties",
         [&] { return Main().LabelPropertiesCommand(); },
         {},
         [] {
             QWidget* properties = WaitScreen<UI::Views::LabelPropertiesWindow, UI::Views::LabelPropertiesView>();
             if (!properties) return false;
             auto* window = qobject_cast<UI::Views::LabelPropertiesWindow*>(properties);
             (window ? &window->View() : qobject_cast<UI::Views::LabelPropertiesView*>(properties))
                 ->Model()
                 .ManagePrinters();
             return WaitScreen<UI::Views::PrintersWindow, UI::Views::PrintersView>() != nullptr;
         }},
        {"data wizard", [&] { return Main().DataSource().NewDataSourceCommand(); },
         QVariant::fromValue(Core::DataProviderKind::Csv),
         [] { return WaitScreen<UI::Views::DataWizardWindow, UI::Views::DataWizardView>() != nullptr; }},
        {"data viewer asking for a password",
         [&] {
             BindDatabase();
             return Main().DataSource().ViewDataCommand();
         },
         {},
         [&] {
             return QTest::qWaitFor(
                 [&] {
                     return Shown<UI::Views::DataPasswordWindow>()
                         || window->findChild<QWidget*>(QStringLiteral("DataPasswordCard"));
                 },
                 5000);
         }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!std::exchange(first, false)) OpenHost();
        auto finished = std::make_shared<bool>(false);
        UI::ViewModels::Detach([](Command* command, QVariant parameter, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await command->ExecuteAsync(std::move(parameter));
            *done = true;
        }(c.command(), c.parameter, finished));
        ASSERT_TRUE(c.shown()) << "the screen did not show";
        EXPECT_FALSE(*finished);
        single.reset();
        desktop.reset();
        EXPECT_TRUE(*finished) << "the command still waits on a screen of a closed host";
        QApplication::processEvents();
    }
}

// Managing printers from the print page leaves the label's printer and the undo history alone.
TEST_P(HostTest, ManagingPrintersFromThePrintPageChangesNothingUnpicked)
{
    Main().Printing().PrinterStore().Replace(
        {Testing::LoopbackProfile(QStringLiteral("Bodega"), 9100, QStringLiteral("tspl"))});
    ASSERT_NE(Main().Printing().PrinterStore().Find(QStringLiteral("Bodega")), nullptr);
    const Core::PrinterTarget before = Main().Controller().Document().Printer;
    const int steps = Main().Controller().History().UndoCount();
    Main().Printing().PrintCommand()->Execute();
    ASSERT_NE(Main().Printing().PrintPage(), nullptr);
    Main().Printing().PrintPage()->Settings().ManagePrinters();
    QPointer<QWidget> printers = WaitScreen<UI::Views::PrintersWindow, UI::Views::PrintersView>();
    ASSERT_NE(printers, nullptr);
    CloseScreen(printers);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !printers || !printers->isVisible(); }, 3000));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(Main().Controller().Document().Printer.ProfileName, before.ProfileName);
    EXPECT_EQ(Main().Controller().Document().Printer.LanguageId, before.LanguageId);
    EXPECT_EQ(Main().Controller().History().UndoCount(), steps);
    ASSERT_NE(Main().Printing().PrintPage()->Settings().Printer(), nullptr) << "the page offers the new printer";
    EXPECT_EQ(Main().Printing().PrintPage()->Settings().Printer()->Name, QStringLiteral("Bodega"));
    Main().CloseBackstage();
}

// At the single view's size the print page of a data-bound label with a value to ask shows
// every part whole: the settings beside the records, not over them; the preview's tabs without
// scroll arrows; no text cut; in both languages.
TEST_P(HostTest, ThePrintPageFitsAt1100By720InBothLanguages)
{
    const QString csv = home.filePath(QStringLiteral("rows.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("codigo;nombre\n");
    for (int i = 0; i < 10; ++i) file.write(QStringLiteral("%1;Producto %1\n").arg(i).toUtf8());
    file.close();
    Core::DataSourceBinding binding;
    binding.Provider = Core::DataProviderKind::Csv;
    binding.Connection = Core::DataConnection();
    binding.Connection->FilePath = csv;
    binding.Connection->Delimiter = QStringLiteral(";");
    Main().Controller().Document().DataSource = std::move(binding);
    auto lot = std::make_unique<Core::KeyboardInputVariable>();
    lot->Name = QStringLiteral("Lote");
    lot->PromptText = QStringLiteral("Lot number");
    lot->PromptAtPrint = true;
    Main().Controller().Document().Variables.emplace_back(std::move(lot));
    Main().Controller().Commit();
    Main().DataSource().NotifyData();
    Main().Printing().PrinterStore().Replace(
        {Testing::LoopbackProfile(QStringLiteral("Bodega"), 9100, QStringLiteral("zpl"))});
    // The page the program puts in the backstage.
    view->SetPrintPage(UI::Views::FollowPrintPage(Main().Printing(), [this] { return Main().Printing().PrintPage(); }));
    window->resize(1100, 720);
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Spanish}) {
        SCOPED_TRACE(language == AppLanguage::English ? "English" : "Spanish");
        Texts::Current().Use(language);
        Main().Printing().PrintCommand()->Execute();
        UI::ViewModels::PrintViewModel* page = Main().Printing().PrintPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return page->Records().RecordsLoaded() && !page->Records().IsLoadingRecords(); }, 10000));
        auto* printView = view->findChild<UI::Views::PrintView*>();
        ASSERT_NE(printView, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return printView->IsBuilt(); }, 10000));
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        ASSERT_TRUE(printView->isVisible());
        const QStringList faults = Testing::LayoutFaults(*printView, QStringLiteral("print page"));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        auto* left = printView->findChild<QWidget*>(QStringLiteral("LeftPane"));
        auto* records = printView->findChild<QWidget*>(QStringLiteral("RecordsPane"));
        ASSERT_TRUE(left && records);
        EXPECT_LT(left->mapTo(printView, QPoint(left->width(), 0)).x(), records->mapTo(printView, QPoint(0, 0)).x())
            << "the settings run under the records";
        auto* tabs = printView->findChild<QTabWidget*>(QStringLiteral("PreviewTabs"));
        ASSERT_NE(tabs, nullptr);
        for (const QToolButton* arrow : tabs->tabBar()->findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible()) << "the tabs scroll";
        EXPECT_LE(tabs->tabBar()->tabRect(2).right(), tabs->tabBar()->width() - 1);
        Main().CloseBackstage();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
}

// With the print page shown, Ctrl+P is the page's own key: it sends the page's job once, and the
// window's Print, which would open a new page, is off the view until the page is left.
TEST_P(HostTest, CtrlPOnThePrintPageSendsThePagesJobOnce)
{
    Testing::LoopbackPrinter printer;
    Main().Printing().PrinterStore().Replace(
        {Testing::LoopbackProfile(QStringLiteral("Bodega"), printer.Port(), QStringLiteral("tspl"))});
    Main().Printing().SetActivePrinter(Main().Printing().PrinterStore().Find(QStringLiteral("Bodega")));
    view->SetPrintPage(UI::Views::FollowPrintPage(Main().Printing(), [this] { return Main().Printing().PrintPage(); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAction* windowPrint = Main().Printing().PrintCommand()->Action();
    ASSERT_TRUE(view->actions().contains(windowPrint));
    Main().Printing().PrintCommand()->Execute();
    UI::ViewModels::PrintViewModel* page = Main().Printing().PrintPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Send().PrintCommand()->CanExecute(); }, 10000));
    auto* printView = view->findChild<UI::Views::PrintView*>();
    ASSERT_NE(printView, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return printView->IsBuilt(); }, 10000));
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    ASSERT_TRUE(printView->isVisible());
    EXPECT_FALSE(view->actions().contains(windowPrint));

    const QByteArray expected = page->SendBytes();
    ASSERT_FALSE(expected.isEmpty());
    QSignalSpy windowRuns(Main().Printing().PrintCommand(), &UI::ViewModels::AsyncCommand::IsRunningChanged);
    QSignalSpy pageRuns(page->Send().PrintCommand(), &UI::ViewModels::AsyncCommand::IsRunningChanged);
    QWidget* copies = printView->findChild<QWidget*>(QStringLiteral("CopiesBox"));
    ASSERT_NE(copies, nullptr);
    copies->setFocus();
    QTest::keyClick(copies, Qt::Key_P, Qt::ControlModifier);
    const std::optional<QByteArray> sent = printer.NextJob();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(*sent, expected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->Send().PrintCommand()->IsRunning(); }, 10000));
    EXPECT_EQ(pageRuns.count(), 2) << "the page's print ran once";
    EXPECT_TRUE(windowRuns.isEmpty());
    EXPECT_EQ(Main().Printing().PrintPage(), page);
    EXPECT_EQ(printer.Connections(), 1);

    Main().CloseBackstage();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(view->actions().contains(windowPrint)) << "the window's Print is back once the page is left";
}

// A failing command and failing work nobody awaits reach the crash guard: the log and the error
// dialog over the host's window. The notice about a previous run that ended badly is shown too.
TEST_P(HostTest, FailuresNobodyAwaitsReachTheErrorLogAndDialog)
{
    CrashGuard::ResetForTesting();
    CrashGuard::SetFolder(home.filePath(QStringLiteral("guard")));
    ASSERT_TRUE(UI::Services::PrivateFiles::EnsureFolder(CrashGuard::Folder()));
    UI::Services::PrivateFiles::WriteAtomically(CrashGuard::MarkerPath(), "999999999 2026-01-01 00:00:00");
    UI::Views::InstallCrashReporting(true);
    struct Restore {
        ~Restore()
        {
            UI::ViewModels::AsyncCommand::SetFailureSink({});
            CrashGuard::ResetForTesting();
        }
    } restore;
    window->activateWindow();

    auto expectDialog = [&](const QString& heading, const QString& bodyPart) {
        auto* error = WaitShown<UI::Views::ErrorWindow>();
        ASSERT_NE(error, nullptr) << "no error dialog";
        EXPECT_EQ(error->parentWidget(), window);
        const QString body = error->findChild<QLabel*>(QStringLiteral("ErrorBody"))->text();
        EXPECT_EQ(error->findChild<QLabel*>(QStringLiteral("ErrorHeading"))->text(), heading);
        EXPECT_TRUE(body.contains(bodyPart)) << body.toStdString();
        // Over the middle of the host's window, wherever that lies on the screen.
        QTest::qWait(50);
        const QPoint off = error->frameGeometry().center() - window->frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << "off the window's middle by " << off.x() << ", " << off.y();
        error->findChild<QPushButton*>(QStringLiteral("ErrorClose"))->click();
        EXPECT_TRUE(QTest::qWaitFor([] { return !Shown<UI::Views::ErrorWindow>(); }, 3000));
    };

    CrashGuard::ShowPreviousCrashNotice();
    expectDialog(Texts::Current()[QStringLiteral("ErrorPreviousSession")], CrashGuard::LogPath());

    UI::ViewModels::AsyncCommand failing(
        [](QVariant) -> QCoro::Task<> {
            throw std::runtime_error("falla de la orden");
            co_return;
        },
        {});
    failing.Execute();
    expectDialog(Texts::Current()[QStringLiteral("ErrorUnexpected")], QStringLiteral("falla de la orden"));

    UI::ViewModels::Detach([]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        throw std::runtime_error("falla sin espera");
    }());
    expectDialog(Texts::Current()[QStringLiteral("ErrorUnexpected")], QStringLiteral("falla sin espera"));

    QFile log(CrashGuard::LogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("falla de la orden")));
    EXPECT_TRUE(text.contains(QStringLiteral("falla sin espera")));
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SingleView") : std::string("Desktop");
                         });

QColor Probe(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// The start-up theme reaches the design surface: with the night skin its canvas, paper and rulers
// take the skin's colours, and every later skin follows.
TEST(StartTheme, TheSkinReachesTheDesignSurface)
{
    ViewsApp();
    ScriptedModel model;
    UI::Views::MainView view(model, model.Main());
    view.resize(1200, 760);
    view.show();
    QApplication::processEvents();
    auto* surface = view.findChild<UI::Controls::DesignSurface*>();
    ASSERT_NE(surface, nullptr);
    const QPoint corner(surface->width() - 3, surface->height() - 3);
    for (AppSkin skin : {AppSkin::TarelNight, AppSkin::TarelLight, AppSkin::Emerald}) {
        SCOPED_TRACE(Core::EnumName(skin).toStdString());
        UI::Views::ApplyTheme(skin, false);
        const UI::Styles::SkinPalette& palette = UI::Styles::Skins::Palette(skin);
        EXPECT_EQ(UI::Controls::SurfaceSkin::Instance().Palette(), UI::Controls::SurfacePalette::Of(palette));
        QApplication::processEvents();
        EXPECT_EQ(Probe(surface, corner), palette.Canvas);
        // The top ruler's band, clear of its ticks and numbers at its far end.
        const QImage picture = surface->grab().toImage();
        bool rulerColour = false;
        for (int x = surface->width() - 40; x < surface->width() - 2 && !rulerColour; ++x)
            rulerColour = picture.pixelColor(x, 2) == palette.Ruler;
        EXPECT_TRUE(rulerColour) << "the ruler keeps other colours";
    }
    UI::Views::ApplyTheme(AppSkin::TarelLight, false);
}

// On tablets the touch sheet follows the application's sheet through every skin change.
TEST(StartTheme, TabletsGetTheTouchStyleSheet)
{
    ViewsApp();
    // Its colours are the skin's of the moment: its first rule, which names none, stands for it.
    const QString touch = UI::Styles::TouchStyleSheetTemplate().toString().trimmed().section(u'\n', 0, 0);
    QPushButton button(QStringLiteral("Aceptar"));
    const int plain = button.sizeHint().height();
    UI::Views::ApplyTheme(AppSkin::TarelLight, true);
    EXPECT_TRUE(qApp->styleSheet().contains(touch));
    UI::Styles::Skins::Apply(AppSkin::TarelNight);
    EXPECT_TRUE(qApp->styleSheet().contains(touch)) << "a skin change keeps the touch sheet";
    button.ensurePolished();
    QPushButton polished(QStringLiteral("Aceptar"));
    EXPECT_GE(polished.sizeHint().height(), 34);
    EXPECT_GT(polished.sizeHint().height(), plain);
    UI::Views::ApplyTheme(AppSkin::TarelLight, false);
    EXPECT_FALSE(qApp->styleSheet().contains(touch));
}

}  // namespace
