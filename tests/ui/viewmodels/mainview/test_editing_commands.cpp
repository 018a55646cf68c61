#include "ViewModelFixture.h"

#include <QImage>
#include <QTest>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::Services::LocalStorageFile;
using UI::Services::StorageFile;
using UI::ViewModels::MainViewModel;

namespace {

using EditingTest = MainViewModelTest;

QString Picture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

TEST_F(EditingTest, PlacedObjectsLandOnTheNearestMultipleOf250WithHalvesToEven)
{
    struct Case {
        double click;
        int32_t placed;
    };
    for (const Case& c :
         {Case{1125, 1000}, Case{1375, 1500}, Case{1124, 1000}, Case{-125, 0}, Case{3e12, 2147483647}}) {
        vm->SelectTool("Rectangle");
        Wait(vm->PlaceObjectAsync(QPointF(c.click, 0)));
        EXPECT_EQ(vm->Document().Objects.back()->X, c.placed) << c.click;
        EXPECT_FALSE(vm->IsPlacing());
    }
    EXPECT_EQ(vm->Document().Objects.front()->Name, "Rectangulo1");
    EXPECT_EQ(vm->Document().Objects.back()->Name, "Rectangulo5");
    EXPECT_EQ(vm->History().UndoCount(), 5);
    EXPECT_EQ(vm->Selection(), (Core::ObjectRefs{vm->Document().Objects.back().get()}));
}

TEST_F(EditingTest, ToolsSwitchAndToggle)
{
    vm->SelectTool("Barcode");
    EXPECT_TRUE(vm->IsPlacing());
    EXPECT_EQ(vm->SelectionText(), "Haga clic en la etiqueta para colocar el objeto (Esc cancela)");
    vm->SelectTool("Barcode");
    EXPECT_FALSE(vm->IsPlacing());
    EXPECT_EQ(vm->SelectionText(), "");
    vm->SelectTool("Text");
    vm->SelectTool("Barcode");
    EXPECT_EQ(vm->ActiveTool(), NewObjectKind::Barcode);
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(vm->Document().Objects.back()->Name, "CodigoBarras1");
    EXPECT_FALSE(vm->CancelTool());
}

TEST_F(EditingTest, ImageToolTakesThePicturesSizeOrNothingWhenCancelled)
{
    dialogs.Then("OpenFile", StorageFile());
    vm->SelectTool("Image");
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_TRUE(vm->Document().Objects.empty());
    EXPECT_FALSE(vm->IsPlacing());
    EXPECT_EQ(dialogs.calls.back().Picker.Title, "Elegir imagen");

    struct Case {
        int w, h;
        int32_t width, height;
    };
    for (const Case& c : {Case{2000, 1000, 40000, 20000}, Case{10, 10, 1250, 1250}, Case{1, 1, 250, 250}}) {
        const QString path = Picture(Path(QString("p%1.PNG").arg(c.w)), c.w, c.h);
        dialogs.Then("OpenFile", LocalStorageFile::Of(path));
        vm->SelectTool("Image");
        Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
        const auto* image = Core::ObjectAs<Core::ImageObject>(vm->Document().Objects.back().get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width, c.width) << c.w;
        EXPECT_EQ(image->Height, c.height) << c.w;
        const Core::EmbeddedResource& r = vm->Document().Resources.back();
        EXPECT_EQ(image->ResourceId, r.Id);
        EXPECT_EQ(r.MediaType, "image/png");
        EXPECT_EQ(r.Data, Read(path));
    }

    Write(Path("roto.png"), "not a picture");
    dialogs.Then("OpenFile", LocalStorageFile::Of(Path("roto.png"))).Then("ShowMessage");
    vm->SelectTool("Image");
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(dialogs.calls.back().Arguments,
              (QStringList{"Imagen", QString::fromUtf8("No se pudo leer la imagen «roto.png».")}));
    EXPECT_EQ(vm->Document().Objects.size(), 3u);
}

TEST_F(EditingTest, PastesWalkAwayFromTheCopyAndDuplicateLeavesTheClipboard)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 10000, 10000, "A");
    a->Locked = true;
    vm->Commit();
    Select({a});
    vm->Copy();
    EXPECT_TRUE(vm->PasteCommand()->CanExecute());
    std::vector<int32_t> xs;
    for (int i = 0; i < 2; ++i) {
        vm->Paste();
        xs.push_back(vm->Document().Objects.back()->X);
    }
    vm->Duplicate();  // of the pasted copy, which is selected now
    xs.push_back(vm->Document().Objects.back()->X);
    vm->Paste();
    xs.push_back(vm->Document().Objects.back()->X);
    EXPECT_EQ(xs, (std::vector<int32_t>{12000, 14000, 16000, 16000}));
    for (size_t i = 1; i < vm->Document().Objects.size(); ++i) {
        EXPECT_FALSE(vm->Document().Objects[i]->Locked);
        EXPECT_EQ(vm->Document().Objects[i]->Name, QString("A%1").arg(i)) << "copies get names of their own";
    }
    Select({a});
    vm->Copy();
    vm->Paste();
    EXPECT_EQ(vm->Document().Objects.back()->X, 12000);
}

