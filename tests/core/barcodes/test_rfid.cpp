/*
 * Checks how an RfidTag is turned into an RfidPlan: hex for EPC and user memory, two passwords and
 * a list of problem keys. The table-driven tests fill a tag from a row, leave other fields at
 * their defaults, build the plan through BuildWithFixed and compare it as plain strings. Resolver
 * stands between tag and builder: it hands over the text of a value source and logs the request,
 * which lets one test check the order of requests. Memory content that can't be encoded leaves its
 * plan field without a value and adds a key to Problems.
 */
#include "core/barcodes/RfidData.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace TarelBarcode::Core;

namespace {

std::string S(const std::optional<QString>& text)
{
    return text ? text->toStdString() : "<none>";
}

// Keeps the order and the duplicates of Problems, so the comparisons below also fix the order in
// which keys are reported.
std::vector<std::string> Keys(const RfidPlan& plan)
{
    std::vector<std::string> keys;
    for (const auto& k : plan.Problems) keys.push_back(k.toStdString());
    return keys;
}

// Fixed sources give their text; variables come from a table, and every call is recorded.
struct Resolver {
    std::map<QString, QString> variables;
    std::vector<QString> calls;

    // The returned function captures this: the Resolver must outlive it and stay where it is,
    // because variables and calls are reached through that pointer.
    RfidResolve Function()
    {
        return [this](const ValueSource& source) {
            if (source.Kind == ValueSourceKind::Variable) {
                // The name is read without a check, so a Variable source must carry one.
                calls.push_back(*source.VariableName);
                // For a name the table lacks, operator[] adds an entry and gives empty text.
                return variables[*source.VariableName];
            }
            calls.push_back(source.FixedValue.value_or(QString()));
            return source.FixedValue.value_or(QString());
        };
    }
};

// The Resolver lives just for this call and its log is dropped, which suits tags whose sources are
// fixed.
RfidPlan BuildWithFixed(const RfidTag& tag)
{
    Resolver r;
    return RfidData::Build(tag, r.Function());
}

std::string Zeros(size_t n)
{
    return std::string(n, '0');
}

}  // namespace

