#include "core/model/TlabSerializer.h"
#include "support/QtTestApp.h"
#include "ui/localization/Texts.h"
#include "ui/viewmodels/editors/VariableEditorViewModel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using TarelBarcode::UI::Localization::AppLanguage;
using TarelBarcode::UI::Localization::Texts;
using TarelBarcode::UI::ViewModels::LookupTableEdit;
using TarelBarcode::UI::ViewModels::VariableEditorViewModel;

namespace {

class VariableEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Testing::EnsureCoreApplication(); }
    void SetUp() override { Texts::Current().Use(AppLanguage::Spanish); }
};

template <class T>
T& Add(LabelDocument& document, const QString& name)
{
    auto variable = std::make_unique<T>();
    variable->Name = name;
    T& ref = *variable;
    document.Variables.emplace_back(std::move(variable));
    return ref;
}

template <class T>
T& AddObject(ObjectList& list, const QString& variable)
{
    auto object = std::make_unique<T>();
    object->Source = ValueSource::Variable(variable);
    T& ref = *object;
    list.emplace_back(std::move(object));
    return ref;
}

// The label file's bytes of a document: equal bytes, nothing changed.
QByteArray FileOf(LabelDocument document)
{
    document.Created.reset();
    document.Modified.reset();
    return TlabSerializer::Serialize(document);
}

// Opens the label's variable of that name, lets the test edit it, accepts and commits.
LabelDocument EditAndCommit(const LabelDocument& document, const QString& name,
                            const std::function<void(VariableEditorViewModel&)>& edit)
{
    const Variable* variable = nullptr;
    for (const auto& v : document.Variables)
        if (v->Name == name) variable = v.get();
    EXPECT_NE(variable, nullptr) << name.toStdString();
    VariableEditorViewModel editor(document, *variable, false);
    edit(editor);
    editor.Accept();
    EXPECT_TRUE(editor.Accepted()) << editor.Error().toStdString();
    LabelDocument result = document;
    editor.CommitTo(result);
    return result;
}

}  // namespace

TEST_F(VariableEditorTest, AnUntouchedOkChangesNothingTheEditorCannotShow)
{
    LabelDocument document;
    auto& date = Add<KeyboardInputVariable>(document, QStringLiteral("Fecha"));
    date.DataType = InputDataType::Date;
    date.Input.AllowedCharacters = QStringLiteral("0123456789/");
    date.Input.MaxLength = 4000;  // the longest a label file holds
    auto& counter = Add<CounterVariable>(document, QStringLiteral("Serie"));
    counter.Source = CounterSource::AlwaysPrinter;
    counter.Reset = CounterReset::OnVariableChange;
    counter.ResetVariableName = QStringLiteral("Lote");
    counter.Minimum = 5;
    auto& onDate = Add<CounterVariable>(document, QStringLiteral("Diario"));
    onDate.Reset = CounterReset::OnDateChange;
    auto& time = Add<CurrentTimeVariable>(document, QStringLiteral("Hora"));
    time.Output.Culture.reset();
    auto& field = Add<DatabaseFieldVariable>(document, QStringLiteral("Campo"));
    field.FieldName = QStringLiteral(" Precio ");
    auto& formula = Add<FormulaVariable>(document, QStringLiteral("Calc"));
    formula.Expression = QStringLiteral("LOOKUP(\"a=b\", \"T\")");
    document.LookupTables.push_back(
        {QStringLiteral("T"),
         {{QStringLiteral("a=b"), QStringLiteral("uno")}, {QStringLiteral(" x "), QStringLiteral("dos ")}}});

    const QByteArray before = FileOf(document);
    for (const auto& variable : document.Variables) {
        const QString name = variable->Name;
        const LabelDocument after = EditAndCommit(document, name, [](VariableEditorViewModel&) {});
        EXPECT_EQ(FileOf(after), before) << name.toStdString();
    }
}

