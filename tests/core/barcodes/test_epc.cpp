/*
 * Runs EpcEncoder through tables of inputs and compares the tag hex, the tag URI or the problem
 * key it returns with literal expected text. The tables cover SGTIN-96 and SSCC-96 encoding, input
 * that must be refused, and the two helpers that turn ASCII into hex and tidy hex text. Rows carry
 * a name that is streamed into the failure message, which tells a maintainer which input broke.
 * Because the expected tags are literals and not computed, a change in bit layout or digit order
 * shows up as a mismatch.
 */
#include "core/barcodes/EpcEncoder.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {
// GoogleTest compares the std::string by content with the const char* in the tables and prints it
// readably on failure.
std::string S(const QString& text)
{
    return text.toStdString();
}
}  // namespace

// With prefix length 7, "07501234567893" splits into indicator 0, prefix 7501234, item 56789 and
// check digit 3. The indicator moves in front of the item, giving 056789, and the check digit is
// dropped. Shorter input is completed first: 75012345678 gets check digit 8 and leading zeros to
// become 00750123456788, so its prefix is 0750123.
TEST(EpcEncoder, Sgtin96)
{
    struct Case {
        const char* name;
        QString gtin;
        int32_t prefixLength;
        int32_t filter;
        QString serial;
        const char* hex;
        const char* uri;
    };
    // Shared by the rows that spell the same GTIN in different ways and so must encode alike. The
    // second byte, hex 35, is binary 00110101: filter 1 (001), partition 5 (101, which is 12 minus
    // the prefix length 7), then the first two bits of the prefix.
    const char* defaultHex = "3035C9D6C837754000000001";
    const char* defaultUri = "urn:epc:tag:sgtin-96:1.7501234.056789.1";
    // The filter is clamped to 0 to 7, so 9 encodes as 7 and -1 as 0 instead of being refused.
    // Serial 274877906943 is 2^38 - 1 and fills the 38-bit serial field at the end of the tag.
    // With prefix length 12 nothing but the indicator is left for the item.
    const Case cases[] = {
        {"default field", "07501234567893", 7, 1, "1", defaultHex, defaultUri},
        {"12 digits without check become an EAN-13", "750123456789", 7, 1, "1", defaultHex, defaultUri},
        {"13 digits with valid check", "7501234567893", 7, 1, "1", defaultHex, defaultUri},
        {"11 digits get their check and pad to 14", "75012345678", 7, 1, "1", "30342DC8AC2C9B8000000001",
         "urn:epc:tag:sgtin-96:1.0750123.045678.1"},
        {"white space trimmed", "  07501234567893\t", 7, 1, " 1 ", defaultHex, defaultUri},
        {"filter above 7 clamps", "07501234567893", 7, 9, "1", "30F5C9D6C837754000000001",
         "urn:epc:tag:sgtin-96:7.7501234.056789.1"},
        {"filter below 0 clamps", "07501234567893", 7, -1, "1", "3015C9D6C837754000000001",
         "urn:epc:tag:sgtin-96:0.7501234.056789.1"},
        {"prefix length 12, largest serial", "12345678901231", 12, 3, "274877906943", "3060DA7557D32C7FFFFFFFFF",
         "urn:epc:tag:sgtin-96:3.234567890123.1.274877906943"},
        {"prefix length 6, serial 0", "12345678901231", 6, 2, "0", "3058E511C735D2C000000000",
         "urn:epc:tag:sgtin-96:2.234567.1890123.0"},
        {"EAN-8 from 7 digits", "1234567", 6, 1, "5", "3038000040E511C000000005",
         "urn:epc:tag:sgtin-96:1.000001.0234567.5"},
        // One row per remaining partition, the same GTIN cut at each prefix length.
        {"prefix length 8", "10614141812346", 8, 3, "6789", "30702EDAF50AF88000001A85",
         "urn:epc:tag:sgtin-96:3.06141418.11234.6789"},
        {"prefix length 9", "10614141812346", 9, 3, "6789", "306C3A91B251348000001A85",
         "urn:epc:tag:sgtin-96:3.061414181.1234.6789"},
        {"prefix length 10", "10614141812346", 10, 3, "6789", "3068249B0F74218000001A85",
         "urn:epc:tag:sgtin-96:3.0614141812.134.6789"},
        {"prefix length 11", "10614141812346", 11, 3, "6789", "30642DC1D351638000001A85",
         "urn:epc:tag:sgtin-96:3.06141418123.14.6789"},
        {"the tag data standard's own example", "80614141123458", 7, 3, "6789", "3074257BF7194E4000001A85",
         "urn:epc:tag:sgtin-96:3.0614141.812345.6789"},
    };
    for (const auto& c : cases) {
        const auto r = EpcEncoder::Sgtin96(c.gtin, c.prefixLength, c.filter, c.serial);
        // The assertion leaves the test at the first refused row, so rows after it do not run; the
        // EXPECT checks below let the loop go on.
        ASSERT_TRUE(r.IsValid()) << c.name << ": " << S(r.Problem.value_or("-"));
        EXPECT_EQ(S(r.Hex), c.hex) << c.name;
        EXPECT_EQ(S(r.Uri), c.uri) << c.name;
    }
}

