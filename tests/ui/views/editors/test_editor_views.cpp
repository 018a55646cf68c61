#include "ViewsApp.h"
#include "support/Widgets.h"
#include "ui/controls/OptionalDecimalBox.h"
#include "ui/localization/Texts.h"
#include "ui/views/common/FormRows.h"
#include "ui/views/editors/RfidView.h"
#include "ui/views/editors/VariableView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using TarelBarcode::UI::Controls::OptionalDecimalBox;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::RfidViewModel;
using TarelBarcode::UI::ViewModels::VariableEditorViewModel;
using TarelBarcode::UI::Views::RfidView;
using TarelBarcode::UI::Views::RfidWindow;
using TarelBarcode::UI::Views::VariableView;
using TarelBarcode::UI::Views::VariableWindow;

namespace {

// The whole number a box holds, as its view model reads it.
std::optional<double> Whole(const OptionalDecimalBox& box)
{
    const auto whole = box.CurrentValue() ? box.CurrentValue()->ToInt64() : std::nullopt;
    return whole ? std::optional<double>(static_cast<double>(*whole)) : std::nullopt;
}

class EditorViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        Texts::Current().Use(AppLanguage::Spanish);
    }
};

// A label with one variable of every kind; the kind's index in the view's section list.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<Variable>()> make;
    int section;  // database, formula, RFID, keyboard, date, time, counter
};

const Kind Kinds[] = {
    {"database", [] { return std::make_unique<DatabaseFieldVariable>(); }, 0},
    {"formula", [] { return std::make_unique<FormulaVariable>(); }, 1},
    {"rfid", [] { return std::make_unique<RfidVariable>(); }, 2},
    {"keyboard", [] { return std::make_unique<KeyboardInputVariable>(); }, 3},
    {"date", [] { return std::make_unique<CurrentDateVariable>(); }, 4},
    {"time", [] { return std::make_unique<CurrentTimeVariable>(); }, 5},
    {"counter", [] { return std::make_unique<CounterVariable>(); }, 6},
};

LabelDocument Sample()
{
    LabelDocument document;
    auto lote = std::make_unique<KeyboardInputVariable>();
    lote->Name = QStringLiteral("Lote");
    lote->InitialValue = QStringLiteral("L-204");
    document.Variables.emplace_back(std::move(lote));
    auto calc = std::make_unique<FormulaVariable>();
    calc->Name = QStringLiteral("Codigo");
    calc->Expression = QStringLiteral("LOOKUP([Lote], \"Labs\", \"?\")");
    document.Variables.emplace_back(std::move(calc));
    document.LookupTables.push_back({QStringLiteral("Labs"),
                                     {{QStringLiteral("L-204"), QStringLiteral("Laboratorio Uno")},
                                      {QStringLiteral("L-305"), QStringLiteral("Laboratorio Dos")}}});
    return document;
}

template <class W>
W* Find(const QWidget& view, const char* name)
{
    return Testing::Child<W>(view, QString::fromLatin1(name));
}

// The variable view's kind sections and the RFID view's panels, in screen order.
const char* const KindSections[] = {"DatabaseSection", "FormulaSection", "RfidSection",   "KeyboardSection",
                                    "DateSection",     "TimeSection",    "CounterSection"};
const char* const RfidPanels[] = {"LabelPanel", "ContentPanel", "SecurityPanel", "SettingsPanel"};

void SaveShot(QWidget& window, const QString& name)
{
    SavePicture(window, name);
}

}  // namespace

TEST_F(EditorViewsTest, EachKindShowsExactlyItsOwnSection)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Variable> variable = kind.make();
        variable->Name = QStringLiteral("V");
        VariableEditorViewModel model(LabelDocument(), *variable, true);
        VariableView view(model);
        view.resize(560, 700);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(Find<QWidget>(view, KindSections[i])->isVisibleTo(&view), i == kind.section) << i;
    }
}

