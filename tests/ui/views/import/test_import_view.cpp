/*
 * Builds the import view and its window on an ImportViewModel and checks that the widgets agree
 * with the model. Each test hands the model label code, a resolution and a fixed clock, then finds
 * widgets by object name and compares their text, visibility and enabled state with the model's.
 * Input goes the other way through typed text, list choices, keys and clicks, after which the
 * model is read again. The language is global state, so the fixture sets it before each test. Text
 * edits are imported after a delay and have to be waited for, whereas a resolution change shows at
 * once.
 */
#include "ViewsApp.h"
#include "rendering/PrintedMeasure.h"
#include "support/Widgets.h"
#include "ui/controls/PrintPreview.h"
#include "ui/localization/Texts.h"
#include "ui/styles/StyleSheet.h"
#include "ui/views/import/ImportView.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode;
using TarelBarcode::Testing::Child;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::ImportServices;
using TarelBarcode::UI::ViewModels::ImportViewModel;
using TarelBarcode::UI::Views::ImportView;
using TarelBarcode::UI::Views::ImportWindow;

namespace {

// The program's measure: the label stores the sizes the surface draws.
const Rendering::PrintedMeasure Printed;

// A label of 100 by 50 mm at 203 dpi with a text in a bitmap font (which the import notes), a box and
// a barcode.
const QByteArray Valid = "^XA\n^PW812^LL406\n^FO40,30^APN,40,36^FDFragil^FS\n^FO30,20^GB740,360,3^FS\n"
                         "^FO60,120^BCN,100,Y,N,N^FD12345678^FS\n^XZ\n";
// The format is opened with ^XA but never closed with ^XZ, and the model must refuse it.
const QByteArray Invalid = "^XA^FO40,30^A0N,40,40^FDSin fin^FS";

class ImportViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewsApp();
        Texts::Current().Use(AppLanguage::Spanish);
    }
    static ImportServices Parts()
    {
        // The clock is pinned to one moment, so nothing that reads Now can differ between two
        // runs.
        ImportServices parts;
        parts.Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); };
        return parts;
    }
};

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) QTest::qWait(10);
    // The condition is asked once more after the loop, so one that came true during the last 10 ms
    // wait still counts as met.
    return condition();
}

bool IsGreen(const QFrame* status)
{
    return UI::Styles::HasStyleClass(status, QStringLiteral("ok"));
}

}  // namespace

TEST_F(ImportViewTest, AValidLabelShowsAGreenStatusItsPreviewAndItsNotes)
{
    ImportViewModel model(QStringLiteral("envio"), Valid, 203, Printed, Parts());
    // The model is declared before the view that refers to it, so it is destroyed after the view.
    // Keep this order in new tests.
    ImportView view(model);
    view.resize(1180, 680);
    ASSERT_TRUE(model.IsValid()) << model.Status().toStdString();
    // The view is never shown here, so isVisible() would be false for every child. isVisibleTo
    // asks whether the child would appear if the view did.
    EXPECT_TRUE(Child<QFrame>(view, "StatusBox")->isVisibleTo(&view));
    EXPECT_TRUE(IsGreen(Child<QFrame>(view, "StatusBox")));
    EXPECT_EQ(Child<QLabel>(view, "ImpStatus")->text(), model.Status());
    EXPECT_TRUE(Child<UI::Controls::PrintPreview>(view, "Preview")->isVisibleTo(&view));
    EXPECT_FALSE(Child<QLabel>(view, "ImpEmptyPreview")->isVisibleTo(&view));
    // The addresses are compared: the preview must draw the very document the model holds, not an
    // equal copy.
    EXPECT_EQ(Child<UI::Controls::PrintPreview>(view, "Preview")->Document(), model.PreviewDocument().get());
    EXPECT_TRUE(Child<QPushButton>(view, "ImportButton")->isEnabled());
    EXPECT_EQ(Child<QPushButton>(view, "ImportButton")->text(), Texts::Current()["ImpAccept"]);
    EXPECT_EQ(Child<QPlainTextEdit>(view, "CodeBox")->toPlainText(), QString::fromLatin1(Valid));
    EXPECT_TRUE(Child<QWidget>(view, "NotesPane")->isVisibleTo(&view));
    ASSERT_EQ(Child<QListWidget>(view, "ImpNotes")->count(), model.Notes().size());
    EXPECT_EQ(Child<QListWidget>(view, "ImpNotes")->item(0)->text(), QStringLiteral("\u2022 ") + model.Notes().first());
}

