#include "MainViewFixture.h"

#include "core/model/LabelObjects.h"
#include "support/Widgets.h"
#include "ui/controls/DesignSurface.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/mainview/Ribbon.h"
#include "ui/views/properties/PropertiesView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TarelBarcode::Core::GroupObject;
using TarelBarcode::UI::ViewModels::AsyncCommand;

class MainViewKeys : public MainViewFixture {
protected:
    void SetUp() override
    {
        MainViewFixture::SetUp();
        vm().Controller().SetDocument(SampleLabel());
        ASSERT_TRUE(ShowActive());
        auto& v = *view;
        // A properties panel with a field, for F4.
        auto* panel = new QWidget;
        auto* column = new QVBoxLayout(panel);
        firstField = new QLineEdit;
        firstField->setObjectName(QStringLiteral("FirstField"));
        column->addWidget(firstField);
        v.SetPropertiesPanel(panel);
        // A text box of the main screen: the editable zoom box of the View tab.
        vm().SetRibbonIndex(2);
        Pump();
        textBox = Find<QComboBox>(QStringLiteral("ZoomEntry"))->lineEdit();
    }

    size_t Count() const { return model.Main().Controller().Document().Objects.size(); }
    void SelectFirst(size_t n)
    {
        std::vector<TarelBarcode::Core::LabelObject*> objects;
        for (size_t i = 0; i < n && i < Count(); ++i) objects.push_back(vm().Controller().Document().Objects[i].get());
        view->Surface()->Select(objects);
        Pump();
    }
    QWidget* Surface() const { return view->Surface(); }
    void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        target->setFocus();
        Pump();
        QTest::keyClick(target, key, modifiers);
        Pump();
    }

    QLineEdit* firstField = nullptr;
    QLineEdit* textBox = nullptr;
};

// The file keys run their command wherever the focus is, text boxes included.
TEST_F(MainViewKeys, TheFileKeysActAlsoInsideATextBox)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        AsyncCommand* (*command)(TarelBarcode::UI::ViewModels::MainViewModel&);
    };
    using VM = TarelBarcode::UI::ViewModels::MainViewModel;
    const Case cases[] = {
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, [](VM& m) { return m.NewCommand(); }},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, [](VM& m) { return m.OpenCommand(); }},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, [](VM& m) { return m.Printing().PrintCommand(); }},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, [](VM& m) { return m.SaveCommand(); }},
        {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, [](VM& m) { return m.SaveAsCommand(); }},
    };
    for (QWidget* target : {Surface(), static_cast<QWidget*>(textBox)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == Surface() ? " on the surface" : " in a text box"));
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (const Case& other : cases)
                spies.push_back(std::make_unique<QSignalSpy>(other.command(vm()), &AsyncCommand::IsRunningChanged));
            Press(target, c.key, c.modifiers);
            for (size_t i = 0; i < std::size(cases); ++i)
                EXPECT_EQ(spies[i]->count() > 0, &cases[i] == &c) << cases[i].name;
        }
    }
}

