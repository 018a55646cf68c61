/*
 * Resolves what a label field shows, from a value source, the document, the print job and a
 * zero-based label index. A source is fixed text or a variable's name, and names are matched
 * ignoring case. Problems come back inside ResolvedValue, as an error or a flag for a value that
 * does not exist, rather than as exceptions. The other tests follow references between variables,
 * through cycles, long chains and RFID content, and check that lookup by name stays right while
 * the variable list is edited.
 */
#include "core/values/ValueResolver.h"

#include "ValuesFixture.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(ValueResolver, ResolvesFixedVariableAndJobValues)
{
    LabelDocument d;
    auto& lote = Add<KeyboardInputVariable>(d, QStringLiteral("Lote"));
    // The prefix shows that the variable's output settings are applied to the job's value: A1
    // comes out as L:A1.
    lote.Output.Prefix = QStringLiteral("L:");
    Add<FormulaVariable>(d, QStringLiteral("Mala")).Expression = QStringLiteral("1 +");
    auto& fecha = Add<CurrentDateVariable>(d, QStringLiteral("Fecha"));
    fecha.Output.Format = QStringLiteral("\"open");
    // This is the largest value the decimal type holds, so adding 1 overflows. Its 29 digits and a
    // blank put the plus sign at 30, the position expected below.
    Add<FormulaVariable>(d, QStringLiteral("Grande")).Expression = QStringLiteral("79228162514264337593543950335 + 1");

    const PrintJob job =
        FixedJob({{QStringLiteral("LOTE"), QStringLiteral("A1")}, {QStringLiteral("Extra"), QStringLiteral("E")}});
    struct Case {
        const char* name;
        ValueSource source;
        ResolvedValue expected;
    };
    // The second member of the expected value is true just where neither a variable nor a job
    // value has the name. A failed formula leaves it false and fills the error instead. The
    // refused date pattern has position -1, as it has no place in a formula.
    const Case cases[] = {
        {"fixed text", ValueSource::Fixed(QStringLiteral("abc")), {QStringLiteral("abc"), false, std::nullopt}},
        {"fixed without text", ValueSource{}, {QString(), false, std::nullopt}},
        {"variable found ignoring case",
         ValueSource::Variable(QStringLiteral("lote")),
         {QStringLiteral("L:A1"), false, std::nullopt}},
        {"job value of a name that is no variable",
         ValueSource::Variable(QStringLiteral("extra")),
         {QStringLiteral("E"), false, std::nullopt}},
        {"nothing at all", ValueSource::Variable(QStringLiteral("Nada")), {QString(), true, std::nullopt}},
        {"formula error",
         ValueSource::Variable(QStringLiteral("Mala")),
         {QString(), false, FormulaError{FormulaErrorCode::UnexpectedEnd, std::nullopt, 3}}},
        {"refused pattern reported, not thrown",
         ValueSource::Variable(QStringLiteral("Fecha")),
         {QString(), false, FormulaError{FormulaErrorCode::InvalidFormat, QStringLiteral("\"open"), -1}}},
        {"decimal overflow reported, not thrown",
         ValueSource::Variable(QStringLiteral("Grande")),
         {QString(), false, FormulaError{FormulaErrorCode::NotANumber, QStringLiteral("+"), 30}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueResolver::Resolve(c.source, d, job, 0), c.expected) << c.name;

    EXPECT_EQ(ValueResolver::Find(d, QStringLiteral("LOTE")), d.Variables[0].get());
    EXPECT_EQ(ValueResolver::Find(d, std::optional<QString>()), nullptr);
}

TEST(ValueResolver, CountersBehindFormulas)
{
    LabelDocument d;
    Add<CounterVariable>(d, QStringLiteral("C1"));
    Add<CounterVariable>(d, QStringLiteral("C2"));
    // A and B refer to each other, so the walk must remember what it has visited or it would not
    // end.
    Add<FormulaVariable>(d, QStringLiteral("A")).Expression = QStringLiteral("[C2] & [B] & [c2]");
    Add<FormulaVariable>(d, QStringLiteral("B")).Expression = QStringLiteral("[A] & [C1] & [Texto]");
    Add<FormulaVariable>(d, QStringLiteral("SinContador")).Expression = QStringLiteral("[Texto]");
    Add<KeyboardInputVariable>(d, QStringLiteral("Texto"));

    const auto counters = ValueResolver::CountersBehind(d, ValueSource::Variable(QStringLiteral("a")));
    ASSERT_EQ(counters.size(), 2u);
    // Counters come in the order they are met: C2 directly from A, then C1 through B. The second
    // spelling, [c2], adds no duplicate.
    EXPECT_EQ(counters[0]->Name, "C2");
    EXPECT_EQ(counters[1]->Name, "C1");
    // Fixed text is not read as a formula, so brackets in it refer to nothing.
    EXPECT_TRUE(ValueResolver::CountersBehind(d, ValueSource::Fixed(QStringLiteral("[C1]"))).empty());
    EXPECT_TRUE(ValueResolver::CountersBehind(d, std::nullopt).empty());

    EXPECT_TRUE(ValueResolver::IsFormulaWithCounter(d, ValueSource::Variable(QStringLiteral("B"))));
    // A counter used directly does not qualify: the source must name a formula, and that formula
    // must lead to a counter.
    EXPECT_FALSE(ValueResolver::IsFormulaWithCounter(d, ValueSource::Variable(QStringLiteral("C1"))));
    EXPECT_FALSE(ValueResolver::IsFormulaWithCounter(d, ValueSource::Variable(QStringLiteral("SinContador"))));
}

TEST(ValueResolver, CountersBehindALongChainEnds)
{
    LabelDocument d;
    // V0 reads V1, V1 reads V2, and so on until V9999 reads V10000, the counter. A walk that took
    // a stack frame for each link would go ten thousand deep.
    const int n = 10000;
    for (int i = 0; i < n; ++i)
        Add<FormulaVariable>(d, QStringLiteral("V%1").arg(i)).Expression = QStringLiteral("[V%1]").arg(i + 1);
    Add<CounterVariable>(d, QStringLiteral("V%1").arg(n));
    const auto counters = ValueResolver::CountersBehind(d, ValueSource::Variable(QStringLiteral("V0")));
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0]->Name, QStringLiteral("V%1").arg(n));
}

