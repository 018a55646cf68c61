/*
 * Checks how rows read from a label's data source are loaded, searched, marked, previewed and
 * printed. The fixtures bind the label to a small CSV file before a page or records part is built,
 * since building it starts the first read; the helpers then spin the event loop until that read
 * ends. Marks live on the loaded records and searches narrow the shown rows, so the two are
 * compared through separate helpers. Later fixtures and tests swap the binding for a held MySQL
 * load or an SQLite file to check overlapping loads and refused writes.
 */
#include "PrintPageFixture.h"
#include "RecordsPartFixture.h"

#include <QFile>
#include <QFutureInterface>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;

namespace {

// Replaces the whole content, so a test can rewrite the same path to simulate a changed source. A
// failed ASSERT leaves this function alone: the calling test is marked failed but carries on.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Binds the label to a CSV file of products, its name printed from the "Nombre" field.
void BindProducts(Core::LabelDocument& document, const QString& csv)
{
    // The values are picked to tell matches apart: 0042 is held by two products and 42 by another,
    // so a partial or numeric comparison would show up as an extra match. The quantities differ so
    // that label counts reveal which records were used.
    WriteFile(csv, "Nombre;Codigo;Cantidad\nAgua;0042;1\nPan;42;2\nJosé;0042;1\nLeche;7;3\n");
    Core::DataSourceBinding binding;
    binding.Provider = Core::DataProviderKind::Csv;
    binding.Connection = Core::DataConnection();
    binding.Connection->FilePath = csv;
    binding.Connection->Delimiter = ";";
    document.DataSource = binding;
    auto field = std::make_unique<Core::DatabaseFieldVariable>();
    field->Name = "Nombre";
    field->FieldName = "Nombre";
    document.Variables.emplace_back(std::move(field));
    // The cast is unchecked, so the fixture's document must already hold a text object in first
    // place.
    static_cast<Core::TextObject*>(document.Objects.front().get())->Source = Core::ValueSource::Variable("Nombre");
}

// Reads the first column of the rows now shown, in grid order. A row without cells gives an empty
// name instead of failing.
QStringList Names(const UI::ViewModels::ShownRows& rows)
{
    QStringList names;
    for (qsizetype i = 0; i < rows.size(); ++i) names << rows[i].Cells.value(0);
    return names;
}

// Walks the loaded records and not the shown rows, so a mark on a row hidden by a search is still
// counted.
QStringList Marked(const UI::ViewModels::PrintRecordsViewModel& records)
{
    QStringList names;
    for (const auto& row : records.LoadedRecords())
        if (row.IsSelected) names << row.Cells.value(0);
    return names;
}

// A print page over the label of products.
class PrintRecordsTest : public PrintPageTest {
protected:
    // The base set-up comes first because the binding is written into the document the fixture
    // prepares. The binding must be in place before a test opens a page, which reads it at once.
    void SetUp() override
    {
        PrintPageTest::SetUp();
        BindProducts(document, csv);
    }

    void WriteCsv(const QByteArray& text) { WriteFile(csv, text); }

    // Opens a page and waits out its first read. A read that never ends fails the expectation, but
    // the page is still returned and the test goes on.
    std::unique_ptr<Page> OpenLoaded(const std::vector<Printing::PrinterProfile>& printers,
                                     std::chrono::milliseconds reloadDelay = std::chrono::milliseconds(500))
    {
        auto page = Open(printers, &access, reloadDelay);
        EXPECT_TRUE(SpinUntil([&] { return !page->Records().IsLoadingRecords(); }));
        return page;
    }

    // The leading :: reaches the free function, which this member would otherwise hide.
    static QStringList Marked(const Page& page) { return ::Marked(page.Records()); }

    QString csv = dir.filePath("productos.csv");
    // The page gets a pointer to this object, so it has to outlive the page; pages are locals of
    // the test body and go first. The empty second argument is the password prompt, which a CSV
    // file does without.
    Data::DataAccess access{nullptr, {}};
};

// The records part alone over the label of products.
class ProductRecordsTest : public RecordsPartTest {
protected:
    void SetUp() override
    {
        RecordsPartTest::SetUp();
        BindProducts(document, csv);
    }

