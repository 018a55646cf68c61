/*
 * Reads dates from text with an explicit pattern and checks that unsuitable input gives an empty
 * result instead of a wrong date.
 */
#include "core/values/InvariantReading.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(InvariantReading, ExactDatesReadTheirFieldsAndRefuseRunsNoFieldHolds)
{
    struct Case {
        const char* name;
        const char* text;
        const char* pattern;
        std::optional<QDateTime> expected;
    };
    // A pattern without time fields yields midnight, and results are in UTC. Single-letter fields
    // such as d, M and H accept one digit, so 5/3/2024 7:08 reads as 5 March, 07:08.
    const Case cases[] = {
        {"day, month and year", "05/03/2024", "dd/MM/yyyy", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC)},
        {"single letters take two digits", "5/3/2024 7:08", "d/M/yyyy H:mm",
         QDateTime(QDate(2024, 3, 5), QTime(7, 8), Qt::UTC)},
        // Sixteen digits for one field used to overflow the number being read.
        {"a run longer than any field", "3000333333333333", "ssssssssssssssss", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadExactDate(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), c.expected) << c.name;
}