TEST_F(EditorViewsTest, PickedTokensReplaceTheSelectionWhicheverWayItWasMade)
{
    const LabelDocument document = Sample();
    VariableEditorViewModel model(document, *document.Variables[1], false);
    VariableWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    VariableView& view = window.View();
    window.activateWindow();
    auto* expression = Find<QPlainTextEdit>(view, "ExpressionBox");
    auto* references = Find<QComboBox>(view, "ReferencePicker");
    auto* functions = Find<QComboBox>(view, "FunctionPicker");
    auto* status = Find<QLabel>(view, "VarStatus");
    auto* sample = Find<QLabel>(view, "VarSampleText");

    expression->setPlainText(QStringLiteral("abcdef"));
    QTextCursor cursor = expression->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(1, QTextCursor::KeepAnchor);  // selected backwards, from 4 to 1
    expression->setTextCursor(cursor);
    ASSERT_EQ(references->count(), 1);  // the edited variable is not offered
    references->setCurrentIndex(0);
    EXPECT_EQ(model.Expression(), QStringLiteral("a[Lote]ef"));
    EXPECT_EQ(expression->textCursor().position(), 7);
    EXPECT_FALSE(expression->textCursor().hasSelection());
    EXPECT_EQ(references->currentIndex(), -1);
    EXPECT_TRUE(expression->hasFocus());

    references->setCurrentIndex(0);  // the same entry again
    EXPECT_EQ(model.Expression(), QStringLiteral("a[Lote][Lote]ef"));

    expression->clear();
    functions->setCurrentIndex(functions->findText(QStringLiteral("TODAY()")));
    EXPECT_EQ(model.Expression(), QStringLiteral("TODAY()"));
    functions->setCurrentIndex(1);
    EXPECT_EQ(model.Expression(), QStringLiteral("TODAY()LEFT("));
    EXPECT_EQ(expression->textCursor().position(), 12);
    EXPECT_TRUE(status->isVisibleTo(&view));
    EXPECT_FALSE(status->text().isEmpty());
    expression->setPlainText(QStringLiteral("1 + 1"));
    EXPECT_FALSE(status->isVisibleTo(&view));
    EXPECT_EQ(sample->toolTip(), QStringLiteral("2"));
}

TEST_F(EditorViewsTest, TheTableEditorFollowsTheSelectedTable)
{
    const LabelDocument document = Sample();
    VariableEditorViewModel model(document, *document.Variables[1], false);
    VariableView view(model);
    auto* editor = Find<QWidget>(view, "TableEditor");
    auto* name = Find<QLineEdit>(view, "TableName");
    auto* rows = Find<QPlainTextEdit>(view, "TableRows");
    auto* remove = Find<QPushButton>(view, "DeleteTableButton");
    auto* list = Find<QComboBox>(view, "TableList");
    EXPECT_TRUE(editor->isVisibleTo(&view));
    EXPECT_EQ(name->text(), QStringLiteral("Labs"));
    EXPECT_EQ(rows->toPlainText(), QStringLiteral("L-204 = Laboratorio Uno\nL-305 = Laboratorio Dos"));
    rows->setPlainText(QStringLiteral("L-204 = Otro"));
    EXPECT_EQ(model.Tables()[0]->RowsText(), QStringLiteral("L-204 = Otro"));
    EXPECT_EQ(Find<QLabel>(view, "VarSampleText")->toolTip(), QStringLiteral("Otro"));

    remove->click();
    EXPECT_FALSE(editor->isVisibleTo(&view));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(list->currentIndex(), -1);
    model.NewTable();
    EXPECT_TRUE(editor->isVisibleTo(&view));
    EXPECT_EQ(list->currentText(), QStringLiteral("Tabla1"));
    QTest::keyClicks(name, QStringLiteral("X"));
    EXPECT_EQ(model.Tables()[0]->Name(), QStringLiteral("Tabla1X"));
    EXPECT_EQ(list->itemText(0), QStringLiteral("Tabla1X"));
}

