#include "PropertiesViewFixture.h"
#include "support/PictureChecks.h"
#include "support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Symbology;
using UI::Controls::OptionalDecimalBox;

namespace {

class PropertiesViewRows : public PropertiesViewTest {};

TEST_F(PropertiesViewRows, OnlyOneStateShowsAtATime)
{
    EXPECT_TRUE(Shown("ObjectList") == false);
    EXPECT_FALSE(Find("TextTabs")->isVisibleTo(view.get()));
    auto& a = Add<Core::RectangleObject>();
    auto& b = Add<Core::RectangleObject>();
    vm->Show(doc, {&a, &b});
    EXPECT_FALSE(Shown("ObjectList"));
    EXPECT_FALSE(Find("TextTabs")->isVisibleTo(view.get()));
    bool countShown = false;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("2 objects selected")) && label->isVisibleTo(view.get()))
            countShown = true;
    EXPECT_TRUE(countShown);
    Select(a);
    EXPECT_TRUE(Shown("ObjectList"));
    auto& t = Add<Core::TextObject>();
    Select(t);
    EXPECT_FALSE(Shown("ObjectList"));
    EXPECT_TRUE(Shown("TextTabs"));
}

TEST_F(PropertiesViewRows, RowsFollowTheObjectKindAndSymbology)
{
    struct Case {
        const char* name;
        std::function<Core::LabelObject&()> make;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {"a line shows its length and no height",
         [this]() -> Core::LabelObject& { return Add<Core::LineObject>(); },
         {"WidthBox", "AngleBox", "LineGroup"},
         {"HeightBox", "ShapeGroup", "BarcodeGroup", "ImageGroup"}},
        {"a rectangle",
         [this]() -> Core::LabelObject& { return Add<Core::RectangleObject>(); },
         {"WidthBox", "HeightBox", "ShapeGroup", "CornerRadiusRow", "FilledBox"},
         {"LineGroup"}},
        {"an ellipse has no corner radius",
         [this]() -> Core::LabelObject& { return Add<Core::EllipseObject>(); },
         {"ShapeGroup", "FilledBox"},
         {"CornerRadiusRow"}},
        {"a group can't turn",
         [this]() -> Core::LabelObject& { return Add<Core::GroupObject>(); },
         {},
         {"AngleBox", "WidthBox"}},
        {"Code 128",
         [this]() -> Core::LabelObject& { return Add<Core::BarcodeObject>(); },
         {"BarcodeGroup", "ModuleRow", "BarHeightRow", "HumanReadableRow", "SubsetRow"},
         {"WidthBox", "HeightBox", "RatioRow", "QrGroup", "MaxiModeRow", "Gs1Hint"}},
        {"MaxiCode",
         [this]() -> Core::LabelObject& {
             auto& b = Add<Core::BarcodeObject>();
             b.Symbology = Symbology::MaxiCode;
             return b;
         },
         {"MaxiModeRow"},
         {"ModuleRow", "BarHeightRow", "HumanReadableRow", "SubsetRow", "RowHeightRow", "ApproximateNote"}},
        {"GS1 DataBar Expanded Stacked shows both notes",
         [this]() -> Core::LabelObject& {
             auto& b = Add<Core::BarcodeObject>();
             b.Symbology = Symbology::Gs1DataBarExpandedStacked;
             return b;
         },
         {"SegmentsRow", "Gs1Hint", "ApproximateNote", "CheckModeRow"},
         {"BarHeightRow"}},
        {"ITF-14 hides the bearer options while the bars are off",
         [this]() -> Core::LabelObject& {
             auto& b = Add<Core::BarcodeObject>();
             b.Symbology = Symbology::Itf14;
             return b;
         },
         {"BearerGroup", "RatioRow"},
         {"BearerOptions"}},
        {"an image",
         [this]() -> Core::LabelObject& { return Add<Core::ImageObject>(); },
         {"ImageGroup", "ChangeImageButton", "HeightBox"},
         {"ThresholdRow", "PreviewFrame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.make());
        for (const char* name : c.shown) EXPECT_TRUE(Shown(name)) << name;
        for (const char* name : c.hidden) EXPECT_FALSE(Shown(name)) << name;
    }
    auto& line = Add<Core::LineObject>();
    Select(line);
    bool lengthCaption = false;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Length (mm)") && label->isVisibleTo(view.get())) lengthCaption = true;
    EXPECT_TRUE(lengthCaption);
}

TEST_F(PropertiesViewRows, TheModuleBoxShowsModulesUpToThirtyDots)
{
    auto& b = Add<Core::BarcodeObject>();
    b.XDimension = 1500;  // 12 dots at 203 dpi
    Select(b);
    auto* box = Find("ModuleRow")->findChild<OptionalDecimalBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(box->Maximum(), Core::Decimal(30));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("25"));
    EXPECT_EQ(b.XDimension, Core::UnitConverter::FromDots(25, 203));
}

TEST_F(PropertiesViewRows, ALockedObjectDisablesAllButTheLock)
{
    auto& r = Add<Core::RectangleObject>();
    r.Locked = true;
    Select(r);
    EXPECT_FALSE(Find("PositionGroup")->isEnabled());
    EXPECT_FALSE(Find("ShapeGroup")->isEnabled());
    EXPECT_FALSE(Find("NotPrintableBox")->isEnabled());
    EXPECT_TRUE(Find("LockedBox")->isEnabled());
    Find<QCheckBox>("LockedBox")->click();
    EXPECT_FALSE(r.Locked);
    EXPECT_TRUE(Find("PositionGroup")->isEnabled());
    EXPECT_TRUE(Find("NotPrintableBox")->isEnabled());

    auto& t = Add<Core::TextObject>();
    t.Locked = true;
    Select(t);
    EXPECT_FALSE(Find("TextPositionFields")->isEnabled());
    EXPECT_FALSE(Find("TextValueBox")->isEnabledTo(view.get()));
    EXPECT_TRUE(Find("TextLockBox")->isEnabledTo(view.get()));
    EXPECT_FALSE(Find("TextSizeFields")->isEnabled());
}

TEST_F(PropertiesViewRows, TheDecimalBoxTakesEmptyValuesAndMoreDecimalsThanItShows)
{
    auto& r = Add<Core::RectangleObject>();
    r.X = 12000;
    Select(r);
    auto* x = Find<OptionalDecimalBox>("XBox");
    EXPECT_EQ(x->text(), QStringLiteral("12"));
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("2.125"));
    EXPECT_EQ(r.X, 2125);  // the box shows two decimals, the edit keeps three
    x->selectAll();
    QTest::keyClick(x, Qt::Key_Backspace);
    EXPECT_FALSE(x->CurrentValue().has_value());
    EXPECT_EQ(r.X, 2125);
    QTest::keyClicks(x, QStringLiteral("20000"));
    EXPECT_EQ(x->CurrentValue(), Core::Decimal(10000));
    EXPECT_EQ(r.X, 10000000);
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("-5000"));
    emit x->editingFinished();
    EXPECT_EQ(r.X, -1000000);

    auto& b = Add<Core::BarcodeObject>();
    Select(b);
    auto* module = Find("ModuleRow")->findChild<OptionalDecimalBox*>();
    module->selectAll();
    QTest::keyClicks(module, QStringLiteral("2.5"));
    // The box passed 2.5 on (the panel rounds it half to even); a whole-number box would have sent 3.
    EXPECT_EQ(b.XDimension, Core::UnitConverter::FromDots(2, 203));
}

