/*
 * Tests the controller that owns the label document, its undo history and its selection. A test
 * edits the document directly and then calls Commit(), which compares, records a step and tells
 * the panels. Fake panels count those calls, and the fixture answers the controller's selection
 * requests as a design surface would, so undo can be followed through to the selection it leaves.
 */
#include "ViewModelFixture.h"

#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/mainview/DocumentController.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::ViewModels::DocumentController;

namespace {

// A controller over panels that record what they were asked, selecting what it asks for as the
// design surface would.
class DocumentControllerTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the application object exists before any
    // fixture is built.
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    void SetUp() override
    {
        // The language is shared by the whole process and the expected selection texts are
        // Spanish, so it is set for each test.
        UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
        QObject::connect(&label, &DocumentController::SurfaceRefreshRequested, [this] { ++refreshes; });
        QObject::connect(&label, &DocumentController::SelectRequested, [this](const Core::ObjectRefs& objects) {
            selectRequests.push_back(objects);
            // Passing the request back closes the loop: without it the controller would ask for a
            // selection and never learn that it was made.
            label.OnSelectionChanged(objects);
        });
    }

    // Commits as well, so each added object is an undo step of its own. The document owns the
    // object, and the returned pointer is good only while the document keeps it.
    Core::LabelObject* Add(NewObjectKind kind, int32_t x, int32_t y, const QString& name)
    {
        label.Document().Objects.emplace_back(Core::ObjectFactory::Create(kind, x, y, name, QStringLiteral("t")));
        Core::LabelObject* object = label.Document().Objects.back().get();
        label.Commit();
        return object;
    }

    void Select(Core::ObjectRefs objects) { label.OnSelectionChanged(objects); }

    FakeCodePanel codePanel;
    FakePropertiesPanel properties;
    const Rendering::PrintedMeasure measure;  // the program's
    // The controller is built from the panels and the measure above, so it has to be declared
    // after them. Members are destroyed in reverse order, which also lets it go first.
    DocumentController label{codePanel, properties, measure};
    int refreshes = 0;
    std::vector<Core::ObjectRefs> selectRequests;
};

// A commit that finds the document unchanged adds no step and leaves the code alone, but still
// asks the surface to redraw once.
TEST_F(DocumentControllerTest, AnUnchangedDocumentRecordsNothingAndOnlyRedraws)
{
    label.Commit();
    EXPECT_EQ(label.History().UndoCount(), 0);
    EXPECT_FALSE(label.IsDirty());
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(codePanel.recompiles, 0);
}

// Typing in a field is a keyed step: the code compiles once the typing pauses, not with every
// key; any other change compiles at once.
TEST_F(DocumentControllerTest, TypingInAFieldCompilesTheCodeOnceItPauses)
{
    Core::LabelObject* text = Add(NewObjectKind::Text, 1000, 1000, QStringLiteral("Titulo"));
    const int before = codePanel.recompiles;
    for (const char* typed : {"H", "Ho", "Hol", "Hola"}) {
        static_cast<Core::TextObject*>(text)->Source = Core::ValueSource::Fixed(QString::fromLatin1(typed));
        // The key joins the object's id and the property, which marks the commits as typing in one
        // field. Each of the four asks for a delayed compile and none for an immediate one.
        label.Commit(text->Id + QStringLiteral(":Text"));
    }
    EXPECT_EQ(codePanel.recompiles, before) << "compiled with a key";
    EXPECT_EQ(codePanel.soonRecompiles, 4);
    text->X = 2000;
    label.Commit();
    EXPECT_EQ(codePanel.recompiles, before + 1);
}

// The 201 commits set the widths 10000 to 10200, one more than the history holds, so the oldest
// step is dropped. Two hundred undos then end at 10000, the state after the first commit, and the
// label's original width is out of reach.
TEST_F(DocumentControllerTest, HistoryKeepsAtMostTwoHundredSteps)
{
    for (int i = 0; i < 201; ++i) {
        label.Document().Setup.Width = 10000 + i;
        label.Commit();
    }
    EXPECT_EQ(label.History().UndoCount(), DocumentController::UndoCapacity);
    int undone = 0;
    // The second condition ends the loop after 201 undos at most, so a history that never runs out
    // fails the test instead of hanging it.
    while (label.CanUndo() && undone <= DocumentController::UndoCapacity) {
        label.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 200);
    EXPECT_EQ(label.Document().Setup.Width, 10000);
}

// An undo with an empty history must not pass for a change: it causes no redraw, no selection
// request and no dirty flag.
TEST_F(DocumentControllerTest, UndoWithNothingToUndoRaisesNothing)
{
    label.Undo();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(selectRequests.empty());
    EXPECT_FALSE(label.IsDirty());
    EXPECT_FALSE(label.UndoCommand()->CanExecute());
}

// Undo restores the selection by what still exists: a child inside a group is found again, while
// an object whose own creation was undone drops out.
TEST_F(DocumentControllerTest, UndoKeepsSelectedObjectsThatStillExist)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Ellipse, 5000, 0, "B");
    Core::GroupObject* group = Core::LabelEditing::Group(label.Document().Objects, {a, b}, QStringLiteral("Grupo"));
    ASSERT_NE(group, nullptr);
    label.Commit();
    Core::LabelObject* child = group->Children.front().get();
    Select({child});
    child->X += 250;
    label.Commit();
    // The id is copied before the undo, because the check afterwards has to recognise the object
    // in the restored document without relying on the old pointer.
    const QString childId = child->Id;

    label.Undo();  // the move goes; the child stays selected in the restored group
    ASSERT_EQ(selectRequests.back().size(), 1u);
    EXPECT_EQ(selectRequests.back().front()->Id, childId);
    EXPECT_TRUE(label.UndoCommand()->CanExecute());
    EXPECT_TRUE(label.RedoCommand()->CanExecute());

    Core::LabelObject* c = Add(NewObjectKind::Line, 0, 9000, "C");
    Select({c});
    label.Undo();  // the selected object disappears with its step
    EXPECT_TRUE(selectRequests.back().empty());
    // The three are the group and its two children, since Flatten() counts nested objects too.
    EXPECT_EQ(Core::LabelEditing::Flatten(label.Document().Objects).size(), 3u);
}

TEST_F(DocumentControllerTest, SelectionTextCountsTheSelection)
{
    // The name holds a placeholder on purpose. It must appear as typed and not be filled in when
    // the selection text is put together.
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "Caja {0}");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 0, 0, "B");
    Select({a});
    EXPECT_EQ(label.SelectionText(), "Seleccionado: Caja {0}");
    EXPECT_EQ(properties.shown, (Core::ObjectRefs{a}));
    Select({a, b});
    EXPECT_EQ(label.SelectionText(), "2 objetos seleccionados");
    Select({});
    EXPECT_EQ(label.SelectionText(), "");
}

}  // namespace
