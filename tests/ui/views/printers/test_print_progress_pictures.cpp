#include "MainViewFixture.h"

#include "printing/ZplEmulator.h"
#include "support/LoopbackPrinter.h"
#include "ui/views/printers/PrintProgressView.h"

#include "support/AwaitTask.h"
#include "support/HeldMonitorClock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace std::chrono_literals;
using TarelBarcode::Printing::PrinterProblem;
using TarelBarcode::Printing::PrinterProfile;
using TarelBarcode::Printing::PrintHistoryEntry;
using TarelBarcode::Printing::PrintOutcome;
using TarelBarcode::Printing::PrintProgress;
using TarelBarcode::UI::ViewModels::PrintProgressViewModel;
using TarelBarcode::UI::Views::PrintProgressView;

using HeldClock = TarelBarcode::Testing::HeldMonitorClock;

void Save(QWidget& widget, const QString& name)
{
    SavePicture(widget, QString(name).remove(QStringLiteral(".png")));
}

class PrintProgressPicture : public MainViewFixture {};

// Under xvfb-run the panel is drawn by a real X server in each phase of a job; the pictures are
// kept in the artefacts folder.
TEST_F(PrintProgressPicture, EachPhase)
{
    if (!TarelBarcode::Testing::PictureFolder()) GTEST_SKIP() << "pictures are taken by the run under xvfb-run";
    TarelBarcode::Testing::ZplEmulator printer;
    printer.Script({{{TarelBarcode::Testing::HostStatus({}, 0, {}, 13)}}});
    const PrinterProfile profile =
        TarelBarcode::Testing::LoopbackProfile(QStringLiteral("Bodega 1"), printer.Port(), QStringLiteral("zpl"));
    PrinterProfile spooler = profile;
    spooler.Name = QStringLiteral("Oficina");
    spooler.LanguageId = QStringLiteral("tspl");
    spooler.Connection = TarelBarcode::Printing::ConnectionKind::SystemQueue;

    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    PrintProgressViewModel model({[&now] { return now; }, std::make_shared<HeldClock>()}, nullptr);
    // A page beneath, so the dimmed layer shows what it covers.
    QWidget page;
    page.resize(900, 680);
    page.setStyleSheet(QStringLiteral("background: #FFFFFF;"));
    auto* column = new QVBoxLayout(&page);
    for (const char* line : {"Print", "Printer: Bodega 1", "Quantity: 20", "Copies: 1"}) {
        auto* label = new QLabel(QString::fromLatin1(line));
        label->setStyleSheet(QStringLiteral("font-size: 18px; color: #0F172A;"));
        column->addWidget(label);
    }
    column->addStretch();
    PrintProgressView view(model, &page);
    page.show();

    std::unique_ptr<QCoro::Task<>> watch;
    auto follow = [&] {
        model.Start(profile, 20);
        now += 2s;
        watch = std::make_unique<QCoro::Task<>>(model.WatchAsync(profile, 1));
        // The emulator's first answer: 7 of 20 out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.Printed() == 7; }, 5000)) << "the first answer never came";
        now += 20s;
        model.Apply(PrintProgress{8, 20, {}, false, false});
        now += 40s;
        model.Apply(PrintProgress{12, 20, {}, false, false});
    };
    auto end = [&] {
        if (watch && !watch->isReady()) {
            model.Stop();
            TarelBarcode::Testing::Await(std::move(*watch));
        }
        watch.reset();
    };

    model.Start(profile, 20);
    now += 1s;
    model.RefreshTimes();
    Save(page, QStringLiteral("progress-sending.png"));

    follow();
    Save(page, QStringLiteral("progress-printing.png"));
    model.Apply(PrintProgress{12, 20, {PrinterProblem::Paused}, false, false});
    Save(page, QStringLiteral("progress-paused.png"));
    model.Apply(PrintProgress{13, 20, {PrinterProblem::PaperOut, PrinterProblem::HeadOpen}, false, false});
    Save(page, QStringLiteral("progress-stopped.png"));
    now += 50s;
    model.Apply(PrintProgress{20, 20, {}, true, false});
    Save(page, QStringLiteral("progress-done.png"));
    end();

    follow();
    model.Apply(PrintProgress{12, 20, {}, false, true});
    Save(page, QStringLiteral("progress-lost.png"));
    end();

    follow();
    TarelBarcode::Testing::Await(model.CancelAsync());
    Save(page, QStringLiteral("progress-cancelled.png"));
    end();

    model.Start(spooler, 20);
    TarelBarcode::Testing::Await(model.WatchAsync(spooler, 1));
    Save(page, QStringLiteral("progress-sent.png"));

    model.Start(profile, 20);
    model.Fail(QStringLiteral("Could not connect to the printer.\nConnection refused"));
    Save(page, QStringLiteral("progress-failed.png"));
}

TEST_F(PrintProgressPicture, HistoryPage)
{
    if (!TarelBarcode::Testing::PictureFolder()) GTEST_SKIP() << "pictures are taken by the run under xvfb-run";
    auto entry = [](int minutesAgo, const char* label, const char* printer, int requested, std::optional<int> printed,
                    PrintOutcome outcome, const char* data = "", const char* notes = "") {
        PrintHistoryEntry e;
        e.When = QDateTime(QDate(2026, 3, 5), QTime(16, 30)).addSecs(-60 * minutesAgo);
        e.User = QStringLiteral("ana");
        e.Label = QString::fromUtf8(label);
        e.Printer = QString::fromUtf8(printer);
        e.Language = QStringLiteral("ZPL");
        e.Requested = requested;
        e.Printed = printed;
        e.Outcome = outcome;
        e.Data = QString::fromUtf8(data);
        e.Notes = QString::fromUtf8(notes);
        return e;
    };
    model.history = {
        entry(3, "Envio", "Bodega 1", 120, 120, PrintOutcome::Completed, "Pedido 4411 · 120 registros"),
        entry(18, "Lote 42", "Bodega 1", 40, 17, PrintOutcome::Cancelled),
        entry(45, "Precio anaquel", "Oficina", 300, std::nullopt, PrintOutcome::Sent),
        entry(80, "Farmacia", "Bodega 2", 24, 24, PrintOutcome::Completed, "", "sin papel · cabezal abierto"),
        entry(130, "", "Bodega 2", 10, 6, PrintOutcome::NoAnswer),
        entry(600, "Joyería", "Caja serie", 50, 30, PrintOutcome::Interrupted),
    };
    auto& v = Show();
    vm().SetRibbonIndex(0);
    vm().SetBackstagePage(3);
    Pump();
    Save(v, QStringLiteral("history-page.png"));
    auto* search = Find<QLineEdit>(QStringLiteral("HistorySearch"));
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("bodega 1"));
    Save(v, QStringLiteral("history-page-search.png"));
    search->setText(QStringLiteral("nada"));
    Save(v, QStringLiteral("history-page-nothing-found.png"));
    vm().CloseBackstage();
}

}  // namespace