TEST_F(PropertiesViewRows, SourceAndProblemLinesFollowTheBarcode)
{
    auto v = std::make_unique<Core::KeyboardInputVariable>();
    v->Name = QStringLiteral("Code");
    doc.Variables.emplace_back(std::move(v));
    auto& b = Add<Core::BarcodeObject>();
    b.Symbology = Symbology::Ean13;
    b.Source = Core::ValueSource::Fixed(QStringLiteral("750123456789"));
    Select(b);
    EXPECT_TRUE(Shown("BarcodeValueBox"));
    EXPECT_FALSE(Shown("BarcodeProblem"));
    auto* value = Find<QLineEdit>("BarcodeValueBox");
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("12"));
    EXPECT_TRUE(Shown("BarcodeProblem"));
    EXPECT_EQ(Find<QLabel>("BarcodeProblem")->text(), vm->Barcode().BarcodeProblem());

    auto* source = Find<QComboBox>("BarcodeSourceBox");
    ASSERT_EQ(source->count(), 2);
    source->setCurrentIndex(1);
    emit source->activated(1);
    EXPECT_EQ(b.Source.Kind, Core::ValueSourceKind::Variable);
    EXPECT_FALSE(Shown("BarcodeValueBox"));
    EXPECT_TRUE(Shown("BarcodeSample"));
    EXPECT_TRUE(Find<QLabel>("BarcodeSample")->text().startsWith(QStringLiteral("= ")));
}

// At the width of the main view's properties column, the image's choices show each of their
// entries whole ("Automatic threshold (logos)", not "Automatic thresho"), in both languages.
TEST_F(PropertiesViewRows, TheImagesChoicesShowTheirEntriesWhole)
{
    auto& image = Add<Core::ImageObject>();
    Select(image);
    view->resize(300, 760);
    for (const auto language : {UI::Localization::AppLanguage::English, UI::Localization::AppLanguage::Spanish}) {
        UI::Localization::Texts::Current().Use(language);
        QApplication::processEvents();
        for (const char* name : {"ImageResizeBox", "DitheringBox"}) {
            auto* box = Find<QComboBox>(name);
            ASSERT_NE(box, nullptr);
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = false;
            const int room =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
            for (int i = 0; i < box->count(); ++i)
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), room)
                    << name << ": " << box->itemText(i).toStdString();
        }
    }
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::English);
}

