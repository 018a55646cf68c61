#include "ViewModelFixture.h"

#include "core/model/TlabSerializer.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::ViewModels::MainViewModel;

namespace {

using PipelineTest = MainViewModelTest;

TEST_F(PipelineTest, ConsecutiveStepsOfOneKeyMerge)
{
    using Core::Decimal;
    vm->ViewOptions().SetGridSizeX(Decimal(3));
    vm->ViewOptions().SetGridSizeX(Decimal(4));
    EXPECT_EQ(vm->Controller().History().UndoCount(), 1);
    Core::LabelObject* box = Add(NewObjectKind::Rectangle, 0, 0, "R");
    box->X += 1000;
    vm->Controller().Commit();
    vm->ViewOptions().SetGridOffsetX(Decimal(1));
    EXPECT_EQ(vm->Controller().History().UndoCount(), 4);  // grid, add, move, grid
    EXPECT_TRUE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->WindowTitle(), QString::fromUtf8("TAREL Dorivur — sin_titulo.tlab *"));
}

TEST_F(PipelineTest, TitleFollowsNameLanguageAndDirtyFlag)
{
    int titleNotices = 0;
    QObject::connect(vm.get(), &MainViewModel::WindowTitleChanged, [&] { ++titleNotices; });
    EXPECT_EQ(vm->WindowTitle(), QString::fromUtf8("TAREL Dorivur — sin_titulo.tlab"));
    vm->UseLanguage("en");
    EXPECT_EQ(vm->WindowTitle(), QString::fromUtf8("TAREL Dorivur — untitled.tlab"));
    EXPECT_GT(titleNotices, 0);
    Core::LabelDocument named;
    named.Name = QStringLiteral("caja %2 {1}");
    vm->Controller().SetDocument(named);
    EXPECT_EQ(vm->WindowTitle(), QString::fromUtf8("TAREL Dorivur — caja %2 {1}.tlab"));
}

TEST_F(PipelineTest, PropertiesPanelEditsCommitUnderTheirKey)
{
    Core::LabelObject* a = Add(NewObjectKind::Rectangle, 0, 0, "A");
    const int before = vm->Controller().History().UndoCount();
    for (int32_t w : {1000, 2000, 3000}) {
        a->Width = w;
        properties->handlers.Changed(a->Id + ":Width");
    }
    EXPECT_EQ(vm->Controller().History().UndoCount(), before + 1);
    EXPECT_GT(properties->refreshes, 0);
}

TEST_F(PipelineTest, BackstageOpensOnHomeAndNamedPagesSwitch)
{
    vm->SetBackstagePage(1);
    vm->SetRibbonIndex(0);
    EXPECT_TRUE(vm->IsBackstageOpen());
    EXPECT_TRUE(vm->IsBackstageHome());
    using Page = MainViewModel::MenuPage;
    struct Case {
        const char* name;
        Page shown;
        int page;
    };
    for (const Case& c :
         {Case{"options", Page::Options, 1}, Case{"history", Page::History, 3}, Case{"home", Page::Home, 0}}) {
        vm->ShowBackstagePageCommand()->Execute(QVariant::fromValue(c.shown));
        EXPECT_EQ(vm->BackstagePage(), c.page) << c.name;
    }
    vm->CloseBackstageCommand()->Execute();
    EXPECT_EQ(vm->RibbonIndex(), 1);
}

TEST_F(PipelineTest, NewDocumentFollowsTheActivePrinter)
{
    Printing::PrinterProfile p;
    p.Name = "Bodega";
    p.LanguageId = "tspl";
    p.Dpi = 300;
    settings.Printers = {p};
    Make();
    ASSERT_TRUE(vm->Printing().ActivePrinter());
    EXPECT_EQ(vm->Controller().Document().Printer.ProfileName, "Bodega");
    EXPECT_EQ(vm->Controller().Document().Printer.Dpi, 300);
    EXPECT_EQ(vm->ViewOptions().DpiText(), "300 dpi");
    EXPECT_FALSE(vm->Controller().CanUndo());
}

// Undo keeps the label dirty even when it returns to the opened state: the history does not
// track which step was saved, so the title keeps its mark until the next save.
TEST_F(PipelineTest, UndoBackToTheOpenedStateStaysDirty)
{
    Core::LabelDocument opened;
    opened.Name = QStringLiteral("Envio");
    vm->Controller().SetDocument(opened);
    vm->Controller().Document().Setup.Width += 1000;
    vm->Controller().Commit();
    vm->Controller().Undo();
    EXPECT_FALSE(vm->Controller().CanUndo());
    EXPECT_TRUE(vm->Controller().IsDirty());
    EXPECT_EQ(vm->WindowTitle(), QString::fromUtf8("TAREL Dorivur — Envio.tlab *"));
}

// The properties panel reloads its object after every change: a change that takes the object
// away, or rebuilds it, must hand the panel the selection that is left, never the old pointer.
TEST_F(PipelineTest, ThePanelNeverKeepsAnObjectThatAChangeTookAway)
{
    struct Case {
        const char* name;
        std::function<void(MainViewModel&, Core::LabelObject&)> change;
    };
    const Case cases[] = {
        {"delete", [](MainViewModel& vm, Core::LabelObject&) { vm.Editing().Delete(); }},
        {"cut", [](MainViewModel& vm, Core::LabelObject&) { vm.Editing().Cut(); }},
        {"undo of its creation", [](MainViewModel& vm, Core::LabelObject&) { vm.Controller().Undo(); }},
        {"undo of a move",
         [](MainViewModel& vm, Core::LabelObject& object) {
             object.X += 500;
             vm.Controller().Commit();
             vm.Controller().Undo();
         }},
        {"redo",
         [](MainViewModel& vm, Core::LabelObject& object) {
             object.X += 500;
             vm.Controller().Commit();
             vm.Controller().Undo();
             vm.Controller().Redo();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        Core::LabelObject* box = Add(NewObjectKind::Rectangle, 0, 0, "R");
        Select({box});
        ASSERT_EQ(properties->shown.size(), 1u);
        c.change(*vm, *box);
        EXPECT_EQ(properties->staleRefreshes, 0);
    }
}

}  // namespace
