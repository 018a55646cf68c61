/*
 * Pins down two ways to compare text: a linguistic ordering for sorting, and a yes-or-no match for
 * names. Both ignore case.
 */
#include "core/values/TextComparison.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(TextComparison, LinguisticOrderIgnoresCaseButNotAccents)
{
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        int expected;
    };
    // By code, "Z" (0x5A) comes before "a" (0x61), but the linguistic order puts it after. Results
    // must be exactly -1, 0 or 1.
    const Case cases[] = {
        {"case ignored", "a", "A", 0},
        {"words differing in case", "Lote", "LOTE", 0},
        {"accents count", "e", "é", -1},
        {"linguistic, not code order", "a", "B", -1},
        {"lower before upper Z in code, not here", "Z", "a", 1},
        {"empty first", "", "0", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareIgnoringCase(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.name;
}

TEST(TextComparison, NamesMatchWithCaseFolded)
{
    EXPECT_TRUE(SameName(u"LOTE", u"Lote"));
    EXPECT_TRUE(SameName(u"ÑANDÚ", u"ñandú"));
    // Blanks are not trimmed before matching.
    EXPECT_FALSE(SameName(u"Lote", u"Lote "));
}