TEST_F(EditorViewsTest, NumericFieldsStayInsideTheirBoundsAndMayBeEmptied)
{
    KeyboardInputVariable keyboard;
    keyboard.Name = QStringLiteral("K");
    VariableEditorViewModel model(LabelDocument(), keyboard, true);
    VariableView view(model);
    auto* maxLength = view.findChild<OptionalDecimalBox*>(QStringLiteral("VarMaxLength"));
    ASSERT_NE(maxLength, nullptr);
    EXPECT_FALSE(maxLength->isEnabled());
    model.SetLimitLength(true);
    EXPECT_TRUE(maxLength->isEnabled());
    maxLength->selectAll();
    QTest::keyClicks(maxLength, QStringLiteral("5000"));
    EXPECT_EQ(model.MaxLength(), 4000);
    EXPECT_EQ(maxLength->text(), QStringLiteral("4000"));
    maxLength->selectAll();
    QTest::keyClick(maxLength, Qt::Key_Delete);
    EXPECT_EQ(model.MaxLength(), std::nullopt);

    struct Case {
        int64_t minimum, maximum;
        bool spin;
        QString typed;
        std::optional<double> value;
    };
    const Case cases[] = {
        {-36500, 36500, false, QStringLiteral("-40000"), -36500},
        {1, 18, true, QStringLiteral("25"), 18},
        {0, 255, true, QStringLiteral("-3"), 3},  // a minus sign is refused where nothing is negative
        {1, 10, true, QStringLiteral("x7"), 7},
    };
    for (const Case& c : cases) {
        std::unique_ptr<OptionalDecimalBox> box(UI::Views::Form::WholeBox(c.minimum, c.maximum, c.spin));
        QTest::keyClicks(box.get(), c.typed);
        EXPECT_EQ(Whole(*box), c.value) << c.typed.toStdString();
        EXPECT_EQ(box->buttonSymbols() == QAbstractSpinBox::NoButtons, !c.spin);
    }
    std::unique_ptr<OptionalDecimalBox> stepped(UI::Views::Form::WholeBox(1, 10));
    stepped->SetValue(Decimal(10));
    stepped->stepBy(1);
    EXPECT_EQ(Whole(*stepped), 10);

    CurrentDateVariable date;
    date.Name = QStringLiteral("D");
    VariableEditorViewModel dateModel(LabelDocument(), date, true);
    VariableView dateView(dateModel);
    auto* days = dateView.findChild<OptionalDecimalBox*>(QStringLiteral("VarOffsetVarDays"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(days->Maximum(), Decimal(36500));
    QTest::keyClicks(days, QStringLiteral("2"));
    EXPECT_EQ(dateModel.OffsetDays(), 2);
}

TEST_F(EditorViewsTest, TheVariableWindowHasAFixedWidthAndEscapeCancels)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<Variable> variable = kind.make();
        variable->Name = QStringLiteral("V");
        VariableEditorViewModel model(Sample(), *variable, true);
        VariableWindow window(model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.width(), VariableWindow::Width);
        EXPECT_LE(window.height(), VariableWindow::MaxHeight);
        EXPECT_EQ(window.minimumWidth(), window.maximumWidth());
        QSignalSpy closed(&model, &VariableEditorViewModel::CloseRequested);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_FALSE(model.Accepted());
    }

    KeyboardInputVariable keyboard;
    keyboard.Name = QStringLiteral("K");
    VariableEditorViewModel model(LabelDocument(), keyboard, true);
    VariableWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* name = window.findChild<QLineEdit*>(QStringLiteral("VarName"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral(" x"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(model.Accepted());
    EXPECT_EQ(Find<QLabel>(window, "VarError")->text(), Texts::Current()["VarNameInvalid"]);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(model.Accepted());
}

// The counter's section stays inside the window in both languages: no field reaches past the
// right edge and the body never needs to scroll sideways.
TEST_F(EditorViewsTest, TheCounterEditorFitsTheWindow)
{
    for (const auto language : {AppLanguage::English, AppLanguage::Spanish}) {
        Texts::Current().Use(language);
        SCOPED_TRACE(language == AppLanguage::English ? "English" : "Spanish");
        CounterVariable counter;
        counter.Name = QStringLiteral("Serie");
        counter.Minimum = 1;
        counter.Maximum = 999999;
        VariableEditorViewModel model(Sample(), counter, true);
        VariableWindow window(model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(20);
        auto* body = Find<QScrollArea>(window, "VariableBody");
        ASSERT_NE(body->widget(), nullptr);
        EXPECT_LE(body->widget()->width(), body->viewport()->width());
        for (QWidget* w : Find<QWidget>(window, "CounterSection")->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&window) || w->isWindow()) continue;
            const QRect r(w->mapTo(body->viewport(), QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), body->viewport()->rect().right())
                << w->metaObject()->className() << " " << w->objectName().toStdString();
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << label->text().toStdString();
            }
        }
        // The global name's hint shows whole while the box is empty.
        auto* global = Find<QLineEdit>(window, "VarGlobalName");
        ASSERT_NE(global, nullptr);
        QStyleOptionFrame frame;
        frame.initFrom(global);
        frame.lineWidth = global->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, global);
        const int room = global->style()->subElementRect(QStyle::SE_LineEditContents, &frame, global).width() - 4;
        EXPECT_EQ(global->placeholderText(), Texts::Current()["VarGlobalNameHint"]);
        EXPECT_LE(global->fontMetrics().horizontalAdvance(global->placeholderText()), room);
        SaveShot(window, QStringLiteral("variable-editor-counter-") + (language == AppLanguage::English ? "en" : "es"));
    }
    Texts::Current().Use(AppLanguage::Spanish);
}

