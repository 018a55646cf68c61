/*
 * Tests the editing commands: placing objects with a tool, clipboard work, locking, grouping,
 * arranging and inline text. A tool is chosen first and PlaceObjectAsync() then uses it up, while
 * the other commands act on the label's current selection. Results are read from the label that
 * the editing part shares with the fixture, above all from its undo count, since a command that
 * changes nothing must leave no step. The last test goes through the whole main window to cover
 * the route from the properties panel.
 */
#include "PartFixture.h"
#include "ViewModelFixture.h"

#include "ui/viewmodels/mainview/EditingViewModel.h"

#include <QImage>
#include <QTest>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::Services::LocalStorageFile;
using UI::Services::StorageFile;
using UI::ViewModels::EditingViewModel;

namespace {

// Puts the editing part over the label and scripted dialogs of the shared fixture, so both work on
// the same document.
class EditingTest : public LabelPartTest {
protected:
    EditingViewModel editing{label, DialogsSource()};
};

// The properties panel's picture request reaches the editing part through the main window.
using MainWindowEditingTest = MainViewModelTest;

// Writes a white PNG of the given size in pixels, whatever the extension says, and returns the
// path so that the call can stand inside another.
QString Picture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// 1125 is 4.5 steps of 250 and goes to the even 4, giving 1000, while 1375 is 5.5 and goes to 6,
// giving 1500. By the same rule -125 becomes 0. A click at 3e12 does not fit in 32 bits and is
// held at the largest value, which is not a multiple of 250.
TEST_F(EditingTest, PlacedObjectsLandOnTheNearestMultipleOf250WithHalvesToEven)
{
    struct Case {
        double click;
        int32_t placed;
    };
    for (const Case& c :
         {Case{1125, 1000}, Case{1375, 1500}, Case{1124, 1000}, Case{-125, 0}, Case{3e12, 2147483647}}) {
        // Placing an object puts the tool down, so it has to be chosen again for each click.
        editing.SelectTool(NewObjectKind::Rectangle);
        Wait(editing.PlaceObjectAsync(QPointF(c.click, 0)));
        EXPECT_EQ(label.Document().Objects.back()->X, c.placed) << c.click;
        EXPECT_FALSE(editing.IsPlacing());
    }
    EXPECT_EQ(label.Document().Objects.front()->Name, "Rectangulo1");
    EXPECT_EQ(label.Document().Objects.back()->Name, "Rectangulo5");
    EXPECT_EQ(label.History().UndoCount(), 5);
    EXPECT_EQ(label.Selection(), (Core::ObjectRefs{label.Document().Objects.back().get()}));
}

// Choosing the active tool again puts it down, while choosing another one switches to it directly.
// The hint in the selection text comes and goes with the tool.
TEST_F(EditingTest, ToolsSwitchAndToggle)
{
    editing.SelectTool(NewObjectKind::Barcode);
    EXPECT_TRUE(editing.IsPlacing());
    EXPECT_EQ(label.SelectionText(), "Haga clic en la etiqueta para colocar el objeto (Esc cancela)");
    editing.SelectTool(NewObjectKind::Barcode);
    EXPECT_FALSE(editing.IsPlacing());
    EXPECT_EQ(label.SelectionText(), "");
    editing.SelectTool(NewObjectKind::Text);
    editing.SelectTool(NewObjectKind::Barcode);
    EXPECT_EQ(editing.ActiveTool(), NewObjectKind::Barcode);
    Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(label.Document().Objects.back()->Name, "CodigoBarras1");
    // CancelTool() tells whether there was a tool to cancel, and placing the barcode has already
    // ended it.
    EXPECT_FALSE(editing.CancelTool());
}

TEST_F(EditingTest, ImageToolTakesThePicturesSizeOrNothingWhenCancelled)
{
    // An empty file stands for a picker that was cancelled. The tool is put down all the same and
    // no object is left behind.
    dialogs.Then("OpenFile", StorageFile());
    editing.SelectTool(NewObjectKind::Image);
    Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_TRUE(label.Document().Objects.empty());
    EXPECT_FALSE(editing.IsPlacing());
    EXPECT_EQ(dialogs.calls.back().Picker.Title, "Elegir imagen");

    struct Case {
        int w, h;
        int32_t width, height;
    };
    // The 10-pixel picture becomes 1250, or 125 for each pixel. At that rate 2000 by 1000 would
    // give 250000 by 125000, and it is scaled down to 40000 by 20000 with its proportions kept. A
    // single pixel would give 125 and is raised to 250.
    for (const Case& c : {Case{2000, 1000, 40000, 20000}, Case{10, 10, 1250, 1250}, Case{1, 1, 250, 250}}) {
        const QString path = Picture(Path(QString("p%1.PNG").arg(c.w)), c.w, c.h);
        dialogs.Then("OpenFile", LocalStorageFile::Of(path));
        editing.SelectTool(NewObjectKind::Image);
        Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
        const auto* image = Core::ObjectAs<Core::ImageObject>(label.Document().Objects.back().get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width, c.width) << c.w;
        EXPECT_EQ(image->Height, c.height) << c.w;
        const Core::EmbeddedResource& r = label.Document().Resources.back();
        EXPECT_EQ(image->ResourceId, r.Id);
        EXPECT_EQ(r.MediaType, "image/png");
        // The file's own bytes are embedded, not a picture encoded again, so they can be compared
        // directly with the file.
        EXPECT_EQ(r.Data, Read(path));
    }

    // A file that is not a picture is reported by name, and the object count stays at the three
    // placed above.
    Write(Path("roto.png"), "not a picture");
    dialogs.Then("OpenFile", LocalStorageFile::Of(Path("roto.png"))).Then("ShowMessage");
    editing.SelectTool(NewObjectKind::Image);
    Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(dialogs.calls.back().Arguments,
              (QStringList{"Imagen", QString::fromUtf8("No se pudo leer la imagen «roto.png».")}));
    EXPECT_EQ(label.Document().Objects.size(), 3u);
}

// Each paste lands 2000 further from the copied object: 12000, then 14000. Duplicating the second
// paste gives 16000, and the next paste is also at 16000, because it counts from the copy at 10000
// and not from the duplicate.
TEST_F(EditingTest, PastesWalkAwayFromTheCopyAndDuplicateLeavesTheClipboard)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 10000, 10000, "A");
    // The original is locked to show that copies come out unlocked and can be moved at once.
    a->Locked = true;
    label.Commit();
    Select({a});
    editing.Copy();
    EXPECT_TRUE(editing.PasteCommand()->CanExecute());
    std::vector<int32_t> xs;
    for (int i = 0; i < 2; ++i) {
        editing.Paste();
        xs.push_back(label.Document().Objects.back()->X);
    }
    editing.Duplicate();  // of the pasted copy, which is selected now
    xs.push_back(label.Document().Objects.back()->X);
    editing.Paste();
    xs.push_back(label.Document().Objects.back()->X);
    EXPECT_EQ(xs, (std::vector<int32_t>{12000, 14000, 16000, 16000}));
    for (size_t i = 1; i < label.Document().Objects.size(); ++i) {
        EXPECT_FALSE(label.Document().Objects[i]->Locked);
        EXPECT_EQ(label.Document().Objects[i]->Name, QString("A%1").arg(i)) << "copies get names of their own";
    }
    Select({a});
    // Copying again starts the offset over, so the next paste is back at 12000.
    editing.Copy();
    editing.Paste();
    EXPECT_EQ(label.Document().Objects.back()->X, 12000);
}

