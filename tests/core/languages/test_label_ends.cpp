#include "ZplTestSupport.h"

#include "core/languages/EscPosCompiler.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/PrinterTalk.h"
#include "core/languages/TsplCompiler.h"
#include "core/languages/ZplCompiler.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace TarelBarcode::Core {
void PrintTo(const LabelEnd& end, std::ostream* os)
{
    *os << end.Labels << " to " << end.End;
}
}  // namespace TarelBarcode::Core

namespace {

// A language and what closes the code of one of its labels, as its printers read it.
struct Language {
    const char* name;
    const IPrinterLanguage& language;
    std::function<bool(const QByteArray& piece)> closed;
    bool quantities = true;  // copies print from one code; else each copy is written out
};

const ZplCompiler zpl;
const TsplCompiler tspl;
const EscPosCompiler escpos;

const Language languages[] = {
    {"ZPL", zpl, [](const QByteArray& p) { return p.trimmed().endsWith("^XZ") && p.count("^XA") == p.count("^XZ"); }},
    {"TSPL", tspl,
     [](const QByteArray& p) {
         const QList<QByteArray> lines = p.trimmed().split('\n');
         return lines.last().startsWith("PRINT ") && p.count("CLS\r\n") == p.count("PRINT ");
     }},
    {"ESC/POS", escpos, [](const QByteArray& p) { return p.endsWith(QByteArray("\x1dVB\0", 4)); }, false},
};

// Draws every object as a block, from the threads that compile records side by side.
class Blocks : public IGraphicRenderer {
public:
    std::optional<RenderedGraphic> Render(const LabelObject&, const LabelDocument&, const std::optional<QString>&,
                                          int32_t, GraphicProblem&) const override
    {
        return RenderedGraphic{std::make_shared<MonoBitmap>(FakeRenderer::Block()), 0, 0};
    }
    QStringList Lines(const TextObject&, const QString& value, int32_t) const override
    {
        return TextWrap::Lines(value, 0, 0, {});
    }
};

// ESC/POS draws every label.
CompileOptions Drawn()
{
    return CompileOptions(std::make_shared<Blocks>());
}

LabelDocument Plain()
{
    LabelDocument d;
    d.Setup.Width = 30000;
    d.Setup.Height = 20000;
    Add<TextObject>(d, 1000, 1000, 20000, 5000).Source = ValueSource::Fixed(QStringLiteral("ñandú"));
    return d;
}

// A counter the computer counts, printed as a text: every label is a code of its own.
LabelDocument Counted(LabelDocument d = Plain(), CounterSource source = CounterSource::AlwaysComputer)
{
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("N");
    counter->Source = source;
    d.Variables.emplace_back(std::move(counter));
    Add<TextObject>(d, 1000, 8000, 20000, 5000).Source = ValueSource::Variable(QStringLiteral("N"));
    return d;
}

LabelDocument Bound(LabelDocument d = Plain())
{
    d.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = field->FieldName = QStringLiteral("Item");
    d.Variables.emplace_back(std::move(field));
    Add<TextObject>(d, 1000, 14000, 20000, 5000).Source = ValueSource::Variable(QStringLiteral("Item"));
    return d;
}

LabelDocument Across(LabelDocument d, int32_t columns, int32_t rows = 1, GridFill fill = GridFill::Consecutive)
{
    d.Setup.Grid.Columns = columns;
    d.Setup.Grid.Rows = rows;
    d.Setup.Grid.Fill = fill;
    if (rows > 1) d.Setup.Media = MediaKind::Sheet;
    return d;
}

// A picture every label repeats, which a job of several passes stores and deletes after its last label.
LabelDocument Pictured(LabelDocument d)
{
    Add<ImageObject>(d, 22000, 1000, 5000, 5000).Source = ValueSource::Fixed(QStringLiteral("logo.png"));
    return d;
}

LabelDocument Stored(LabelDocument d)
{
    d.Storage.Enabled = true;
    return d;
}

std::vector<PrintRecord> Records(int count)
{
    std::vector<PrintRecord> records;
    for (int i = 0; i < count; ++i) {
        PrintRecord r;
        r.Fields[QStringLiteral("Item")] = QStringLiteral("item %1").arg(i, i % 7 + 1, 10, QChar(u'0'));
        r.Copies = i % 3;
        records.push_back(std::move(r));
    }
    return records;
}

PrintJob Settings(int32_t quantity, int32_t copies = 1, int32_t sets = 1, int records = 0)
{
    PrintJobSettings s;
    s.Quantity = quantity;
    s.Copies = copies;
    s.Sets = sets;
    if (records > 0) s.Records = Records(records);
    return Job(std::move(s));
}

struct Case {
    const char* name;
    LabelDocument document;
    PrintJob job;
    int64_t ends = -1;  // where each language that prints copies from one code gives that many
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    cases.push_back({"a quantity", Plain(), Settings(5), 1});
    cases.push_back({"copies and sets", Plain(), Settings(5, 3, 2), 2});
    cases.push_back({"a counter the computer counts", Counted(), Settings(7), 7});
    cases.push_back({"a counter with copies", Counted(), Settings(4, 2), 4});
    cases.push_back({"a counter the printer may count", Counted(Plain(), CounterSource::PreferPrinter), Settings(7)});
    cases.push_back({"records", Bound(), Settings(1, 1, 1, 10)});
    cases.push_back({"records with copies and sets", Bound(), Settings(1, 2, 2, 10)});
    cases.push_back({"records with a counter", Counted(Bound()), Settings(1, 1, 1, 10), 9});
    cases.push_back({"many records with a counter, run side by side", Counted(Bound()), Settings(1, 1, 1, 1500), 1500});
    cases.push_back({"records with a picture", Pictured(Bound()), Settings(1, 1, 1, 10)});
    cases.push_back({"a roll of 2 across", Across(Plain(), 2, 1, GridFill::SameInRow), Settings(7), 1});
    cases.push_back({"a roll of 2 across with a counter", Across(Counted(), 2), Settings(7), 4});
    cases.push_back({"a roll of 3 across over records", Across(Bound(), 3), Settings(1, 1, 1, 40), 13});
    cases.push_back(
        {"a roll of 2 across repeating records", Across(Bound(), 2, 1, GridFill::SameInRow), Settings(1, 1, 1, 10), 6});
    cases.push_back(
        {"a roll of 2 across over records with a picture", Across(Pictured(Bound()), 2), Settings(1, 1, 1, 20)});
    cases.push_back({"sheets over records", Across(Bound(), 2, 3), Settings(1, 1, 1, 40), 7});
    cases.push_back({"sheets with a counter and copies", Across(Counted(), 2, 3), Settings(5, 2), 2});
    cases.push_back({"a stored format", Stored(Plain()), Settings(5)});
    cases.push_back({"a stored format with a counter and sets", Stored(Counted()), Settings(4, 1, 2)});
    cases.push_back({"a stored format over records", Stored(Bound()), Settings(1, 1, 1, 10)});
    return cases;
}

// The ends cut the bytes into pieces of whole labels: increasing, the last one the bytes' size,
// each piece closed as the language closes a label, their labels those the job prints.
void ExpectWhole(const Language& l, const QByteArray& bytes, const std::vector<LabelEnd>& ends, int64_t printed,
                 const std::string& what)
{
    ASSERT_FALSE(ends.empty()) << what;
    qsizetype from = 0;
    int64_t labels = 0;
    for (const LabelEnd& end : ends) {
        ASSERT_GT(end.End, from) << what;
        ASSERT_LE(end.End, bytes.size()) << what;
        EXPECT_TRUE(l.closed(bytes.mid(from, end.End - from))) << what << ": the piece ending at " << end.End;
        labels += end.Labels;
        from = end.End;
    }
    EXPECT_EQ(from, bytes.size()) << what;
    EXPECT_EQ(labels, printed) << what;
}

}  // namespace