// The expected hex is filled with zeros on the right to the tag's EPC size: 96 bits are 24 hex
// digits, 128 bits 32 and 240 bits 60. Thus the 24-digit SGTIN gains 8 zeros on a 128-bit tag, and
// 13 ASCII characters, 26 digits, gain 34 zeros at 240 bits but are refused at 96.
TEST(RfidData, EpcMemory)
{
    struct Case {
        const char* name;
        RfidTagType type;
        RfidDataFormat format;
        EpcScheme scheme;
        QString source;
        std::optional<QString> hex;
        // For the EPC format this is the tag URI; for ASCII and hex input the rows expect the
        // padded hex again.
        std::optional<QString> uri;
        std::vector<std::string> problems;
    };
    // The check digit, the last 3 of 07501234567893, is not in the URI, and the leading 0 moves in
    // front of the item reference: 7501234.056789. The final .1 is the serial, which the rows
    // don't set, so it comes from the defaults of a fresh RfidTag.
    const QString sgtin = "3035C9D6C837754000000001";
    const QString sgtinUri = "urn:epc:tag:sgtin-96:1.7501234.056789.1";
    const auto E = RfidDataFormat::Epc;
    const auto A = RfidDataFormat::Ascii;
    const auto H = RfidDataFormat::Hex;
    const auto G = EpcScheme::Sgtin96;
    const auto T96 = RfidTagType::Gen2Epc96;
    // Hex input loses its spaces and is upper-cased, so "ab cd" becomes ABCD plus 20 zeros, while
    // 26 digits exceed the 24 that fit. ASCII takes two digits a character, so 12 characters fill
    // 96 bits exactly and need no padding.
    const Case cases[] = {
        {"default SGTIN on a 96-bit tag", T96, E, G, "07501234567893", sgtin, sgtinUri, {}},
        {"default SGTIN on a 128-bit tag is padded",
         RfidTagType::Gen2Epc128,
         E,
         G,
         "07501234567893",
         sgtin + QString::fromStdString(Zeros(8)),
         sgtinUri,
         {}},
        {"Gen2 V2 holds 96 bits", RfidTagType::Gen2V2, E, G, "07501234567893", sgtin, sgtinUri, {}},
        {"SSCC scheme",
         T96,
         E,
         EpcScheme::Sscc96,
         "(00)106141411234567897",
         "3134257BF442F69715000000",
         "urn:epc:tag:sscc-96:1.0614141.1123456789",
         {}},
        {"encoder problem is passed on", T96, E, G, "1234567890", std::nullopt, std::nullopt, {"EpcGtinDigits"}},
        {"ASCII padded to 24 digits",
         T96,
         A,
         G,
         "ABC",
         "414243" + QString::fromStdString(Zeros(18)),
         "414243" + QString::fromStdString(Zeros(18)),
         {}},
        {"ASCII of 12 characters fills 96 bits",
         T96,
         A,
         G,
         "ABCDEFGHIJKL",
         "4142434445464748494A4B4C",
         "4142434445464748494A4B4C",
         {}},
        {"ASCII of 13 characters is too long",
         T96,
         A,
         G,
         "ABCDEFGHIJKLM",
         std::nullopt,
         std::nullopt,
         {"RfidEpcTooLong"}},
        {"ASCII 13 characters fit 240 bits",
         RfidTagType::Gen2Epc240,
         A,
         G,
         "ABCDEFGHIJKLM",
         "4142434445464748494A4B4C4D" + QString::fromStdString(Zeros(34)),
         "4142434445464748494A4B4C4D" + QString::fromStdString(Zeros(34)),
         {}},
        {"ASCII refuses accents", T96, A, G, "\u00e9", std::nullopt, std::nullopt, {"RfidAsciiInvalid"}},
        {"hex normalized and padded",
         T96,
         H,
         G,
         "ab cd",
         "ABCD" + QString::fromStdString(Zeros(20)),
         "ABCD" + QString::fromStdString(Zeros(20)),
         {}},
        {"hex invalid", T96, H, G, "XYZ1", std::nullopt, std::nullopt, {"RfidHexInvalid"}},
        {"hex longer than the tag",
         T96,
         H,
         G,
         QString(26, QLatin1Char('A')),
         std::nullopt,
         std::nullopt,
         {"RfidEpcTooLong"}},
    };
    for (const auto& c : cases) {
        RfidTag tag;
        tag.TagType = c.type;
        tag.Epc.Format = c.format;
        tag.Epc.Scheme = c.scheme;
        tag.Epc.Source = ValueSource::Fixed(c.source);
        const auto plan = BuildWithFixed(tag);
        // A refused row must give neither hex nor URI, besides the key that says why.
        EXPECT_EQ(S(plan.EpcHex), S(c.hex)) << c.name;
        EXPECT_EQ(S(plan.EpcUri), S(c.uri)) << c.name;
        EXPECT_EQ(Keys(plan), c.problems) << c.name;
    }
}

