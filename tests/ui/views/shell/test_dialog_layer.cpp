#include "ViewsApp.h"

#include "support/Widgets.h"
#include "ui/localization/Texts.h"
#include "ui/services/IncomingFiles.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/shell/DialogLayer.h"
#include "ui/views/shell/SingleViewHost.h"

#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace TarelBarcode::UI::Views;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;

namespace {

class DialogLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        host.resize(1000, 700);
        layer = new DialogLayer(&host);
        host.show();
    }
    void TearDown() override { Texts::Current().Use(AppLanguage::Spanish); }

    QApplication& app = ViewsApp();  // before the widgets
    QWidget host;
    DialogLayer* layer = nullptr;
};

TEST_F(DialogLayerTest, BackClosesTheNewestFrameThenTheOlderAndThenIsLeftAlone)
{
    Outcome<bool> first, second;
    Watch(layer->ShowAsync(new QLabel(QStringLiteral("uno")), QStringLiteral("Uno"), false), first);
    Watch(layer->ShowAsync(new QLabel(QStringLiteral("dos")), QStringLiteral("Dos"), true), second);
    EXPECT_TRUE(layer->isVisible());
    ASSERT_EQ(layer->Frames().size(), 2);
    EXPECT_TRUE(layer->HandleBack());
    Settle();
    EXPECT_TRUE(second.Ready());
    EXPECT_FALSE(first.Ready());
    EXPECT_TRUE(layer->isVisible());
    // The back key itself, sent to the window.
    QTest::keyClick(&host, Qt::Key_Back);
    Settle();
    EXPECT_TRUE(first.Ready());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(layer->HandleBack());
}

TEST_F(DialogLayerTest, ACardIsACentredBoxAndAScreenFillsTheLayer)
{
    Outcome<bool> screen, card;
    Watch(layer->ShowAsync(new QLabel(QStringLiteral("pantalla")), QStringLiteral("Pantalla"), false), screen);
    Watch(layer->ShowAsync(new QLabel(QStringLiteral("pregunta")), QStringLiteral("Pregunta"), true), card);
    Settle();
    const auto frames = layer->Frames();
    EXPECT_EQ(frames[0]->geometry(), layer->rect());
    const QRect box = frames[1]->geometry();
    EXPECT_LE(box.width(), DialogFrame::CardMaxWidth);
    EXPECT_NEAR(box.center().x(), layer->rect().center().x(), 1);
    EXPECT_NEAR(box.center().y(), layer->rect().center().y(), 1);
    EXPECT_NE(qobject_cast<QGraphicsDropShadowEffect*>(frames[1]->graphicsEffect()), nullptr);
    EXPECT_EQ(frames[0]->graphicsEffect(), nullptr);
    // The dimming over the view below.
    const QImage shot = host.grab().toImage();
    EXPECT_LT(shot.pixelColor(5, 5).lightness(), 200);
    // Closed while the outcomes live, so both waits end.
    for (int open = 0; open < 10 && layer->HandleBack(); ++open) Settle();
    EXPECT_TRUE(screen.Ready() && card.Ready());
}

TEST_F(DialogLayerTest, TheBackArrowCompletesItsFrameAndKeepsTheLanguageItWasBuiltIn)
{
    Outcome<bool> done;
    Watch(layer->ShowAsync(new QLabel(QStringLiteral("x")), QStringLiteral("X"), false), done);
    DialogFrame* frame = layer->Top();
    ASSERT_NE(frame, nullptr);
    Texts::Current().Use(AppLanguage::English);
    auto* back = TarelBarcode::Testing::Child<QToolButton>(frame, QStringLiteral("BackArrow"));
    EXPECT_EQ(back->toolTip(), "Cerrar");
    back->click();
    EXPECT_FALSE(done.Ready());  // resumes only after the click was handled
    Settle();
    EXPECT_TRUE(done.Ready());
    frame = nullptr;
    EXPECT_TRUE(layer->Frames().isEmpty());
}

