// The whole program in this process on an X server of a given size: on a tablet every control a
// finger uses is at least the touch sheet's height and the left column's captions keep their
// lines; on the smallest screen every screen's window fits the working area and no caption is cut.
// Screenshots go to build/artefacts/sizes.
#include "ProgramHome.h"
#include "core/editing/ObjectFactory.h"
#include "core/model/DataSourceBinding.h"
#include "core/model/TlabSerializer.h"
#include "core/model/Variables.h"
#include "desktop/ProgramHooks.h"
#include "support/TestPaths.h"
#include "ui/controls/DesignSurface.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettingsStore.h"
#include "ui/services/CrashGuard.h"
#include "ui/styles/Skins.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/mainview/PrintingViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/views/FocusShows.h"
#include "ui/views/common/MessageWindow.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/print/PrintViewParts.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/SingleViewHost.h"
#include "ui/views/shell/Startup.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace TarelBarcode;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;

// The fixture that runs the program for each test. SetUp writes the data and the label, Run starts
// the program on them, and Show fills window_ and view_ before the test's own body is called from
// inside the event loop. The helpers below work on those two pointers, so they belong in that
// body, not before or after Run.
class ScreenSizes : public ::testing::Test {
protected:
    // How many rows SetUp writes to the CSV file. The waits for the print page's list compare its
    // row count with this number, so a list still loading is not measured.
    static constexpr int Records = 60;

