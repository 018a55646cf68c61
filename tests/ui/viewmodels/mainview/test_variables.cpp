#include "ViewModelFixture.h"

#include <QTest>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::ViewModels::VariableEditResult;

namespace {

using VariablesTest = MainViewModelTest;

// What an accepted editor does with the variable it was opened with: replace it by name, else append.
VariableEditResult Accept(const Core::ClonePtr<Core::Variable>& edited)
{
    VariableEditResult result;
    result.Name = edited->Name;
    result.CommitTo = [edited](Core::LabelDocument& d) {
        for (auto& v : d.Variables)
            if (v->Name == edited->Name) {
                v = edited;
                return;
            }
        d.Variables.push_back(edited);
    };
    return result;
}

// The next editor answers with the variable it was opened with.
void AcceptNextEditor(ScriptedDialogs& dialogs, Core::ClonePtr<Core::Variable>& seen, const QString& name)
{
    auto keyboard = std::make_unique<Core::KeyboardInputVariable>();
    keyboard->Name = name;
    seen = Core::ClonePtr<Core::Variable>(std::move(keyboard));
    dialogs.Then("EditVariable", std::optional(Accept(seen)));
}

TEST_F(VariablesTest, NewVariablesGetANumberedNameAndTheirKindsDefaults)
{
    struct Case {
        const char* kind;
        const char* name;
    };
    const Case cases[] = {{"Keyboard", "Entrada1"}, {"Counter", "Contador1"}, {"Rfid:TidRead", "RFID1"},
                          {"Rfid", "RFID1"},        {"Date", "Fecha1"},       {"Unknown", "Entrada1"}};
    for (const Case& c : cases) {
        dialogs.Then("EditVariable");  // cancelled: nothing is created
        Wait(vm->VariablesPanel().AddVariableAsync(c.kind));
        EXPECT_EQ(dialogs.calls.back().Arguments, (QStringList{c.name, "new"})) << c.kind;
        EXPECT_FALSE(vm->VariablesPanel().HasVariables());
        EXPECT_FALSE(vm->IsPlacing());
    }
    dialogs.Then("DataWizard");  // without a data source a field asks for one first
    Wait(vm->VariablesPanel().AddVariableAsync("Database"));
    dialogs.Then("EditVariable");
    Wait(vm->VariablesPanel().AddVariableAsync("Keyboard"));
    const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(dialogs.lastVariable.get());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->PromptText, "Escriba Entrada1");
    dialogs.Then("EditVariable");
    Wait(vm->VariablesPanel().AddVariableAsync("Counter"));
    EXPECT_EQ(dynamic_cast<const Core::CounterVariable*>(dialogs.lastVariable.get())->FixedLength, 6);
    dialogs.Then("EditVariable");
    Wait(vm->VariablesPanel().AddVariableAsync("Rfid:TidRead"));
    EXPECT_EQ(dynamic_cast<const Core::RfidVariable*>(dialogs.lastVariable.get())->Content, Core::RfidValue::TidRead);

    auto taken = std::make_unique<Core::KeyboardInputVariable>();
    taken->Name = "entrada1";
    vm->Document().Variables.emplace_back(std::move(taken));
    EXPECT_EQ(vm->VariablesPanel().UniqueVariableName("Entrada"), "Entrada2");
}

TEST_F(VariablesTest, AnAcceptedNewVariableStartsPlacingOrBindsTheAskingText)
{
    Core::ClonePtr<Core::Variable> seen;
    AcceptNextEditor(dialogs, seen, "Lote");
    Wait(vm->VariablesPanel().AddVariableAsync("Keyboard"));
    ASSERT_EQ(vm->VariablesPanel().VariableItems().size(), 1u);
    EXPECT_EQ(vm->VariablesPanel().VariableItems()[0].TypeName(), "Entrada de teclado");
    EXPECT_TRUE(vm->IsPlacing());
    EXPECT_EQ(vm->SelectionText(), QString::fromUtf8("Haga clic en la etiqueta para colocar «Lote» (Esc cancela)"));
    Wait(vm->PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(vm->Document().Objects.back()->Name, "Lote");

    Core::LabelObject* text = Add(NewObjectKind::Text, 0, 0, "T");
    const int steps = vm->History().UndoCount();
    AcceptNextEditor(dialogs, seen, "Peso");
    properties->handlers.NewVariableRequested("Keyboard", *Core::ObjectAs<Core::TextObject>(text));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->History().UndoCount() > steps; }, 2000));
    EXPECT_EQ(Core::ObjectAs<Core::TextObject>(text)->Source, Core::ValueSource::Variable("Peso"));
    EXPECT_EQ(vm->History().UndoCount(), steps + 1) << "variable and binding are one step";
    EXPECT_FALSE(vm->IsPlacing());
}

