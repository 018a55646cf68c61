#include "PartFixture.h"
#include "ViewModelFixture.h"

#include "ui/viewmodels/mainview/DataSourceViewModel.h"
#include "ui/viewmodels/mainview/VariablesPanelViewModel.h"

#include <QTest>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::NewObjectKind;
using UI::ViewModels::NewVariableKind;
using UI::ViewModels::VariableEditResult;

namespace {

// The printing part's active printer, set by a test.
class FakeActivePrinter final : public UI::ViewModels::IActivePrinter {
public:
    const std::optional<Printing::PrinterProfile>& ActivePrinter() const override { return printer; }
    void OnActivePrinterChanged(std::function<void()> observer) override { changed = std::move(observer); }
    void Set(std::optional<Printing::PrinterProfile> profile)
    {
        printer = std::move(profile);
        if (changed) changed();
    }

    std::optional<Printing::PrinterProfile> printer;
    std::function<void()> changed;
};

// The panel with the label's data source for its database fields.
class VariablesTest : public LabelPartTest {
protected:
    UI::ViewModels::DataSourceViewModel data{label, DialogsSource(), Path("secretos.dat")};
    FakeActivePrinter printer;
    QStringList placing;  // the variables whose next placed text was asked for
    UI::ViewModels::VariablesPanelViewModel panel{
        label, codePanel, DialogsSource(),
        UI::ViewModels::VariablesPanelLinks{printer, data, [this](const QString& name) { placing << name; }}};
};

using VariablesInWindowTest = MainViewModelTest;

UI::ViewModels::DataWizardResult BindCsv()
{
    return {[](Core::LabelDocument& d) {
        Core::DataSourceBinding binding;
        binding.Provider = Core::DataProviderKind::Csv;
        binding.Fields = {"Codigo", "Precio"};
        d.DataSource = binding;
    }};
}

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
        NewVariableKind kind;
        const char* name;
    };
    const Case cases[] = {{NewVariableKind::Keyboard, "Entrada1"}, {NewVariableKind::Counter, "Contador1"},
                          {NewVariableKind::RfidTidRead, "RFID1"}, {NewVariableKind::RfidEpcHex, "RFID1"},
                          {NewVariableKind::Date, "Fecha1"},       {NewVariableKind::Time, "Hora1"},
                          {NewVariableKind::Formula, "Formula1"}};
    for (const Case& c : cases) {
        dialogs.Then("EditVariable");  // cancelled: nothing is created
        Wait(panel.AddVariableAsync(c.kind));
        EXPECT_EQ(dialogs.calls.back().Arguments, (QStringList{c.name, "new"})) << c.name;
        EXPECT_FALSE(panel.HasVariables());
        EXPECT_TRUE(placing.isEmpty());
    }
    dialogs.Then("DataWizard");  // without a data source a field asks for one first
    Wait(panel.AddVariableAsync(NewVariableKind::Database));
    dialogs.Then("EditVariable");
    Wait(panel.AddVariableAsync(NewVariableKind::Keyboard));
    const auto* keyboard = dynamic_cast<const Core::KeyboardInputVariable*>(dialogs.lastVariable.get());
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->PromptText, "Escriba Entrada1");
    dialogs.Then("EditVariable");
    Wait(panel.AddVariableAsync(NewVariableKind::Counter));
    EXPECT_EQ(dynamic_cast<const Core::CounterVariable*>(dialogs.lastVariable.get())->FixedLength, 6);
    for (const auto& [kind, content] : {std::pair{NewVariableKind::RfidEpcHex, Core::RfidValue::EpcHex},
                                        {NewVariableKind::RfidEpcUri, Core::RfidValue::EpcUri},
                                        {NewVariableKind::RfidTidRead, Core::RfidValue::TidRead}}) {
        dialogs.Then("EditVariable");
        Wait(panel.AddVariableAsync(kind));
        const auto* rfid = dynamic_cast<const Core::RfidVariable*>(dialogs.lastVariable.get());
        ASSERT_NE(rfid, nullptr);
        EXPECT_EQ(rfid->Content, content) << Core::EnumName(content).toStdString();
    }

    auto taken = std::make_unique<Core::KeyboardInputVariable>();
    taken->Name = "entrada1";
    label.Document().Variables.emplace_back(std::move(taken));
    EXPECT_EQ(panel.UniqueVariableName("Entrada"), "Entrada2");
}

