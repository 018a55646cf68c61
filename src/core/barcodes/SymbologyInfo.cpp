#include "core/barcodes/SymbologyInfo.h"

#include <algorithm>
#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

using F = SymbologyFeatures;
using S = Symbology;
using Fam = SymbologyFamily;

constexpr F Bh = F::BarHeight;
constexpr F Lin = F::BarHeight | F::HumanReadable;
constexpr F LinRatio = Lin | F::Ratio;
constexpr F LinOptional = LinRatio | F::OptionalCheckDigit;

const QString Gs1Sample = QStringLiteral("(01)09501101530003(10)LOTE1");
const QString DataBarSample = QStringLiteral("0950110153000");

using Rows = std::array<SymbologyInfo, EnumSize<Symbology>>;

// In the order the screens list them.
Rows BuildCatalogue()
{
    const SymbologyInfo rows[] = {
        {S::Code128, "Code 128", Fam::Linear, Lin, "TAREL 128", 2},
        {S::Code39, "Code 39", Fam::Linear, LinOptional, "TAREL39", 2},
        {S::Code39FullAscii, "Code 39 Full ASCII", Fam::Linear, LinOptional, "Tarel-39", 2},
        {S::Code93, "Code 93", Fam::Linear, Lin, "TAREL93", 2},
        {S::Code32, "Code 32 (Italian Pharmacode)", Fam::Linear, LinRatio, "12345678", 2},
        {S::Code11, "Code 11", Fam::Linear, LinRatio, "123-456", 2},
        {S::Codabar, "Codabar", Fam::Linear, LinRatio, "A123456B", 2},
        {S::Ean13, "EAN-13", Fam::Linear, Lin, "750123456789", 2},
        {S::Ean8, "EAN-8", Fam::Linear, Lin, "1234567", 2},
        {S::UpcA, "UPC-A", Fam::Linear, Lin, "01234567890", 2},
        {S::UpcE, "UPC-E", Fam::Linear, Lin, "0123456", 2},
        {S::Interleaved2Of5, "Interleaved 2 of 5", Fam::Linear, LinOptional | F::BearerBars, "123456", 2},
        {S::Itf14, "ITF-14", Fam::Linear, LinRatio | F::BearerBars, "1750123456789", 2},
        {S::Itf16, "ITF-16", Fam::Linear, LinRatio | F::BearerBars, "123456789012345", 2},
        {S::Industrial2Of5, "Industrial 2 of 5", Fam::Linear, LinRatio, "123456", 2},
        {S::Msi, "MSI", Fam::Linear, LinOptional, "123456", 2},
        {S::Plessey, "Plessey", Fam::Linear, LinRatio, "12345A", 2},
        {S::Anker, "Anker", Fam::Linear, Lin, "1234567", 2},
        {S::Gs1_128, "GS1-128", Fam::Gs1, Lin | F::Gs1Data, Gs1Sample, 2},
        {S::Sscc, "SSCC-18", Fam::Gs1, Lin, "01234567890000000", 2},
        {S::Ean14, "EAN-14 (GTIN-14)", Fam::Gs1, Lin, "1750123456789", 2},
        {S::Gs1DataBarOmnidirectional, "GS1 DataBar Omnidirectional", Fam::DataBar, F::None, DataBarSample, 2},
        {S::Gs1DataBarTruncated, "GS1 DataBar Truncated", Fam::DataBar, F::None, DataBarSample, 2},
        {S::Gs1DataBarStacked, "GS1 DataBar Stacked", Fam::DataBar, F::None, DataBarSample, 2},
        {S::Gs1DataBarStackedOmnidirectional, "GS1 DataBar Stacked Omnidirectional", Fam::DataBar, F::None,
         DataBarSample, 2},
        {S::Gs1DataBarLimited, "GS1 DataBar Limited", Fam::DataBar, F::None, DataBarSample, 2},
        {S::Gs1DataBarExpanded, "GS1 DataBar Expanded", Fam::DataBar, F::Gs1Data, Gs1Sample, 2},
        {S::Gs1DataBarExpandedStacked, "GS1 DataBar Expanded Stacked", Fam::DataBar, F::Gs1Data, Gs1Sample, 2},
        {S::Postnet, "POSTNET", Fam::Postal, Bh, "12345", 2},
        {S::UspsIntelligentMail, "USPS Intelligent Mail", Fam::Postal, Bh, "01234567094987654321", 2},
        {S::QrCode, "QR Code", Fam::TwoD, F::Matrix, "TAREL Dorivur", 5},
        {S::MicroQr, "Micro QR", Fam::TwoD, F::Matrix, "TAREL", 5},
        {S::Gs1QrCode, "GS1 QR Code", Fam::TwoD, F::Matrix | F::Gs1Data, Gs1Sample, 5},
        {S::DataMatrix, "Data Matrix", Fam::TwoD, F::Matrix, "TAREL Dorivur", 5},
        {S::Gs1DataMatrix, "GS1 DataMatrix", Fam::TwoD, F::Matrix | F::Gs1Data, Gs1Sample, 5},
        {S::Pdf417, "PDF417", Fam::TwoD, F::Stacked, "TAREL Dorivur PDF417", 2},
        {S::MicroPdf417, "MicroPDF417", Fam::TwoD, F::Stacked, "TAREL", 2},
        {S::Aztec, "Aztec", Fam::TwoD, F::Matrix, "TAREL Dorivur", 5},
        {S::MaxiCode, "MaxiCode", Fam::TwoD, F::FixedSize, "TAREL Dorivur", 1},
    };
    static_assert(std::size(rows) == EnumSize<Symbology>, "one row per symbology");
    Rows catalogue;
    std::copy(std::begin(rows), std::end(rows), catalogue.begin());
    return catalogue;
}

struct Catalogue {
    Rows rows = BuildCatalogue();
    std::array<const SymbologyInfo*, EnumSize<Symbology>> bySymbology = Index(rows);

    // With as many rows as symbologies, a symbology listed twice leaves another without a row.
    static std::array<const SymbologyInfo*, EnumSize<Symbology>> Index(const Rows& rows)
    {
        std::array<const SymbologyInfo*, EnumSize<Symbology>> index{};
        for (const auto& row : rows) {
            if (!IsDefined(row.Symbology) || index[static_cast<size_t>(row.Symbology)])
                throw std::logic_error("a symbology has two rows");
            index[static_cast<size_t>(row.Symbology)] = &row;
        }
        return index;
    }
};

const Catalogue& TheCatalogue()
{
    static const Catalogue catalogue;
    return catalogue;
}

}  // namespace

const Rows& SymbologyInfo::All()
{
    return TheCatalogue().rows;
}

const SymbologyInfo& SymbologyInfo::Get(Core::Symbology symbology)
{
    if (!IsDefined(symbology)) throw std::out_of_range("symbology");
    return *TheCatalogue().bySymbology[static_cast<size_t>(symbology)];
}

}  // namespace TarelBarcode::Core
