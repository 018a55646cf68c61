#include "ViewsApp.h"

#include "ui/localization/Texts.h"
#include "ui/styles/ButtonIcon.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/common/MessageWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using namespace TarelBarcode::UI::Views;
using TarelBarcode::UI::Controls::ButtonIcon;
using TarelBarcode::UI::Localization::Texts;

namespace {

MessageWindow* OpenBox(QWidget& owner)
{
    MessageWindow* box = nullptr;
    for (int i = 0; i < 50 && !box; ++i) {
        QApplication::processEvents();
        box = owner.findChild<MessageWindow*>();
    }
    return box;
}

class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        owner.resize(600, 400);
        owner.show();
    }

    // Opens a box with the buttons, does something to it and gives the index that came back.
    int Answer(const QStringList& buttons, const std::function<void(MessageWindow&)>& act)
    {
        Outcome<int> outcome;
        Watch(MessageWindow::ShowAsync(&owner, QStringLiteral("TAREL Dorivur"), QStringLiteral("¿Seguro?"), buttons),
              outcome);
        MessageWindow* box = OpenBox(owner);
        EXPECT_NE(box, nullptr);
        if (!box) return -99;
        act(*box);
        for (int i = 0; i < 50 && !outcome.Ready(); ++i) QApplication::processEvents();
        EXPECT_TRUE(outcome.Ready());
        return outcome.Value.value_or(-99);
    }

    QApplication& app = ViewsApp();  // before the widgets
    QWidget owner;
};

TEST_F(MessageWindowTest, EnterTakesTheFirstButtonEscapeTheLastClosingGivesMinusOne)
{
    const QStringList three{QStringLiteral("Guardar"), QStringLiteral("No guardar"), QStringLiteral("Cancelar")};
    const QStringList two{QStringLiteral("Sí"), QStringLiteral("No")};
    const QStringList one{QStringLiteral("Cerrar")};
    auto key = [](Qt::Key k) { return [k](MessageWindow& box) { QTest::keyClick(&box, k); }; };
    struct Case {
        const char* name;
        QStringList buttons;
        std::function<void(MessageWindow&)> act;
        int expected;
    };
    const Case cases[] = {
        {"three, Enter", three, key(Qt::Key_Return), 0},
        {"three, Escape", three, key(Qt::Key_Escape), 2},
        {"three, closed", three, [](MessageWindow& box) { box.close(); }, -1},
        // The button the ring is on takes Enter itself.
        {"three, Enter with the focus on the second", three,
         [](MessageWindow& box) {
             box.Buttons()[1]->setFocus();
             QTest::keyClick(&box, Qt::Key_Return);
         },
         1},
        {"three, second clicked", three, [](MessageWindow& box) { box.Buttons()[1]->click(); }, 1},
        {"two, Escape", two, key(Qt::Key_Escape), 1},
        {"one, Enter", one, key(Qt::Key_Enter), 0},
        {"one, Escape", one, key(Qt::Key_Escape), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Answer(c.buttons, c.act), c.expected) << c.name;
}

TEST_F(MessageWindowTest, OnlyTheFirstButtonIsAccentedAndKnownCaptionsGetIcons)
{
    MessageWindow box(&owner);
    box.SetContent(QStringLiteral("t"), QStringLiteral("x"),
                   {QStringLiteral("Guardar"), QStringLiteral("Quizás"), QStringLiteral("Cancelar")});
    const auto buttons = box.Buttons();
    EXPECT_TRUE(TarelBarcode::UI::Styles::HasStyleClass(buttons[0], QStringLiteral("accent")));
    EXPECT_FALSE(TarelBarcode::UI::Styles::HasStyleClass(buttons[1], QStringLiteral("accent")));
    EXPECT_FALSE(ButtonIcon::Source(buttons[0]).isNull());
    EXPECT_TRUE(ButtonIcon::Source(buttons[1]).isNull());
    EXPECT_FALSE(ButtonIcon::Source(buttons[2]).isNull());
}

TEST_F(MessageWindowTest, ALongTextWrapsWithinTheWidthAndTheBoxGrows)
{
    MessageWindow shortBox(&owner), longBox(&owner);
    shortBox.SetContent(QStringLiteral("t"), QStringLiteral("Corto."), {QStringLiteral("Cerrar")});
    longBox.SetContent(QStringLiteral("t"),
                       QString(40, QLatin1Char('x')).append(QStringLiteral(" palabra")).repeated(12),
                       {QStringLiteral("Cerrar")});
    shortBox.show();
    longBox.show();
    QApplication::processEvents();
    EXPECT_EQ(longBox.width(), MessageWindow::Width);
    EXPECT_GT(longBox.height(), shortBox.height() + 40);
}

class SaveQuestionTest : public ::testing::Test, public QuestionDialogs {
protected:
    void SetUp() override { ViewsApp(); }
    QCoro::Task<int> AskAsync(QString title, QString text, QStringList buttons) override
    {
        asked = {title, text};
        askedButtons = buttons;
        co_return answer;
    }
    QCoro::Task<> ShowScreenAsync(ScreenRequest) override { co_return; }
    QStringList asked, askedButtons;
    int answer = 0;
};

TEST_F(SaveQuestionTest, TheNameGoesInAsItIsAndEveryOtherIndexIsCancel)
{
    const struct {
        int index;
        SaveChoice choice;
    } mapping[] = {{0, SaveChoice::Save}, {1, SaveChoice::Discard}, {2, SaveChoice::Cancel}, {-1, SaveChoice::Cancel}};
    for (const auto& m : mapping) {
        answer = m.index;
        Outcome<SaveChoice> outcome;
        Watch(AskSaveChangesAsync(QStringLiteral("Lote {0} %1")), outcome);
        ASSERT_TRUE(outcome.Ready());
        EXPECT_EQ(*outcome.Value, m.choice) << m.index;
    }
    EXPECT_EQ(asked[0], "TAREL Dorivur");
    // A placeholder inside the name is not expanded: the text is filled in one pass.
    EXPECT_EQ(asked[1], Texts::Current().Format(QStringLiteral("FileSaveChanges"), QStringLiteral("Lote {0} %1")));
    EXPECT_TRUE(asked[1].contains(QStringLiteral("Lote {0} %1")));
    EXPECT_EQ(askedButtons,
              (QStringList{QStringLiteral("Guardar"), QStringLiteral("No guardar"), QStringLiteral("Cancelar")}));

    answer = -1;
    Outcome<bool> confirmed;
    Watch(ConfirmAsync(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("Sí"), QStringLiteral("No")),
          confirmed);
    EXPECT_EQ(confirmed.Value, false);
    Outcome<bool> shown;
    Watch(ShowMessageAsync(QStringLiteral("t"), QStringLiteral("x")), shown);
    EXPECT_EQ(askedButtons, QStringList{QStringLiteral("Cerrar")});
}

}  // namespace
