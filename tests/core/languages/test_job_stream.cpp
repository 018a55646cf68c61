#include "ZplTestSupport.h"

#include "core/languages/EscPosCompiler.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/TsplCompiler.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// A label with a field-bound text and a counter, bound to a data source.
LabelDocument BoundLabel()
{
    LabelDocument d;
    d.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = field->FieldName = QStringLiteral("Item");
    d.Variables.emplace_back(std::move(field));
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("N");
    counter->InitialValue = 10;
    counter->Repetition = 2;
    d.Variables.emplace_back(std::move(counter));
    Add<TextObject>(d, 1000, 1000, 30000, 5000).Source = ValueSource::Variable("Item");
    Add<TextObject>(d, 1000, 8000, 30000, 5000).Source = ValueSource::Variable("N");
    Add<RectangleObject>(d, 500, 500, 40000, 20000);
    return d;
}

std::vector<PrintRecord> Records()
{
    std::vector<PrintRecord> records;
    const int32_t copies[] = {1, 2, 0, 3, 1, 1, 0, 2};
    for (int i = 0; i < 8; ++i) {
        PrintRecord r;
        if (i != 5) r.Fields[QStringLiteral("Item")] = QStringLiteral("item %1").arg(i);
        r.Copies = copies[i];
        records.push_back(std::move(r));
    }
    return records;
}

struct Streamed {
    QByteArray Bytes;
    std::vector<int64_t> Slices;  // the labels of each slice handed on
    std::vector<qsizetype> Sizes;  // and its bytes
    JobStream::Result Result;
};

Streamed Stream(const IPrinterLanguage& language, const LabelDocument& d, const PrintJob& job,
                const std::vector<PrintRecord>& records, int32_t slice)
{
    Streamed s;
    const auto source = [&](int64_t next, int32_t max) {
        std::vector<PrintRecord> part;
        while (static_cast<size_t>(next) < records.size() && static_cast<int32_t>(part.size()) < max)
            part.push_back(records[static_cast<size_t>(next++)]);
        return part;
    };
    s.Result = JobStream::Compile(
        language, d, job, source,
        [&](const QByteArray& bytes, int64_t labels) {
            s.Bytes += bytes;
            s.Slices.push_back(labels);
            s.Sizes.push_back(bytes.size());
        },
        {}, slice);
    return s;
}

void Across(LabelDocument& d, int32_t columns, GridFill fill)
{
    d.Setup.Grid.Columns = columns;
    d.Setup.Grid.Fill = fill;
    d.Setup.Width = 50000;
}

}  // namespace

