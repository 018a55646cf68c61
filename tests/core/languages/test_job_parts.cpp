/*
 * Checks that record jobs compiled with shared parts give the same bytes, text and warnings as one
 * compile per record. The helpers build labels bound to the field "Codigo" and jobs of made-up
 * records. A test runs such a job through RecordCompiler, JobCompiler or JobStream, then builds
 * the expected result by compiling label after label and joining the pieces in record order. That
 * walk keeps a label index which grows by the copies of the record just passed. Where ZPL stores
 * pictures, the expected text is hoisted the same way, or both jobs are decoded into dots and
 * compared.
 */
#include "ZplTestSupport.h"

#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguages.h"
#include "core/languages/RecordCompiler.h"
#include "core/languages/ZplStoredGraphics.h"
#include "import/ZplGraphicDecoder.h"
#include "rendering/GraphicRenderer.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

class SharedParts : public ::testing::Test {
protected:
    // Has a renderer but no Parts. Tests that want to look at the parts after a compile copy this
    // and set Parts on the copy; the plain value also serves for the reference compiles, which
    // must share nothing from label to label.
    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
};

// Binds the label to a data source whose field "Codigo" its first text prints.
void BindFirstText(LabelDocument& d)
{
    // An earlier data source of the label is replaced by an empty one, so the records come from
    // the job's settings alone.
    d.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    // Name is what ValueSource::Variable refers to, FieldName is the key looked up in the record.
    // Both are the same word here, so the label and the Fields map of Records must keep the same
    // spelling.
    field->Name = field->FieldName = QStringLiteral("Codigo");
    d.Variables.emplace_back(std::move(field));
    // Stops at the first text in object order. A label without a text gets the variable but prints
    // nothing from it, so its records then differ in their copies alone.
    for (auto& o : d.Objects)
        if (auto* t = ObjectAs<TextObject>(o.get())) {
            t->Source = ValueSource::Variable("Codigo");
            break;
        }
}

// Builds records with values that differ from one to the next: TAREL100, TAREL117, TAREL134 and so
// on. From i = 53 the number is 1001, so longer jobs also cover a value that gains a digit.
std::vector<PrintRecord> Records(int count)
{
    std::vector<PrintRecord> records;
    for (int i = 0; i < count; ++i) {
        PrintRecord r;
        r.Fields[QStringLiteral("Codigo")] = QStringLiteral("TAREL%1").arg(100 + i * 17);
        // The second record asks for two copies, so label indexes and record indexes part ways
        // early: three records make four labels, starting at indexes 0, 1 and 3.
        r.Copies = i == 1 ? 2 : 1;
        records.push_back(std::move(r));
    }
    return records;
}

// With the default of three records the job reaches the two or more that picture storing needs; a
// test passes 1 to stay below that.
PrintJob RecordJob(int count = 3)
{
    PrintJobSettings s;
    s.Records = Records(count);
    return Job(std::move(s));
}

// The job as one compile per record, each on its own, as labels were printed before passes
// shared their parts; for ZPL the repeated pictures then hoisted as multi-column rolls do.
CompileResult Separately(const IPrinterLanguage& language, const LabelDocument& d, const PrintJob& job,
                         const CompileOptions& options)
{
    // Expects records of at least one copy. A record of none would leave the index where it is, so
    // the following record's label would be compiled in its place and then once more.
    CompileResult joined;
    QStringList texts;
    int64_t index = 0;
    for (const auto& record : *job.Records()) {
        // LabelAt takes the index of a label, not of a record, and gives back the job of that one
        // label, which is then compiled with the document unchanged.
        const auto label = RecordCompiler::LabelAt(d, job, index);
        index += record.Copies;
        const CompileResult r = language.Compile(d, label->Job, options);
        texts << r.Text;
        joined.Text += r.Text;
        joined.Data += r.Data;
        PrintWarnings::Merge(joined.Warnings, r.Warnings);
    }
    // The count of records goes in front because the warnings are compared in order, and a record
    // job reports it before those of its labels.
    joined.Warnings.insert(
        joined.Warnings.begin(),
        PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(job.Records()->size())));
    // Hoist needs the texts still apart, one per record, to find pictures they have in common. Its
    // result replaces the joined text, so the bytes are made again from it; leaving the old Data
    // would keep the pictures inline there.
    if (language.Capabilities().StoredGraphics && job.Records()->size() >= 2) {
        int32_t stored = 0;
        joined.Text = ZplStoredGraphics::Hoist(texts, stored);
        joined.Data = joined.Text.toUtf8();
        // The warning names the number of pictures stored, so it is left out when no picture was
        // worth hoisting. It comes last, after those of the labels.
        if (stored > 0)
            joined.Warnings.push_back(
                PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QString::number(stored)));
    }
    return joined;
}