// With prefix length 7, 106141411234567897 splits into extension digit 1, prefix 0614141, serial
// 123456789 and check digit 7. The extension digit goes ahead of the serial, giving 1123456789.
// Prefix and serial reference together always hold 17 digits, so prefix length 12 leaves 16789.
TEST(EpcEncoder, Sscc96)
{
    struct Case {
        const char* name;
        QString sscc;
        int32_t prefixLength;
        int32_t filter;
        const char* hex;
        const char* uri;
    };
    // The first two rows must give the same tag, since the (00) is stripped and a missing check
    // digit does not matter to the output. The six zeros that end the hex are the 24 bits left
    // over after 72 bits of header and data.
    const Case cases[] = {
        {"18 digits with AI", "(00)106141411234567897", 7, 0, "3114257BF442F69715000000",
         "urn:epc:tag:sscc-96:0.0614141.1123456789"},
        {"17 digits without check", "10614141123456789", 7, 0, "3114257BF442F69715000000",
         "urn:epc:tag:sscc-96:0.0614141.1123456789"},
        {"prefix length 12", " 106141411234567897 ", 12, 1, "3120393243F1644195000000",
         "urn:epc:tag:sscc-96:1.061414112345.16789"},
        {"prefix length 6, filter clamps", "106141411234567897", 6, 10, "31F83BF98297027B15000000",
         "urn:epc:tag:sscc-96:7.061414.11123456789"},
        {"prefix length 8", "106141411234567897", 8, 0, "31102EDAF1875BCD15000000",
         "urn:epc:tag:sscc-96:0.06141411.123456789"},
        {"prefix length 9", "106141411234567897", 9, 0, "310C3A91AE00CD5595000000",
         "urn:epc:tag:sscc-96:0.061414112.13456789"},
        {"prefix length 10", "106141411234567897", 10, 0, "3108249B0CC3163A95000000",
         "urn:epc:tag:sscc-96:0.0614141123.1456789"},
        {"prefix length 11", "106141411234567897", 11, 0, "31042DC1CFF4426475000000",
         "urn:epc:tag:sscc-96:0.06141411234.156789"},
    };
    for (const auto& c : cases) {
        const auto r = EpcEncoder::Sscc96(c.sscc, c.prefixLength, c.filter);
        ASSERT_TRUE(r.IsValid()) << c.name << ": " << S(r.Problem.value_or("-"));
        EXPECT_EQ(S(r.Hex), c.hex) << c.name;
        EXPECT_EQ(S(r.Uri), c.uri) << c.name;
    }
}

