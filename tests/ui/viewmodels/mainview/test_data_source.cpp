#include "ViewModelFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::ViewModels::DataWizardResult;

namespace {

using DataSourceTest = MainViewModelTest;

DataWizardResult BindCsv()
{
    return {[](Core::LabelDocument& d) {
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        binding.Fields = {"Codigo", "Precio"};
        d.DataSource = binding;
    }};
}

TEST_F(DataSourceTest, KindNamesOpenTheWizardOnlyWhenTheyAreMembers)
{
    dialogs.Then("DataWizard").Then("DataWizard");
    for (const char* kind : {"SqlServer", "sqlserver", "Nope", "2", "9"})
        Wait(vm->DataSource().NewDataSourceAsync(kind));
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].Arguments, QStringList{"SqlServer"});
    EXPECT_EQ(dialogs.calls[1].Arguments, QStringList{"SqlServer"});
    EXPECT_FALSE(vm->DataSource().HasDataSource()) << "a cancelled wizard changes nothing";
}

TEST_F(DataSourceTest, WithoutABindingTheCommandsWaitAndAFieldAsksForAWizard)
{
    EXPECT_FALSE(vm->DataSource().EditDataSourceCommand()->CanExecute());
    EXPECT_FALSE(vm->DataSource().ViewDataCommand()->CanExecute());
    EXPECT_FALSE(vm->DataSource().RemoveDataSourceCommand()->CanExecute());
    EXPECT_EQ(vm->DataSource().DataSourceText(), "");
    dialogs.Then("DataWizard", std::optional(BindCsv()));
    Wait(vm->VariablesPanel().AddVariableAsync("Database"));
    EXPECT_EQ(dialogs.calls.back().Arguments, QStringList{"Excel"});
    ASSERT_TRUE(vm->DataSource().HasDataSource());
    EXPECT_TRUE(vm->DataSource().EditDataSourceCommand()->CanExecute());
    EXPECT_TRUE(vm->DataSource().DataSourceText().startsWith("Archivo de texto: "));
    EXPECT_FALSE(vm->DataSource().HasDataCopy());
    EXPECT_EQ(vm->History().UndoCount(), 1);

    dialogs.Then("EditVariable");
    Wait(vm->VariablesPanel().AddVariableAsync("Database"));
    EXPECT_EQ(dialogs.calls.back().Arguments, (QStringList{"Codigo", "new"}));
    dialogs.Then("ViewData");
    Wait(vm->DataSource().ViewDataAsync());
}

TEST_F(DataSourceTest, RemovingTheSourceFreezesItsFieldsInOneStep)
{
    dialogs.Then("DataWizard", std::optional(BindCsv()));
    Wait(vm->DataSource().NewDataSourceAsync("Csv"));
    auto field = std::make_unique<Core::DatabaseFieldVariable>();
    field->Name = "Codigo";
    field->FieldName = "Codigo";
    field->SampleValue = "7501";
    vm->Document().Variables.emplace_back(std::move(field));
    auto text = Core::ObjectFactory::Create(NewObjectKind::Text, 0, 0, "T");
    Core::ObjectAs<Core::TextObject>(text.get())->Source = Core::ValueSource::Variable("Codigo");
    auto barcode = Core::ObjectFactory::Create(NewObjectKind::Barcode, 0, 0, "B");
    Core::ObjectAs<Core::BarcodeObject>(barcode.get())->Source = Core::ValueSource::Variable("CODIGO");
    vm->Document().Objects.emplace_back(std::move(text));
    vm->Document().Objects.emplace_back(std::move(barcode));
    vm->Document().Rfid.Epc.Serial = Core::ValueSource::Variable("codigo");
    vm->Commit();
    const QByteArray bound = vm->History().Current();

    vm->DataSource().RemoveDataSourceCommand()->Execute();
    EXPECT_FALSE(vm->DataSource().HasDataSource());
    EXPECT_TRUE(vm->Document().Variables.empty());
    EXPECT_EQ(Core::ObjectAs<Core::TextObject>(vm->Document().Objects[0].get())->Source,
              Core::ValueSource::Fixed("7501"));
    EXPECT_EQ(Core::ObjectAs<Core::BarcodeObject>(vm->Document().Objects[1].get())->Source,
              Core::ValueSource::Fixed("7501"));
    EXPECT_EQ(vm->Document().Rfid.Epc.Serial, Core::ValueSource::Fixed("7501"));
    vm->Undo();
    EXPECT_EQ(vm->History().Current(), bound);
    EXPECT_TRUE(vm->DataSource().HasDataSource());
}

// A label bound to a CSV file of the given rows, showing its "Codigo" field, with an old offline copy.
class DataCopyTest : public MainViewModelTest {
protected:
    void Bind(Core::DataSourceBinding binding)
    {
        Core::DataSnapshot old;
        old.Columns = QStringList{"Codigo"};
        old.Rows = {QStringList{"viejo"}};
        binding.Snapshot = old;
        binding.Fields = {"Codigo"};
        vm->Document().DataSource = std::move(binding);
        auto field = std::make_unique<Core::DatabaseFieldVariable>();
        field->Name = "Codigo";
        field->FieldName = "Codigo";
        vm->Document().Variables.emplace_back(std::move(field));
        vm->Commit();
    }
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
    const Core::DataSnapshot& Copy() const { return *vm->Document().DataSource->Snapshot; }
};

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
        Make();
        EXPECT_FALSE(vm->DataSource().RefreshDataCopyCommand()->CanExecute()) << "no copy to refresh yet";
        BindCsvFile(c.rows);
        EXPECT_TRUE(vm->DataSource().RefreshDataCopyCommand()->CanExecute());
        const int steps = vm->History().UndoCount();
        dialogs.Then("ShowMessage");
        Wait(vm->DataSource().RefreshDataCopyAsync());
        ASSERT_EQ(Copy().Rows.size(), c.kept);
        EXPECT_EQ(Copy().Rows.front(), QStringList{"C0"});
        EXPECT_EQ(Copy().Truncated, c.rows > c.kept);
        EXPECT_EQ(vm->History().UndoCount(), steps + 1);
        EXPECT_EQ(dialogs.calls.back().Arguments.value(0), "Actualizar copia");
        EXPECT_TRUE(dialogs.calls.back().Arguments.value(1).startsWith(c.textStart))
            << dialogs.calls.back().Arguments.value(1).toStdString();
        EXPECT_TRUE(vm->DataSource().DataCopyTip().contains(QString::number(c.kept)))
            << vm->DataSource().DataCopyTip().toStdString();
        vm->Undo();
        EXPECT_EQ(Copy().Rows.front(), QStringList{"viejo"});
    }
}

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
    const int steps = vm->History().UndoCount();
    dialogs.Then("DataPassword");
    Wait(vm->DataSource().RefreshDataCopyAsync());
    EXPECT_EQ(dialogs.Kinds(), QStringList{"DataPassword"}) << "a cancelled prompt shows nothing";
    EXPECT_EQ(Copy().Rows.front(), QStringList{"viejo"});

    // A file that is gone: the data failure's text, and the copy stays.
    Make();
    BindCsvFile(2);
    QFile::remove(Path("datos.csv"));
    dialogs.Then("ShowMessage");
    Wait(vm->DataSource().RefreshDataCopyAsync());
    EXPECT_EQ(dialogs.calls.back().Kind, "ShowMessage");
    EXPECT_FALSE(dialogs.calls.back().Arguments.value(1).isEmpty());
    EXPECT_EQ(Copy().Rows.front(), QStringList{"viejo"});
    EXPECT_EQ(vm->History().UndoCount(), steps);
}

}  // namespace