TEST_F(VariableEditorTest, AnEditedFieldIsWrittenWhileTheOthersKeepTheirStoredValues)
{
    LabelDocument document;
    auto& keyboard = Add<KeyboardInputVariable>(document, QStringLiteral("Fecha"));
    keyboard.DataType = InputDataType::Date;
    keyboard.Input.AllowedCharacters = QStringLiteral("0123456789/");
    auto& counter = Add<CounterVariable>(document, QStringLiteral("Serie"));
    counter.Source = CounterSource::AlwaysPrinter;
    counter.Reset = CounterReset::OnVariableChange;

    LabelDocument after = EditAndCommit(document, QStringLiteral("Fecha"),
                                        [](VariableEditorViewModel& e) { e.SetPromptText(QStringLiteral("¿Fecha?")); });
    const auto* k = VariableAs<KeyboardInputVariable>(after.Variables[0].get());
    EXPECT_EQ(k->PromptText, QStringLiteral("¿Fecha?"));
    EXPECT_EQ(k->DataType, InputDataType::Date);
    EXPECT_EQ(k->Input.AllowedCharacters, QStringLiteral("0123456789/"));

    after = EditAndCommit(document, QStringLiteral("Fecha"), [](VariableEditorViewModel& e) { e.SetDataTypeIndex(1); });
    EXPECT_EQ(VariableAs<KeyboardInputVariable>(after.Variables[0].get())->DataType, InputDataType::Decimal);

    after = EditAndCommit(document, QStringLiteral("Serie"), [](VariableEditorViewModel& e) { e.SetUseLimits(true); });
    const auto* c = VariableAs<CounterVariable>(after.Variables[1].get());
    EXPECT_EQ(c->Reset, CounterReset::OnLimit);
    EXPECT_EQ(c->Minimum, 1);
    EXPECT_EQ(c->Maximum, 999999);
    EXPECT_EQ(c->Source, CounterSource::AlwaysPrinter);
}

TEST_F(VariableEditorTest, TheWriteBackNarrowsEditedFieldsToTheirRanges)
{
    struct Case {
        const char* name;
        std::function<void(Variable&)> prepare;  // on a fresh variable of the kind
        std::function<void(VariableEditorViewModel&)> edit;
        std::function<void(const Variable&)> check;
    };
    using E = VariableEditorViewModel;
    const auto keyboard = [](const Variable& v) { return *VariableAs<KeyboardInputVariable>(&v); };
    const auto counter = [](const Variable& v) { return *VariableAs<CounterVariable>(&v); };
    const Case cases[] = {
        {"max length above 4000",
         {},
         [](E& e) {
             e.SetLimitLength(true);
             e.SetMaxLength(5000);
         },
         [&](const Variable& v) { EXPECT_EQ(keyboard(v).Input.MaxLength, 4000); }},
        {"max length 0",
         {},
         [](E& e) {
             e.SetLimitLength(true);
             e.SetMaxLength(0);
         },
         [&](const Variable& v) { EXPECT_EQ(keyboard(v).Input.MaxLength, 1); }},
        {"max length emptied",
         {},
         [](E& e) {
             e.SetLimitLength(true);
             e.SetMaxLength(std::nullopt);
         },
         [&](const Variable& v) { EXPECT_EQ(keyboard(v).Input.MaxLength, 20); }},
        {"limit switched off",
         [](Variable& v) {
             VariableAs<KeyboardInputVariable>(&v)->Input = {8, true};
         },
         [](E& e) { e.SetLimitLength(false); },
         [&](const Variable& v) {
             EXPECT_FALSE(keyboard(v).Input.MaxLength);
             EXPECT_FALSE(keyboard(v).Input.FixedLength);
         }},
    };
    for (const Case& c : cases) {
        LabelDocument document;
        Add<KeyboardInputVariable>(document, QStringLiteral("K"));
        if (c.prepare) c.prepare(*document.Variables[0]);
        const LabelDocument after = EditAndCommit(document, QStringLiteral("K"), c.edit);
        SCOPED_TRACE(c.name);
        c.check(*after.Variables[0]);
    }

    const Case counterCases[] = {
        {"step 0", {}, [](E& e) { e.SetStep(0); }, [&](const Variable& v) { EXPECT_EQ(counter(v).Step, 1); }},
        {"step emptied",
         {},
         [](E& e) { e.SetStep(std::nullopt); },
         [&](const Variable& v) { EXPECT_EQ(counter(v).Step, 1); }},
        {"repetition emptied",
         {},
         [](E& e) { e.SetRepetition(std::nullopt); },
         [&](const Variable& v) { EXPECT_EQ(counter(v).Repetition, 1); }},
        {"25 digits",
         {},
         [](E& e) {
             e.SetUseFixedDigits(true);
             e.SetDigits(25);
         },
         [&](const Variable& v) { EXPECT_EQ(counter(v).FixedLength, 18); }},
        {"limits off",
         [](Variable& v) {
             auto* c = VariableAs<CounterVariable>(&v);
             c->Reset = CounterReset::OnLimit;
             c->Minimum = 3;
             c->Maximum = 9;
         },
         [](E& e) { e.SetUseLimits(false); },
         [&](const Variable& v) {
             EXPECT_FALSE(counter(v).Minimum);
             EXPECT_FALSE(counter(v).Maximum);
             EXPECT_EQ(counter(v).Reset, CounterReset::Never);
         }},
        {"blank global name", [](Variable& v) { VariableAs<CounterVariable>(&v)->GlobalName = QStringLiteral("G"); },
         [](E& e) { e.SetGlobalName(QStringLiteral("   ")); },
         [&](const Variable& v) { EXPECT_FALSE(counter(v).GlobalName); }},
        {"start 999999999999",
         {},
         [](E& e) { e.SetCounterStart(999999999999.0); },
         [&](const Variable& v) { EXPECT_EQ(counter(v).InitialValue, 999999999999LL); }},
    };
    for (const Case& c : counterCases) {
        LabelDocument document;
        Add<CounterVariable>(document, QStringLiteral("C"));
        if (c.prepare) c.prepare(*document.Variables[0]);
        const LabelDocument after = EditAndCommit(document, QStringLiteral("C"), c.edit);
        SCOPED_TRACE(c.name);
        c.check(*after.Variables[0]);
    }
}

