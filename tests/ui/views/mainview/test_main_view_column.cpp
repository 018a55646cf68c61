#include "MainViewFixture.h"

#include "core/model/Variables.h"
#include "support/ScriptedDialogs.h"
#include "ui/styles/StyleSheet.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

using TarelBarcode::Core::NewObjectKind;
using TarelBarcode::Testing::ScriptedDialogs;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::Styles::HasStyleClass;

class MainViewColumn : public MainViewFixture {};

// Each tool shows its own caption and picks its own kind; only the chosen one is marked, and
// leaving placing mode marks none.
TEST_F(MainViewColumn, EachToolPicksItsKindAndOnlyTheActiveOneIsMarked)
{
    struct Case {
        const char* button;
        const char* captionKey;
        NewObjectKind kind;
    };
    const Case cases[] = {
        {"ToolText", "ToolText", NewObjectKind::Text},
        {"ToolBarcode", "ToolBarcode", NewObjectKind::Barcode},
        {"ToolImage", "ToolImage", NewObjectKind::Image},
        {"ToolRectangle", "ToolRectangle", NewObjectKind::Rectangle},
        {"ToolLine", "ToolLine", NewObjectKind::Line},
        {"ToolEllipse", "ToolEllipse", NewObjectKind::Ellipse},
        {"ToolInverse", "ToolInverse", NewObjectKind::Inverse},
    };
    Show();
    auto marked = [&] {
        QStringList names;
        for (const Case& c : cases)
            if (HasStyleClass(Find<QToolButton>(QString::fromLatin1(c.button)), QStringLiteral("active")))
                names << QString::fromLatin1(c.button);
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = Find<QToolButton>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().replace(QLatin1Char('\n'), QLatin1Char(' ')),
                  Texts::Current()[QString::fromLatin1(c.captionKey)]);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(vm().Editing().ActiveTool().has_value());
        EXPECT_EQ(*vm().Editing().ActiveTool(), c.kind);
        EXPECT_EQ(marked(), QStringList{QString::fromLatin1(c.button)});
    }
    EXPECT_TRUE(vm().Editing().CancelTool());
    EXPECT_TRUE(marked().isEmpty());
    // A second click on the chosen tool leaves placing mode too.
    auto* text = Find<QToolButton>(QStringLiteral("ToolText"));
    QTest::mouseClick(text, Qt::LeftButton);
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_FALSE(vm().Editing().ActiveTool().has_value());
    EXPECT_TRUE(marked().isEmpty());
}

// Each new-variable button opens the variable editor on a new variable of its own kind, shows its
// own tip, and the database field without a data source starts the data wizard instead.
TEST_F(MainViewColumn, EachVariableKindOpensTheEditorOnANewVariableOfThatKind)
{
    struct Case {
        const char* button;
        const char* captionKey;
        const char* tipKey;
        const char* expectedCall;  // what the dialogs are asked
        std::function<bool(const TarelBarcode::Core::Variable*)> isKind;
    };
    using namespace TarelBarcode::Core;
    const Case cases[] = {
        {"VarKeyboard", "VarKeyboard", "VarAddTip", "EditVariable",
         [](const Variable* v) { return dynamic_cast<const KeyboardInputVariable*>(v) != nullptr; }},
        {"VarDate", "VarDate", "VarAddTip", "EditVariable",
         [](const Variable* v) { return dynamic_cast<const CurrentDateVariable*>(v) != nullptr; }},
        {"VarTime", "VarTime", "VarAddTip", "EditVariable",
         [](const Variable* v) { return dynamic_cast<const CurrentTimeVariable*>(v) != nullptr; }},
        {"VarCounter", "VarCounter", "VarAddTip", "EditVariable",
         [](const Variable* v) { return dynamic_cast<const CounterVariable*>(v) != nullptr; }},
        {"VarFormula", "VarFormula", "VarFormulaTip", "EditVariable",
         [](const Variable* v) { return dynamic_cast<const FormulaVariable*>(v) != nullptr; }},
        {"VarRfid", "VarRfid", "VarRfidTip", "EditVariable",
         [](const Variable* v) { return dynamic_cast<const RfidVariable*>(v) != nullptr; }},
        {"VarDatabase", "VarDatabase", "VarDatabaseTip", "DataWizard", nullptr},
    };
    ScriptedDialogs dialogs;
    vm().SetDialogs(&dialogs);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = Find<QToolButton>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), Texts::Current()[QString::fromLatin1(c.captionKey)]);
        EXPECT_EQ(button->toolTip(), Texts::Current()[QString::fromLatin1(c.tipKey)]);
        dialogs.lastVariable = {};
        dialogs.Then(QString::fromLatin1(c.expectedCall));  // cancelled
        QTest::mouseClick(button, Qt::LeftButton);
        Pump();
        EXPECT_TRUE(dialogs.Done());
        ASSERT_FALSE(dialogs.calls.empty());
        EXPECT_EQ(dialogs.calls.back().Kind, QString::fromLatin1(c.expectedCall));
        if (c.isKind) {
            ASSERT_TRUE(dialogs.lastVariable);
            EXPECT_TRUE(c.isKind(dialogs.lastVariable.get()));
            EXPECT_EQ(dialogs.calls.back().Arguments.value(1), QStringLiteral("new"));
        }
    }
    // Nothing was accepted: the label still has no variables.
    EXPECT_FALSE(vm().VariablesPanel().HasVariables());
    vm().SetDialogs(nullptr);
}

