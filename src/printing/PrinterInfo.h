#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Printing {

// A network printer's identity as a query found it.
struct PrinterInfo {
    bool HasRfid = false;
    std::optional<QString> RfidReaderVersion;
    std::optional<int32_t> Dpi;
    std::optional<int32_t> PrintWidth;  // micrometres

    bool operator==(const PrinterInfo&) const = default;
};

}  // namespace TarelBarcode::Printing
