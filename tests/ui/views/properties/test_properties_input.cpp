// The properties panel under the wheel and the keyboard as a user handles it.
#include "PropertiesViewFixture.h"
#include "support/Widgets.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Symbology;
using UI::Controls::OptionalDecimalBox;

namespace {

// Adds the wheel and scroll helpers to the properties fixture. The tests compare the object itself
// and keys, the undo steps recorded, with what was typed or turned.
class PropertiesInput : public PropertiesViewTest {
protected:
    // Sends the notches straight to the widget, wherever the pointer is. Qt passes a wheel event
    // that a widget ignores on to its parents, which is how a turn over an editor can reach the
    // scroll area.
    static void Wheel(QWidget* target, int notches)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        for (int i = 0; i < notches; ++i) {
            // Turned towards the user: the page moves down, a value would go down.
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
    }
    static void Settle()
    {
        // One layout pass can post further requests, so a single call would not be enough.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // 0 means the panel is at its top.
    int Scrolled() const { return Find<QScrollArea>("ObjectList")->verticalScrollBar()->value(); }
};

// Fifteen notches over a box, a list box or a slider that has no focus scroll the panel and change
// nothing; once the editor has the focus the wheel is its own.
TEST_F(PropertiesInput, TheWheelScrollsThePanelUnlessTheEditorHasTheFocus)
{
    // Low enough for the panel to be taller than its view; otherwise there would be nothing to
    // scroll.
    view->resize(320, 360);
    auto& r = Add<Core::RectangleObject>();
    auto& image = Add<Core::ImageObject>();
    // value is a function so that the object is read anew before and after the wheel turns.
    struct Case {
        const char* name;
        Core::LabelObject* object;
        const char* editor;
        std::function<QString()> value;
    };
    const Case cases[] = {
        {"width box", &r, "WidthBox", [&] { return QString::number(r.Width); }},
        {"resizing box", &image, "ImageResizeBox", [&] { return QString::number(static_cast<int>(image.ResizeMode)); }},
        {"brightness slider", &image, "BrightnessSlider", [&] { return QString::number(image.Brightness); }},
    };
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(*c.object);
        Settle();
        // Back to the top, so that the scroll check measures this case alone.
        Find<QScrollArea>("ObjectList")->verticalScrollBar()->setValue(0);
        QWidget* editor = Find(c.editor);
        // Takes the focus away from the editor, which the previous case left focused.
        view->setFocus();
        const QString before = c.value();
        Wheel(editor, 15);
        Settle();
        EXPECT_EQ(c.value(), before);
        EXPECT_TRUE(keys.empty()) << "no undo step";
        EXPECT_GT(Scrolled(), 0);
        EXPECT_FALSE(editor->hasFocus()) << "the wheel gives no focus";

        editor->setFocus(Qt::MouseFocusReason);
        Wheel(editor, 1);
        Settle();
        // A single notch is enough to change the value once the editor has the focus, and it
        // records exactly one undo step.
        EXPECT_NE(c.value(), before);
        EXPECT_EQ(keys.size(), 1u);
    }
}

// A value below the box's minimum waits while it is typed; leaving the box holds it at the minimum.
TEST_F(PropertiesInput, AValueBelowTheMinimumIsNotAppliedWhileTyping)
{
    auto& r = Add<Core::RectangleObject>();
    r.X = 12000;
    r.Width = 20000;
    Select(r);
    auto* x = Find<OptionalDecimalBox>("XBox");
    x->selectAll();
    // The keys pass through -5, -50 and -500, each applied in turn. -5000 is below the minimum of
    // -1000, so X stays at -500, stored as -500000.
    QTest::keyClicks(x, QStringLiteral("-5000"));
    EXPECT_EQ(r.X, -500000) << "the last valid number typed, -500";
    // Sent by hand in place of leaving the box; the pending -5000 is then held at -1000, stored as
    // -1000000.
    emit x->editingFinished();
    EXPECT_EQ(r.X, -1000000);

    // "0.5" into a box starting at 0.01 passes 0 on the way.
    auto* width = Find<OptionalDecimalBox>("WidthBox");
    width->selectAll();
    // Drops the steps recorded for X, so the check below sees only those of the width.
    keys.clear();
    QTest::keyClicks(width, QStringLiteral("0"));
    EXPECT_EQ(r.Width, 20000);
    EXPECT_TRUE(keys.empty());
    // "0." is still zero and waits; "0.5" is the first value in range and is stored as 500.
    QTest::keyClicks(width, QStringLiteral(".5"));
    EXPECT_EQ(r.Width, 500);
}

TEST_F(PropertiesInput, TheArrowsMoveThroughTheSymbologiesAndEnterPicksTheHighlightedOne)
{
    auto& b = Add<Core::BarcodeObject>();
    b.Source = Core::ValueSource::Fixed(QStringLiteral("ABC"));
    Select(b);
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("SymbologyPicker"));
    Child<QPushButton>(*view, QStringLiteral("SymbologyButton"))->click();
    Settle();
    QLineEdit* search = Child<QLineEdit>(picker, QStringLiteral("SymbologySearchBox"));
    // The search box keeps the focus while the list is open, so all the keys are sent to it.
    ASSERT_EQ(QApplication::focusWidget(), search);
    // Up from the first symbology stays on it: the caption above can't be picked.
    QTest::keyClick(search, Qt::Key_Down);
    // Row 0 is the caption, so the first row that can be picked is 1.
    EXPECT_EQ(picker->HighlightedRow(), 1);
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(picker->HighlightedRow(), 1);
    QTest::keyClick(search, Qt::Key_Down);
    EXPECT_EQ(picker->HighlightedRow(), 2);
    EXPECT_EQ(QApplication::focusWidget(), search) << "typing goes on in the search box";
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(b.Symbology, Symbology::Code39);
    // The whole visit to the picker leaves one undo step; moving the highlight records none.
    EXPECT_EQ(keys, std::vector<QString>{b.Id + QStringLiteral(":Symbology")});
}