// The hint stands in for the list until the label has a variable; a row then shows it and a
// double click on the row edits that variable.
TEST_F(MainViewColumn, TheHintGivesWayToARowThatEditsItsVariable)
{
    Show();
    auto* hint = Find<QLabel>(QStringLiteral("VarNone"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Click a type above to create a variable."));
    EXPECT_EQ(Find<QFrame>(QStringLiteral("VarRow:Lote")), nullptr);

    auto label = SampleLabel();
    auto lot = std::make_unique<TarelBarcode::Core::KeyboardInputVariable>();
    lot->Name = QStringLiteral("Lote");
    label.Variables.emplace_back(std::move(lot));
    vm().Controller().SetDocument(std::move(label));
    Pump();
    EXPECT_FALSE(hint->isVisible());
    auto* row = Find<QFrame>(QStringLiteral("VarRow:Lote"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());

    ScriptedDialogs dialogs;
    vm().SetDialogs(&dialogs);
    dialogs.Then(QStringLiteral("EditVariable"));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    Pump();
    EXPECT_TRUE(dialogs.Done());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].Arguments, (QStringList{QStringLiteral("Lote"), QStringLiteral("old")}));
    vm().SetDialogs(nullptr);
}

// A row's subtitle, the variable's kind and sample, follows a language switch like every text of
// the column.
TEST_F(MainViewColumn, TheRowsSubtitlesFollowALanguageSwitch)
{
    using TarelBarcode::UI::Localization::AppLanguage;
    auto label = SampleLabel();
    auto lot = std::make_unique<TarelBarcode::Core::KeyboardInputVariable>();
    lot->Name = QStringLiteral("Lote");
    label.Variables.emplace_back(std::move(lot));
    vm().Controller().SetDocument(std::move(label));
    Show();
    auto subtitle = [&] {
        Pump();
        // The rows of a refill replace the old ones, which go later.
        const auto rows = view->findChildren<QFrame*>(QStringLiteral("VarRow:Lote"));
        auto* details = rows.isEmpty() ? nullptr : rows.last()->findChild<QLabel*>(QStringLiteral("VarRowDetails"));
        return details ? details->toolTip() : QStringLiteral("<no row>");
    };
    for (const AppLanguage language : {AppLanguage::Spanish, AppLanguage::English}) {
        Texts::Current().Use(language);
        EXPECT_EQ(subtitle(),
                  Texts::Get(QStringLiteral("VarKeyboard"), language) + QString::fromUtf8(" \u00B7 \u2014"));
    }
}

// With a counter, a name of 20 letters and four variables in all: the tools keep their captions
// whole, every row keeps its three buttons in view and its full height, and the long name is cut
// with "…"; at both sizes, in both languages and three skins.
TEST_F(MainViewColumn, TheColumnFitsLongNamesAndManyVariables)
{
    using namespace TarelBarcode::Core;
    auto label = SampleLabel();
    auto add = [&label](std::unique_ptr<Variable> variable, const char* name) {
        variable->Name = QLatin1String(name);
        label.Variables.emplace_back(std::move(variable));
    };
    add(std::make_unique<CounterVariable>(), "Serie");
    add(std::make_unique<KeyboardInputVariable>(), "NumeroDeLoteDelDiaX");
    add(std::make_unique<CurrentDateVariable>(), "Hoy");
    add(std::make_unique<CurrentTimeVariable>(), "Hora");
    vm().Controller().SetDocument(std::move(label));
    for (const QSize size : {QSize(1280, 760), SmallWindow})
        for (const Look& look : EveryLook()) {
            const UseLook used(look);
            Show(size);
            Pump();
            const QString name = QStringLiteral("left-column-variables")
                + (size == SmallWindow ? QStringLiteral("-1100") : QString()) + look.Suffix;
            SCOPED_TRACE(name.toStdString());
            auto* column = Find<QFrame>(QStringLiteral("LeftColumn"));
            ASSERT_NE(column, nullptr);
            auto* scroll = column->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            const QRect visible = scroll->viewport()->rect();
            auto inView = [&](QWidget* w) {
                const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
                return r.left() >= visible.left() && r.right() <= visible.right();
            };
            for (const char* tool :
                 {"ToolText", "ToolBarcode", "ToolImage", "ToolRectangle", "ToolLine", "ToolEllipse", "ToolInverse"}) {
                SCOPED_TRACE(tool);
                auto* button = Find<QToolButton>(QLatin1String(tool));
                ASSERT_NE(button, nullptr);
                EXPECT_TRUE(inView(button));
                for (const QString& line : button->text().split(QLatin1Char('\n')))
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(line), button->width() - 4) << line.toStdString();
            }
            for (const char* name : {"Serie", "NumeroDeLoteDelDiaX", "Hoy", "Hora"}) {
                SCOPED_TRACE(name);
                auto* row = Find<QFrame>(QStringLiteral("VarRow:") + QLatin1String(name));
                ASSERT_NE(row, nullptr);
                EXPECT_GE(row->height(), row->sizeHint().height()) << "not squashed";
                for (const char* action : {"VarInsert", "VarEdit", "CmdDelete"}) {
                    auto* button = row->findChild<QToolButton*>(QLatin1String(action));
                    ASSERT_NE(button, nullptr);
                    EXPECT_TRUE(inView(button)) << action;
                    EXPECT_LE(button->geometry().right(), row->rect().right()) << action;
                }
                auto* title = row->findChild<QLabel*>(QStringLiteral("VarRowName"));
                ASSERT_NE(title, nullptr);
                EXPECT_EQ(title->toolTip(), QLatin1String(name));
                if (qstrlen(name) > 16)
                    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
                else
                    EXPECT_EQ(title->text(), QLatin1String(name));
            }
            // The variables sit below the fold.
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            Pump();
            TarelBarcode::Testing::CheckedPicture(*column, name);
            scroll->verticalScrollBar()->setValue(0);
        }
}

