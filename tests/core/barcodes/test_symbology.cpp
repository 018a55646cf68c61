/*
 * Checks the table of barcode symbologies that SymbologyInfo serves and its agreement with
 * BarcodeData. One test covers order and completeness, one compares chosen rows, one holds two
 * properties against hand-written sets, and the last runs the samples through Prepare. Three of
 * them walk All(), so a new row is drawn in as soon as it exists, and the hand-written sets must
 * be extended when it has the property they list.
 */
#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/SymbologyInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using namespace TarelBarcode::Core;

namespace {
std::string S(const QString& text)
{
    return text.toStdString();
}
}  // namespace

TEST(SymbologyInfo, CatalogueHoldsEveryMemberOnceInDisplayOrder)
{
    const auto& all = SymbologyInfo::All();
    // Together with the duplicate check below, an equal count means that no enum member lacks a
    // row. ASSERT ends the test on a mismatch, before the table is indexed.
    ASSERT_EQ(all.size(), static_cast<size_t>(EnumNamesOf(Symbology{}).Count()));
    EXPECT_EQ(all.front().Symbology, Symbology::Code128);
    EXPECT_EQ(all.back().Symbology, Symbology::MaxiCode);
    EXPECT_EQ(all[17].Symbology, Symbology::Anker);

    std::set<Symbology> seen;
    for (const auto& row : all) {
        // The second part of insert's result is false when the symbology was already in the set.
        EXPECT_TRUE(seen.insert(row.Symbology).second) << S(row.Name) << " listed twice";
        EXPECT_EQ(SymbologyInfo::Get(row.Symbology), row) << S(row.Name);
        EXPECT_FALSE(row.Name.isEmpty());
    }
    // 39 has to stay a value without a row; Get must throw for it and not return some other row.
    EXPECT_THROW(SymbologyInfo::Get(static_cast<Symbology>(39)), std::out_of_range);
}

TEST(SymbologyInfo, RowsThatDriveEditorsAndGeometry)
{
    using F = SymbologyFeatures;
    struct Case {
        Symbology symbology;
        const char* name;
        SymbologyFamily family;
        SymbologyFeatures features;
        int32_t moduleDots;
    };
    // Features are compared as a whole set, so an extra flag fails just as a missing one does.
    // ITF-14 differs from Interleaved 2 of 5 by lacking OptionalCheckDigit, and SSCC-18 is in the
    // Gs1 family yet has no Gs1Data.
    const Case cases[] = {
        {Symbology::Code39, "Code 39", SymbologyFamily::Linear,
         F::BarHeight | F::Ratio | F::OptionalCheckDigit | F::HumanReadable, 2},
        {Symbology::Interleaved2Of5, "Interleaved 2 of 5", SymbologyFamily::Linear,
         F::BarHeight | F::Ratio | F::OptionalCheckDigit | F::HumanReadable | F::BearerBars, 2},
        {Symbology::Itf14, "ITF-14", SymbologyFamily::Linear,
         F::BarHeight | F::Ratio | F::HumanReadable | F::BearerBars, 2},
        {Symbology::Gs1_128, "GS1-128", SymbologyFamily::Gs1, F::BarHeight | F::HumanReadable | F::Gs1Data, 2},
        {Symbology::Sscc, "SSCC-18", SymbologyFamily::Gs1, F::BarHeight | F::HumanReadable, 2},
        {Symbology::Gs1DataBarLimited, "GS1 DataBar Limited", SymbologyFamily::DataBar, F::None, 2},
        {Symbology::Gs1DataBarExpandedStacked, "GS1 DataBar Expanded Stacked", SymbologyFamily::DataBar, F::Gs1Data, 2},
        {Symbology::UspsIntelligentMail, "USPS Intelligent Mail", SymbologyFamily::Postal, F::BarHeight, 2},
        {Symbology::Gs1DataMatrix, "GS1 DataMatrix", SymbologyFamily::TwoD, F::Matrix | F::Gs1Data, 5},
        {Symbology::MicroPdf417, "MicroPDF417", SymbologyFamily::TwoD, F::Stacked, 2},
        {Symbology::MaxiCode, "MaxiCode", SymbologyFamily::TwoD, F::FixedSize, 1},
    };
    for (const auto& c : cases) {
        const auto& row = SymbologyInfo::Get(c.symbology);
        EXPECT_EQ(S(row.Name), c.name);
        EXPECT_EQ(row.Family, c.family) << c.name;
        EXPECT_EQ(row.Features, c.features) << c.name;
        EXPECT_EQ(row.ModuleDots, c.moduleDots) << c.name;
    }
}

TEST(SymbologyInfo, FeatureSetsMatchTheirMeaning)
{
    const std::set<Symbology> twoD = {Symbology::QrCode,      Symbology::MicroQr,       Symbology::Gs1QrCode,
                                      Symbology::DataMatrix,  Symbology::Gs1DataMatrix, Symbology::Pdf417,
                                      Symbology::MicroPdf417, Symbology::Aztec,         Symbology::MaxiCode};
    // Exactly the symbologies whose Prepare consults CheckDigitOptions.Include.
    const std::set<Symbology> optionalCheck = {Symbology::Code39, Symbology::Code39FullAscii,
                                               Symbology::Interleaved2Of5, Symbology::Msi};
    for (const auto& row : SymbologyInfo::All()) {
        // The comparison works in both directions: a listed symbology must have the property, and
        // an unlisted one must not.
        EXPECT_EQ(row.IsTwoDimensional(), twoD.count(row.Symbology) == 1) << S(row.Name);
        EXPECT_EQ(row.Has(SymbologyFeatures::OptionalCheckDigit), optionalCheck.count(row.Symbology) == 1)
            << S(row.Name);
    }
}

TEST(SymbologyInfo, EverySamplePreparesForItsOwnSymbology)
{
    for (const auto& row : SymbologyInfo::All()) {
        // The same sample has to be accepted with Include on and off, so it can't depend on one
        // setting of the check digit.
        for (const bool include : {true, false}) {
            CheckDigitOptions options;
            options.Include = include;
            options.Mode = CheckDigitMode::Verify;
            const auto prepared = BarcodeData::Prepare(row.Symbology, row.Sample, options);
            EXPECT_TRUE(prepared.IsValid()) << S(row.Name) << ": " << S(EnumName(prepared.Problem)) << " "
                                            << S(prepared.Argument.value_or(QString()));
            EXPECT_FALSE(prepared.Data.isEmpty()) << S(row.Name);
            // A GS1 element string is parsed exactly for the rows that say their data is one.
            EXPECT_EQ(!prepared.Gs1.empty(), row.Has(SymbologyFeatures::Gs1Data)) << S(row.Name);
        }
    }
}
