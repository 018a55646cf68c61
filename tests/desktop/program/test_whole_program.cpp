// The whole program, started in this process exactly as the executable starts it (same hooks, same
// start-up, same host), driven through every command of its main view on an X server: each one
// must open its screen, question or file picker, change the label or the view, or be disabled.
#include "ProgramHome.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/TlabSerializer.h"
#include "data/DataService.h"
#include "desktop/ProgramHooks.h"
#include "support/TestPaths.h"
#include "support/Widgets.h"
#include "ui/controls/CodePanelView.h"
#include "ui/controls/DesignSurface.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/CrashGuard.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/EditingViewModel.h"
#include "ui/viewmodels/mainview/GlobalStoreViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/mainview/ViewOptionsViewModel.h"
#include "ui/views/about/AboutView.h"
#include "ui/views/mainview/Backstage.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/Startup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <map>
#include <set>

using namespace TarelBarcode;
using UI::Views::DialogFrame;
using UI::Views::MainView;

namespace {

// Records what the host asks the desktop to open, so the guide is seen and nothing is launched.
class RecordingShell final : public TarelBarcode::UI::Services::ISystemShell {
public:
    // Returns true as if the desktop had opened the path, so the program sees a success while the
    // only trace is the entry in opened that Judge reads.
    bool OpenLocalFile(const QString& path) override
    {
        opened << path;
        return true;
    }
    bool OpenUrl(const QUrl& url) override
    {
        opened << url.toString();
        return true;
    }
    // Filled through the shell the host was given and read by the guide rows. Judge empties it
    // after a guide row passes, so that CmdManual, which runs first, cannot satisfy the later F1
    // row.
    QStringList opened;
};

// Where a command is reached.
enum class Via { Ribbon, Backstage, Menu, Key, Panel };
// What the command must do.
enum class Expect {
    Screen,  // a whole screen holding the named view class: a window on the desktop, a frame in the single view
    Question,  // a question or message: the message box on the desktop, a card in the single view
    Picker,  // the file dialog
    Page,  // a backstage page: the named flag of the main view model turns true
    Changes,  // the label changes
    View,  // the view of the label changes (zoom, turn, grid, tool, selection)
    // A key has no control to inspect, so for key rows Judge takes this to mean that the snapshot,
    // the windows and the frames are the same as before the key press.
    Disabled,  // the control is off
    Focus,  // the keyboard goes to the properties panel
    // These rows start from Before::Dirty, where one of the three objects was deleted, so the
    // written file must hold two.
    Saved,  // the label is written to its file
    Guide,  // the user guide opens (a process or a fallback page)
    Popup,  // the button's own menu drops down
    Copied,  // the selection goes to the object clipboard: a paste adds it again
    Toggles,  // the toggle button turns over (an option of the view or of the program)
};
// What the label looks like before the command.
enum class Before { None, All, Text, One, Last, Group, Dirty };

// Where and Name together identify a row, and RowName joins them. A Screen row needs Detail, which
// is compared with the class that ScreenClass finds. A Page row needs OnPage, while its Detail
// only appears in the failure text.
struct Row {
    Via Where;
    const char* Name;  // object name of the button or action, or the key sequence
    Before State;
    Expect Outcome;
    const char* Detail = nullptr;  // the view class or the page
    // Judge calls this through the member pointer without a null check when Outcome is Page, so
    // every Page row has to fill it in.
    bool (UI::ViewModels::MainViewModel::*OnPage)() const = nullptr;
};

// One row per command of the main view. A ribbon button or backstage entry without a row fails the
// run, so a new command cannot be left out.
const Row kRows[] = {
    // File tab.
    {Via::Ribbon, "CmdNew", Before::None, Expect::Screen, "NewLabelView"},
    {Via::Ribbon, "CmdOpen", Before::None, Expect::Picker},
    {Via::Ribbon, "CmdSave", Before::Dirty, Expect::Saved},
    {Via::Ribbon, "CmdSaveAs", Before::None, Expect::Picker},
    {Via::Ribbon, "CmdLabelProperties", Before::None, Expect::Screen, "LabelPropertiesView"},
    {Via::Ribbon, "CmdNewFromStandard", Before::None, Expect::Screen, "StandardGalleryView"},
    {Via::Ribbon, "CmdImportZpl", Before::None, Expect::Screen, "ImportView"},
    {Via::Ribbon, "CmdPrint", Before::None, Expect::Page, "print", &UI::ViewModels::MainViewModel::IsBackstagePrint},
    {Via::Ribbon, "CmdPrinters", Before::None, Expect::Screen, "PrintersView"},
    {Via::Ribbon, "CmdAbout", Before::None, Expect::Screen, "AboutView"},
    {Via::Ribbon, "CmdManual", Before::None, Expect::Guide},
    {Via::Ribbon, "CmdExit", Before::Dirty, Expect::Question},
    {Via::Ribbon, "OptShowSplash", Before::None, Expect::Toggles},
    // Home tab. Nothing was copied yet, so Paste is off here (the menu's Paste later pastes).
    {Via::Ribbon, "CmdPaste", Before::None, Expect::Disabled},
    {Via::Ribbon, "CmdCut", Before::One, Expect::Changes},
    {Via::Ribbon, "CmdCopy", Before::Last, Expect::Copied},
    {Via::Ribbon, "CmdCopyFormat", Before::One, Expect::Disabled},
    {Via::Ribbon, "CmdUndo", Before::Dirty, Expect::Changes},
    {Via::Ribbon, "CmdRedo", Before::None, Expect::Disabled},
    {Via::Ribbon, "CmdDelete", Before::One, Expect::Changes},
    {Via::Ribbon, "CmdDuplicate", Before::One, Expect::Changes},
    {Via::Ribbon, "CmdAlignLeft", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdAlignCenter", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdAlignRight", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdAlignTop", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdAlignMiddle", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdAlignBottom", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdDistributeH", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdDistributeV", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdGroup", Before::All, Expect::Changes},
    {Via::Ribbon, "CmdUngroup", Before::Group, Expect::Changes},
    {Via::Ribbon, "CmdBringToFront", Before::One, Expect::Changes},
    // A new text has a printer font: the styles of system fonts are off for it.
    {Via::Ribbon, "Bold", Before::Text, Expect::Disabled},
    {Via::Ribbon, "Italic", Before::Text, Expect::Disabled},
    {Via::Ribbon, "Underline", Before::Text, Expect::Disabled},
    {Via::Ribbon, "PrinterFontsOnly", Before::Text, Expect::Toggles},
    {Via::Ribbon, "CmdSendToBack", Before::One, Expect::Changes},
    // View tab.
    {Via::Ribbon, "CmdFitDocument", Before::None, Expect::View},
    {Via::Ribbon, "CmdZoomObjects", Before::None, Expect::View},
    {Via::Ribbon, "CmdZoomIn", Before::None, Expect::View},
    {Via::Ribbon, "CmdZoomOut", Before::None, Expect::View},
    {Via::Ribbon, "CmdRotateView", Before::None, Expect::View},
    {Via::Ribbon, "CmdGridLines", Before::None, Expect::Popup},
    {Via::Ribbon, "ViewShowNames", Before::None, Expect::Toggles},
    {Via::Ribbon, "ViewShowPrinterElements", Before::None, Expect::Toggles},
    {Via::Ribbon, "ViewShowDataSources", Before::None, Expect::Toggles},
    // Snapping to objects is on at first: the other two come first.
    {Via::Ribbon, "ViewSnapGrid", Before::None, Expect::Toggles},
    {Via::Ribbon, "ViewSnapNone", Before::None, Expect::Toggles},
    {Via::Ribbon, "ViewSnapObjects", Before::None, Expect::Toggles},
    // Data tab: no source is bound, so the commands over a source are off.
    {Via::Ribbon, "DataKindExcel", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindCsv", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindSqlite", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindAccess", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindSqlServer", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindMySql", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindDb2i", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "DataKindOdbc", Before::None, Expect::Screen, "DataWizardView"},
    {Via::Ribbon, "CmdViewData", Before::None, Expect::Disabled},
    {Via::Ribbon, "CmdEditDataSource", Before::None, Expect::Disabled},
    {Via::Ribbon, "CmdRefreshDataCopy", Before::None, Expect::Disabled},
    {Via::Ribbon, "CmdRemoveDataSource", Before::None, Expect::Disabled},
    {Via::Ribbon, "CmdRfidTag", Before::None, Expect::Screen, "RfidView"},

    // Backstage menu and home page.
    {Via::Backstage, "MenuHome", Before::None, Expect::Page, "home", &UI::ViewModels::MainViewModel::IsBackstageHome},
    {Via::Backstage, "MenuNew", Before::None, Expect::Screen, "NewLabelView"},
    {Via::Backstage, "MenuNewFromStandard", Before::None, Expect::Screen, "StandardGalleryView"},
    {Via::Backstage, "MenuOpen", Before::None, Expect::Picker},
    {Via::Backstage, "MenuImportZpl", Before::None, Expect::Screen, "ImportView"},
    {Via::Backstage, "MenuSave", Before::Dirty, Expect::Saved},
    {Via::Backstage, "MenuSaveAs", Before::None, Expect::Picker},
    {Via::Backstage, "MenuPrint", Before::None, Expect::Page, "print",
     &UI::ViewModels::MainViewModel::IsBackstagePrint},
    {Via::Backstage, "MenuHistory", Before::None, Expect::Page, "history",
     &UI::ViewModels::MainViewModel::IsBackstageHistory},
    {Via::Backstage, "MenuStore", Before::None, Expect::Page, "print",
     &UI::ViewModels::MainViewModel::IsBackstagePrint},
    {Via::Backstage, "MenuClose", Before::Dirty, Expect::Question},
    {Via::Backstage, "MenuProperties", Before::None, Expect::Screen, "LabelPropertiesView"},
    {Via::Backstage, "MenuPrinters", Before::None, Expect::Screen, "PrintersView"},
    {Via::Backstage, "MenuOptions", Before::None, Expect::Page, "options",
     &UI::ViewModels::MainViewModel::IsBackstageOptions},
    {Via::Backstage, "MenuAbout", Before::None, Expect::Screen, "AboutView"},
    {Via::Backstage, "MenuExit", Before::Dirty, Expect::Question},
    {Via::Backstage, "TileNew", Before::None, Expect::Screen, "NewLabelView"},
    {Via::Backstage, "TileOpen", Before::None, Expect::Picker},
    {Via::Backstage, "TileImportZpl", Before::None, Expect::Screen, "ImportView"},
    {Via::Backstage, "BackstagePrinters", Before::None, Expect::Screen, "PrintersView"},

    // The design surface's menu.
    {Via::Menu, "CmdProperties", Before::One, Expect::Focus},
    {Via::Menu, "CmdCopy", Before::Last, Expect::Copied},
    {Via::Menu, "CmdCut", Before::One, Expect::Changes},
    {Via::Menu, "CmdPaste", Before::None, Expect::Changes},
    {Via::Menu, "CmdDuplicate", Before::One, Expect::Changes},
    {Via::Menu, "CmdDelete", Before::One, Expect::Changes},
    {Via::Menu, "CmdLock", Before::One, Expect::Changes},
    {Via::Menu, "CmdBringToFront", Before::One, Expect::Changes},
    {Via::Menu, "CmdSendToBack", Before::One, Expect::Changes},
    {Via::Menu, "CmdGroup", Before::All, Expect::Changes},
    {Via::Menu, "CmdUngroup", Before::Group, Expect::Changes},

    // Keys of the main view and of the File tab.
    {Via::Key, "Ctrl+N", Before::None, Expect::Screen, "NewLabelView"},
    {Via::Key, "Ctrl+O", Before::None, Expect::Picker},
    {Via::Key, "Ctrl+S", Before::Dirty, Expect::Saved},
    {Via::Key, "Ctrl+Shift+S", Before::None, Expect::Picker},
    {Via::Key, "Ctrl+P", Before::None, Expect::Page, "print", &UI::ViewModels::MainViewModel::IsBackstagePrint},
    {Via::Key, "F4", Before::One, Expect::Focus},
    {Via::Key, "Del", Before::One, Expect::Changes},
    {Via::Key, "Shift+Del", Before::One, Expect::Changes},
    {Via::Key, "Ctrl+Del", Before::One, Expect::Changes},
    {Via::Key, "Ctrl+C", Before::Last, Expect::Copied},
    {Via::Key, "Ctrl+X", Before::One, Expect::Changes},
    {Via::Key, "Ctrl+D", Before::One, Expect::Changes},
    {Via::Key, "Ctrl+G", Before::All, Expect::Changes},
    {Via::Key, "Ctrl+Shift+G", Before::Group, Expect::Changes},
    {Via::Key, "Ctrl+Z", Before::Dirty, Expect::Changes},
    {Via::Key, "Ctrl+Y", Before::None, Expect::Disabled},
    {Via::Key, "Ctrl+Shift+Z", Before::None, Expect::Disabled},
    {Via::Key, "Right", Before::One, Expect::Changes},
    {Via::Key, "Shift+Up", Before::One, Expect::Changes},
    {Via::Key, "F1", Before::None, Expect::Guide},
    {Via::Key, "Ctrl+Q", Before::Dirty, Expect::Question},

    // The code panel under the label.
    {Via::Panel, "Export", Before::None, Expect::Picker},
};

// CheckEveryControlHasARow writes the prefixes "Ribbon/", "Backstage/" and "Menu/" out as
// literals, so a change of wording here has to be made there too.
QString ViaName(Via via)
{
    switch (via) {
    case Via::Ribbon:
        return QStringLiteral("Ribbon");
    case Via::Backstage:
        return QStringLiteral("Backstage");
    case Via::Menu:
        return QStringLiteral("Menu");
    case Via::Key:
        return QStringLiteral("Key");
    case Via::Panel:
        return QStringLiteral("Panel");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

// Gives for example "Ribbon/CmdCut" and "Menu/CmdCut", so a command that is reached in two ways
// keeps two separate keys, failure texts and screenshot names.
QString RowName(const Row& row)
{
    return ViaName(row.Where) + QLatin1Char('/') + QString::fromLatin1(row.Name);
}

// Every text a user can read in the widget and its children.
QStringList ShownTexts(QWidget* root)
{
    // The title goes in first and without a visibility test; for a frame inside the single view it
    // may simply be empty.
    QStringList texts{root->windowTitle()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isVisible is also false when a parent is hidden, so texts on a page that is not in front
        // do not count as shown.
        if (!w->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        // A button's Alt-key marker is not read.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << QString(button->text()).remove(QLatin1Char('&')) << button->toolTip();
    }
    return texts;
}

// The order of the three objects is a contract with Prepare, which picks them by index: 0 is the
// text, 1 the rectangle, 2 the line. The count matters as well: Drive waits for three objects, and
// the Saved rows expect two after one deletion. The name "Raya" is what the Copied rows count.
Core::LabelDocument BaseLabel()
{
    Core::LabelDocument label;
    label.Name = QStringLiteral("Envio");
    label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000,
                                                           QStringLiteral("Titulo"), QStringLiteral("Hola")));
    // No two objects share a coordinate value, which leaves the align rows something to move.
    // Objects already in line would give an unchanged label and fail a Changes row.
    label.Objects.emplace_back(
        Core::ObjectFactory::Create(Core::NewObjectKind::Rectangle, 12000, 6000, QStringLiteral("Marco")));
    label.Objects.emplace_back(
        Core::ObjectFactory::Create(Core::NewObjectKind::Line, 4000, 14000, QStringLiteral("Raya")));
    return label;
}

// The state a command may change, compared before and after.
struct Snapshot {
    // The label in its file format. Changes rows compare only this part, so a command that merely
    // moved the selection does not pass as a change of the label.
    QByteArray Label;
    // Zoom, rotation, grid, placing tool, number of selected objects and whether Paste is
    // possible, joined with bars by Take.
    QString View;
    // Compares both parts, so two snapshots are equal only when label and view are both unchanged.
    bool operator==(const Snapshot&) const = default;
};

// SetUp writes a label file into a temporary home, Run starts the program on it, and Drive works
// from inside the event loop. Each row then goes through RunRow: Prepare resets the label, Take
// records it, Act gives the command, Judge compares, and CloseAll clears the screen for the next
// row. The rows share one running program, so whatever Prepare does not reset carries over from
// row to row.
class WholeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so no QApplication is constructed
        // where there is no X server to connect to.
        if (!Testing::HasXServer()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(home_.isValid());
        Testing::UseProgramHome(home_);
        path_ = home_.filePath(QStringLiteral("Envio.tlab"));
        QFile file(path_);
        // A fatal failure in SetUp also keeps the test body from running, so the program is never
        // started without its label file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        Core::LabelDocument label = BaseLabel();
        // The file is flushed and closed when it goes out of scope at the end of SetUp, before Run
        // hands its path to the program.
        file.write(Core::TlabSerializer::Serialize(label));
    }

    // Starts the program as its main function does and drives it from inside its event loop.
    void Run(bool singleView)
    {
        single_ = singleView;
        // Written out for both hosts, because the variable stays set in the process and a second
        // test would otherwise inherit the value of the first.
        qputenv("TAREL_SINGLEVIEW", singleView ? "1" : "0");
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must outlive this call. The name is a writable array because argv takes char pointers
        // that are not const.
        static int argc = 1;
        static char name[] = "tarel-dorivur";
        static char* argv[] = {name, nullptr};
        // Only one QApplication may exist in a process. The static pointer builds it on the first
        // Run and reuses it when both tests run in the same process; it is not deleted.
        static auto* app = new UI::Services::GuardedApplication<QApplication>(argc, argv);
        Desktop::PrepareApplication();
        EXPECT_EQ(Data::DataService::Provider(Core::DataProviderKind::Db2i).Kind(), Core::DataProviderKind::Db2i)
            << "the program's start lets the data service reach IBM i";
        // Queued before RunApplication because that call does not return until the event loop
        // ends. The timer fires once the loop is turning. A fatal assertion inside Drive only
        // leaves Drive, so the exit call still follows and the run ends instead of hanging.
        QTimer::singleShot(0, app, [this] {
            Drive();
            QCoreApplication::exit(0);
        });
        // The list stands for a command line: the program name, then the label to open. Drive
        // later checks that this label really was opened.
        UI::Views::RunApplication(*app, {QString::fromLatin1(name), path_}, Desktop::ProgramHooks());
        // What a planted fault or a wrong row gave, one line each.
        for (const QString& line : report_) std::cout << line.toStdString() << '\n';
    }

    // Valid only after Drive has found the host's window, as view_ is null until then.
    UI::ViewModels::MainViewModel& Vm() const { return view_->ViewModel(); }

    // Finds the host's window, checks that the label is open, runs the table in order and then
    // makes the checks that need no row. The fatal assertions stop it early, because everything
    // after them relies on view_, on an active window and on three objects.
    void Drive()
    {
        QWidget* window = nullptr;
        // qWaitFor keeps processing events while it polls, so the host can still build and show
        // its window although this code runs inside a timer callback.
        const bool shown = QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (!w->isVisible()) continue;
                    if (auto* main = qobject_cast<UI::Views::MainWindow*>(w)) {
                        window = main, view_ = main->View();
                        // The recording shell is put in as soon as the window is found, before any
                        // row runs, so that no guide row can launch a real program.
                        main->SetSystemShell(shell_);
                    }
                    if (auto* one = qobject_cast<UI::Views::SingleViewWindow*>(w)) {
                        window = one, view_ = one->View();
                        // In the single view the shell is given to the dialog layer instead of the
                        // window.
                        one->Dialogs()->SetSystemShell(shell_);
                    }
                }
                return window != nullptr;
            },
            10000);
        ASSERT_TRUE(shown && window) << "the host's window never showed";
        window_ = window;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 3000)) << "the host's window never became active";
        QTest::qWait(300);
        if (single_) {
            // The title is in the interface's language.
            const UI::Localization::Texts& texts = UI::Localization::Texts::Current();
            EXPECT_EQ(window->windowTitle(), texts[QStringLiteral("SingleViewTitle")]);
            // Compares two truth values: the title must contain the Spanish words when the
            // interface is Spanish, and must not contain them in any other language.
            EXPECT_EQ(window->windowTitle().contains(QStringLiteral("modo Android")),
                      texts.Language() == UI::Localization::AppLanguage::Spanish)
                << window->windowTitle().toStdString();
            EXPECT_EQ(window->size(), QSize(1100, 720));
            // Nothing of the view is cut off: it fits the window as laid out.
            EXPECT_LE(view_->minimumSizeHint().width(), window->width());
            EXPECT_LE(view_->minimumSizeHint().height(), window->height());
        }
        // Either host opens the label its command line names.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Vm().Controller().Document().Objects.size() == 3u; }, 5000));
        // Repeats the count as a fatal check, because Prepare indexes objects 0 to 2 without
        // testing the size.
        ASSERT_EQ(Vm().Controller().Document().Objects.size(), 3u) << "the label did not open";
        // Kept as the starting point that Prepare puts back before every row.
        base_ = Vm().Controller().Document();
        Shot(QStringLiteral("main"));

        std::map<QString, int> used;
        for (const Row& row : kRows) {
            // Access is not offered where its driver is missing; a row of a button that is not there is skipped.
            RunRow(row);
            used[RowName(row)]++;
        }
        // Runs after the table, with the ribbon still as the program built it, and looks for
        // controls that the table does not name.
        CheckEveryControlHasARow();
        CheckTheLayerBlocksTheKeys();
        CheckTheAboutBoxCopies();
    }

    // ---- finding things

    QList<QWidget*> OpenWindows() const
    {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The host's own window is always open, and menus are judged through popupSeen_ or the
            // Menu rows, so neither counts as something a command opened.
            if (w == window_ || !w->isVisible() || qobject_cast<QMenu*>(w)) continue;
            // Hints and drop-down lists are top-level widgets too; counting them would make a row
            // report a dialog that is not there.
            if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
            shown << w;
        }
        return shown;
    }
    // Judge and CloseAll treat the last frame as the one on top, and Judge takes the frames beyond
    // the earlier count as new.
    QList<DialogFrame*> Frames() const { return view_->Layer()->Frames(); }
    QTabWidget* Tabs() const { return Testing::Child<QTabWidget>(view_, QStringLiteral("Ribbon")); }
    QWidget* Backstage() const { return Testing::Child<QWidget>(view_, QStringLiteral("Backstage")); }
    QWidget* CodePanel() const { return Testing::Child<QWidget>(view_, QStringLiteral("CodePanelView")); }
    QWidget* PropertiesColumn() const { return Testing::Child<QWidget>(view_, QStringLiteral("PropertiesColumn")); }

    // Leaves out buttons without an object name, since a row can only refer to a button by name.
    QList<QAbstractButton*> RibbonButtons(int tab) const
    {
        QList<QAbstractButton*> buttons;
        // isVisibleTo asks whether the button would show if its tab page were shown. Buttons on
        // tabs behind the current one are therefore included, and only those hidden on purpose are
        // left out.
        for (QAbstractButton* b : Tabs()->widget(tab)->findChildren<QAbstractButton*>())
            if (!b->objectName().isEmpty() && b->isVisibleTo(Tabs()->widget(tab))) buttons << b;
        return buttons;
    }

    Snapshot Take() const
    {
        auto& vm = Vm();
        Core::LabelDocument copy = vm.Controller().Document();
        Snapshot s;
        s.Label = Core::TlabSerializer::Serialize(copy);
        // Turns the view state into one comparable text. The fifth field, for example, goes from 0
        // with nothing selected to 3 when Prepare selects all, and the last one flips when a copy
        // makes Paste possible.
        s.View = QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(vm.ViewOptions().Zoom())
                     .arg(vm.ViewOptions().ViewRotation())
                     .arg(vm.ViewOptions().ShowGrid())
                     .arg(vm.Editing().IsPlacing())
                     .arg(vm.Controller().Selection().size())
                     .arg(vm.Editing().PasteCommand()->CanExecute());
        return s;
    }

    // ---- preparing

    void Prepare(Before setup)
    {
        // Back to the label as it was opened, nothing selected, the backstage shut.
        Vm().CloseBackstage();
        // The label is reset, but the object clipboard and the options turned over by Toggles rows
        // are not, so the order of the table counts. Menu/CmdPaste, for instance, needs one of the
        // copy or cut rows before it. The Redo rows in turn rely on this call leaving nothing to
        // redo.
        Vm().Controller().SetDocument(base_);
        // Index 1 and not 0, because 0 is the index Act sets to bring up the backstage.
        Vm().SetRibbonIndex(1);
        // A zoom that no zoom command gives, so each of them shows.
        Vm().ViewOptions().SetZoom(1.37);
        // A drop-down noted for an earlier row must not satisfy the next Popup row.
        popupSeen_.clear();
        QTest::qWait(30);
        auto* surface = view_->Surface();
        // Collected only after SetDocument, since these are plain pointers into the document that
        // is open now. They must not be used once a command has replaced or removed objects.
        std::vector<Core::LabelObject*> all;
        for (auto& object : Vm().Controller().Document().Objects) all.push_back(object.get());
        switch (setup) {
        case Before::None:
            break;
        case Before::All:
            surface->Select(all);
            break;
        case Before::One:
            // The rectangle, which lies between the other two in the object list, so both bringing
            // it to the front and sending it to the back can change the order.
            surface->Select({all[1]});
            break;
        case Before::Text:
            surface->Select({all[0]});
            break;
        case Before::Last:
            // The line named "Raya", whose copies Judge counts for the Copied rows.
            surface->Select({all[2]});
            break;
        case Before::Group:
            surface->Select(all);
            // Made with the program's own command, so the ungroup rows get a group exactly as a
            // user would create it.
            Vm().Editing().GroupCommand()->Execute();
            QTest::qWait(30);
            // Read from the document again because grouping changes the object list; the pointers
            // in all no longer describe it.
            surface->Select({Vm().Controller().Document().Objects.front().get()});
            break;
        case Before::Dirty:
            surface->Select({all[1]});
            // Deleting the rectangle gives the undo rows something to undo, the save rows
            // something to write and the exit rows a reason to ask. Three objects become two, the
            // number the Saved check looks for.
            Vm().Editing().DeleteCommand()->Execute();
            break;
        }
        QTest::qWait(30);
        // Screens of earlier rows may have left the focus elsewhere. A Focus row also has to start
        // outside the properties column, or it would count as done before the command ran.
        surface->setFocus(Qt::OtherFocusReason);
    }

    // ---- acting

    // Runs the command of the row; false when its control is not there.
    bool Act(const Row& row, bool& disabled)
    {
        const QString name = QString::fromLatin1(row.Name);
        // Stays false for key rows, which have no control to ask; Judge handles a key that should
        // do nothing separately.
        disabled = false;
        switch (row.Where) {
        case Via::Ribbon: {
            QTabWidget* tabs = Tabs();
            // The table does not say which tab a button is on, so all tabs are searched and the
            // first button with the name is used.
            for (int tab = 0; tab < tabs->count(); ++tab) {
                for (QAbstractButton* b : RibbonButtons(tab)) {
                    if (b->objectName() != name) continue;
                    // The tab is brought to the front first, so the button is clicked while it is
                    // really on screen, as a user would do it.
                    tabs->setCurrentIndex(tab);
                    QTest::qWait(20);
                    // The previous row's screen may still be winding up its command after it
                    // closed; a row that expects its button on gives it that moment.
                    if (row.Outcome != Expect::Disabled) (void)QTest::qWaitFor([b] { return b->isEnabled(); }, 2000);
                    // Read only after the wait above, so a button that was briefly off after the
                    // previous row does not count as disabled.
                    disabled = !b->isEnabled();
                    toggled_ = b;
                    // Must be read before the click; Judge compares the state afterwards with this
                    // one to see whether the button turned over.
                    checkedBefore_ = b->isChecked();
                    // A button's drop-down runs a loop of its own: note it and close it.
                    QTimer::singleShot(300, b, [this] {
                        // The timer is armed before the click because click does not return while
                        // a drop-down is open. After 300 ms this runs inside the menu's own loop,
                        // and closing the popup lets click return. If no popup is open, popupSeen_
                        // stays empty.
                        if (QWidget* popup = QApplication::activePopupWidget()) {
                            popupSeen_ = QString::fromLatin1(popup->metaObject()->className());
                            popup->close();
                        }
                    });
                    if (!disabled) b->click();
                    return true;
                }
            }
            return false;
        }
        case Via::Backstage: {
            // Selecting index 0 opens the backstage, whose buttons are then clicked like those of
            // any other panel.
            Vm().SetRibbonIndex(0);
            QTest::qWait(50);
            auto* button = Backstage()->findChild<QAbstractButton*>(name);
            if (!button) return false;
            disabled = !button->isEnabled();
            if (!disabled) button->click();
            return true;
        }
        case Via::Menu: {
            window_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_, 2000)) << "the window never became active again";
            auto* menu = view_->findChild<QMenu*>(QStringLiteral("SurfaceMenu"));
            if (!menu) return false;
            QAction* action = nullptr;
            // The search includes the actions of submenus. With equal names the last match would
            // be used, so names in this menu should be unique.
            for (QAction* a : menu->findChildren<QAction*>())
                if (a->objectName() == name) action = a;
            if (!action) return false;
            // The menu is really shown because Qt emits aboutToShow at that moment, where a menu
            // can bring its items up to date. The enabled state is therefore read afterwards.
            // Unlike exec, popup returns at once and does not block.
            menu->popup(view_->Surface()->mapToGlobal(view_->Surface()->rect().center()));
            QTest::qWait(80);
            disabled = !action->isEnabled();
            // An open popup holds the mouse and keyboard, so it is hidden before the action may
            // open a screen of its own.
            menu->hide();
            if (!disabled) action->trigger();
            return true;
        }
        case Via::Key: {
            // Shortcuts act in the active window only.
            window_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_, 2000)) << "the window never became active again";
            view_->Surface()->setFocus(Qt::OtherFocusReason);
            QTest::qWait(30);
            // Parses the text of the row, so "Ctrl+Shift+G" becomes the key G with two modifiers.
            // Only the first combination is sent, so a row cannot hold a sequence of several
            // strokes.
            const QKeySequence keys(name);
            // focusWidget is null when no widget of the program has the focus; the surface then
            // takes the key.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view_->Surface();
            QTest::keyClick(target, Qt::Key(keys[0].key()), keys[0].keyboardModifiers());
            return true;
        }
        case Via::Panel: {
            // The name is looked up inside the code panel only, so a short name such as "Export"
            // cannot pick up a button elsewhere.
            auto* button = CodePanel()->findChild<QAbstractButton*>(name);
            if (!button) return false;
            disabled = !button->isEnabled();
            if (!disabled) button->click();
            return true;
        }
        }
        return false;
    }

    // ---- judging

    QString ScreenClass(QWidget* holder) const
    {
        // Looks for a known view class in the holder itself and then in everything below it,
        // because a window or frame wraps the view instead of being it. The order of this list
        // decides when several would match. A Screen row for a new view class also needs its name
        // here, or it will be judged by the class of the wrapper.
        for (const char* cls :
             {"NewLabelView", "LabelPropertiesView", "StandardGalleryView", "ImportView", "PrintersView", "AboutView",
              "DataWizardView", "DataViewerView", "RfidView", "VariableView"}) {
            // Qt records class names with their namespaces, so "AboutView" alone would match
            // nothing.
            const QByteArray qualified = QByteArray("TarelBarcode::UI::Views::") + cls;
            if (holder->inherits(qualified)) return QString::fromLatin1(cls);
            for (QWidget* w : holder->findChildren<QWidget*>())
                if (w->inherits(qualified)) return QString::fromLatin1(cls);
        }
        // With no known view inside, the real class of the holder goes into the failure text,
        // which shows what opened instead.
        return QString::fromLatin1(holder->metaObject()->className());
    }

    // What the command did, in words, or an empty text when it did what its row says.
    QString Judge(const Row& row, const Snapshot& before, QWidget* focusBefore, bool disabled,
                  const QList<QWidget*>& windowsBefore, int framesBefore)
    {
        const QString detail = QString::fromLatin1(row.Detail ? row.Detail : "");
        // Filled again further down; clearing them first keeps RunRow from photographing the
        // screens of an earlier row when this one returns early.
        shownWindows_.clear();
        shownFrames_.clear();
        if (row.Outcome == Expect::Disabled && row.Where == Via::Key) {
            // A key whose command is off does nothing at all.
            QTest::qWait(300);
            // All three are compared, because a key that should be off could change the label,
            // open a window or open a frame. The 300 ms before it give a wrong reaction time to
            // appear.
            const bool quiet = Take() == before && OpenWindows() == windowsBefore && Frames().size() == framesBefore;
            return quiet ? QString() : QStringLiteral("did something");
        }
        if (row.Outcome == Expect::Disabled) return disabled ? QString() : QStringLiteral("is not disabled");
        // From here on the command was expected to act, so a control that is off is already the
        // answer and no time is spent waiting.
        if (disabled) return QStringLiteral("is disabled");

        // Something must show up or change; give it time.
        QList<QWidget*> windows;
        QList<DialogFrame*> frames;
        auto newWindows = [&] {
            windows.clear();
            // Windows that were open before the command are subtracted, so only those that the
            // command itself opened are judged.
            for (QWidget* w : OpenWindows())
                if (!windowsBefore.contains(w)) windows << w;
            return windows;
        };
        auto newFrames = [&] {
            // Skips the frames that were already open. With 0 frames before, all are new; with 1
            // before and 2 now, only the second is.
            frames = Frames().mid(framesBefore);
            return frames;
        };
        auto& vm = Vm();
        (void)QTest::qWaitFor(
            [&] {
                // Any new window or frame ends the wait for every kind of row. An unexpected
                // dialog is thus noticed at once and not only when the time runs out.
                if (!newWindows().isEmpty() || !newFrames().isEmpty()) return true;
                if (row.Outcome == Expect::Page) return (vm.*row.OnPage)() && vm.IsBackstageOpen();
                if (row.Outcome == Expect::Focus) return PropertiesColumn()->isAncestorOf(QApplication::focusWidget());
                if (row.Outcome == Expect::Saved) return !vm.Controller().IsDirty();
                if (row.Outcome == Expect::Popup) return !popupSeen_.isEmpty();
                // Copying changes nothing that could be waited for, so the full 200 ms pass. That
                // time serves to catch a dialog that should not have opened; the real proof is the
                // paste further down.
                if (row.Outcome == Expect::Copied) return false;
                if (row.Outcome == Expect::Guide) return !shell_->opened.isEmpty();
                if (row.Outcome == Expect::Toggles) return toggled_ && toggled_->isChecked() != checkedBefore_;
                // Changes and View rows end here as soon as label or view differs. The checks
                // below then decide which of the two had to change.
                return !(Take() == before);
            },
            row.Outcome == Expect::Guide ? 4000 : (row.Outcome == Expect::Copied ? 200 : 2500));
        // A second window may follow the first, for example a message over a screen, so both lists
        // are taken again after a short pause.
        QTest::qWait(150);
        newWindows();
        newFrames();
        // Kept as guarded pointers, because RunRow grabs the screenshots later and a window may be
        // destroyed by then.
        for (QWidget* w : windows) shownWindows_ << w;
        shownFrames_ = frames;

        // Only the desktop has windows of its own, and only for pickers there and here.
        for (QWidget* w : windows) {
            if (single_ && !qobject_cast<QFileDialog*>(w))
                return QStringLiteral("opened a window \"%1\" (%2) instead of a frame")
                    .arg(w->windowTitle(), QString::fromLatin1(w->metaObject()->className()));
        }
        // Looked up in the current language, so a screen that only shows this placeholder text
        // fails in whatever language the program runs.
        const QString comingLater = UI::Localization::Texts::Current()[QStringLiteral("ComingLater")];
        for (QWidget* w : windows)
            if (ShownTexts(w).join(u'\n').contains(comingLater)) return QStringLiteral("says it comes later");
        for (DialogFrame* f : frames)
            if (ShownTexts(f).join(u'\n').contains(comingLater)) return QStringLiteral("says it comes later");

        switch (row.Outcome) {
        case Expect::Screen: {
            // The last window or frame is taken as the one on top, so a screen that opened over
            // another is the one judged.
            QWidget* holder =
                single_ ? (frames.isEmpty() ? nullptr : frames.last()) : (windows.isEmpty() ? nullptr : windows.last());
            if (!holder) return QStringLiteral("opened nothing");
            if (single_ && frames.last()->IsCard()) return QStringLiteral("opened a card, not a screen");
            const QString shownClass = ScreenClass(holder);
            if (shownClass != detail) return QStringLiteral("opened %1").arg(shownClass);
            // In the single view the title is read from the tooltip of the label named
            // DialogTitle, which every screen frame therefore has to carry; on the desktop it is
            // the window title.
            const QString title = single_ ? frames.last()->findChild<QLabel*>(QStringLiteral("DialogTitle"))->toolTip()
                                          : holder->windowTitle();
            if (title.trimmed().isEmpty()) return QStringLiteral("has no title");
            // The frame's geometry is relative to the layer, so it equals the layer's rectangle
            // only when it starts at 0,0 and covers the whole of it.
            if (single_ && holder->geometry() != view_->Layer()->rect())
                return QStringLiteral("does not fill the view");
            return {};
        }
        case Expect::Question:
            if (single_) {
                // A full screen is not an answer to a question row; it has to be a card.
                if (frames.isEmpty() || !frames.last()->IsCard()) return QStringLiteral("asked nothing");
            } else if (windows.isEmpty() || !windows.last()->inherits("TarelBarcode::UI::Views::MessageWindow")) {
                return QStringLiteral("asked nothing");
            }
            return {};
        case Expect::Picker:
            // Holds for both hosts, since the file dialog is the one window that the single view
            // may open on its own.
            for (QWidget* w : windows)
                if (qobject_cast<QFileDialog*>(w)) return {};
            return QStringLiteral("showed no file dialog");
        case Expect::Page:
            if (!vm.IsBackstageOpen() || !(vm.*row.OnPage)())
                return QStringLiteral("did not show the page %1").arg(detail);
            // The page belongs to the main view, so any window or frame beside it means that the
            // command did more than its row says.
            if (!windows.isEmpty() || !frames.isEmpty()) return QStringLiteral("also opened a dialog");
            return {};
        case Expect::Changes:
            // Compares the label alone, although the wait above may already have ended on a change
            // of the view.
            if (Take().Label == before.Label) return QStringLiteral("left the label as it was");
            if (!windows.isEmpty() || !frames.isEmpty()) return QStringLiteral("also opened a dialog");
            return {};
        case Expect::View:
            if (Take() == before) return QStringLiteral("changed nothing");
            if (!windows.isEmpty() || !frames.isEmpty()) return QStringLiteral("also opened a dialog");
            return {};
        case Expect::Focus:
            if (!PropertiesColumn()->isAncestorOf(QApplication::focusWidget()))
                return QStringLiteral("did not move the keys to the properties");
            return {};
        case Expect::Saved: {
            QFile file(path_);
            // The open label must count as saved and the file must be readable; only then is the
            // content looked at.
            if (vm.Controller().IsDirty() || !file.open(QIODevice::ReadOnly)) return QStringLiteral("did not save");
            // The file SetUp wrote holds three objects and the prepared label has two, so reading
            // back three means that the deletion was not written.
            if (Core::TlabSerializer::Deserialize(file.readAll()).Objects.size() != 2u)
                return QStringLiteral("wrote something else");
            return {};
        }
        case Expect::Toggles:
            // toggled_ turns null if the command destroyed the button, and the row then fails
            // instead of reading a dead pointer.
            return toggled_ && toggled_->isChecked() != checkedBefore_ ? QString()
                                                                       : QStringLiteral("did not turn over");
        case Expect::Popup:
            return popupSeen_.isEmpty() ? QStringLiteral("dropped nothing down") : QString();
        case Expect::Copied: {
            if (!windows.isEmpty() || !frames.isEmpty()) return QStringLiteral("opened a dialog");
            // The selection was the line, so a working copy makes this paste add a second one: one
            // "Raya" before, two after. The pasted object disappears when the next row's Prepare
            // puts the label back.
            Vm().Editing().PasteCommand()->Execute();
            QTest::qWait(50);
            int lines = 0;
            // The prefix test also accepts a pasted object whose name got a suffix.
            for (const auto& object : Vm().Controller().Document().Objects)
                if (object->Name == QStringLiteral("Raya") || object->Name.startsWith(QStringLiteral("Raya"))) ++lines;
            return lines == 2 ? QString() : QStringLiteral("copied nothing to paste");
        }
        case Expect::Guide:
            // The guide opens outside the program, or its fallback page; a message box is not it.
            if (!windows.isEmpty() || !frames.isEmpty()) return QStringLiteral("showed a dialog instead of the guide");
            if (shell_->opened.isEmpty()) return QStringLiteral("opened no guide");
            shell_->opened.clear();
            break;
        // Already answered near the top; the case is listed so that the switch names every
        // outcome.
        case Expect::Disabled:
            break;
        }
        Q_UNUSED(focusBefore);
        return {};
    }

    // ---- closing

    void CloseAll()
    {
        // Each round closes one window or one frame, since closing one can uncover or raise
        // another. The limit of six keeps a screen that reappears from looping for ever.
        for (int round = 0; round < 6; ++round) {
            const QList<QWidget*> windows = OpenWindows();
            const QList<DialogFrame*> frames = Frames();
            if (windows.isEmpty() && frames.isEmpty()) break;
            if (!windows.isEmpty()) {
                // A modal dialog blocks input to the other windows, so it has to go first even
                // when it is not the last in the list.
                QWidget* top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : windows.last();
                QWidget* target = top->focusWidget() ? top->focusWidget() : top;
                QTest::keyClick(target, Qt::Key_Escape);
                // A window that ignores Escape is reported and then closed by force, so the
                // failure stays with this row and does not spoil the rows after it.
                if (!QTest::qWaitFor([&] { return !top->isVisible(); }, 1500)) {
                    ADD_FAILURE() << "Escape left \"" << top->windowTitle().toStdString() << "\" open";
                    if (auto* dialog = qobject_cast<QDialog*>(top))
                        dialog->reject();
                    else
                        top->close();
                }
            } else {
                DialogFrame* top = frames.last();
                // Cards are left by their back arrow and full screens by Escape, so the table
                // exercises both ways out.
                if (top->IsCard()) {
                    Testing::Child<QToolButton>(top, QStringLiteral("BackArrow"))->click();
                } else {
                    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
                    QTest::keyClick(target, Qt::Key_Escape);
                }
                // Closing may destroy the frame, so a guarded pointer is watched and a frame that
                // no longer exists counts as closed.
                QPointer<DialogFrame> watched = top;
                if (!QTest::qWaitFor([&] { return !watched || watched->IsClosed(); }, 1500)) {
                    ADD_FAILURE() << "Escape or the back arrow left a frame open";
                    top->Close();
                }
            }
            QTest::qWait(100);
        }
        // Checked once more after the last round, because the loop also ends when its six rounds
        // are used up.
        EXPECT_TRUE(OpenWindows().isEmpty() && Frames().isEmpty()) << "a screen stayed open";
        QTest::qWait(50);
    }

    void RunRow(const Row& row)
    {
        const QString name = RowName(row);
        Prepare(row.State);
        // Everything up to Act records the state the command starts from, so it has to come after
        // Prepare, which itself changes label, selection and focus.
        const Snapshot before = Take();
        const QList<QWidget*> windowsBefore = OpenWindows();
        const int framesBefore = static_cast<int>(Frames().size());
        QWidget* focusBefore = QApplication::focusWidget();
        bool disabled = false;
        // A missing control is a failure except for the Access button, and that one only when the
        // program itself says Access is unavailable. Nothing was opened in either case, so
        // returning without CloseAll is enough.
        if (!Act(row, disabled)) {
            // Access is offered only where its driver is installed.
            if (QString::fromLatin1(row.Name) == QLatin1String("DataKindAccess")
                && !Vm().DataSource().AccessAvailable())
                return;
            ADD_FAILURE() << name.toStdString() << ": no such control";
            return;
        }
        const QString wrong = Judge(row, before, focusBefore, disabled, windowsBefore, framesBefore);
        // The pictures are taken after judging but before CloseAll, while the screens are still
        // up, and for failed rows as well.
        for (const QPointer<QWidget>& w : shownWindows_)
            if (w) Shot(name, w);
        // Frames and backstage pages are drawn inside the host's window, so that window is grabbed
        // instead of a separate one.
        if (!shownFrames_.isEmpty()) Shot(name);
        if (row.Outcome == Expect::Page) Shot(name);
        // Run prints these lines together at the end, next to the normal failure that the test
        // framework records here.
        if (!wrong.isEmpty()) report_ << QStringLiteral("[FAILED] %1: %2").arg(name, wrong);
        EXPECT_TRUE(wrong.isEmpty()) << name.toStdString() << " " << wrong.toStdString();
        // Also runs after a wrong result, so one failing command does not leave its screen over
        // the next row.
        CloseAll();
    }

    // Every button of the ribbon and the backstage and every action of the surface menu has its row.
    void CheckEveryControlHasARow()
    {
        // Works in the opposite direction to RunRow: that finds rows without a control, this finds
        // controls without a row. Keys and the code panel are not listed here, so a new shortcut
        // or panel button needs its row added by hand.
        std::set<QString> rows;
        for (const Row& row : kRows) rows.insert(RowName(row));
        QTabWidget* tabs = Tabs();
        for (int tab = 0; tab < tabs->count(); ++tab)
            for (QAbstractButton* b : RibbonButtons(tab)) {
                // Qt gives its own internal buttons names that start like this, such as the scroll
                // buttons of a tab bar; they are no commands.
                if (b->objectName().startsWith(QStringLiteral("qt_"))) continue;
                EXPECT_TRUE(rows.count(QStringLiteral("Ribbon/") + b->objectName()))
                    << "ribbon button without a row: " << b->objectName().toStdString();
            }
        for (QAbstractButton* b : Backstage()->findChildren<QAbstractButton*>()) {
            const QString n = b->objectName();
            // Only names beginning with Menu or Tile count as commands, and MenuBack is left out.
            // Other buttons of the backstage may still have a row, as BackstagePrinters does, but
            // are not required to.
            if (!(n.startsWith(QStringLiteral("Menu")) || n.startsWith(QStringLiteral("Tile")))
                || n == QStringLiteral("MenuBack"))
                continue;
            if (!b->isVisibleTo(Backstage())) continue;
            EXPECT_TRUE(rows.count(QStringLiteral("Backstage/") + n))
                << "backstage entry without a row: " << n.toStdString();
        }
        for (QAction* a : view_->findChild<QMenu*>(QStringLiteral("SurfaceMenu"))->findChildren<QAction*>()) {
            // Unnamed actions, separators and entries that only open a submenu run no command of
            // their own. The actions inside a submenu are still checked, because findChildren
            // descends into it.
            if (a->objectName().isEmpty() || a->isSeparator() || a->menu()) continue;
            EXPECT_TRUE(rows.count(QStringLiteral("Menu/") + a->objectName()))
                << "surface menu item without a row: " << a->objectName().toStdString();
        }
    }

    // While a screen or question lies over the single view, the window's keys leave the label alone.
    void CheckTheLayerBlocksTheKeys()
    {
        // On the desktop, screens are windows of their own; only in the single view do they lie
        // over the label within the same window.
        if (!single_) return;
        for (const char* keys : {"Del", "Ctrl+Z", "Right", "Ctrl+D", "Ctrl+G"}) {
            // Each key gets a state in which it would change the label if it came through:
            // something deleted for undo, all objects selected for the others. Otherwise an
            // unchanged label would prove nothing.
            Prepare(QString::fromLatin1(keys) == QLatin1String("Ctrl+Z") ? Before::Dirty : Before::All);
            const Snapshot before = Take();
            // Run as a command and not through a click, so that the frame opens without the ribbon
            // being involved. The printers screen merely serves as an example of a covering frame.
            Vm().Printing().ManagePrintersCommand()->Execute();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Frames().isEmpty(); }, 10000));
            // With the focus in the frame and with it on the frame itself.
            const QKeySequence sequence(QString::fromLatin1(keys));
            window_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_, 2000)) << "the window never became active again";
            QWidget* focused = QApplication::focusWidget();
            EXPECT_TRUE(focused && Frames().last()->isAncestorOf(focused))
                << "the keyboard did not move into the frame";
            QTest::keyClick(focused ? focused : Frames().last(), Qt::Key(sequence[0].key()),
                            sequence[0].keyboardModifiers());
            // The first press went to the widget with the focus inside the frame. This one goes to
            // the frame itself, where an unhandled key would next be passed up towards the view
            // and the label.
            Frames().last()->setFocus();
            QTest::keyClick(Frames().last(), Qt::Key(sequence[0].key()), sequence[0].keyboardModifiers());
            QTest::qWait(100);
            // Only the label is compared, as the keys must not reach the document; the text names
            // the key because the loop shares one check.
            EXPECT_EQ(Take().Label, before.Label) << keys << " reached the label under a frame";
            CloseAll();
        }
    }

    // The about box's "Copy information" reaches the clipboard in both hosts.
    void CheckTheAboutBoxCopies()
    {
        Prepare(Before::None);
        // Emptied first, so any text found afterwards must have come from the copy button.
        QGuiApplication::clipboard()->clear();
        Vm().OpenAboutCommand()->Execute();
        UI::Views::AboutView* about = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Searches all widgets and not just windows, because the about view sits inside a
                // window on the desktop and inside a frame in the single view.
                for (QWidget* w : QApplication::allWidgets())
                    if (auto* a = qobject_cast<UI::Views::AboutView*>(w); a && a->isVisible()) about = a;
                return about != nullptr;
            },
            10000));
        about->findChild<QPushButton*>(QStringLiteral("CopyButton"))->click();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5000))
            << "Copy information copied nothing";
        // Uses the view's own close button in place of CloseAll, so this way out is covered in
        // both hosts too.
        about->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return OpenWindows().isEmpty() && Frames().isEmpty(); }, 5000));
    }

    // ---- screenshots

    void Shot(const QString& name, QWidget* window = nullptr)
    {
        // The wait that follows processes events and may let the window close, so the pointer is
        // guarded and tested again before it is used.
        QPointer<QWidget> target = window ? window : window_;
        QTest::qWait(120);
        if (!target) return;
        // For the single view, "Key/Ctrl+Shift+S" becomes "single-Key-Ctrl_Shift_S.png". The slash
        // has to go because it would name a folder, and the host's prefix keeps the two tests from
        // overwriting each other's pictures.
        QString file = QStringLiteral("%1-%2.png").arg(single_ ? "single" : "desktop", name);
        file.replace(u'/', u'-').replace(u'+', u'_');
        QDir().mkpath(TarelBarcode::Testing::ArtefactsFolder() + QStringLiteral("/program"));
        // The result of save is not checked: a picture that cannot be written does not fail the
        // test.
        target->grab().save(TarelBarcode::Testing::ArtefactsFolder() + QStringLiteral("/program/") + file);
    }

    // The folder is removed together with the fixture, so each test starts with a fresh home and a
    // newly written label.
    QTemporaryDir home_;
    QString path_;
    bool single_ = false;
    QWidget* window_ = nullptr;
    // Belongs to the host and is only borrowed here; like window_, it is set by Drive.
    MainView* view_ = nullptr;
    // Shared with the host, so the recorder stays alive for as long as either side still uses it.
    std::shared_ptr<RecordingShell> shell_ = std::make_shared<RecordingShell>();
    Core::LabelDocument base_;
    QList<QPointer<QWidget>> shownWindows_;
    // Plain pointers that RunRow only tests for emptiness. They must not be followed after
    // CloseAll, which may have destroyed the frames.
    QList<DialogFrame*> shownFrames_;
    QStringList report_;
    QString popupSeen_;
    // Guarded, because a command may rebuild the ribbon and destroy the button that was clicked.
    QPointer<QAbstractButton> toggled_;
    bool checkedBefore_ = false;
};

// Screens have to open as windows of their own here, questions as message windows.
TEST_F(WholeProgram, DesktopHostReachesEveryScreenOfTheMainView)
{
    Run(false);
}

// The same table with the stricter rule that only file dialogs may be separate windows. It adds
// the checks on title, size and blocked keys that apply to this host alone.
TEST_F(WholeProgram, SingleViewHostShowsEveryScreenInItsView)
{
    Run(true);
}

}  // namespace
