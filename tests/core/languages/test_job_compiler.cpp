#include "ZplTestSupport.h"

#include "core/editing/LabelValidator.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/TsplCompiler.h"
#include "core/model/FieldLengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// One line per pass: its quantity and how many objects its page holds.
class PassLanguage : public IPrinterLanguage {
public:
    QString Id() const override { return QStringLiteral("pass"); }
    QString DisplayName() const override { return QStringLiteral("Pass"); }
    QString FileExtension() const override { return QStringLiteral(".txt"); }
    CompileResult Compile(const LabelDocument& document, const PrintJob& job, const CompileOptions&) const override
    {
        CompileResult r;
        r.Text = QStringLiteral("x%1/%2;").arg(job.Quantity()).arg(document.Objects.size());
        r.Data = r.Text.toUtf8();
        return r;
    }
};

// Remembers every value it is asked to draw.
class RecordingRenderer : public FakeRenderer {
public:
    mutable QStringList Values;
    std::optional<RenderedGraphic> Render(const LabelObject& o, const LabelDocument& d,
                                          const std::optional<QString>& value, int32_t dpi,
                                          GraphicProblem& problem) const override
    {
        const auto* image = ObjectAs<ImageObject>(&o);
        Values << value.value_or(image ? image->FilePath.value_or(QString()) : QString());
        return FakeRenderer::Render(o, d, value, dpi, problem);
    }
};

PrintRecord Record(const char* item, int32_t copies)
{
    PrintRecord r;
    r.Fields[QStringLiteral("Item")] = QString::fromUtf8(item);
    r.Copies = copies;
    return r;
}

template <class V>
V& AddVariable(LabelDocument& d, const char* name)
{
    auto v = std::make_unique<V>();
    v->Name = QString::fromUtf8(name);
    auto& ref = *v;
    d.Variables.emplace_back(std::move(v));
    return ref;
}

PrintJob Settings(int32_t quantity, int32_t copies, int32_t sets)
{
    PrintJobSettings s;
    s.Quantity = quantity;
    s.Copies = copies;
    s.Sets = sets;
    return Job(s);
}

std::vector<WarningCode> Codes(const CompileResult& r)
{
    std::vector<WarningCode> codes;
    for (const auto& w : r.Warnings) codes.push_back(w.Code);
    return codes;
}

// A 30 x 20 mm label on a three-column roll.
LabelDocument ThreeColumns()
{
    LabelDocument d;
    d.Setup.Width = 30000;
    d.Setup.Height = 20000;
    d.Setup.Grid.Columns = 3;
    return d;
}

const PassLanguage pass;
const TsplCompiler tspl;

}  // namespace

TEST(JobCompiler, CopiesBecomeLabelsWithRepeatingCounters)
{
    LabelDocument d;
    auto& counter = AddVariable<CounterVariable>(d, "N");
    const auto [document, job] = JobCompiler::Expand(d, Settings(4, 3, 2));
    EXPECT_EQ(job.Quantity(), 12);
    EXPECT_EQ(job.Copies(), 1);
    EXPECT_EQ(job.Sets(), 1);
    EXPECT_EQ(VariableAs<CounterVariable>(document.Variables[0].get())->Repetition, 3);
    EXPECT_EQ(counter.Repetition, 1);
    EXPECT_EQ(JobCompiler::Compile(pass, d, Settings(4, 3, 1)).Text, QStringLiteral("x12/0;"));
}

TEST(JobCompiler, CountsClampAndSaturate)
{
    struct Case {
        const char* name;
        int32_t quantity, copies, sets;
        int64_t printed;
        int32_t expandedQuantity;
    };
    const Case cases[] = {
        {"copies 0 counts as 1", 2, 0, 3, 6, 2},
        {"copies 20000 count as 9999", 1, 20000, 1, 9999, 9999},
        {"negative quantity and sets", -4, 2, -1, 2, 2},
        {"3,000,000,000 labels are counted as they are", 300000, 100, 100, 3000000000, 30000000},
        {"huge jobs count past 32 bits, the expanded quantity saturates", 2147483647, 9999, 9999,
         int64_t{2147483647} * 9999 * 9999, 2147483647},
    };
    const LabelDocument d;
    for (const auto& c : cases) {
        const PrintJob job = Settings(c.quantity, c.copies, c.sets);
        EXPECT_EQ(JobCompiler::PrintedLabels(d, job), c.printed) << c.name;
        EXPECT_EQ(JobCompiler::Expand(d, job).second.Quantity(), c.expandedQuantity) << c.name;
    }
}

