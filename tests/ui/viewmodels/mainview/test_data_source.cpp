/*
 * Tests the part of the main window that binds a label to a data source, removes the binding and
 * refreshes the offline copy of its rows. The source works on the fixture's shared label, and most
 * checks read the result from that label's document and history. A scripted wizard or a CSV file
 * written by the test supplies the data. DataCopyTest builds on DataSourceTest by binding a label
 * that already holds an old copy, so a refresh that fails can be told from one that worked.
 */
#include "PartFixture.h"

#include "ui/viewmodels/mainview/DataSourceViewModel.h"

#include <QTest>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::ViewModels::DataWizardResult;

namespace {

// Keeps one label for the whole test, while Make() can put a new document and a new source in
// place between cases.
class DataSourceTest : public LabelPartTest {
protected:
    void SetUp() override
    {
        LabelPartTest::SetUp();
        Make();
    }

    // A new source over a new label.
    void Make()
    {
        // The old source is destroyed before the document is replaced, so it is not there to react
        // to the change.
        source.reset();
        label.SetDocument(Core::LabelDocument());
        source = std::make_unique<UI::ViewModels::DataSourceViewModel>(label, DialogsSource(), Path("secretos.dat"));
    }

    std::unique_ptr<UI::ViewModels::DataSourceViewModel> source;
};

// Stands for a wizard that was completed: the result carries a function that writes the binding
// into whichever document it is given.
DataWizardResult BindCsv()
{
    return {[](Core::LabelDocument& d) {
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        binding.Fields = {"Codigo", "Precio"};
        d.DataSource = binding;
    }};
}

// The command takes a QVariant, so a caller could pass anything. A string, a plain number and an
// empty value are ignored, and just the real enum value reaches the wizard, which is why a single
// call is recorded for four runs.
TEST_F(DataSourceTest, OnlyAProviderKindOpensTheWizard)
{
    dialogs.Then("DataWizard");
    UI::ViewModels::AsyncCommand* create = source->NewDataSourceCommand();
    for (const QVariant& parameter : {QVariant(QStringLiteral("SqlServer")), QVariant(2), QVariant(),
                                      QVariant::fromValue(Core::DataProviderKind::SqlServer)}) {
        create->Execute(parameter);
        // Execute() returns no task to wait for, so the end of each run is seen from IsRunning().
        // Without it the next Execute() could meet a command that is still busy.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !create->IsRunning(); }, 2000));
    }
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].Arguments, QStringList{"SqlServer"});
    EXPECT_FALSE(source->HasDataSource()) << "a cancelled wizard changes nothing";
}

// Objects must not be left pointing at a variable that goes away with its source. Each reference
// to the field becomes fixed text taken from the field's sample value, here 7501, and a single
// undo brings everything back.
TEST_F(DataSourceTest, RemovingTheSourceFreezesItsFieldsInOneStep)
{
    dialogs.Then("DataWizard", std::optional(BindCsv()));
    Wait(source->RunDataWizardAsync(Core::DataProviderKind::Csv));
    auto field = std::make_unique<Core::DatabaseFieldVariable>();
    field->Name = "Codigo";
    field->FieldName = "Codigo";
    field->SampleValue = "7501";
    label.Document().Variables.emplace_back(std::move(field));
    auto text = Core::ObjectFactory::Create(NewObjectKind::Text, 0, 0, "T");
    Core::ObjectAs<Core::TextObject>(text.get())->Source = Core::ValueSource::Variable("Codigo");
    auto barcode = Core::ObjectFactory::Create(NewObjectKind::Barcode, 0, 0, "B");
    // The variable is named Codigo, while the barcode uses CODIGO and the RFID serial codigo. All
    // three must be frozen, so the names are matched without regard to case.
    Core::ObjectAs<Core::BarcodeObject>(barcode.get())->Source = Core::ValueSource::Variable("CODIGO");
    label.Document().Objects.emplace_back(std::move(text));
    label.Document().Objects.emplace_back(std::move(barcode));
    label.Document().Rfid.Epc.Serial = Core::ValueSource::Variable("codigo");
    label.Commit();
    // The recorded state is kept to compare with after the undo. Returning to exactly this state
    // in one Undo() shows that the variable, the references and the source were removed in the
    // same step.
    const QByteArray bound = label.History().Current();

    source->RemoveDataSourceCommand()->Execute();
    EXPECT_FALSE(source->HasDataSource());
    EXPECT_TRUE(label.Document().Variables.empty());
    EXPECT_EQ(Core::ObjectAs<Core::TextObject>(label.Document().Objects[0].get())->Source,
              Core::ValueSource::Fixed("7501"));
    EXPECT_EQ(Core::ObjectAs<Core::BarcodeObject>(label.Document().Objects[1].get())->Source,
              Core::ValueSource::Fixed("7501"));
    EXPECT_EQ(label.Document().Rfid.Epc.Serial, Core::ValueSource::Fixed("7501"));
    label.Undo();
    EXPECT_EQ(label.History().Current(), bound);
    EXPECT_TRUE(source->HasDataSource());
}