QByteArray Png(int width, int height)
{
    // The picture is a fixed pattern, so the same size gives the same dots in each run, with black
    // and white mixed enough that a shift or a lost byte shows.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // In row 0 the pixels 0 and 2 are black (0 and 14 % 11 = 3 are below 4) and pixel 1 is white
    // (7). The added diagonal breaks the regularity of the pattern.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x * 7 + y * 3) % 11 < 4 || x == y) image.setPixel(x, y, qRgb(0, 0, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// A label with a logo every record repeats and a text from the record.
LabelDocument LogoLabel()
{
    LabelDocument d;
    // The text goes in first, but BindFirstText looks for text objects, so the images after it do
    // not affect which object is bound.
    Add<TextObject>(d, 1000, 30000, 40000, 5000);
    EmbeddedResource logo;
    logo.FileName = QStringLiteral("logo.png");
    logo.MediaType = QStringLiteral("image/png");
    logo.Data = Png(90, 60);
    // Takes the Id before the resource is moved into the document on the next line.
    Add<ImageObject>(d, 2000, 2000, 20000, 12000).ResourceId = logo.Id;
    d.Resources.push_back(std::move(logo));
    // A second image of the same resource and size at another place, so one label alone already
    // repeats the picture. The Id is read from the document now, since logo has been moved from.
    Add<ImageObject>(d, 30000, 2000, 20000, 12000).ResourceId = d.Resources.front().Id;
    BindFirstText(d);
    return d;
}

// What each format of a ZPL job prints: its commands with every graphic taken out, and the
// black dots of its graphics, recalled ones read from the job's stored pictures.
struct Printed {
    // Keeps the text between the graphics in its order, so a changed position, font or quantity
    // still makes two formats unequal.
    QString Commands;
    // Absolute dot positions. Being a set, it ignores the order the graphics are drawn in and
    // counts a dot covered by two of them once.
    std::set<std::pair<int64_t, int64_t>> Dots;
    bool operator==(const Printed&) const = default;
};

// Works in two passes over the job: first it gathers the downloaded pictures by name, then it
// reads the formats and resolves their recalls. As the map holds one picture per name, a name
// downloaded twice would give its last picture to every recall.
std::vector<Printed> PrintedFormats(const QString& job)
{
    struct Picture {
        QByteArray Bytes;
        int64_t PerRow = 1;
    };
    std::map<QString, Picture> stored;
    // Captures name, total bytes, bytes per row and data up to the end of the line. For
    // "~DGR:TRL1.GRF," the name is "R:TRL1.GRF", device included, which is how the recall writes
    // it too.
    static const QRegularExpression download(QStringLiteral("~DG([^,]+),(\\d+),(\\d+),([^\\n]*)\\n"));
    for (auto it = download.globalMatch(job); it.hasNext();) {
        const auto m = it.next();
        const auto bytes =
            ZplGraphicDecoder::DecodeData(m.capturedView(4), m.captured(2).toLongLong(), m.captured(3).toLongLong());
        EXPECT_TRUE(bytes.has_value());
        // A picture that fails to decode has already failed the test through EXPECT; it is kept as
        // empty bytes so that the remaining formats can still be read.
        stored[m.captured(1)] = {bytes.value_or(QByteArray()), m.captured(3).toLongLong()};
    }
    // Matches either an inline graphic (groups 3 to 5) or a recall at magnification 1,1 (group 6),
    // both with their origin in groups 1 and 2. A recall at another magnification does not match
    // and stays in Commands, where it makes the comparison fail.
    static const QRegularExpression graphic(
        QStringLiteral("\\^FO(\\d+),(\\d+)(?:\\^GFA,(\\d+),\\d+,(\\d+),([^\\^]*)|\\^XG([^,]+),1,1)\\^FS\\n"));
    std::vector<Printed> formats;
    for (const QString& format : job.split(QStringLiteral("^XZ\n"), Qt::SkipEmptyParts)) {
        // Leaves out pieces that start no format, and the clean-up format that deletes the stored
        // pictures, as neither prints a label.
        if (!format.contains(QStringLiteral("^XA")) || format.contains(QStringLiteral("^ID"))) continue;
        Printed p;
        // Starting at ^XA drops the downloads that stand before the first format; otherwise a
        // stored job could never equal the inline one.
        qsizetype last = format.indexOf(QStringLiteral("^XA"));
        for (auto it = graphic.globalMatch(format); it.hasNext();) {
            const auto m = it.next();
            // Copies what lies between the previous graphic and this one, then moves past the
            // graphic, so that neither its data nor its origin reaches Commands. The origin is
            // still compared, through the dots.
            p.Commands += format.mid(last, m.capturedStart() - last);
            last = m.capturedEnd();
            Picture picture;
            // Group 6 takes part in the match for recalls alone, so its length tells the two kinds
            // apart.
            if (m.capturedLength(6) > 0) {
                const auto found = stored.find(m.captured(6));
                EXPECT_NE(found, stored.end()) << m.captured(6).toStdString();
                // An unknown name leaves the picture empty: the loop over its bytes does not run,
                // and the test has failed by the EXPECT above.
                if (found != stored.end()) picture = found->second;
            } else {
                picture.PerRow = m.captured(4).toLongLong();
                picture.Bytes =
                    ZplGraphicDecoder::DecodeData(m.capturedView(5), m.captured(3).toLongLong(), picture.PerRow)
                        .value_or(QByteArray());
            }
            const int64_t x0 = m.captured(1).toLongLong();
            const int64_t y0 = m.captured(2).toLongLong();
            // The highest bit of a byte is its leftmost dot. With 12 bytes per row, bit 2 of byte
            // 13 is in column 13 % 12 = 1, row 13 / 12 = 1, and so lands at x0 + 10, y0 + 1.
            for (qsizetype i = 0; i < picture.Bytes.size(); ++i)
                for (int bit = 0; bit < 8; ++bit)
                    if (static_cast<uint8_t>(picture.Bytes[i]) & (0x80 >> bit))
                        p.Dots.emplace(x0 + (i % picture.PerRow) * 8 + bit, y0 + i / picture.PerRow);
        }
        // The tail after the last graphic, or the whole format if it has none. The closing ^XZ was
        // taken off by the split.
        p.Commands += format.mid(last);
        formats.push_back(std::move(p));
    }
    return formats;
}

// A label bound to the record field "Codigo", with a fixed text and a frame around the objects add puts in.
LabelDocument FieldLabel(const std::function<void(LabelDocument&)>& add)
{
    LabelDocument d;
    d.DataSource = DataSourceBinding{};
    auto field = std::make_unique<DatabaseFieldVariable>();
    field->Name = field->FieldName = QStringLiteral("Codigo");
    d.Variables.emplace_back(std::move(field));
    // A text and a frame that no record changes: the part of the label a template holds as fixed.
    Add<TextObject>(d, 1000, 1000, 30000, 4000).Source = ValueSource::Fixed(QStringLiteral("Lote"));
    Add<RectangleObject>(d, 500, 500, 90000, 60000);
    // Runs last, and two things rest on that: add can reach the field as the front of Variables,
    // and whatever it puts in comes at the back of Objects.
    add(d);
    return d;
}

// Returns the text so that a case can go on to set alignment, rotation and the like in the same
// expression. Another variable name can be given, as the counter and formula cases do.
TextObject& BoundText(LabelDocument& d, int32_t y, const QString& variable = QStringLiteral("Codigo"))
{
    auto& t = Add<TextObject>(d, 2000, y, 40000, 4000);
    t.Source = ValueSource::Variable(variable);
    return t;
}

// The place and size are fixed for all symbologies, so two cases that use it differ just by the
// symbology and what the case sets afterwards.
BarcodeObject& BoundBarcode(LabelDocument& d, Symbology symbology)
{
    auto& b = Add<BarcodeObject>(d, 2000, 30000, 60000, 12000);
    b.Symbology = symbology;
    b.Source = ValueSource::Variable(QStringLiteral("Codigo"));
    return b;
}

}  // namespace