    // A skip or a fatal failure in here keeps the test's body from running, so a body can count on
    // the CSV file and the label being in place.
    void SetUp() override
    {
        if (!Testing::HasXServer()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
        ASSERT_TRUE(home_.isValid());
        Testing::UseProgramHome(home_);

        // A text, a barcode, two variables and a CSV file of more records than the print page's
        // list shows at once.
        const QString csv = home_.filePath(QStringLiteral("clientes.csv"));
        QFile records(csv);
        ASSERT_TRUE(records.open(QIODevice::WriteOnly));
        QTextStream out(&records);
        out << "codigo;nombre;lote;direccion;ciudad;telefono;correo\n";
        // For i = 7 the row starts "007;Cliente 7;L7" and for i = 60 "060;Cliente 60;L6": the code
        // is padded to three digits and the lot is the remainder of the division by nine. The long
        // address and mail columns give the record rows plenty of text.
        for (int i = 1; i <= Records; ++i)
            out << QStringLiteral("%1;Cliente %2;L%3;Avenida de los Libertadores %2, piso 4;Ciudad de Guatemala;+502 "
                                  "2345 67%2;cliente%2@ejemplo.com.gt\n")
                       .arg(i, 3, 10, QChar(u'0'))
                       .arg(i)
                       .arg(i % 9);
        // The stream holds text in a buffer of its own, which must reach the file before the file
        // is closed.
        out.flush();
        records.close();
        Core::LabelDocument label;
        label.Name = QStringLiteral("Clientes");
        auto name = std::make_unique<Core::DatabaseFieldVariable>();
        name->Name = QStringLiteral("Nombre");
        name->FieldName = QStringLiteral("nombre");
        // The document takes over the variable here, and name is empty afterwards. These two
        // variables are also what gives the left column its variable rows, whose buttons
        // TabletScreens measures.
        label.Variables.emplace_back(std::move(name));
        auto lot = std::make_unique<Core::KeyboardInputVariable>();
        lot->Name = QStringLiteral("Lote");
        label.Variables.emplace_back(std::move(lot));
        // The order of the two objects matters: the text is object 0 and the barcode object 1,
        // which is how Select picks them. Show also waits for exactly two objects, so adding one
        // here means changing the count there.
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Text, 2000, 2000,
                                                               QStringLiteral("Cliente"), QStringLiteral("Hola")));
        label.Objects.emplace_back(Core::ObjectFactory::Create(Core::NewObjectKind::Barcode, 2000, 8000,
                                                               QStringLiteral("Codigo"), QStringLiteral("123456")));
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        binding.Connection->FilePath = csv;
        // Must be the same separator as in the rows written above, or the file would not split
        // into its seven columns.
        binding.Connection->Delimiter = QStringLiteral(";");
        binding.CopiesMode = Core::DataCopiesMode::Fixed;
        binding.Copies = 1;
        label.DataSource = binding;
        path_ = home_.filePath(QStringLiteral("Clientes.tlab"));
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the end of SetUp, so the whole label is
        // on disk before Run hands its path to the program.
        file.write(Core::TlabSerializer::Serialize(label));
    }

    // Runs the program from start to exit in this process and calls drive once its window and
    // label are there. The call returns when the event loop ends, so by then all of the test's
    // checks have been made.
    void Run(bool singleView, bool tablet, std::function<void()> drive)
    {
        single_ = singleView;
        // Both variables are written on every run, "0" included, so a choice made by an earlier
        // test in the same process does not carry over. They are set before the application object
        // is built and the program started.
        qputenv("TAREL_SINGLEVIEW", singleView ? "1" : "0");
        qputenv("TAREL_TABLET", tablet ? "1" : "0");
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // are static like the application itself.
        static int argc = 1;
        static char name[] = "tarel-dorivur";
        static char* argv[] = {name, nullptr};
        // A process can hold one application object at a time. It is built on the first run and
        // kept, so a second test in the same process uses it again.
        static auto* app = new UI::Services::GuardedApplication<QApplication>(argc, argv);
        Desktop::PrepareApplication();
        // Queued before the program starts, so the body runs from inside its event loop. A fatal
        // assertion in drive returns from drive alone, and the exit call below is still reached;
        // without it RunApplication would not come back.
        QTimer::singleShot(0, app, [this, drive] {
            if (Show()) drive();
            QCoreApplication::exit(0);
        });
        UI::Views::RunApplication(*app, {QString::fromLatin1(name), path_}, Desktop::ProgramHooks());
        // Opening for writing empties the file, so the table kept for a host is that of its last
        // test with measures. A test without measures leaves the earlier table alone.
        if (!table_.isEmpty()) {
            QFile file(Folder() + QStringLiteral("/") + (single_ ? "single" : "desktop")
                       + QStringLiteral("-sizes.txt"));
            if (file.open(QIODevice::WriteOnly)) file.write(table_.join(u'\n').toUtf8());
        }
    }

    // Finds the host's window and waits until the label is open. On false the caller skips the
    // test's body, since window_ and view_ might be null or the label not the expected one.
    bool Show()
    {
        const bool shown = QTest::qWaitFor(
            [&] {
                // The wait calls this again and again until a visible top-level window is one of
                // the two hosts. The type decides, so the same search serves both values of
                // singleView.
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (!w->isVisible()) continue;
                    if (auto* main = qobject_cast<UI::Views::MainWindow*>(w)) window_ = main, view_ = main->View();
                    if (auto* one = qobject_cast<UI::Views::SingleViewWindow*>(w)) window_ = one, view_ = one->View();
                }
                return window_ != nullptr;
            },
            10000);
        EXPECT_TRUE(shown) << "the host's window never showed";
        if (!shown) return false;
        // A window that counts as visible may not be on the screen yet; sizes and pictures are
        // taken once it is exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
        window_->activateWindow();
        // Either host opens the label its command line names.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Vm().Controller().Document().Objects.size() == 2; }, 5000))
            << "the label did not open";
        QTest::qWait(300);
        // Asked again because the check above does not stop the function. With fewer objects
        // Select would index past the end of the list.
        return Vm().Controller().Document().Objects.size() == 2;
    }

    // Valid once Show has set view_; it is not checked for null here.
    UI::ViewModels::MainViewModel& Vm() const { return view_->ViewModel(); }
    static QString Folder()
    {
        const QString folder = Testing::ArtefactsFolder() + QStringLiteral("/sizes");
        QDir().mkpath(folder);
        return folder;
    }
    QString Language() const
    {
        // Read from the texts in use, not from the code a test asked for, so that a picture's name
        // tells the language it really shows.
        return Texts::Current().Language() == AppLanguage::Spanish ? QStringLiteral("es") : QStringLiteral("en");
    }
    void Shot(const QString& name, QWidget* target = nullptr)
    {
        // Gives pending layouts and paints time to finish. With the single view in Spanish, the
        // name "smallest-main" becomes single-smallest-main-es.png; without a target the whole
        // host window is taken.
        QTest::qWait(150);
        QWidget* widget = target ? target : window_;
        widget->grab().save(Folder() + u'/' + (single_ ? "single-" : "desktop-") + name + u'-' + Language()
                            + QStringLiteral(".png"));
    }
    void Select(int object)
    {
        // The index is not checked: 0 is the text and 1 the barcode that SetUp put in the label.
        // The wait lets the properties panel follow the selection.
        view_->Surface()->Select({Vm().Controller().Document().Objects[static_cast<size_t>(object)].get()});
        QTest::qWait(200);
    }
    // The visible dialog beside the host's window: an open screen or its question.
    QWidget* OpenScreen() const
    {
        // The host's window is left out by its pointer, and popups and tool tips by the cast to
        // QDialog. The order of top-level windows is not fixed, so the answer is clear when one
        // dialog is open at a time; callers close each before they open the next.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window_ && w->isVisible() && qobject_cast<QDialog*>(w)) return w;
        return nullptr;
    }
    // Returns null, with a failure already noted, when no dialog shows within five seconds.
    // Callers assert on the result before using it. The extra wait lets the new window finish its
    // layout.
    QWidget* WaitForScreen() const
    {
        QWidget* screen = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (screen = OpenScreen()) != nullptr; }, 5000));
        QTest::qWait(400);
        return screen;
    }

    // Print from the File tab: after a screen closes, the keys need not be back on the main window.
    void OpenPrintPage() const
    {
        // A missing button ends this helper but not its caller, whose own wait for the page then
        // fails as well.
        auto* print = view_->findChild<QAbstractButton*>(QStringLiteral("CmdPrint"));
        ASSERT_NE(print, nullptr);
        print->click();
    }

    // ---- measures

    static QString NameOf(const QWidget* w)
    {
        // An unnamed check box, for example, reads "QCheckBox (unnamed)". The class comes from the
        // meta object, so the real type is named even through a QWidget pointer.
        return QString::fromLatin1(w->metaObject()->className()) + u' '
            + (w->objectName().isEmpty() ? QStringLiteral("(unnamed)") : w->objectName());
    }
    // Every visible control a finger uses under the root is at least the touch height; a spin box's
    // arrows and a check box's box are the touch sheet's size. Each measure is a row of the table.
    void ExpectTouchSizes(const QWidget* root, const QString& where)
    {
        // Counted so that a root with nothing visible fails at the end instead of passing without
        // one measure.
        int controls = 0;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            // Tool buttons are not in this list, since QToolButton does not derive from
            // QPushButton. The palette's tools and the variable rows' buttons have checks of their
            // own.
            const bool finger = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
                || qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                || qobject_cast<QPushButton*>(w);
            // A line edit inside a spin box or a list is that control's own.
            if (!finger || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QLineEdit*>(w)->hasFrame())) continue;
            ++controls;
            table_ << QStringLiteral("%1\t%2\theight %3").arg(where, NameOf(w)).arg(w->height());
            EXPECT_GE(w->height(), UI::Styles::TouchHeight) << where.toStdString() << ": " << NameOf(w).toStdString();
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(w);
                spin && spin->buttonSymbols() != QAbstractSpinBox::NoButtons) {
                // The style works out the arrows from this option, not from the widget. The spin
                // box's own function for filling it is protected, so the fields are set by hand;
                // symbols and frame must be the widget's, or the rectangle would belong to a box
                // that looks different.
                QStyleOptionSpinBox option;
                option.initFrom(spin);
                option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
                option.buttonSymbols = spin->buttonSymbols();
                option.frame = spin->hasFrame();
                const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
                table_ << QStringLiteral("%1\t%2\tarrow %3").arg(where, NameOf(w)).arg(up.width());
                EXPECT_GE(up.width(), UI::Styles::TouchIndicator)
                    << where.toStdString() << ": arrows of " << NameOf(w).toStdString();
            }
            // Here the size must be exact, not a minimum: a larger box would mean that another
            // sheet than the touch one is in force.
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                QStyleOptionButton option;
                option.initFrom(w);
                const QStyle::SubElement element =
                    qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
                const QRect box = w->style()->subElementRect(element, &option, w);
                table_ << QStringLiteral("%1\t%2\tbox %3").arg(where, NameOf(w)).arg(box.height());
                EXPECT_EQ(box.height(), UI::Styles::TouchIndicator)
                    << where.toStdString() << ": box of " << NameOf(w).toStdString();
            }
        }
        EXPECT_GT(controls, 0) << where.toStdString() << " showed no controls";
    }
    // A vertical bar of a scrolling area under the root is the touch sheet's width.
    void ExpectTouchScrollBars(const QWidget* root, const QString& where)
    {
        for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
            if (!area->isVisible()) continue;
            // The size hint is read because a bar whose content fits is hidden and may not have
            // been given its real width. The hint holds the styled width either way.
            const int width = area->verticalScrollBar()->sizeHint().width();
            table_ << QStringLiteral("%1\t%2\tscroll bar %3").arg(where, NameOf(area)).arg(width);
            EXPECT_EQ(width, UI::Styles::TouchScrollBar) << where.toStdString() << ": " << NameOf(area).toStdString();
        }
    }
    // The left column's tools keep the height their captions need.
    void ExpectToolCaptionsWhole(const QString& where)
    {
        auto* palette = view_->findChild<QWidget*>(QStringLiteral("ToolPalette"));
        ASSERT_NE(palette, nullptr);
        // Counted whether visible or not. Each line of a tool's text is measured on its own,
        // against the button's width less 4: on a button 100 px wide a line of 97 px fails and one
        // of 96 passes.
        int tools = 0;
        for (QToolButton* tool : palette->findChildren<QToolButton*>()) {
            ++tools;
            table_ << QStringLiteral("%1\t%2\theight %3 of %4")
                          .arg(where, NameOf(tool))
                          .arg(tool->height())
                          .arg(tool->sizeHint().height());
            // The style cuts a line wider than the button with "…"; 2 px of padding each side.
            for (const QString& line : tool->text().split(u'\n'))
                EXPECT_LE(tool->fontMetrics().horizontalAdvance(line), tool->width() - 4)
                    << where.toStdString() << ": \"" << line.toStdString() << "\" is cut";
            // The hint already counts the caption's lines and the icon, so a tool below it has
            // been squeezed by the column's layout.
            EXPECT_GE(tool->height(), tool->sizeHint().height())
                << where.toStdString() << ": " << NameOf(tool).toStdString();
        }
        // An exact count: a tool added to or taken from the palette has to be followed here.
        EXPECT_EQ(tools, 7);
    }
    // A caption's lines fit the label's rectangle.
    static void ExpectTextFits(const QLabel* label, const char* what)
    {
        const QRect room = label->contentsRect();
        // With word wrap the text is broken at the room's width, so a caption that is too long
        // shows as too much height, and a single word that cannot break as too much width. That is
        // why both are checked.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
        EXPECT_LE(needed.width(), room.width()) << what << ": " << label->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << what << ": " << label->text().toStdString();
    }

    // The text's Position tab, its nine circles apart and whole inside the picker.
    QWidget* ShowAnchorPicker()
    {
        // Selects the text first, because the panel shows the controls of the selected object. The
        // function returns the tab's page for measuring, or null when the picker is not there.
        Select(0);
        auto* panel = view_->findChild<QWidget*>(QStringLiteral("PropertiesPanel"));
        auto* tabs = panel ? panel->findChild<QTabWidget*>() : nullptr;
        auto* picker = panel ? panel->findChild<QWidget*>(QStringLiteral("AnchorPicker")) : nullptr;
        // A fatal assertion needs a function without a result, so this one notes the failure and
        // returns null by hand. Callers assert on that.
        EXPECT_TRUE(tabs && picker) << "no text panel with an anchor picker";
        if (!tabs || !picker) return nullptr;
        // The tab is found by what it holds, not by its caption or place, so neither the language
        // nor the order of the tabs matters.
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(picker)) tabs->setCurrentIndex(i);
        QTest::qWait(200);
        EXPECT_TRUE(picker->isVisible());
        // Goes up through all the parents, since scrolling areas can be nested and each one may
        // hide the picker.
        for (QWidget* up = picker->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(picker);
        const QList<QRadioButton*> circles = picker->findChildren<QRadioButton*>();
        EXPECT_EQ(circles.size(), 9);
        // Compares each pair once, 36 pairs for nine circles. A circle's geometry is relative to
        // its parent, so comparing it with the picker's own rectangle needs the circles to be
        // direct children of the picker. Circles that merely touch do not count as overlapping.
        for (qsizetype a = 0; a < circles.size(); ++a) {
            EXPECT_TRUE(picker->rect().contains(circles[a]->geometry())) << "circle " << a << " is cut by the picker";
            for (qsizetype b = a + 1; b < circles.size(); ++b)
                EXPECT_FALSE(circles[a]->geometry().intersects(circles[b]->geometry()))
                    << "circles " << a << " and " << b << " overlap";
        }
        return tabs->currentWidget();
    }

    // Every number box under the root shows its frame: its top edge stands out (3:1) from the field
    // just inside it, in the skin of the moment.
    void ExpectFramedBoxes(QWidget* root, const QString& where)
    {
        int boxes = 0;
        for (QAbstractSpinBox* box : root->findChildren<QAbstractSpinBox*>()) {
            // A box with the keys is left out, so that its focus ring cannot pass for the frame
            // being looked for.
            if (!box->isVisible() || box->hasFocus()) continue;
            ++boxes;
            const QImage picture = box->grab().toImage();
            // A column a third of the way along, away from the corners, where a rounded edge would
            // blend into the background.
            const int x = picture.width() / 3;
            // Starts at 1, the ratio of two equal colours. The better of the two top rows counts,
            // so a frame that begins one pixel in is still found; row 5 stands for the field
            // inside it.
            double best = 1;
            for (int y = 0; y < 2; ++y)
                best = std::max(best, UI::Styles::ContrastRatio(picture.pixelColor(x, y), picture.pixelColor(x, 5)));
            EXPECT_GE(best, 3.0) << where.toStdString() << ": " << NameOf(box).toStdString() << " shows no frame";
        }
        EXPECT_GT(boxes, 0) << where.toStdString() << " showed no number box";
    }

    // ---- the tablet's screens

    void TabletScreens()
    {
        // The whole round runs once for each language. Each step puts back what it opened or
        // changed, the skin, the ribbon's tab, the print page and the wizard, because the next
        // step and the next language start from there.
        ExpectToolCaptionsWhole(QStringLiteral("left column"));
        auto* column = view_->findChild<QWidget*>(QStringLiteral("LeftColumn"));
        ASSERT_NE(column, nullptr);
        ExpectTouchScrollBars(column, QStringLiteral("left column"));
        Shot(QStringLiteral("tablet-main"));

        // The barcode's panel: position, size, rotation, bar width and the lists.
        Select(1);
        auto* panel = view_->findChild<QWidget*>(QStringLiteral("PropertiesPanel"));
        ASSERT_NE(panel, nullptr);
        ExpectTouchSizes(panel, QStringLiteral("barcode panel"));
        Shot(QStringLiteral("tablet-barcode-panel"));
        {
            using UI::Styles::AppSkin;
            using UI::Styles::Skins;
            // Kept to be put back after the loop; the later pictures and the other language's
            // round should show the skin the program started with.
            const AppSkin before = Skins::Current();
            for (const AppSkin skin : {AppSkin::TarelLight, AppSkin::TarelNight, AppSkin::HighContrast}) {
                Skins::Apply(skin);
                QTest::qWait(200);
                ExpectFramedBoxes(panel, QStringLiteral("barcode panel, ") + Core::EnumName(skin));
                Shot(QStringLiteral("tablet-barcode-panel-") + Core::EnumName(skin));
            }
            Skins::Apply(before);
            QTest::qWait(200);
        }
        // A variable row's buttons are as wide as they are high.
        int rowButtons = 0;
        // Picked by style class, since the column also holds the palette's tool buttons, to which
        // this rule does not apply. The rows come from the two variables in the label.
        for (QToolButton* button : column->findChildren<QToolButton*>()) {
            if (!button->isVisible() || !UI::Styles::HasStyleClass(button, QStringLiteral("rowAction"))) continue;
            ++rowButtons;
            table_ << QStringLiteral("left column\t%1\t%2 × %3")
                          .arg(NameOf(button))
                          .arg(button->width())
                          .arg(button->height());
            EXPECT_GE(button->width(), button->height()) << NameOf(button).toStdString();
        }
        EXPECT_GT(rowButtons, 0) << "no variable row showed its buttons";

        // The text's position tab with its anchor picker.
        QWidget* position = ShowAnchorPicker();
        ASSERT_NE(position, nullptr);
        ExpectTouchSizes(position, QStringLiteral("text position"));
        Shot(QStringLiteral("tablet-text-position"));

        // The View tab's markers and snaps.
        auto* ribbon = view_->findChild<QTabWidget*>(QStringLiteral("Ribbon"));
        ASSERT_NE(ribbon, nullptr);
        // Stays -1 when no page holds the snap control, and the assertion below then stops before
        // the index is used.
        int viewTab = -1;
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->widget(i)->findChild<QRadioButton*>(QStringLiteral("ViewSnapGrid"))) viewTab = i;
        ASSERT_GE(viewTab, 0);
        ribbon->setCurrentIndex(viewTab);
        QTest::qWait(300);
        ExpectTouchSizes(ribbon->widget(viewTab), QStringLiteral("view tab"));
        Shot(QStringLiteral("tablet-view-tab"));
        // Leaves the same tab in front that the next language's round expects, whichever one was
        // measured last.
        ribbon->setCurrentIndex(1);

        // The print page's records.
        UI::ViewModels::PrintingViewModel& printing = Vm().Printing();
        OpenPrintPage();
        // The page exists before its list is filled, so there are two waits: this one for the page
        // and the next for all the records.
        ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 5000));
        QListView* rows = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* pane = view_->findChild<QWidget*>(QStringLiteral("RecordsPane"));
                rows = pane ? pane->findChild<QListView*>() : nullptr;
                // Each test guards the one after it: the list may not exist yet, and may have no
                // model when it does. Waiting for the full count also makes sure row 0 exists when
                // it is measured below.
                return rows && rows->isVisible() && rows->model() && rows->model()->rowCount() == Records;
            },
            10000))
            << "the records never showed";
        QTest::qWait(300);
        const QRect row = rows->visualRect(rows->model()->index(0, 0));
        table_ << QStringLiteral("print page\trecord row\theight %1").arg(row.height());
        EXPECT_GE(row.height(), UI::Styles::TouchHeight) << "a record row";
        // The boxes are painted, not widgets, so there is nothing to find by name. The delegate's
        // own function gives the box inside a row's rectangle, and MarkRecordsOnPrintPage clicks
        // at the place it gives.
        const QRect box = UI::Views::PrintParts::RecordRowDelegate::CheckRect(row);
        table_ << QStringLiteral("print page\trecord row\tbox %1").arg(box.height());
        EXPECT_EQ(box.height(), UI::Styles::TouchIndicator) << "a record row's box";
        Shot(QStringLiteral("tablet-print-page"));
        Vm().CloseBackstage();
        QTest::qWait(300);

        // The data wizard's field rows.
        auto* edit = view_->findChild<QToolButton*>(QStringLiteral("CmdEditDataSource"));
        ASSERT_NE(edit, nullptr);
        edit->click();
        QWidget* wizard = WaitForScreen();
        ASSERT_NE(wizard, nullptr) << "the data wizard never opened";
        auto* steps = wizard->findChild<QListView*>(QStringLiteral("WizardStepList"));
        ASSERT_NE(steps, nullptr);
        auto* fields = wizard->findChild<QWidget*>(QStringLiteral("FieldRows"));
        ASSERT_NE(fields, nullptr);
        // The steps go on with Next until the fields show.
        auto* next = wizard->findChild<QPushButton*>(QStringLiteral("NextButton"));
        // At most four presses, ending as soon as the fields show. If the button is missing the
        // loop does nothing, and the assertion after it reports that the step never came.
        for (int i = 0; i < 4 && !fields->isVisible() && next; ++i) {
            next->click();
            QTest::qWait(600);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return fields->isVisible(); }, 5000)) << "the fields step never showed";
        QTest::qWait(300);
        ExpectTouchSizes(fields, QStringLiteral("data wizard fields"));
        Shot(QStringLiteral("tablet-data-wizard-fields"), wizard);
        // Closed as cancelled, so the wizard is out of the way before the other language's round
        // opens its own.
        qobject_cast<QDialog*>(wizard)->reject();
        QTest::qWait(300);
    }

    void SingleViewFits(bool tablet);
    // Tab round the window from its first stop: every stop shows its ring. The ones that don't.
    static QStringList WalkWithTab(QWidget* window)
    {
        // The keys go to the active window, so without this the walk could run through another
        // one. Whether it became active is not checked here.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
        QStringList unseen;
        // Remembers the stops seen, to tell when the walk has come round. The starting stop is not
        // entered: with stops A, B and C and the keys on A, the presses reach B, C and A, and the
        // second B ends the walk, so A is judged too.
        std::set<QWidget*> visited;
        for (int press = 0; press < 60; ++press) {
            QWidget* from = QApplication::focusWidget();
            // When nothing has the keys yet, the press goes to the window itself, which passes
            // them to its first stop.
            QTest::keyClick(from ? from : window, Qt::Key_Tab);
            QTest::qWait(20);
            QWidget* focused = QApplication::focusWidget();
            // Ends the walk when the keys are lost or a stop comes round again. The limit of 60
            // presses is for a chain that does neither.
            if (!focused || !visited.insert(focused).second) break;
            if (!Testing::ShowsItHasTheKeys(*focused)) unseen << NameOf(focused);
        }
        return unseen;
    }
    void PrintPageKeys();
    void MarkRecordsOnPrintPage();
    void PrintPageFirstFrames();

    // Holds the CSV file, the label and the program's home. The folder is deleted with the
    // fixture, after Run has returned, so the program can read from it to the end.
    QTemporaryDir home_;
    QString path_;
    bool single_ = false;
    // Not owned: the host makes and destroys its window. Set in Show and meant for use while the
    // program runs.
    QWidget* window_ = nullptr;
    UI::Views::MainView* view_ = nullptr;
    // One row for each measure, its parts separated by tabs; Run writes them out when the program
    // has ended.
    QStringList table_;
};