// A default name, recognised in more than one language, is replaced by the default of the current
// language. A name the user chose keeps its stem and gets a free number.
TEST_F(EditingTest, NewObjectsAreNamedInTheCurrentLanguage)
{
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
    editing.SelectTool(NewObjectKind::Text);
    Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(label.Document().Objects.back()->Name, "Text1");

    struct Case {
        const char* name;
        NewObjectKind kind;
        const char* original;
        const char* copy;
    };
    const Case cases[] = {
        {"Spanish prefix", NewObjectKind::Rectangle, "Rectangulo3", "Rectangle1"},
        {"an importer's name", NewObjectKind::Rectangle, "Rect\u00E1ngulo1", "Rectangle1"},
        {"an importer's image", NewObjectKind::Image, "Imagen18", "Image1"},
        {"no name", NewObjectKind::Barcode, "", "Barcode1"},
        {"digits only", NewObjectKind::Ellipse, "42", "Ellipse1"},
        {"a name the user chose", NewObjectKind::Text, "Precio2", "Precio1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty document for each case keeps names from earlier cases from pushing the numbers
        // up.
        label.SetDocument({});
        Core::LabelObject* original = Add(c.kind, 1000, 1000, QString::fromUtf8(c.original));
        Select({original});
        editing.Duplicate();
        EXPECT_EQ(label.Document().Objects.back()->Name, QString::fromUtf8(c.copy));
    }
}

// Pasting unlocks just the object at the top. The lock of a child is part of the group's content
// and is kept as it was.
TEST_F(EditingTest, PastedGroupChildrenKeepTheirLock)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Ellipse, 0, 0, "B");
    a->Locked = true;
    Select({a, b});
    editing.Group();
    Core::LabelObject* group = label.Selection().front();
    group->Locked = true;
    label.Commit();
    editing.Copy();
    editing.Paste();
    auto* pasted = Core::ObjectAs<Core::GroupObject>(label.Document().Objects.back().get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_FALSE(pasted->Locked);
    EXPECT_TRUE(pasted->Children[0]->Locked);
    EXPECT_FALSE(pasted->Children[1]->Locked);
}

