#include "BenchLabels.h"

#include "rendering/GraphicRenderer.h"
#include "rendering/PrintedMeasure.h"
#include "ui/services/AppSettings.h"
#include "ui/styles/AppStyle.h"
#include "ui/styles/Skins.h"
#include "ui/viewmodels/mainview/MainViewModel.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"
#include "ui/views/mainview/MainView.h"
#include "ui/views/properties/PropertiesView.h"
#include "ui/views/shell/MainWindow.h"
#include "ui/views/shell/ScreenRouter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

using namespace TarelBarcode;

namespace {

// Runs the events for the given time: what a step queued (layout, paint) is done.
void Idle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// 40 texts and 20 barcodes, the label of the report.
Core::LabelDocument SixtyObjects()
{
    Core::LabelDocument doc = Bench::ManyTexts(40);
    Core::LabelDocument barcodes = Bench::ManyBarcodes(20);
    for (auto& object : barcodes.Objects) doc.Objects.push_back(std::move(object));
    return doc;
}

// The program's window, in a home of its own, over the label of the report with its first
// object selected.
struct ProgramWindow {
    QTemporaryDir Home;
    UI::Services::AppSettings Settings;
    const Rendering::PrintedMeasure Measure;
    std::unique_ptr<UI::Views::MainWindow> Window;
    UI::ViewModels::MainViewModel* Main = nullptr;

    ProgramWindow()
    {
        Settings.ShowSplash = false;
        UI::ViewModels::MainViewModelServices parts;
        parts.SettingsPath = Home.filePath(QStringLiteral("settings.json"));
        parts.SecretsPath = Home.filePath(QStringLiteral("secrets.dat"));
        parts.IsTablet = false;
        parts.CheckForUpdate = []() -> QCoro::Task<std::optional<UI::ViewModels::UpdateOffer>> {
            co_return std::nullopt;
        };
        parts.Compile.Renderer = std::make_shared<Rendering::GraphicRenderer>();
        parts.Properties = std::make_unique<UI::ViewModels::PropertiesViewModel>();
        auto router = std::make_unique<UI::Views::ScreenRouter>(Settings, Measure, std::move(parts));
        Main = &router->ViewModel();
        Window = std::make_unique<UI::Views::MainWindow>(std::move(router));
        Window->View()->SetPropertiesPanel(
            new UI::Views::PropertiesView(dynamic_cast<UI::ViewModels::PropertiesViewModel&>(Main->Properties())));
        Window->resize(1280, 760);
        Window->show();
        Main->Controller().SetDocument(SixtyObjects());
        Idle(100);
        Main->Controller().OnSelectionChanged({Main->Controller().Document().Objects.front().get()});
        Idle(100);
    }
};

// A character typed into the text of a selected object in the program's window, through the
// properties panel: the time from the key until its events (the edit, the label's redraw, the
// panel) have run. The code panel's compile comes after typing pauses and is not in the figure;
// compile_ms says what it takes then.
void TypeInProperties(benchmark::State& state)
{
    ProgramWindow program;
    UI::ViewModels::MainViewModel& main = *program.Main;
    auto* box = program.Window->findChild<QPlainTextEdit*>(QStringLiteral("TextValueBox"));
    if (!box || !box->isVisible()) {
        state.SkipWithError("the text box of the properties panel is not shown");
        return;
    }
    box->setFocus();
    box->moveCursor(QTextCursor::End);

    double compileMs = 0;
    int keys = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
        // What the key queued: the edit's layout and the window's paint.
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        ++keys;
        // Every tenth key the typing pauses: the code panel compiles then (not counted).
        if (keys % 10 == 0) {
            state.PauseTiming();
            QElapsedTimer compile;
            compile.start();
            main.CodePanel().Recompile();
            compileMs = static_cast<double>(compile.nsecsElapsed()) / 1e6;
            Idle(30);
            state.ResumeTiming();
        }
    }
    const auto& typed = static_cast<const Core::TextObject&>(*main.Controller().Document().Objects.front());
    if (!typed.Source.FixedValue.value_or(QString()).endsWith(QStringLiteral("aaaa")))
        state.SkipWithError("the keys did not reach the label");
    state.counters["compile_ms"] = compileMs;
}

// The language switched from the ribbon's choice in the program's window over a label of 60
// objects with one selected: the time from the switch until every text, the panels and the
// window's paint have run.
void SwitchLanguage(benchmark::State& state)
{
    ProgramWindow program;
    UI::ViewModels::MainViewModel& main = *program.Main;
    // Where the choice is made: the backstage's options page over the label.
    main.ShowBackstagePage(UI::ViewModels::MainViewModel::MenuPage::Options);
    Idle(200);
    // The switch has reacted once the window's last repaint it caused is done.
    struct LastPaint : QObject {
        QElapsedTimer* clock = nullptr;
        qint64 at = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (clock && (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest))
                at = clock->nsecsElapsed();
            return false;
        }
    } lastPaint;
    qApp->installEventFilter(&lastPaint);
    bool english = false;
    for (auto _ : state) {
        english = !english;
        QElapsedTimer clock;
        clock.start();
        lastPaint.clock = &clock;
        lastPaint.at = 0;
        main.UseLanguage(english ? QStringLiteral("en") : QStringLiteral("es"));
        Idle(400);
        lastPaint.clock = nullptr;
        state.SetIterationTime(static_cast<double>(std::max<qint64>(lastPaint.at, 1)) / 1e9);
    }
    qApp->removeEventFilter(&lastPaint);
    if (main.IsEnglish() != english) state.SkipWithError("the language did not change");
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(UI::Styles::CreateAppStyle());
    UI::Styles::Skins::Apply(UI::Styles::AppSkin::TarelLight);
    benchmark::RegisterBenchmark("typing/properties_key/60_objects (target_ms_max=16)", TypeInProperties)
        ->Iterations(40)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("typing/language_switch/60_objects (target_ms_max=100)", SwitchLanguage)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