TEST_F(ImportViewTest, InvalidOrBlankCodeShowsWhyAndCannotBeImported)
{
    ImportViewModel model(QStringLiteral("roto"), Invalid, 203, Printed, Parts());
    ImportView view(model);
    view.resize(1180, 680);
    EXPECT_FALSE(model.IsValid());
    EXPECT_TRUE(Child<QFrame>(view, "StatusBox")->isVisibleTo(&view));
    EXPECT_FALSE(IsGreen(Child<QFrame>(view, "StatusBox")));
    EXPECT_FALSE(Child<UI::Controls::PrintPreview>(view, "Preview")->isVisibleTo(&view));
    EXPECT_EQ(Child<QLabel>(view, "ImpEmptyPreview")->text(), Texts::Current()["ImpNoPreview"]);
    EXPECT_FALSE(Child<QPushButton>(view, "ImportButton")->isEnabled());

    // Without a value for the code the model starts in the pasting state: no status box, no notes,
    // and the paste hint both in the preview's place and in the empty code box.
    ImportViewModel pasted(Texts::Current()["ImpPastedName"], std::nullopt, 203, Printed, Parts());
    ImportView empty(pasted);
    EXPECT_FALSE(Child<QFrame>(empty, "StatusBox")->isVisibleTo(&empty));
    EXPECT_EQ(Child<QLabel>(empty, "ImpEmptyPreview")->text(), Texts::Current()["ImpPasteHint"]);
    EXPECT_EQ(Child<QPlainTextEdit>(empty, "CodeBox")->placeholderText(), Texts::Current()["ImpPasteHint"]);
    EXPECT_FALSE(Child<QWidget>(empty, "NotesPane")->isVisibleTo(&empty));
    EXPECT_FALSE(Child<QPushButton>(empty, "ImportButton")->isEnabled());

    // Typing valid code turns the status green once the wait after the last edit is over.
    Child<QPlainTextEdit>(empty, "CodeBox")->setPlainText(QString::fromLatin1(Valid));
    // The edit has only scheduled an import at this point, so the button must stay disabled until
    // the new code has been judged.
    EXPECT_TRUE(pasted.IsRefreshPending());
    EXPECT_FALSE(Child<QPushButton>(empty, "ImportButton")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return pasted.IsValid(); }));
    EXPECT_TRUE(IsGreen(Child<QFrame>(empty, "StatusBox")));
    EXPECT_TRUE(Child<QPushButton>(empty, "ImportButton")->isEnabled());
}

TEST_F(ImportViewTest, TheResolutionListImportsAgainAtOnce)
{
    // At 300 dpi the 812 dots of ^PW measure about 2.71 inches, at 203 dpi exactly 4, so the same
    // code gives two different sizes.
    ImportViewModel model(QStringLiteral("envio"), Valid, 300, Printed, Parts());
    ImportView view(model);
    EXPECT_EQ(Child<QComboBox>(view, "DpiList")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>(view, "DpiList")->count(), 3);
    const QString before = model.Status();
    Child<QComboBox>(view, "DpiList")->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // test emits it itself. The checks below follow without any wait.
    emit Child<QComboBox>(view, "DpiList")->activated(0);
    EXPECT_EQ(model.DpiIndex(), 0);
    EXPECT_NE(model.Status(), before);
    EXPECT_EQ(model.Dpi(), 203);
}

TEST_F(ImportViewTest, ThePreviewGoesBelowTheCodeWhenTheViewIsNarrow)
{
    ImportViewModel model(QStringLiteral("envio"), Valid, 203, Printed, Parts());
    ImportWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(1180, 720));
    EXPECT_EQ(window.minimumSize(), QSize(820, 480));
    EXPECT_TRUE(Child<QPlainTextEdit>(window.View(), "CodeBox")->hasFocus());
    ImportView& view = window.View();
    struct Case {
        int width;
        bool narrow;
    };
    // The two widths sit on either side of the limit: at 719 the panes are stacked, at 720 they
    // are side by side.
    for (const Case c : {Case{719, true}, Case{720, false}}) {
        // The window's own minimum width of 820 would otherwise stop the resize before it reached
        // 719 or 720.
        window.setMinimumSize(0, 0);
        window.resize(c.width, 700);
        // The resize must have been handled and the panes laid out before their geometry is read.
        QApplication::processEvents();
        EXPECT_EQ(view.IsNarrow(), c.narrow) << c.width;
        const QRect code = Child<QWidget>(view, "CodePane")->geometry();
        const QRect preview = Child<QWidget>(view, "PreviewPane")->geometry();
        // QRect's bottom() and right() name the last pixel inside the pane, so panes that touch
        // without a gap also pass.
        if (c.narrow)
            EXPECT_GE(preview.top(), code.bottom()) << c.width;
        else
            EXPECT_GE(preview.left(), code.right()) << c.width;
    }
}

TEST_F(ImportViewTest, EscapeCancelsAndImportAcceptsAValidLabel)
{
    ImportViewModel model(QStringLiteral("envio"), Valid, 203, Printed, Parts());
    ImportWindow window(model);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The spy has to exist before the key is sent, or the request to close would go uncounted.
    QSignalSpy closed(&model, &ImportViewModel::CloseRequested);
    QTest::keyClick(Child<QPlainTextEdit>(window.View(), "CodeBox"), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(model.Accepted());
    // The same model can still accept after Escape, because Escape asked for closing and left
    // Accepted false.
    Child<QPushButton>(window.View(), "ImportButton")->click();
    EXPECT_TRUE(model.Accepted());
}

TEST_F(ImportViewTest, ScreenshotsOfTheImportDialog)
{
    if (qgetenv("TAREL_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "pictures are taken under Xvfb only";
    const std::pair<const char*, QByteArray> labels[] = {{"valid", Valid}, {"invalid", Invalid}};
    for (const auto& [name, code] : labels) {
        ImportViewModel model(QStringLiteral("envio"), code, 203, Printed, Parts());
        ImportWindow window(model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The event loop runs for a moment so that the window can paint before its picture is
        // taken.
        QTest::qWait(100);
        SavePicture(window, QStringLiteral("import-dialog-") + QString::fromLatin1(name));
    }
}
