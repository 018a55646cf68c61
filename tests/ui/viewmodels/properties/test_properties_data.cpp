#include "PropertiesFixture.h"

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using UI::ViewModels::DataChoice;
using UI::ViewModels::DataChoiceKind;
using UI::ViewModels::DataPropertiesViewModel;
using UI::ViewModels::NewVariableKind;
using UI::ViewModels::PropertiesViewModel;

namespace {

class DataPicker : public PropertiesTest {
protected:
    // "#Header" for headers, the text otherwise.
    QStringList Rows() const
    {
        QStringList rows;
        for (const DataChoice& c : vm->Data().DataChoices())
            rows << (c.IsHeader() ? QStringLiteral("#") + c.Text : c.Text);
        return rows;
    }
    template <class V>
    void AddVariable(const QString& name)
    {
        auto v = std::make_unique<V>();
        v->Name = name;
        doc.Variables.emplace_back(std::move(v));
    }
    static QString T(const char* key) { return UI::Localization::Texts::Current()[QLatin1String(key)]; }
};

TEST_F(DataPicker, ALabelWithoutVariablesHasNoVariablesHeader)
{
    auto& t = Add<Core::TextObject>();
    Select(t);
    const QStringList rows = Rows();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows.mid(0, 3), (QStringList{T("DataFixed"), "#" + T("DataNewVariable"), T("VarKeyboard")}));
    EXPECT_EQ(rows.size(), 12);
    EXPECT_EQ(vm->Data().CurrentData()->Kind, DataChoiceKind::Fixed);
}

TEST_F(DataPicker, TheSearchKeepsAHeaderOnlyAboveItsFirstPassingRow)
{
    AddVariable<Core::CurrentDateVariable>(QStringLiteral("ExpiryDate"));
    AddVariable<Core::KeyboardInputVariable>(QStringLiteral("Lot"));
    AddVariable<Core::CounterVariable>(QStringLiteral("UPDATED"));
    auto& t = Add<Core::TextObject>();
    t.Source = Core::ValueSource::Variable(QStringLiteral("Lot"));
    Select(t);

    struct Case {
        const char* search;
        QStringList rows;
    } cases[] = {
        {"date", {"#" + T("PanelVariables"), "ExpiryDate", "UPDATED", "#" + T("DataNewVariable"), T("VarDate")}},
        {" EPC ", {"#" + T("DataRfidTag"), T("VarRfidEpcHex"), T("VarRfidEpcUri")}},
        {"xyz", {}},
    };
    for (const Case& c : cases) {
        vm->Data().SetDataSearch(QString::fromLatin1(c.search));
        EXPECT_EQ(Rows(), c.rows) << c.search;
        // The current source is named even when the search hides it.
        ASSERT_TRUE(vm->Data().CurrentData().has_value());
        EXPECT_EQ(vm->Data().CurrentData()->VariableName, QStringLiteral("Lot"));
    }
}

TEST_F(DataPicker, VariableRowsCarryTheirKindsIcon)
{
    AddVariable<Core::CurrentTimeVariable>(QStringLiteral("Now"));
    AddVariable<Core::DatabaseFieldVariable>(QStringLiteral("Field"));
    auto& t = Add<Core::TextObject>();
    Select(t);
    const auto& rows = vm->Data().DataChoices();
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[2].IconKey, QStringLiteral("IconClock"));
    EXPECT_EQ(rows[3].IconKey, QStringLiteral("IconDatabase"));
    EXPECT_EQ(DataPropertiesViewModel::VariableIcon(nullptr), QStringLiteral("IconDatabase"));
}

TEST_F(DataPicker, EachNewVariableRowCarriesTheKindItNames)
{
    auto& t = Add<Core::TextObject>();
    Select(t);
    const std::pair<const char*, NewVariableKind> cases[] = {
        {"VarKeyboard", NewVariableKind::Keyboard},
        {"VarDate", NewVariableKind::Date},
        {"VarTime", NewVariableKind::Time},
        {"VarCounter", NewVariableKind::Counter},
        {"VarFormula", NewVariableKind::Formula},
        {"VarDatabase", NewVariableKind::Database},
        {"VarRfidEpcHex", NewVariableKind::RfidEpcHex},
        {"VarRfidEpcUri", NewVariableKind::RfidEpcUri},
        {"VarRfidTid", NewVariableKind::RfidTidRead},
    };
    const auto& rows = vm->Data().DataChoices();
    for (const auto& [key, kind] : cases) {
        SCOPED_TRACE(key);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const DataChoice& c) { return c.Text == T(key); });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->Kind, DataChoiceKind::New);
        EXPECT_EQ(row->NewKind, kind);
    }
}