TEST_F(EditorViewsTest, TheRfidViewShowsOneSectionAndDisablesWhatIsOff)
{
    LabelDocument document;
    RfidViewModel model(document, QStringLiteral("Bodega"), false);
    RfidView view(model);
    view.resize(1000, 600);
    const auto shown = [&](int panel) {
        for (int i = 0; i < 4; ++i)
            if (Find<QWidget>(view, RfidPanels[i])->isVisibleTo(&view) != (i == panel)) return false;
        return true;
    };
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(Find<QComboBox>(view, "TagTypeList")->isEnabled());
    Find<QListWidget>(view, "SectionList")->setCurrentRow(2);
    EXPECT_EQ(model.SectionIndex(), 2);
    EXPECT_TRUE(shown(2));
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Find<QWidget>(view, RfidPanels[i])->isEnabled()) << i;

    Find<QCheckBox>(view, "EnableBox")->setChecked(true);
    EXPECT_TRUE(model.Enabled());
    EXPECT_TRUE(Find<QComboBox>(view, "TagTypeList")->isEnabled());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(Find<QWidget>(view, RfidPanels[i])->isEnabled()) << i;
    model.SetUserEnabled(true);
    model.SetEpcEnabled(false);
    EXPECT_FALSE(Find<QWidget>(view, "EpcBlock")->isEnabled());
    EXPECT_TRUE(Find<QWidget>(view, "UserBlock")->isEnabled());
    model.SetUserEnabled(false);
    EXPECT_TRUE(Find<QWidget>(view, "ProblemsBox")->isVisibleTo(&view));
    model.SetEpcEnabled(true);
    EXPECT_FALSE(Find<QWidget>(view, "ProblemsBox")->isVisibleTo(&view));
    EXPECT_TRUE(Find<QLabel>(view, "RfidEpcUri")->isVisibleTo(&view));
    model.SetEpcFormatIndex(2);
    EXPECT_FALSE(Find<QLabel>(view, "RfidEpcUri")->isVisibleTo(&view));
    Find<QListWidget>(view, "SectionList")->setCurrentRow(1);
    EXPECT_TRUE(shown(1));
}

