#include "ViewsApp.h"
#include "core/model/TlabSerializer.h"
#include "support/Widgets.h"
#include "ui/localization/Texts.h"
#include "ui/services/AppSettings.h"
#include "ui/views/editors/RfidView.h"
#include "ui/views/editors/VariableView.h"
#include "ui/views/import/ImportView.h"
#include "ui/views/shell/ScreenRouter.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::Views::ImportWindow;
using TarelBarcode::UI::Views::RfidWindow;
using TarelBarcode::UI::Views::ScreenRouter;
using TarelBarcode::UI::Views::VariableWindow;

namespace {

// A ZPL label with a text in a bitmap font (which the import notes) and a barcode.
const QByteArray Shipping = "^XA^PW812^LL406^FO40,30^APN,40,36^FDFragil^FS"
                            "^FO60,120^BCN,100,Y,N,N^FD12345678^FS^XZ";

bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) QTest::qWait(10);
    return condition();
}

// The screen window of that type the shell has open, if any.
template <class W>
W* Open()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(widget); window && window->isVisible()) return window;
    return nullptr;
}

// The shell over settings in a temporary folder, as the main window holds it.
class EditorShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ViewsApp(); }
    void SetUp() override
    {
        ViewsApp();
        Texts::Current().Use(AppLanguage::Spanish);
        UI::ViewModels::MainViewModelServices parts;
        parts.SettingsPath = dir.filePath(QStringLiteral("settings.json"));
        shell = std::make_unique<ScreenRouter>(settings, measure, std::move(parts));
        shell->SetDialogs(&answers);
        shell->SetHostWindow(&host);
        host.resize(800, 600);
        host.show();
    }
    void TearDown() override
    {
        // Nothing a test opened stays behind for the next one.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) && widget->isVisible()) widget->close();
        QApplication::processEvents();
    }

    UI::ViewModels::MainViewModel& Model() { return shell->ViewModel(); }

    // Answers every question with its first button and counts them.
    struct Answers : QuestionDialogs {
        QCoro::Task<int> AskAsync(QString, QString, QStringList) override
        {
            ++asked;
            co_return 0;
        }
        QCoro::Task<> ShowScreenAsync(UI::Views::ScreenRequest screen) override
        {
            co_await UI::Views::ShowScreenWindowAsync(std::move(screen));
        }
        int asked = 0;
    } answers;
    QTemporaryDir dir;
    UI::Services::AppSettings settings;
    const Rendering::PrintedMeasure measure;
    QWidget host;
    std::unique_ptr<ScreenRouter> shell;
};

}  // namespace