// Records whose values go in as they stand are written from the label's template, the others
// compiled: every label kind prints byte for byte what one compile per record prints, with the
// same warnings, whatever the values hold.
TEST_F(SharedParts, TemplateLabelsPrintWhatTheirCompilesPrint)
{
    // Among the values are ^ and ~, which begin ZPL commands, > which begins an invocation code in
    // Code 128 data, several scripts, and control characters. QString() is a field that is present
    // but has no text; nullopt leaves the field out of the record. TAREL999 followed by TAREL1000
    // makes the value grow within the job.
    const std::vector<std::optional<QString>> values{QStringLiteral("TAREL100"),
                                                     QStringLiteral("a^b"),
                                                     QStringLiteral("~c"),
                                                     QStringLiteral("under_score"),
                                                     QStringLiteral("back\\slash"),
                                                     QStringLiteral("Ñandú, çà"),
                                                     QStringLiteral("Ωμέγα Жук"),
                                                     QStringLiteral("漢字 123"),
                                                     QStringLiteral("שלום"),
                                                     QStringLiteral("emoji \U0001F600"),
                                                     QString(),
                                                     std::nullopt,
                                                     QStringLiteral("two\nlines"),
                                                     QStringLiteral("tab\there"),
                                                     QStringLiteral("> arrow"),
                                                     QStringLiteral("4006381333931"),
                                                     QStringLiteral("12.5"),
                                                     QStringLiteral("TAREL999"),
                                                     QStringLiteral("TAREL1000"),
                                                     QStringLiteral("TAREL1001"),
                                                     QStringLiteral("TAREL1002")};
    struct Case {
        const char* Name;
        LabelDocument Label;
        bool Templated;  // the first record's value goes in as it stands
    };
    // Reaches the field through the front of Variables, so it must be used inside FieldLabel's
    // callback before anything is put ahead of it.
    const auto field = [](LabelDocument& d) -> DatabaseFieldVariable& {
        return *VariableAs<DatabaseFieldVariable>(d.Variables.front().get());
    };
    std::vector<Case> cases;
    cases.push_back({"text", FieldLabel([](LabelDocument& d) { BoundText(d, 8000); }), true});
    cases.push_back({"centred text block",
                     FieldLabel([](LabelDocument& d) { BoundText(d, 8000).Alignment = TextAlignment::Center; }), true});
    cases.push_back({"inverse text turned", FieldLabel([](LabelDocument& d) {
                         auto& t = BoundText(d, 8000);
                         t.Inverse = true;
                         t.Rotation = 90;
                         t.Italic = true;
                     }),
                     true});
    cases.push_back({"Code 128", FieldLabel([](LabelDocument& d) { BoundBarcode(d, Symbology::Code128); }), true});
    cases.push_back({"text and Code 128 of one field, twice", FieldLabel([](LabelDocument& d) {
                         BoundText(d, 8000);
                         BoundBarcode(d, Symbology::Code128);
                         BoundText(d, 50000);
                     }),
                     true});
    cases.push_back({"text and Code 128 in a stored format", FieldLabel([](LabelDocument& d) {
                         d.Storage.Enabled = true;
                         BoundText(d, 8000);
                         BoundBarcode(d, Symbology::Code128);
                     }),
                     true});
    // The value passes through the variable's output settings before it is printed. Of the list,
    // 4006381333931 and 12.5 are plain numbers; the others meet a number format as text.
    cases.push_back({"field with prefix, suffix and number format", FieldLabel([&](LabelDocument& d) {
                         auto& v = field(d);
                         v.Output.Prefix = QStringLiteral("N.º ");
                         v.Output.Suffix = QStringLiteral(" kg");
                         v.Output.Format = QStringLiteral("0.00");
                         BoundText(d, 8000);
                     }),
                     true});
    // The place where this code starts follows from its width, and the width from the value, so
    // putting another value into the same commands would print it off its anchor.
    cases.push_back({"Code 128 anchored at its middle", FieldLabel([](LabelDocument& d) {
                         BoundBarcode(d, Symbology::Code128).Anchor = AnchorPoint::MiddleCenter;
                     }),
                     false});
    cases.push_back({"Code 128 forced to code set B", FieldLabel([](LabelDocument& d) {
                         auto details = std::make_unique<Code128Details>();
                         details->Subset = Code128Subset::B;
                         BoundBarcode(d, Symbology::Code128).Details = ClonePtr<BarcodeDetails>(std::move(details));
                     }),
                     false});
    // Of the values, 4006381333931 alone has thirteen digits, and its last one is the right check
    // digit. For the others the job and the separate compiles must agree on how they turn down the
    // data, warnings included.
    cases.push_back({"EAN-13 with its check digit",
                     FieldLabel([](LabelDocument& d) { BoundBarcode(d, Symbology::Ean13); }), false});
    cases.push_back({"QR Code", FieldLabel([](LabelDocument& d) { BoundBarcode(d, Symbology::QrCode); }), false});
    // The counter moves with the label and not with the record's field, so replacing the field's
    // value alone would not give the next label.
    cases.push_back({"counter beside the field", FieldLabel([](LabelDocument& d) {
                         auto counter = std::make_unique<CounterVariable>();
                         counter->Name = QStringLiteral("N");
                         counter->InitialValue = 5;
                         d.Variables.emplace_back(std::move(counter));
                         BoundText(d, 8000);
                         BoundText(d, 14000, QStringLiteral("N"));
                     }),
                     false});
    // The printed text is the result of an expression, here the value with "-x" after it, and not
    // the value itself.
    cases.push_back({"formula over the field", FieldLabel([](LabelDocument& d) {
                         auto formula = std::make_unique<FormulaVariable>();
                         formula->Name = QStringLiteral("F");
                         formula->Expression = QStringLiteral("[Codigo] & \"-x\"");
                         d.Variables.emplace_back(std::move(formula));
                         BoundText(d, 8000, QStringLiteral("F"));
                     }),
                     false});
    cases.push_back({"text drawn by the computer", FieldLabel([](LabelDocument& d) {
                         BoundText(d, 8000).PrintOptimization = PrintOptimization::AlwaysGraphic;
                     }),
                     false});
    const ZplCompiler zpl;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PrintJobSettings s;
        s.Records.emplace();
        for (size_t i = 0; i < values.size(); ++i) {
            PrintRecord r;
            if (values[i]) r.Fields[QStringLiteral("Codigo")] = *values[i];
            // Copies go 1, 2, 3, 1, 2, 3 and so on: the 21 records make 42 labels, and the
            // quantity has to change in the template along with the value.
            r.Copies = 1 + static_cast<int32_t>(i % 3);
            s.Records->push_back(std::move(r));
        }
        const PrintJob job = Job(s);
        // Parts of the test's own keep every picture inline, the records' drawings included.
        CompileOptions shared = options;
        // Made anew for each case, as the parts belong to one label. Holding the pointer here lets
        // the test see after the compile whether a template was cut.
        shared.Parts = std::make_shared<JobParts>(c.Label);
        const CompileResult written = RecordCompiler::Compile(zpl, c.Label, job, shared);
        EXPECT_EQ(shared.Parts->Template != nullptr, c.Templated);
        // The expected result, starting with the same record count warning the job reports first.
        CompileResult compiled;
        compiled.Warnings.push_back(
            PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(job.Records()->size())));
        // The index starts at 0 and grows by each record's copies at the end of its pass; with
        // copies 1, 2, 3 the records begin at labels 0, 1 and 3.
        for (int64_t index = 0; const auto& record : *job.Records()) {
            // A stored format goes with the first label only.
            PrintJobChange once;
            once.IncludeStoredFormat = index == 0;
            const PrintJob pass = RecordCompiler::LabelAt(c.Label, job, index)->Job.With(std::move(once));
            const CompileResult r = zpl.Compile(c.Label, pass, options);
            index += record.Copies;
            compiled.Data += r.Data;
            compiled.Text += r.Text;
            // Recall stays without a value until a pass has one, so the comparison below tells a
            // job without recalls from one whose recalls are empty.
            if (r.Recall) compiled.Recall = compiled.Recall.value_or(QString()) + *r.Recall;
            PrintWarnings::Merge(compiled.Warnings, r.Warnings);
        }
        EXPECT_TRUE(written.Data == compiled.Data);
        EXPECT_EQ(written.Text, compiled.Text);
        EXPECT_EQ(written.Recall, compiled.Recall);
        EXPECT_EQ(written.Warnings, compiled.Warnings);
    }
}

