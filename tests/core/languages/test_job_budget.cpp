#include "ZplTestSupport.h"

#include "core/languages/EplCompiler.h"
#include "core/languages/EscPosCompiler.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/SbplCompiler.h"
#include "core/languages/TsplCompiler.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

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

struct Streamed {
    QByteArray Bytes;
    int64_t Labels = 0;
    qsizetype LargestPart = 0;
    int Parts = 0;
    JobStream::Result Result;
};

Streamed Stream(const IPrinterLanguage& language, const LabelDocument& d, const PrintJob& job,
                const CompileOptions& options)
{
    Streamed s;
    const std::vector<PrintRecord> records = job.Records().value_or(std::vector<PrintRecord>{});
    const auto source = [&](int64_t next, int32_t max) {
        std::vector<PrintRecord> part;
        while (static_cast<size_t>(next) < records.size() && static_cast<int32_t>(part.size()) < max)
            part.push_back(records[static_cast<size_t>(next++)]);
        return part;
    };
    PrintJobChange change;
    change.Records = std::vector<PrintRecord>{};
    s.Result = JobStream::Compile(
        language, d, job.With(std::move(change)), source,
        [&](const QByteArray& bytes, int64_t labels) {
            s.Bytes += bytes;
            s.Labels += labels;
            s.LargestPart = std::max(s.LargestPart, bytes.size());
            ++s.Parts;
        },
        options);
    return s;
}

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

// A stream holds one part of a job at a time: a job the budget can't hold at once goes whole in
// parts it holds, its counters going on from part to part as in the job compiled at once.
TEST(JobBudget, AStreamSendsAJobTooLargeToHoldInPartsItHolds)
{
    // Each value of the counter is a label of its own, computed here and written into the code.
    LabelDocument ticket = Ticket();
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("N");
    counter->Repetition = 2;
    ticket.Variables.emplace_back(std::move(counter));
    auto formula = std::make_unique<FormulaVariable>();
    formula->Name = QStringLiteral("Lote");
    formula->Expression = QStringLiteral("\"L-\" & [N] & \";\"");
    ticket.Variables.emplace_back(std::move(formula));
    Add<TextObject>(ticket, 1000, 1000, 30000, 5000).Source = ValueSource::Variable(QStringLiteral("Lote"));
    LabelDocument bound = ticket;
    bound.DataSource = DataSourceBinding{};
    const TsplCompiler tspl;
    struct Case {
        const char* name;
        const IPrinterLanguage& language;
        const LabelDocument& document;
        PrintJob job;
        int64_t labels;
        int64_t records;
    };
    const Case cases[] = {
        {"a raster of many copies", escpos, ticket, Counts(20, 3, 2), 120, 0},
        {"a raster of two records of many labels", escpos, bound, TwoRecordsOf(30), 60, 2},
        {"a counted code of many copies", tspl, ticket, Counts(200, 3, 2), 1200, 0},
        {"a counted code of two records of many labels", tspl, bound, TwoRecordsOf(300), 600, 2},
    };
    // The counter's values in the order the code prints them.
    const auto values = [](const QByteArray& bytes) {
        QList<QByteArray> found;
        for (qsizetype at = bytes.indexOf("L-"); at >= 0; at = bytes.indexOf("L-", at + 1))
            found << bytes.mid(at, bytes.indexOf(';', at) - at);
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompileResult once = JobCompiler::Compile(c.language, c.document, c.job);
        ASSERT_FALSE(once.HasErrors());

        // A budget of a third of the job: compiled at once it is refused.
        CompileOptions small;
        small.MemoryBudget = once.Data.size() / 3;
        EXPECT_TRUE(Has(JobCompiler::Compile(c.language, c.document, c.job, small), WarningCode::JobTooLarge));

        const Streamed s = Stream(c.language, c.document, c.job, small);
        EXPECT_FALSE(s.Result.Stopped);
        EXPECT_EQ(s.Labels, c.labels);
        EXPECT_EQ(s.Result.Records, c.records);
        EXPECT_GT(s.Parts, 2);
        EXPECT_LE(s.LargestPart, small.MemoryBudget / 2);
        EXPECT_EQ(values(s.Bytes), values(once.Data));
        if (&c.language != &escpos) {
            EXPECT_GT(values(once.Data).size(), 100);
        }
        if (&c.language == &escpos) {
            EXPECT_EQ(s.Bytes.count(QByteArray("\x1dV\x42\x00", 4)), c.labels);
        }
    }

    // A stored format goes to the printer once, with the first part, as in one compile of the job.
    LabelDocument stored = ticket;
    stored.Storage.Enabled = true;
    const ZplCompiler zpl;
    const PrintJob job = Counts(200, 3);
    ASSERT_TRUE(job.IncludeStoredFormat());
    const CompileResult once = JobCompiler::Compile(zpl, stored, job);
    ASSERT_FALSE(once.HasErrors());
    ASSERT_EQ(once.Data.count("^DF"), 1);
    CompileOptions small;
    small.MemoryBudget = once.Data.size() / 3;
    const Streamed s = Stream(zpl, stored, job, small);
    EXPECT_FALSE(s.Result.Stopped);
    EXPECT_GT(s.Parts, 2);
    EXPECT_EQ(s.Bytes.count("^DF"), 1);
    EXPECT_EQ(values(s.Bytes), values(once.Data));
}

