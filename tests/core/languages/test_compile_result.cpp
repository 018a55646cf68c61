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

TEST(CompileResult, LabelCountsSaturate)
{
    const int64_t huge = int64_t{9999} * 9999 * std::numeric_limits<int32_t>::max();
    EXPECT_EQ(SaturatedCount(huge), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturatedCount(-huge), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(SaturatedCount(12), 12);
}