    void WriteCsv(const QByteArray& text) { WriteFile(csv, text); }

    std::unique_ptr<PageRecords> Loaded(std::chrono::milliseconds reloadDelay = std::chrono::milliseconds(500))
    {
        auto records = MakeRecords(&access, reloadDelay);
        EXPECT_TRUE(SpinUntil([&] { return !records->IsLoadingRecords(); }));
        return records;
    }

    QString csv = dir.filePath("productos.csv");
    Data::DataAccess access{nullptr, {}};
};

TEST_F(PrintRecordsTest, NothingPrintsUntilRecordsAreMarked)
{
    LoopbackPrinter printer;
    auto page = OpenLoaded({Printer("Bodega", printer.Port())});
    EXPECT_EQ(Names(page->Records().Rows()), (QStringList{"Agua", "Pan", "José", "Leche"}));
    // The two figures are marked and loaded records: none of four.
    EXPECT_EQ(page->Records().RecordsStatus(), F("PrintRecordsStatus", 0, 4));
    EXPECT_EQ(page->Preview().PreviewCaption(), T("PreviewNothing"));
    EXPECT_FALSE(page->Preview().PreviewNextCommand()->CanExecute());
    EXPECT_FALSE(page->Preview().PreviewPreviousCommand()->CanExecute());
    for (const auto& warning : page->Warnings().Items())
        EXPECT_NE(warning.Code, Core::WarningCode::DataNoRecords) << "no marked record is not reported as an error";

    // The command can still be run with nothing marked; it answers with a message and never opens
    // a connection to the printer.
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    EXPECT_EQ(page->Send().Status(), T("PrintNoRecordsMarked"));
    EXPECT_EQ(printer.Connections(), 0);
}

// While the records are still being read, nobody has had the chance to mark one: the check says
// nothing about marked records until they are in.
TEST_F(PrintRecordsTest, WhileRecordsAreReadTheCheckSaysNothingOfMarkedRecords)
{
    // Enough rows that the read is still going when the page is first built.
    QByteArray rows = "Nombre;Codigo;Cantidad\n";
    for (int i = 0; i < 200000; ++i) rows += "Producto " + QByteArray::number(i) + ";" + QByteArray::number(i) + ";1\n";
    WriteCsv(rows);
    LoopbackPrinter printer;
    auto page = Open({Printer("Bodega", printer.Port())}, &access);
    // Guards the test itself: had the read already ended, the loop below would prove nothing about
    // the time before it.
    ASSERT_TRUE(page->Records().IsLoadingRecords());
    for (const auto& warning : page->Warnings().Items())
        EXPECT_NE(warning.Code, Core::WarningCode::DataNoRecords) << "said before the records were read";
    // Lets the read finish while the page, its data access and the file are all still there.
    EXPECT_TRUE(SpinUntil([&] { return !page->Records().IsLoadingRecords(); }));
}

TEST_F(PrintRecordsTest, MarkedRecordsMakeTheJobItsCountsAndPreviewAndAreUnmarkedAfterThePrint)
{
    // Copies come from the "Cantidad" column, so the page no longer asks for a quantity. This is
    // set before the page opens so that its first build already uses it.
    document.DataSource->CopiesMode = Core::DataCopiesMode::FromField;
    document.DataSource->QuantityField = "Cantidad";
    LoopbackPrinter printer;
    auto page = OpenLoaded({Printer("Bodega", printer.Port())});
    EXPECT_FALSE(page->Settings().AsksQuantity());
    EXPECT_EQ(page->Settings().CopiesText(), F("PrintCopiesField", "Cantidad"));
    // Marks Pan, with quantity 2, and Leche, with quantity 3: five labels from two records.
    page->Records().SetRecordMarked(1, true);
    page->Records().SetRecordMarked(3, true);

    const auto records = page->Records().SelectedRecords();
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ(records->at(0).Fields.at("Nombre"), "Pan");
    EXPECT_EQ(records->at(1).Copies, 3);
    EXPECT_EQ(page->LabelsToPrintText(), F("PrintLabelsToPrint", "5"));
    EXPECT_EQ(page->Records().RecordsStatus(), F("PrintRecordsStatus", 2, 4));
    // The index counts labels from zero across the marked records: 0 and 1 are Pan's, 2 is the
    // first of Leche's. The caption shows it as label 3 of 5, record 2.
    page->Preview().SetPreviewIndex(2);
    EXPECT_EQ(page->Preview().PreviewCaption(), F("PreviewCaptionRecord", 3, 5, 2))
        << "the third label is Leche's first";

    // Row 0 is Agua, which has no label in the job, so the preview cannot point at a label index
    // for it.
    page->Preview().SetCurrentRecord(0);
    EXPECT_EQ(page->Preview().PreviewCaption(), T("PreviewUnmarked")) << "an unmarked row is shown alone";
    page->Preview().SetCurrentRecord(3);
    EXPECT_EQ(page->Preview().PreviewIndex(), 2) << "a marked row shows its first label";

    page->Records().SetOnlyMarked(true);
    EXPECT_EQ(Names(page->Records().Rows()), (QStringList{"Pan", "Leche"}));
    // Taken before printing, because a successful print clears the marks and the page would then
    // compile a different job.
    const QByteArray bytes = page->SendBytes();
    Wait(page->Send().PrintCommand()->ExecuteAsync());
    const std::optional<QByteArray> sent = printer.NextJob();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(*sent, bytes);
    EXPECT_TRUE(sent->contains("Pan") && sent->contains("Leche") && !sent->contains("Agua"));
    EXPECT_EQ(page->Send().Status(), F("PrintSent", 5, "Bodega"));
    EXPECT_TRUE(Marked(*page).isEmpty());
    // The marked-only filter is dropped along with the marks; left on, it would show an empty
    // grid.
    EXPECT_FALSE(page->Records().OnlyMarked());
    EXPECT_EQ(page->Records().Rows().size(), 4);
}

// The rows of a new read are other rows: none of them is the one the preview showed.
TEST_F(PrintRecordsTest, ANewReadLeavesNoRowPreviewed)
{
    auto page = OpenLoaded({});
    // A row is previewed first, so that the -1 at the end can come only from the new read and not
    // from a page that never had one.
    page->Preview().SetCurrentRecord(2);
    ASSERT_EQ(page->Preview().CurrentRecord(), 2);
    WriteCsv("Nombre;Codigo;Cantidad\nSal;1;1\n");
    Wait(page->Records().LoadRecordsAsync());
    EXPECT_EQ(Names(page->Records().Rows()), QStringList{"Sal"});
    EXPECT_EQ(page->Preview().CurrentRecord(), -1);
}

TEST_F(ProductRecordsTest, SearchAndOnlyMarkedFilterTheGridAndMarkAllMarksOnlyWhatIsShown)
{
    auto records = Loaded();
    // The search trims spaces and ignores both case and accents: "  jose " finds José.
    records->SetRecordSearch("  jose ");
    EXPECT_EQ(Names(records->Rows()), (QStringList{"José"}));
    records->SetAllVisibleMarked(true);
    EXPECT_EQ(Marked(*records), (QStringList{"José"}));
    // Every column is searched, the last one too.
    for (const auto& [search, names] : {std::pair{"agua", QStringList{"Agua"}}, std::pair{"7", QStringList{"Leche"}},
                                        std::pair{"3", QStringList{"Leche"}}}) {
        records->SetRecordSearch(search);
        EXPECT_EQ(Names(records->Rows()), names) << search;
    }
    records->SetRecordSearch("   ");
    EXPECT_EQ(records->Rows().size(), 4);
    // The value has three states: true, false and, as here with José marked among four rows, no
    // value for a mix.
    EXPECT_EQ(records->AllVisibleMarked(), std::nullopt) << "some shown rows are marked";

    records->SetOnlyMarked(true);
    // The index is a place among the loaded records, not the shown rows: the filter leaves a
    // single row, yet José is still 2.
    records->SetRecordMarked(2, false);
    EXPECT_TRUE(records->Rows().isEmpty()) << "an unmarked row leaves at once";
}

TEST_F(ProductRecordsTest, AScannedCodeMarksExactlyTheRecordsThatHoldIt)
{
    struct Case {
        const char* name;
        const char* scanned;
        QStringList marked;
        QString status;
        bool isError;
    };
    // The cases share one view model and build on each other. The second finds Pan while the
    // search still holds 0042, so the look-up covers all loaded records, and its result replaces
    // the earlier marks. " 0042 " is trimmed and does not match Pan's 42.
    const Case cases[] = {
        {"two records hold it", " 0042 ", {"Agua", "José"}, F("PrintScanFound", 2, "0042"), false},
        {"a whole cell, ignoring case", "PAN", {"Pan"}, F("PrintScanFound", 1, "PAN"), false},
        {"no record holds it: marks stay", "999", {"Pan"}, F("PrintScanNotFound", "999"), true},
    };
    auto records = Loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records->SetScanText(c.scanned);
        records->FindScannedCommand()->Execute();
        EXPECT_TRUE(records->ScanText().isEmpty());
        EXPECT_EQ(Marked(*records), c.marked);
        EXPECT_EQ(records->RecordsStatus(), c.status);
        EXPECT_EQ(records->RecordsAreError(), c.isError);
    }
    // A code that is found becomes the search text; the failed 999 left the previous one in place.
    EXPECT_EQ(records->RecordSearch(), "PAN");
}