TEST_F(PropertiesInput, TheArrowsMoveThroughTheDataChoicesAndEnterPicksTheHighlightedOne)
{
    for (const char* name : {"Alpha", "Beta"}) {
        auto v = std::make_unique<Core::KeyboardInputVariable>();
        v->Name = QLatin1String(name);
        doc.Variables.emplace_back(std::move(v));
    }
    auto& t = Add<Core::TextObject>();
    t.Source = Core::ValueSource::Fixed(QStringLiteral("Hola"));
    Select(t);
    Child<QPushButton>(*view, QStringLiteral("DataButton"))->click();
    Settle();
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("DataPicker"));
    auto* search = Child<QLineEdit>(picker, QStringLiteral("DataSearchBox"));
    // Counts the presses from the model's own list and skips the headers, as the arrows do. The
    // test thus holds even if other choices come before "Beta".
    int downs = 0;
    for (const auto& choice : vm->Data().DataChoices()) {
        if (choice.IsHeader()) continue;
        ++downs;
        if (choice.VariableName == QStringLiteral("Beta")) break;
    }
    for (int i = 0; i < downs; ++i) QTest::keyClick(search, Qt::Key_Down);
    // item() returns null for a row of -1, so this must hold before the text is read.
    ASSERT_GE(picker->HighlightedRow(), 0);
    EXPECT_EQ(Child<QListWidget>(picker, QStringLiteral("DataList"))->item(picker->HighlightedRow())->text(),
              QStringLiteral("Beta"));
    // The keypad's Enter has to pick as well; the symbology test uses Return.
    QTest::keyClick(search, Qt::Key_Enter);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(t.Source.Kind, Core::ValueSourceKind::Variable);
    EXPECT_EQ(t.Source.VariableName, QStringLiteral("Beta"));
}

TEST_F(PropertiesInput, ALockedObjectsNameIsReadOnly)
{
    auto& r = Add<Core::RectangleObject>();
    // Set before Select(), so the panel already finds the object locked when it shows it.
    r.Locked = true;
    Select(r);
    auto* name = Find<QLineEdit>("NameBox");
    EXPECT_TRUE(name->isReadOnly());
    QTest::keyClicks(name, QStringLiteral("Otro"));
    EXPECT_EQ(name->text(), r.Name);
    // Unlocking from the panel must free the name box at once, without selecting the object again.
    Find<QCheckBox>("LockedBox")->click();
    EXPECT_FALSE(name->isReadOnly());
}

}  // namespace
