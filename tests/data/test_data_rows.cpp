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
    store.AddCell(wide);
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

    // Cells that end on either side of what two bytes hold, in rows among short ones.
    CellStore edges;
    const QList<QStringList> written = {
        {QString(65535, u'a'), QString(), QStringLiteral("b")},
        {QStringLiteral("short")},
        {QString(65534, u'c'), QStringLiteral("de"), QString(70000, u'f') + QChar(u'€'), QString()},
        {QString(), QStringLiteral("g")},
    };
    for (const QStringList& row : written) {
        for (const QString& cell : row) edges.AddCell(cell);
        edges.EndRow();
    }
    edges.Truncate(3);
    edges.AddCell(QString(65536, u'h'));
    edges.DropOpenRow();
    edges.AddCell(QString());
    edges.AddCell(QStringLiteral("g"));
    edges.EndRow();
    ASSERT_EQ(edges.Rows(), written.size());
    for (qsizetype r = 0; r < written.size(); ++r) {
        ASSERT_EQ(edges.CellCount(r), written[r].size()) << r;
        QAnyStringView cells[4];
        edges.Cells(r, cells, 4);
        for (qsizetype c = 0; c < written[r].size(); ++c) {
            EXPECT_EQ(edges.Cell(r, c).toString(), written[r][c]) << r << ", " << c;
            EXPECT_EQ(cells[c].toString(), written[r][c]) << r << ", " << c;
        }
    }
}

TEST(DataRows, CellsReadBackAsWrittenWhateverTheirCharacters)
{
    // A row is kept one byte a character until a character past Latin-1 comes, then it turns to
    // two, in its block or moved to a new one; every cell reads back as written either way.
    const QString narrowLong(3000000, u'n');
    const QString wideLong = QString(2500000, u'w') + QChar(u'€');
    const QList<QStringList> patterns = {
        Row({"plain", "", "ascii"}),
        Row({"Ünïcödé ÿ", "£"}),
        Row({"odd"}),  // the next row starts on an odd byte
        Row({"abc", "", "x€y"}),
        Row({"", ""}),
        QStringList{QStringLiteral("before"), QString::fromUtf8("\xF0\x9D\x84\x9E clef"), QStringLiteral("é")},
        Row({"Ωmega", "ascii after"}),
    };
    QList<QStringList> written;
    for (int r = 0; r < 20000; ++r) written.append(patterns[r % patterns.size()]);
    written.insert(5000, {narrowLong, QStringLiteral("then €")});
    written.insert(9000, {QStringLiteral("a"), wideLong, QStringLiteral("b")});
    written.insert(9001, {QStringLiteral("short"), narrowLong});

    CellStore store;
    for (const QStringList& row : written) {
        for (const QString& cell : row) store.AddCell(cell);
        store.EndRow();
        // An open row that widened and went leaves the next one as it would be.
        store.AddCell(QStringLiteral("gone €"));
        store.DropOpenRow();
    }
    ASSERT_EQ(store.Rows(), written.size());
    const auto readBack = [&](qsizetype rows) {
        for (qsizetype r = 0; r < rows; ++r) {
            ASSERT_EQ(store.CellCount(r), written[r].size()) << r;
            for (qsizetype c = 0; c < written[r].size(); ++c)
                ASSERT_EQ(store.Cell(r, c).toString(), written[r][c]) << r << ", " << c;
            // The whole row read at once, past its cells too.
            QAnyStringView cells[4];
            store.Cells(r, cells, 4);
            for (qsizetype c = 0; c < 4; ++c) {
                ASSERT_EQ(cells[c].toString(), c < written[r].size() ? written[r][c] : QString()) << r << ", " << c;
                ASSERT_EQ(cells[c].isNull(), store.Cell(r, c).isNull()) << r << ", " << c;
            }
        }
    };
    readBack(store.Rows());

    store.Truncate(9001);
    written.resize(9001);
    written.append(Row({"ü", "€"}));
    for (const QString& cell : written.last()) store.AddCell(cell);
    store.EndRow();
    readBack(store.Rows());

    const DataRows rows(written);
    EXPECT_EQ(rows, written);
    EXPECT_EQ(rows.at(3), written[3]);
}

TEST(DataRows, CellsWithinLatin1HoldOneByteACharacter)
{
    CellStore store;
    const QString cell = QStringLiteral("Ciudad ñ 0123456789");
    qint64 characters = 0;
    for (int r = 0; r < 200000; ++r) {
        for (int c = 0; c < 5; ++c) store.AddCell(cell);
        store.EndRow();
        characters += 5 * cell.size();
    }
    // The cells' ends (two bytes each in rows this short), the rows and the room left in the
    // last block count too: well under one and a half bytes a character in all.
    EXPECT_LT(store.Bytes(), characters * 29 / 20) << double(store.Bytes()) / double(characters);
}

TEST(DataRows, ARowReadAtOnceHasTheCellsReadOneByOne)
{
    // Shared texts stand in empty cells' places; a selection reads the rows it names.
    auto store = std::make_shared<CellStore>();
    store->SetShared({QStringLiteral("shared"), QString(), QStringLiteral("€ too")});
    store->AddCell(QStringLiteral("a"));
    store->AddShared(0);
    store->AddCell(QString());
    store->AddShared(2);
    store->EndRow();
    store->AddShared(1);
    store->AddCell(QStringLiteral("wide €"));
    store->EndRow();
    store->EndRow();
    const DataRows rows = DataRows(store, 3).Select({2, 0, 1});
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QAnyStringView cells[5];
        rows.CellViews(r, cells, 5);
        for (qsizetype c = 0; c < 5; ++c) {
            EXPECT_EQ(cells[c].toString(), rows.Cell(r, c)) << r << ", " << c;
            EXPECT_EQ(cells[c].isNull(), rows.CellView(r, c).isNull()) << r << ", " << c;
        }
    }
    QAnyStringView first[2];
    rows.CellViews(1, first, 2);
    EXPECT_EQ(first[1].toString(), QStringLiteral("shared"));
}