TEST_F(VariableEditorTest, ARenameReachesEveryReferenceInTheLabel)
{
    LabelDocument document;
    Add<KeyboardInputVariable>(document, QStringLiteral("Lote"));
    Add<FormulaVariable>(document, QStringLiteral("Calc")).Expression = QStringLiteral("[LOTE] & \"[Lote]\" & [lote]");
    Add<CounterVariable>(document, QStringLiteral("Serie")).ResetVariableName = QStringLiteral("lote");
    auto group = std::make_unique<GroupObject>();
    AddObject<TextObject>(group->Children, QStringLiteral("LOTE"));
    document.Objects.emplace_back(std::move(group));
    AddObject<BarcodeObject>(document.Objects, QStringLiteral("lote"));
    AddObject<ImageObject>(document.Objects, QStringLiteral("Lote"));
    AddObject<TextObject>(document.Objects, QStringLiteral("Otro"));
    document.Rfid.Epc.Source = ValueSource::Variable(QStringLiteral("lote"));
    document.Rfid.Epc.Serial = ValueSource::Variable(QStringLiteral("Lote"));
    document.Rfid.User.Source = ValueSource::Variable(QStringLiteral("LOTE"));
    document.Rfid.Security.AccessCode = ValueSource::Variable(QStringLiteral("Lote"));
    document.Rfid.Security.KillCode = ValueSource::Variable(QStringLiteral("Lote"));
    document.DataSource.emplace();
    document.DataSource->Filters.push_back({FilterJoin::And, QStringLiteral("LOT"), DataFilterOperator::Equals,
                                            ValueSource::Variable(QStringLiteral("lote"))});

    for (const QString& newName : {QStringLiteral("Partida"), QStringLiteral("LOTE")}) {
        SCOPED_TRACE(newName.toStdString());
        const LabelDocument after =
            EditAndCommit(document, QStringLiteral("Lote"), [&](VariableEditorViewModel& e) { e.SetName(newName); });
        EXPECT_EQ(after.Variables[0]->Name, newName);
        EXPECT_EQ(VariableAs<FormulaVariable>(after.Variables[1].get())->Expression,
                  QStringLiteral("[%1] & \"[Lote]\" & [%1]").arg(newName));
        EXPECT_EQ(VariableAs<CounterVariable>(after.Variables[2].get())->ResetVariableName, newName);
        const auto* grouped = ObjectAs<GroupObject>(after.Objects[0].get());
        EXPECT_EQ(ObjectAs<TextObject>(grouped->Children[0].get())->Source.VariableName, newName);
        EXPECT_EQ(ObjectAs<BarcodeObject>(after.Objects[1].get())->Source.VariableName, newName);
        EXPECT_EQ(ObjectAs<ImageObject>(after.Objects[2].get())->Source.VariableName, newName);
        EXPECT_EQ(ObjectAs<TextObject>(after.Objects[3].get())->Source.VariableName, QStringLiteral("Otro"));
        for (const ValueSource* source :
             {&after.Rfid.Epc.Source, &after.Rfid.Epc.Serial, &after.Rfid.User.Source, &after.Rfid.Security.AccessCode,
              &after.Rfid.Security.KillCode, &after.DataSource->Filters[0].Value})
            EXPECT_EQ(source->VariableName, newName);
    }
}

