#include "ZplTestSupport.h"

#include "core/languages/RecordCompiler.h"
#include "core/languages/TsplCompiler.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Writes one line per pass: its quantity, the counter value it was given and the record's field.
class PassLanguage : public IPrinterLanguage {
public:
    std::vector<PrintWarning> Raise;  // raised by every pass
    std::optional<PrintWarning> RaiseOnField;  // raised by passes whose "Item" is "b"

    QString Id() const override { return QStringLiteral("pass"); }
    QString DisplayName() const override { return QStringLiteral("Pass"); }
    QString FileExtension() const override { return QStringLiteral(".txt"); }
    CompileResult Compile(const LabelDocument&, const PrintJob& job, const CompileOptions&) const override
    {
        CompileResult r;
        const auto n = job.Values().find(QStringLiteral("n"));
        const QString item = job.Fields() && job.Fields()->count(QStringLiteral("Item"))
            ? job.Fields()->at(QStringLiteral("Item"))
            : QStringLiteral("-");
        r.Text = QStringLiteral("%1 x%2 n=%3 stored=%4;")
                     .arg(item)
                     .arg(job.Quantity())
                     .arg(n == job.Values().end() ? QStringLiteral("-") : n->second)
                     .arg(job.IncludeStoredFormat() ? 1 : 0);
        r.Data = r.Text.toUtf8();
        r.Warnings = Raise;
        if (RaiseOnField && item == QStringLiteral("b")) r.Warnings.push_back(*RaiseOnField);
        return r;
    }
};

PrintRecord Record(const char* item, int32_t copies)
{
    PrintRecord r;
    r.Fields[QStringLiteral("Item")] = QString::fromUtf8(item);
    r.Copies = copies;
    return r;
}

PrintJob RecordJob(std::vector<PrintRecord> records, TextMap values = {})
{
    PrintJobSettings s;
    s.Records = std::move(records);
    s.Values = std::move(values);
    s.Quantity = 7;
    return Job(std::move(s));
}

class RecordCompilerTest : public ::testing::Test {
protected:
    RecordCompilerTest()
    {
        d.DataSource = DataSourceBinding{};
        auto c = std::make_unique<CounterVariable>();
        c->Name = QStringLiteral("N");
        counter = c.get();
        d.Variables.emplace_back(std::move(c));
    }
    LabelDocument d;
    CounterVariable* counter = nullptr;
    PassLanguage language;
};

}  // namespace

TEST_F(RecordCompilerTest, OnePassPerRecordWithCopies)
{
    const PrintJob job = RecordJob({Record("a", 2), Record("skip", 0), Record("b", 3)});
    const auto r = RecordCompiler::Compile(language, d, job);
    EXPECT_EQ(r.Text, QStringLiteral("a x2 n=1 stored=1;b x3 n=3 stored=0;"));
    EXPECT_EQ(r.Data, r.Text.toUtf8());
    EXPECT_EQ(r.Warnings,
              std::vector<PrintWarning>{PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QStringLiteral("2"))});
    EXPECT_FALSE(r.StoredFormat.has_value());
    EXPECT_EQ(RecordCompiler::TotalLabels(d, job), 5);
}

TEST_F(RecordCompilerTest, LabelsOfTheJob)
{
    const PrintJob job = RecordJob({Record("a", 2), Record("skip", 0), Record("b", 3)});
    struct Case {
        int64_t index;
        bool found;
        int32_t labelIndex;
        int32_t record;
        const char* item;
        const char* counterStart;
    };
    const Case cases[] = {
        {0, true, 0, 1, "a", "1"}, {1, true, 1, 1, "a", "1"}, {2, true, 0, 2, "b", "3"},
        {4, true, 2, 2, "b", "3"}, {5, false, 0, 0, "", ""},  {-1, false, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        const auto l = RecordCompiler::LabelAt(d, job, c.index);
        ASSERT_EQ(l.has_value(), c.found) << c.index;
        if (!l) continue;
        EXPECT_EQ(l->LabelIndex, c.labelIndex) << c.index;
        EXPECT_EQ(l->RecordNumber, c.record) << c.index;
        EXPECT_EQ(l->Job.Fields()->at(QStringLiteral("Item")), QString::fromUtf8(c.item)) << c.index;
        EXPECT_EQ(l->Job.Values().at(QStringLiteral("N")), QString::fromUtf8(c.counterStart)) << c.index;
        EXPECT_EQ(l->Job.Quantity(), c.record == 1 ? 2 : 3) << c.index;
    }
}

TEST_F(RecordCompilerTest, CountersCarryOverAndReplaceKeyboardValues)
{
    TextMap values;
    values[QStringLiteral("n")] = QStringLiteral("typed");
    const PrintJob job = RecordJob({Record("a", 3), Record("b", 3)}, values);
    EXPECT_EQ(RecordCompiler::Compile(language, d, job).Text, QStringLiteral("a x3 n=1 stored=1;b x3 n=4 stored=0;"));
    EXPECT_EQ(RecordCompiler::NextStart(*counter, d, job), 7);
    EXPECT_EQ(RecordCompiler::NextStart(*counter, d, Quantity(4)), 5);
}

TEST_F(RecordCompilerTest, WarningsMergeInRecordOrder)
{
    const auto missing = PrintWarning::Of(WarningCode::VariableValueMissing, QStringLiteral("t"), QStringLiteral("x"));
    const auto error = PrintWarning::Of(WarningCode::FormulaError, QStringLiteral("t"), QStringLiteral("f"));
    language.Raise = {missing};
    language.RaiseOnField = error;
    const auto r = RecordCompiler::Compile(language, d, RecordJob({Record("a", 1), Record("b", 1), Record("c", 1)}));
    EXPECT_EQ(r.Warnings,
              (std::vector<PrintWarning>{PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QStringLiteral("3")),
                                         missing, error}));
    EXPECT_TRUE(r.HasErrors());
}