// Cutting a locked object still copies it, but removes nothing and so records no step and keeps
// the selection. Deleting a mixed selection removes the free object, leaves the locked one and
// clears the selection.
TEST_F(EditingTest, DeleteSparesLockedObjectsAndCutCopiesThem)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    a->Locked = true;
    label.Commit();
    Select({a});
    const int steps = label.History().UndoCount();
    editing.Cut();
    EXPECT_EQ(label.History().UndoCount(), steps);
    EXPECT_EQ(label.Selection(), Core::ObjectRefs{a});
    EXPECT_TRUE(EditingViewModel::CanPaste());
    Core::LabelObject* b = Add(NewObjectKind::Line, 0, 0, "B");
    Select({a, b});
    editing.Delete();
    EXPECT_EQ(label.Document().Objects.size(), 1u);
    EXPECT_TRUE(selectRequests.back().empty());
}

// A mixed selection is first locked as a whole, and a selection that is fully locked is then
// unlocked. Flipping each object by itself would leave the two forever different.
TEST_F(EditingTest, LockTogglesTheWholeSelection)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 0, 0, "B");
    a->Locked = true;
    Select({a, b});
    editing.ToggleLock();
    EXPECT_TRUE(a->Locked && b->Locked);
    editing.ToggleLock();
    EXPECT_FALSE(a->Locked || b->Locked);
}

TEST_F(EditingTest, GroupNeedsTwoTopLevelObjectsAndUngroupFreesTheChildren)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 0, 0, "B");
    Core::LabelObject* c = Add(NewObjectKind::Rectangle, 0, 0, "C");
    Select({a, b});
    editing.Group();
    auto* group = Core::ObjectAs<Core::GroupObject>(label.Selection().front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, "Grupo1");
    const int steps = label.History().UndoCount();
    // One object of this pair is inside a group, so just one is at the top level. That is too few
    // to group, and Ungroup is not available either, because the group itself is not selected.
    Select({c, group->Children.front().get()});
    editing.Group();
    EXPECT_EQ(label.History().UndoCount(), steps);
    EXPECT_TRUE(editing.UngroupCommand()->CanExecute() == false);
    Select({group});
    EXPECT_TRUE(editing.UngroupCommand()->CanExecute());
    editing.Ungroup();
    // The freed children become the selection in their old order, and the label is back to three
    // objects at the top level.
    ASSERT_EQ(label.Selection().size(), 2u);
    EXPECT_EQ(label.Selection()[0]->Name, "A");
    EXPECT_EQ(label.Document().Objects.size(), 3u);
}