// A record of more copies than one ^PQ takes is no template's label: its formats are those of
// its own compile, before or after the template was cut.
TEST_F(SharedParts, ZplRecordsOfMoreCopiesThanPqTakesSplitIntoFormats)
{
    const LabelDocument label = FieldLabel([](LabelDocument& d) { BoundText(d, 8000); });
    const ZplCompiler zpl;
    // 150000000 copies become 99999999 and 50000001. In the first case an ordinary record comes
    // before and can give the template; in the second the large record is the first one met.
    const std::vector<std::pair<std::vector<int32_t>, QStringList>> cases{
        {{2, 150000000, 3}, {"2", "99999999", "50000001", "3"}},
        {{150000000, 2}, {"99999999", "50000001", "2"}},
    };
    for (const auto& [copies, expected] : cases) {
        PrintJobSettings s;
        s.Records.emplace();
        for (const int32_t n : copies) {
            PrintRecord r;
            // The value carries the number of copies, so the formats of the large record can be
            // found in the text by its value.
            r.Fields[QStringLiteral("Codigo")] = QStringLiteral("C%1").arg(n);
            r.Copies = n;
            s.Records->push_back(std::move(r));
        }
        CompileOptions shared = options;
        shared.Parts = std::make_shared<JobParts>(label);
        const CompileResult written = RecordCompiler::Compile(zpl, label, Job(s), shared);
        QStringList quantities;
        // Keeps what follows ^PQ on its line, so a quantity command with further parameters would
        // not equal the plain number expected.
        for (const auto& line : written.Text.split(u'\n'))
            if (line.startsWith(QStringLiteral("^PQ"))) quantities << line.mid(3);
        EXPECT_EQ(quantities, expected) << copies.front();
        // The label prints the field once, so two hits mean that both formats of the split record
        // carry its value.
        EXPECT_EQ(written.Text.count(QStringLiteral("C150000000^FS")), 2) << copies.front();
    }
}

