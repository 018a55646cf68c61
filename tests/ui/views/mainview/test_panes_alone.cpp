// Each pane of the main view built over the part it shows, without the main view model.
#include "ViewsApp.h"

#include "core/model/Variables.h"
#include "printing/PrintHistory.h"
#include "support/LoopbackPrinter.h"
#include "ui/styles/StyleSheet.h"
#include "ui/viewmodels/mainview/PartFixture.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/print/SentJob.h"
#include "ui/views/mainview/LeftColumnPanes.h"
#include "ui/views/mainview/StatusBarView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The history of the jobs these tests send goes to a folder of the program's, set before any
// test runs: its place is fixed on first use.
[[maybe_unused]] const bool historyHome = [] {
    static QTemporaryDir dir;
    return qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
}();

using namespace TarelBarcode;
using Core::NewObjectKind;
using UI::Styles::HasStyleClass;

class NoBackstage final : public UI::ViewModels::IBackstage {
public:
    void ShowPrintPage() override {}
    void CloseBackstage() override {}
};

class PanesAlone : public Testing::LabelPartTest {
protected:
    static void SetUpTestSuite() { ViewsApp(); }

    template <class T>
    static T* Child(QWidget& pane, const char* name)
    {
        return pane.findChild<T*>(QString::fromLatin1(name));
    }

    UI::ViewModels::EditingViewModel editing{label, DialogsSource()};
    UI::ViewModels::ViewOptionsViewModel viewOptions{label, codePanel, properties, settings, SettingsPath()};
    UI::ViewModels::DataSourceViewModel data{label, DialogsSource(), Path("secretos.dat")};
    NoBackstage backstage;
    UI::ViewModels::PrintingViewModel printing{
        label, codePanel, DialogsSource(), settings,
        UI::ViewModels::PrintingLinks{
            SettingsPath(), {}, {}, {}, [this]() -> Data::DataAccess& { return data.Data(); }, {}, backstage}};
    UI::ViewModels::VariablesPanelViewModel variables{label, codePanel, DialogsSource(),
                                                      UI::ViewModels::VariablesPanelLinks{printing, data, {}}};
};

TEST_F(PanesAlone, TheToolPaletteMarksTheToolItsPartHolds)
{
    UI::Views::ToolPaletteView palette(editing);
    auto* barcode = Child<QToolButton>(palette, "ToolBarcode");
    auto* text = Child<QToolButton>(palette, "ToolText");
    ASSERT_TRUE(barcode && text);
    barcode->click();
    EXPECT_EQ(editing.ActiveTool(), NewObjectKind::Barcode);
    EXPECT_TRUE(HasStyleClass(barcode, QStringLiteral("active")));
    EXPECT_FALSE(HasStyleClass(text, QStringLiteral("active")));
    editing.CancelTool();
    EXPECT_FALSE(HasStyleClass(barcode, QStringLiteral("active")));
}

TEST_F(PanesAlone, ANewVariableButtonAsksForANewVariableOfItsKind)
{
    UI::Views::NewVariablesView pane(variables);
    dialogs.Then(QStringLiteral("EditVariable"));  // cancelled
    Child<QToolButton>(pane, "VarCounter")->click();
    Settle();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].Arguments.value(1), QStringLiteral("new"));
    EXPECT_TRUE(dynamic_cast<const Core::CounterVariable*>(dialogs.lastVariable.get()));
    // A database field on a label without a source starts with the data wizard.
    dialogs.Then(QStringLiteral("DataWizard"));
    Child<QToolButton>(pane, "VarDatabase")->click();
    Settle();
    EXPECT_EQ(dialogs.calls.back().Kind, QStringLiteral("DataWizard"));
    EXPECT_FALSE(variables.HasVariables());
}

TEST_F(PanesAlone, TheVariablesListHasARowPerVariableThatEditsIt)
{
    UI::Views::VariablesListView list(variables);
    list.show();
    EXPECT_TRUE(Child<QLabel>(list, "VarNone")->isVisible());
    auto lot = std::make_unique<Core::KeyboardInputVariable>();
    lot->Name = QStringLiteral("Lote");
    label.Document().Variables.emplace_back(std::move(lot));
    label.Commit();
    Settle();
    EXPECT_FALSE(Child<QLabel>(list, "VarNone")->isVisible());
    auto* edit = Child<QFrame>(list, "VarRow:Lote")
        ? Child<QFrame>(list, "VarRow:Lote")->findChild<QToolButton*>(QStringLiteral("VarEdit"))
        : nullptr;
    ASSERT_NE(edit, nullptr);
    dialogs.Then(QStringLiteral("EditVariable"));
    edit->click();
    Settle();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].Arguments, (QStringList{QStringLiteral("Lote"), QStringLiteral("old")}));
}