TEST_F(VariableEditorTest, APromptMadeForTheNameFollowsARenameAndOneTheUserWroteStays)
{
    struct Case {
        const char* name;
        AppLanguage language;
        std::optional<QString> prompt;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"English default", AppLanguage::English, QStringLiteral("Enter Input1"), QStringLiteral("Enter Lote")},
        {"Spanish default", AppLanguage::Spanish, QStringLiteral("Escriba Input1"), QStringLiteral("Escriba Lote")},
        {"made in the other language", AppLanguage::English, QStringLiteral("Escriba Input1"),
         QStringLiteral("Enter Lote")},
        {"written by the user", AppLanguage::English, QStringLiteral("Scan the pallet"),
         QStringLiteral("Scan the pallet")},
        {"none: the name is shown", AppLanguage::English, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texts::Current().Use(c.language);
        LabelDocument document;
        Add<KeyboardInputVariable>(document, QStringLiteral("Input1")).PromptText = c.prompt;
        const LabelDocument after = EditAndCommit(document, QStringLiteral("Input1"), [](VariableEditorViewModel& e) {
            e.SetName(QStringLiteral("Lot"));
            e.SetName(QStringLiteral("Lote"));
        });
        EXPECT_EQ(VariableAs<KeyboardInputVariable>(after.Variables[0].get())->PromptText, c.expected);
    }
}

TEST_F(VariableEditorTest, CommitReplacesTheFirstVariableOfTheOpeningNameOrAppendsANewOne)
{
    LabelDocument document;
    Add<KeyboardInputVariable>(document, QStringLiteral("a"));
    Add<KeyboardInputVariable>(document, QStringLiteral("Precio"));
    Add<KeyboardInputVariable>(document, QStringLiteral("PRECIO"));

    const LabelDocument after = EditAndCommit(
        document, QStringLiteral("PRECIO"), [](VariableEditorViewModel& e) { e.SetInitialText(QStringLiteral("9")); });
    ASSERT_EQ(after.Variables.size(), 3u);
    EXPECT_EQ(VariableAs<KeyboardInputVariable>(after.Variables[1].get())->InitialValue, QStringLiteral("9"));
    EXPECT_FALSE(VariableAs<KeyboardInputVariable>(after.Variables[2].get())->InitialValue);

    CurrentDateVariable made;
    made.Name = QStringLiteral("Hoy");
    VariableEditorViewModel editor(document, made, true);
    EXPECT_EQ(editor.ReferenceOptions(), (QStringList{"[a]", "[Precio]", "[PRECIO]"}));
    editor.Accept();
    LabelDocument appended = document;
    editor.CommitTo(appended);
    ASSERT_EQ(appended.Variables.size(), 4u);
    EXPECT_EQ(appended.Variables[3]->Name, QStringLiteral("Hoy"));
}