TEST(JobCompiler, SetsRepeatTheWholeOutput)
{
    LabelDocument d;
    const auto r = JobCompiler::Compile(pass, d, Settings(2, 1, 2));
    EXPECT_EQ(r.Text, QStringLiteral("x2/0;x2/0;"));
    EXPECT_EQ(r.Data, QByteArray("x2/0;x2/0;"));

    // An empty result stays as it is.
    d.DataSource = DataSourceBinding{};
    PrintJobSettings s;
    s.Records = std::vector<PrintRecord>{Record("a", 0)};
    s.Sets = 2;
    const auto empty = JobCompiler::Compile(pass, d, Job(s));
    EXPECT_TRUE(empty.Text.isEmpty());
    EXPECT_EQ(Codes(empty), std::vector<WarningCode>{WarningCode::DataNoRecords});
}

TEST(JobCompiler, RecordCopiesPrintInTwoPasses)
{
    LabelDocument d;
    d.DataSource = DataSourceBinding{};
    PrintJobSettings s;
    s.Records = std::vector<PrintRecord>{Record("a", 2), Record("b", 0), Record("c", 3)};
    const PrintJob job = Job(s);
    const auto r = JobCompiler::Compile(pass, d, job);
    EXPECT_EQ(r.Text, QStringLiteral("x2/0;x3/0;"));
    EXPECT_EQ(JobCompiler::PrintedLabels(d, job), 5);
    EXPECT_EQ(JobCompiler::Pages(d, job), 5);

    // Copies multiply each record's labels.
    s.Copies = 2;
    EXPECT_EQ(JobCompiler::Compile(pass, d, Job(s)).Text, QStringLiteral("x4/0;x6/0;"));
}

TEST(JobCompiler, RecordsOfALabelWithoutDataSourceCountNowhere)
{
    LabelDocument d;
    PrintJobSettings s;
    s.Quantity = 4;
    s.Records = std::vector<PrintRecord>{Record("a", 20), Record("b", 30)};
    s.Copies = 2;
    const PrintJob job = Job(s);
    EXPECT_EQ(JobCompiler::Compile(pass, d, job).Text, QStringLiteral("x8/0;"));
    EXPECT_EQ(JobCompiler::PrintedLabels(d, job), 8);
    EXPECT_EQ(JobCompiler::Pages(d, job), 4);
}

TEST(JobCompiler, EqualLabelsOnARollCompileOnce)
{
    LabelDocument d = ThreeColumns();
    Add<TextObject>(d).Source = ValueSource::Fixed(QStringLiteral("fijo"));
    const auto r = JobCompiler::Compile(pass, d, Quantity(10));
    EXPECT_EQ(r.Text, QStringLiteral("x4/1;"));
    EXPECT_EQ(r.Warnings,
              std::vector<PrintWarning>{
                  PrintWarning::Of(WarningCode::ColumnsConsecutive, std::nullopt, QStringLiteral("10 → 4"))});
    EXPECT_EQ(JobCompiler::Pages(d, Quantity(10)), 4);
    EXPECT_FALSE(JobCompiler::IsConsecutive(d, Quantity(10)));
}

TEST(JobCompiler, CountersOnARollCompileEveryRow)
{
    LabelDocument d = ThreeColumns();
    AddVariable<CounterVariable>(d, "N");
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("N"));
    const PrintJob job = Quantity(10);
    ASSERT_TRUE(JobCompiler::IsConsecutive(d, job));
    const auto r = JobCompiler::Compile(pass, d, job);
    EXPECT_EQ(r.Text, QStringLiteral("x1/3;x1/3;x1/3;x1/1;"));
    EXPECT_EQ(r.Warnings,
              (std::vector<PrintWarning>{
                  PrintWarning::Of(WarningCode::ColumnsConsecutive, std::nullopt, QStringLiteral("10 → 4")),
                  PrintWarning::Of(WarningCode::ColumnsComputerValues, std::nullopt, QStringLiteral("3")),
              }));
    EXPECT_EQ(JobCompiler::Pages(d, job), 4);

    // Each cell holds its own value.
    const QString code = JobCompiler::Compile(tspl, d, job).Text;
    EXPECT_EQ(code.count(QStringLiteral("CLS\r\n")), 4);
    for (int n = 1; n <= 10; ++n) EXPECT_TRUE(code.contains(QStringLiteral("\"%1\"\r\n").arg(n))) << n;
    EXPECT_FALSE(code.contains(QStringLiteral("\"11\"")));

    const auto cell = JobCompiler::CellLabel(d, job, 1, 2, 0);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->LabelIndex, 5);
    EXPECT_FALSE(JobCompiler::CellLabel(d, job, 3, 1, 0).has_value());
}