// A label bound to a CSV file of the given rows, showing its "Codigo" field, with an old offline copy.
class DataCopyTest : public DataSourceTest {
protected:
    // Gives the binding an old copy with the single row viejo, overwrites its field list and
    // commits once. Tests look for viejo to know that the old copy is still in place.
    void Bind(Core::DataSourceBinding binding)
    {
        Core::DataSnapshot old;
        old.Columns = QStringList{"Codigo"};
        old.Rows = {QStringList{"viejo"}};
        binding.Snapshot = old;
        binding.Fields = {"Codigo"};
        label.Document().DataSource = std::move(binding);
        auto field = std::make_unique<Core::DatabaseFieldVariable>();
        field->Name = "Codigo";
        field->FieldName = "Codigo";
        label.Document().Variables.emplace_back(std::move(field));
        label.Commit();
    }
    // Writes a header and the given number of rows, C0, C1 and so on, each with the price 1. The
    // semicolon in the rows has to match the connection's delimiter.
    void BindCsvFile(int rows)
    {
        QByteArray csv = "Codigo;Precio\n";
        for (int i = 0; i < rows; ++i) csv += "C" + QByteArray::number(i) + ";1\n";
        Write(Path("datos.csv"), csv);
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        Core::DataConnection connection;
        connection.FilePath = Path("datos.csv");
        connection.Delimiter = ";";
        binding.Connection = connection;
        Bind(std::move(binding));
    }
    // Both the source and its snapshot are dereferenced unchecked, so this may be called only
    // after Bind().
    const Core::DataSnapshot& Copy() const { return *label.Document().DataSource->Snapshot; }
};

// With 3 rows all are kept. With 12000 the copy stops at 10000, is marked as truncated because
// 12000 > 10000, and the message says that these are the first records.
TEST_F(DataCopyTest, RefreshingStoresAtMostTheCopyLimitInOneStep)
{
    struct Case {
        const char* name;
        int rows;
        qsizetype kept;
        const char* textStart;
    };
    const Case cases[] = {
        {"small", 3, 3, "Copia actualizada: 3 registros"},
        {"over the limit", 12000, 10000, "Copia actualizada con los primeros 10000 registros"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting over for each case gives a label without a source, which the check for a
        // disabled command needs.
        Make();
        EXPECT_FALSE(source->RefreshDataCopyCommand()->CanExecute()) << "no copy to refresh yet";
        BindCsvFile(c.rows);
        EXPECT_TRUE(source->RefreshDataCopyCommand()->CanExecute());
        // Bind() has already committed, so the refresh is measured from this count and not from
        // zero.
        const int steps = label.History().UndoCount();
        dialogs.Then("ShowMessage");
        Wait(source->RefreshDataCopyAsync());
        ASSERT_EQ(Copy().Rows.size(), c.kept);
        // C0 in front shows that the old row was replaced, not added to, and that a cut copy keeps
        // the start of the file.
        EXPECT_EQ(Copy().Rows.front(), QStringList{"C0"});
        EXPECT_EQ(Copy().Truncated, c.rows > c.kept);
        EXPECT_EQ(label.History().UndoCount(), steps + 1);
        EXPECT_EQ(dialogs.calls.back().Arguments.value(0), "Actualizar copia");
        EXPECT_TRUE(dialogs.calls.back().Arguments.value(1).startsWith(c.textStart))
            << dialogs.calls.back().Arguments.value(1).toStdString();
        EXPECT_TRUE(source->DataCopyTip().contains(QString::number(c.kept))) << source->DataCopyTip().toStdString();
        label.Undo();
        EXPECT_EQ(Copy().Rows.front(), QStringList{"viejo"});
    }
}

// Covers two ways for a refresh to end without data: the user cancels the password, which stays
// silent, and the file cannot be read, which is reported. In both the old rows have to survive.
TEST_F(DataCopyTest, ACancelledPasswordOrAFailedReadKeepsTheOldCopy)
{
    Core::DataSourceBinding binding;
    binding.Provider = Core::DataProviderKind::MySql;
    Core::DataConnection connection;
    connection.Server = "127.0.0.1";
    connection.Port = 1;
    connection.Database = "etiquetas";
    connection.User = "operador";
    binding.Connection = connection;
    binding.Table = "productos";
    Bind(binding);
    const int steps = label.History().UndoCount();
    // Scripting the prompt without an answer stands for cancelling it.
    dialogs.Then("DataPassword");
    Wait(source->RefreshDataCopyAsync());
    EXPECT_EQ(dialogs.Kinds(), QStringList{"DataPassword"}) << "a cancelled prompt shows nothing";
    EXPECT_EQ(Copy().Rows.front(), QStringList{"viejo"});

    // A file that is gone: the data failure's text, and the copy stays.
    Make();
    BindCsvFile(2);
    // The file is removed after binding, so the refresh itself is what meets the missing file.
    QFile::remove(Path("datos.csv"));
    dialogs.Then("ShowMessage");
    Wait(source->RefreshDataCopyAsync());
    EXPECT_EQ(dialogs.calls.back().Kind, "ShowMessage");
    EXPECT_FALSE(dialogs.calls.back().Arguments.value(1).isEmpty());
    EXPECT_EQ(Copy().Rows.front(), QStringList{"viejo"});
    // The count was taken on the first label but holds for this one too, because Make() starts a
    // new label and Bind() commits once in both halves. A failed refresh must not add a step.
    EXPECT_EQ(label.History().UndoCount(), steps);
}

}  // namespace