TEST_F(PanesAlone, TheStatusBarShowsTheFactsOfItsParts)
{
    UI::Views::StatusBarView bar({printing, viewOptions, data, variables, label, codePanel});
    bar.resize(1400, 30);
    bar.show();
    Settle();
    EXPECT_EQ(Child<QLabel>(bar, "StatusDpi")->text(), viewOptions.DpiText());
    label.SetSelectionText(QStringLiteral("2 objetos"));
    EXPECT_EQ(Child<QLabel>(bar, "StatusSelection")->text(), QStringLiteral("2 objetos"));
    EXPECT_FALSE(Child<QLabel>(bar, "StatusDataSource")->isVisibleTo(&bar)) << "no source, no fact";
    viewOptions.SetZoom(2.0);
    EXPECT_EQ(Child<QSlider>(bar, "ZoomSlider")->value(), 200);
    Child<QSlider>(bar, "ZoomSlider")->setValue(150);
    EXPECT_DOUBLE_EQ(viewOptions.Zoom(), 1.5);
    EXPECT_EQ(Child<QLabel>(bar, "ZoomPercent")->text(), viewOptions.ZoomPercentText());
}

// A job left to the status bar is cancelled there; its end stays in the bar with the same figure
// and words as the history's line, until it is closed.
TEST_F(PanesAlone, AJobCancelledFromTheStatusBarKeepsItsFigureThere)
{
    Printing::PrintHistory::Clear();
    // Takes the job into its buffers and never reads it.
    Testing::LoopbackPrinter printer({.neverRead = true});
    printing.PrinterStore().Replace({Testing::LoopbackProfile("Bodega", printer.Port(), "tspl", 3)});
    printing.SetActivePrinter(printing.PrinterStore().Find("Bodega"));
    UI::Views::StatusBarView bar({printing, viewOptions, data, variables, label, codePanel});
    bar.resize(1400, 30);
    bar.show();
    Wait(printing.PrintAsync());
    ASSERT_NE(printing.PrintPage(), nullptr);
    UI::ViewModels::Detach(printing.PrintPage()->Send().PrintCommand()->ExecuteAsync());
    QPointer<UI::ViewModels::SentJob> job = printing.PrintPage()->Send().Job();
    ASSERT_TRUE(job);
    printing.FinishPrint();
    Settle();
    auto* strip = bar.findChild<QFrame*>(QStringLiteral("LiveJob"));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisibleTo(&bar));
    auto* cancel = Child<QPushButton>(bar, "LiveJobCancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isEnabled());
    // The cancel is meant to meet the job on the wire: on a loaded machine it could still be checked
    // or prepared, and a job stopped before its first byte has no figure to keep.
    QElapsedTimer waited;
    waited.start();
    while (job && job->Stage() != UI::ViewModels::JobStage::Sending && !job->HasEnded() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(job && job->Stage() == UI::ViewModels::JobStage::Sending);
    // Time for the worker to hand its bytes to the link.
    waited.restart();
    while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    cancel->click();
    waited.restart();
    while (job && !job->HasEnded() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(job && job->HasEnded());
    Settle();

    const auto history = Printing::PrintHistory::Load();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Outcome, Printing::PrintOutcome::Cancelled);
    ASSERT_TRUE(history[0].Printed.has_value());
    const int printed = *history[0].Printed;
    EXPECT_TRUE(strip->isVisibleTo(&bar)) << "the end stays in sight";
    EXPECT_EQ(Child<QLabel>(bar, "LiveJobCount")->text(),
              UI::Localization::Texts::Current().Format("PrintLiveCount", printed, 1));
    auto* note = Child<QLabel>(bar, "LiveJobNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&bar));
    EXPECT_FALSE(note->text().isEmpty());
    EXPECT_TRUE(history[0].Notes.endsWith(note->text())) << history[0].Notes.toStdString();
    Child<QPushButton>(bar, "LiveJobClose")->click();
    Settle();
    EXPECT_FALSE(strip->isVisibleTo(&bar));
}

}  // namespace
