#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeEncoderParts.h"
#include "core/barcodes/MonoBitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>

namespace TarelBarcode::Core::EncoderParts {

namespace {

constexpr std::array<const char*, 10> PostnetPatterns{"11000", "00011", "00101", "00110", "01001",
                                                      "01010", "01100", "10001", "10010", "10100"};

// Code 128 symbol characters 0-105 as bar/space widths; 106 is the stop with its final bar.
constexpr std::array<std::string_view, 107> Code128Patterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

double ClampRatio(double ratio)
{
    return std::isnan(ratio) ? 3.0 : std::clamp(ratio, 2.0, 3.0);
}

// Equal data draws an equal look-alike; only the generator's raw output is used, so the
// pictures do not depend on the standard library's distributions.
std::mt19937 GeneratorFor(const PreparedBarcode& prepared)
{
    return std::mt19937(static_cast<uint32_t>(BarcodeEncoder::StableHash(prepared.Data)));
}

BarcodeSymbol PostalBars(QStringView pattern, const QString& text)
{
    BarcodeSymbol symbol;
    symbol.Kind = BarcodeSymbolKind::Linear;
    for (qsizetype i = 0; i < pattern.size(); ++i)
        symbol.Bars.push_back({2.5 * static_cast<double>(i), 1.0, pattern[i] == QLatin1Char('1') ? 0.0 : 0.6, 1.0});
    symbol.Width = 2.5 * static_cast<double>(pattern.size()) - 1.5;
    symbol.Text = text;
    return symbol;
}

BarcodeSymbol RandomModules(std::mt19937& random, int32_t rows, int32_t columns, BarcodeSymbolKind kind)
{
    BarcodeSymbol symbol;
    symbol.Kind = kind;
    symbol.Width = columns;
    ModuleMatrix modules(rows, columns);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) modules.Set(r, c, (random() & 1u) != 0);
    symbol.Modules = std::move(modules);
    return symbol;
}

BarcodeSymbol DataBar(std::mt19937& random, int64_t wide, const std::vector<int32_t>& rowHeights)
{
    int64_t tall = static_cast<int64_t>(rowHeights.size()) - 1;
    for (int32_t h : rowHeights) tall += h;
    // Long data would ask for a look-alike of any size; past the bitmap caps it is refused.
    if (!MonoBitmap::FitsLimits(wide, tall)) throw std::length_error("look-alike too large");
    const auto width = static_cast<int32_t>(wide);
    const auto height = static_cast<int32_t>(tall);
    ModuleMatrix modules(height, width);
    int32_t top = 0;
    for (int32_t blockHeight : rowHeights) {
        bool dark = true;
        for (int32_t x = 0; x < width;) {
            const int32_t run = 1 + static_cast<int32_t>(random() % 4u);
            for (int32_t i = 0; i < run && x < width; ++i, ++x)
                for (int32_t y = top; y < top + blockHeight; ++y) modules.Set(y, x, dark);
            dark = !dark;
        }
        top += blockHeight + 1;
    }
    BarcodeSymbol symbol;
    symbol.Kind = BarcodeSymbolKind::Matrix;
    symbol.Width = width;
    symbol.Modules = std::move(modules);
    return symbol;
}

}  // namespace

BarcodeSymbol FromElements(std::string_view elements, double ratio, const QString& text)
{
    const double wide = ClampRatio(ratio);
    BarcodeSymbol symbol;
    symbol.Kind = BarcodeSymbolKind::Linear;
    symbol.Bars.resize((elements.size() + 1) / 2);
    double x = 0;
    for (size_t i = 0; i < elements.size(); ++i) {
        const double w = elements[i] == '1' ? wide : 1.0;
        if (i % 2 == 0) symbol.Bars[i / 2] = {x, w, 0.0, 1.0};
        x += w;
    }
    symbol.Width = x;
    symbol.Text = text;
    return symbol;
}

BarcodeSymbol FromWidths(std::string_view widths, const QString& text)
{
    BarcodeSymbol symbol;
    symbol.Kind = BarcodeSymbolKind::Linear;
    symbol.Bars.reserve((widths.size() + 1) / 2);
    // Whole-module positions in an integer: a running sum of doubles is a chain of slow adds.
    int64_t x = 0;
    for (size_t i = 0; i < widths.size(); i += 2) {
        const int w = widths[i] - '0';
        symbol.Bars.push_back({static_cast<double>(x), static_cast<double>(w), 0.0, 1.0});
        x += w;
        if (i + 1 < widths.size()) x += widths[i + 1] - '0';
    }
    symbol.Width = static_cast<double>(x);
    symbol.Text = text;
    return symbol;
}