TEST_F(EditingTest, NewObjectsAreNamedInTheCurrentLanguage)
{
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
    vm->SelectTool("Text");
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(vm->Document().Objects.back()->Name, "Text1");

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
        vm->SetDocument({});
        Core::LabelObject* original = Add(c.kind, 1000, 1000, QString::fromUtf8(c.original));
        Select({original});
        vm->Duplicate();
        EXPECT_EQ(vm->Document().Objects.back()->Name, QString::fromUtf8(c.copy));
    }
}

TEST_F(EditingTest, PastedGroupChildrenKeepTheirLock)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Ellipse, 0, 0, "B");
    a->Locked = true;
    Select({a, b});
    vm->Group();
    Core::LabelObject* group = vm->Selection().front();
    group->Locked = true;
    vm->Commit();
    vm->Copy();
    vm->Paste();
    auto* pasted = Core::ObjectAs<Core::GroupObject>(vm->Document().Objects.back().get());
    ASSERT_NE(pasted, nullptr);
    EXPECT_FALSE(pasted->Locked);
    EXPECT_TRUE(pasted->Children[0]->Locked);
    EXPECT_FALSE(pasted->Children[1]->Locked);
}

TEST_F(EditingTest, DeleteSparesLockedObjectsAndCutCopiesThem)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    a->Locked = true;
    vm->Commit();
    Select({a});
    const int steps = vm->History().UndoCount();
    vm->Cut();
    EXPECT_EQ(vm->History().UndoCount(), steps);
    EXPECT_EQ(vm->Selection(), Core::ObjectRefs{a});
    EXPECT_TRUE(MainViewModel::CanPaste());
    Core::LabelObject* b = Add(NewObjectKind::Line, 0, 0, "B");
    Select({a, b});
    vm->Delete();
    EXPECT_EQ(vm->Document().Objects.size(), 1u);
    EXPECT_TRUE(selectRequests.back().empty());
}

TEST_F(EditingTest, LockTogglesTheWholeSelection)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 0, 0, "B");
    a->Locked = true;
    Select({a, b});
    vm->ToggleLock();
    EXPECT_TRUE(a->Locked && b->Locked);
    vm->ToggleLock();
    EXPECT_FALSE(a->Locked || b->Locked);
}

TEST_F(EditingTest, GroupNeedsTwoTopLevelObjectsAndUngroupFreesTheChildren)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 0, 0, "B");
    Core::LabelObject* c = Add(NewObjectKind::Rectangle, 0, 0, "C");
    Select({a, b});
    vm->Group();
    auto* group = Core::ObjectAs<Core::GroupObject>(vm->Selection().front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Name, "Grupo1");
    const int steps = vm->History().UndoCount();
    Select({c, group->Children.front().get()});
    vm->Group();
    EXPECT_EQ(vm->History().UndoCount(), steps);
    EXPECT_TRUE(vm->UngroupCommand()->CanExecute() == false);
    Select({group});
    EXPECT_TRUE(vm->UngroupCommand()->CanExecute());
    vm->Ungroup();
    ASSERT_EQ(vm->Selection().size(), 2u);
    EXPECT_EQ(vm->Selection()[0]->Name, "A");
    EXPECT_EQ(vm->Document().Objects.size(), 3u);
}

