#include "ZplTestSupport.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/ZplCompiler.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Enough records for the passes to be compiled side by side and joined.
LabelDocument BoundLabel()
{
    LabelDocument d;
    d.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = field->FieldName = QStringLiteral("Item");
    d.Variables.emplace_back(std::move(field));
    Add<TextObject>(d, 1000, 1000, 30000, 5000).Source = ValueSource::Variable("Item");
    return d;
}

PrintJobSettings Records(int count)
{
    PrintJobSettings s;
    std::vector<PrintRecord> records;
    for (int i = 0; i < count; ++i) {
        PrintRecord r;
        r.Fields[QStringLiteral("Item")] = QStringLiteral("item %1").arg(i, i % 7 + 1, 10, QChar(u'0'));
        r.Copies = i % 3;
        records.push_back(std::move(r));
    }
    s.Records = std::move(records);
    return s;
}

}  // namespace

// A job cut short counts the labels before the cut from these ends, so each one must close its
// record's code: every label of the record is in the bytes before it, and none of the next.
TEST(LabelEnds, EachRecordEndsWhereItsCodeEnds)
{
    const ZplCompiler zpl;
    struct Case {
        const char* name;
        int32_t sets;
    };
    for (const Case c : {Case{"one set", 1}, Case{"sets repeat the records", 2}}) {
        PrintJobSettings settings = Records(1500);
        settings.Sets = c.sets;
        const PrintJob job = Job(settings);
        const CompileResult r = JobCompiler::Compile(zpl, BoundLabel(), job);
        ASSERT_FALSE(r.HasErrors()) << c.name;
        ASSERT_EQ(r.LabelEnds.size(), size_t{1000} * c.sets) << c.name << ": one per record that prints";
        int64_t labels = 0;
        qsizetype from = 0;
        for (const LabelEnd& end : r.LabelEnds) {
            ASSERT_GT(end.End, from) << c.name;
            const QByteArray record = r.Data.mid(from, end.End - from);
            EXPECT_EQ(record.count("^XZ"), 1) << c.name << " at " << end.End;
            EXPECT_TRUE(record.trimmed().endsWith("^XZ")) << c.name << " at " << end.End;
            from = end.End;
            labels += end.Labels;
        }
        EXPECT_EQ(labels, JobCompiler::PrintedLabels(BoundLabel(), job)) << c.name;
        EXPECT_EQ(r.Data.mid(from).count("^XZ"), 0) << c.name;
    }

    // Several labels a page print by rows: there a record is no unit of the code.
    LabelDocument across = BoundLabel();
    across.Setup.Grid.Columns = 2;
    across.Setup.Width = 100000;
    EXPECT_TRUE(JobCompiler::Compile(zpl, across, Job(Records(10))).LabelEnds.empty());
}
