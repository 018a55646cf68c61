#include "data/CsvProvider.h"
#include "printing/PrintHistory.h"
#include "support/AwaitTask.h"
#include "support/QtTestApp.h"
#include "support/ScriptedDialogs.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/printers/PrintHistoryViewModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <thread>

namespace {

using TarelBarcode::Data::CsvProvider;
using TarelBarcode::Printing::PrintHistory;
using TarelBarcode::Printing::PrintHistoryEntry;
using TarelBarcode::Printing::PrintOutcome;
using TarelBarcode::Testing::ScriptedDialogs;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::Services::LocalStorageFile;
using TarelBarcode::UI::ViewModels::IDialogs;
using TarelBarcode::UI::ViewModels::PrintHistoryViewModel;

// Every test process keeps its history in a folder of its own (CTest runs them side by side).
void UsePrivateHistory()
{
    static QTemporaryDir dir;
    static const bool set = qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
    (void)set;
}

PrintHistoryEntry Entry(const QString& label, const QString& printer, int32_t requested, std::optional<int32_t> printed,
                        PrintOutcome outcome, const QString& data = {}, const QString& notes = {})
{
    PrintHistoryEntry e;
    e.When = QDateTime(QDate(2026, 3, 5), QTime(9, 41, 7));
    e.User = QStringLiteral("ana");
    e.Label = label;
    e.Printer = printer;
    e.Language = QStringLiteral("ZPL");
    e.Requested = requested;
    e.Printed = printed;
    e.Outcome = outcome;
    e.Data = data;
    e.Notes = notes;
    e.Seconds = 12.5;
    return e;
}

class PrintHistoryPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UsePrivateHistory();
        TarelBarcode::Testing::EnsureCoreApplication();
    }
    void SetUp() override
    {
        Texts::Current().Use(AppLanguage::English);
        PrintHistory::Clear();
        // Added oldest first: the page shows the newest first.
        for (const auto& e :
             {Entry(QStringLiteral("Envio"), QStringLiteral("Bodega"), 1200, 1200, PrintOutcome::Completed),
              Entry(QString(), QStringLiteral("Oficina"), 34, std::nullopt, PrintOutcome::Sent),
              Entry(QStringLiteral("Lote 42"), QStringLiteral("Bodega 2"), 10, 3, PrintOutcome::Cancelled,
                    QStringLiteral("Lote=A7; \"rojo\"")),
              Entry(QStringLiteral("=HYPERLINK(\"http://x\")"), QStringLiteral("Bodega"), 5, 5, PrintOutcome::Completed,
                    {}, QStringLiteral("paper out")),
              Entry(QStringLiteral("Precio"), QStringLiteral("Caja"), 7, 2, PrintOutcome::NoAnswer)})
            PrintHistory::Add(e);
        QCoreApplication::processEvents();  // the notices of the adds above, before the page exists
        page =
            std::make_unique<PrintHistoryViewModel>([this]() -> IDialogs* { return withDialogs ? &dialogs : nullptr; });
        page->Reload();
    }
    void TearDown() override { EXPECT_TRUE(dialogs.Done()) << "dialogs left in the script"; }

    QStringList Labels() const
    {
        QStringList labels;
        for (const auto& row : page->Rows()) labels << row.Label();
        return labels;
    }
    static void Run(QCoro::Task<> task) { TarelBarcode::Testing::Await(std::move(task)); }

    ScriptedDialogs dialogs;
    bool withDialogs = true;
    std::unique_ptr<PrintHistoryViewModel> page;
    QTemporaryDir out;
};