TEST_F(EditingTest, ArrangingKeepsTheSelectionAndSkipsUselessSteps)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 1000, 0, "A");
    Core::LabelObject* b = Add(NewObjectKind::Rectangle, 5000, 0, "B");
    Core::LabelObject* c = Add(NewObjectKind::Rectangle, 9000, 0, "C");
    Select({b, a});
    const size_t requests = selectRequests.size();
    vm->Align("Left");  // the first selected is the reference
    EXPECT_EQ(a->X, 5000);
    const int steps = vm->History().UndoCount();
    vm->Align("Left");
    vm->Align("left");
    vm->SendToBack();
    EXPECT_EQ(vm->History().UndoCount(), steps);
    vm->BringToFront();
    EXPECT_EQ(vm->Document().Objects.front().get(), c);
    EXPECT_EQ(vm->History().UndoCount(), steps + 1);
    EXPECT_EQ(selectRequests.size(), requests);
    EXPECT_EQ(vm->Selection(), (Core::ObjectRefs{b, a}));
}

TEST_F(EditingTest, MediaTypeByExtension)
{
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"a.PNG", "image/png"}, Case{"b.jpeg", "image/jpeg"}, Case{"c.jpg", "image/jpeg"},
                          Case{"d.webp", "image/webp"}, Case{"e.tif", "application/octet-stream"},
                          Case{"sin", "application/octet-stream"}})
        EXPECT_EQ(MainViewModel::MediaType(c.name), c.type) << c.name;
}

TEST_F(EditingTest, NewPictureKeepsTheWidthAndTakesItsProportions)
{
    struct Case {
        int w, h;
        int32_t height;
    };
    for (const Case& c : {Case{400, 200, 15000}, Case{400, 1, 250}}) {
        vm->SetDocument({});
        auto object = Core::ObjectFactory::Create(NewObjectKind::Image, 0, 0, "I");
        object->Width = 30000;
        auto* image = Core::ObjectAs<Core::ImageObject>(object.get());
        image->FilePath = QStringLiteral("/old.png");
        vm->Document().Objects.emplace_back(std::move(object));
        dialogs.Then("OpenFile", LocalStorageFile::Of(Picture(Path("n.png"), c.w, c.h)));
        properties->handlers.ChangeImageRequested(*image);
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->CanUndo(); }, 2000));
        EXPECT_EQ(image->Width, 30000);
        EXPECT_EQ(image->Height, c.height);
        EXPECT_FALSE(image->FilePath);
        EXPECT_EQ(image->ResourceId, vm->Document().Resources.back().Id);
    }
}

TEST_F(EditingTest, PendingVariableNamesThePlacedText)
{
    Add(NewObjectKind::Rectangle, 0, 0, "Lote");
    vm->SelectTool("Text");
    vm->SetPendingVariable(QStringLiteral("Lote"));
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    const auto* text = Core::ObjectAs<Core::TextObject>(vm->Document().Objects.back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Name, "Lote_1");
    EXPECT_EQ(text->Source, Core::ValueSource::Variable("Lote"));
    EXPECT_FALSE(vm->PendingVariable());
}

TEST_F(EditingTest, InlineTextEditCommitsOnlyAChange)
{
    vm->SelectTool("Text");
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    auto* text = Core::ObjectAs<Core::TextObject>(vm->Document().Objects.back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Source.FixedValue, "Texto");
    const int steps = vm->History().UndoCount();
    vm->SetTextValue(*text, "Texto");
    EXPECT_EQ(vm->History().UndoCount(), steps);
    vm->SetTextValue(*text, "Hola");
    EXPECT_EQ(vm->History().UndoCount(), steps + 1);
}

}  // namespace
