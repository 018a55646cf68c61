#include "core/barcodes/EpcEncoder.h"

#include "core/barcodes/BarcodeData.h"

#include <stdexcept>

namespace TarelBarcode::Core {

namespace {

const QString GtinDigits = QStringLiteral("EpcGtinDigits");
const QString GtinCheck = QStringLiteral("EpcGtinCheck");
const QString CompanyPrefix = QStringLiteral("EpcCompanyPrefix");
const QString Serial = QStringLiteral("EpcSerial");
const QString SsccDigits = QStringLiteral("EpcSsccDigits");
const QString SsccCheck = QStringLiteral("EpcSsccCheck");

constexpr uint64_t MaxSerial = (uint64_t{1} << 38) - 1;

// Field widths by partition (12 - prefix length) of the EPC tag data standard.
struct PartitionWidths {
    int32_t prefixBits;
    int32_t referenceBits;
};
constexpr PartitionWidths SgtinPartitions[] = {{40, 4}, {37, 7}, {34, 10}, {30, 14}, {27, 17}, {24, 20}, {20, 24}};
constexpr PartitionWidths SsccPartitions[] = {{40, 18}, {37, 21}, {34, 24}, {30, 28}, {27, 31}, {24, 34}, {20, 38}};

EpcResult Fail(const QString& key)
{
    return EpcResult{QString(), QString(), key};
}

// An MSB-first bit accumulator; 128 bits hold every 96-bit EPC.
class BitWriter {
public:
    void Write(uint64_t value, int32_t bits)
    {
        if (bits < 0 || bits > 64 || (bits < 64 && value >= (uint64_t{1} << bits)))
            throw std::out_of_range("the value does not fit the bits of its field");
        if (count_ + bits > 128) throw std::out_of_range("the value does not fit the bits of its field");
        accumulator_ = (accumulator_ << bits) | value;
        count_ += bits;
    }

    QString ToHex() const
    {
        const int32_t digits = count_ / 4;
        QString hex(digits, QLatin1Char('0'));
        unsigned __int128 rest = accumulator_;
        for (int32_t i = digits - 1; i >= 0 && rest != 0; --i) {
            hex[i] = QLatin1Char("0123456789ABCDEF"[static_cast<int>(rest & 0xF)]);
            rest >>= 4;
        }
        return hex;
    }

private:
    unsigned __int128 accumulator_ = 0;
    int32_t count_ = 0;
};

bool AllAsciiDigits(const QString& text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool EndsWithValidCheck(const QString& digits)
{
    const int32_t expected = BarcodeData::Gs1CheckDigit(QStringView(digits).left(digits.size() - 1));
    return digits.back().unicode() - u'0' == expected;
}

QString WithCheck(const QString& digits)
{
    return digits + QChar(u'0' + BarcodeData::Gs1CheckDigit(digits));
}

int32_t ClampFilter(int32_t filter)
{
    return filter < 0 ? 0 : filter > 7 ? 7 : filter;
}

bool PrefixLengthFits(int32_t length)
{
    return length >= 6 && length <= 12;
}

uint64_t Number(QStringView digits)
{
    return digits.isEmpty() ? 0 : digits.toULongLong();
}

}  // namespace

EpcResult EpcEncoder::Sgtin96(const QString& gtin, int32_t companyPrefixLength, int32_t filter, const QString& serial)
{
    QString digits = gtin.trimmed();
    if (digits.isEmpty() || !AllAsciiDigits(digits)) return Fail(GtinDigits);
    switch (digits.size()) {
    case 7:
    case 11:
        digits = WithCheck(digits);
        break;
    case 8:
    case 14:
        if (!EndsWithValidCheck(digits)) return Fail(GtinCheck);
        break;
    case 12:
    case 13:
        // Without a valid final check digit the number is taken as lacking one.
        if (!EndsWithValidCheck(digits)) digits = WithCheck(digits);
        break;
    default:
        return Fail(GtinDigits);
    }
    digits = digits.rightJustified(14, QLatin1Char('0'));

    if (!PrefixLengthFits(companyPrefixLength)) return Fail(CompanyPrefix);

    const QString serialText = serial.trimmed();
    if (serialText.isEmpty() || !AllAsciiDigits(serialText) || (serialText.size() > 1 && serialText[0] == u'0')
        || serialText.size() > 12)
        return Fail(Serial);
    const uint64_t serialNumber = serialText.toULongLong();
    if (serialNumber > MaxSerial) return Fail(Serial);

    const int32_t length = companyPrefixLength;
    const QString prefix = digits.mid(1, length);
    const QString reference = digits.left(1) + digits.mid(length + 1, 13 - (length + 1));
    const int32_t partition = 12 - length;
    const auto widths = SgtinPartitions[partition];
    const int32_t clamped = ClampFilter(filter);

    BitWriter bits;
    bits.Write(0x30, 8);
    bits.Write(static_cast<uint64_t>(clamped), 3);
    bits.Write(static_cast<uint64_t>(partition), 3);
    bits.Write(Number(prefix), widths.prefixBits);
    bits.Write(Number(reference), widths.referenceBits);
    bits.Write(serialNumber, 38);

    const QString uri = QStringLiteral("urn:epc:tag:sgtin-96:%1.%2.%3.%4")
                            .arg(clamped)
                            .arg(prefix, reference, QString::number(serialNumber));
    return EpcResult{bits.ToHex(), uri, std::nullopt};
}

EpcResult EpcEncoder::Sscc96(const QString& sscc, int32_t companyPrefixLength, int32_t filter)
{
    QString digits = QString(sscc).remove(QStringLiteral("(00)")).trimmed();
    if (digits.isEmpty() || !AllAsciiDigits(digits)) return Fail(SsccDigits);
    if (digits.size() == 18) {
        if (!EndsWithValidCheck(digits)) return Fail(SsccCheck);
        digits.chop(1);
    } else if (digits.size() != 17) {
        return Fail(SsccDigits);
    }

    if (!PrefixLengthFits(companyPrefixLength)) return Fail(CompanyPrefix);

    const int32_t length = companyPrefixLength;
    const QString prefix = digits.mid(1, length);
    const QString reference = digits.left(1) + digits.mid(length + 1);
    const int32_t partition = 12 - length;
    const auto widths = SsccPartitions[partition];
    const int32_t clamped = ClampFilter(filter);

    BitWriter bits;
    bits.Write(0x31, 8);
    bits.Write(static_cast<uint64_t>(clamped), 3);
    bits.Write(static_cast<uint64_t>(partition), 3);
    bits.Write(Number(prefix), widths.prefixBits);
    bits.Write(Number(reference), widths.referenceBits);
    bits.Write(0, 24);

    const QString uri = QStringLiteral("urn:epc:tag:sscc-96:%1.%2.%3").arg(clamped).arg(prefix, reference);
    return EpcResult{bits.ToHex(), uri, std::nullopt};
}

std::optional<QString> EpcEncoder::AsciiToHex(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 32 || code > 126) return std::nullopt;
        hex += QLatin1Char("0123456789ABCDEF"[code >> 4]);
        hex += QLatin1Char("0123456789ABCDEF"[code & 0xF]);
    }
    return hex;
}

std::optional<QString> EpcEncoder::NormalizeHex(const QString& text)
{
    QString hex;
    hex.reserve(text.size());
    for (QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u' ') continue;
        if ((code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'F'))
            hex += c;
        else if (code >= u'a' && code <= u'f')
            hex += QChar(code - u'a' + u'A');
        else
            return std::nullopt;
    }
    if (hex.size() % 2 != 0) return std::nullopt;
    return hex;
}

}  // namespace TarelBarcode::Core
