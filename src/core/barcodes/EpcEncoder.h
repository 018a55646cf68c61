#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

struct EpcResult {
    QString Hex;  // upper-case hexadecimal, "" on failure
    QString Uri;  // EPC tag URI, "" on failure
    std::optional<QString> Problem;  // text key of the failure

    bool IsValid() const { return !Problem.has_value(); }
    bool operator==(const EpcResult&) const = default;
};

// GS1 identifiers as 96-bit EPCs, and the plain text and hexadecimal forms of tag memory.
class EpcEncoder {
public:
    // The GTIN may have 7, 8, 11, 12, 13 or 14 digits; the serial is a decimal number below 2^38.
    static EpcResult Sgtin96(const QString& gtin, int32_t companyPrefixLength, int32_t filter, const QString& serial);
    // The SSCC has 17 or 18 digits, "(00)" allowed.
    static EpcResult Sscc96(const QString& sscc, int32_t companyPrefixLength, int32_t filter);

    // Two upper-case hex digits per character; none when a character is outside 32-126.
    static std::optional<QString> AsciiToHex(const QString& text);
    // Spaces removed and upper-cased; none for an odd length or a character that is not a hex digit.
    static std::optional<QString> NormalizeHex(const QString& text);
};

}  // namespace TarelBarcode::Core