TEST_F(DataPicker, PickingBindsFixesOrAsksForANewVariable)
{
    AddVariable<Core::KeyboardInputVariable>(QStringLiteral("Lot"));
    std::vector<std::pair<NewVariableKind, Core::TextObject*>> requests;
    UI::ViewModels::PropertiesPanelHandlers handlers;
    handlers.Changed = [this](const QString& key) {
        keys.push_back(key);
        vm->Refresh();
    };
    handlers.NewVariableRequested = [&](NewVariableKind kind, Core::TextObject& text) {
        requests.emplace_back(kind, &text);
    };
    vm->SetHandlers(handlers);

    auto& t = Add<Core::TextObject>();
    t.Source = Core::ValueSource::Fixed(QStringLiteral("A"));
    Select(t);
    vm->Data().PickData(
        {DataChoiceKind::Variable, QStringLiteral("Lot"), QString(), QStringLiteral("Lot"), std::nullopt});
    EXPECT_EQ(t.Source.VariableName, QStringLiteral("Lot"));
    EXPECT_EQ(vm->Data().CurrentData()->VariableName, QStringLiteral("Lot"));
    vm->Data().PickData({DataChoiceKind::Fixed, QString(), QString(), std::nullopt, std::nullopt});
    EXPECT_EQ(t.Source.Kind, Core::ValueSourceKind::Fixed);
    EXPECT_EQ(vm->Data().CurrentData()->Kind, DataChoiceKind::Fixed);
    EXPECT_EQ(keys, (std::vector<QString>{KeyOf(t, "SourceIndex"), KeyOf(t, "SourceIndex")}));

    const DataChoice uri{DataChoiceKind::New, T("VarRfidEpcUri"), QStringLiteral("IconRfid"), std::nullopt,
                         NewVariableKind::RfidEpcUri};
    vm->Data().PickData(uri);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, NewVariableKind::RfidEpcUri);
    EXPECT_EQ(requests[0].second, &t);

    t.Locked = true;
    Select(t);
    vm->Data().PickData(uri);
    auto& rect = Add<Core::RectangleObject>();
    Select(rect);
    vm->Data().PickData(uri);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(DataPicker, ControlCharactersShowAsTokensAndComeBack)
{
    struct Case {
        const char* name;
        QString stored;
        QString shown;
    } cases[] = {
        {"group separator between letters, line feed kept",
         QStringLiteral("A\x1D"
                        "B\nC"),
         QStringLiteral("A<GS>B\nC")},
        {"tab and escape", QStringLiteral("\t\x1B"), QStringLiteral("<HT><ESC>")},
        {"carriage return kept", QStringLiteral("1\r\n2"), QStringLiteral("1\r\n2")},
        {"plain text", QStringLiteral("no tokens <here>"), QStringLiteral("no tokens <here>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PropertiesViewModel::ToDisplay(c.stored), c.shown);
        EXPECT_EQ(PropertiesViewModel::FromDisplay(c.shown), c.stored);
    }

    struct Typed {
        const char* name;
        QString typed;
        QString stored;
    } typed[] = {
        {"lower-case token stays", QStringLiteral("<GS><gs>"), QStringLiteral("\x1D<gs>")},
        {"LF and CR tokens become line breaks", QStringLiteral("a<LF>b<CR>"), QStringLiteral("a\nb\r")},
        {"NUL is never turned back", QStringLiteral("<NUL>"), QStringLiteral("<NUL>")},
        {"unknown name and unclosed bracket", QStringLiteral("<ABC> <GS"), QStringLiteral("<ABC> <GS")},
        {"no token can be made from a replacement", QStringLiteral("<<GS>GS>"), QStringLiteral("<\x1DGS>")},
    };
    for (const Typed& c : typed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PropertiesViewModel::FromDisplay(c.typed), c.stored);
    }
    EXPECT_EQ(PropertiesViewModel::ToDisplay(QString(QChar(0))), QStringLiteral("<NUL>"));
}

TEST_F(DataPicker, TheInsertionMenuListsTwentyNineCharacters)
{
    const auto& list = PropertiesViewModel::SpecialCharacters();
    ASSERT_EQ(list.size(), 29u);
    EXPECT_EQ(list.front().Code, 1);
    EXPECT_EQ(list.front().Description, QStringLiteral("Start of Heading"));
    EXPECT_EQ(list.back().Token(), QStringLiteral("<US>"));
    for (const auto& c : list) EXPECT_TRUE(c.Code != 10 && c.Code != 13) << c.Code;
    const auto gs = std::find_if(list.begin(), list.end(), [](const auto& c) { return c.Code == 29; });
    EXPECT_EQ(gs->Text(), QStringLiteral("029  GS   Group Separator"));
}

}  // namespace