// Sets repeat the job's code, which a language that counts its labels keeps short for any count:
// the job of its sets and the set it is repeated from are held to the budget before either grows.
TEST(JobBudget, SetsOfAJobTheLanguageCountsAreHeldToTheBudget)
{
    LabelDocument d = Ticket();
    Add<TextObject>(d, 1000, 1000, 30000, 5000).Source = ValueSource::Fixed(QStringLiteral("ABC"));
    const SbplCompiler sbpl;
    const EplCompiler epl;
    const int32_t most = std::numeric_limits<int32_t>::max();
    const CompileOptions options = Budget(int64_t{32} << 20);
    for (const IPrinterLanguage* language : std::vector<const IPrinterLanguage*>{&sbpl, &epl}) {
        SCOPED_TRACE(language->Id().toStdString());
        // A hundred sets past 32 MB; every count at its most, about 1.5 GB (SBPL) and 16 GB (EPL)
        // of bytes, past 2 GB.
        for (const auto& [job, budget] : {std::pair{Counts(most, most, 100), options},
                                          std::pair{Counts(most, most, most), Budget(int64_t{2} << 30)}}) {
            // What the stream and the print page go by.
            EXPECT_GT(JobCompiler::Measure(*language, d, job, budget, budget.MemoryBudget).Of(d, job),
                      budget.MemoryBudget);
            SetMark();
            const int64_t before = PeakSinceMark();
            const CompileResult r = JobCompiler::Compile(*language, d, job, budget);
            ASSERT_GE(before, 0);
            EXPECT_TRUE(r.Data.isEmpty());
            EXPECT_TRUE(Has(r, WarningCode::JobTooLarge));
            EXPECT_LT(PeakSinceMark() - before, int64_t{32} << 20);
        }

        const CompileResult one = JobCompiler::Compile(*language, d, Counts(most, most, 1), options);
        const CompileResult two = JobCompiler::Compile(*language, d, Counts(most, most, 2), options);
        ASSERT_FALSE(one.HasErrors());
        EXPECT_FALSE(two.HasErrors());
        EXPECT_EQ(two.Data, one.Data.repeated(2));
    }
}

// A roll whose cells take the records one after another is not cut by its bytes: a slice past the
// budget is refused as the whole job is, before anything of it is sent, though the stream measured
// its job once before its first slice.
TEST(JobBudget, AStreamOfARollPastTheBudgetIsRefused)
{
    LabelDocument roll = Ticket();
    roll.Setup.Width = 35000;
    roll.Setup.Grid.Columns = 2;
    roll.Setup.Grid.Fill = GridFill::Consecutive;
    roll.DataSource = DataSourceBinding{};
    const PrintJob job = TwoRecordsOf(300);
    const CompileResult once = JobCompiler::Compile(escpos, roll, job);
    ASSERT_FALSE(once.HasErrors());
    const CompileOptions small = Budget(once.Data.size() / 3);
    ASSERT_TRUE(Has(JobCompiler::Compile(escpos, roll, job, small), WarningCode::JobTooLarge));

    const Streamed s = Stream(escpos, roll, job, small);
    EXPECT_TRUE(s.Result.Stopped);
    EXPECT_TRUE(std::any_of(s.Result.Warnings.begin(), s.Result.Warnings.end(),
                            [](const PrintWarning& w) { return w.Code == WarningCode::JobTooLarge; }));
    EXPECT_EQ(s.Parts, 0);

    // Within the budget the same stream sends the whole job's bytes.
    const Streamed whole = Stream(escpos, roll, job, CompileOptions{});
    EXPECT_FALSE(whole.Result.Stopped);
    EXPECT_EQ(whole.Bytes, once.Data);
}