// A frame built under one skin takes the next one's panel and title bar at once.
TEST_F(DialogLayerTest, AFrameFollowsASkinChange)
{
    using TarelBarcode::UI::Styles::Skins;
    const auto before = Skins::Current();
    Skins::Apply(TarelBarcode::UI::Services::AppSkin::TarelLight);
    auto* content = new QWidget;
    content->setFixedSize(300, 200);
    Outcome<bool> done;
    Watch(layer->ShowAsync(content, QStringLiteral("Uno"), false), done);
    Settle();
    DialogFrame* frame = layer->Top();
    ASSERT_NE(frame, nullptr);
    auto* bar = TarelBarcode::Testing::Child<QFrame>(frame, QStringLiteral("DialogTitleBar"));
    for (const auto skin :
         {TarelBarcode::UI::Services::AppSkin::TarelNight, TarelBarcode::UI::Services::AppSkin::Forest}) {
        Skins::Apply(skin);
        Settle();
        const QImage shot = frame->grab().toImage();
        const auto& palette = Skins::Palette(skin);
        EXPECT_EQ(shot.pixelColor(bar->geometry().topRight() + QPoint(-4, 4)), palette.Brand)
            << TarelBarcode::Core::EnumName(skin).toStdString();
        EXPECT_EQ(shot.pixelColor(frame->width() - 4, frame->height() - 4), palette.Panel)
            << TarelBarcode::Core::EnumName(skin).toStdString();
    }
    Skins::Apply(before);
    for (int open = 0; open < 10 && layer->HandleBack(); ++open) Settle();
    EXPECT_TRUE(done.Ready());
}

TEST_F(DialogLayerTest, DialogCloseFindsTheFrameOrElseTheWindow)
{
    Outcome<bool> done;
    auto* inner = new QLabel(QStringLiteral("dentro"));
    auto* content = new QWidget;
    (new QHBoxLayout(content))->addWidget(inner);
    Watch(layer->ShowAsync(content, QStringLiteral("X"), false, [](std::function<void()>) {}), done);
    Dialog::Close(inner);
    Settle();
    EXPECT_TRUE(done.Ready());

    QWidget window;
    auto* label = new QLabel(&window);
    window.show();
    ASSERT_TRUE(window.isVisible());
    Dialog::Close(label);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DialogLayerTest, TheHookClosesItsFrame)
{
    std::function<void()> close;
    Outcome<bool> done;
    Watch(layer->ShowAsync(new QLabel(QStringLiteral("x")), QStringLiteral("X"), true,
                           [&](std::function<void()> action) { close = std::move(action); }),
          done);
    ASSERT_TRUE(close);
    close();
    close();  // closing twice changes nothing more
    Settle();
    EXPECT_TRUE(done.Ready());
    EXPECT_FALSE(layer->isVisible());
}

class SingleViewQuestionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        view = std::make_unique<MainView>(model, model.Main());
        view->resize(1100, 720);
        view->show();
        dialogs = SingleViewDialogs::Attach(*view);
    }

    ScriptedModel model;
    std::unique_ptr<MainView> view;
    std::unique_ptr<SingleViewDialogs> dialogs;
};

TEST_F(SingleViewQuestionTest, EnterChoosesNothingBackGivesMinusOneAndAButtonGivesItsIndex)
{
    Outcome<int> answer;
    Watch(dialogs->AskAsync(QStringLiteral("TAREL Dorivur"), QStringLiteral("¿Guardar?"),
                            {QStringLiteral("Guardar"), QStringLiteral("No guardar"), QStringLiteral("Cancelar")}),
          answer);
    DialogFrame* frame = view->Layer()->Top();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsCard());
    const auto questionButtons = frame->findChildren<QPushButton*>();
    ASSERT_EQ(questionButtons.size(), 3);
    QTest::keyClick(questionButtons[0], Qt::Key_Return);
    QTest::keyClick(frame, Qt::Key_Enter);
    Settle();
    EXPECT_FALSE(answer.Ready());
    view->Layer()->HandleBack();
    Settle();
    EXPECT_EQ(answer.Value, -1);

    Outcome<SaveChoice> choice;
    Watch(dialogs->AskSaveChangesAsync(QStringLiteral("Envio")), choice);
    auto buttons = view->Layer()->Top()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    buttons[1]->click();
    Settle();
    EXPECT_EQ(choice.Value, SaveChoice::Discard);
}