// The line languages write records from their template too: for each of them and each label
// kind, the job prints byte for byte what one compile per record prints, whatever the values hold
// and however many copies a record asks for.
TEST_F(SharedParts, LineLanguageTemplatesPrintWhatTheirCompilesPrint)
{
    // Values chosen for what line languages do with them: quotes that could end a string, control
    // characters, and lengths from one character up. 12345678 and 1234567 differ by one digit, yet
    // Code 128 packs digits in pairs, so an even and an odd count are encoded differently.
    const std::vector<std::optional<QString>> values{QStringLiteral("TAREL100"),
                                                     QStringLiteral("TAREL101"),
                                                     QStringLiteral("say \"hi\""),
                                                     QStringLiteral("back\\slash"),
                                                     QStringLiteral("del\x7f"),
                                                     QStringLiteral("> arrow"),
                                                     QStringLiteral("12345678"),
                                                     QStringLiteral("1234567"),
                                                     QStringLiteral("T"),
                                                     QStringLiteral("a much longer value, 40 characters long"),
                                                     QStringLiteral("lower case tail"),
                                                     QStringLiteral("Ñandú, çà"),
                                                     QStringLiteral("Ωμέγα Жук"),
                                                     QStringLiteral("שלום"),
                                                     QStringLiteral("emoji \U0001F600"),
                                                     QString(),
                                                     std::nullopt,
                                                     QStringLiteral("two\nlines"),
                                                     QStringLiteral("tab\there"),
                                                     QStringLiteral("TAREL999"),
                                                     QStringLiteral("TAREL1000"),
                                                     QStringLiteral("TAREL1001"),
                                                     QStringLiteral("TAREL1002")};
    struct Case {
        const char* Name;
        LabelDocument Label;
        std::optional<bool> Templated;  // in every language; none where the languages differ
    };
    std::vector<Case> cases;
    cases.push_back({"text", FieldLabel([](LabelDocument& d) { BoundText(d, 8000); }), true});
    cases.push_back({"Code 128", FieldLabel([](LabelDocument& d) { BoundBarcode(d, Symbology::Code128); }), true});
    cases.push_back({"text and Code 128 of one field, twice", FieldLabel([](LabelDocument& d) {
                         BoundText(d, 8000);
                         BoundBarcode(d, Symbology::Code128);
                         BoundText(d, 50000);
                     }),
                     true});
    // Without the printed line below the bars there is no text to place by the width of the code.
    cases.push_back({"Code 128 without its interpretation line", FieldLabel([](LabelDocument& d) {
                         BoundBarcode(d, Symbology::Code128).HumanReadable =
                             HumanReadableOptions{.Position = HumanReadablePosition::None};
                     }),
                     true});
    cases.push_back({"centred text",
                     FieldLabel([](LabelDocument& d) { BoundText(d, 8000).Alignment = TextAlignment::Center; }),
                     std::nullopt});
    cases.push_back(
        {"text turned", FieldLabel([](LabelDocument& d) { BoundText(d, 8000).Rotation = 90; }), std::nullopt});
    cases.push_back({"Code 128 anchored at its middle", FieldLabel([](LabelDocument& d) {
                         BoundBarcode(d, Symbology::Code128).Anchor = AnchorPoint::MiddleCenter;
                     }),
                     false});
    cases.push_back({"Code 39", FieldLabel([](LabelDocument& d) { BoundBarcode(d, Symbology::Code39); }), false});
    cases.push_back({"counter beside the field", FieldLabel([](LabelDocument& d) {
                         auto counter = std::make_unique<CounterVariable>();
                         counter->Name = QStringLiteral("N");
                         counter->InitialValue = 5;
                         d.Variables.emplace_back(std::move(counter));
                         BoundText(d, 8000);
                         BoundText(d, 14000, QStringLiteral("N"));
                     }),
                     false});
    cases.push_back({"text drawn by the computer", FieldLabel([](LabelDocument& d) {
                         BoundText(d, 8000).PrintOptimization = PrintOptimization::AlwaysGraphic;
                     }),
                     false});
    // One set of records serves all languages and cases. The settings are kept beside the job
    // because the stream further down needs them again without their records.
    PrintJobSettings s;
    s.Records.emplace();
    for (size_t i = 0; i < values.size(); ++i) {
        PrintRecord r;
        if (values[i]) r.Fields[QStringLiteral("Codigo")] = *values[i];
        // More copies than some languages' quantity command takes split a pass.
        r.Copies = i == 1 ? 10000 : 1 + static_cast<int32_t>(i % 3);
        s.Records->push_back(std::move(r));
    }
    const PrintJob job = Job(s);
    for (const auto* language : PrinterLanguages::All()) {
        // ZPL has tests of its own above. ESC/POS is left out here and compared with separate
        // compiles in RecordPassesPrintWhatSeparateCompilesPrint and in the last test.
        if (language->Id() == QStringLiteral("zpl") || language->Id() == QStringLiteral("escpos")) continue;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " in " + language->Id().toStdString());
            CompileOptions shared = options;
            shared.Parts = std::make_shared<JobParts>(c.Label);
            const CompileResult written = RecordCompiler::Compile(*language, c.Label, job, shared);
            // With no value the languages may differ, and the comparison of the output below is
            // what counts.
            if (c.Templated) {
                EXPECT_EQ(shared.Parts->Template != nullptr, *c.Templated);
            }
            // Its interpretation line is placed by the code's width: the longer codes take a
            // template of their own rather than a compile each.
            if (language->Id() == QStringLiteral("sbpl") && c.Name == std::string("Code 128")) {
                EXPECT_FALSE(shared.Parts->Others.empty());
            }
            CompileResult compiled;
            compiled.Warnings.push_back(
                PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(job.Records()->size())));
            // With 10000 copies in the second record, the third one starts at label 10001. None of
            // these labels has a stored format, so the passes need no change of
            // IncludeStoredFormat as in the ZPL test.
            for (int64_t index = 0; const auto& record : *job.Records()) {
                const CompileResult r =
                    language->Compile(c.Label, RecordCompiler::LabelAt(c.Label, job, index)->Job, options);
                index += record.Copies;
                compiled.Data += r.Data;
                compiled.Text += r.Text;
                PrintWarnings::Merge(compiled.Warnings, r.Warnings);
            }
            EXPECT_TRUE(written.Data == compiled.Data);
            EXPECT_EQ(written.Text, compiled.Text);
            EXPECT_EQ(written.Warnings, compiled.Warnings);

            // A stream keeps the template from slice to slice and sends the same bytes.
            PrintJobSettings unread = s;
            // The records come through the callback instead, so the settings must not hold them as
            // well. The callback gets next by value and may count it up; past the end it returns
            // an empty part. In slices of 7 the 23 records arrive as 7, 7, 7 and 2.
            unread.Records.reset();
            QByteArray sent;
            const auto streamed = JobStream::Compile(
                *language, c.Label, Job(unread),
                [&](int64_t next, int32_t max) {
                    std::vector<PrintRecord> part;
                    while (static_cast<size_t>(next) < s.Records->size() && static_cast<int32_t>(part.size()) < max)
                        part.push_back(s.Records->at(static_cast<size_t>(next++)));
                    return part;
                },
                [&](const QByteArray& bytes, int64_t) { sent += bytes; }, options, 7);
            if (streamed.Stopped) continue;  // a barcode without data is an error, which ends a stream
            EXPECT_TRUE(sent == compiled.Data);
            EXPECT_EQ(streamed.Warnings, compiled.Warnings);
        }
    }
}

// A printer-font text whose record holds characters the printer's fonts lack still goes to the
// printer as a compile of that record alone writes it, with one warning of the object naming the
// characters of the first such record, whether the job is compiled whole or sent in slices.
TEST_F(SharedParts, CharactersThePrinterFontsLackAreWarnedOfInAnyRecord)
{
    const LabelDocument d = FieldLabel([](LabelDocument& d) { BoundText(d, 8000); });
    // The bound text was added last, so it is the back of Objects and the one the warning must
    // name.
    const QString object = d.Objects.back()->Name;
    const auto records = [](std::initializer_list<const char*> values) {
        PrintJobSettings s;
        s.Records.emplace();
        for (const char* value : values) {
            PrintRecord r;
            r.Fields[QStringLiteral("Codigo")] = QString::fromUtf8(value);
            s.Records->push_back(std::move(r));
        }
        return s;
    };
    // Two records have characters the fonts lack. The expected warning names those of the second
    // record alone, as the later ones belong to the same object.
    const PrintJob job = Job(records({"TAREL100", "王小明", "TAREL102", "李四"}));
    // Here the first two records are plain, so the warning has to arise from a record met well
    // after the template was cut.
    const PrintJobSettings later = records({"TAREL100", "TAREL101", "李四"});
    // Filters by code, since the record count and other warnings may stand in the same list.
    // Comparing the whole filtered list with one entry also fails if the warning is repeated for a
    // second record.
    const auto missing = [&](const std::vector<PrintWarning>& warnings) {
        std::vector<PrintWarning> found;
        std::copy_if(warnings.begin(), warnings.end(), std::back_inserter(found),
                     [](const PrintWarning& w) { return w.Code == WarningCode::PrinterFontMissingCharacters; });
        return found;
    };
    const auto of = [&](const char* characters) {
        return std::vector{
            PrintWarning::Of(WarningCode::PrinterFontMissingCharacters, object, QString::fromUtf8(characters))};
    };
    for (const auto* language :
         {PrinterLanguages::Find(QStringLiteral("zpl")), PrinterLanguages::Find(QStringLiteral("tspl"))}) {
        SCOPED_TRACE(language->Id().toStdString());
        CompileOptions shared = options;
        shared.Parts = std::make_shared<JobParts>(d);
        const CompileResult written = RecordCompiler::Compile(*language, d, job, shared);
        // The first record has plain characters and gives a template, so the following records are
        // checked against a job that really uses one.
        EXPECT_NE(shared.Parts->Template, nullptr);
        QByteArray alone;
        // The records keep their default copies, so here the label index is the same as the record
        // index.
        for (int64_t index = 0; index < 4; ++index)
            alone += language->Compile(d, RecordCompiler::LabelAt(d, job, index)->Job, options).Data;
        EXPECT_TRUE(written.Data == alone);
        EXPECT_TRUE(written.Data.contains(QStringLiteral("王小明").toUtf8()));
        EXPECT_EQ(missing(written.Warnings), of("王小明"));

        // The third record of a stream of two-record slices.
        PrintJobSettings unread = later;
        unread.Records.reset();
        const auto streamed = JobStream::Compile(
            *language, d, Job(unread),
            [&](int64_t next, int32_t max) {
                std::vector<PrintRecord> part;
                while (static_cast<size_t>(next) < later.Records->size() && static_cast<int32_t>(part.size()) < max)
                    part.push_back(later.Records->at(static_cast<size_t>(next++)));
                return part;
            },
            [](const QByteArray&, int64_t) {}, options, 2);
        EXPECT_EQ(missing(streamed.Warnings), of("李四"));
    }
}