// The ribbon's tips and the surface menu show the first key of each command, as the command
// carries it; the menu's entries are enabled exactly while their command can run.
TEST_F(MainViewKeys, TipsAndMenuEntriesShowTheKeysOfTheirCommands)
{
    using Command = TarelBarcode::UI::ViewModels::Command;
    using VM = TarelBarcode::UI::ViewModels::MainViewModel;
    struct Case {
        int tab;
        const char* name;
        Command* (*command)(VM&);
        const char* tip;
        const char* menu;  // the key after the menu entry's caption, or none
    };
    const Case cases[] = {
        {0, "CmdNew", [](VM& m) -> Command* { return m.NewCommand(); }, "Ctrl+N", nullptr},
        {0, "CmdSaveAs", [](VM& m) -> Command* { return m.SaveAsCommand(); }, "Ctrl+Shift+S", nullptr},
        {1, "CmdPrint", [](VM& m) -> Command* { return m.Printing().PrintCommand(); }, "Ctrl+P", nullptr},
        {1, "CmdCopy", [](VM& m) -> Command* { return m.Editing().CopyCommand(); }, "Ctrl+C", "Ctrl+C"},
        {1, "CmdRedo", [](VM& m) -> Command* { return m.Controller().RedoCommand(); }, "Ctrl+Y", nullptr},
        {1, "CmdDelete", [](VM& m) -> Command* { return m.Editing().DeleteCommand(); }, "Supr / Delete", "Delete"},
        {1, "CmdUngroup", [](VM& m) -> Command* { return m.Editing().UngroupCommand(); }, "Ctrl+Shift+G",
         "Ctrl+Shift+G"},
    };
    auto* ribbon = TarelBarcode::Testing::Child<TarelBarcode::UI::Views::Ribbon>(*view, QStringLiteral("RibbonFrame"));
    auto* menu = Find<QMenu>(QStringLiteral("SurfaceMenu"));
    ASSERT_NE(menu, nullptr);
    SelectFirst(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Command* command = c.command(vm());
        EXPECT_EQ(
            TarelBarcode::Testing::Child<QToolButton>(ribbon->Page(c.tab), QString::fromLatin1(c.name))->toolTip(),
            QString::fromUtf8(c.tip));
        if (!c.menu) continue;
        EXPECT_EQ(command->ShortcutText(), QString::fromLatin1(c.menu));
        QAction* entry = menu->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->text().endsWith(QLatin1Char('\t') + QString::fromLatin1(c.menu)))
            << entry->text().toStdString();
        EXPECT_EQ(entry->isEnabled(), command->CanExecute());
    }
    EXPECT_EQ(vm().Controller().RedoCommand()->ShortcutText(), QStringLiteral("Ctrl+Y"));
    // Nothing selected: the menu's entries that need a selection go off with their commands.
    SelectFirst(0);
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("CmdCopy"))->isEnabled());
}

// The surface menu names every key in the language of the moment, also after a switch.
TEST_F(MainViewKeys, TheSurfaceMenuNamesItsKeysInTheLanguage)
{
    using TarelBarcode::UI::Localization::AppLanguage;
    struct Case {
        AppLanguage language;
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {AppLanguage::Spanish, "CmdCopy", "Ctrl+C"},          {AppLanguage::Spanish, "CmdDelete", "Supr"},
        {AppLanguage::Spanish, "CmdUngroup", "Ctrl+Mayús+G"}, {AppLanguage::Spanish, "CmdProperties", "F4"},
        {AppLanguage::English, "CmdDelete", "Delete"},        {AppLanguage::English, "CmdUngroup", "Ctrl+Shift+G"},
    };
    auto* menu = Find<QMenu>(QStringLiteral("SurfaceMenu"));
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarelBarcode::UI::Localization::Texts::Current().Use(c.language);
        const QAction* entry = menu->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text().section(QLatin1Char('\t'), 1), QString::fromUtf8(c.key));
    }
}

// F4 moves the focus to the properties panel's first field, also from a text box; Escape leaves
// placing mode from the surface and from a text box alike.
TEST_F(MainViewKeys, F4FocusesThePropertiesAndEscapeCancelsTheTool)
{
    for (QWidget* target : {Surface(), static_cast<QWidget*>(textBox)}) {
        SCOPED_TRACE(target == Surface() ? "on the surface" : "in a text box");
        Press(target, Qt::Key_F4);
        EXPECT_TRUE(firstField->hasFocus());

        vm().Editing().SelectTool(TarelBarcode::Core::NewObjectKind::Rectangle);
        ASSERT_TRUE(vm().Editing().ActiveTool().has_value());
        Press(target, Qt::Key_Escape);
        EXPECT_FALSE(vm().Editing().ActiveTool().has_value());
    }
}