TEST_F(VariableEditorTest, AcceptRefusesBadNamesAndFormats)
{
    LabelDocument document;
    Add<KeyboardInputVariable>(document, QStringLiteral("Precio"));
    Add<CurrentDateVariable>(document, QStringLiteral("Hoy"));
    struct Case {
        const char* name;
        QString typed;
        QString format;  // for the date
        QString error;
    };
    const Case cases[] = {
        {"empty", QString(), QString(), Texts::Current()["VarNameInvalid"]},
        {"blanks", QStringLiteral("   "), QString(), Texts::Current()["VarNameInvalid"]},
        {"blank inside", QStringLiteral("Mi fecha"), QString(), Texts::Current()["VarNameInvalid"]},
        {"tab inside", QStringLiteral("Mi\tfecha"), QString(), Texts::Current()["VarNameInvalid"]},
        {"another variable in other capitals", QStringLiteral(" PRECIO "), QString(),
         Texts::Current().Format("VarNameRepeated", QStringLiteral("PRECIO"))},
        {"a pattern the formatter refuses", QStringLiteral("Hoy"), QStringLiteral("dd'MM"),
         Texts::Current()["VarFormatInvalid"]},
        {"trimmed and valid", QStringLiteral("  Fecha  "), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VariableEditorViewModel editor(document, *document.Variables[1], false);
        editor.SetName(c.typed);
        if (!c.format.isEmpty()) {
            editor.SetFormat(c.format);
            EXPECT_EQ(editor.Sample(), QLatin1Char('!') + Texts::Current()["VarFormatInvalid"]);
        }
        editor.Accept();
        EXPECT_EQ(editor.Error(), c.error);
        EXPECT_EQ(editor.Accepted(), c.error.isEmpty());
        if (editor.Accepted()) {
            EXPECT_EQ(editor.EditedVariable().Name, QStringLiteral("Fecha"));
        }
    }
}

TEST_F(VariableEditorTest, FormulaErrorsShowInTheStatusAndOnlyStructuralOnesStopAccept)
{
    Texts::Current().Use(AppLanguage::English);
    LabelDocument document;
    Add<KeyboardInputVariable>(document, QStringLiteral("Precio")).InitialValue = QStringLiteral("abc");
    auto& formula = Add<FormulaVariable>(document, QStringLiteral("Calc"));
    document.LookupTables.push_back({QStringLiteral("Labs"), {{QStringLiteral("L1"), QStringLiteral("Uno")}}});
    struct Case {
        const char* name;
        QString expression;
        QString sample;
        QString status;
        bool accepted;
    };
    const Case cases[] = {
        {"valid lookup", QStringLiteral("LOOKUP(\"l1\", \"labs\")"), QStringLiteral("Uno"), QString(), true},
        {"syntax", QStringLiteral("1 +* 2"), QStringLiteral("\u2014"), QStringLiteral("Unexpected “*” (position 4)"),
         false},
        {"division by zero", QStringLiteral("1 / 0"), QStringLiteral("\u2014"),
         QStringLiteral("Division by zero (position 3)"), true},
        {"not a number", QStringLiteral("[Precio] * 2"), QStringLiteral("\u2014"),
         QStringLiteral("“abc” is not a number (position 10)"), true},
        {"unknown table", QStringLiteral("LOOKUP(\"l1\", \"Old\")"), QStringLiteral("\u2014"),
         QStringLiteral("Lookup table “Old” does not exist (position 1)"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VariableEditorViewModel editor(document, formula, false);
        editor.SetExpression(c.expression);
        EXPECT_EQ(editor.Sample(), c.sample);
        EXPECT_EQ(editor.FormulaStatus(), c.status);
        editor.Accept();
        EXPECT_EQ(editor.Accepted(), c.accepted);
        EXPECT_EQ(editor.Error(), c.accepted ? QString() : c.status);
    }
    Texts::Current().Use(AppLanguage::Spanish);
}

TEST_F(VariableEditorTest, TheSampleFollowsTheTablesAsTyped)
{
    LabelDocument document;
    auto& formula = Add<FormulaVariable>(document, QStringLiteral("Calc"));
    formula.Expression = QStringLiteral("LOOKUP(\"L1\", \"Labs\", \"?\")");
    document.LookupTables.push_back({QStringLiteral("Labs"), {{QStringLiteral("L1"), QStringLiteral("Uno")}}});
    VariableEditorViewModel editor(document, formula, false);
    EXPECT_EQ(editor.Sample(), QStringLiteral("Uno"));
    ASSERT_TRUE(editor.HasSelectedTable());
    editor.SelectedTable()->SetRowsText(QStringLiteral("L1\tDos"));
    EXPECT_EQ(editor.Sample(), QStringLiteral("Dos"));
    editor.SelectedTable()->SetName(QStringLiteral("Otra"));
    EXPECT_EQ(editor.Sample(), QStringLiteral("\u2014"));
    editor.DeleteTable();
    EXPECT_FALSE(editor.HasSelectedTable());
    editor.DeleteTable();  // nothing selected: nothing happens
    EXPECT_TRUE(editor.Tables().empty());
}

TEST_F(VariableEditorTest, RowsParseAtTheFirstTabElseAtTheFirstEquals)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<LookupRow> rows;
    };
    const Case cases[] = {
        {"value keeps later equals", QStringLiteral("A=B=C"), {{"A", "B=C"}}},
        {"tab before equals", QStringLiteral("a=b\tc"), {{"a=b", "c"}}},
        {"blanks around", QStringLiteral("  k  =  v  "), {{"k", "v"}}},
        {"no separator", QStringLiteral("solo"), {{"solo", ""}}},
        {"blank lines and a final line feed", QStringLiteral("\n  \na = 1\r\n\nb = 2\n"), {{"a", "1"}, {"b", "2"}}},
        {"repeated keys stay", QStringLiteral("x=1\nx=2"), {{"x", "1"}, {"x", "2"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(LookupTableEdit::ParseRows(c.text), c.rows) << c.name;
}

TEST_F(VariableEditorTest, EditedTablesReadBackWholeAndNamesMustDiffer)
{
    LabelDocument document;
    auto& formula = Add<FormulaVariable>(document, QStringLiteral("Calc"));
    formula.Expression = QStringLiteral("1");
    document.LookupTables.push_back({QStringLiteral("T"), {{QStringLiteral("a=b"), QStringLiteral("uno")}}});
    document.LookupTables.push_back({QStringLiteral(" U "), {{QStringLiteral("k"), QStringLiteral("v")}}});

    // The other table is edited; the key with "=" comes back whole all the same.
    LabelDocument after = EditAndCommit(document, QStringLiteral("Calc"), [](VariableEditorViewModel& e) {
        LookupTableEdit* t = e.Tables()[0];
        t->SetRowsText(t->RowsText() + QStringLiteral("\nc = 3"));
    });
    ASSERT_EQ(after.LookupTables.size(), 2u);
    EXPECT_EQ(after.LookupTables[0].Rows,
              (std::vector<LookupRow>{{QStringLiteral("a=b"), QStringLiteral("uno")}, {"c", "3"}}));
    EXPECT_EQ(after.LookupTables[1], document.LookupTables[1]);

    for (const QString& clash : {QStringLiteral(" t "), QStringLiteral("  ")}) {
        VariableEditorViewModel editor(document, formula, false);
        editor.Tables()[1]->SetName(clash);
        editor.Accept();
        EXPECT_EQ(editor.Error(), Texts::Current()["VarTableNameInvalid"]) << clash.toStdString();
    }

    // A variable of another kind leaves the label's tables alone.
    Add<KeyboardInputVariable>(document, QStringLiteral("K"));
    after = EditAndCommit(document, QStringLiteral("K"), [](VariableEditorViewModel&) {});
    EXPECT_EQ(after.LookupTables, document.LookupTables);
}

TEST_F(VariableEditorTest, NewTablesTakeTheFirstFreeName)
{
    LabelDocument document;
    auto& formula = Add<FormulaVariable>(document, QStringLiteral("Calc"));
    document.LookupTables.push_back({QStringLiteral("Tabla1"), {}});
    document.LookupTables.push_back({QStringLiteral("tabla2"), {}});
    VariableEditorViewModel editor(document, formula, false);
    editor.NewTable();
    EXPECT_EQ(editor.SelectedTable()->Name(), QStringLiteral("Tabla3"));
    editor.Tables()[0]->SetName(QStringLiteral("Otra"));
    editor.NewTable();
    EXPECT_EQ(editor.SelectedTable()->Name(), QStringLiteral("Tabla1"));
    EXPECT_EQ(editor.Tables().size(), 4u);
}

TEST_F(VariableEditorTest, RfidAndStaticHelpers)
{
    LabelDocument document;
    auto& rfid = Add<RfidVariable>(document, QStringLiteral("Epc"));
    rfid.Content = RfidValue::TidRead;
    VariableEditorViewModel tid(document, rfid, false);
    EXPECT_EQ(tid.Sample(), QStringLiteral("E2801160600002084F1A27B3"));
    EXPECT_TRUE(tid.IsTidRead());
    tid.SetRfidContentIndex(0);
    EXPECT_NE(tid.Sample(), QStringLiteral("E2801160600002084F1A27B3"));
    document.Rfid.Epc.Enabled = false;
    VariableEditorViewModel off(document, rfid, false);
    off.SetRfidContentIndex(0);
    EXPECT_EQ(off.Sample(), QStringLiteral("(sin EPC: configure Datos > Tag RFID)"));

    const QStringList& functions = tid.FunctionOptions();
    ASSERT_EQ(functions.size(), 29);
    EXPECT_EQ(functions.last(), QStringLiteral("LOOKUP(value, \"table\", [default])"));
    EXPECT_EQ(VariableEditorViewModel::FunctionInsertText(functions[1]), QStringLiteral("LEFT("));
    EXPECT_EQ(VariableEditorViewModel::FunctionInsertText(QStringLiteral("TODAY()")), QStringLiteral("TODAY()"));
    EXPECT_EQ(VariableEditorViewModel::FunctionInsertText(QStringLiteral("X")), QString());
    EXPECT_EQ(VariableEditorViewModel::TypeKey(DatabaseFieldVariable()), QStringLiteral("VarDatabase"));
    ImageObject image;
    EXPECT_EQ(VariableEditorViewModel::SourceOf(&image), nullptr);
    EXPECT_EQ(tid.Title(), QStringLiteral("Variable: Dato RFID"));
}
