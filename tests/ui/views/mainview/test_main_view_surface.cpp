#include "MainViewFixture.h"

#include "core/model/LabelObjects.h"
#include "core/model/Units.h"
#include "support/Widgets.h"
#include "ui/controls/DesignSurface.h"
#include "ui/controls/SurfaceDrawing.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <utility>

namespace {

using TarelBarcode::Core::LengthUnit;
using TarelBarcode::Core::TextObject;

class MainViewSurface : public MainViewFixture {
protected:
    void SetUp() override
    {
        MainViewFixture::SetUp();
        vm().Controller().SetDocument(SampleLabel());
        ASSERT_TRUE(ShowActive());
    }
    TextObject& Text()
    {
        return *TarelBarcode::Core::ObjectAs<TextObject>(vm().Controller().Document().Objects[0].get());
    }
    QRectF OnScreen() { return view->Surface()->WorldMatrix().mapRect(view->Surface()->ObjectBounds(Text())); }
    QLineEdit& Editor() { return *TarelBarcode::Testing::Child<QLineEdit>(*view, QStringLiteral("InlineEditor")); }
};

// The editor lies over the text with its font and size taken from the text's box on screen,
// clamped for very small and very large boxes.
TEST_F(MainViewSurface, TheInlineEditorIsSizedFromTheTextOnScreen)
{
    struct Case {
        const char* name;
        double zoom;
        bool small;  // below the smallest font: 11 and 26 high; else as large as the box allows
    };
    const Case cases[] = {{"a small box", 0.25, true}, {"a large box", 8.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm().ViewOptions().SetZoom(c.zoom);
        Pump();
        const QRectF box = OnScreen();
        // The premise of the row: the box really is that small or that large.
        if (c.small)
            ASSERT_LT(box.height() * 0.7, 11.0);
        else
            ASSERT_GT(box.height() * 0.7, 72.0);
        view->BeginInlineEdit(&Text());
        Pump();
        EXPECT_TRUE(Editor().isVisible());
        EXPECT_TRUE(Editor().hasFocus());
        EXPECT_EQ(Editor().selectedText(), QStringLiteral("Hola"));
        EXPECT_EQ(Editor().font().pixelSize(), c.small ? 11 : 72);
        EXPECT_EQ(Editor().height(), c.small ? 26 : static_cast<int>(std::round(box.height() + 6)));
        EXPECT_EQ(Editor().width(), static_cast<int>(std::round(std::max(120.0, box.width() + 24))));
        EXPECT_EQ(Editor().pos(),
                  QPoint(static_cast<int>(std::round(box.x() - 4)), static_cast<int>(std::round(box.y() - 3))));
        view->EndInlineEdit(false);
    }
}

// Enter and a loss of focus apply the typed text, Escape drops it and also leaves placing mode;
// the keys go back to the surface each time, and control characters travel as their tokens.
TEST_F(MainViewSurface, TheInlineEditorAppliesOrDropsTheTypedText)
{
    struct Case {
        const char* name;
        std::function<void(QLineEdit& editor, QWidget& elsewhere)> end;
        bool applied;
    };
    const Case cases[] = {
        {"Enter", [](QLineEdit& editor, QWidget&) { QTest::keyClick(&editor, Qt::Key_Return); }, true},
        {"Escape", [](QLineEdit& editor, QWidget&) { QTest::keyClick(&editor, Qt::Key_Escape); }, false},
        {"the focus moving away", [](QLineEdit&, QWidget& elsewhere) { elsewhere.setFocus(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Text().Source.FixedValue = QStringLiteral("Hola");
        // A double click on the text opens the editor over it.
        QTest::mouseDClick(view->Surface(), Qt::LeftButton, {}, OnScreen().center().toPoint());
        Pump();
        vm().Editing().SelectTool(TarelBarcode::Core::NewObjectKind::Rectangle);
        ASSERT_TRUE(Editor().hasFocus());
        QTest::keyClicks(&Editor(), QStringLiteral("Caja<GS>12"));
        c.end(Editor(), *TarelBarcode::Testing::Child<QTabWidget>(*view, QStringLiteral("Ribbon")));
        Pump();
        EXPECT_FALSE(Editor().isVisible());
        EXPECT_EQ(view->EditedText(), nullptr);
        EXPECT_EQ(Text().Source.FixedValue.value_or(QString()),
                  c.applied ? QStringLiteral("Caja\x1D"
                                             "12")
                            : QStringLiteral("Hola"));
        EXPECT_TRUE(view->Surface()->hasFocus());
        EXPECT_EQ(vm().Editing().ActiveTool().has_value(), c.applied);
        vm().Editing().CancelTool();
    }
    // A text with a control character shows it as its token.
    Text().Source.FixedValue = QStringLiteral("A\x1D"
                                              "B");
    view->BeginInlineEdit(&Text());
    EXPECT_EQ(Editor().text(), QStringLiteral("A<GS>B"));
    view->EndInlineEdit(false);
    // "<NUL>" stays the typed text: no label text holds a NUL character.
    view->BeginInlineEdit(&Text());
    Editor().setText(QStringLiteral("x<NUL>y"));
    view->EndInlineEdit(true);
    EXPECT_EQ(Text().Source.FixedValue.value_or(QString()), QStringLiteral("x<NUL>y"));
}

// The sizes a text is drawn at are stored with the change that gives them: the label as opened
// is its baseline, and an edit of the value is one step whose undo and redo bring back the value
// with its size, leaving nothing unrecorded behind.
TEST_F(MainViewSurface, ATextsStoredSizeGoesWithTheChangeThatGivesIt)
{
    auto& label = vm().Controller();
    const auto drawnSize = [&] {
        const auto size = TarelBarcode::UI::Controls::SurfaceDrawing::MeasureText(Text(), label.Document());
        return std::pair{Text().Width, Text().Height} == size;
    };
    // A commit of nothing records nothing: the surface left no size of its own in the label.
    const auto nothingUnrecorded = [&] {
        const int32_t undo = label.History().UndoCount(), redo = label.History().RedoCount();
        const bool dirty = label.IsDirty();
        label.Commit();
        return label.History().UndoCount() == undo && label.History().RedoCount() == redo && label.IsDirty() == dirty;
    };
    EXPECT_TRUE(drawnSize());
    EXPECT_TRUE(nothingUnrecorded());
    EXPECT_FALSE(label.IsDirty());
    const int32_t shortWidth = Text().Width;

    view->BeginInlineEdit(&Text());
    Editor().setText(QStringLiteral("Hola, mundo"));
    view->EndInlineEdit(true);
    Pump();
    ASSERT_EQ(label.History().UndoCount(), 1);
    EXPECT_TRUE(drawnSize());
    const int32_t longWidth = Text().Width;
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_TRUE(nothingUnrecorded());

    label.Undo();
    Pump();
    EXPECT_EQ(label.History().UndoCount(), 0);
    EXPECT_EQ(Text().Source.FixedValue.value_or(QString()), QStringLiteral("Hola"));
    EXPECT_EQ(Text().Width, shortWidth);
    EXPECT_TRUE(drawnSize());
    EXPECT_TRUE(nothingUnrecorded());

    label.Redo();
    Pump();
    EXPECT_EQ(Text().Source.FixedValue.value_or(QString()), QStringLiteral("Hola, mundo"));
    EXPECT_EQ(Text().Width, longWidth);
    EXPECT_TRUE(nothingUnrecorded());
}

// The unit menu offers millimetres, centimetres and inches, marks the unit in use (none for
// points and dots) and sets the unit picked.
TEST_F(MainViewSurface, TheRulerUnitMenuMarksAndSetsTheDisplayUnit)
{
    struct Case {
        LengthUnit current;
        const char* marked;  // none: no item
        const char* pick;
        LengthUnit picked;
    };
    const Case cases[] = {
        {LengthUnit::Millimeter, "UnitMm", "UnitCm", LengthUnit::Centimeter},
        {LengthUnit::Centimeter, "UnitCm", "UnitIn", LengthUnit::Inch},
        {LengthUnit::Inch, "UnitIn", "UnitMm", LengthUnit::Millimeter},
        {LengthUnit::Point, nullptr, "UnitIn", LengthUnit::Inch},
        {LengthUnit::Dot, nullptr, "UnitMm", LengthUnit::Millimeter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TarelBarcode::Core::EnumName(c.current).toStdString());
        vm().ViewOptions().SetDisplayUnit(c.current);
        ASSERT_EQ(vm().Controller().Document().Setup.DisplayUnit, c.current);
        QMenu* menu = view->BuildRulerUnitMenu();
        QStringList names, checked;
        for (QAction* action : menu->actions()) {
            names << action->objectName();
            EXPECT_EQ(action->text(), TarelBarcode::UI::Localization::Texts::Current()[action->objectName()]);
            if (action->isChecked()) checked << action->objectName();
        }
        EXPECT_EQ(names, (QStringList{QStringLiteral("UnitMm"), QStringLiteral("UnitCm"), QStringLiteral("UnitIn")}));
        EXPECT_EQ(checked, c.marked ? QStringList{QString::fromLatin1(c.marked)} : QStringList{});
        menu->findChild<QAction*>(QString::fromLatin1(c.pick))->trigger();
        EXPECT_EQ(vm().Controller().Document().Setup.DisplayUnit, c.picked);
        delete menu;
    }
}

}  // namespace
