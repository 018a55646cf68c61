#include "ZplTestSupport.h"

#include "core/languages/EscPosCompiler.h"
#include "core/languages/JobCompiler.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// A ticket 80 mm wide and 51 mm long: a raster of about 32 KB for every label printed.
LabelDocument Ticket()
{
    LabelDocument d;
    d.Setup.Width = 80000;
    d.Setup.Height = 51000;
    d.Printer.Dpi = 203;
    Add<RectangleObject>(d, 1000, 1000, 70000, 40000);
    return d;
}

PrintJob Counts(int32_t quantity, int32_t copies, int32_t sets = 1)
{
    PrintJobSettings s;
    s.Quantity = quantity;
    s.Copies = copies;
    s.Sets = sets;
    return Job(std::move(s));
}

// Two records whose quantity says 100,000 each, as a file's quantity column gives them.
PrintJob TwoRecordsOf(int32_t copies)
{
    PrintJobSettings s;
    std::vector<PrintRecord> records(2);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].Fields[QStringLiteral("Item")] = QStringLiteral("item %1").arg(i);
        records[i].Copies = copies;
    }
    s.Records = std::move(records);
    return Job(std::move(s));
}

CompileOptions Budget(int64_t bytes)
{
    CompileOptions options;
    options.MemoryBudget = bytes;
    return options;
}

// The most memory the process held since the mark was set, in bytes.
int64_t PeakSinceMark()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

void SetMark()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

const EscPosCompiler escpos;

}  // namespace

// A job the budget can't hold is refused before it is built: nothing of it is allocated.
TEST(JobBudget, AJobPastTheBudgetIsRefusedWithoutBeingBuilt)
{
    LabelDocument bound = Ticket();
    bound.DataSource = DataSourceBinding{};
    struct Case {
        const char* name;
        const LabelDocument& document;
        PrintJob job;
    };
    const LabelDocument ticket = Ticket();
    const Case cases[] = {
        {"a label of 100,000 copies", ticket, Counts(10, 10000)},
        {"100,000 labels", ticket, Counts(100000, 1)},
        {"two records of 100,000", bound, TwoRecordsOf(100000)},
        {"sets of a small job", ticket, Counts(10, 1000, 10)},
    };
    // 2 GB: the jobs take about 3.2 GB.
    const CompileOptions options = Budget(int64_t{2} << 30);
    for (const Case& c : cases) {
        SetMark();
        const int64_t before = PeakSinceMark();
        const CompileResult r = JobCompiler::Compile(escpos, c.document, c.job, options);
        const int64_t grown = PeakSinceMark() - before;
        ASSERT_GE(before, 0) << c.name;
        EXPECT_TRUE(r.Data.isEmpty()) << c.name;
        ASSERT_EQ(r.Warnings.size(), 1u) << c.name;
        EXPECT_EQ(r.Warnings[0].Code, WarningCode::JobTooLarge) << c.name;
        EXPECT_LT(grown, int64_t{64} << 20) << c.name;
    }
}

TEST(JobBudget, AJobJustWithinTheBudgetCompilesWhole)
{
    const LabelDocument ticket = Ticket();
    const CompileResult whole = JobCompiler::Compile(escpos, ticket, Counts(20, 10));
    ASSERT_FALSE(whole.HasErrors());
    const auto bytes = static_cast<int64_t>(whole.Data.size());
    ASSERT_GT(bytes, 200 * 30000);

    const CompileResult within = JobCompiler::Compile(escpos, ticket, Counts(20, 10), Budget(bytes + bytes / 10));
    EXPECT_EQ(within.Data, whole.Data);
    EXPECT_FALSE(within.HasErrors());
    const CompileResult past = JobCompiler::Compile(escpos, ticket, Counts(20, 10), Budget(bytes - bytes / 10));
    EXPECT_TRUE(past.Data.isEmpty());
    EXPECT_TRUE(Has(past, WarningCode::JobTooLarge));
}

// Copies a quantity command prints cost nothing: the job is its one format, whatever it counts.
TEST(JobBudget, LabelsTheLanguageCountsItselfCostNothing)
{
    LabelDocument d = Ticket();
    Add<TextObject>(d, 1000, 1000, 30000, 5000).Source = ValueSource::Fixed(QStringLiteral("ABC"));
    const CompileResult r = JobCompiler::Compile(ZplCompiler(), d, Counts(99999, 9999, 10), Budget(1 << 20));
    EXPECT_FALSE(r.HasErrors());
    EXPECT_FALSE(r.Data.isEmpty());
    EXPECT_LT(r.Data.size(), 1 << 20);
}
