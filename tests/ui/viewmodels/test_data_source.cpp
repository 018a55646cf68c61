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
    for (const char* kind : {"SqlServer", "sqlserver", "Nope", "2", "9"}) Wait(vm->NewDataSourceAsync(kind));
    EXPECT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].Arguments, QStringList{"SqlServer"});
    EXPECT_EQ(dialogs.calls[1].Arguments, QStringList{"SqlServer"});
    EXPECT_FALSE(vm->HasDataSource()) << "a cancelled wizard changes nothing";
}

TEST_F(DataSourceTest, WithoutABindingTheCommandsWaitAndAFieldAsksForAWizard)
{
    EXPECT_FALSE(vm->EditDataSourceCommand()->CanExecute());
    EXPECT_FALSE(vm->ViewDataCommand()->CanExecute());
    EXPECT_FALSE(vm->RemoveDataSourceCommand()->CanExecute());
    EXPECT_EQ(vm->DataSourceText(), "");
    dialogs.Then("DataWizard", std::optional(BindCsv()));
    Wait(vm->AddVariableAsync("Database"));
    EXPECT_EQ(dialogs.calls.back().Arguments, QStringList{"Excel"});
    ASSERT_TRUE(vm->HasDataSource());
    EXPECT_TRUE(vm->EditDataSourceCommand()->CanExecute());
    EXPECT_TRUE(vm->DataSourceText().startsWith("Archivo de texto: "));
    EXPECT_FALSE(vm->HasDataCopy());
    EXPECT_EQ(vm->History().UndoCount(), 1);

    dialogs.Then("EditVariable");
    Wait(vm->AddVariableAsync("Database"));
    EXPECT_EQ(dialogs.calls.back().Arguments, (QStringList{"Codigo", "new"}));
    dialogs.Then("ViewData");
    Wait(vm->ViewDataAsync());
}

TEST_F(DataSourceTest, RemovingTheSourceFreezesItsFieldsInOneStep)
{
    dialogs.Then("DataWizard", std::optional(BindCsv()));
    Wait(vm->NewDataSourceAsync("Csv"));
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

    vm->RemoveDataSourceCommand()->Execute();
    EXPECT_FALSE(vm->HasDataSource());
    EXPECT_TRUE(vm->Document().Variables.empty());
    EXPECT_EQ(Core::ObjectAs<Core::TextObject>(vm->Document().Objects[0].get())->Source,
              Core::ValueSource::Fixed("7501"));
    EXPECT_EQ(Core::ObjectAs<Core::BarcodeObject>(vm->Document().Objects[1].get())->Source,
              Core::ValueSource::Fixed("7501"));
    EXPECT_EQ(vm->Document().Rfid.Epc.Serial, Core::ValueSource::Fixed("7501"));
    vm->Undo();
    EXPECT_EQ(vm->History().Current(), bound);
    EXPECT_TRUE(vm->HasDataSource());
}

}  // namespace
