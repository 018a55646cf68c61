/*
 * Fixes two things about the variable types alone, without evaluating them: when a global name
 * counts as given, and which values a newly made variable starts with.
 */
#include "core/model/Variables.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(VariableRules, IsGlobalNeedsAVisibleName)
{
    struct Case {
        const char* name;
        std::optional<QString> globalName;
        bool expected;
    };
    // A name made only of blanks counts as no name, so a filled optional isn't enough for
    // IsGlobal.
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"empty", QString(), false},
        {"three blanks", QStringLiteral("   "), false},
        {"one letter", QStringLiteral("a"), true},
    };
    for (const auto& c : cases) {
        CounterVariable v;
        v.GlobalName = c.globalName;
        EXPECT_EQ(v.IsGlobal(), c.expected) << c.name;
    }
}

TEST(VariableRules, DefaultsOfNewVariables)
{
    const CounterVariable c;
    EXPECT_EQ(c.InitialValue, 1);
    EXPECT_EQ(c.Step, 1);
    EXPECT_EQ(c.Repetition, 1);
    EXPECT_EQ(c.Direction, CounterDirection::Increment);
    EXPECT_EQ(c.Reset, CounterReset::Never);
    EXPECT_EQ(c.Source, CounterSource::PreferPrinter);
    // With no bounds and Reset at Never, a new counter runs on without wrapping.
    EXPECT_FALSE(c.FixedLength || c.Minimum || c.Maximum || c.GlobalName);
    EXPECT_TRUE(c.Output.PadLeft);
    EXPECT_EQ(CurrentDateVariable().Output.Format, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(CurrentTimeVariable().Output.Format, QStringLiteral("HH:mm"));
    EXPECT_FALSE(KeyboardInputVariable().Output.Format);
    EXPECT_FALSE(FormulaVariable().Output.Format);
}