// A job stopped part way counts the labels before the cut from these ends, whatever the job.
TEST(LabelEnds, EveryJobEndsEachLabelWhereItsCodeEnds)
{
    for (const Case& c : Cases())
        for (const Language& l : languages) {
            const std::string what = std::string(l.name) + ", " + c.name;
            const CompileResult r = JobCompiler::Compile(l.language, c.document, c.job, Drawn());
            ASSERT_FALSE(r.HasErrors()) << what;
            const int64_t printed = JobCompiler::PrintedLabels(c.document, c.job);
            ExpectWhole(l, r.Data, r.LabelEnds, printed, what);
            if (c.ends >= 0 && l.quantities) {
                EXPECT_EQ(static_cast<int64_t>(r.LabelEnds.size()), c.ends) << what;
            }
            // A stored format goes as the format and its recall, or as the recall alone.
            if (!r.StoredFormat) continue;
            for (const StorageForm form : {StorageForm::StoreAndPrint, StorageForm::Recall}) {
                const StorageCode code = PrinterTalk::CodeToSend(l.language, r, form);
                ExpectWhole(l, code.Bytes, code.Ends, printed,
                            what + (form == StorageForm::Recall ? ", recalled" : ""));
            }
            EXPECT_TRUE(PrinterTalk::CodeToSend(l.language, r, StorageForm::Store).Ends.empty()) << what;
        }
}