// Whether a window manager has framed the program's windows: the tests of frames need one.
bool Framed(const QWidget* window)
{
    // Without a window manager there is no title bar or border, and the two rectangles are the
    // same.
    return window->frameGeometry() != window->geometry();
}

// A window lies inside the screen's working area, and so does every button of it. The window
// manager frames a window a moment after it shows and may move it: its frame is waited for.
void ExpectInside(const QWidget* window, const QString& what)
{
    // The part of the screen left free by panels and docks, not the whole of it.
    const QRect room = window->screen()->availableGeometry();
    // Its outcome is what the checks below report.
    (void)QTest::qWaitFor([&] { return Framed(window) && room.contains(window->frameGeometry()); }, 3000);
    EXPECT_TRUE(Framed(window)) << what.toStdString() << " has no frame: is a window manager on the screen?";
    // The frame is compared, not the window alone, so a title bar pushed off the top of the screen
    // counts as a failure.
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << what.toStdString() << " at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << " × " << window->frameGeometry().height() << " on " << room.width()
        << " × " << room.height();
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        // Put into screen coordinates, the same as the working area. Buttons on hidden pages were
        // skipped above because they have no place on the screen yet.
        const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(room.contains(place))
            << what.toStdString() << ": " << button->text().toStdString() << " is off the screen";
    }
}

