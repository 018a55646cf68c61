#include "data/DataTable.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Data::Testing;

TEST(DataRows, SelectingFromACutOrASelectionCountsFromItsOwnFirstRow)
{
    // A table without its header row, filtered or sorted, is a cut or a selection of the rows
    // read: positions picked from it are its own, not the store's.
    const DataRows read{Row({"h"}), Row({"a"}), Row({"b"}), Row({"c"}), Row({"d"})};
    struct Case {
        const char* name;
        DataRows from;
        std::vector<int32_t> positions;
        QList<QStringList> expected;
    };
    const Case cases[] = {
        {"a cut past the header", read.mid(1), {2, 0}, {Row({"c"}), Row({"a"})}},
        {"a cut in the middle", read.mid(2, 2), {1, 0, 1}, {Row({"c"}), Row({"b"}), Row({"c"})}},
        {"a selection", read.Select({4, 2, 0}), {0, 2}, {Row({"d"}), Row({"h"})}},
        {"a cut of a selection", read.Select({4, 3, 2, 1}).mid(1), {2, 0}, {Row({"a"}), Row({"c"})}},
        {"a selection of a selection of a cut", read.mid(1).Select({3, 2}), {1}, {Row({"c"})}},
    };
    for (const Case& c : cases) {
        const DataRows picked = c.from.Select(c.positions);
        EXPECT_EQ(picked, c.expected) << c.name;
        EXPECT_EQ(picked.mid(1), c.expected.mid(1)) << c.name << ": cut after picking";
    }
}
