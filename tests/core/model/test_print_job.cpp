#include "core/model/PrintJob.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(PrintJob, NewJobDefaults)
{
    const PrintJob job;
    EXPECT_EQ(job.Quantity(), 1);
    EXPECT_EQ(job.Copies(), 1);
    EXPECT_EQ(job.Sets(), 1);
    EXPECT_TRUE(job.IncludeStoredFormat());
    EXPECT_FALSE(job.Records());
    EXPECT_FALSE(job.Fields());
    EXPECT_FALSE(job.FixedTime());
    EXPECT_FALSE(job.Dpi());
    EXPECT_FALSE(job.PrinterHasRfid());
    EXPECT_TRUE(job.Values().empty());

    TextMap values{{QStringLiteral("Lote"), QStringLiteral("1")}};
    values[QStringLiteral("LOTE")] = QStringLiteral("2");
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(values.at(QStringLiteral("lote")), "2");
}

TEST(PrintJob, WithReplacesWhatIsGivenAndCarriesTheRest)
{
    PrintJobSettings s;
    s.Quantity = 4;
    s.Records = std::vector<PrintRecord>{{{{QStringLiteral("a"), QStringLiteral("1")}}, 2}};
    s.FixedTime = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    s.Dpi = 300;
    s.PrinterHasRfid = true;
    s.Values = {{QStringLiteral("x"), QStringLiteral("1")}};
    const PrintJob job(s);

    const PrintJob plain = job.With();
    EXPECT_FALSE(plain.Records()) << "records are dropped unless kept";
    EXPECT_EQ(plain.Quantity(), 4);
    EXPECT_EQ(plain.Values(), job.Values());
    EXPECT_EQ(plain.FixedTime(), s.FixedTime);
    EXPECT_EQ(plain.Dpi(), 300);
    EXPECT_EQ(plain.PrinterHasRfid(), true);

    const PrintJob kept = job.With({.KeepRecords = true});
    ASSERT_TRUE(kept.Records());
    EXPECT_EQ(*kept.Records(), *job.Records());

    const PrintJob changed = job.With({.Quantity = 1,
                                       .Values = TextMap{{QStringLiteral("y"), QStringLiteral("2")}},
                                       .Fields = TextMap{{QStringLiteral("f"), QStringLiteral("v")}},
                                       .IncludeStoredFormat = false,
                                       .Records = std::vector<PrintRecord>{},
                                       .Copies = 3,
                                       .Sets = 2});
    EXPECT_EQ(changed.Quantity(), 1);
    EXPECT_EQ(changed.Values().count(QStringLiteral("Y")), 1u);
    EXPECT_EQ(changed.Fields()->at(QStringLiteral("F")), "v");
    EXPECT_FALSE(changed.IncludeStoredFormat());
    EXPECT_TRUE(changed.Records() && changed.Records()->empty());
    EXPECT_EQ(changed.Copies(), 3);
    EXPECT_EQ(changed.Sets(), 2);
    EXPECT_EQ(job.Quantity(), 4) << "the original is untouched";
}