// On a 1600 × 1000 screen.
TEST_F(ScreenSizes, TabletDesktopHost)
{
    Run(false, true, [this] {
        // This test needs no window manager, so the window is given the working area's size by
        // hand instead of being maximized.
        window_->resize(window_->screen()->availableGeometry().size());
        QTest::qWait(500);
        for (const char* code : {"es", "en"}) {
            Vm().UseLanguage(QString::fromLatin1(code));
            QTest::qWait(400);
            TabletScreens();
        }
    });
}

// On a 1100 × 720 screen under a window manager, in both languages: the single view fits the
// working area with its title bar, its status bar inside it.
void ScreenSizes::SingleViewFits(bool tablet)
{
    // Without touch it also opens the screens and the print page; with touch it checks the main
    // window and its status bar alone.
    for (const char* code : {"es", "en"}) {
        Vm().UseLanguage(QString::fromLatin1(code));
        QTest::qWait(300);
        ExpectInside(window_, QStringLiteral("single view"));
        for (const char* name : {"StatusPrinter", "StatusZoomIn"}) {
            auto* part = view_->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(part, nullptr) << name;
            // Both rectangles are in the window's coordinates. A part that the layout pushed past
            // the edge still counts as visible to Qt, so its place has to be compared.
            EXPECT_TRUE(window_->rect().contains(QRect(part->mapTo(window_, QPoint()), part->size())))
                << name << " is cut by the window";
        }
        Shot(QStringLiteral("smallest-main") + (tablet ? QStringLiteral("-touch") : QString()));
        if (tablet) continue;
        // Each screen in a frame of the dialog layer, whole inside the window.
        for (const char* name :
             {"CmdImportZpl", "CmdPrinters", "CmdLabelProperties", "CmdAbout", "CmdEditDataSource", "CmdViewData"}) {
            auto* button = view_->findChild<QAbstractButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            button->click();
            UI::Views::DialogFrame* frame = nullptr;
            // In this host a screen is a frame in a layer over the view, not a window of its own,
            // so OpenScreen would not find it. The condition stores the top frame and then asks
            // whether it shows.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (frame = view_->Layer()->Top()) && frame->isVisible(); }, 5000))
                << name << " never opened";
            QTest::qWait(400);
            // The limit is the host's window here, since the layer's frames cannot leave it.
            const QRect inside = window_->rect();
            EXPECT_TRUE(inside.contains(QRect(frame->mapTo(window_, QPoint()), frame->size()))) << name;
            for (const QPushButton* push : frame->findChildren<QPushButton*>())
                if (push->isVisible()) {
                    EXPECT_TRUE(inside.contains(QRect(push->mapTo(window_, QPoint()), push->size())))
                        << name << ": " << push->text().toStdString() << " is off the window";
                }
            Shot(QStringLiteral("smallest-") + QString::fromLatin1(name));
            frame->Close();
            // The layer must be empty again before the next button is pressed, or the next wait
            // would be met by the old frame.
            ASSERT_TRUE(QTest::qWaitFor([&] { return view_->Layer()->Top() == nullptr; }, 3000)) << name;
        }
        MarkRecordsOnPrintPage();
    }
}