// User memory is filled with zeros to whole 16-bit words, four hex digits each: ABCDEF becomes
// ABCDEF00, and the three bytes of "Hi!", 486921, become 48692100. Unlike the EPC it is not filled
// up to a fixed size.
TEST(RfidData, UserMemory)
{
    struct Case {
        const char* name;
        RfidDataFormat format;
        QString source;
        std::optional<QString> hex;
        std::vector<std::string> problems;
    };
    const auto H = RfidDataFormat::Hex;
    // An odd digit count is an error and not something to pad, and so is empty text in hex or
    // ASCII. 128 digits, 64 bytes, still fit; the next even count, 130, is refused.
    const Case cases[] = {
        {"odd hex", H, "ABC", std::nullopt, {"RfidHexInvalid"}},
        {"padded to whole words", H, "ABCDEF", "ABCDEF00", {}},
        {"whole words unchanged", H, "ab cd", "ABCD", {}},
        {"128 digits fit", H, QString(128, QLatin1Char('1')), QString(128, QLatin1Char('1')), {}},
        {"130 digits too long", H, QString(130, QLatin1Char('1')), std::nullopt, {"RfidUserTooLong"}},
        {"empty hex", H, "", std::nullopt, {"RfidHexInvalid"}},
        {"ASCII text", RfidDataFormat::Ascii, "Hi!", "486921" + QStringLiteral("00"), {}},
        {"empty ASCII", RfidDataFormat::Ascii, "", std::nullopt, {"RfidAsciiInvalid"}},
        {"ASCII refuses accents", RfidDataFormat::Ascii, "\u00f1", std::nullopt, {"RfidAsciiInvalid"}},
        {"EPC format reads as hex", RfidDataFormat::Epc, "12", "1200", {}},
    };
    for (const auto& c : cases) {
        RfidTag tag;
        // The EPC part is off, so Problems holds what user memory reported.
        tag.Epc.Enabled = false;
        tag.User.Enabled = true;
        tag.User.Format = c.format;
        tag.User.Source = ValueSource::Fixed(c.source);
        const auto plan = BuildWithFixed(tag);
        EXPECT_EQ(S(plan.UserHex), S(c.hex)) << c.name;
        EXPECT_EQ(Keys(plan), c.problems) << c.name;
    }
}

// A password is eight hex digits once spaces are removed; blank text means none and is no problem.
// Lock and Unlock need a password other than zero. An access code, when given, decides, and the
// current code counts when there is none: 00000000 with current code 12345678 still reports
// RfidLockNeedsPassword, while cafe0001 alone is enough for the lock.
TEST(RfidData, PasswordsAndLocks)
{
    struct Case {
        const char* name;
        QString access;
        QString kill;
        std::optional<QString> current;
        RfidLockAction epcLock;
        RfidLockAction userLock;
        std::optional<QString> accessPassword;
        std::optional<QString> killPassword;
        std::vector<std::string> problems;
    };
    using L = RfidLockAction;
    const auto Pr = L::Preserve;
    // Keys are not merged: two bad codes give RfidPasswordInvalid twice. A malformed current code
    // gives that key first and, as it can't serve for the lock, RfidLockNeedsPassword after it.
    const Case cases[] = {
        {"valid passwords normalized", "1a2b 3c4d", "DEADBEEF", {}, Pr, Pr, "1A2B3C4D", "DEADBEEF", {}},
        {"four digits is invalid", "ABCD", "", {}, Pr, Pr, std::nullopt, std::nullopt, {"RfidPasswordInvalid"}},
        {"non-hex kill code", "", "ZZZZZZZZ", {}, Pr, Pr, std::nullopt, std::nullopt, {"RfidPasswordInvalid"}},
        {"blank codes give none", "  ", "", {}, Pr, Pr, std::nullopt, std::nullopt, {}},
        {"lock with no access code and zero current",
         "",
         "",
         "00000000",
         L::Lock,
         Pr,
         std::nullopt,
         std::nullopt,
         {"RfidLockNeedsPassword"}},
        {"lock with an access code", "12345678", "", {}, L::Lock, Pr, "12345678", std::nullopt, {}},
        {"unlock with a zero access code",
         "00000000",
         "",
         "12345678",
         Pr,
         L::Unlock,
         "00000000",
         std::nullopt,
         {"RfidLockNeedsPassword"}},
        {"lock opened with the current code", "", "", "cafe0001", L::Lock, Pr, std::nullopt, std::nullopt, {}},
        {"malformed current code also counts",
         "",
         "",
         "123",
         L::Lock,
         Pr,
         std::nullopt,
         std::nullopt,
         {"RfidPasswordInvalid", "RfidLockNeedsPassword"}},
        {"permanent lock needs no password",
         "",
         "",
         {},
         L::PermanentLock,
         L::PermanentUnlock,
         std::nullopt,
         std::nullopt,
         {}},
        {"same key twice",
         "1",
         "2",
         {},
         Pr,
         Pr,
         std::nullopt,
         std::nullopt,
         {"RfidPasswordInvalid", "RfidPasswordInvalid"}},
    };
    for (const auto& c : cases) {
        RfidTag tag;
        tag.Security.AccessCode = ValueSource::Fixed(c.access);
        tag.Security.KillCode = ValueSource::Fixed(c.kill);
        tag.Security.CurrentAccessCode = c.current;
        tag.Security.EpcLock = c.epcLock;
        tag.Security.UserLock = c.userLock;
        const auto plan = BuildWithFixed(tag);
        EXPECT_EQ(S(plan.AccessPassword), S(c.accessPassword)) << c.name;
        EXPECT_EQ(S(plan.KillPassword), S(c.killPassword)) << c.name;
        EXPECT_EQ(Keys(plan), c.problems) << c.name;
        // A problem with a password or lock must not cost the plan its EPC, which here comes from
        // the defaults of the fresh tag.
        EXPECT_TRUE(plan.EpcHex.has_value()) << c.name;
    }
}