TEST_F(VariablesTest, ItemsCountUsesAndDeletingTurnsSourcesIntoFixedValues)
{
    auto lote = std::make_unique<Core::KeyboardInputVariable>();
    lote->Name = "Lote";
    lote->InitialValue = "12345";
    auto empty = std::make_unique<Core::KeyboardInputVariable>();
    empty->Name = "Vacio";
    label.Document().Variables.emplace_back(std::move(lote));
    label.Document().Variables.emplace_back(std::move(empty));
    for (NewObjectKind kind : {NewObjectKind::Text, NewObjectKind::Text, NewObjectKind::Barcode}) {
        auto object = Core::ObjectFactory::Create(kind, 0, 0, "o");
        if (auto* t = Core::ObjectAs<Core::TextObject>(object.get())) t->Source = Core::ValueSource::Variable("lote");
        if (auto* b = Core::ObjectAs<Core::BarcodeObject>(object.get()))
            b->Source = Core::ValueSource::Variable("Lote");
        label.Document().Objects.emplace_back(std::move(object));
    }
    label.Commit();
    ASSERT_EQ(panel.VariableItems().size(), 2u);
    EXPECT_EQ(panel.VariableItems()[0].Details(), QString::fromUtf8("12345 · 3 obj."));
    EXPECT_EQ(panel.VariableItems()[1].Details(), QString::fromUtf8("—"));

    const int steps = label.History().UndoCount();
    panel.DeleteVariableCommand()->Execute(QStringLiteral("Lote"));
    EXPECT_EQ(label.History().UndoCount(), steps + 1);
    ASSERT_EQ(panel.VariableItems().size(), 1u);
    for (const auto& object : label.Document().Objects) {
        const auto* t = Core::ObjectAs<Core::TextObject>(object.get());
        const Core::ValueSource source = t ? t->Source : Core::ObjectAs<Core::BarcodeObject>(object.get())->Source;
        EXPECT_EQ(source, Core::ValueSource::Fixed("12345"));
    }
    label.Undo();
    EXPECT_EQ(panel.VariableItems().size(), 2u);
    EXPECT_EQ(panel.VariableItems()[0].UseCount, 3);
}

TEST_F(VariablesTest, TheTagImagesAndFiltersCountAsUsesAndLetGoOfADeletedVariable)
{
    auto lote = std::make_unique<Core::KeyboardInputVariable>();
    lote->Name = "Lote";
    lote->InitialValue = "L7";
    label.Document().Variables.emplace_back(std::move(lote));
    auto image = Core::ObjectFactory::Create(NewObjectKind::Image, 0, 0, "logo");
    Core::ObjectAs<Core::ImageObject>(image.get())->Source = Core::ValueSource::Variable("lote");
    label.Document().Objects.emplace_back(std::move(image));
    Core::RfidTag& tag = label.Document().Rfid;
    tag.Epc.Source = Core::ValueSource::Variable("Lote");
    tag.Epc.Serial = Core::ValueSource::Variable("LOTE");
    tag.User.Source = Core::ValueSource::Variable("lote");
    label.Document().DataSource.emplace();
    label.Document().DataSource->Filters.push_back(
        {Core::FilterJoin::And, "LOT", Core::DataFilterOperator::Equals, Core::ValueSource::Variable("Lote")});
    label.Commit();
    ASSERT_EQ(panel.VariableItems().size(), 1u);
    EXPECT_EQ(panel.VariableItems()[0].UseCount, 5) << "image, three tag fields and the filter";

    panel.DeleteVariableCommand()->Execute(QStringLiteral("Lote"));
    const Core::LabelDocument& d = label.Document();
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
        std::optional<Printing::PrinterProfile> active;
        if (c.printerHasRfid) {
            Printing::PrinterProfile p;
            p.Name = "P";
            p.HasRfid = *c.printerHasRfid;
            active = p;
        }
        printer.Set(active);
        Core::LabelDocument d;
        d.Rfid.Enabled = c.tagOn;
        label.SetDocument(d);
        EXPECT_EQ(panel.EditRfidCommand()->CanExecute(), c.enabled);
        EXPECT_EQ(panel.RfidButtonTip(), UI::Localization::Texts::Current()[c.tipKey]);
        EXPECT_EQ(codePanel.hasRfid, c.printerHasRfid.value_or(std::nullopt));
    }
    Core::RfidTag tag;
    tag.Enabled = true;
    dialogs.Then("EditRfid", std::optional(tag));
    Wait(panel.EditRfidAsync());
    EXPECT_TRUE(panel.IsRfidEnabled());
    EXPECT_EQ(label.History().UndoCount(), 1);
}