// The mouse layout in the single view: the main window, six screens and the record list, in both
// languages.
TEST_F(ScreenSizes, SmallestScreenSingleView)
{
    Run(true, false, [this] { SingleViewFits(false); });
}

// The touch layout in the same host; larger controls make the main window the thing to check.
TEST_F(ScreenSizes, SmallestScreenSingleViewTouch)
{
    Run(true, true, [this] { SingleViewFits(true); });
}

// On a 1100 × 720 screen under a window manager with the touch layout: the counter and formula
// editors, the tallest screens, keep their frames and buttons inside the working area.
TEST_F(ScreenSizes, SmallestScreenTouchEditors)
{
    // The desktop host, where an editor is a window of its own and has to fit with its frame.
    Run(false, true, [this] {
        ExpectInside(window_, QStringLiteral("main window"));
        using UI::ViewModels::NewVariableKind;
        for (const char* code : {"es", "en"}) {
            Vm().UseLanguage(QString::fromLatin1(code));
            QTest::qWait(300);
            for (const NewVariableKind kind : {NewVariableKind::Counter, NewVariableKind::Formula}) {
                const char* name = kind == NewVariableKind::Counter ? "counter-editor" : "formula-editor";
                auto* add = Vm().VariablesPanel().AddVariableCommand();
                // The command is asked first because Execute follows at once; it gets up to three
                // seconds to accept the kind.
                ASSERT_TRUE(QTest::qWaitFor([&] { return add->CanExecute(QVariant::fromValue(kind)); }, 3000)) << name;
                // The editor has to open without blocking here: the lines below wait for its
                // window, measure it and close it.
                add->Execute(QVariant::fromValue(kind));
                QWidget* window = WaitForScreen();
                ASSERT_NE(window, nullptr) << name << " never opened";
                ExpectInside(window, QString::fromLatin1(name));
                Shot(QStringLiteral("smallest-touch-") + QString::fromLatin1(name), window);
                qobject_cast<QDialog*>(window)->reject();
                ASSERT_TRUE(QTest::qWaitFor([&] { return OpenScreen() == nullptr; }, 3000)) << name;
            }
        }
    });
}