TEST_F(PropertiesViewRows, TheThresholdRowFollowsTheDitheringChoice)
{
    auto& image = Add<Core::ImageObject>();
    Select(image);
    auto* dithering = Find<QComboBox>("DitheringBox");
    dithering->setCurrentIndex(4);
    emit dithering->activated(4);
    EXPECT_EQ(image.Dithering, Core::DitheringMode::Threshold);
    EXPECT_TRUE(Shown("ThresholdRow"));
    dithering->setCurrentIndex(2);
    emit dithering->activated(2);
    EXPECT_FALSE(Shown("ThresholdRow"));
}

class PropertiesViewPickers : public PropertiesViewTest {
protected:
    void Settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(PropertiesViewPickers, TheSymbologyPickerOpensEmptyAndEnterPicksTheFirstSymbology)
{
    auto& b = Add<Core::BarcodeObject>();
    b.Source = Core::ValueSource::Fixed(QStringLiteral("ABC"));
    Select(b);
    vm->Barcode().SetSymbologySearch(QStringLiteral("qr"));
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("SymbologyPicker"));
    auto* search = Child<QLineEdit>(picker, QStringLiteral("SymbologySearchBox"));
    Child<QPushButton>(*view, QStringLiteral("SymbologyButton"))->click();
    Settle();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(Child<QListWidget>(picker, QStringLiteral("SymbologyList"))->count(), 44);
    EXPECT_EQ(QApplication::focusWidget(), search);

