// The Home tab's Font group over the real properties panel model: what it enables for each
// selection, and that an edit through it changes the selected text as one undo step.
#include "MainViewFixture.h"

#include "ui/controls/OptionalDecimalBox.h"
#include "ui/viewmodels/properties/PropertiesTables.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using TarelBarcode::Core::LabelObject;
using TarelBarcode::Core::TextObject;
using TarelBarcode::UI::Controls::OptionalDecimalBox;
using TarelBarcode::UI::ViewModels::PropertiesViewModel;
using TarelBarcode::UI::ViewModels::TextPropertiesViewModel;
using TarelBarcode::UI::ViewModels::PropertiesTables::SystemFontNames;

class RibbonFontGroup : public MainViewFixture {
protected:
    void SetUp() override
    {
        MainViewFixture::SetUp();
        ASSERT_FALSE(SystemFontNames().isEmpty());
        model.UseRealProperties();
        auto label = SampleLabel();  // a text in the printer's font, a rectangle, a line
        auto styled = TarelBarcode::Core::ObjectFactory::Create(TarelBarcode::Core::NewObjectKind::Text, 4000, 30000,
                                                                QStringLiteral("Pie"), QStringLiteral("Gracias"));
        auto& text = static_cast<TextObject&>(*styled);
        text.Font.IsPrinterFont = false;
        text.Font.Family = SystemFontNames().front();
        text.Font.SizePoints = 10;
        label.Objects.push_back(std::move(styled));
        vm().Controller().SetDocument(std::move(label));
        Show();
        vm().SetRibbonIndex(1);
        Pump();
    }

    LabelObject* Object(int index) { return vm().Controller().Document().Objects[index].get(); }
    TextObject& StyledText() { return static_cast<TextObject&>(*Object(3)); }
    void Select(std::vector<LabelObject*> objects)
    {
        vm().Controller().OnSelectionChanged(objects);
        Pump();
    }
    int Steps() { return vm().Controller().History().UndoCount(); }

    QComboBox* Choice() { return Find<QComboBox>(QStringLiteral("FontChoice")); }
    OptionalDecimalBox* Size() { return Find<OptionalDecimalBox>(QStringLiteral("FontSize")); }
    QToolButton* Toggle(const char* name) { return Find<QToolButton>(QString::fromLatin1(name)); }
    QCheckBox* PrinterOnly() { return Find<QCheckBox>(QStringLiteral("PrinterFontsOnly")); }
};

TEST_F(RibbonFontGroup, EnablesItsControlsForTheSelection)
{
    struct Case {
        const char* name;
        std::vector<int> selected;  // indexes into the label's objects
        bool fontControls;  // font list, size and printer-fonts box
        bool styles;  // bold, italic, underline
    };
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"a rectangle", {1}, false, false},
        {"a line", {2}, false, false},
        {"a text in the printer's font", {0}, true, false},
        {"a text in a PC font", {3}, true, true},
        {"two texts", {0, 3}, false, false},
        {"a text and a rectangle", {3, 1}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LabelObject*> objects;
        for (int i : c.selected) objects.push_back(Object(i));
        Select(objects);
        EXPECT_EQ(Choice()->isEnabled(), c.fontControls);
        EXPECT_EQ(Size()->isEnabled(), c.fontControls);
        EXPECT_EQ(PrinterOnly()->isEnabled(), c.fontControls);
        for (const char* style : {"Bold", "Italic", "Underline"})
            EXPECT_EQ(Toggle(style)->isEnabled(), c.styles) << style;
    }
}

TEST_F(RibbonFontGroup, ShowsTheSelectedTextsFont)
{
    StyledText().Italic = true;
    vm().Controller().Commit();
    Select({Object(3)});
    EXPECT_EQ(Choice()->currentText(), SystemFontNames().front());
    EXPECT_EQ(Size()->text(), QStringLiteral("10"));
    EXPECT_FALSE(PrinterOnly()->isChecked());
    EXPECT_TRUE(Toggle("Italic")->isChecked());
    EXPECT_FALSE(Toggle("Bold")->isChecked());

    Select({Object(0)});
    EXPECT_EQ(Choice()->currentText(), TextPropertiesViewModel::PrinterEntry());
    EXPECT_FALSE(Toggle("Italic")->isChecked());
}

// Leaving a text for no text leaves the size box empty, not showing the size of the text left.
TEST_F(RibbonFontGroup, TheSizeBoxEmptiesWhenNoTextIsSelected)
{
    struct Case {
        const char* name;
        std::vector<int> selected;
    };
    const Case cases[] = {{"nothing", {}}, {"a rectangle", {1}}, {"a line", {2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({Object(3)});
        EXPECT_EQ(Size()->text(), QStringLiteral("10"));
        std::vector<LabelObject*> objects;
        for (int i : c.selected) objects.push_back(Object(i));
        Select(objects);
        EXPECT_EQ(Size()->text(), QString());
    }
}

TEST_F(RibbonFontGroup, EachEditIsOneUndoStepOnTheSelectedText)
{
    Select({Object(3)});
    ASSERT_GT(SystemFontNames().size(), 1);

    int steps = Steps();
    Toggle("Bold")->click();
    EXPECT_TRUE(StyledText().Bold);
    EXPECT_EQ(Steps(), ++steps);

    Size()->selectAll();
    QTest::keyClicks(Size(), QStringLiteral("14"));
    QTest::keyClick(Size(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(StyledText().Font.SizePoints, 14.0);
    EXPECT_EQ(Steps(), ++steps);
    Size()->selectAll();
    QTest::keyClicks(Size(), QStringLiteral("1"));  // below the smallest size
    QTest::keyClick(Size(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(StyledText().Font.SizePoints, 2.0);
    EXPECT_EQ(Steps(), steps);  // one step with the 14: the same field of the same object

    const QString other = SystemFontNames()[1];
    const int index = Choice()->findText(other);
    ASSERT_GE(index, 0);
    Choice()->setCurrentIndex(index);
    emit Choice()->activated(index);
    EXPECT_EQ(StyledText().Font.Family, other);
    EXPECT_EQ(Steps(), ++steps);

    // The ribbon follows the document back.
    vm().Controller().Undo();
    vm().Controller().Undo();
    Select({Object(3)});
    EXPECT_EQ(Choice()->currentText(), SystemFontNames().front());
    EXPECT_EQ(Size()->text(), QStringLiteral("10"));
    EXPECT_TRUE(Toggle("Bold")->isChecked());
}

TEST_F(RibbonFontGroup, PrinterFontsOnlyNarrowsTheListAndMovesAPcFontTextToThePrinterFont)
{
    Select({Object(3)});
    const int steps = Steps();
    PrinterOnly()->click();
    EXPECT_EQ(Choice()->count(), 1);
    EXPECT_EQ(Choice()->currentText(), TextPropertiesViewModel::PrinterEntry());
    EXPECT_TRUE(StyledText().Font.IsPrinterFont);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Toggle("Bold")->isEnabled());  // a printer font has no styles
}

}  // namespace