// The print page in the backstage over the main view, walked by Tab from the scan box and back by
// Shift+Tab in the light, night and high-contrast skins: every stop is on the page (the covered
// view has none) and shows its ring; Escape from a stop closes the page.
void ScreenSizes::PrintPageKeys()
{
    using UI::Styles::AppSkin;
    using UI::Styles::Skins;
    // Put back after the last skin, so the program ends in the skin it began with.
    const AppSkin before = Skins::Current();
    auto* backstage = view_->findChild<QWidget*>(QStringLiteral("Backstage"));
    ASSERT_NE(backstage, nullptr);
    for (const AppSkin skin : {AppSkin::TarelLight, AppSkin::TarelNight, AppSkin::HighContrast}) {
        // Adds the skin's name to every failure inside the loop, which the messages themselves
        // leave out.
        SCOPED_TRACE(Core::EnumName(skin).toStdString());
        Skins::Apply(skin);
        UI::ViewModels::PrintingViewModel& printing = Vm().Printing();
        OpenPrintPage();
        QLineEdit* scan = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The box is looked for once the page exists. It must also have the keys, because
                // the walk starts from it and ends on it.
                scan = printing.PrintPage() ? view_->findChild<QLineEdit*>(QStringLiteral("ScanText")) : nullptr;
                return scan && scan->isVisible() && scan->hasFocus();
            },
            10000))
            << "the scan box never took the keys";
        QTest::qWait(300);
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            const char* way = key == Qt::Key_Tab ? "Tab" : "Shift+Tab";
            // Both walks start from the same stop, and the reason given is that of a key press, as
            // some styles draw a ring for the keyboard alone.
            scan->setFocus(Qt::TabFocusReason);
            QStringList unseen;
            std::set<QWidget*> visited;
            bool round = false;
            // With stops scan, A and B, the presses reach A, B and scan: round becomes true and
            // visited holds two. A stop that repeats before the scan box ends the loop with round
            // still false, which the check below reports as a walk that never came back.
            for (int press = 0; press < 120 && !round; ++press) {
                // Shift+Tab reaches a widget as its own key, Backtab, with Shift held, so both are
                // sent.
                QTest::keyClick(QApplication::focusWidget(), key,
                                key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QTest::qWait(20);
                QWidget* focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr) << way;
                round = focused == scan;
                if (round || !visited.insert(focused).second) break;
                // Fatal, because once the keys are in the covered view the rest of the walk would
                // say nothing about the page.
                ASSERT_TRUE(backstage->isAncestorOf(focused))
                    << way << " left the backstage for " << NameOf(focused).toStdString();
                if (!Testing::ShowsItHasTheKeys(*focused)) unseen << NameOf(focused);
            }
            EXPECT_TRUE(round) << way << " never came back to the scan box";
            // A page with almost no stops would come round at once and pass; five besides the scan
            // box is the least accepted.
            EXPECT_GE(visited.size(), 5u) << way;
            EXPECT_TRUE(unseen.isEmpty()) << way << ": " << unseen.join(QStringLiteral(", ")).toStdString();
        }
        // Escape from a stop other than a field closes the page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Vm().IsBackstageOpen(); }, 3000)) << "Escape left the page open";
        // Closes the page even if Escape did not, so the next skin starts from a closed page.
        Vm().CloseBackstage();
        QTest::qWait(200);
    }
    Skins::Apply(before);
}

// The desktop host without touch; the page is part of the view here as in the single view, and the
// same walk serves both.
TEST_F(ScreenSizes, PrintPageKeysDesktopHost)
{
    Run(false, false, [this] { PrintPageKeys(); });
}

// The same walk in the single view, where the page shares its window with the layer of dialogs.
TEST_F(ScreenSizes, PrintPageKeysSingleView)
{
    Run(true, false, [this] { PrintPageKeys(); });
}

// On a 1600 × 1000 screen: the single view is 1280 × 800.
TEST_F(ScreenSizes, TabletSingleView)
{
    Run(true, true, [this] {
        // Fixed size: on a larger screen this host does not grow to fill it, so the captions are
        // measured at the width a tablet gives them.
        EXPECT_EQ(window_->size(), QSize(1280, 800));
        for (const char* code : {"es", "en"}) {
            Vm().UseLanguage(QString::fromLatin1(code));
            QTest::qWait(400);
            ExpectToolCaptionsWhole(QStringLiteral("left column"));
            Shot(QStringLiteral("tablet-main"));
        }
    });
}

// The print page at 1100 × 720: the preview of a record that is not marked keeps its whole
// caption, and marking records moves nothing.
void ScreenSizes::MarkRecordsOnPrintPage()
{
    UI::ViewModels::PrintingViewModel& printing = Vm().Printing();
    OpenPrintPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return printing.PrintPage() != nullptr; }, 5000));
    QListView* rows = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* pane = view_->findChild<QWidget*>(QStringLiteral("RecordsPane"));
            rows = pane ? pane->findChild<QListView*>() : nullptr;
            return rows && rows->isVisible() && rows->model() && rows->model()->rowCount() == Records;
        },
        10000));
    QTest::qWait(300);
    // The second record, clicked in the middle of its row. That is away from the box, so the
    // record is shown in the preview without being marked.
    const QRect row = rows->visualRect(rows->model()->index(1, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(row.center().x(), row.center().y()));
    auto* caption = view_->findChild<QLabel*>(QStringLiteral("PreviewCaption"));
    ASSERT_NE(caption, nullptr);
    // Looked up in the language of the moment, since this runs once for each.
    const QString unmarked = Texts::Current()[QStringLiteral("PreviewUnmarked")];
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption->text() == unmarked; }, 5000)) << caption->text().toStdString();
    QTest::qWait(400);
    ExpectTextFits(caption, "the unmarked record's caption");
    // Marking records moves nothing: the list keeps its height, what is below it its place.
    auto* below = view_->findChild<QWidget*>(QStringLiteral("LabelsToPrint"));
    ASSERT_NE(below, nullptr);
    // Taken before the first mark, and every later check compares with these two values, so small
    // shifts cannot add up unnoticed from one click to the next.
    const int listHeight = rows->height();
    const int belowAt = below->mapTo(window_, QPoint()).y();
    for (int record = 0; record < 3; ++record) {
        // Worked out anew for each record, from where the row is at that moment.
        const QRect box =
            UI::Views::PrintParts::RecordRowDelegate::CheckRect(rows->visualRect(rows->model()->index(record, 0)));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, box.center());
        QTest::qWait(150);
        EXPECT_EQ(rows->height(), listHeight) << "after marking record " << record;
        EXPECT_EQ(below->mapTo(window_, QPoint()).y(), belowAt) << "after marking record " << record;
    }
    // Every record at once, and none: the counts take more digits.
    for (const char* name : {"SelectAll", "SelectNone"}) {
        // From the few marked so far to all 60 and then to none: the texts that show the counts
        // change their length, and the layout must not follow them.
        auto* button = view_->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
        QTest::qWait(300);
        EXPECT_EQ(rows->height(), listHeight) << "after " << name;
        EXPECT_EQ(below->mapTo(window_, QPoint()).y(), belowAt) << "after " << name;
    }
    Shot(QStringLiteral("smallest-print-page"));
    Vm().CloseBackstage();
    QTest::qWait(300);
}