// Many records are searched and scanned off the window's thread: a word typed key by key shows
// its answer once, and a scanned code marks its record when the look-up comes back.
TEST_F(ProductRecordsTest, ManyRecordsAreSearchedAndScannedOffTheWindowsThread)
{
    // Enough rows to pass the threshold for searching on a worker. The expected counts below also
    // need at least 6000 rows, for C5999 to exist, and no more than 12000, or Item12000 would
    // match "item12" too.
    const int rows = PageRecords::SearchOnWorker + 1000;
    QByteArray text = "Nombre;Codigo;Cantidad\n";
    for (int i = 0; i < rows; ++i) text += "Item" + QByteArray::number(i) + ";C" + QByteArray::number(i) + ";1\n";
    WriteCsv(text);
    auto records = Loaded();
    ASSERT_EQ(records->LoadedRecords().size(), size_t(rows));
    int shown = 0;
    // Connected after the first load, so the rows it showed are not counted.
    QObject::connect(records.get(), &PageRecords::RowsChanged, [&] { ++shown; });

    const QString word = "item12";
    // Sends "i", "it", "ite" and so on up to "item12" without returning to the event loop, as very
    // fast typing would.
    for (qsizetype i = 1; i <= word.size(); ++i) records->SetRecordSearch(word.left(i));
    EXPECT_EQ(records->Rows().size(), rows) << "the keys were taken before any answer";
    ASSERT_TRUE(SpinUntil([&] { return records->Rows().size() != rows; }));
    // The condition is never true: this just runs the event loop for 100 ms, giving a late answer
    // to a shorter word time to arrive and be counted.
    SpinUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(records->Rows().size(), 1 + 10 + 100) << "item12, item120 to 129, item1200 to 1299";
    EXPECT_EQ(shown, 1) << "only the last word's answer is shown";

    records->SetScanText(" c5999 ");
    records->FindScannedCommand()->Execute();
    EXPECT_TRUE(records->ScanText().isEmpty());
    // The command returns before the look-up is done, so the marks can be read only once the grid
    // has narrowed to the one match.
    ASSERT_TRUE(SpinUntil([&] { return records->Rows().size() == 1; }));
    EXPECT_EQ(Marked(*records), QStringList{"Item5999"});
    EXPECT_EQ(records->RecordSearch(), "c5999");
    EXPECT_EQ(records->RecordsStatus(), F("PrintScanFound", 1, "c5999"));
}

