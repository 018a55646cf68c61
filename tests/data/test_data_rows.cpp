#include "data/DataTable.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

TEST(DataRows, CopiesAndSelectionsShareCellsAndAppendsDoNot)
{
    DataRows rows{Row({"a", "b"}), Row({"c"}), QStringList(), Row({"", "e", "f"})};
    rows.SetWidth(2);
    EXPECT_EQ(rows[1], Row({"c", ""})) << "a short row reads padded";
    EXPECT_EQ(rows[2], Row({"", ""}));
    EXPECT_EQ(rows[3], Row({"", "e", "f"})) << "a long row keeps its cells";
    EXPECT_EQ(rows.Cell(3, 2), "f");
    EXPECT_EQ(rows.Cell(0, 5), QString());
    EXPECT_EQ(rows.Cell(0, -1), QString());

    const DataRows copy = rows;
    const DataRows picked = rows.Select({3, 0, 3});
    const DataRows tail = rows.mid(1);
    EXPECT_EQ(picked.CellView(0, 1).data(), rows.CellView(3, 1).data()) << "no cell is copied";
    EXPECT_EQ(picked, (QList<QStringList>{Row({"", "e", "f"}), Row({"a", "b"}), Row({"", "e", "f"})}));
    EXPECT_EQ(tail.size(), 3);
    EXPECT_EQ(tail.first(), Row({"c", ""}));
    EXPECT_EQ(picked.mid(1, 1), (QList<QStringList>{Row({"a", "b"})}));

    rows.append(Row({"g"}));
    rows.resize(2);
    EXPECT_EQ(rows, (QList<QStringList>{Row({"a", "b"}), Row({"c", ""})}));
    EXPECT_EQ(copy.size(), 4) << "changing one copy leaves the others as they were";
    EXPECT_EQ(picked.size(), 3);
    EXPECT_EQ(tail.last(), Row({"", "e", "f"}));

    DataRows grown = picked;
    grown.append(Row({"h"}));
    EXPECT_EQ(grown.size(), 4);
    EXPECT_EQ(grown[3], Row({"h", ""}));
    EXPECT_EQ(picked.size(), 3);
    QList<QStringList> listed;
    for (const QStringList& row : grown) listed.append(row);
    EXPECT_EQ(listed, grown.ToList());
}

TEST(DataRows, RowsLongerThanABlockStayWhole)
{
    // A row moves to a new block whole when it outgrows the one it began in.
    CellStore store;
    const QString wide(5000000, u'w');
    for (int r = 0; r < 3; ++r) {
        store.AddCell(QStringLiteral("x"));
        store.AddCell(wide);
        store.AddCell(QString::number(r));
        store.EndRow();
    }
    store.AddCell(QStringLiteral("open"));
    store.DropOpenRow();
    ASSERT_EQ(store.Rows(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(store.CellCount(r), 3);
        EXPECT_EQ(store.Cell(r, 0), u"x");
        EXPECT_EQ(store.Cell(r, 1), wide);
        EXPECT_EQ(store.Cell(r, 2), QString::number(r));
    }
    store.Truncate(1);
    store.AddCell(QStringLiteral("y"));
    store.EndRow();
    EXPECT_EQ(store.Rows(), 2);
    EXPECT_EQ(store.Cell(1, 0), u"y");
    EXPECT_EQ(store.Cell(0, 2), u"0");
}