// A record job builds the fixed part of the label once and writes only each record's fields:
// every standard label in every language prints what one compile per record prints.
TEST_F(SharedParts, RecordPassesPrintWhatSeparateCompilesPrint)
{
    std::vector<std::pair<QString, LabelDocument>> labels;
    for (const auto& standard : StandardLabels::All()) {
        labels.emplace_back(standard.Id, StandardLabels::Create(standard));
        // Binds the copy already in the list. It has to happen before the compiles, or the records
        // would have no field to print.
        BindFirstText(labels.back().second);
    }
    labels.emplace_back(QStringLiteral("logo"), LogoLabel());
    for (const auto& [name, d] : labels) {
        for (const auto* language : PrinterLanguages::All()) {
            SCOPED_TRACE(name.toStdString() + " in " + language->Id().toStdString());
            const PrintJob job = RecordJob();
            const CompileResult separate = Separately(*language, d, job, options);
            // No Parts are handed in, so in ZPL repeated pictures are stored for the job; that is
            // why Separately hoists them in its result.
            const CompileResult shared = RecordCompiler::Compile(*language, d, job, options);
            EXPECT_TRUE(shared.Data == separate.Data);
            EXPECT_EQ(shared.Text, separate.Text);
            EXPECT_EQ(shared.Warnings, separate.Warnings);
        }
    }
}

// The logo every record repeats goes to the printer once and each label recalls it; what
// prints is dot for dot what the labels print with the logo inline.
TEST_F(SharedParts, RepeatedPictureIsStoredOnceAndPrintsTheSameDots)
{
    const LabelDocument d = LogoLabel();
    const ZplCompiler zpl;
    const PrintJob job = RecordJob(4);
    const CompileResult stored = RecordCompiler::Compile(zpl, d, job, options);
    // The same labels compiled one at a time with no parts shared, so each keeps its logos as
    // inline graphics.
    QString inline_;
    int64_t index = 0;
    for (const auto& record : *job.Records()) {
        inline_ += zpl.Compile(d, RecordCompiler::LabelAt(d, job, index)->Job, options).Text;
        index += record.Copies;
    }

    // Four records give four formats, the second with a quantity of two rather than a format more.
    // Two images per label make 4 * 2 = 8 recalls of a single download.
    EXPECT_EQ(stored.Text.count(QStringLiteral("~DGR:TRL1.GRF,")), 1);
    EXPECT_EQ(stored.Text.count(QStringLiteral("^XGR:TRL1.GRF,1,1")), 8);  // two logos a label, four formats
    EXPECT_FALSE(stored.Text.contains(QStringLiteral("^GFA")));
    // The picture is deleted from the printer by a format after the last label; deleted earlier,
    // the labels still to come would recall nothing.
    EXPECT_TRUE(stored.Text.endsWith(QStringLiteral("^XA\n^IDR:TRL1.GRF^FS\n^XZ\n")));
    EXPECT_EQ(stored.Warnings.back(), PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QStringLiteral("1")));
    EXPECT_EQ(stored.Data, stored.Text.toUtf8());

    const auto printed = PrintedFormats(stored.Text);
    // Stops the test if the count is wrong, since front() below needs a format. The check for dots
    // makes sure the comparison is not one of empty sets.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_FALSE(printed.front().Dots.empty());
    EXPECT_EQ(printed, PrintedFormats(inline_));

    // One printed record has nothing to repeat: the logo stays inline.
    const CompileResult one = RecordCompiler::Compile(zpl, d, RecordJob(1), options);
    EXPECT_TRUE(one.Text.contains(QStringLiteral("^GFA")));
    EXPECT_FALSE(one.Text.contains(QStringLiteral("~DG")));
}

// A stream stores the picture once for the whole job, not once a slice, and sends what the job
// compiled at once sends.
TEST_F(SharedParts, StreamStoresThePictureOncePerJob)
{
    const LabelDocument d = LogoLabel();
    const ZplCompiler zpl;
    // Used as the source of the seven records, both for the whole job and for the reader of the
    // stream.
    const PrintJob job = RecordJob(7);
    for (const int32_t copies : {1, 3}) {
        SCOPED_TRACE(copies);
        PrintJobSettings settings;
        settings.Copies = copies;
        settings.Records = job.Records();
        // Compiled before the records are reset, because the same settings are then used for the
        // stream.
        const CompileResult whole = JobCompiler::Compile(zpl, d, Job(settings), options);
        settings.Records.reset();
        QByteArray sent;
        const auto result = JobStream::Compile(
            zpl, d, Job(settings),
            [&](int64_t next, int32_t max) {
                std::vector<PrintRecord> part;
                while (static_cast<size_t>(next) < job.Records()->size() && static_cast<int32_t>(part.size()) < max)
                    part.push_back(job.Records()->at(static_cast<size_t>(next++)));
                return part;
            },
            [&](const QByteArray& bytes, int64_t) { sent += bytes; }, options, 2);
        EXPECT_EQ(sent.count("~DG"), 1);
        EXPECT_TRUE(sent == whole.Data);
        EXPECT_EQ(result.Warnings, whole.Warnings);
    }
}

