#include "core/languages/CompileResult.h"
#include "core/languages/PrinterLanguages.h"

#include <gtest/gtest.h>

#include <limits>

using namespace TarelBarcode::Core;

TEST(PrinterLanguages, FindIgnoresCase)
{
    ASSERT_FALSE(PrinterLanguages::All().empty());
    const auto* zpl = PrinterLanguages::All().front();
    EXPECT_EQ(zpl->Id(), QStringLiteral("zpl"));
    EXPECT_EQ(zpl->DisplayName(), QStringLiteral("ZPL II"));
    EXPECT_EQ(zpl->FileExtension(), QStringLiteral(".zpl"));
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("ZPL")), zpl);
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("zpl")), zpl);
    EXPECT_EQ(PrinterLanguages::Find(QStringLiteral("pdf")), nullptr);
}

TEST(CompileResult, WarningsAndErrors)
{
    std::vector<PrintWarning> list;
    EXPECT_TRUE(PrintWarnings::Add(
        list, PrintWarning::Of(WarningCode::VariableValueMissing, QStringLiteral("a"), QStringLiteral("x"))));
    EXPECT_TRUE(PrintWarnings::Add(
        list, PrintWarning::Of(WarningCode::VariableValueMissing, QStringLiteral("a"), QStringLiteral("y"))));
    EXPECT_FALSE(PrintWarnings::Add(
        list, PrintWarning::Of(WarningCode::VariableValueMissing, QStringLiteral("a"), QStringLiteral("x"))));
    PrintWarnings::Merge(list, {PrintWarning::Of(WarningCode::FontStyleIgnored), list[1]});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].Code, WarningCode::FontStyleIgnored);

    CompileResult r;
    r.Warnings = list;
    EXPECT_FALSE(r.HasErrors());
    r.Warnings.push_back(PrintWarning::Of(WarningCode::BarcodeDataEmpty));
    EXPECT_TRUE(r.HasErrors());
}

// A long list (a warning for each of a label's pictures) looked up by its index keeps what the
// search keeps: each warning once, an object's missing characters once, in order, also after its
// tail was taken back and when merged.
TEST(CompileResult, AnIndexedListKeepsWhatTheSearchKeeps)
{
    std::vector<PrintWarning> adds;
    for (int i = 0; i < 3000; ++i) {
        const QString object = QStringLiteral("o%1").arg(i % 1000);
        adds.push_back(PrintWarning::Of(WarningCode::GraphicImage, object));
        adds.push_back(PrintWarning::Of(WarningCode::PrinterFontMissingCharacters, object, QString::number(i)));
        adds.push_back(PrintWarning::Of(WarningCode::VariableValueMissing, std::nullopt, QString::number(i % 7)));
    }
    std::vector<PrintWarning> searched, indexed;
    PrintWarnings::Index index;
    for (size_t i = 0; i < adds.size(); ++i) {
        EXPECT_EQ(index.Add(indexed, adds[i]), PrintWarnings::Add(searched, adds[i])) << i;
        if (i == adds.size() / 2) {
            // A command refused takes back what it warned.
            searched.resize(searched.size() - 5);
            indexed.resize(indexed.size() - 5);
        }
    }
    EXPECT_EQ(indexed, searched);
    EXPECT_EQ(searched.size(), 1000u + 1000u + 7u);

    std::vector<PrintWarning> merged{adds[5]}, added{adds[5]};
    PrintWarnings::Merge(merged, adds);
    for (const PrintWarning& w : adds) PrintWarnings::Add(added, w);
    EXPECT_EQ(merged, added);
}

TEST(CompileResult, LabelCountsSaturate)
{
    const int64_t huge = int64_t{9999} * 9999 * std::numeric_limits<int32_t>::max();
    EXPECT_EQ(SaturatedCount(huge), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturatedCount(-huge), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(SaturatedCount(12), 12);
}