TEST_F(PrintHistoryPageTest, RowsShowWhatEachJobDid)
{
    ASSERT_EQ(page->Rows().size(), 5u);
    struct Expected {
        const char* label;
        const char* count;
        const char* outcome;
        bool problem;
        const char* details;
    };
    const Expected expected[] = {
        {"Precio", "2 of 7", "No answer", true, ""},
        {"=HYPERLINK(\"http://x\")", "5 of 5", "Completed", true, "paper out"},
        {"Lote 42", "3 of 10", "Cancelled", true, "Lote=A7; \"rojo\""},
        {"\u2014", "34 sent", "Sent", false, ""},
        {"Envio", "1200 of 1200", "Completed", false, ""},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& row = page->Rows()[i];
        const Expected& e = expected[i];
        EXPECT_EQ(row.Label(), e.label) << i;
        EXPECT_EQ(row.Count, e.count) << i;
        EXPECT_EQ(row.Outcome, e.outcome) << i;
        EXPECT_EQ(row.IsProblem, e.problem) << i;
        EXPECT_EQ(row.Details(), e.details) << i;
        EXPECT_EQ(row.HasDetails(), *e.details != 0) << i;
    }
    EXPECT_EQ(page->Rows()[3].Printer(), "Oficina \u00B7 ZPL");
    EXPECT_EQ(
        page->Rows()[0].When,
        TarelBarcode::UI::Localization::ShortDateTime(QLocale(QStringLiteral("en-US")), page->Rows()[0].Entry.When));
    EXPECT_TRUE(page->Rows()[0].When.startsWith(page->Rows()[0].Entry.When.toString(QStringLiteral("M/d/yyyy "))));
    // Printed where counted, else requested: 2 + 5 + 3 + 34 + 1200.
    EXPECT_EQ(page->Summary(), "5 jobs \u00B7 1,244 labels");

    Texts::Current().Use(AppLanguage::Spanish);
    EXPECT_EQ(page->Rows()[0].Outcome, "No answer") << "texts change at the next rebuild";
    page->Apply();
    EXPECT_EQ(page->Rows()[0].Outcome, "Sin respuesta");
    EXPECT_EQ(page->Rows()[3].Count, "34 enviadas");
}

TEST_F(PrintHistoryPageTest, AFailedJobCountsNoLabelAsSent)
{
    PrintHistory::Clear();
    // The second as files written before failures kept their count hold it.
    for (const auto& e :
         {Entry(QStringLiteral("Rechazada"), QStringLiteral("Nadie"), 3, 0, PrintOutcome::Failed),
          Entry(QStringLiteral("Vieja"), QStringLiteral("Nadie"), 1000, std::nullopt, PrintOutcome::Failed),
          Entry(QStringLiteral("Buena"), QStringLiteral("Bodega"), 4, std::nullopt, PrintOutcome::Sent)})
        PrintHistory::Add(e);
    page->Reload();
    ASSERT_EQ(page->Rows().size(), 3u);
    EXPECT_EQ(page->Rows()[0].Count, "4 sent");
    EXPECT_EQ(page->Rows()[1].Count, "0 of 1000");
    EXPECT_EQ(page->Rows()[2].Count, "0 of 3");
    EXPECT_EQ(page->Rows()[2].Outcome, "Error");
    EXPECT_EQ(page->Summary(), "3 jobs \u00B7 4 labels");
}

TEST_F(PrintHistoryPageTest, SearchFiltersTheLoadedJobs)
{
    struct Case {
        const char* name;
        const char* search;
        QStringList labels;
    };
    const Case cases[] = {
        {"nothing typed", "", {"Precio", "=HYPERLINK(\"http://x\")", "Lote 42", "\u2014", "Envio"}},
        {"blanks only", "   ", {"Precio", "=HYPERLINK(\"http://x\")", "Lote 42", "\u2014", "Envio"}},
        {"printer, any case, trimmed", "  bODEGA ", {"=HYPERLINK(\"http://x\")", "Lote 42", "Envio"}},
        {"data", "a7", {"Lote 42"}},
        {"notes", "PAPER", {"=HYPERLINK(\"http://x\")"}},
        {"user", "ana", {"Precio", "=HYPERLINK(\"http://x\")", "Lote 42", "\u2014", "Envio"}},
        {"language is not searched", "zpl", {}},
        {"outcome text is not searched", "cancelled", {}},
        {"time is not searched", "2026", {}},
    };
    for (const Case& c : cases) {
        page->SetSearch(QString::fromUtf8(c.search));
        EXPECT_EQ(Labels(), c.labels) << c.name;
        EXPECT_EQ(page->IsEmpty(), c.labels.isEmpty()) << c.name;
        EXPECT_EQ(page->ExportCommand()->CanExecute(), !c.labels.isEmpty()) << c.name;
        EXPECT_EQ(page->ClearCommand()->CanExecute(), !c.labels.isEmpty()) << c.name;
    }
    EXPECT_EQ(page->Summary(), "0 jobs \u00B7 0 labels");
    EXPECT_EQ(PrintHistory::Load().size(), 5u) << "a search reads, never writes";
}