    QTest::keyClicks(search, QStringLiteral("nothing like it"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(b.Symbology, Symbology::Code128);

    search->clear();
    QTest::keyClicks(search, QStringLiteral("ean"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(b.Symbology, Symbology::Ean13);
    EXPECT_EQ(keys, std::vector<QString>{b.Id + QStringLiteral(":Symbology")});
}

// Inside a window smaller than the screen (the single view) the picker stays in the window: at
// the window's right edge it moves left.
TEST_F(PropertiesViewPickers, TheSymbologyPickerStaysInsideItsWindow)
{
    auto& b = Add<Core::BarcodeObject>();
    Select(b);
    QWidget host;
    const QRect work = view->screen()->availableGeometry();
    host.setGeometry(work.left() + 40, work.top() + 40, 640, 600);
    view->setParent(&host);
    view->setGeometry(640 - 240, 0, 240, 600);
    host.show();
    Settle();
    Child<QPushButton>(*view, QStringLiteral("SymbologyButton"))->click();
    Settle();
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("SymbologyPicker"));
    ASSERT_TRUE(picker->isVisible());
    const QRect placed = picker->geometry();
    EXPECT_TRUE(host.geometry().contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " in " << host.x()
        << "," << host.y() << " " << host.width() << "x" << host.height();
    picker->hide();
    view->hide();
    view->setParent(nullptr);
}

// The picker drops down inside the screen: next to the screen's right edge it moves left, at its
// bottom it opens above its button; its search box and rows are never cut by the edge.
TEST_F(PropertiesViewPickers, TheSymbologyPickerStaysOnTheScreen)
{
    auto& b = Add<Core::BarcodeObject>();
    Select(b);
    view->resize(320, 560);
    Settle();
    auto* button = Child<QPushButton>(*view, QStringLiteral("SymbologyButton"));
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("SymbologyPicker"));
    const QRect work = view->screen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint buttonAt;  // where the button's top left is brought on the screen
    };
    const Case cases[] = {
        {"at the right edge", QPoint(work.right() - 120, work.top() + 40)},
        {"at the bottom edge", QPoint(work.left() + 20, work.bottom() - button->height() - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->move(view->pos() + c.buttonAt - button->mapToGlobal(QPoint(0, 0)));
        Settle();
        button->click();
        Settle();
        ASSERT_TRUE(picker->isVisible());
        const QRect placed = picker->geometry();
        EXPECT_TRUE(work.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        const QRect own(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_FALSE(placed.intersects(own)) << "covers its button";
        for (const Look& look : EveryLook()) {
            const UseLook used(look);
            TarelBarcode::Testing::CheckedPicture(*picker, QStringLiteral("symbology-picker-on-screen") + look.Suffix);
        }
        picker->hide();
        Settle();
    }
}

TEST_F(PropertiesViewPickers, AHeaderRowPicksNothingAndTheListKeepsNoSelection)
{
    auto& b = Add<Core::BarcodeObject>();
    Select(b);
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("SymbologyPicker"));
    Child<QPushButton>(*view, QStringLiteral("SymbologyButton"))->click();
    Settle();
    QListWidget* list = Child<QListWidget>(picker, QStringLiteral("SymbologyList"));
    emit list->itemClicked(list->item(0));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(keys.empty());
    // "Code 39" sits under the first caption, after "Code 128".
    emit list->itemClicked(list->item(2));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(b.Symbology, Symbology::Code39);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(PropertiesViewPickers, TheDataPickerAsksForANewVariable)
{
    std::vector<UI::ViewModels::NewVariableKind> requested;
    UI::ViewModels::PropertiesPanelHandlers handlers;
    handlers.Changed = [this](const QString& key) {
        keys.push_back(key);
        vm->Refresh();
    };
    handlers.NewVariableRequested = [&](UI::ViewModels::NewVariableKind kind, Core::TextObject&) {
        requested.push_back(kind);
    };
    vm->SetHandlers(handlers);
    auto& t = Add<Core::TextObject>();
    Select(t);
    vm->Data().SetDataSearch(QStringLiteral("zzz"));
    Child<QPushButton>(*view, QStringLiteral("DataButton"))->click();
    Settle();
    auto* picker = Child<UI::Views::PickerPopup>(*view, QStringLiteral("DataPicker"));
    auto* search = Child<QLineEdit>(picker, QStringLiteral("DataSearchBox"));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), search);
    QTest::keyClicks(search, T("VarCounter"));
    QTest::keyClick(search, Qt::Key_Enter);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(requested, std::vector{UI::ViewModels::NewVariableKind::Counter});
}

TEST_F(PropertiesViewPickers, ASpecialCharacterReplacesTheSelectionAndTheCaretFollowsIt)
{
    const auto& characters = UI::ViewModels::PropertiesViewModel::SpecialCharacters();
    const auto gs = *std::find_if(characters.begin(), characters.end(), [](const auto& c) { return c.Code == 29; });
    struct Case {
        const char* name;
        QString value;
        int selectionStart, selectionEnd;
        QString shown;
        int caret;
    } cases[] = {
        {"the middle two replaced", QStringLiteral("ABCD"), 1, 3, QStringLiteral("A<GS>D"), 5},
        {"appended at the end", QStringLiteral("AB"), 2, 2, QStringLiteral("AB<GS>"), 6},
        {"into an empty value", QString(), 0, 0, QStringLiteral("<GS>"), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& t = Add<Core::TextObject>();
        t.Source = Core::ValueSource::Fixed(c.value);
        Select(t);
        QPlainTextEdit* box = Child<QPlainTextEdit>(*view, QStringLiteral("TextValueBox"));
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(c.selectionStart);
        cursor.setPosition(c.selectionEnd, QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
        // Through the menu, as the user picks it.
        QMenu* insert = Child<QMenu>(*view, QStringLiteral("SpecialCharMenu"))->actions().front()->menu();
        for (QAction* action : insert->actions())
            if (action->text() == gs.Text()) action->trigger();
        EXPECT_EQ(box->toPlainText(), c.shown);
        EXPECT_EQ(box->textCursor().position(), c.caret);
        EXPECT_EQ(t.Source.FixedValue, UI::ViewModels::PropertiesViewModel::FromDisplay(c.shown));
    }
    // The menu offers the 29 characters under one item.
    QMenu* menu = Child<QMenu>(*view, QStringLiteral("SpecialCharMenu"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->menu()->actions().size(), 29);
}

TEST_F(PropertiesViewPickers, FocusFirstFieldSelectsTheNameOrTheValue)
{
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto& r = Add<Core::RectangleObject>();
    Select(r);
    view->FocusFirstField();
    EXPECT_TRUE(Child<QLineEdit>(*view, QStringLiteral("NameBox"))->hasFocus());
    EXPECT_EQ(Child<QLineEdit>(*view, QStringLiteral("NameBox"))->selectedText(), r.Name);

    auto& t = Add<Core::TextObject>();
    t.Source = Core::ValueSource::Fixed(QStringLiteral("Hello"));
    Select(t);
    Child<QTabWidget>(*view, QStringLiteral("TextTabs"))->setCurrentIndex(0);
    view->FocusFirstField();
    EXPECT_TRUE(Child<QPlainTextEdit>(*view, QStringLiteral("TextValueBox"))->hasFocus());
    EXPECT_EQ(Child<QPlainTextEdit>(*view, QStringLiteral("TextValueBox"))->textCursor().selectedText(),
              QStringLiteral("Hello"));
}

}  // namespace