TEST_F(EditorViewsTest, PasswordsAreMaskedUntilRevealedAndTakeEightCharacters)
{
    LabelDocument document;
    document.Rfid.Enabled = true;
    RfidViewModel model(document, std::nullopt, std::nullopt);
    RfidView view(model);
    for (const char* name : {"AccessCodeBox", "KillCodeBox", "CurrentCodeBox"}) {
        auto* box = Find<QLineEdit>(view, name);
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(box->placeholderText(), QStringLiteral("00000000"));
    }
    auto* access = Find<QLineEdit>(view, "AccessCodeBox");
    QTest::keyClicks(access, QStringLiteral("12345678X"));
    EXPECT_EQ(model.AccessCode(), QStringLiteral("12345678"));
    auto* reveal = access->findChild<QAction*>(QStringLiteral("RevealPassword"));
    ASSERT_NE(reveal, nullptr);
    reveal->trigger();
    EXPECT_EQ(access->echoMode(), QLineEdit::Normal);
    reveal->trigger();
    EXPECT_EQ(access->echoMode(), QLineEdit::Password);
}

TEST_F(EditorViewsTest, TheRfidWindowOpensAtItsSizeAndEscapeCancels)
{
    RfidViewModel model(LabelDocument(), std::nullopt, std::nullopt);
    RfidWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(1000, 640));
    EXPECT_EQ(window.minimumSize(), QSize(860, 500));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tag RFID"));
    QSignalSpy closed(&model, &RfidViewModel::CloseRequested);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(model.Accepted());
}

// Pictures for a person to look at, one a kind and one a section; they run under a real X server.
TEST_F(EditorViewsTest, ScreenshotsOfTheEditors)
{
    if (qgetenv("TAREL_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "pictures are taken under Xvfb only";
    LabelDocument document = Sample();
    document.Rfid.Epc.Source = ValueSource::Variable(QStringLiteral("Lote"));
    for (const Kind& kind : Kinds) {
        std::unique_ptr<Variable> variable = kind.make();
        variable->Name = QStringLiteral("Nuevo");
        if (auto* f = VariableAs<FormulaVariable>(variable.get()))
            f->Expression = QStringLiteral("LOOKUP([Lote], \"Labs\", \"sin laboratorio\")");
        if (auto* d = VariableAs<DatabaseFieldVariable>(variable.get())) {
            d->FieldName = QStringLiteral("PRECIO");
            d->SampleValue = QStringLiteral("12.50");
        }
        if (auto* r = VariableAs<RfidVariable>(variable.get())) r->Content = RfidValue::TidRead;
        VariableEditorViewModel model(document, *variable, true);
        VariableWindow window(model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        SaveShot(window, QStringLiteral("variable-editor-") + QString::fromLatin1(kind.name));
    }
    document.Rfid.Enabled = true;
    document.Rfid.Security.AccessCode = ValueSource::Fixed(QStringLiteral("1234ABCD"));
    RfidViewModel model(document, QStringLiteral("Bodega"), true);
    RfidWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const char* const sections[] = {"label", "content", "security", "settings"};
    for (int i = 0; i < 4; ++i) {
        model.SetSectionIndex(i);
        if (i == 3) model.SetAutoPosition(false);
        QTest::qWait(50);
        SaveShot(window, QStringLiteral("rfid-editor-") + QString::fromLatin1(sections[i]));
    }
    model.SetSectionIndex(1);
    model.EpcSource()->SetIndex(0);
    model.EpcSource()->SetFixed(QStringLiteral("07501234567890"));
    QTest::qWait(50);
    SaveShot(window, QStringLiteral("rfid-editor-problems"));
}