TEST_F(EditingTest, ArrangingKeepsTheSelectionAndSkipsUselessSteps)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 1000, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 5000, 0, "B");
    Core::LabelObject* c = Add(NewObjectKind::Rectangle, 9000, 0, "C");
    // The order matters: b comes first and is the reference, so a moves from 1000 to 5000.
    Select({b, a});
    const size_t requests = selectRequests.size();
    editing.Align(Core::AlignMode::Left);  // the first selected is the reference
    EXPECT_EQ(a->X, 5000);
    const int steps = label.History().UndoCount();
    editing.Align(Core::AlignMode::Left);
    // The front of the list is the back of the drawing. A and B are already there, so sending them
    // back changes nothing and adds no step. Bringing them forward leaves C first in the list.
    editing.SendToBack();
    EXPECT_EQ(label.History().UndoCount(), steps);
    editing.BringToFront();
    EXPECT_EQ(label.Document().Objects.front().get(), c);
    EXPECT_EQ(label.History().UndoCount(), steps + 1);
    // These commands move objects without recreating them, so the selection stays valid and is not
    // requested again.
    EXPECT_EQ(selectRequests.size(), requests);
    EXPECT_EQ(label.Selection(), (Core::ObjectRefs{b, a}));
}

// The extension is matched without regard to case. One that is not known, or none at all, gives
// the general binary type.
TEST_F(EditingTest, MediaTypeByExtension)
{
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"a.PNG", "image/png"}, Case{"b.jpeg", "image/jpeg"}, Case{"c.jpg", "image/jpeg"},
                          Case{"d.webp", "image/webp"}, Case{"e.tif", "application/octet-stream"},
                          Case{"sin", "application/octet-stream"}})
        EXPECT_EQ(EditingViewModel::MediaType(c.name), c.type) << c.name;
}

// The text takes the variable's name, but a rectangle is already called Lote, so a suffix makes it
// unique. The variable is used up by the placement and does not carry over to the next text.
TEST_F(EditingTest, PendingVariableNamesThePlacedText)
{
    Add(NewObjectKind::Rectangle, 0, 0, "Lote");
    editing.SelectTool(NewObjectKind::Text);
    editing.SetPendingVariable(QStringLiteral("Lote"));
    Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
    const auto* text = Core::ObjectAs<Core::TextObject>(label.Document().Objects.back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Name, "Lote_1");
    EXPECT_EQ(text->Source, Core::ValueSource::Variable("Lote"));
    EXPECT_FALSE(editing.PendingVariable());
}

// Leaving the inline editor with the same text must not make an undo step, while a different text
// makes exactly one.
TEST_F(EditingTest, InlineTextEditCommitsOnlyAChange)
{
    editing.SelectTool(NewObjectKind::Text);
    Wait(editing.PlaceObjectAsync(QPointF(0, 0)));
    auto* text = Core::ObjectAs<Core::TextObject>(label.Document().Objects.back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Source.FixedValue, "Texto");
    const int steps = label.History().UndoCount();
    editing.SetTextValue(*text, "Texto");
    EXPECT_EQ(label.History().UndoCount(), steps);
    editing.SetTextValue(*text, "Hola");
    EXPECT_EQ(label.History().UndoCount(), steps + 1);
}

// The width stays at 30000 and the height follows the picture: 400 by 200 gives 15000. For 400 by
// 1 the result would be 75, which is raised to the minimum of 250.
TEST_F(MainWindowEditingTest, NewPictureKeepsTheWidthAndTakesItsProportions)
{
    struct Case {
        int w, h;
        int32_t height;
    };
    for (const Case& c : {Case{400, 200, 15000}, Case{400, 1, 250}}) {
        vm->Controller().SetDocument({});
        auto object = Core::ObjectFactory::Create(NewObjectKind::Image, 0, 0, "I");
        object->Width = 30000;
        auto* image = Core::ObjectAs<Core::ImageObject>(object.get());
        image->FilePath = QStringLiteral("/old.png");
        // The object is added without a commit, so the undo history stays empty until the new
        // picture arrives. The wait below depends on that, as CanUndo() is its sign that the
        // change is done.
        vm->Controller().Document().Objects.emplace_back(std::move(object));
        dialogs.Then("OpenFile", LocalStorageFile::Of(Picture(Path("n.png"), c.w, c.h)));
        properties->handlers.ChangeImageRequested(*image);
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->Controller().CanUndo(); }, 2000));
        EXPECT_EQ(image->Width, 30000);
        EXPECT_EQ(image->Height, c.height);
        // The picture is now embedded as a resource, so the old file path has to go, or the image
        // would have two sources.
        EXPECT_FALSE(image->FilePath);
        EXPECT_EQ(image->ResourceId, vm->Controller().Document().Resources.back().Id);
    }
}

}  // namespace