TEST_F(ProductRecordsTest, APromptThatFeedsAFilterReloadsOnceAfterTheLastKeystroke)
{
    auto wanted = std::make_unique<Core::KeyboardInputVariable>();
    wanted->Name = "Codigo";
    document.Variables.emplace_back(std::move(wanted));
    auto other = std::make_unique<Core::KeyboardInputVariable>();
    other->Name = "Turno";
    document.Variables.emplace_back(std::move(other));
    Core::DataFilter filter;
    filter.Field = "Codigo";
    // Spelled in capitals on purpose: the filter has to find the variable "Codigo" whatever the
    // case.
    filter.Value = Core::ValueSource::Variable("CODIGO");
    document.DataSource->Filters.push_back(filter);
    auto records = Loaded(std::chrono::milliseconds(100));
    ASSERT_EQ(records->Prompts().size(), 2);
    EXPECT_TRUE(records->FiltersUse("codigo")) << "names ignore case";
    EXPECT_FALSE(records->FiltersUse("Turno"));

    // The signal fires when loading starts and when it ends; counting only the times the flag is
    // true gives one per load. The first load ended before the connection and is left out.
    int loads = 0;
    QObject::connect(records.get(), &PageRecords::IsLoadingRecordsChanged,
                     [&] { loads += records->IsLoadingRecords() ? 1 : 0; });
    // Prompts follow the order of the variables: 0 is Codigo, which the filter reads, and 1 is
    // Turno, which it does not.
    records->Prompts()[1]->SetValue("noche");
    EXPECT_FALSE(records->IsLoadingRecords()) << "a prompt no filter reads rebuilds at once";
    // Three quick values within the 100 ms delay: a load per value would raise the count to three,
    // and the rows found must be those of the last one, 0042.
    records->Prompts()[0]->SetValue("0");
    records->Prompts()[0]->SetValue("00");
    records->Prompts()[0]->SetValue("0042");
    EXPECT_EQ(loads, 0) << "nothing is read while typing";
    ASSERT_TRUE(SpinUntil([&] { return loads == 1 && !records->IsLoadingRecords(); }));
    EXPECT_EQ(Names(records->Rows()), (QStringList{"Agua", "José"}));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    EXPECT_EQ(loads, 1);
}

