#include "SettingsPartFixture.h"

#include <QSignalSpy>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;

namespace {

TEST_F(SettingsPartTest, CountsAreClampedToTheirRangeAndCutToWholeNumbers)
{
    struct Case {
        const char* name;
        const char* value;
        int32_t quantity, copies;
    };
    const Case cases[] = {
        {"empty counts as one", nullptr, 1, 1},
        {"zero counts as one", "0", 1, 1},
        {"fractions are cut", "2.9", 2, 2},
        {"too many stops at the limit", "123456", 99999, 9999},
    };
    auto part = MakeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        part->SetQuantity(D(c.value));
        part->SetCopies(D(c.value));
        part->SetSets(D(c.value));
        EXPECT_EQ(part->CurrentQuantity(), c.quantity);
        EXPECT_EQ(part->CurrentCopies(), c.copies);
        EXPECT_EQ(part->CurrentSets(), c.copies);
    }
}

TEST_F(SettingsPartTest, AJobSettingRebuildsAndIsAnnouncedOnlyWhenItChanges)
{
    struct Case {
        const char* name;
        std::function<void(PageSettings&)> set;
        void (PageSettings::*changed)();
    };
    const Case cases[] = {
        {"quantity", [](PageSettings& p) { p.SetQuantity(D("3")); }, &PageSettings::QuantityChanged},
        {"copies", [](PageSettings& p) { p.SetCopies(D("2")); }, &PageSettings::CopiesChanged},
        {"sets", [](PageSettings& p) { p.SetSets(D("2")); }, &PageSettings::SetsChanged},
        {"speed", [](PageSettings& p) { p.SetSpeed(D("6")); }, &PageSettings::SpeedChanged},
        {"darkness", [](PageSettings& p) { p.SetDarkness(D("20")); }, &PageSettings::DarknessChanged},
        {"speed used", [](PageSettings& p) { p.SetUseSpeed(true); }, &PageSettings::UseSpeedChanged},
        {"darkness used", [](PageSettings& p) { p.SetUseDarkness(true); }, &PageSettings::UseDarknessChanged},
    };
    auto part = MakeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy announced(part.get(), c.changed);
        const int before = rebuilds;
        c.set(*part);
        EXPECT_EQ(rebuilds, before + 1);
        EXPECT_EQ(announced.count(), 1);
        c.set(*part);
        EXPECT_EQ(rebuilds, before + 1) << "the same value again";
        EXPECT_EQ(announced.count(), 1);
    }
}

TEST_F(SettingsPartTest, RollSettingsAreWrittenIntoTheLabelWithinTheirLimits)
{
    struct Case {
        const char* name;
        void (PageSettings::*set)(const std::optional<Decimal>&);
        const char* value;
        std::function<int32_t(const Core::LabelDocument&)> read;
        int32_t expected;
    };
    const auto columns = [](const Core::LabelDocument& d) { return d.Setup.Grid.Columns; };
    const auto gap = [](const Core::LabelDocument& d) { return d.Setup.Grid.HorizontalGap; };
    const auto left = [](const Core::LabelDocument& d) { return d.Setup.Margins.Left; };
    const Case cases[] = {
        {"nine columns become six", &PageSettings::SetRollColumns, "9", columns, 6},
        {"no columns count as one", &PageSettings::SetRollColumns, nullptr, columns, 1},
        {"a gap above 100 mm stops there", &PageSettings::SetColumnGap, "150", gap, 100000},
        {"a half micrometre goes to the even one below", &PageSettings::SetColumnGap, "2.0005", gap, 2000},
        {"and to the even one above", &PageSettings::SetColumnGap, "2.0015", gap, 2002},
        {"the left margin likewise", &PageSettings::SetLeftMargin, "1.5", left, 1500},
    };
    document.Setup.Margins = Core::Margins(0, 700, 800, 900);
    auto part = MakeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (part.get()->*c.set)(D(c.value));
        EXPECT_EQ(c.read(document), c.expected);
    }
    EXPECT_EQ(document.Setup.Margins, Core::Margins(1500, 700, 800, 900)) << "only the left margin changes";

    part->SetFillOrderIndex(6);
    EXPECT_EQ(document.Setup.Grid.Direction, Core::FillDirection::Vertical);
    EXPECT_EQ(document.Setup.Grid.StartCorner, Core::StartCorner::BottomLeft);
    const int afterChange = rebuilds;
    EXPECT_GT(afterChange, 0);
    part->SetFillOrderIndex(8);
    part->SetFillOrderIndex(6);
    EXPECT_EQ(rebuilds, afterChange) << "an order outside the list or the same order does nothing";
    EXPECT_EQ(part->FillOrderIndex(), 6);
}

}  // namespace