// The editing keys act on the label only while their command can run, and never from inside a
// text box.
TEST_F(MainViewKeys, TheEditingKeysFollowTheirCommands)
{
    struct Case {
        const char* name;
        size_t selected;  // objects selected first (of three)
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int change;  // in the number of top-level objects
    };
    const Case cases[] = {
        {"Delete", 1, Qt::Key_Delete, {}, -1},
        {"Shift+Delete", 1, Qt::Key_Delete, Qt::ShiftModifier, -1},
        {"Ctrl+D", 1, Qt::Key_D, Qt::ControlModifier, +1},
        {"Ctrl+X", 1, Qt::Key_X, Qt::ControlModifier, -1},
        {"Ctrl+V after the cut", 0, Qt::Key_V, Qt::ControlModifier, +1},
        {"Ctrl+C", 1, Qt::Key_C, Qt::ControlModifier, 0},
        {"Ctrl+V after the copy", 0, Qt::Key_V, Qt::ControlModifier, +1},
        {"Ctrl+G", 2, Qt::Key_G, Qt::ControlModifier, -1},
        {"Ctrl+Shift+G", 0, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, +1},
        {"Ctrl+Z", 0, Qt::Key_Z, Qt::ControlModifier, -1},
        {"Ctrl+Shift+Z", 0, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, +1},
        {"Ctrl+Z again", 0, Qt::Key_Z, Qt::ControlModifier, -1},
        {"Ctrl+Y", 0, Qt::Key_Y, Qt::ControlModifier, +1},
        {"Delete with nothing selected", 0, Qt::Key_Delete, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selected) SelectFirst(c.selected);
        if (QLatin1String(c.name) == QLatin1String("Ctrl+Shift+G")) {
            // The group made before is the one selected.
            ASSERT_EQ(view->Surface()->Selection().size(), 1u);
            ASSERT_NE(dynamic_cast<GroupObject*>(view->Surface()->Selection()[0]), nullptr);
        }
        if (QLatin1String(c.name) == QLatin1String("Delete with nothing selected")) SelectFirst(0);
        const size_t before = Count();
        // From inside a text box the label stays as it is: the editable zoom box, a plain field.
        for (QWidget* box : {static_cast<QWidget*>(textBox), static_cast<QWidget*>(firstField)}) {
            Press(box, c.key, c.modifiers);
            EXPECT_EQ(Count(), before) << (box == firstField ? "plain field" : "zoom box");
        }
        Press(Surface(), c.key, c.modifiers);
        EXPECT_EQ(static_cast<int>(Count()) - static_cast<int>(before), c.change);
    }
}