// The label's saved copy stands in when the password prompt is cancelled, so each load can be
// held at its prompt and let go in any order.
class OverlappingLoadsTest : public PrintRecordsTest {
protected:
    // Turns the CSV binding into a server one with a saved copy. The copy is stored last, on the
    // binding the page will read.
    void SetUp() override
    {
        PrintRecordsTest::SetUp();
        Core::DataSourceBinding& binding = *document.DataSource;
        binding.Provider = Core::DataProviderKind::MySql;
        binding.Connection = Core::DataConnection();
        binding.Connection->Server = "127.0.0.1";
        binding.Connection->Database = "tienda";
        binding.Connection->User = "ana";
        binding.Table = "productos";
        binding.OfflineMode = Core::DataOfflineMode::SourceThenCopy;
        Copy({"Viejo"});
    }

    // Replaces the whole saved copy. Calling it between two loads gives them different rows, which
    // shows whose rows were applied.
    void Copy(const QStringList& names)
    {
        Core::DataSnapshot snapshot;
        snapshot.TakenAt = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
        snapshot.Columns = QStringList{"Nombre"};
        for (const QString& name : names) snapshot.Rows.append(QStringList{name});
        document.DataSource->Snapshot = snapshot;
    }

    // Lets a held prompt answer "cancelled".
    void Release(size_t i)
    {
        // An empty answer means cancelled. The result has to be reported before the future is
        // finished, and at() throws if load i has not asked yet.
        prompts.at(i).reportResult(std::optional<Data::PasswordAnswer>());
        prompts.at(i).reportFinished();
    }

    std::vector<QFutureInterface<std::optional<Data::PasswordAnswer>>> prompts;
    // Each load that asks for a password adds one unfinished future and waits on it, so prompts
    // are numbered in the order the loads began. The callback writes to this fixture's list, so
    // the fixture must outlive any load using it.
    Data::DataAccess held{nullptr, [this](const Core::DataSourceBinding&) {
                              prompts.emplace_back();
                              prompts.back().reportStarted();
                              return prompts.back().future();
                          }};
};