// The key is reported when no memory, password or lock action is left to carry out. Each copy adds
// one such item to the bare tag, and that alone clears the list.
TEST(RfidData, NothingToWrite)
{
    RfidTag tag;
    tag.Epc.Enabled = false;
    EXPECT_EQ(Keys(BuildWithFixed(tag)), std::vector<std::string>{"RfidNothingToWrite"});

    auto withKill = tag;
    withKill.Security.KillCode = ValueSource::Fixed("01020304");
    EXPECT_TRUE(BuildWithFixed(withKill).Problems.empty());

    auto withLock = tag;
    withLock.Security.KillLock = RfidLockAction::PermanentLock;
    EXPECT_TRUE(BuildWithFixed(withLock).Problems.empty());
}

// The order of requests is fixed: EPC source, serial, user memory, access code, kill code. A
// source resolved twice would appear twice in calls and fail the comparison.
TEST(RfidData, ResolvesEverySourceOnceInOrderAndIgnoresTagEnabled)
{
    Resolver r;
    r.variables = {
        {"gtin", "07501234567893"}, {"serial", "1"}, {"user", "ABCD"}, {"acc", "12345678"}, {"kill", "87654321"}};
    RfidTag tag;
    // Build doesn't look at this flag: the plan below is complete although the tag is switched
    // off.
    tag.Enabled = false;
    tag.Epc.Source = ValueSource::Variable("gtin");
    tag.Epc.Serial = ValueSource::Variable("serial");
    tag.User.Enabled = true;
    tag.User.Source = ValueSource::Variable("user");
    tag.Security.AccessCode = ValueSource::Variable("acc");
    tag.Security.KillCode = ValueSource::Variable("kill");

    const auto plan = RfidData::Build(tag, r.Function());
    EXPECT_EQ(r.calls, (std::vector<QString>{"gtin", "serial", "user", "acc", "kill"}));
    EXPECT_EQ(S(plan.EpcHex), "3035C9D6C837754000000001");
    EXPECT_EQ(S(plan.UserHex), "ABCD");
    EXPECT_EQ(S(plan.AccessPassword), "12345678");
    EXPECT_EQ(S(plan.KillPassword), "87654321");
    EXPECT_TRUE(plan.Problems.empty());

    // An empty function is a caller's error and throws, instead of adding a key to Problems.
    EXPECT_THROW(RfidData::Build(tag, RfidResolve{}), std::invalid_argument);
}

// Preserve gives an empty string, so appending its letter to a command adds nothing. The permanent
// actions have letters of their own, P and O, apart from L and U.
TEST(RfidData, LockLetters)
{
    struct Case {
        RfidLockAction action;
        const char* letter;
    };
    const Case cases[] = {{RfidLockAction::Preserve, ""},
                          {RfidLockAction::Lock, "L"},
                          {RfidLockAction::Unlock, "U"},
                          {RfidLockAction::PermanentLock, "P"},
                          {RfidLockAction::PermanentUnlock, "O"}};
    for (const auto& c : cases) EXPECT_EQ(RfidData::LockLetter(c.action).toStdString(), c.letter) << c.letter;
}