TEST(JobCompiler, SameInRowRepeatsOneLabelPerRow)
{
    LabelDocument d = ThreeColumns();
    d.Setup.Grid.Fill = GridFill::SameInRow;
    AddVariable<CounterVariable>(d, "N");
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("N"));
    EXPECT_EQ(JobCompiler::Compile(pass, d, Quantity(10)).Text, QStringLiteral("x4/1;"));
    const auto cell = JobCompiler::CellLabel(d, Quantity(10), 2, 1, 0);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->LabelIndex, 2);
}

// Values worked out per cell are reported like those of any other compile.
TEST(JobCompiler, FrozenCellsReportTheirValueProblems)
{
    LabelDocument d = ThreeColumns();
    d.DataSource = DataSourceBinding{};
    AddVariable<FormulaVariable>(d, "Roto").Expression = QStringLiteral("1/0");
    AddVariable<KeyboardInputVariable>(d, "Lote");
    auto& broken = Add<TextObject>(d);
    broken.Name = QStringLiteral("Precio");
    broken.Source = ValueSource::Variable(QStringLiteral("Roto"));
    auto& missing = Add<BarcodeObject>(d, 0, 5000, 20000, 8000);
    missing.Name = QStringLiteral("Codigo");
    missing.Source = ValueSource::Variable(QStringLiteral("Lote"));
    PrintJobSettings s;
    s.Records = std::vector<PrintRecord>{Record("a", 2), Record("b", 2)};
    const auto r = JobCompiler::Compile(tspl, d, Job(s));
    EXPECT_EQ(Codes(r),
              (std::vector<WarningCode>{WarningCode::ColumnsConsecutive, WarningCode::DataRecords,
                                        WarningCode::ColumnsComputerValues, WarningCode::FormulaError,
                                        WarningCode::VariableValueMissing, WarningCode::BarcodeDataEmpty}));
    EXPECT_EQ(r.Warnings[3],
              PrintWarning::Of(WarningCode::FormulaError, QStringLiteral("Precio"), QStringLiteral("Roto")));
    EXPECT_EQ(r.Warnings[4],
              PrintWarning::Of(WarningCode::VariableValueMissing, QStringLiteral("Codigo"), QStringLiteral("Lote")));
    EXPECT_EQ(r.Warnings[1].Argument, QStringLiteral("2"));
    EXPECT_TRUE(r.HasErrors());
}

TEST(JobCompiler, ImagesNamingAVariableAreFrozenPerCell)
{
    LabelDocument d = ThreeColumns();
    d.DataSource = DataSourceBinding{};
    AddVariable<DatabaseFieldVariable>(d, "Foto").FieldName = QStringLiteral("Item");
    Add<ImageObject>(d, 0, 0, 5000, 5000).Source = ValueSource::Variable(QStringLiteral("Foto"));
    PrintJobSettings s;
    s.Records = std::vector<PrintRecord>{Record("a.png", 1), Record("b.png", 2)};
    auto renderer = std::make_shared<RecordingRenderer>();
    const CompileOptions options{renderer};
    JobCompiler::Compile(tspl, d, Job(s), options);
    EXPECT_EQ(renderer->Values.join(u' '), QStringLiteral("a.png b.png b.png"));
}

