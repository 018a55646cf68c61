#include "PrintPageFixture.h"
#include "StreamLabel.h"

#include "core/languages/EscPosCompiler.h"
#include "core/languages/JobCompiler.h"

#include <QThread>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;

namespace {

// A print page over the label of records read from a file, every record marked: more than a
// preview's records make a large job, counted whole and compiled for its first records only.
class LargePageTest : public PrintPageTest {
protected:
    void SetUp() override
    {
        PrintPageTest::SetUp();
        csv = dir.filePath("lotes.csv");
        StreamLabel::Bind(document, csv);
    }

    std::unique_ptr<Page> OpenMarked(const Printing::PrinterProfile& printer,
                                     int64_t budget = Core::MachineMemory::Budget())
    {
        UI::ViewModels::PrintPageServices parts;
        parts.Compile.Renderer = renderer;
        parts.Compile.MemoryBudget = budget;
        parts.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); };
        parts.UserName = [] { return QStringLiteral("ana"); };
        std::vector<Printing::PrinterProfile> printers{printer};
        auto page = std::make_unique<Page>(document, printers, &printers.front(), &stored, &access, std::move(parts));
        EXPECT_TRUE(SpinUntil([&] { return !page->Records().IsLoadingRecords(); }));
        page->Records().SelectRecords(true);
        return page;
    }

    QString csv;
    Data::DataAccess access{nullptr, {}};
    std::shared_ptr<WatchingRenderer> renderer = std::make_shared<WatchingRenderer>();
};

// The counts are the whole job's, a quantity field's copies too; the code shown is that of the
// first records only, and a job of up to a preview's records is compiled whole.
TEST_F(LargePageTest, ALargeJobIsCountedWholeAndCompiledForItsFirstRecords)
{
    struct Case {
        const char* name;
        int rows;
        bool quantityField;  // each record twice, from its own field
        int32_t fixedCopies;
        int64_t labels;
        const char* labelsText;
        bool partial;
    };
    const Case cases[] = {
        {"records", StreamLabel::Rows, false, 1, 3000, "3,000", true},
        {"a quantity field", StreamLabel::Rows, true, 1, 6000, "6,000", true},
        {"up to a preview's records", 150, false, 1, 150, "150", false},
        {"fixed copies past the cap count as many as a quantity field may", StreamLabel::Rows, false, 1000000000,
         300000000, "300,000,000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.quantityField) {
            document.DataSource->CopiesMode = Core::DataCopiesMode::FromField;
            document.DataSource->QuantityField = "Cantidad";
            QByteArray text = "Nombre;Codigo;Cantidad\n";
            for (int i = 0; i < c.rows; ++i)
                text += "R" + QByteArray::number(i) + ";C" + QByteArray::number(i) + ";2\n";
            StreamLabel::Write(csv, text);
        } else {
            document.DataSource->CopiesMode = Core::DataCopiesMode::Fixed;
            document.DataSource->Copies = c.fixedCopies;
            StreamLabel::WriteRows(csv, -1, c.rows);
        }
        renderer->Forget();
        LoopbackPrinter printer;
        auto page = OpenMarked(Printer("Bodega", printer.Port()));
        EXPECT_EQ(page->CodeIsPartial(), c.partial);
        EXPECT_EQ(page->LabelsToPrintText(), F("PrintLabelsToPrint", c.labelsText)) << "the counts are the whole job's";
        const auto shown = renderer->Threads();
        EXPECT_TRUE(shown.contains("R0"));
        EXPECT_FALSE(shown.contains(QString("R%1").arg(Page::PreviewRecords)))
            << "the page compiles its first records only";
        page->Settings().SetCopies(Core::Decimal(2));
        EXPECT_EQ(page->RowsText(), F("PrintTotalText", static_cast<qlonglong>(c.labels), 2LL, 1LL, 2LL * c.labels));
    }
}