// On a 1100 × 720 screen, in both languages.
TEST_F(ScreenSizes, SmallestScreen)
{
    Run(false, false, [this] {
        // The program opens maximized; the window manager on this server gives it the working area.
        ExpectInside(window_, QStringLiteral("main window"));
        // A ribbon button and the short name used in messages and in the pictures' file names.
        struct Screen {
            const char* Button;  // the ribbon's button that opens it
            const char* Name;
        };
        // In each language all eight are opened, measured, walked and cancelled one after the
        // other, so none may depend on another being open.
        const Screen screens[] = {
            {"CmdImportZpl", "import"},
            {"CmdPrinters", "printers"},
            {"CmdLabelProperties", "label-properties"},
            {"CmdAbout", "about"},
            {"CmdEditDataSource", "data-wizard"},
            {"CmdViewData", "data-viewer"},
            // Each asks first whether the label is saved; cancelled, they leave it open.
            {"CmdNewFromStandard", "gallery"},
            {"CmdNew", "new-label"},
        };
        auto* ribbon = view_->findChild<QTabWidget*>(QStringLiteral("Ribbon"));
        ASSERT_NE(ribbon, nullptr);
        for (const char* code : {"es", "en"}) {
            Vm().UseLanguage(QString::fromLatin1(code));
            QTest::qWait(400);
            // Fatal, because the captions, the search for the answer button and the pictures'
            // names all depend on the language being the one asked for.
            ASSERT_EQ(Language(), QString::fromLatin1(code));
            ExpectInside(window_, QStringLiteral("main window"));

            // The Data tab: a caption under every source, whole.
            int dataTab = -1;
            // Found by a button it holds, since the tab's caption changes with the language.
            for (int i = 0; i < ribbon->count(); ++i)
                if (ribbon->widget(i)->findChild<QToolButton*>(QStringLiteral("DataKindCsv"))) dataTab = i;
            ASSERT_GE(dataTab, 0);
            ribbon->setCurrentIndex(dataTab);
            QTest::qWait(400);
            int sources = 0;
            for (QToolButton* source : ribbon->widget(dataTab)->findChildren<QToolButton*>()) {
                // The tab has other tool buttons as well; the sources are told by the start of
                // their names.
                if (!source->objectName().startsWith(QStringLiteral("DataKind"))) continue;
                ++sources;
                const std::string name = source->objectName().toStdString();
                EXPECT_NE(source->toolButtonStyle(), Qt::ToolButtonIconOnly) << name << " lost its caption";
                EXPECT_FALSE(source->text().isEmpty()) << name;
                // Each line is measured alone, because a caption may be broken over two and the
                // button needs the width of the longer.
                for (const QString& line : source->text().split(u'\n'))
                    EXPECT_LE(source->fontMetrics().horizontalAdvance(line), source->contentsRect().width())
                        << name << ": \"" << line.toStdString() << "\" is cut";
            }
            // A least number, unlike the palette's exact one: another source may be added without
            // a change here.
            EXPECT_GE(sources, 7);
            Shot(QStringLiteral("smallest-data-tab"));
            for (int i = 0; i < ribbon->count(); ++i)
                if (ribbon->widget(i)->findChild<QRadioButton*>(QStringLiteral("ViewSnapGrid")))
                    ribbon->setCurrentIndex(i);
            QTest::qWait(300);
            // The View tab's zoom, grid and rotation keep a caption each, whole.
            for (const char* name :
                 {"CmdFitDocument", "CmdZoomObjects", "CmdZoomIn", "CmdZoomOut", "CmdGridLines", "CmdRotateView"}) {
                auto* button = ribbon->currentWidget()->findChild<QToolButton*>(QString::fromLatin1(name));
                ASSERT_NE(button, nullptr) << name;
                EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name << " lost its caption";
                EXPECT_FALSE(button->text().isEmpty()) << name;
                for (const QString& line : button->text().split(u'\n'))
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->contentsRect().width())
                        << name << ": \"" << line.toStdString() << "\" is cut";
            }
            // ...and the row needs no scrolling for them.
            QList<QScrollArea*> bars = ribbon->currentWidget()->findChildren<QScrollArea*>();
            // findChildren looks below the page and leaves out the page itself, which may be the
            // scrolling area.
            if (auto* self = qobject_cast<QScrollArea*>(ribbon->currentWidget())) bars << self;
            for (QScrollArea* row : bars)
                EXPECT_FALSE(row->horizontalScrollBar()->isVisible()) << "the View tab's row scrolls";
            Shot(QStringLiteral("smallest-view-tab"));
            ribbon->setCurrentIndex(1);

            for (const Screen& screen : screens) {
                auto* button = view_->findChild<QAbstractButton*>(QString::fromLatin1(screen.Button));
                ASSERT_NE(button, nullptr) << screen.Button;
                button->click();
                QWidget* window = WaitForScreen();
                ASSERT_NE(window, nullptr) << screen.Name << " never opened";
                // Some buttons bring a question before their screen. The question has to fit as
                // well, and is then answered so that the screen itself opens.
                if (qobject_cast<UI::Views::MessageWindow*>(window)) {
                    ExpectInside(window, QString::fromLatin1(screen.Name) + QStringLiteral(" question"));
                    const QString dontSave = Texts::Current()[QStringLiteral("FileDontSave")];
                    // The ampersand marks the shortcut letter and is removed before comparing:
                    // "Do&n't save" matches "Don't save". text() returns a copy, so the button
                    // keeps its own.
                    for (QPushButton* answer : window->findChildren<QPushButton*>())
                        if (answer->text().remove(u'&') == dontSave) answer->click();
                    // Waits until the open dialog is something other than a question, as for a
                    // moment there may be none at all.
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return OpenScreen() && !qobject_cast<UI::Views::MessageWindow*>(OpenScreen()); }, 5000))
                        << screen.Name << " never opened after its question";
                    QTest::qWait(400);
                    // The question's window is finished with, so the pointer is moved to the
                    // screen that followed it.
                    window = OpenScreen();
                }
                ExpectInside(window, QString::fromLatin1(screen.Name));
                Shot(QStringLiteral("smallest-") + QString::fromLatin1(screen.Name), window);
                {
                    using UI::Styles::AppSkin;
                    using UI::Styles::Skins;
                    const AppSkin before = Skins::Current();
                    for (const AppSkin skin : {AppSkin::TarelLight, AppSkin::TarelNight, AppSkin::HighContrast}) {
                        Skins::Apply(skin);
                        // Each skin has its own colours for the ring, so the walk is done again in
                        // each: eight screens, three skins and two languages make 48 walks.
                        const QStringList unseen = WalkWithTab(window);
                        EXPECT_TRUE(unseen.isEmpty()) << screen.Name << " in " << Core::EnumName(skin).toStdString()
                                                      << ": " << unseen.join(QStringLiteral(", ")).toStdString();
                    }
                    Skins::Apply(before);
                }
                // Cancelled, so the label stays open and the next screen starts from the same one.
                qobject_cast<QDialog*>(window)->reject();
                ASSERT_TRUE(QTest::qWaitFor([&] { return OpenScreen() == nullptr; }, 3000)) << screen.Name;
            }

            ASSERT_NE(ShowAnchorPicker(), nullptr);
            Shot(QStringLiteral("smallest-text-position"));
            // Clears the selection that ShowAnchorPicker made, before the record list is measured
            // and the other language begins.
            view_->Surface()->Select({});

            MarkRecordsOnPrintPage();
        }
    });
}

// Paints of the ribbon's buttons while a language switch goes: the narrowest width each showed.
class PaintedWidths final : public QObject {
public:
    // A filter on the application sees the events of all its widgets before they do, so the
    // buttons need no filters of their own. It works from here until the destructor, so the object
    // must be made before the switch it is to watch.
    explicit PaintedWidths(QWidget* page) : page_(page) { qApp->installEventFilter(this); }
    ~PaintedWidths() override { qApp->removeEventFilter(this); }
    // The keys are plain pointers to buttons of the page, good for as long as the page keeps them.
    std::map<QToolButton*, int> Narrowest;
    int Paints = 0;

protected:
    // Notes a button's width at the moment it is about to paint, which is what a user would see,
    // even if a later layout corrects it. Returning false lets every event go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (event->type() == QEvent::Paint && button && page_->isAncestorOf(button)) {
            ++Paints;
            // The first paint enters the width and later ones can lower it: paints at 90, 60 and
            // 85 px leave 60.
            auto [at, fresh] = Narrowest.try_emplace(button, button->width());
            if (!fresh) at->second = std::min(at->second, button->width());
        }
        return false;
    }