// An image whose file comes from a counter differs from cell to cell like a text would.
TEST(JobCompiler, ImagesNamingACounterMakeTheLabelVary)
{
    LabelDocument d = ThreeColumns();
    AddVariable<CounterVariable>(d, "N");
    AddVariable<FormulaVariable>(d, "Foto").Expression = QStringLiteral("[N] & \".png\"");
    Add<ImageObject>(d, 0, 0, 5000, 5000).Source = ValueSource::Variable(QStringLiteral("Foto"));
    EXPECT_TRUE(JobCompiler::IsConsecutive(d, Quantity(4)));
    auto renderer = std::make_shared<RecordingRenderer>();
    JobCompiler::Compile(tspl, d, Quantity(4), CompileOptions{renderer});
    EXPECT_EQ(renderer->Values.join(u' '), QStringLiteral("1.png 2.png 3.png 4.png"));
}

TEST(JobCompiler, CellFillHelpers)
{
    EXPECT_EQ(JobCompiler::Rows(10, 3), 4);
    EXPECT_EQ(JobCompiler::Rows(0, 3), 0);
    EXPECT_EQ(JobCompiler::Rows(5, 1), 5);
    const LabelDocument d = ThreeColumns();
    EXPECT_EQ(JobCompiler::LabelInCell(d.Setup, 10, 3, 0, 0), 9);
    EXPECT_EQ(JobCompiler::LabelInCell(d.Setup, 10, 3, 1, 0), -1);
    const PrintJob rows = JobCompiler::RowsJob(d, Quantity(10));
    EXPECT_EQ(rows.Quantity(), 4);
}

TEST(JobCompiler, PageDocumentIsOneWholePage)
{
    LabelDocument d = ThreeColumns();
    d.Setup.Grid.HorizontalGap = 2000;
    d.Setup.Rotated180 = true;
    d.Storage.Enabled = true;
    d.DataSource = DataSourceBinding{};
    AddVariable<CounterVariable>(d, "N");
    const LabelDocument page = JobCompiler::PageDocument(d);
    EXPECT_EQ(page.Setup.Width, PrintLayout::PageWidth(d.Setup));
    EXPECT_EQ(page.Setup.Height, PrintLayout::PageLength(d.Setup));
    EXPECT_EQ(PrintLayout::CellsPerPage(page.Setup), 1);
    EXPECT_TRUE(page.Setup.Rotated180);
    EXPECT_FALSE(page.Storage.Enabled);
    EXPECT_FALSE(page.DataSource.has_value());
    EXPECT_EQ(page.Variables.size(), 1u);
}

TEST(JobCompiler, ZplRowsShareOneStoredImage)
{
    LabelDocument d = ThreeColumns();
    AddVariable<CounterVariable>(d, "N");
    Add<TextObject>(d).Source = ValueSource::Variable(QStringLiteral("N"));
    Add<ImageObject>(d, 10000, 0, 5000, 5000);
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    const auto r = JobCompiler::Compile(ZplCompiler(), d, Quantity(6), options);
    EXPECT_EQ(r.Text.count(QStringLiteral("~DGR")), 1) << r.Text.toStdString();
    EXPECT_EQ(r.Text.count(QStringLiteral("^XG")), 6);  // every cell of both rows
    EXPECT_EQ(r.Warnings.back(), PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QStringLiteral("1")));
    EXPECT_EQ(r.Data, r.Text.toUtf8());
}