TEST(ValueResolver, RfidValues)
{
    LabelDocument d;
    d.Rfid.Enabled = true;
    // The tag's serial number comes from the counter, so the EPC changes from label to label:
    // index 0 ends in .1 and index 1 in .2.
    d.Rfid.Epc.Serial = ValueSource::Variable(QStringLiteral("Serie"));
    Add<CounterVariable>(d, QStringLiteral("Serie"));
    auto& uri = Add<RfidVariable>(d, QStringLiteral("Uri"));
    uri.Content = RfidValue::EpcUri;
    auto& tid = Add<RfidVariable>(d, QStringLiteral("Tid"));
    tid.Content = RfidValue::TidRead;
    Add<FormulaVariable>(d, QStringLiteral("Texto")).Expression = QStringLiteral("\"EPC \" & [Uri]");

    const PrintJob job = FixedJob();
    EXPECT_EQ(ValueResolver::Resolve(ValueSource::Variable(QStringLiteral("Tid")), d, job, 0).Text,
              ValueResolver::SampleTid);
    EXPECT_EQ(ValueResolver::Resolve(ValueSource::Variable(QStringLiteral("uri")), d, job, 1).Text,
              "urn:epc:tag:sgtin-96:1.7501234.056789.2");
    // The formula reaches the counter through the Uri variable, so it must be resolved for the
    // same label index.
    EXPECT_EQ(ValueResolver::Resolve(ValueSource::Variable(QStringLiteral("Texto")), d, job, 0).Text,
              "EPC urn:epc:tag:sgtin-96:1.7501234.056789.1");

    // A tag fed by a formula that reads the tag itself: the inner read is empty, not endless.
    d.Rfid.Epc.Serial = ValueSource::Variable(QStringLiteral("Texto"));
    // The loop runs from Uri to the serial, to Texto and back to Uri. The test asks that it ends
    // without an error and leaves the text unchecked.
    const ResolvedValue looped = ValueResolver::Resolve(ValueSource::Variable(QStringLiteral("Uri")), d, job, 0);
    EXPECT_FALSE(looped.Error);

    // The EPC switched off gives no value.
    d.Rfid.Epc.Enabled = false;
    // With the EPC off, the result is flagged as having no value, which differs from an empty text
    // that was resolved.
    const ResolvedValue off = ValueResolver::Resolve(ValueSource::Variable(QStringLiteral("Uri")), d, job, 0);
    EXPECT_EQ(off, (ResolvedValue{QString(), true, std::nullopt}));
}

// A label of many variables finds each by its name through an index; edits made in place to the
// list it indexed (a rename, a variable put in another's place, one taken away) never make it
// answer otherwise than a search of the list.
TEST(ValueResolver, ManyVariablesAreFoundAsTheListSaysAfterEdits)
{
    LabelDocument d;
    for (int i = 0; i < 200; ++i) {
        auto v = std::make_unique<KeyboardInputVariable>();
        v->Name = QStringLiteral("Campo%1").arg(i);
        d.Variables.push_back(std::move(v));
    }
    // The plain search that Find must agree with: the first match in list order, ignoring case, or
    // null.
    const auto searched = [&](const QString& name) -> const Variable* {
        for (const auto& v : d.Variables)
            if (v->Name.compare(name, Qt::CaseInsensitive) == 0) return v.get();
        return nullptr;
    };
    // Run after each edit. The names cover an unchanged variable, the ones the edits touch, and
    // Campo200, which does not exist at any step, so a null answer is compared too.
    const auto same = [&](const char* step) {
        for (const QString& name : {QStringLiteral("campo7"), QStringLiteral("CAMPO199"), QStringLiteral("Nuevo"),
                                    QStringLiteral("Campo150"), QStringLiteral("Campo200")})
            EXPECT_EQ(ValueResolver::Find(d, name), searched(name)) << step << " " << name.toStdString();
    };
    // Looking names up before the first edit gives an index the chance to be built, so that the
    // edits below can make it stale.
    same("as made");
    // The list keeps its size and its pointers here, so neither reveals the change. Campo7 must
    // now give null, and Nuevo the variable at position 7.
    d.Variables[7]->Name = QStringLiteral("Nuevo");
    same("renamed");
    auto other = std::make_unique<CounterVariable>();
    other->Name = QStringLiteral("Campo7");
    // The assignment destroys the old Campo150, so a remembered pointer to it would dangle. Campo7
    // exists again, but as a counter at position 150, and the size is still 200.
    d.Variables[150] = std::move(other);
    same("replaced");
    // Later variables move down one place: the counter goes from 150 to 149 and Campo199 from 199
    // to 198, so remembered positions are off by one.
    d.Variables.erase(d.Variables.begin() + 3);
    same("one taken away");
    // Confirms that the name leads to the counter put in later, not to the keyboard variable that
    // first had it.
    EXPECT_EQ(VariableAs<CounterVariable>(ValueResolver::Find(d, QStringLiteral("campo7"))) != nullptr, true);
}
