#pragma once

#include "core/model/ClonePtr.h"
#include "core/model/EnumNames.h"
#include "core/model/ValueSource.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace TarelBarcode::Core {

TAREL_ENUM(Symbology, Anker, Codabar, Code11, Code39, Code39FullAscii, Code32, Code93, Code128, Gs1_128, Sscc, Ean8,
           Ean13, Ean14, UpcA, UpcE, Itf14, Itf16, Interleaved2Of5, Industrial2Of5, Msi, Plessey, Postnet,
           UspsIntelligentMail, Gs1DataBarOmnidirectional, Gs1DataBarTruncated, Gs1DataBarStacked,
           Gs1DataBarStackedOmnidirectional, Gs1DataBarLimited, Gs1DataBarExpanded, Gs1DataBarExpandedStacked, QrCode,
           MicroQr, Gs1QrCode, DataMatrix, Gs1DataMatrix, Pdf417, MicroPdf417, Aztec, MaxiCode)

TAREL_ENUM(CheckDigitMode, Generate, Verify)
TAREL_ENUM(HumanReadablePosition, None, Above, Below)
TAREL_ENUM(BearerBarMode, None, Fixed, Variable)
TAREL_ENUM(Code128Subset, Auto, A, B, C)
TAREL_ENUM(QrErrorCorrection, L, M, Q, H)
TAREL_ENUM(DataMatrixShape, Square, Rectangle)

struct CheckDigitOptions {
    bool Include = true;
    CheckDigitMode Mode = CheckDigitMode::Generate;
    bool ShowInHumanReadable = true;
    bool operator==(const CheckDigitOptions&) const = default;
};

struct HumanReadableOptions {
    HumanReadablePosition Position = HumanReadablePosition::Below;
    std::optional<FontRef> CustomFont{};  // none: the automatic font
    bool AutoScale = true;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const HumanReadableOptions&) const = default;
};

struct BearerBarOptions {
    BearerBarMode Mode = BearerBarMode::None;
    int32_t Thickness = 0;
    int32_t Multiplier = 1;
    bool ShowVerticalBars = false;
    bool operator==(const BearerBarOptions&) const = default;
};

TAREL_ENUM(BarcodeDetailsKind, Code128, QrCode, DataMatrix, Pdf417, MicroPdf417, Aztec, MaxiCode, DataBar)

// Per-symbology details; a consumer reads them only when they are the kind it expects.
class BarcodeDetails {
public:
    virtual ~BarcodeDetails() = default;
    BarcodeDetailsKind Kind() const { return kind_; }

protected:
    explicit BarcodeDetails(BarcodeDetailsKind kind) : kind_(kind) {}
    BarcodeDetails(const BarcodeDetails&) = default;
    BarcodeDetails& operator=(const BarcodeDetails&) = default;

private:
    BarcodeDetailsKind kind_;
};

class Code128Details : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::Code128;
    Code128Details() : BarcodeDetails(StaticKind) {}
    Code128Subset Subset = Code128Subset::Auto;
};

class QrCodeDetails : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::QrCode;
    QrCodeDetails() : BarcodeDetails(StaticKind) {}
    int32_t Model = 2;
    QrErrorCorrection ErrorCorrection = QrErrorCorrection::M;
    int32_t Version = 0;  // 0 automatic, 1-40 forced
};

class DataMatrixDetails : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::DataMatrix;
    DataMatrixDetails() : BarcodeDetails(StaticKind) {}
    DataMatrixShape Shape = DataMatrixShape::Square;
    int32_t Rows = 0;
    int32_t Columns = 0;
};

class Pdf417Details : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::Pdf417;
    Pdf417Details() : BarcodeDetails(StaticKind) {}
    int32_t SecurityLevel = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    bool Truncated = false;
};

class MicroPdf417Details : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::MicroPdf417;
    MicroPdf417Details() : BarcodeDetails(StaticKind) {}
    int32_t Mode = 0;
};

class AztecDetails : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::Aztec;
    AztecDetails() : BarcodeDetails(StaticKind) {}
    int32_t ErrorCorrection = 0;
    // A fixed symbol: 101-104 compact with 1-4 layers, 201-232 full range with 1-32 layers;
    // none sizes the symbol to its data. Fixed, it overrides the error correction.
    std::optional<int32_t> SymbolSize;
    static bool IsSymbolSize(int32_t size) { return (size >= 101 && size <= 104) || (size >= 201 && size <= 232); }
};

class MaxiCodeDetails : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::MaxiCode;
    MaxiCodeDetails() : BarcodeDetails(StaticKind) {}
    int32_t Mode = 4;
};

class DataBarDetails : public BarcodeDetails {
public:
    static constexpr BarcodeDetailsKind StaticKind = BarcodeDetailsKind::DataBar;
    DataBarDetails() : BarcodeDetails(StaticKind) {}
    int32_t SegmentsPerRow = 4;
};

std::unique_ptr<BarcodeDetails> CloneOf(const BarcodeDetails& details);

// The details as T when they are of that kind, else null (all defaults).
template <class T>
const T* DetailsAs(const ClonePtr<BarcodeDetails>& details)
{
    return details && details->Kind() == T::StaticKind ? static_cast<const T*>(details.get()) : nullptr;
}

}  // namespace TarelBarcode::Core
