#include "ViewsApp.h"
#include "ui/viewmodels/common/Command.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

using namespace TarelBarcode;
using UI::Localization::AppLanguage;
using UI::Localization::Texts;
using UI::ViewModels::Command;
using UI::ViewModels::Keys;

namespace {

class CommandAction : public ::testing::Test {
protected:
    void SetUp() override { ViewsApp(); }
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }
};

// The action shows the face's text in the current language with the keys after a tab, and its
// tip names the keys: the face's key tip where one is given, else the first key.
TEST_F(CommandAction, ShowsItsFaceInEachLanguageAndNamesItsKeys)
{
    struct Case {
        const char* name;
        Keys keys;
        const char* keyTip;
        const char* spanish;
        const char* english;
        const char* tip;  // none: the action names no keys
    };
    const Case cases[] = {
        {"no keys", {}, nullptr, "Copiar", "Copy", nullptr},
        {"the first key",
         {{QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Insert"))}},
         nullptr,
         "Copiar\tCtrl+C",
         "Copy\tCtrl+C",
         "Ctrl+C"},
        {"the keys' own text and a key tip",
         {{QKeySequence(QStringLiteral("Delete")), QKeySequence(QStringLiteral("Shift+Delete"))},
          QStringLiteral("Delete")},
         "Supr / Delete",
         "Copiar\tDelete",
         "Copy\tDelete",
         "Supr / Delete"},
        {"keys named in each language",
         {{QKeySequence(QStringLiteral("Ctrl+Shift+Delete"))}},
         nullptr,
         "Copiar\tCtrl+Mayús+Supr",
         "Copy\tCtrl+Shift+Delete",
         "Ctrl+Mayús+Supr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texts::Current().Use(AppLanguage::Spanish);
        int runs = 0;
        Command command([&runs] { ++runs; });
        command.SetShortcuts(c.keys.List, c.keys.Text);
        command.SetFace({QStringLiteral("CmdCopy"), QIcon(), c.keyTip ? QString::fromUtf8(c.keyTip) : QString()});
        QAction* action = command.Action();
        EXPECT_EQ(action->objectName(), QStringLiteral("CmdCopy"));
        EXPECT_EQ(action->text(), QString::fromUtf8(c.spanish));
        EXPECT_EQ(action->shortcuts(), c.keys.List);
        EXPECT_EQ(command.KeyTip(), c.tip ? QString::fromUtf8(c.tip) : QString());
        if (c.tip) {
            EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip));
        }
        Texts::Current().Use(AppLanguage::English);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.english));
        action->trigger();
        EXPECT_EQ(runs, 1);
    }
}

// A face given after the action was made reaches it; given again it changes nothing. A view that
// took the action over and is gone leaves the command to make it again, with its face, still
// following whether the command can run.
TEST_F(CommandAction, KeepsItsFaceWhenGivenLateAndWhenMadeAgain)
{
    bool enabled = false;
    int runs = 0;
    Command command([&runs] { ++runs; }, [&enabled](const QVariant&) { return enabled; });
    QAction* first = command.Action();
    EXPECT_TRUE(first->text().isEmpty());
    command.SetFace({QStringLiteral("CmdUndo"), QIcon()});
    EXPECT_EQ(first->text(), QStringLiteral("Deshacer"));
    first->setText(QStringLiteral("changed"));
    command.SetFace({QStringLiteral("CmdUndo"), QIcon()});
    EXPECT_EQ(first->text(), QStringLiteral("changed"));

    auto menu = std::make_unique<QMenu>();
    first->setParent(menu.get());
    menu->addAction(first);
    menu.reset();
    QAction* again = command.Action();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->text(), QStringLiteral("Deshacer"));
    EXPECT_FALSE(again->isEnabled());
    enabled = true;
    command.NotifyCanExecuteChanged();
    EXPECT_TRUE(again->isEnabled());
    again->trigger();
    EXPECT_EQ(runs, 1);
}

}  // namespace