TEST_F(EditorShellTest, OpeningAPrinterCodeFileGivesAnEditableLabelAfterTheImportDialog)
{
    const QString path = dir.filePath(QStringLiteral("envio.zpl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Shipping);
    file.close();

    Outcome<bool> opened;
    Watch(shell->OpenFileAsync(path), opened);
    ASSERT_TRUE(WaitFor([] { return Open<ImportWindow>() != nullptr; }));
    ImportWindow* window = Open<ImportWindow>();
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_EQ(TarelBarcode::Testing::Child<QPlainTextEdit>(window->View(), "CodeBox")->toPlainText(),
              QString::fromLatin1(Shipping));
    ASSERT_TRUE(TarelBarcode::Testing::Child<QWidget>(window->View(), "NotesPane")->isVisibleTo(window));
    EXPECT_GE(TarelBarcode::Testing::Child<QListWidget>(window->View(), "ImpNotes")->count(), 1);
    ASSERT_TRUE(TarelBarcode::Testing::Child<QPushButton>(window->View(), "ImportButton")->isEnabled());
    TarelBarcode::Testing::Child<QPushButton>(window->View(), "ImportButton")->click();
    ASSERT_TRUE(WaitFor([&] { return opened.Ready(); }));

    const Core::LabelDocument& document = Model().Controller().Document();
    EXPECT_EQ(document.Name, QStringLiteral("envio"));
    ASSERT_EQ(document.Objects.size(), 2u);
    EXPECT_EQ(document.Objects[0]->Kind(), Core::ObjectKind::Text);
    EXPECT_EQ(document.Objects[1]->Kind(), Core::ObjectKind::Barcode);
    EXPECT_EQ(answers.asked, 0);
    EXPECT_FALSE(WaitFor([] { return Open<ImportWindow>() != nullptr; }, 50));
}

TEST_F(EditorShellTest, TheImportCommandTakesPastedCodeAndCancelKeepsTheLabel)
{
    const QByteArray before = Core::TlabSerializer::Serialize(Model().Controller().Document());
    Model().ImportCodeCommand()->Execute();
    ASSERT_TRUE(WaitFor([] { return Open<ImportWindow>() != nullptr; }));
    ImportWindow* window = Open<ImportWindow>();
    EXPECT_TRUE(TarelBarcode::Testing::Child<QPlainTextEdit>(window->View(), "CodeBox")->toPlainText().isEmpty());
    TarelBarcode::Testing::Child<QPushButton>(window->View(), "CancelButton")->click();
    ASSERT_TRUE(WaitFor([] { return Open<ImportWindow>() == nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return Model().ImportCodeCommand()->CanExecute(); }));
    EXPECT_EQ(Core::TlabSerializer::Serialize(Model().Controller().Document()), before);

    Model().ImportCodeCommand()->Execute();
    ASSERT_TRUE(WaitFor([] { return Open<ImportWindow>() != nullptr; }));
    window = Open<ImportWindow>();
    TarelBarcode::Testing::Child<QPlainTextEdit>(window->View(), "CodeBox")
        ->setPlainText(QString::fromLatin1(Shipping));
    ASSERT_TRUE(WaitFor(
        [&] { return TarelBarcode::Testing::Child<QPushButton>(window->View(), "ImportButton")->isEnabled(); }));
    TarelBarcode::Testing::Child<QPushButton>(window->View(), "ImportButton")->click();
    ASSERT_TRUE(WaitFor([&] { return Model().ImportCodeCommand()->CanExecute(); }));
    EXPECT_EQ(Model().Controller().Document().Name, Texts::Current()["ImpPastedName"]);
    EXPECT_EQ(Model().Controller().Document().Objects.size(), 2u);
}

TEST_F(EditorShellTest, TheVariableAndRfidEditorsWriteIntoTheLabelOnlyWhenAccepted)
{
    Model().VariablesPanel().AddVariableCommand()->Execute(
        QVariant::fromValue(UI::ViewModels::NewVariableKind::Keyboard));
    ASSERT_TRUE(WaitFor([] { return Open<VariableWindow>() != nullptr; }));
    VariableWindow* editor = Open<VariableWindow>();
    auto* name = editor->findChild<QLineEdit*>(QStringLiteral("VarName"));
    name->setText(QString());
    QTest::keyClicks(name, QStringLiteral("Precio"));
    editor->findChild<QPushButton*>(QStringLiteral("AcceptButton"))->click();
    ASSERT_TRUE(WaitFor([&] { return Model().VariablesPanel().AddVariableCommand()->CanExecute(); }));
    ASSERT_EQ(Model().Controller().Document().Variables.size(), 1u);
    EXPECT_EQ(Model().Controller().Document().Variables[0]->Name, QStringLiteral("Precio"));

    Model().VariablesPanel().EditRfidCommand()->Execute();
    ASSERT_TRUE(WaitFor([] { return Open<RfidWindow>() != nullptr; }));
    Open<RfidWindow>()->findChild<QCheckBox*>(QStringLiteral("EnableBox"))->setChecked(true);
    Open<RfidWindow>()->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    ASSERT_TRUE(WaitFor([&] { return Model().VariablesPanel().EditRfidCommand()->CanExecute(); }));
    EXPECT_FALSE(Model().Controller().Document().Rfid.Enabled);

    Model().VariablesPanel().EditRfidCommand()->Execute();
    ASSERT_TRUE(WaitFor([] { return Open<RfidWindow>() != nullptr; }));
    Open<RfidWindow>()->findChild<QCheckBox*>(QStringLiteral("EnableBox"))->setChecked(true);
    Open<RfidWindow>()->findChild<QPushButton*>(QStringLiteral("AcceptButton"))->click();
    ASSERT_TRUE(WaitFor([&] { return Model().VariablesPanel().EditRfidCommand()->CanExecute(); }));
    EXPECT_TRUE(Model().Controller().Document().Rfid.Enabled);
}