// Every standard label with a logo, its sheets of cells filled one after another among them,
// streams the whole job's bytes: a picture the cells repeat stays stored from the first slice to
// the last.
TEST_F(SharedParts, EveryStandardLabelStreamsTheWholeJobsBytes)
{
    const ZplCompiler zpl;
    // The second record's extra copy makes 4101 labels. The list is built once and also feeds the
    // reader of each stream.
    const std::vector<PrintRecord> records = Records(4100);
    for (const auto& standard : StandardLabels::All()) {
        SCOPED_TRACE(standard.Id.toStdString());
        // Created anew for each standard label and then changed, so the logo and the binding do
        // not carry over to the next one.
        LabelDocument d = StandardLabels::Create(standard);
        BindFirstText(d);
        // A logo in the corner of each label, which every cell of a sheet repeats.
        EmbeddedResource logo;
        logo.FileName = QStringLiteral("logo.png");
        logo.MediaType = QStringLiteral("image/png");
        logo.Data = Png(40, 24);
        Add<ImageObject>(d, 500, 500, 5000, 3000).ResourceId = logo.Id;
        d.Resources.push_back(std::move(logo));
        PrintJobSettings settings;
        settings.Records = records;
        const CompileResult whole = JobCompiler::Compile(zpl, d, Job(settings), options);
        settings.Records.reset();
        QByteArray sent;
        const auto result = JobStream::Compile(
            zpl, d, Job(settings),
            [&](int64_t next, int32_t max) {
                // Cuts the part at the end of the list. When next equals the number of records
                // both iterators are the same and the part is empty.
                const auto end = std::min<size_t>(records.size(), static_cast<size_t>(next + max));
                return std::vector<PrintRecord>(records.begin() + next, records.begin() + static_cast<qsizetype>(end));
            },
            [&](const QByteArray& bytes, int64_t) { sent += bytes; }, options);
        // A mismatch prints the two sizes and not the bytes, which would flood the output.
        EXPECT_TRUE(sent == whole.Data) << sent.size() << " bytes streamed, " << whole.Data.size() << " compiled";
        EXPECT_EQ(result.Warnings, whole.Warnings);
    }
}

// Every standard sheet whose cells are filled one after another prints, page by page, what its
// page prints with each cell's values frozen and compiled on its own, a logo every cell repeats
// stored once.
TEST_F(SharedParts, SheetPagesPrintWhatEachPageFrozenOnItsOwnPrints)
{
    for (const auto* language :
         {PrinterLanguages::Find(QStringLiteral("zpl")), PrinterLanguages::Find(QStringLiteral("tspl"))}) {
        for (const auto& standard : StandardLabels::All()) {
            LabelDocument d = StandardLabels::Create(standard);
            const int32_t cells = PrintLayout::CellsPerPage(d.Setup);
            // With a single cell per page there is no sheet to fill, so the label has nothing to
            // check here.
            if (cells < 2) continue;
            SCOPED_TRACE(language->Id().toStdString() + " " + standard.Id.toStdString());
            BindFirstText(d);
            EmbeddedResource logo;
            logo.Data = Png(40, 24);
            Add<ImageObject>(d, 500, 500, 5000, 3000).ResourceId = logo.Id;
            d.Resources.push_back(std::move(logo));
            PrintJobSettings settings;
            settings.Records = Records(203);
            const PrintJob job = Job(settings);
            PrintJobSettings pageSettings;
            // The pages get the time of the job, so that both sides work with the same moment.
            // They get no records, as each cell's values are frozen into its objects beforehand.
            pageSettings.FixedTime = job.FixedTime();
            const PrintJob pageJob(pageSettings);
            // 203 records with one extra copy make 204 labels. A sheet of 10 cells would fill 20
            // pages and have 4 labels left for one more.
            const int64_t labels = RecordCompiler::TotalLabels(d, job);
            // Used as a divisor below, so it is kept at 1 or more.
            const int32_t columns = std::max(d.Setup.Grid.Columns, 1);
            QByteArray expected;
            // Lives outside the page loop, so a picture the first page stored is known to the
            // later ones, which then recall it.
            JobParts stored(d);  // the logo every page repeats, stored before the first
            for (int64_t p = 0; p < JobCompiler::Rows(labels, cells); ++p) {
                LabelDocument page = JobCompiler::PageDocument(d);
                std::vector<PrintWarning> frozen;
                for (int32_t e = 0; e < cells; ++e) {
                    // Turns the cell number into column and row: with 3 columns, cell 4 is column
                    // 1 of row 1. A negative result means that no label falls in this cell, and it
                    // stays empty.
                    const int64_t index = JobCompiler::LabelInCell(d.Setup, labels, p, e % columns, e / columns);
                    if (index < 0) continue;
                    const auto label = RecordCompiler::LabelAt(d, job, index);
                    for (auto& o : PrintLayout::PlaceCell(d.Objects, d.Setup, e % columns, e / columns)) {
                        // Fixes the object's values to those of this label while d can still
                        // resolve them. The page then holds cells of several records as plain
                        // objects and can be compiled without any record.
                        JobCompiler::Freeze(*o, d, *label, frozen);
                        page.Objects.push_back(std::move(o));
                    }
                }
                const CompileResult r = language->Compile(page, pageJob, options);
                // Where the language stores graphics, the page's text goes through StorePage,
                // which swaps its pictures for stored ones; otherwise the page's bytes are taken
                // as they are.
                expected += language->Capabilities().StoredGraphics
                    ? ZplStoredGraphics::StorePage(stored, r.Text).toUtf8()
                    : r.Data;
            }
            expected += stored.CleanUp.toUtf8();
            EXPECT_TRUE(JobCompiler::Compile(*language, d, job, options).Data == expected);
        }
    }
}