TEST_F(PrintHistoryPageTest, ExportWritesWhatIsShownAsCsvThatReadsBack)
{
    EXPECT_EQ(PrintHistoryViewModel::ExportName(QDate(2025, 3, 5)), "historial-impresion-2025-03-05");
    const QString path = out.filePath(QStringLiteral("export.csv"));
    dialogs.Then(QStringLiteral("SaveFile"), LocalStorageFile::Of(path));
    page->SetSearch(QStringLiteral("bodega"));
    Run(page->ExportAsync());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].Picker.SuggestedName,
              "historial-impresion-" + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + ".csv");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto table = CsvProvider::Parse(CsvProvider::Decode(bytes, std::nullopt), std::nullopt, true);
    EXPECT_EQ(table.Columns,
              QStringLiteral("Date|User|Label|Printer|Language|Requested|Printed|Result|Data|Notes|Seconds")
                  .split(QLatin1Char('|')));
    ASSERT_EQ(table.Rows.size(), 3);
    const QStringList formula{
        "2026-03-05 09:41:07", "ana", "'=HYPERLINK(\"http://x\")", "Bodega", "ZPL", "5", "5", "Completed", "",
        "paper out",           "12"};
    EXPECT_EQ(table.Rows[0], formula) << "a label a spreadsheet would run is defused";
    EXPECT_EQ(table.Rows[1][2], "Lote 42");
    EXPECT_EQ(table.Rows[1][8], "Lote=A7; \"rojo\"") << "quotes and separators survive";
    EXPECT_EQ(table.Rows[2][6], "1200");
}

TEST_F(PrintHistoryPageTest, ExportWithoutAFileOrADialogServiceWritesNothing)
{
    dialogs.Then(QStringLiteral("SaveFile"));  // cancelled
    Run(page->ExportAsync());
    EXPECT_EQ(dialogs.calls.size(), 1u);
    withDialogs = false;
    Run(page->ExportAsync());
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(PrintHistoryPageTest, ClearAsksFirstAndDeletesOnlyOnYes)
{
    const QByteArray before = [] {
        QFile f(PrintHistory::Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());

    // Without a dialog service nobody could say yes: the history stays.
    withDialogs = false;
    Run(page->ClearAsync());
    EXPECT_TRUE(QFile::exists(PrintHistory::Path()));
    withDialogs = true;

    dialogs.Then(QStringLiteral("Confirm"), false);
    Run(page->ClearAsync());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].Arguments,
              (QStringList{"Print history", "Clear the whole print history on this computer? This cannot be undone.",
                           "Clear history", "Cancel"}));
    QFile kept(PrintHistory::Path());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->Rows().size(), 5u);

    dialogs.Then(QStringLiteral("Confirm"), true);
    Run(page->ClearAsync());
    EXPECT_FALSE(QFile::exists(PrintHistory::Path()));
    // The page empties through the history's change notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->IsEmpty(); }, 2000));
    EXPECT_FALSE(page->ClearCommand()->CanExecute());
}

TEST_F(PrintHistoryPageTest, AJobRecordedOnAnotherThreadReachesThePageOnItsOwn)
{
    page->SetSearch(QStringLiteral("caja"));
    Qt::HANDLE seenOn = nullptr;
    QObject::connect(page.get(), &PrintHistoryViewModel::RowsChanged, [&] { seenOn = QThread::currentThreadId(); });
    std::thread writer([] {
        PrintHistory::Add(Entry(QStringLiteral("Caja grande"), QStringLiteral("Caja"), 1, 1, PrintOutcome::Completed));
    });
    writer.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Rows().size() == 2; }, 2000));
    EXPECT_EQ(seenOn, QThread::currentThreadId());
    EXPECT_EQ(Labels(), (QStringList{"Caja grande", "Precio"})) << "newest first, search kept";
}

}  // namespace