private:
    // Not owned; it has to outlive this object, since each paint asks it whether the button is one
    // of its own.
    QWidget* page_;
};

// On a 1100 × 720 screen under a window manager: a language switch lays the ribbon out once, no
// frame shows its buttons squeezed narrower than they are before and after it.
TEST_F(ScreenSizes, LanguageSwitchLaysRibbonOutOnce)
{
    Run(false, false, [this] {
        ExpectInside(window_, QStringLiteral("main window"));
        auto* ribbon = view_->findChild<QTabWidget*>(QStringLiteral("Ribbon"));
        ASSERT_NE(ribbon, nullptr);
        // To the other language and back.
        const QString first = Language() == QStringLiteral("es") ? QStringLiteral("en") : QStringLiteral("es");
        // Both codes are worked out before the first turn, so the second is the language at the
        // start: a program in Spanish goes to English and back to Spanish.
        for (const QString& code : {first, Language()}) {
            SCOPED_TRACE(code.toStdString());
            QWidget* page = ribbon->currentWidget();
            std::map<QToolButton*, int> before;
            // Only visible buttons are noted, as a hidden one may have a width from before its
            // layout.
            for (QToolButton* button : page->findChildren<QToolButton*>())
                if (button->isVisible()) before[button] = button->width();
            ASSERT_FALSE(before.empty());
            PaintedWidths painted(page);
            Vm().UseLanguage(code);
            ASSERT_EQ(Language(), code);
            EXPECT_TRUE(QTest::qWaitFor([&] { return painted.Paints > 0; }, 3000)) << "the ribbon never painted";
            // Gives a second layout time to show itself; a squeezed frame may come after the first
            // paint.
            QTest::qWait(500);
            for (const auto& [button, narrowest] : painted.Narrowest) {
                const auto was = before.find(button);
                // A button that appeared or vanished with the switch has no pair of widths to
                // compare.
                if (was == before.end() || !button->isVisible()) continue;
                // The smaller of the two widths is the limit, since a caption may rightly shrink
                // in the other language. From 80 px to 95, a paint at 80 passes and one at 60
                // fails.
                EXPECT_GE(narrowest, std::min(was->second, button->width()))
                    << button->objectName().toStdString() << " painted squeezed: " << was->second << " before, "
                    << button->width() << " after";
            }
            Shot(QStringLiteral("language-switch"));
        }
    });
}

// A dark skin's print page shows its own background from its first frame: no white flash. The
// screen is read as the server shows it, each turn from the click until the page takes the keys.
void ScreenSizes::PrintPageFirstFrames()
{
    using UI::Styles::AppSkin;
    using UI::Styles::Skins;
    ExpectInside(window_, QStringLiteral("main window"));
    const AppSkin skin = Skins::Current();
    // On a dark skin a white frame stands out; on a light one it could not be told from the page.
    Skins::Apply(AppSkin::TarelNight);
    QTest::qWait(300);
    auto* backstage = view_->findChild<QWidget*>(QStringLiteral("Backstage"));
    ASSERT_NE(backstage, nullptr);
    // The screen under the page, as the server shows it: the main view before, each turn's
    // frame till the page takes the keys, the page at rest after.
    auto* page = view_->findChild<QWidget*>(QStringLiteral("PrintView"));
    ASSERT_NE(page, nullptr);
    const QRect area(backstage->mapToGlobal(QPoint()), backstage->size());
    // Reads the screen itself. QWidget::grab would paint the page afresh and so miss a frame that
    // the server showed before the page had painted. One pixel format for all pictures keeps the
    // comparisons alike.
    auto grab = [&] {
        return window_->screen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = grab();
    std::vector<QImage> frames;
    OpenPrintPage();
    QLineEdit* scan = nullptr;
    const bool ready = QTest::qWaitFor(
        [&] {
            // The wait's condition doubles as the camera: each time it is asked, it takes a
            // picture. The limit keeps memory in bounds, as a picture of 1100 × 720 takes about 3
            // MB.
            if (frames.size() < 400) frames.push_back(grab());
            scan = view_->findChild<QLineEdit*>(QStringLiteral("ScanText"));
            return scan && scan->isVisible() && scan->hasFocus();
        },
        10000);
    ASSERT_TRUE(ready) << "the print page never took the keys";
    QTest::qWait(300);
    // The page at rest, taken after the wait: whatever is white here belongs to the page, such as
    // a label's preview, and is not counted as a flash.
    const QImage after = grab();
    // A flash is white where neither the view before nor the page after is white.
    auto white = [](const QImage& image, int x, int y) {
        // The size is checked first because the pictures are compared at the same points and one
        // may be smaller. Grey above 235 of 255 counts as white.
        return x < image.width() && y < image.height() && qGray(image.pixel(x, y)) > 235;
    };
    int worst = 0;
    size_t whitest = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        int flashed = 0, all = 0;
        // Every fourth pixel in every fourth row, one in sixteen, is enough for a share and keeps
        // hundreds of frames quick to go through.
        for (int y = 0; y < frames[i].height(); y += 4)
            for (int x = 0; x < frames[i].width(); x += 4, ++all)
                if (white(frames[i], x, y) && !white(before, x, y) && !white(after, x, y)) ++flashed;
        // Whole per cent, rounded down. An area of 1100 × 720 gives 275 × 180 = 49500 points: 1484
        // white ones make 2 and pass, 1485 make 3 and fail. An empty picture counts as 0 instead
        // of dividing by zero.
        const int share = all ? flashed * 100 / all : 0;
        if (share > worst) worst = share, whitest = i;
    }
    EXPECT_FALSE(frames.empty());
    // The worst frame is saved whether the test passes or not; when no frame had any flash, it is
    // the first one.
    if (!frames.empty())
        frames[whitest].save(Folder() + (single_ ? "/single" : "/desktop")
                             + QStringLiteral("-print-page-whitest-frame.png"));
    after.save(Folder() + (single_ ? "/single" : "/desktop") + QStringLiteral("-print-page-dark.png"));
    EXPECT_LT(worst, 3) << "frame " << whitest << " of " << frames.size() << " was " << worst
                        << "% white where the page is not";
    Vm().CloseBackstage();
    QTest::qWait(200);
    // Put back after the page has closed, so the change of skin is not part of what was watched.
    Skins::Apply(skin);
}

// The desktop host. ExpectInside at the start of the body means this too needs a window manager on
// the screen.
TEST_F(ScreenSizes, PrintPageOpensWithoutWhiteFlash)
{
    Run(false, false, [this] { PrintPageFirstFrames(); });
}

// The same watch in the single view, whose window builds and shows the page in its own host.
TEST_F(ScreenSizes, PrintPageOpensWithoutWhiteFlashSingleView)
{
    Run(true, false, [this] { PrintPageFirstFrames(); });
}

}  // namespace