TEST_F(VariablesTest, ItemsCountUsesAndDeletingTurnsSourcesIntoFixedValues)
{
    auto lote = std::make_unique<Core::KeyboardInputVariable>();
    lote->Name = "Lote";
    lote->InitialValue = "12345";
    auto empty = std::make_unique<Core::KeyboardInputVariable>();
    empty->Name = "Vacio";
    vm->Document().Variables.emplace_back(std::move(lote));
    vm->Document().Variables.emplace_back(std::move(empty));
    for (NewObjectKind kind : {NewObjectKind::Text, NewObjectKind::Text, NewObjectKind::Barcode}) {
        auto object = Core::ObjectFactory::Create(kind, 0, 0, "o");
        if (auto* t = Core::ObjectAs<Core::TextObject>(object.get())) t->Source = Core::ValueSource::Variable("lote");
        if (auto* b = Core::ObjectAs<Core::BarcodeObject>(object.get()))
            b->Source = Core::ValueSource::Variable("Lote");
        vm->Document().Objects.emplace_back(std::move(object));
    }
    vm->Commit();
    ASSERT_EQ(vm->VariablesPanel().VariableItems().size(), 2u);
    EXPECT_EQ(vm->VariablesPanel().VariableItems()[0].Details(), QString::fromUtf8("12345 · 3 obj."));
    EXPECT_EQ(vm->VariablesPanel().VariableItems()[1].Details(), QString::fromUtf8("—"));

    const int steps = vm->History().UndoCount();
    vm->VariablesPanel().DeleteVariableCommand()->Execute(QStringLiteral("Lote"));
    EXPECT_EQ(vm->History().UndoCount(), steps + 1);
    ASSERT_EQ(vm->VariablesPanel().VariableItems().size(), 1u);
    for (const auto& object : vm->Document().Objects) {
        const auto* t = Core::ObjectAs<Core::TextObject>(object.get());
        const Core::ValueSource source = t ? t->Source : Core::ObjectAs<Core::BarcodeObject>(object.get())->Source;
        EXPECT_EQ(source, Core::ValueSource::Fixed("12345"));
    }
    vm->Undo();
    EXPECT_EQ(vm->VariablesPanel().VariableItems().size(), 2u);
    EXPECT_EQ(vm->VariablesPanel().VariableItems()[0].UseCount, 3);
}

TEST_F(VariablesTest, TheTagImagesAndFiltersCountAsUsesAndLetGoOfADeletedVariable)
{
    auto lote = std::make_unique<Core::KeyboardInputVariable>();
    lote->Name = "Lote";
    lote->InitialValue = "L7";
    vm->Document().Variables.emplace_back(std::move(lote));
    auto image = Core::ObjectFactory::Create(NewObjectKind::Image, 0, 0, "logo");
    Core::ObjectAs<Core::ImageObject>(image.get())->Source = Core::ValueSource::Variable("lote");
    vm->Document().Objects.emplace_back(std::move(image));
    Core::RfidTag& tag = vm->Document().Rfid;
    tag.Epc.Source = Core::ValueSource::Variable("Lote");
    tag.Epc.Serial = Core::ValueSource::Variable("LOTE");
    tag.User.Source = Core::ValueSource::Variable("lote");
    vm->Document().DataSource.emplace();
    vm->Document().DataSource->Filters.push_back(
        {Core::FilterJoin::And, "LOT", Core::DataFilterOperator::Equals, Core::ValueSource::Variable("Lote")});
    vm->Commit();
    ASSERT_EQ(vm->VariablesPanel().VariableItems().size(), 1u);
    EXPECT_EQ(vm->VariablesPanel().VariableItems()[0].UseCount, 5) << "image, three tag fields and the filter";

    vm->VariablesPanel().DeleteVariableCommand()->Execute(QStringLiteral("Lote"));
    const Core::LabelDocument& d = vm->Document();
    for (const Core::ValueSource* source : std::initializer_list<const Core::ValueSource*>{
             &Core::ObjectAs<Core::ImageObject>(d.Objects[0].get())->Source, &d.Rfid.Epc.Source, &d.Rfid.Epc.Serial,
             &d.Rfid.User.Source, &d.DataSource->Filters[0].Value})
        EXPECT_EQ(*source, Core::ValueSource::Fixed("L7"));
}

TEST_F(VariablesTest, RfidEditorFollowsThePrintersReader)
{
    struct Case {
        const char* name;
        std::optional<std::optional<bool>> printerHasRfid;  // outer none: no active printer
        bool tagOn;
        bool enabled;
        const char* tipKey;
    };
    const Case cases[] = {
        {"no reader, tag off", std::optional<bool>(false), false, false, "RfidTipNoReader"},
        {"no reader, tag on", std::optional<bool>(false), true, true, "RfidTip"},
        {"reader not recorded", std::optional<bool>(), false, true, "RfidTip"},
        {"no active printer", std::nullopt, false, true, "RfidTip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Printers.clear();
        if (c.printerHasRfid) {
            Printing::PrinterProfile p;
            p.Name = "P";
            p.HasRfid = *c.printerHasRfid;
            settings.Printers = {p};
        }
        Make();
        Core::LabelDocument d;
        d.Rfid.Enabled = c.tagOn;
        vm->SetDocument(d);
        EXPECT_EQ(vm->VariablesPanel().EditRfidCommand()->CanExecute(), c.enabled);
        EXPECT_EQ(vm->VariablesPanel().RfidButtonTip(), UI::Localization::Texts::Current()[c.tipKey]);
        EXPECT_EQ(codePanel->hasRfid, c.printerHasRfid.value_or(std::nullopt));
    }
    Core::RfidTag tag;
    tag.Enabled = true;
    dialogs.Then("EditRfid", std::optional(tag));
    Wait(vm->VariablesPanel().EditRfidAsync());
    EXPECT_TRUE(vm->VariablesPanel().IsRfidEnabled());
    EXPECT_EQ(vm->History().UndoCount(), 1);
}

}  // namespace