// Whatever the slice size, the streamed job is byte for byte and warning for warning the job
// compiled at once.
TEST(JobStream, SlicesJoinToTheWholeJob)
{
    const ZplCompiler zpl;
    const TsplCompiler tspl;
    struct Case {
        const char* name;
        const IPrinterLanguage* language;
        std::function<void(LabelDocument&, PrintJobSettings&, std::vector<PrintRecord>&)> change;
    };
    const Case cases[] = {
        {"records with copies, a skipped one and a missing field", &zpl, {}},
        {"another language", &tspl, {}},
        {"a counter start given by the job", &zpl,
         [](LabelDocument&, PrintJobSettings& s, auto&) { s.Values[QStringLiteral("N")] = QStringLiteral("500"); }},
        {"copies of the whole job", &zpl, [](LabelDocument&, PrintJobSettings& s, auto&) { s.Copies = 2; }},
        {"a stored format sent with the first label", &zpl,
         [](LabelDocument& d, PrintJobSettings& s, auto&) {
             d.Storage.Enabled = true;
             s.IncludeStoredFormat = true;
         }},
        {"a stored format already in the printer", &zpl,
         [](LabelDocument& d, PrintJobSettings& s, auto&) {
             d.Storage.Enabled = true;
             s.IncludeStoredFormat = false;
         }},
        {"two labels across, one after another", &zpl,
         [](LabelDocument& d, PrintJobSettings&, auto&) { Across(d, 2, GridFill::Consecutive); }},
        {"three across in two rows, from the bottom right, with copies", &tspl,
         [](LabelDocument& d, PrintJobSettings& s, auto&) {
             Across(d, 3, GridFill::Consecutive);
             d.Setup.Grid.Rows = 2;
             d.Setup.Grid.StartCorner = StartCorner::BottomRight;
             s.Copies = 2;
         }},
        {"the same label across a row", &zpl,
         [](LabelDocument& d, PrintJobSettings&, auto&) { Across(d, 3, GridFill::SameInRow); }},
        {"sets", &zpl, [](LabelDocument&, PrintJobSettings& s, auto&) { s.Sets = 2; }},
        {"sets of a stored format, with copies", &zpl,
         [](LabelDocument& d, PrintJobSettings& s, auto&) {
             d.Storage.Enabled = true;
             s.IncludeStoredFormat = true;
             s.Sets = 3;
             s.Copies = 2;
         }},
        {"sets of a roll three across", &tspl,
         [](LabelDocument& d, PrintJobSettings& s, auto&) {
             Across(d, 3, GridFill::Consecutive);
             s.Sets = 2;
         }},
        // Slices of many records are compiled by several threads each, on threads and into
        // buffers kept from slice to slice.
        {"records enough for passes side by side", &zpl,
         [](LabelDocument&, PrintJobSettings&, std::vector<PrintRecord>& r) {
             r.clear();
             for (int i = 0; i < 2600; ++i) {
                 PrintRecord record;
                 record.Fields[QStringLiteral("Item")] = QStringLiteral("item %1").arg(i);
                 record.Copies = 1 + i % 3;
                 r.push_back(std::move(record));
             }
         }},
        {"no record prints", &zpl,
         [](LabelDocument&, PrintJobSettings&, std::vector<PrintRecord>& r) {
             for (auto& record : r) record.Copies = 0;
         }},
        {"no records at all", &zpl, [](LabelDocument&, PrintJobSettings&, std::vector<PrintRecord>& r) { r.clear(); }},
        {"no data source", &zpl, [](LabelDocument& d, PrintJobSettings&, auto&) { d.DataSource.reset(); }},
        {"a set-up the printer can't hold", &zpl,
         [](LabelDocument& d, PrintJobSettings&, auto&) { d.Setup.Width = 2'000'000'000; }},
    };
    for (const Case& c : cases) {
        LabelDocument d = BoundLabel();
        PrintJobSettings settings;
        std::vector<PrintRecord> records = Records();
        if (c.change) c.change(d, settings, records);
        PrintJobSettings whole = settings;
        whole.Records = records;
        const CompileResult expected = JobCompiler::Compile(*c.language, d, Job(whole));
        for (const int32_t slice : {1, 2, 3, 1000}) {
            SCOPED_TRACE(std::string(c.name) + ", slices of " + std::to_string(slice));
            const Streamed s = Stream(*c.language, d, Job(settings), records, slice);
            EXPECT_EQ(s.Bytes, expected.Data);
            EXPECT_EQ(s.Result.Warnings, expected.Warnings);
            EXPECT_EQ(s.Result.Stopped, expected.HasErrors());
        }
    }
}

// Sets and rolls of several labels across go out slice by slice too, each slice with the labels
// it prints; a roll's slices end on whole rows.
TEST(JobStream, EachSliceIsHandedOnAsItIsMadeWithItsLabels)
{
    const ZplCompiler zpl;
    struct Case {
        const char* name;
        std::function<void(LabelDocument&, PrintJobSettings&)> change;
        std::vector<int64_t> slices;
    };
    const Case cases[] = {
        {"one label a row", {}, {3, 3, 3, 1}},
        {"two sets", [](LabelDocument&, PrintJobSettings& s) { s.Sets = 2; }, {3, 3, 3, 1, 3, 3, 3, 1}},
        {"two copies", [](LabelDocument&, PrintJobSettings& s) { s.Copies = 2; }, {6, 6, 6, 2}},
        {"two across, one after another",
         [](LabelDocument& d, PrintJobSettings&) { Across(d, 2, GridFill::Consecutive); },
         {2, 4, 2, 2}},
        {"two across, each row one record",
         [](LabelDocument& d, PrintJobSettings&) { Across(d, 2, GridFill::SameInRow); },
         {3, 3, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelDocument d = BoundLabel();
        PrintJobSettings settings;
        if (c.change) c.change(d, settings);
        std::vector<PrintRecord> records;
        for (int i = 0; i < 10; ++i) records.push_back(Records()[0]);
        const Streamed s = Stream(zpl, d, Job(settings), records, 3);
        EXPECT_EQ(s.Slices, c.slices);
        EXPECT_EQ(s.Result.Records, 10);
        PrintJobSettings whole = settings;
        whole.Records = records;
        EXPECT_EQ(s.Bytes, JobCompiler::Compile(zpl, d, Job(whole)).Data);
    }
}

// Labels sent as pictures fill a slice's bytes long before its records: a slice is cut between
// records by its bytes, so that the slice sent and the one being made stay small, and the
// slices still join to the whole job.
TEST(JobStream, SlicesOfPicturesAreCutBetweenRecordsByTheirBytes)
{
    const EscPosCompiler escpos;
    LabelDocument d;
    d.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = field->FieldName = QStringLiteral("Item");
    d.Variables.emplace_back(std::move(field));
    Add<TextObject>(d, 1000, 1000, 30000, 5000).Source = ValueSource::Variable("Item");
    Add<RectangleObject>(d, 500, 500, 40000, 20000);
    // A record's copies are one picture drawn once and sent again: 2 MB a record at little cost.
    std::vector<PrintRecord> records = Records();
    for (int i = 0; i < 40; ++i) {
        PrintRecord r;
        r.Fields[QStringLiteral("Item")] = QStringLiteral("item %1").arg(i);
        r.Copies = 50;
        records.push_back(std::move(r));
    }
    const Streamed s = Stream(escpos, d, Job(), records, JobStream::DefaultSlice);
    PrintJobSettings whole;
    whole.Records = records;
    const CompileResult expected = JobCompiler::Compile(escpos, d, Job(whole));
    ASSERT_GT(expected.Data.size(), 2 * JobStream::SliceBytes);
    EXPECT_EQ(s.Bytes, expected.Data);
    EXPECT_EQ(s.Result.Warnings, expected.Warnings);
    for (const qsizetype size : s.Sizes) EXPECT_LE(size, JobStream::SliceBytes);
}