TEST(JobCompiler, SetupsBeyondThePrintersDotsAndPagesAreRefusedWithoutThrowing)
{
    // Read from files without a problem, these would overflow every compiler's arithmetic or
    // lay out cells forever; each becomes one error and no output, and the label check says so.
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> set;
    };
    const Case cases[] = {
        {"resolution 0", [](LabelDocument& d) { d.Printer.Dpi = 0; }},
        {"negative resolution", [](LabelDocument& d) { d.Printer.Dpi = -203; }},
        {"a resolution no page size fits", [](LabelDocument& d) { d.Printer.Dpi = 2147483647; }},
        {"more columns than any page holds", [](LabelDocument& d) { d.Setup.Grid.Columns = 2147483647; }},
        {"a grid of 200 by 200",
         [](LabelDocument& d) {
             d.Setup.Grid.Columns = 200;
             d.Setup.Grid.Rows = 200;
         }},
        {"a grid wider than 32 bits of micrometres",
         [](LabelDocument& d) {
             d.Setup.Grid.Columns = 30;
             d.Setup.Width = 100000000;
         }},
    };
    for (const auto& c : cases) {
        LabelDocument document;
        auto text = std::make_unique<TextObject>();
        text->Name = QStringLiteral("Texto");
        text->Source = ValueSource::Fixed(QStringLiteral("x"));
        document.Objects.emplace_back(std::move(text));
        c.set(document);
        const auto check = LabelValidator::Validate(document, document.Printer.Dpi);
        EXPECT_NE(std::find(check.begin(), check.end(), PrintWarning::Of(WarningCode::SetupOutOfRange)), check.end())
            << c.name;
        for (const IPrinterLanguage* language : PrinterLanguages::All()) {
            CompileResult r;
            ASSERT_NO_THROW(r = JobCompiler::Compile(*language, document, Job()))
                << c.name << ", " << language->Id().toStdString();
            EXPECT_TRUE(r.Data.isEmpty()) << c.name << ", " << language->Id().toStdString();
            EXPECT_TRUE(Has(r, WarningCode::SetupOutOfRange)) << c.name << ", " << language->Id().toStdString();
            // The print page measures a job before it compiles it.
            ASSERT_NO_THROW(JobCompiler::Measure(*language, document, Settings(100, 1, 1), {}))
                << c.name << ", " << language->Id().toStdString();
        }
    }
}

TEST(JobCompiler, ALengthNoPrinterFieldTakesIsRefusedBeforeAnyWorkAndTheCheckSaysSo)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Variable>()> make;
        bool refused;
    };
    const Case cases[] = {
        {"counter digits of 2e8",
         [] {
             auto v = std::make_unique<CounterVariable>();
             v->FixedLength = 200000000;
             return v;
         },
         true},
        {"keyboard maximum past the longest field",
         [] {
             auto v = std::make_unique<KeyboardInputVariable>();
             v->Input.MaxLength = MaxFieldLength + 1;
             v->Input.FixedLength = true;
             return v;
         },
         true},
        {"counter digits the editor allows",
         [] {
             auto v = std::make_unique<CounterVariable>();
             v->FixedLength = 18;
             return v;
         },
         false},
    };
    for (const auto& c : cases) {
        LabelDocument document;
        auto variable = c.make();
        variable->Name = QStringLiteral("N");
        const auto length = *LengthRuleOf(*variable);
        document.Variables.emplace_back(std::move(variable));
        auto text = std::make_unique<TextObject>();
        text->Name = QStringLiteral("Texto");
        text->Source = ValueSource::Variable(QStringLiteral("N"));
        document.Objects.emplace_back(std::move(text));
        const PrintWarning expected =
            PrintWarning::Of(WarningCode::LengthOutOfRange, QStringLiteral("N"), QString::number(length));
        const auto check = LabelValidator::Validate(document, document.Printer.Dpi);
        EXPECT_EQ(std::find(check.begin(), check.end(), expected) != check.end(), c.refused) << c.name;
        for (const IPrinterLanguage* language : PrinterLanguages::All()) {
            const CompileResult r = JobCompiler::Compile(*language, document, Job());
            EXPECT_EQ(r.Data.isEmpty(), c.refused) << c.name << ", " << language->Id().toStdString();
            EXPECT_EQ(Has(r, WarningCode::LengthOutOfRange), c.refused)
                << c.name << ", " << language->Id().toStdString();
        }
    }
}

TEST(JobCompiler, AnObjectBeyondThePrintersDotsCostsOnlyItself)
{
    // At a (made-up) fine resolution the page fits, but one object lies beyond 32 bits of dots.
    LabelDocument document;
    document.Printer.Dpi = 100000;
    for (const char* name : {"Lejos", "Cerca"}) {
        auto text = std::make_unique<TextObject>();
        text->Name = QString::fromLatin1(name);
        text->X = name[0] == 'L' ? 2000000000 : 1000;
        text->Source = ValueSource::Fixed(QString::fromLatin1(name));
        document.Objects.emplace_back(std::move(text));
    }
    const auto check = LabelValidator::Validate(document, document.Printer.Dpi);
    EXPECT_NE(
        std::find(check.begin(), check.end(), PrintWarning::Of(WarningCode::ObjectOutOfRange, QStringLiteral("Lejos"))),
        check.end());
    for (const IPrinterLanguage* language : PrinterLanguages::All()) {
        CompileResult r;
        ASSERT_NO_THROW(r = JobCompiler::Compile(*language, document, Job())) << language->Id().toStdString();
        const auto far = PrintWarning::Of(WarningCode::ObjectOutOfRange, QStringLiteral("Lejos"));
        EXPECT_NE(std::find(r.Warnings.begin(), r.Warnings.end(), far), r.Warnings.end())
            << language->Id().toStdString();
        EXPECT_FALSE(r.Text.contains(QStringLiteral("Lejos"))) << language->Id().toStdString();
    }
}

