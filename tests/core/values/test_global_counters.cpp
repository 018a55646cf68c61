/*
 * Covers counters whose value outlives a print job: which variables of a document count as global,
 * where such a counter stands after a job, and how stored values are put into the next one. Of
 * selects the counters, WithStarts adds their stored values to a job, and NextAfter works out the
 * value to store afterwards.
 */
#include "core/values/GlobalCounters.h"

#include "ValuesFixture.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(GlobalCounters, OnlyCountersWithAGlobalName)
{
    LabelDocument d;
    EXPECT_TRUE(GlobalCounters::Of(d).empty());
    Add<CounterVariable>(d, QStringLiteral("Local"));
    // A GlobalName made of blanks counts as no name at all, so this counter is left out like the
    // one before it.
    Add<CounterVariable>(d, QStringLiteral("Blanco")).GlobalName = QStringLiteral("   ");
    Add<KeyboardInputVariable>(d, QStringLiteral("Texto"));
    auto& lote = Add<CounterVariable>(d, QStringLiteral("Lote"));
    lote.GlobalName = QStringLiteral("lotes");
    // Compares addresses, so the result must point at the document's own variable rather than a
    // copy.
    EXPECT_EQ(GlobalCounters::Of(d), std::vector<const CounterVariable*>{&lote});
}

TEST(GlobalCounters, NextStoredValueAfterAJob)
{
    struct Case {
        const char* name;
        int32_t repetition;
        CounterDirection direction;
        std::optional<std::vector<int32_t>> recordCopies;
        int64_t expected;
    };
    // Counting starts from 100. With a repetition of 4, ten labels make blocks of 4, 4 and 2, and
    // the partial block still uses up a value: 103. Records with 3 and 0 copies make three labels,
    // also 103, whatever Quantity says.
    const Case cases[] = {
        {"ten labels", 1, CounterDirection::Increment, std::nullopt, 110},
        {"blocks of four, the last only partly used", 4, CounterDirection::Increment, std::nullopt, 103},
        {"counting down", 1, CounterDirection::Decrement, std::nullopt, 90},
        {"records skip those without copies", 1, CounterDirection::Increment, std::vector<int32_t>{3, 0}, 103},
    };
    for (const Case& c : cases) {
        CounterVariable counter;
        counter.Name = QStringLiteral("Serie");
        counter.Repetition = c.repetition;
        counter.Direction = c.direction;
        PrintJobSettings s;
        s.Quantity = 10;
        // The job's own value for the counter must not matter: the results follow from the 100
        // passed in, not from this 5.
        s.Values = {{QStringLiteral("SERIE"), QStringLiteral("5")}};
        if (c.recordCopies) {
            s.Records.emplace();
            for (int32_t copies : *c.recordCopies) s.Records->push_back({{}, copies});
        }
        EXPECT_EQ(GlobalCounters::NextAfter(counter, PrintJob(s), 100), c.expected) << c.name;
    }
}

TEST(GlobalCounters, StartsEnterTheJobAsValues)
{
    PrintJobSettings s;
    s.Values = {{QStringLiteral("LOTE"), QStringLiteral("old")}, {QStringLiteral("Otro"), QStringLiteral("x")}};
    s.Records = std::vector<PrintRecord>{{{}, 2}};
    s.Quantity = 4;
    const PrintJob job =
        GlobalCounters::WithStarts(PrintJob(s), {{QStringLiteral("lote"), -3}, {QStringLiteral("Nuevo"), 12}});
    // "lote" replaces the entry keyed "LOTE" instead of adding a second one, "Otro" is untouched
    // and "Nuevo" is new, which leaves three. Records and quantity must survive the change.
    EXPECT_EQ(job.Values().size(), 3u);
    EXPECT_EQ(job.Values().at(QStringLiteral("Lote")), "-3");
    EXPECT_EQ(job.Values().at(QStringLiteral("nuevo")), "12");
    EXPECT_EQ(job.Values().at(QStringLiteral("otro")), "x");
    ASSERT_TRUE(job.Records().has_value());
    EXPECT_EQ(job.Records()->size(), 1u);
    EXPECT_EQ(job.Quantity(), 4);
}