// A stream's slices carry the ends of their own bytes, as the whole job has them.
TEST(LabelEnds, EachSliceOfAStreamEndsItsLabels)
{
    struct Stream {
        const char* name;
        LabelDocument document;
        PrintJob job;
        int64_t budget;
        bool whole;  // the slices join into the whole job's bytes; parts cut by the budget start their own
    };
    const Stream streams[] = {
        {"records", Bound(), Settings(1, 2, 1, 500), 0, true},
        {"a roll over records", Across(Counted(Bound()), 3), Settings(1, 1, 1, 500), 0, true},
        {"records with a picture", Pictured(Bound()), Settings(1, 1, 1, 500), 0, true},
        {"a roll repeating records", Across(Bound(), 2, 1, GridFill::SameInRow), Settings(1, 3, 1, 500), 0, true},
        {"a counter cut by the budget", Counted(), Settings(3000), 64 << 10, false},
    };
    for (const Stream& s : streams)
        for (const Language& l : languages) {
            const std::string what = std::string(l.name) + ", " + s.name;
            const std::vector<PrintRecord> all = s.job.Records().value_or(std::vector<PrintRecord>{});
            CompileOptions options = Drawn();
            if (s.budget > 0) options.MemoryBudget = s.budget;
            QByteArray joined;
            std::vector<LabelEnd> ends;
            int slices = 0;
            JobStream::Compile(
                l.language, s.document, s.job, JobStream::RecordSource([&](int64_t first, int32_t max) {
                    const auto from = all.begin() + std::min<int64_t>(first, all.size());
                    return std::vector<PrintRecord>(from, all.begin() + std::min<int64_t>(first + max, all.size()));
                }),
                JobStream::MarkedSink([&](const QByteArray& bytes, int64_t labels, const std::vector<LabelEnd>& own) {
                    ExpectWhole(l, bytes, own, labels, what + ", slice " + std::to_string(slices++));
                    AppendLabelEnds(ends, own, joined.size());
                    joined += bytes;
                }),
                options, 64);
            EXPECT_GT(slices, 2) << what;
            if (!s.whole) continue;
            const CompileResult whole = JobCompiler::Compile(l.language, s.document, s.job, Drawn());
            EXPECT_EQ(joined, whole.Data) << what;
            EXPECT_EQ(ends, whole.LabelEnds) << what;
        }
}