TEST(JobCompiler, AFormulaTextPastTheLongestFieldIsAnErrorOfItsObjectAndTheCheckSaysSo)
{
    // Small labels whose formulas would make gigabytes of text: each formula doubles the one
    // before, or one formula nests REPLACE.
    struct Case {
        const char* name;
        std::function<void(LabelDocument&)> fill;  // makes the variable "F"
    };
    const Case cases[] = {
        {"a chain of 24 doubling formulas",
         [](LabelDocument& d) {
             AddVariable<FormulaVariable>(d, "F0").Expression = QStringLiteral("\"ab\"");
             for (int i = 1; i <= 24; ++i)
                 AddVariable<FormulaVariable>(d, i == 24 ? "F" : qPrintable(QStringLiteral("F%1").arg(i))).Expression =
                     QStringLiteral("[F%1] & [F%1]").arg(i - 1);
         }},
        {"nested REPLACE",
         [](LabelDocument& d) {
             QString formula = QStringLiteral("\"aaaaaaaa\"");
             for (int i = 0; i < 12; ++i) formula = QStringLiteral("REPLACE(%1, \"a\", \"aaaaaaaa\")").arg(formula);
             AddVariable<FormulaVariable>(d, "F").Expression = formula;
         }},
    };
    for (const auto& c : cases) {
        LabelDocument document;
        c.fill(document);
        auto text = std::make_unique<TextObject>();
        text->Name = QStringLiteral("Texto");
        text->Source = ValueSource::Variable(QStringLiteral("F"));
        document.Objects.emplace_back(std::move(text));
        LabelDocument empty = document;
        *PrintedSource(*empty.Objects.front()) = ValueSource::Fixed(QString());
        const auto expected = PrintWarning::Of(WarningCode::FormulaError, QStringLiteral("Texto"), QStringLiteral("F"));
        const auto check = LabelValidator::Validate(document, document.Printer.Dpi);
        EXPECT_NE(std::find(check.begin(), check.end(), expected), check.end()) << c.name;
        for (const IPrinterLanguage* language : PrinterLanguages::All()) {
            CompileResult r;
            ASSERT_NO_THROW(r = JobCompiler::Compile(*language, document, Job())) << language->Id().toStdString();
            EXPECT_NE(std::find(r.Warnings.begin(), r.Warnings.end(), expected), r.Warnings.end())
                << c.name << ", " << language->Id().toStdString();
            EXPECT_EQ(r.Data, JobCompiler::Compile(*language, empty, Job()).Data)
                << "it prints empty, " << c.name << ", " << language->Id().toStdString();
        }
    }
}

TEST(JobCompiler, MemoryThatRunsOutIsAnErrorOfItsObjectOrOfTheJob)
{
    // Draws everything but the object named "Grande", for which memory runs out.
    class Starved : public FakeRenderer {
    public:
        std::optional<RenderedGraphic> Render(const LabelObject& o, const LabelDocument& d,
                                              const std::optional<QString>& value, int32_t dpi,
                                              GraphicProblem& problem) const override
        {
            if (o.Name == u"Grande") throw std::bad_alloc();
            return FakeRenderer::Render(o, d, value, dpi, problem);
        }
    };
    LabelDocument document;
    for (const char* name : {"Grande", "Cerca"}) {
        auto image = std::make_unique<ImageObject>();
        image->Name = QString::fromLatin1(name);
        image->X = name[0] == 'G' ? 1000 : 20000;
        image->Width = image->Height = 5000;
        document.Objects.emplace_back(std::move(image));
    }
    const CompileOptions options(std::make_shared<Starved>());
    for (const IPrinterLanguage* language : PrinterLanguages::All()) {
        CompileResult r;
        ASSERT_NO_THROW(r = JobCompiler::Compile(*language, document, Job(), options)) << language->Id().toStdString();
        const auto starved = PrintWarning::Of(WarningCode::ObjectTooLarge, QStringLiteral("Grande"));
        EXPECT_NE(std::find(r.Warnings.begin(), r.Warnings.end(), starved), r.Warnings.end())
            << language->Id().toStdString();
        EXPECT_FALSE(r.Data.isEmpty()) << "the other object prints, " << language->Id().toStdString();
    }

    // Memory that runs out outside any object ends the job with its own error.
    class Hungry : public PassLanguage {
    public:
        CompileResult Compile(const LabelDocument&, const PrintJob&, const CompileOptions&) const override
        {
            throw std::bad_alloc();
        }
    };
    CompileResult r;
    ASSERT_NO_THROW(r = JobCompiler::Compile(Hungry(), document, Job()));
    EXPECT_TRUE(r.Data.isEmpty());
    EXPECT_EQ(Codes(r), std::vector<WarningCode>{WarningCode::JobTooLarge});
}