TEST_F(RecordCompilerTest, NoPrintedRecordIsAnError)
{
    for (const auto& records :
         {std::vector<PrintRecord>{}, std::vector<PrintRecord>{Record("a", 0), Record("b", -2)}}) {
        const PrintJob job = RecordJob(records);
        const auto r = RecordCompiler::Compile(language, d, job);
        EXPECT_TRUE(r.Text.isEmpty());
        EXPECT_TRUE(r.Data.isEmpty());
        EXPECT_EQ(r.Warnings, std::vector<PrintWarning>{PrintWarning::Of(WarningCode::DataNoRecords)});
        EXPECT_EQ(RecordCompiler::TotalLabels(d, job), 0);
        EXPECT_FALSE(RecordCompiler::LabelAt(d, job, 0).has_value());
    }
}

// Records of a label without a data source don't print, so they count nowhere.
TEST_F(RecordCompilerTest, RecordsWithoutADataSourceAreAPlainJob)
{
    d.DataSource.reset();
    const PrintJob job = RecordJob({Record("a", 2), Record("b", 3)});
    EXPECT_EQ(RecordCompiler::Compile(language, d, job).Text, QStringLiteral("- x7 n=- stored=1;"));
    EXPECT_EQ(RecordCompiler::TotalLabels(d, job), 7);
    const auto last = RecordCompiler::LabelAt(d, job, 6);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->RecordNumber, 0);
    EXPECT_FALSE(RecordCompiler::LabelAt(d, job, 7).has_value());
    EXPECT_EQ(RecordCompiler::NextStart(*counter, d, job), 8);
}

TEST_F(RecordCompilerTest, HugeRecordCountsCountPast32Bits)
{
    const PrintJob job = RecordJob({Record("a", 2147483647), Record("b", 2147483647)});
    EXPECT_EQ(RecordCompiler::TotalLabels(d, job), int64_t{2147483647} * 2);
    EXPECT_EQ(RecordCompiler::TotalLabels(d, Quantity(-5)), 1);
}

TEST_F(RecordCompilerTest, RealLanguagePassesWithFieldsAndCounter)
{
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = QStringLiteral("Item");
    field->FieldName = QStringLiteral("Item");
    d.Variables.emplace_back(std::move(field));
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("Item"));
    Add<TextObject>(d, 0, 5000).Source = ValueSource::Variable(QStringLiteral("N"));
    const auto r = RecordCompiler::Compile(TsplCompiler(), d, RecordJob({Record("a", 2), Record("b", 1)}));
    QStringList texts;
    for (const auto& line : r.Text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("TEXT")) || line.startsWith(QStringLiteral("PRINT")))
            texts << (line.startsWith(u'P') ? line : line.mid(line.lastIndexOf(u',') + 1));
    EXPECT_EQ(texts.join(u' '), QStringLiteral("\"a\" \"1\" PRINT 1 \"a\" \"2\" PRINT 1 \"b\" \"3\" PRINT 1"));
    EXPECT_EQ(r.Warnings.front().Code, WarningCode::DataRecords);
}

TEST(RecordCompilerStorage, StoredFormatIsSentOnceBeforeTheRecalls)
{
    LabelDocument d;
    d.DataSource = DataSourceBinding{};
    d.Storage.Enabled = true;
    d.Storage.Name = QStringLiteral("ETI");
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = QStringLiteral("Item");
    field->FieldName = QStringLiteral("Item");
    d.Variables.emplace_back(std::move(field));
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("Item"));
    const ZplCompiler zpl;
    for (const bool include : {true, false}) {
        PrintJobSettings s;
        s.Records = std::vector<PrintRecord>{Record("a", 1), Record("b", 2)};
        s.IncludeStoredFormat = include;
        const PrintJob job = Job(s);
        const auto r = RecordCompiler::Compile(zpl, d, job);
        const auto first = zpl.Compile(
            d, job.With({.Quantity = 1, .Fields = s.Records->at(0).Fields, .IncludeStoredFormat = include}));
        ASSERT_TRUE(r.StoredFormat.has_value());
        ASSERT_TRUE(r.Recall.has_value());
        EXPECT_EQ(*r.StoredFormat, *first.StoredFormat);
        EXPECT_TRUE(r.Recall->contains(QStringLiteral("a")) && r.Recall->contains(QStringLiteral("b")));
        EXPECT_EQ(r.Text, include ? *r.StoredFormat + *r.Recall : *r.Recall) << include;
        EXPECT_EQ(r.Data, r.Text.toUtf8());
    }
}