TEST_F(OverlappingLoadsTest, OnlyTheNewestLoadAppliesAndThePageLoadsUntilAllHaveEnded)
{
    // Room is set aside up front so that the list does not move the first held prompt when the
    // second is added.
    prompts.reserve(4);
    auto page = Open({Printer("Bodega", 9100)}, &held);
    ASSERT_EQ(prompts.size(), 1u);
    Copy({"Nuevo1", "Nuevo2"});
    page->Records().LoadRecordsCommand()->Execute();
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(page->Records().IsLoadingRecords());
    EXPECT_FALSE(page->Send().PrintCommand()->CanExecute());

    // The newer load ends first and its two rows appear, though loading goes on and printing stays
    // blocked until the older one ends as well.
    Release(1);
    ASSERT_TRUE(SpinUntil([&] { return page->Records().Rows().size() == 2; }));
    EXPECT_TRUE(page->Records().IsLoadingRecords()) << "the first load is still pending";
    EXPECT_FALSE(page->Send().PrintCommand()->CanExecute());
    // Marked between the two endings: if the older load replaced the rows, this mark would be lost
    // with them.
    page->Records().SetRecordMarked(0, true);

    Release(0);
    ASSERT_TRUE(SpinUntil([&] { return !page->Records().IsLoadingRecords(); }));
    EXPECT_EQ(Names(page->Records().Rows()), (QStringList{"Nuevo1", "Nuevo2"})) << "the older rows never come back";
    EXPECT_EQ(Marked(*page), (QStringList{"Nuevo1"}));
    EXPECT_TRUE(page->Send().PrintCommand()->CanExecute());
    EXPECT_TRUE(page->Records().RecordsAreError()) << "rows from the copy after a cancelled prompt";
    // One of two records is marked; the line break shows that the reason for using the copy
    // follows the counts.
    EXPECT_TRUE(page->Records().RecordsStatus().startsWith(F("PrintRecordsStatus", 1, 2) + "\n"));
}

TEST_F(ProductRecordsTest, SqlFromTheLabelOnlyReads)
{
    const QString path = dir.filePath("tienda.db");
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // Qt requires: a connection still held by either would be in use when removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "preparar");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE productos (Nombre TEXT)"));
        ASSERT_TRUE(q.exec("INSERT INTO productos VALUES ('Agua'), ('Pan')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("preparar");
    struct Case {
        const char* name;
        const char* sql;
        // Rows expected from the query; a negative number means the load must fail with no rows.
        int rows;
    };
    const Case cases[] = {
        {"a second statement is refused", "SELECT * FROM productos; DELETE FROM productos", -1},
        {"a write alone is refused", "DELETE FROM productos", -1},
        {"a writing WITH is refused by the read-only connection",
         "WITH x AS (SELECT 1) INSERT INTO productos SELECT 'Sal' FROM x", -1},
        {"a query that reads", "WITH x AS (SELECT * FROM productos) SELECT * FROM x", 2},
    };
    // A reference into the label's own binding, so the Sql set in the loop is what the next load
    // reads.
    Core::DataSourceBinding& binding = *document.DataSource;
    binding.Provider = Core::DataProviderKind::Sqlite;
    binding.Connection = Core::DataConnection();
    binding.Connection->FilePath = path;
    binding.CommandKind = Core::DataSourceCommandKind::Query;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        binding.Sql = QString::fromLatin1(c.sql);
        // A new records part per case: its first read uses the SQL just set, and no error or row
        // carries over from the case before.
        auto records = Loaded();
        if (c.rows < 0) {
            EXPECT_TRUE(records->RecordsAreError());
            EXPECT_TRUE(records->Rows().isEmpty());
        } else {
            EXPECT_EQ(records->Rows().size(), c.rows);
        }
    }
    // Reads the table once more after all the cases. A DELETE that got through would leave it
    // empty, and the INSERT would add Sal to the two original names.
    auto records = [&] {
        binding.Sql = "SELECT * FROM productos";
        return Loaded();
    }();
    EXPECT_EQ(Names(records->Rows()), (QStringList{"Agua", "Pan"})) << "nothing was changed or added";
}

}  // namespace