TEST_F(VariablesTest, WithoutABindingTheCommandsWaitAndAFieldAsksForAWizard)
{
    EXPECT_FALSE(data.EditDataSourceCommand()->CanExecute());
    EXPECT_FALSE(data.ViewDataCommand()->CanExecute());
    EXPECT_FALSE(data.RemoveDataSourceCommand()->CanExecute());
    EXPECT_EQ(data.DataSourceText(), "");
    dialogs.Then("DataWizard", std::optional(BindCsv()));
    Wait(panel.AddVariableAsync(NewVariableKind::Database));
    EXPECT_EQ(dialogs.calls.back().Arguments, QStringList{"Excel"});
    ASSERT_TRUE(data.HasDataSource());
    EXPECT_TRUE(data.EditDataSourceCommand()->CanExecute());
    EXPECT_TRUE(data.DataSourceText().startsWith("Archivo de texto: "));
    EXPECT_FALSE(data.HasDataCopy());
    EXPECT_EQ(label.History().UndoCount(), 1);

    dialogs.Then("EditVariable");
    Wait(panel.AddVariableAsync(NewVariableKind::Database));
    EXPECT_EQ(dialogs.calls.back().Arguments, (QStringList{"Codigo", "new"}));
    dialogs.Then("ViewData");
    Wait(data.ViewDataAsync());
}

TEST_F(VariablesInWindowTest, AnAcceptedNewVariableStartsPlacingOrBindsTheAskingText)
{
    Core::ClonePtr<Core::Variable> seen;
    AcceptNextEditor(dialogs, seen, "Lote");
    Wait(vm->VariablesPanel().AddVariableAsync(NewVariableKind::Keyboard));
    ASSERT_EQ(vm->VariablesPanel().VariableItems().size(), 1u);
    EXPECT_EQ(vm->VariablesPanel().VariableItems()[0].TypeName(), "Entrada de teclado");
    EXPECT_TRUE(vm->Editing().IsPlacing());
    EXPECT_EQ(vm->Controller().SelectionText(),
              QString::fromUtf8("Haga clic en la etiqueta para colocar «Lote» (Esc cancela)"));
    Wait(vm->Editing().PlaceObjectAsync(QPointF(0, 0)));
    EXPECT_EQ(vm->Controller().Document().Objects.back()->Name, "Lote");

    Core::LabelObject* text = Add(NewObjectKind::Text, 0, 0, "T");
    const int steps = vm->Controller().History().UndoCount();
    AcceptNextEditor(dialogs, seen, "Peso");
    properties->handlers.NewVariableRequested(NewVariableKind::Keyboard, *Core::ObjectAs<Core::TextObject>(text));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->Controller().History().UndoCount() > steps; }, 2000));
    EXPECT_EQ(Core::ObjectAs<Core::TextObject>(text)->Source, Core::ValueSource::Variable("Peso"));
    EXPECT_EQ(vm->Controller().History().UndoCount(), steps + 1) << "variable and binding are one step";
    EXPECT_FALSE(vm->Editing().IsPlacing());
}

TEST_F(VariablesInWindowTest, EachNewVariableChoiceOfThePropertiesPanelMakesItsOwnKind)
{
    struct Case {
        NewVariableKind choice;
        Core::VariableKind kind;
        std::optional<Core::RfidValue> content;
    };
    using Core::RfidValue;
    using Core::VariableKind;
    const Case cases[] = {
        {NewVariableKind::Keyboard, VariableKind::Keyboard, {}},
        {NewVariableKind::Date, VariableKind::CurrentDate, {}},
        {NewVariableKind::Time, VariableKind::CurrentTime, {}},
        {NewVariableKind::Counter, VariableKind::Counter, {}},
        {NewVariableKind::Formula, VariableKind::Formula, {}},
        {NewVariableKind::RfidEpcHex, VariableKind::Rfid, RfidValue::EpcHex},
        {NewVariableKind::RfidEpcUri, VariableKind::Rfid, RfidValue::EpcUri},
        {NewVariableKind::RfidTidRead, VariableKind::Rfid, RfidValue::TidRead},
    };
    auto* text = Core::ObjectAs<Core::TextObject>(Add(NewObjectKind::Text, 0, 0, "T"));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        dialogs.Then("EditVariable");  // cancelled: the label stays as it is
        const size_t before = dialogs.calls.size();
        properties->handlers.NewVariableRequested(c.choice, *text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.calls.size() > before; }, 2000));
        ASSERT_TRUE(dialogs.lastVariable);
        EXPECT_EQ(dialogs.lastVariable->Kind(), c.kind);
        if (const auto* rfid = dynamic_cast<const Core::RfidVariable*>(dialogs.lastVariable.get())) {
            EXPECT_EQ(std::optional(rfid->Content), c.content);
        }
    }
    dialogs.Then("DataWizard");  // a field on a label without a source asks for one first
    properties->handlers.NewVariableRequested(NewVariableKind::Database, *text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.Done(); }, 2000));
    EXPECT_TRUE(vm->Controller().Document().Variables.empty());
}

}  // namespace