// A job long enough to be written by several threads from the template, each into its own
// stretch of the job's buffers, with records among them the template refuses and compiles,
// prints what one compile per record prints: bytes, text, recalls, warnings and label ends.
TEST_F(SharedParts, TemplateJobsWrittenSideBySidePrintWhatTheirCompilesPrint)
{
    // Four kinds the template does not write: a line break, a missing field, characters of another
    // script, and an empty value.
    const std::vector<std::optional<QString>> refused{QStringLiteral("two\nlines"), std::nullopt,
                                                      QStringLiteral("Ωμέγα"), QString()};
    PrintJobSettings s;
    s.Records.emplace();
    for (int i = 0; i < 17000; ++i) {
        PrintRecord r;
        // Picks i = 7, 1507, 3007 and so on, twelve records, and i / 1500 goes through the four
        // values in turn. For the missing one the condition is false and the record keeps no field
        // at all.
        if (i % 1500 == 7) {
            if (const auto& value = refused[static_cast<size_t>(i / 1500) % refused.size()])
                r.Fields[QStringLiteral("Codigo")] = *value;
        } else {
            // The number wraps at 100000, so its length changes along the job: i = 0 gives TAREL0
            // and i = 2703 gives 100011 % 100000, TAREL11.
            r.Fields[QStringLiteral("Codigo")] = QStringLiteral("TAREL%1").arg(i * 37 % 100000);
        }
        // Records 5, 2005 up to 16005 print nothing, nine in all. They hold no label index and
        // must leave no bytes, no warning and no label end behind.
        r.Copies = i % 2000 == 5 ? 0 : 1 + i % 3;
        s.Records->push_back(std::move(r));
    }
    const PrintJob job = Job(s);
    struct Case {
        const char* Language;
        bool Stored;  // a stored format: the records' recalls are joined too
    };
    for (const Case c : {Case{"tspl", false}, Case{"zpl", true}}) {
        SCOPED_TRACE(c.Language);
        const IPrinterLanguage& language = *PrinterLanguages::Find(QString::fromLatin1(c.Language));
        const LabelDocument d = FieldLabel([&](LabelDocument& d) {
            d.Storage.Enabled = c.Stored;
            BoundText(d, 8000);
        });
        CompileOptions shared = options;
        shared.Parts = std::make_shared<JobParts>(d);
        const CompileResult written = RecordCompiler::Compile(language, d, job, shared);
        // Stops here if no template was cut, since the comparison would then say nothing about
        // writing from one.
        ASSERT_NE(shared.Parts->Template, nullptr);
        CompileResult compiled;
        // The record count warning covers records that print: 17000 less the nine of no copies is
        // 16991.
        const auto selected = std::count_if(job.Records()->begin(), job.Records()->end(),
                                            [](const PrintRecord& r) { return r.Copies > 0; });
        compiled.Warnings.push_back(
            PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString::number(selected)));
        // Hands out the labels by index like LabelAt, and is asked for them in rising order, one
        // per printed record.
        RecordCompiler::LabelWalk walk(d, job);
        QString recall;
        for (int64_t index = 0; const auto& record : *job.Records()) {
            // Skipped before the index is used, since At would otherwise give the label of the
            // next printed record.
            if (record.Copies == 0) continue;
            PrintJobChange once;
            once.IncludeStoredFormat = index == 0;
            const CompileResult r = language.Compile(d, walk.At(index)->Job->With(std::move(once)), options);
            index += record.Copies;
            compiled.Data += r.Data;
            compiled.Text += r.Text;
            // Taken after the bytes are appended, so it marks where the record's labels end:
            // passes of 1 and 2 copies give {n, 1} and {n + m, 2}, where n and m are their sizes.
            compiled.LabelEnds.push_back({compiled.Data.size(), record.Copies});
            if (r.Recall) recall += *r.Recall;
            PrintWarnings::Merge(compiled.Warnings, r.Warnings);
        }
        if (c.Stored) compiled.Recall = recall;
        // Megabytes each: compared without a printout of the difference.
        EXPECT_TRUE(written.Data == compiled.Data);
        EXPECT_TRUE(written.Text == compiled.Text);
        EXPECT_TRUE(written.Recall == compiled.Recall);
        EXPECT_TRUE(written.LabelEnds == compiled.LabelEnds);
        EXPECT_EQ(written.Warnings, compiled.Warnings);
    }
}

// A long job's passes run side by side on runs of records: joined, they are the passes one
// after another, counters continuing from record to record, each record's labels ending where
// its pass ends, whether the later passes write as much as the first one's labels, less or more.
TEST_F(SharedParts, PassesSideBySideJoinInRecordOrder)
{
    // The counter depends on the label's place in the job, so a run of records compiled apart from
    // the others must still begin at the right number. It also keeps the job from being written
    // from a template.
    LabelDocument d = LogoLabel();
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("N");
    counter->InitialValue = 7;
    d.Variables.emplace_back(std::move(counter));
    Add<TextObject>(d, 1000, 40000, 30000, 5000).Source = ValueSource::Variable("N");
    const auto* zpl = PrinterLanguages::Find(QStringLiteral("zpl"));
    const auto* tspl = PrinterLanguages::Find(QStringLiteral("tspl"));
    // ESC/POS: each thread's page is cleared and drawn again for its next record, and a pass
    // writes its picture once a copy.
    const auto* escpos = PrinterLanguages::Find(QStringLiteral("escpos"));
    struct Case {
        const char* name;
        const IPrinterLanguage* language;
        // Returns the copies for a record's position, which sets how long its pass is compared
        // with the first one.
        std::function<int32_t(size_t)> copies;  // of record i
    };
    // With i % 3 the first record prints nothing, so the first pass belongs to the second record.
    // The last two cases give copies of 3, 2, 1, 2, 1 and 1, 1, 2, 3, 2, 3, so later passes are
    // shorter or longer than the first.
    const Case cases[] = {
        {"copies of none, one or two", zpl, [](size_t i) { return static_cast<int32_t>(i % 3); }},
        {"copies of none, one or two", tspl, [](size_t i) { return static_cast<int32_t>(i % 3); }},
        {"copies of none, one or two", escpos, [](size_t i) { return static_cast<int32_t>(i % 3); }},
        {"every pass as long as the first", escpos, [](size_t) { return 1; }},
        {"a first pass of more copies than the later ones", escpos,
         [](size_t i) { return i == 0 ? 3 : 1 + static_cast<int32_t>(i % 2); }},
        {"a first pass of fewer copies than the later ones", escpos,
         [](size_t i) { return i < 2 ? 1 : 2 + static_cast<int32_t>(i % 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language->Id().toStdString() + ", " + c.name);
        PrintJobSettings s;
        s.Records = Records(1500);
        // Replaces the copies that Records had set, the two of the second record among them.
        for (size_t i = 0; i < s.Records->size(); ++i) (*s.Records)[i].Copies = c.copies(i);
        const PrintJob job = Job(s);
        const CompileResult shared = RecordCompiler::Compile(*c.language, d, job, options);
        CompileResult separate;
        QStringList texts;
        for (int64_t index = 0; const auto& record : *job.Records()) {
            if (record.Copies == 0) continue;
            const CompileResult r = c.language->Compile(d, RecordCompiler::LabelAt(d, job, index)->Job, options);
            index += record.Copies;
            texts << r.Text;
            separate.Text += r.Text;
            // Shifts the ends of this pass by the bytes already joined, so it must come before
            // Data grows by the pass; in the other order each end would lie one pass too far.
            AppendLabelEnds(separate.LabelEnds, r.LabelEnds, separate.Data.size());
            separate.Data += r.Data;
        }
        // Hoisting rewrites the joined output, so the ends and text gathered from the single
        // passes no longer belong to it. For ZPL the final bytes are compared instead, and the
        // other languages are checked in text and label ends too.
        if (c.language->Capabilities().StoredGraphics) {
            int32_t stored = 0;
            separate.Data = ZplStoredGraphics::Hoist(texts, stored).toUtf8();
        } else {
            EXPECT_EQ(shared.Text, separate.Text);
            EXPECT_EQ(shared.LabelEnds, separate.LabelEnds);
        }
        EXPECT_TRUE(shared.Data == separate.Data);
    }
}