// More marked records than are searched on the spot are counted and their first ones compiled on
// a worker, at every change of the marks and at the print's own start; a change while that runs
// stops the print as a changed job, and the job that goes is the whole one.
TEST_F(LargePageTest, ManyMarkedRecordsAreCountedAndCompiledOffTheWindowsThread)
{
    const int many = Page::SearchOnWorker + 1000;
    StreamLabel::WriteRows(csv, -1, many);
    LoopbackPrinter printer;
    auto page = OpenMarked(Printer("Bodega", printer.Port()));
    ASSERT_TRUE(SpinUntil([&] { return page->LabelsToPrintText() == F("PrintLabelsToPrint", "6,000"); }));
    EXPECT_NE(renderer->Threads().at("R0"), QThread::currentThread()) << "the marks' compile is a worker's";

    renderer->Forget();
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), F("PrintConfirmLarge", many));
    ASSERT_TRUE(renderer->Threads().contains("R0"));
    EXPECT_NE(renderer->Threads().at("R0"), QThread::currentThread()) << "so is the print's own";

    QCoro::Task<> changed = page->Send().PrintCommand()->ExecuteAsync();
    page->Settings().SetCopies(Core::Decimal(2));
    Wait(std::move(changed));
    EXPECT_EQ(page->Send().Status(), T("PrintJobChanged"));
    EXPECT_EQ(printer.Connections(), 0);
    ASSERT_TRUE(SpinUntil(
        [&] { return page->RowsText() == F("PrintTotalText", static_cast<qlonglong>(many), 2LL, 1LL, 2LL * many); }));
    page->Settings().SetCopies(Core::Decimal(1));

    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), F("PrintConfirmLarge", many));
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    const std::optional<QByteArray> job = printer.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(StreamLabel::Labels(*job), many);
    EXPECT_TRUE(job->contains(QByteArray("C") + QByteArray::number(many - 1)));
    EXPECT_EQ(page->Send().Status(), F("PrintSent", many, "Bodega"));
    const auto history = History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].Requested, many);
}

// A job past what a compile of the page may hold is shown by its first labels only, never built
// whole on the window's thread: its print makes it part by part, every label of it.
TEST_F(LargePageTest, AJobPastWhatThePageCompilesIsShownByItsFirstLabelsAndSentWhole)
{
    struct Case {
        const char* name;
        bool bound;  // two records whose quantity field says 300; else 300 labels of 2 copies
    };
    const Case cases[] = {{"a quantity field of many labels", true}, {"a label of many copies", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::PrintJobSettings whole;
        if (c.bound) {
            document.DataSource->CopiesMode = Core::DataCopiesMode::FromField;
            document.DataSource->QuantityField = "Cantidad";
            StreamLabel::Write(csv, "Nombre;Codigo;Cantidad\nR0;C0;300\nR1;C1;300\n");
            std::vector<Core::PrintRecord> records(2);
            for (int i = 0; i < 2; ++i) {
                records[i].Fields = {{"Nombre", QString("R%1").arg(i)}, {"Codigo", QString("C%1").arg(i)}};
                records[i].Copies = 300;
            }
            whole.Records = std::move(records);
        } else {
            document = Core::LabelDocument();
            AddText(5000, 5000, QStringLiteral("texto"), QStringLiteral("HOLA"));
            whole.Quantity = 300;
            whole.Copies = 2;
        }
        // The page may hold a quarter of half the job.
        const Core::EscPosCompiler escpos;
        const Core::CompileResult once =
            Core::JobCompiler::Compile(escpos, document, Core::PrintJob(whole), Core::CompileOptions(renderer));
        ASSERT_FALSE(once.HasErrors());
        const int64_t budget = once.Data.size() / 2;

        renderer->Forget();
        LoopbackPrinter printer;
        auto page = OpenMarked(Printer("Bodega", printer.Port(), "escpos"), budget);
        if (!c.bound) {
            page->Settings().SetQuantity(Core::Decimal(300));
            page->Settings().SetCopies(Core::Decimal(2));
        }
        EXPECT_TRUE(page->CodeIsPartial());
        EXPECT_EQ(page->ErrorCount(), 0);
        EXPECT_FALSE(page->Code().isEmpty());
        EXPECT_LE(page->SendBytes().size(), budget / 4) << "the page holds what it shows";
        if (c.bound) {
            EXPECT_FALSE(renderer->Threads().contains("R1")) << "the page compiles the first record only";
        }

        Wait(page->Send().PrintCommand()->ExecuteAsync());
        EXPECT_EQ(page->Send().Status(), F("PrintConfirmLarge", 600));
        Wait(page->Send().PrintCommand()->ExecuteAsync());
        const std::optional<QByteArray> job = printer.NextJob();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->count(QByteArray("\x1dV\x42\x00", 4)), 600) << "every label's raster and cut went";
        EXPECT_EQ(page->Send().Status(), F("PrintSent", 600, "Bodega"));

        // A file is written whole: past the budget the save is refused and writes nothing.
        const QString path = dir.filePath("lotes.bin");
        page->SetPickSaveFile([path](QString, QString) -> QCoro::Task<UI::Services::StorageFile> {
            co_return UI::Services::LocalStorageFile::Of(path);
        });
        if (!c.bound) {
            page->Settings().SetQuantity(Core::Decimal(300));
            page->Settings().SetCopies(Core::Decimal(2));
        } else {
            page->Records().SelectRecords(true);
        }
        page->Settings().SetPrintToFile(true);
        Wait(page->Send().PrintCommand()->ExecuteAsync());
        Wait(page->Send().PrintCommand()->ExecuteAsync());
        EXPECT_EQ(page->Send().Status(), T("WarnJobTooLarge"));
        EXPECT_FALSE(QFile::exists(path));
    }
}

}  // namespace