// A key whose command cannot run is left to the focused widget and its parents.
TEST_F(MainViewKeys, AKeyWhoseCommandCannotRunIsLeftUnhandled)
{
    struct Seen : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(event)->key();
            return QObject::eventFilter(watched, event);
        }
        QList<int> keys;
    } seen;
    ASSERT_FALSE(vm().Controller().UndoCommand()->CanExecute());
    view->installEventFilter(&seen);
    Press(Surface(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(seen.keys.contains(Qt::Key_Z));
    // Once the command can run the key is used up by it.
    SelectFirst(1);
    Press(Surface(), Qt::Key_Delete);
    ASSERT_TRUE(vm().Controller().UndoCommand()->CanExecute());
    seen.keys.clear();
    Press(Surface(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(seen.keys.contains(Qt::Key_Z));
    EXPECT_EQ(Count(), 3u);
    view->removeEventFilter(&seen);
}

// With the real panel in the column F4 lands in its first field with the field's text selected:
// a text's value (on its first tab, whichever tab was showing), else the name.
class MainViewRealPanel : public MainViewFixture {};

TEST_F(MainViewRealPanel, F4FocusesTheFirstFieldWithItsTextSelected)
{
    using TarelBarcode::UI::ViewModels::PropertiesViewModel;
    using TarelBarcode::UI::Views::PropertiesView;
    PropertiesViewModel& properties = model.UseRealProperties();
    vm().Controller().SetDocument(SampleLabel());
    auto& v = Show();
    auto* panel = new PropertiesView(properties);
    v.SetPropertiesPanel(panel);
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    struct Case {
        const char* name;
        size_t object;  // in the sample label: the text, the rectangle, the line
        int textTab;  // shown before the key, for a text
        const char* field;  // null: the focus stays on the surface
        const char* selected;
    };
    const Case cases[] = {
        {"text", 0, 0, "TextValueBox", "Hola"},
        {"text on its style tab", 0, 1, nullptr, ""},
        {"rectangle", 1, -1, "NameBox", "Marco"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v.Surface()->Select({vm().Controller().Document().Objects[c.object].get()});
        Pump();
        if (c.textTab >= 0) panel->findChild<QTabWidget*>(QStringLiteral("TextTabs"))->setCurrentIndex(c.textTab);
        v.Surface()->setFocus();
        Pump();
        QTest::keyClick(v.Surface(), Qt::Key_F4);
        Pump();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (c.textTab >= 0) {
            EXPECT_EQ(panel->findChild<QTabWidget*>(QStringLiteral("TextTabs"))->currentIndex(), c.textTab)
                << "the shown tab stays";
        }
        if (!c.field) {
            // A box on a tab that is not showing would take the typed keys unseen.
            EXPECT_EQ(focused, v.Surface());
            continue;
        }
        EXPECT_EQ(focused->objectName(), QLatin1String(c.field));
        EXPECT_TRUE(focused->isVisible());
        QString selected;
        if (auto* box = qobject_cast<QPlainTextEdit*>(focused)) selected = box->textCursor().selectedText();
        if (auto* box = qobject_cast<QLineEdit*>(focused)) selected = box->selectedText();
        EXPECT_EQ(selected, QLatin1String(c.selected));
    }
}

}  // namespace

namespace {

// Ctrl+Z and Ctrl+Y in a properties field with nothing of its own to undo step the label back and
// forth; a field that has typing of its own to undo keeps the key.
TEST_F(MainViewRealPanel, TheUndoKeysInAPropertiesFieldStepTheLabelUnlessTheFieldHasItsOwn)
{
    using TarelBarcode::UI::ViewModels::PropertiesViewModel;
    using TarelBarcode::UI::Views::PropertiesView;
    PropertiesViewModel& properties = model.UseRealProperties();
    vm().Controller().SetDocument(SampleLabel());
    auto& v = Show();
    auto* panel = new PropertiesView(properties);
    v.SetPropertiesPanel(panel);
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    auto objects = [this] { return vm().Controller().Document().Objects.size(); };
    auto key = [](QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers) {
        target->setFocus();
        Pump();
        QTest::keyClick(target, k, modifiers);
        Pump();
    };
    v.Surface()->Select({vm().Controller().Document().Objects[2].get()});
    Pump();
    key(v.Surface(), Qt::Key_Delete, {});
    ASSERT_EQ(objects(), 2u);

    v.Surface()->Select({vm().Controller().Document().Objects[1].get()});
    Pump();
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("NameBox"));
    ASSERT_NE(name, nullptr);
    key(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects(), 3u) << "Ctrl+Z undid the delete";
    key(name, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(objects(), 2u) << "Ctrl+Y did it again";

    v.Surface()->Select({vm().Controller().Document().Objects[1].get()});
    Pump();
    name = panel->findChild<QLineEdit*>(QStringLiteral("NameBox"));
    key(name, Qt::Key_End, {});
    QTest::keyClicks(name, QStringLiteral("X"));
    Pump();
    ASSERT_EQ(name->text(), QStringLiteral("MarcoX"));
    key(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Marco")) << "the field undid its own typing";
    EXPECT_EQ(objects(), 2u);
}

}  // namespace