TEST(EpcEncoder, FailuresGiveTheirKeyAndNoOutput)
{
    struct Case {
        const char* name;
        // Filled while the table is being built, so all encoder calls have finished before the
        // first check runs.
        EpcResult result;
        const char* key;
    };
    // The seven Arabic-Indic digits have a length that is accepted for ASCII digits, so they are
    // refused for their characters alone. Serial 274877906944 is 2^38, the first value too large
    // for the field; the 23-digit serial does not even fit in 64 bits and must end in the same
    // key. A serial of one space is empty once trimmed.
    const Case cases[] = {
        {"10-digit GTIN", EpcEncoder::Sgtin96("1234567890", 7, 1, "1"), "EpcGtinDigits"},
        {"empty GTIN", EpcEncoder::Sgtin96(QString(), 7, 1, "1"), "EpcGtinDigits"},
        {"letter in GTIN", EpcEncoder::Sgtin96("0750123456789A", 7, 1, "1"), "EpcGtinDigits"},
        {"non-ASCII digits in GTIN", EpcEncoder::Sgtin96("\u0660\u0667\u0665\u0660\u0661\u0662\u0663", 7, 1, "1"),
         "EpcGtinDigits"},
        {"14 digits with wrong check", EpcEncoder::Sgtin96("07501234567890", 7, 1, "1"), "EpcGtinCheck"},
        {"8 digits with wrong check", EpcEncoder::Sgtin96("12345678", 7, 1, "1"), "EpcGtinCheck"},
        {"prefix length 5", EpcEncoder::Sgtin96("07501234567893", 5, 1, "1"), "EpcCompanyPrefix"},
        {"prefix length 13", EpcEncoder::Sgtin96("07501234567893", 13, 1, "1"), "EpcCompanyPrefix"},
        {"serial with leading zero", EpcEncoder::Sgtin96("07501234567893", 7, 1, "01"), "EpcSerial"},
        {"serial 2^38", EpcEncoder::Sgtin96("07501234567893", 7, 1, "274877906944"), "EpcSerial"},
        {"serial far too long", EpcEncoder::Sgtin96("07501234567893", 7, 1, "99999999999999999999999"), "EpcSerial"},
        {"serial empty", EpcEncoder::Sgtin96("07501234567893", 7, 1, " "), "EpcSerial"},
        {"serial negative", EpcEncoder::Sgtin96("07501234567893", 7, 1, "-1"), "EpcSerial"},
        {"SSCC wrong check", EpcEncoder::Sscc96("(00)106141411234567890", 7, 0), "EpcSsccCheck"},
        {"SSCC 16 digits", EpcEncoder::Sscc96("1061414112345678", 7, 0), "EpcSsccDigits"},
        {"SSCC only the AI", EpcEncoder::Sscc96("(00)", 7, 0), "EpcSsccDigits"},
        {"SSCC letter", EpcEncoder::Sscc96("1061414112345678A", 7, 0), "EpcSsccDigits"},
        {"SSCC prefix length 5", EpcEncoder::Sscc96("106141411234567897", 5, 0), "EpcCompanyPrefix"},
        {"SSCC prefix length 13", EpcEncoder::Sscc96("106141411234567897", 13, 0), "EpcCompanyPrefix"},
    };
    for (const auto& c : cases) {
        // An input accepted by mistake has no key, so "-" takes its place and the comparison
        // fails.
        EXPECT_EQ(S(c.result.Problem.value_or("-")), c.key) << c.name;
        EXPECT_TRUE(c.result.Hex.isEmpty() && c.result.Uri.isEmpty()) << c.name;
    }
}

TEST(EpcEncoder, AsciiAndHexText)
{
    struct Case {
        const char* name;
        // The optional keeps an empty result apart from a refusal: "" converts to "", while "ABC"
        // gives no value because its last digit is only half a byte.
        std::optional<QString> actual;
        std::optional<QString> expected;
    };
    // Accepted ASCII runs from space (20) to tilde (7E), so a tab and an accented letter are
    // refused. Fullwidth digits count as digits in Unicode, which makes their row fail if the hex
    // check ever stops being limited to ASCII.
    const Case cases[] = {
        {"ASCII letters", EpcEncoder::AsciiToHex("AB"), "4142"},
        {"ASCII printable ends", EpcEncoder::AsciiToHex(" ~"), "207E"},
        {"ASCII empty", EpcEncoder::AsciiToHex(""), ""},
        {"ASCII accented", EpcEncoder::AsciiToHex("A\u00e9"), std::nullopt},
        {"ASCII control", EpcEncoder::AsciiToHex("A\tB"), std::nullopt},
        {"hex spaces and case", EpcEncoder::NormalizeHex("0a 1b"), "0A1B"},
        {"hex empty", EpcEncoder::NormalizeHex(""), ""},
        {"hex odd", EpcEncoder::NormalizeHex("ABC"), std::nullopt},
        {"hex letter G", EpcEncoder::NormalizeHex("0G"), std::nullopt},
        {"hex fullwidth digits", EpcEncoder::NormalizeHex("\uff10\uff11"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}
