#include "ZplTestSupport.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/JobStream.h"
#include "rendering/GraphicRenderer.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

class StoredPictures : public ::testing::Test {
protected:
    // Two copies of one logo on every label, and the record's code as a text in a PC font: a
    // picture of its own on every label.
    static LabelDocument LogoAndPcText()
    {
        LabelDocument d;
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                if ((x * 5 + y * 3) % 7 < 3) image.setPixel(x, y, qRgb(0, 0, 0));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        EmbeddedResource logo;
        logo.FileName = QStringLiteral("logo.png");
        logo.MediaType = QStringLiteral("image/png");
        logo.Data = buffer.data();
        Add<ImageObject>(d, 2000, 2000, 12000, 8000).ResourceId = logo.Id;
        Add<ImageObject>(d, 30000, 2000, 12000, 8000).ResourceId = logo.Id;
        d.Resources.push_back(std::move(logo));
        TextObject& text = Add<TextObject>(d, 1000, 20000, 40000, 5000);
        text.Font.IsPrinterFont = false;
        text.Source = ValueSource::Variable("Codigo");
        d.DataSource = DataSourceBinding{};
        auto field = std::make_unique<DatabaseFieldVariable>();
        field->Name = field->FieldName = QStringLiteral("Codigo");
        d.Variables.emplace_back(std::move(field));
        return d;
    }

    static std::vector<PrintRecord> Records(int count)
    {
        std::vector<PrintRecord> records(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            records[size_t(i)].Fields[QStringLiteral("Codigo")] = QStringLiteral("L-%1").arg(i);
        return records;
    }

    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
};

}  // namespace

// Only the logo goes to the printer as a stored graphic: each label's own text picture stays in
// its label, whether the passes run on one thread or several, whole or a slice at a time. A
// stored text would have later labels recall pictures the printer never got.
TEST_F(StoredPictures, APicturePerRecordIsNeverStoredAndTheLogoIsStoredOnce)
{
    const LabelDocument d = LogoAndPcText();
    const ZplCompiler zpl;
    struct Case {
        const char* name;
        int records;
        int32_t slice;  // 0: the whole job at once
    };
    const Case cases[] = {
        {"a few records on one thread", 3, 0},
        {"enough records for several threads", 600, 0},
        {"one-record slices", 5, 1},
        {"slices of two", 5, 2},
        {"one slice of many records", 600, JobStream::DefaultSlice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PrintRecord> records = Records(c.records);
        PrintJobSettings settings;
        settings.Records = records;
        const CompileResult whole = JobCompiler::Compile(zpl, d, Job(settings), options);
        QByteArray sent = whole.Data;
        std::vector<PrintWarning> warnings = whole.Warnings;
        if (c.slice > 0) {
            settings.Records.reset();
            sent.clear();
            const auto result = JobStream::Compile(
                zpl, d, Job(settings),
                [&](int64_t first, int32_t max) {
                    std::vector<PrintRecord> part;
                    for (auto next = static_cast<size_t>(first);
                         next < records.size() && static_cast<int32_t>(part.size()) < max; ++next)
                        part.push_back(records[next]);
                    return part;
                },
                [&](const QByteArray& bytes, int64_t) { sent += bytes; }, options, c.slice);
            EXPECT_TRUE(sent == whole.Data) << "a stream sends what the whole job sends";
            warnings = result.Warnings;
        }
        EXPECT_EQ(sent.count("~DG"), 1);
        EXPECT_EQ(sent.count("^XGR:TRL1.GRF,1,1"), 2 * c.records) << "both logos on every label";
        EXPECT_FALSE(sent.contains("TRL2"));
        EXPECT_EQ(sent.count("^GFA"), c.records) << "each label's text inline";
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), PrintWarning::Of(WarningCode::GraphicsStored, std::nullopt, QStringLiteral("1")));
    }
}