TEST_F(SingleViewQuestionTest, HandedOverFilesOpenInTurnEachWithItsOwnQuestion)
{
    using TarelBarcode::UI::Services::IncomingFiles;
    IncomingFiles::Enqueue({{QStringLiteral("a.tlab"), "{}"}, {QStringLiteral("b.tlab"), "{}"}});
    Outcome<bool> loaded;
    Watch(dialogs->OnLoaded(), loaded);
    Settle();
    EXPECT_TRUE(loaded.Ready());
    EXPECT_EQ(model.opened, (QStringList{QStringLiteral("a.tlab"), QStringLiteral("b.tlab")}));
    EXPECT_EQ(model.updateOffers, 1);

    // With unsaved changes each arrival asks; a refused question drops that file.
    model.dirty = true;
    IncomingFiles::Enqueue({{QStringLiteral("c.tlab"), "{}"}});
    Settle();
    DialogFrame* frame = view->Layer()->Top();
    ASSERT_NE(frame, nullptr);
    frame->findChildren<QPushButton*>()[2]->click();  // Cancel
    Settle();
    EXPECT_EQ(model.opened.size(), 2);
    EXPECT_TRUE(IncomingFiles::IsEmpty());
    Watch(dialogs->OnLoaded(), loaded);  // a second showing starts nothing again
    EXPECT_EQ(model.updateOffers, 1);
}

TEST_F(SingleViewQuestionTest, TheExitAsksFirstAndCancelKeepsTheViewRunning)
{
    SingleViewWindow window(std::make_unique<ScriptedModel>(), false);
    auto& scripted = static_cast<ScriptedModel&>(window.Model());
    scripted.dirty = true;
    window.show();
    EXPECT_EQ(window.windowTitle(), "TAREL Dorivur (modo Android)");
    EXPECT_EQ(window.size(), QSize(1100, 720));
    EXPECT_EQ(scripted.updateOffers, 1);
    scripted.Exit();
    Settle();
    DialogFrame* frame = window.View()->Layer()->Top();
    ASSERT_NE(frame, nullptr);
    auto buttons = frame->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    buttons[2]->click();  // Cancel
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(scripted.dirty);
    EXPECT_EQ(scripted.discardQuestions, 1);
}

// Closing the window by its title bar asks about unsaved changes as the exit command does, and
// follows the answer; a clean window closes at once.
TEST_F(SingleViewQuestionTest, ClosingTheWindowAsksFirstLikeTheExit)
{
    SingleViewWindow window(std::make_unique<ScriptedModel>(), false);
    auto& scripted = static_cast<ScriptedModel&>(window.Model());
    window.show();
    Settle();
    scripted.dirty = true;
    struct Case {
        const char* name;
        int button;  // Save, Don't save, Cancel
        bool closes;
    };
    const Case cases[] = {
        {"Cancel keeps the window and the changes", 2, false},
        {"Don't save closes", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.close();
        Settle();
        EXPECT_TRUE(window.isVisible()) << "closed before any answer";
        DialogFrame* frame = window.View()->Layer()->Top();
        ASSERT_NE(frame, nullptr) << "no question";
        auto buttons = frame->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 3);
        buttons[c.button]->click();
        Settle();
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(window.View()->Layer()->Top(), nullptr) << "asked again";
        EXPECT_TRUE(scripted.dirty) << "not saved";
    }
    EXPECT_EQ(scripted.discardQuestions, 2);

    window.show();  // the answer holds: closes without a second question
    window.close();
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(scripted.discardQuestions, 2);
}

}  // namespace