// With enough variables for the column to scroll, every tool keeps the height its caption needs:
// "Código de barras" keeps its second line and clear of the icon; at both sizes, in both languages
// and three skins.
TEST_F(MainViewColumn, TheToolCaptionsKeepBothLinesWhenTheColumnScrolls)
{
    using namespace TarelBarcode::Core;
    auto label = SampleLabel();
    for (int i = 1; i <= 8; ++i) {
        auto variable = std::make_unique<KeyboardInputVariable>();
        variable->Name = QStringLiteral("Entrada%1").arg(i);
        label.Variables.emplace_back(std::move(variable));
    }
    vm().Controller().SetDocument(std::move(label));
    for (const QSize size : {QSize(1280, 760), SmallWindow})
        for (const Look& look : EveryLook()) {
            const UseLook used(look);
            Show(size);
            const QString name = QStringLiteral("left-column-tools")
                + (size == SmallWindow ? QStringLiteral("-1100") : QString()) + look.Suffix;
            SCOPED_TRACE(name.toStdString());
            auto* column = Find<QFrame>(QStringLiteral("LeftColumn"));
            ASSERT_NE(column, nullptr);
            auto* scroll = column->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the column does not scroll";
            for (const char* tool :
                 {"ToolText", "ToolBarcode", "ToolImage", "ToolRectangle", "ToolLine", "ToolEllipse", "ToolInverse"}) {
                auto* button = Find<QToolButton>(QLatin1String(tool));
                ASSERT_NE(button, nullptr);
                EXPECT_GE(button->height(), button->sizeHint().height()) << tool << " is squashed";
            }
            TarelBarcode::Testing::CheckedPicture(*column, name);
        }
}

}  // namespace