// The later full pages of a sheet are written from the first one's code: each must still be the
// code of its own cells, values that need a compile of their own, missing fields and dates among them.
TEST(JobCompiler, EveryFullPageOfASheetIsTheCodeOfItsOwnCells)
{
    LabelDocument d = ThreeColumns();
    d.DataSource = DataSourceBinding{};
    AddVariable<DatabaseFieldVariable>(d, "Item").FieldName = QStringLiteral("Item");
    auto& lot = AddVariable<DatabaseFieldVariable>(d, "Lote");
    lot.FieldName = QStringLiteral("Item");
    lot.Output.Prefix = QStringLiteral("L-");
    AddVariable<CurrentDateVariable>(d, "Fecha");
    Add<TextObject>(d, 1000, 1000, 10000, 3000).Source = ValueSource::Variable(QStringLiteral("Item"));
    Add<TextObject>(d, 1000, 5000, 10000, 3000).Source = ValueSource::Variable(QStringLiteral("Lote"));
    Add<TextObject>(d, 1000, 9000, 10000, 3000).Source = ValueSource::Variable(QStringLiteral("Fecha"));
    auto& code = Add<BarcodeObject>(d, 1000, 13000, 20000, 5000);
    code.Symbology = Symbology::Code128;
    code.Source = ValueSource::Variable(QStringLiteral("Item"));
    std::vector<PrintRecord> records;
    for (const char* item : {"a1", "b2", "c3", "d4", "e^5", "f6", "g7", "ñ8", "", "h9", "i10", "j11", "k12"})
        records.push_back(Record(item, 1));
    records[9].Fields = {{QStringLiteral("Otro"), QStringLiteral("x")}};  // without the field
    records[4].Copies = 2;
    PrintJobSettings s;
    s.Records = records;
    const PrintJob job = Job(s);
    const ZplCompiler zpl;
    ASSERT_TRUE(JobCompiler::IsConsecutive(d, job));

    PrintJobSettings timed;
    timed.FixedTime = job.FixedTime();
    QString expected;
    std::vector<PrintWarning> warnings;
    for (int32_t page = 0; page < JobCompiler::Pages(d, job); ++page) {
        LabelDocument cells = JobCompiler::PageDocument(d);
        for (int32_t column = 0; column < 3; ++column) {
            const auto label = JobCompiler::CellLabel(d, job, page, column, 0);
            if (!label) continue;
            for (auto& o : PrintLayout::PlaceCell(d.Objects, d.Setup, column, 0)) {
                JobCompiler::Freeze(*o, d, *label, warnings);
                cells.Objects.push_back(std::move(o));
            }
        }
        expected += zpl.Compile(cells, PrintJob(timed)).Text;
    }
    const CompileResult r = JobCompiler::Compile(zpl, d, job);
    EXPECT_EQ(r.Text, expected);
    EXPECT_EQ(r.Data, expected.toUtf8());
    EXPECT_TRUE(expected.contains(QStringLiteral("^FDL-j11^FS")));
    EXPECT_TRUE(expected.contains(QStringLiteral("^FD05/03/2024^FS")));
    EXPECT_TRUE(Has(r, WarningCode::VariableValueMissing));
}