std::string PlesseyElements(QStringView hexDigits, bool anker)
{
    std::vector<uint8_t> bits;
    for (QChar c : hexDigits) {
        const int v = QStringView(u"0123456789ABCDEF").indexOf(c);
        if (v < 0) throw std::invalid_argument("Plessey digit");
        for (int b = 0; b < 4; ++b) bits.push_back(static_cast<uint8_t>((v >> b) & 1));
    }
    // Check bits: the remainder of the data bits by the generator 111101001.
    static constexpr std::array<uint8_t, 9> generator{1, 1, 1, 1, 0, 1, 0, 0, 1};
    std::vector<uint8_t> work = bits;
    work.resize(bits.size() + 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (work[i] != 0)
            for (size_t j = 0; j < generator.size(); ++j) work[i + j] ^= generator[j];
    std::vector<uint8_t> check(work.end() - 8, work.end());
    if (anker) std::reverse(check.begin(), check.end());

    std::vector<uint8_t> all{1, 1, 0, 1};
    all.insert(all.end(), bits.begin(), bits.end());
    all.insert(all.end(), check.begin(), check.end());
    std::string elements;
    elements.reserve(all.size() * 2 + 1);
    for (uint8_t b : all) elements += b != 0 ? "10" : "01";
    elements += '1';
    return elements;
}

std::vector<int32_t> Code128Values(QStringView data, Code128Subset subset, bool gs1)
{
    std::vector<int32_t> values;
    // An upper-half Latin-1 character is FNC4 (101 in set A, 100 in set B) and its lower-half partner.
    const auto forced = [&](int32_t start, int32_t fnc4, auto valueOf) {
        values.push_back(start);
        for (QChar c : data) {
            char16_t u = c.unicode();
            if (u > 255) throw std::invalid_argument("Code 128 character");
            if (u >= 128) {
                values.push_back(fnc4);
                u -= 128;
            }
            const auto value = valueOf(u);
            if (!value) throw std::invalid_argument("Code 128 character outside the forced set");
            values.push_back(*value);
        }
    };
    switch (subset) {
    case Code128Subset::Auto:
        values = Code128AutoValues(data, gs1);
        break;
    case Code128Subset::B:
        forced(104, 100, [](char16_t u) -> std::optional<int32_t> {
            if (u < 32) return std::nullopt;
            return u - 32;
        });
        break;
    case Code128Subset::A:
        forced(103, 101, [](char16_t u) -> std::optional<int32_t> {
            if (u > 95) return std::nullopt;
            return u < 32 ? u + 64 : u - 32;
        });
        break;
    case Code128Subset::C:
        values.push_back(105);
        if (data.size() % 2 != 0) throw std::invalid_argument("Code 128 set C needs pairs of digits");
        for (qsizetype i = 0; i < data.size(); i += 2) {
            const QChar a = data[i], b = data[i + 1];
            if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
                throw std::invalid_argument("Code 128 set C digit");
            values.push_back((a.unicode() - '0') * 10 + (b.unicode() - '0'));
        }
        break;
    }
    return values;
}

std::string Code128Widths(QStringView data, Code128Subset subset, bool gs1)
{
    return Code128Widths(Code128Values(data, subset, gs1));
}

std::string Code128Widths(std::vector<int32_t> values)
{
    if (values.empty() || values[0] < 103 || values[0] > 105) throw std::invalid_argument("Code 128 start");
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] < 0 || values[i] > 102) throw std::invalid_argument("Code 128 value");
    int64_t sum = values[0];
    for (size_t i = 1; i < values.size(); ++i) sum += static_cast<int64_t>(i) * values[i];
    values.push_back(static_cast<int32_t>(sum % 103));
    values.push_back(106);

    std::string widths;
    widths.reserve(values.size() * 6 + 1);
    for (int32_t v : values) widths += Code128Patterns[static_cast<size_t>(v)];
    return widths;
}

