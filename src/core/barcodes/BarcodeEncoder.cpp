#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeEncoderParts.h"
#include "core/barcodes/MaxiCodeShape.h"
#include "core/barcodes/SymbologyInfo.h"

#include <qrencode.h>
#include <zint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace TarelBarcode::Core {

using namespace EncoderParts;

namespace {

bool NeedsUtf8(const QString& data)
{
    return std::any_of(data.begin(), data.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

struct ZintRequest {
    int Symbology = BARCODE_CODE128;
    int InputMode = UNICODE_MODE;
    int Option1 = -1;
    int Option2 = 0;
    int Option3 = 0;
    int Eci = 0;
    QByteArray Primary;  // MaxiCode modes 2 and 3: postal code, country and class of service
};

ModuleMatrix Zint(const ZintRequest& request, const QByteArray& data)
{
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) throw std::bad_alloc();
    symbol->symbology = request.Symbology;
    symbol->input_mode = request.InputMode;
    symbol->option_1 = request.Option1;
    symbol->option_2 = request.Option2;
    symbol->option_3 = request.Option3;
    symbol->eci = request.Eci;
    if (!request.Primary.isEmpty()) {
        if (request.Primary.size() >= static_cast<qsizetype>(sizeof(symbol->primary)))
            throw std::invalid_argument("primary message too long");
        std::copy(request.Primary.begin(), request.Primary.end(), symbol->primary);
        symbol->primary[request.Primary.size()] = '\0';
    }
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) throw std::invalid_argument(symbol->errtxt);
    ModuleMatrix modules(symbol->rows, symbol->width);
    for (int r = 0; r < symbol->rows; ++r)
        for (int c = 0; c < symbol->width; ++c)
            modules.Set(r, c, ((symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1) != 0);
    return modules;
}

// GS1 element strings for the library encoders, which insert FNC1 themselves: "[AI]value...".
QByteArray BracketedGs1(const PreparedBarcode& prepared)
{
    QString text;
    for (const auto& element : prepared.Gs1) text += QLatin1Char('[') + element.Ai + QLatin1Char(']') + element.Value;
    return text.toLatin1();
}

BarcodeSymbol Matrix(ModuleMatrix modules)
{
    BarcodeSymbol symbol;
    symbol.Kind = BarcodeSymbolKind::Matrix;
    symbol.Width = modules.Columns();
    symbol.Modules = std::move(modules);
    return symbol;
}

// The writer reads U+00F1 as FNC1; a leading FNC1 marks the symbol as GS1-128.
QString Gs1_128Data(const PreparedBarcode& prepared, Symbology symbology)
{
    const QChar fnc1(241);
    if (symbology == Symbology::Sscc) return fnc1 + QStringLiteral("00") + prepared.Data;
    if (symbology == Symbology::Ean14) return fnc1 + QStringLiteral("01") + prepared.Data;
    // As Gs1Encoded writes it after an FNC1, in one buffer.
    qsizetype length = 1;
    for (const auto& e : prepared.Gs1) length += e.Ai.size() + e.Value.size() + 1;
    QString data;
    data.reserve(length);
    data += fnc1;
    for (size_t i = 0; i < prepared.Gs1.size(); ++i) {
        data += prepared.Gs1[i].Ai;
        data += prepared.Gs1[i].Value;
        if (i + 1 < prepared.Gs1.size() && !prepared.Gs1[i].IsFixedLength()) data += fnc1;
    }
    return data;
}

BarcodeSymbol Gs1_128(const PreparedBarcode& prepared, Symbology symbology)
{
    return FromWidths(Code128Widths(Gs1_128Data(prepared, symbology), Code128Subset::Auto, true), prepared.Text);
}

BarcodeSymbol Code128(const BarcodeObject& barcode, const PreparedBarcode& prepared)
{
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    const auto subset = details ? details->Subset : Code128Subset::Auto;
    return FromWidths(Code128Widths(prepared.Data, subset), prepared.Text);
}

BarcodeSymbol QrCode(const BarcodeObject& barcode, const PreparedBarcode& prepared, bool gs1)
{
    const auto* details = DetailsAs<QrCodeDetails>(barcode.Details);
    const auto level = details ? details->ErrorCorrection : QrErrorCorrection::M;
    const int32_t version = details && details->Version >= 1 && details->Version <= 40 ? details->Version : 0;
    ZintRequest request;
    request.Symbology = BARCODE_QRCODE;
    request.InputMode = gs1 ? GS1_MODE | GS1NOCHECK_MODE : UNICODE_MODE;
    request.Option1 = static_cast<int>(level) + 1;
    request.Option2 = version;
    if (!gs1 && NeedsUtf8(prepared.Data)) request.Eci = 26;
    auto modules = Zint(request, gs1 ? BracketedGs1(prepared) : prepared.Data.toUtf8());
    // A forced version that cannot hold the data is refused, never silently enlarged.
    if (version > 0 && modules.Columns() != 17 + 4 * version) throw std::invalid_argument("QR version too small");
    return Matrix(std::move(modules));
}

BarcodeSymbol MicroQr(const QString& data)
{
    // Readers take byte data as ISO 8859-1 and Micro QR has no ECI to say otherwise; UTF-8 is
    // only the last resort for text beyond Latin-1.
    const QByteArray bytes = NeedsUtf8(data) ? data.toUtf8() : data.toLatin1();
    const bool hasNul = bytes.contains('\0');
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(nullptr, QRcode_free);
    for (int version = 1; version <= 4 && !code; ++version) {
        code.reset(hasNul ? QRcode_encodeDataMQR(static_cast<int>(bytes.size()),
                                                 reinterpret_cast<const unsigned char*>(bytes.constData()), version,
                                                 QR_ECLEVEL_L)
                          : QRcode_encodeStringMQR(bytes.constData(), version, QR_ECLEVEL_L, QR_MODE_8, 1));
    }
    if (!code) throw std::invalid_argument("Micro QR cannot hold the data");
    const int n = 2 * code->version + 9;
    const int offset = (code->width - n) / 2;
    if (n > code->width || offset < 0) throw std::invalid_argument("Micro QR matrix");
    ModuleMatrix modules(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) modules.Set(y, x, (code->data[(y + offset) * code->width + x + offset] & 1) != 0);
    return Matrix(std::move(modules));
}

// Data Matrix sizes in the encoder's numbering: squares 1-24, rectangles 25-30.
struct DataMatrixSize {
    int32_t Rows, Columns;
};
constexpr std::array<DataMatrixSize, 30> DataMatrixSizes{{
    {10, 10},   {12, 12},   {14, 14},   {16, 16},   {18, 18}, {20, 20}, {22, 22}, {24, 24}, {26, 26}, {32, 32},
    {36, 36},   {40, 40},   {44, 44},   {48, 48},   {52, 52}, {64, 64}, {72, 72}, {80, 80}, {88, 88}, {96, 96},
    {104, 104}, {120, 120}, {132, 132}, {144, 144}, {8, 18},  {8, 32},  {12, 26}, {12, 36}, {16, 36}, {16, 48},
}};
constexpr int FirstRectangle = 25;

BarcodeSymbol DataMatrix(const BarcodeObject& barcode, const PreparedBarcode& prepared, bool gs1)
{
    const auto* details = DetailsAs<DataMatrixDetails>(barcode.Details);
    const bool rectangle = details && details->Shape == DataMatrixShape::Rectangle;
    ZintRequest request;
    request.Symbology = BARCODE_DATAMATRIX;
    request.InputMode = gs1 ? GS1_MODE | GS1NOCHECK_MODE : UNICODE_MODE;
    const QByteArray data = gs1 ? BracketedGs1(prepared) : prepared.Data.toUtf8();

    if (details && details->Rows > 0 && details->Columns > 0) {
        // A fixed size must exist and be of the forced shape.
        for (int i = 0; i < static_cast<int>(DataMatrixSizes.size()); ++i) {
            const auto& size = DataMatrixSizes[static_cast<size_t>(i)];
            if (size.Rows == details->Rows && size.Columns == details->Columns
                && (i + 1 >= FirstRectangle) == rectangle) {
                request.Option2 = i + 1;
                return Matrix(Zint(request, data));
            }
        }
        throw std::invalid_argument("no Data Matrix symbol of that size and shape");
    }
    if (!rectangle) {
        request.Option3 = DM_SQUARE;
        return Matrix(Zint(request, data));
    }
    for (int size = FirstRectangle; size <= static_cast<int>(DataMatrixSizes.size()); ++size) {
        request.Option2 = size;
        try {
            return Matrix(Zint(request, data));
        } catch (const std::invalid_argument&) {
            if (size == static_cast<int>(DataMatrixSizes.size())) throw;
        }
    }
    throw std::invalid_argument("Data Matrix rectangle");
}

BarcodeSymbol Pdf417(const BarcodeObject& barcode, const PreparedBarcode& prepared)
{
    const auto* details = DetailsAs<Pdf417Details>(barcode.Details);
    const Pdf417Details defaults;
    const auto& d = details ? *details : defaults;
    if (d.Columns > 30 || d.Rows > 90 || (d.Rows > 0 && d.Rows < 3))
        throw std::invalid_argument("no PDF417 symbol of those dimensions");
    ZintRequest request;
    request.Symbology = d.Truncated ? BARCODE_PDF417COMP : BARCODE_PDF417;
    request.Option1 = d.SecurityLevel >= 1 && d.SecurityLevel <= 8 ? d.SecurityLevel
                                                                   : BarcodeData::Pdf417SecurityLevel(prepared.Data);
    request.Option2 = std::max(d.Columns, 0);
    request.Option3 = std::max(d.Rows, 0);
    auto modules = Zint(request, prepared.Data.toUtf8());
    // The encoder may widen a shape that cannot hold the data; a fixed shape is refused instead.
    const int32_t overhead = d.Truncated ? 35 : 69;
    if ((d.Columns > 0 && (modules.Columns() - overhead) / 17 != d.Columns) || (d.Rows > 0 && modules.Rows() != d.Rows))
        throw std::invalid_argument("PDF417 data does not fit the fixed dimensions");
    BarcodeSymbol symbol = Matrix(std::move(modules));
    symbol.Kind = BarcodeSymbolKind::Stacked;
    symbol.RowHeight = barcode.RowHeight > 0 ? barcode.RowHeight : 3;
    return symbol;
}

BarcodeSymbol Aztec(const BarcodeObject& barcode, const PreparedBarcode& prepared)
{
    const auto* details = DetailsAs<AztecDetails>(barcode.Details);
    const int32_t percent =
        details && details->ErrorCorrection >= 1 && details->ErrorCorrection <= 99 ? details->ErrorCorrection : 0;
    ZintRequest request;
    request.Symbology = BARCODE_AZTEC;
    // libzint's levels carry 10, 23, 36 and 50 per cent; the first that covers the request,
    // and the highest beyond it.
    if (percent > 0) request.Option1 = percent <= 10 ? 1 : percent <= 23 ? 2 : percent <= 36 ? 3 : 4;
    // libzint numbers the sizes 1-4 for compact symbols and 5-36 for full-range ones; a fixed
    // size leaves the correction to whatever the layers spare.
    if (details && details->SymbolSize && AztecDetails::IsSymbolSize(*details->SymbolSize)) {
        const int32_t size = *details->SymbolSize;
        request.Option1 = -1;
        request.Option2 = size < 200 ? size - 100 : size - 200 + 4;
    }
    if (NeedsUtf8(prepared.Data)) request.Eci = 26;
    return Matrix(Zint(request, prepared.Data.toUtf8()));
}

BarcodeSymbol MaxiCode(const BarcodeObject& barcode, const PreparedBarcode& prepared)
{
    const auto* details = DetailsAs<MaxiCodeDetails>(barcode.Details);
    const int32_t mode = std::clamp(details ? details->Mode : 4, 2, 6);
    ZintRequest request;
    request.Symbology = BARCODE_MAXICODE;
    request.Option1 = mode;
    QString data = prepared.Data;
    if (mode == 2 || mode == 3) {
        // The data open with the printer's high-priority message: class of service, country and
        // postal code (nine digits in mode 2, six characters in mode 3); the library takes the
        // three in the opposite order.
        const qsizetype length = mode == 2 ? 15 : 12;
        if (data.size() < length) throw std::invalid_argument("MaxiCode high-priority message too short");
        request.Primary = (data.mid(6, length - 6) + data.mid(3, 3) + data.first(3)).toLatin1();
        data = data.mid(length);
    }
    if (NeedsUtf8(data)) request.Eci = 26;
    BarcodeSymbol symbol = Matrix(Zint(request, data.toUtf8()));
    symbol.Kind = BarcodeSymbolKind::MaxiCode;
    symbol.FixedSize = MaxiCodeShape::Size;
    return symbol;
}

BarcodeSymbol Encoded(const BarcodeObject& barcode, const PreparedBarcode& prepared)
{
    const double r = barcode.WideToNarrowRatio;
    const QString& data = prepared.Data;
    const QString& text = prepared.Text;
    switch (barcode.Symbology) {
    case Symbology::Codabar:
        return FromElements(CodabarElements(data), r, text);
    case Symbology::Code39:
    case Symbology::Code39FullAscii:
    case Symbology::Code32:
        return FromElements(Code39Elements(data), r, text);
    case Symbology::Code93:
        return FromWidths(Code93Widths(data), text);
    case Symbology::Code128:
        return Code128(barcode, prepared);
    case Symbology::Gs1_128:
    case Symbology::Sscc:
    case Symbology::Ean14:
        return Gs1_128(prepared, barcode.Symbology);
    case Symbology::Ean8:
    case Symbology::Ean13:
    case Symbology::UpcA:
    case Symbology::UpcE:
        return FromWidths(EanUpcWidths(data, barcode.Symbology), text);
    case Symbology::Itf14:
    case Symbology::Itf16:
    case Symbology::Interleaved2Of5:
        return FromElements(InterleavedElements(data), r, text);
    case Symbology::Msi:
        return FromElements(MsiElements(data), r, text);
    case Symbology::Code11:
        return FromElements(Code11Elements(data), r, text);
    case Symbology::Industrial2Of5:
        return FromElements(Industrial2Of5Elements(data), r, text);
    case Symbology::Plessey:
        return FromElements(PlesseyElements(data, false), r, text);
    case Symbology::Anker:
        return FromElements(PlesseyElements(data, true), r, text);
    case Symbology::Postnet:
        return Postnet(data);
    case Symbology::QrCode:
        return QrCode(barcode, prepared, false);
    case Symbology::Gs1QrCode:
        return QrCode(barcode, prepared, true);
    case Symbology::MicroQr:
        return MicroQr(data);
    case Symbology::DataMatrix:
        return DataMatrix(barcode, prepared, false);
    case Symbology::Gs1DataMatrix:
        return DataMatrix(barcode, prepared, true);
    case Symbology::Pdf417:
        return Pdf417(barcode, prepared);
    case Symbology::Aztec:
        return Aztec(barcode, prepared);
    case Symbology::UspsIntelligentMail:
    case Symbology::Gs1DataBarOmnidirectional:
    case Symbology::Gs1DataBarTruncated:
    case Symbology::Gs1DataBarStacked:
    case Symbology::Gs1DataBarStackedOmnidirectional:
    case Symbology::Gs1DataBarLimited:
    case Symbology::Gs1DataBarExpanded:
    case Symbology::Gs1DataBarExpandedStacked:
    case Symbology::MicroPdf417:
        return Approximate(barcode, prepared);
    case Symbology::MaxiCode:
        return MaxiCode(barcode, prepared);
    }
    throw std::invalid_argument("unknown symbology");
}

BarcodeSymbol Invalid(Symbology symbology, const PreparedBarcode& prepared)
{
    BarcodeSymbol symbol;
    if (IsDefined(symbology) && SymbologyInfo::Get(symbology).IsTwoDimensional()) {
        symbol = Matrix(ModuleMatrix(21, 21));
    } else {
        symbol.Kind = BarcodeSymbolKind::Linear;
        symbol.Width = 70;
    }
    symbol.Invalid = prepared;
    return symbol;
}

}  // namespace

BarcodeSymbol BarcodeEncoder::Encode(const BarcodeObject& barcode, const QString& data)
{
    const auto prepared = BarcodeData::Prepare(barcode, data);
    if (!prepared.IsValid()) return Invalid(barcode.Symbology, prepared);
    try {
        return Encoded(barcode, prepared);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        auto refused = prepared;
        refused.Problem = BarcodeDataProblem::InvalidLength;
        refused.Argument.reset();
        return Invalid(barcode.Symbology, refused);
    }
}

std::vector<int32_t> BarcodeEncoder::Code128Values(const BarcodeObject& barcode, const QString& data)
{
    const Symbology s = barcode.Symbology;
    const bool gs1 = s == Symbology::Gs1_128 || s == Symbology::Sscc || s == Symbology::Ean14;
    if (s != Symbology::Code128 && !gs1) return {};
    const PreparedBarcode prepared = BarcodeData::Prepare(barcode, data);
    if (!prepared.IsValid()) return {};
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    try {
        if (gs1) return EncoderParts::Code128Values(Gs1_128Data(prepared, s), Code128Subset::Auto, true);
        return EncoderParts::Code128Values(prepared.Data, details ? details->Subset : Code128Subset::Auto);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

size_t BarcodeEncoder::Code128Count(const BarcodeObject& barcode, const QString& data)
{
    // Preparing takes Code 128 data as it is given unless a character is beyond Latin-1, and only
    // a forced set refuses more.
    const auto* details = DetailsAs<Code128Details>(barcode.Details);
    if (barcode.Symbology == Symbology::Code128 && (!details || details->Subset == Code128Subset::Auto)) {
        if (data.isEmpty() || std::any_of(data.begin(), data.end(), [](QChar c) { return c.unicode() > 0xFF; }))
            return 0;
        try {
            return EncoderParts::Code128AutoCount(data);
        } catch (const std::invalid_argument&) {
            return 0;
        }
    }
    return Code128Values(barcode, data).size();
}

int32_t BarcodeEncoder::StableHash(QStringView text)
{
    uint32_t h = 2166136261u;
    for (QChar c : text) h = (h ^ c.unicode()) * 16777619u;
    return static_cast<int32_t>(h & 2147483647u);
}

int32_t BarcodeEncoder::Code11CheckValue(const std::vector<int32_t>& values, int32_t maxWeight)
{
    return static_cast<int32_t>(WeightedFromRight(values, maxWeight) % 11);
}

Pdf417ShapeResult BarcodeEncoder::Pdf417Shape(const BarcodeObject& barcode, const QString& data)
{
    try {
        const BarcodeSymbol symbol = Encode(barcode, data);
        if (!symbol.Modules) return {};
        const auto* details = DetailsAs<Pdf417Details>(barcode.Details);
        const int32_t overhead = details && details->Truncated ? 35 : 69;
        const int32_t columns = (symbol.Modules->Columns() - overhead) / 17;
        const int32_t rows = symbol.Modules->Rows();
        if (columns < 1 || columns > 30 || rows < 3 || rows > 90) return {};
        return {true, columns, rows};
    } catch (const std::exception&) {
        return {};
    }
}

Pdf417ShapeResult BarcodeEncoder::Pdf417TwiceAsManyRows(const Pdf417Details& details, const QString& data)
{
    Pdf417ShapeResult best;
    int32_t bestDistance = INT32_MAX;
    BarcodeObject barcode;
    barcode.Symbology = Symbology::Pdf417;
    for (int32_t columns = 1; columns <= 30; ++columns) {
        auto fixed = std::make_unique<Pdf417Details>(details);
        fixed->Columns = columns;
        fixed->Rows = 0;
        barcode.Details = std::move(fixed);
        const Pdf417ShapeResult shape = Pdf417Shape(barcode, data);
        if (!shape.Found || shape.Columns != columns) continue;
        const int32_t distance = std::abs(shape.Rows - 2 * shape.Columns);
        if (distance < bestDistance) {
            best = shape;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace TarelBarcode::Core
