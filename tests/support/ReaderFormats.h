#pragma once

#include "core/model/BarcodeOptions.h"

#include <ZXing/BarcodeFormat.h>

#include <optional>

namespace TarelBarcode::TestSupport {

// The reader's format for a symbology, none where the reader has no decoder for it.
inline std::optional<ZXing::BarcodeFormat> ReaderFormat(Core::Symbology symbology)
{
    using F = ZXing::BarcodeFormat;
    switch (symbology) {
    case Core::Symbology::Codabar:
        return F::Codabar;
    case Core::Symbology::Code39:
    case Core::Symbology::Code39FullAscii:
    case Core::Symbology::Code32:
        return F::Code39;
    case Core::Symbology::Code93:
        return F::Code93;
    case Core::Symbology::Code128:
    case Core::Symbology::Gs1_128:
    case Core::Symbology::Sscc:
    case Core::Symbology::Ean14:
        return F::Code128;
    case Core::Symbology::Ean8:
        return F::EAN8;
    case Core::Symbology::Ean13:
        return F::EAN13;
    case Core::Symbology::UpcA:
        return F::UPCA;
    case Core::Symbology::UpcE:
        return F::UPCE;
    case Core::Symbology::Itf14:
    case Core::Symbology::Itf16:
    case Core::Symbology::Interleaved2Of5:
        return F::ITF;
    case Core::Symbology::QrCode:
    case Core::Symbology::Gs1QrCode:
        return F::QRCode;
    case Core::Symbology::MicroQr:
        return F::MicroQRCode;
    case Core::Symbology::DataMatrix:
    case Core::Symbology::Gs1DataMatrix:
        return F::DataMatrix;
    case Core::Symbology::Pdf417:
        return F::PDF417;
    case Core::Symbology::Aztec:
        return F::Aztec;
    case Core::Symbology::Anker:
    case Core::Symbology::Code11:
    case Core::Symbology::Industrial2Of5:
    case Core::Symbology::Msi:
    case Core::Symbology::Plessey:
    case Core::Symbology::Postnet:
    case Core::Symbology::UspsIntelligentMail:
    case Core::Symbology::Gs1DataBarOmnidirectional:
    case Core::Symbology::Gs1DataBarTruncated:
    case Core::Symbology::Gs1DataBarStacked:
    case Core::Symbology::Gs1DataBarStackedOmnidirectional:
    case Core::Symbology::Gs1DataBarLimited:
    case Core::Symbology::Gs1DataBarExpanded:
    case Core::Symbology::Gs1DataBarExpandedStacked:
    case Core::Symbology::MicroPdf417:
    case Core::Symbology::MaxiCode:
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace TarelBarcode::TestSupport