BarcodeSymbol Postnet(QStringView digits)
{
    int32_t sum = 0;
    QString pattern = QStringLiteral("1");
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) throw std::invalid_argument("POSTNET digit");
        const int d = c.unicode() - '0';
        sum += d;
        pattern += QLatin1String(PostnetPatterns[static_cast<size_t>(d)]);
    }
    pattern += QLatin1String(PostnetPatterns[static_cast<size_t>((10 - sum % 10) % 10)]);
    pattern += QLatin1Char('1');
    return PostalBars(pattern, digits.toString());
}

BarcodeSymbol Approximate(const BarcodeObject& barcode, const PreparedBarcode& prepared)
{
    auto random = GeneratorFor(prepared);
    const auto n = static_cast<double>(prepared.Data.size());
    BarcodeSymbol symbol;
    switch (barcode.Symbology) {
    case Symbology::UspsIntelligentMail: {
        symbol = PostalBars(QString(65, QLatin1Char('1')), prepared.Text);
        for (auto& bar : symbol.Bars) {
            bar.Top = (random() & 1u) != 0 ? 0.35 : 0.0;
            bar.Bottom = (random() & 1u) != 0 ? 0.65 : 1.0;
        }
        break;
    }
    case Symbology::Gs1DataBarOmnidirectional:
        symbol = DataBar(random, 96, {33});
        break;
    case Symbology::Gs1DataBarTruncated:
        symbol = DataBar(random, 96, {13});
        break;
    case Symbology::Gs1DataBarStacked:
        symbol = DataBar(random, 50, {5, 7});
        break;
    case Symbology::Gs1DataBarStackedOmnidirectional:
        symbol = DataBar(random, 50, {33, 33});
        break;
    case Symbology::Gs1DataBarLimited:
        symbol = DataBar(random, 79, {10});
        break;
    case Symbology::Gs1DataBarExpanded:
    case Symbology::Gs1DataBarExpandedStacked: {
        const auto s = std::max<int64_t>(4, static_cast<int64_t>(std::ceil((3.5 * n + 24.0) / 12.0)) + 1);
        int64_t perRow = s;
        if (barcode.Symbology == Symbology::Gs1DataBarExpandedStacked) {
            const auto* details = DetailsAs<DataBarDetails>(barcode.Details);
            perRow = std::clamp(details ? details->SegmentsPerRow : 4, 2, 22);
        }
        const int64_t rows = (s + perRow - 1) / perRow;
        if (rows > MonoBitmap::MaxSide) throw std::length_error("look-alike too large");
        symbol =
            DataBar(random, (std::min(perRow, s) * 49) / 2 + 4, std::vector<int32_t>(static_cast<size_t>(rows), 34));
        break;
    }
    case Symbology::MicroPdf417: {
        const int32_t c = n < 11 ? 1 : n < 26 ? 2 : n < 61 ? 3 : 4;
        const int32_t rows = std::clamp(static_cast<int32_t>(std::ceil(n / (1.6 * c))) + 4, 4, 44);
        symbol = RandomModules(random, rows, 17 * c + 21, BarcodeSymbolKind::Stacked);
        symbol.RowHeight = barcode.RowHeight >= 1 ? barcode.RowHeight : 2;
        break;
    }
    case Symbology::MaxiCode:
    case Symbology::Anker:
    case Symbology::Codabar:
    case Symbology::Code11:
    case Symbology::Code39:
    case Symbology::Code39FullAscii:
    case Symbology::Code32:
    case Symbology::Code93:
    case Symbology::Code128:
    case Symbology::Gs1_128:
    case Symbology::Sscc:
    case Symbology::Ean8:
    case Symbology::Ean13:
    case Symbology::Ean14:
    case Symbology::UpcA:
    case Symbology::UpcE:
    case Symbology::Itf14:
    case Symbology::Itf16:
    case Symbology::Interleaved2Of5:
    case Symbology::Industrial2Of5:
    case Symbology::Msi:
    case Symbology::Plessey:
    case Symbology::Postnet:
    case Symbology::QrCode:
    case Symbology::MicroQr:
    case Symbology::Gs1QrCode:
    case Symbology::DataMatrix:
    case Symbology::Gs1DataMatrix:
    case Symbology::Pdf417:
    case Symbology::Aztec:
        throw std::logic_error("no look-alike for this symbology");
    }
    symbol.IsApproximate = true;
    return symbol;
}

}  // namespace TarelBarcode::Core::EncoderParts
