/*
 * Follows GS1 element strings through BarcodeData, from bracketed text to the text that goes into
 * a symbol. Prepare turns input into normalized text and a list of elements, or into a problem
 * with an argument that points at the faulty element. Gs1FixedLength tells from the first two
 * digits of an identifier whether its value has a set length, and that distinction decides where
 * Gs1Encoded needs a separator.
 */
#include "core/barcodes/BarcodeData.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {
std::string S(const QString& text)
{
    return text.toStdString();
}
}  // namespace

// In the 13-digit GTIN row, weighting 0950110153000 by 3 and 1 in turn from the left sums to 47,
// so the check digit is 3. Generate mode also overwrites a wrong digit, turning a final 9 into 3
// without reporting a problem.
TEST(Gs1ElementString, ValidStringsAreNormalizedAndParsed)
{
    struct Case {
        const char* name;
        QString input;
        CheckDigitMode mode;
        const char* data;
        std::vector<Gs1Element> elements;
    };
    const auto G = CheckDigitMode::Generate;
    const Case cases[] = {
        {"GTIN and batch",
         "(01)09501101530003(10)LOTE1",
         G,
         "(01)09501101530003(10)LOTE1",
         {{"01", "09501101530003"}, {"10", "LOTE1"}}},
        {"spaces between and inside are removed",
         " (01) 0950110153000 3 (10)LO TE1 ",
         G,
         "(01)09501101530003(10)LOTE1",
         {{"01", "09501101530003"}, {"10", "LOTE1"}}},
        {"13-digit GTIN gets its check digit",
         "(01)0950110153000",
         G,
         "(01)09501101530003",
         {{"01", "09501101530003"}}},
        {"wrong GTIN check replaced when generating",
         "(01)09501101530009",
         G,
         "(01)09501101530003",
         {{"01", "09501101530003"}}},
        {"SSCC from 17 digits", "(00)01234567890000000", G, "(00)012345678900000005", {{"00", "012345678900000005"}}},
        {"fixed-length date and weight, four-digit AI",
         "(17)251231(3103)001250",
         G,
         "(17)251231(3103)001250",
         {{"17", "251231"}, {"3103", "001250"}}},
        {"variable-length value has no limit",
         "(10)" + QString(40, QLatin1Char('A')),
         G,
         "(10)AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
         {{"10", QString(40, QLatin1Char('A'))}}},
        {"GS1 punctuation accepted",
         "(21)!\"%&'*+,-./:;<=>?",
         G,
         "(21)!\"%&'*+,-./:;<=>?",
         {{"21", "!\"%&'*+,-./:;<=>?"}}},
    };
    for (const auto& c : cases) {
        CheckDigitOptions options;
        options.Mode = c.mode;
        const auto r = BarcodeData::Prepare(Symbology::Gs1_128, c.input, options);
        // Stops the test at the first refused row, after printing the problem and its argument,
        // because the parsed data would mean nothing.
        ASSERT_TRUE(r.IsValid()) << c.name << ": " << S(EnumName(r.Problem)) << " " << S(r.Argument.value_or("-"));
        EXPECT_EQ(S(r.Data), c.data) << c.name;
        EXPECT_EQ(r.Text, r.Data) << c.name;
        // Elements are compared after normalization: the values have lost their spaces and already
        // carry the generated check digit.
        EXPECT_EQ(r.Gs1, c.elements) << c.name;
    }
}

// Faults in the bracket structure give no argument, since there is no element to blame. Otherwise
// the argument starts with the identifier and may add a detail: "(11) 6" is the required length,
// "(01) 13, 14" the accepted lengths, "(01) 3" the correct check digit and "(00) A" the offending
// character.
TEST(Gs1ElementString, RefusalsNameTheElement)
{
    using P = BarcodeDataProblem;
    struct Case {
        const char* name;
        QString input;
        CheckDigitMode mode;
        BarcodeDataProblem problem;
        std::optional<QString> argument;
    };
    const auto G = CheckDigitMode::Generate;
    // Identifiers of one or five digits are refused as structure faults. In the last row both
    // elements are bad, and the length of (11) is reported because it comes first.
    const Case cases[] = {
        {"no parentheses", "0109501101530003", G, P::InvalidGs1, std::nullopt},
        {"stray parenthesis after the last element", "(10)A)", G, P::InvalidGs1, std::nullopt},
        {"text before the first element", "x(10)A", G, P::InvalidGs1, std::nullopt},
        {"element without value", "(10)(21)A", G, P::InvalidGs1, std::nullopt},
        {"one-digit AI", "(1)A", G, P::InvalidGs1, std::nullopt},
        {"five-digit AI", "(12345)A", G, P::InvalidGs1, std::nullopt},
        {"non-ASCII digits in the AI", "(\u0661\u0660)A", G, P::InvalidGs1, std::nullopt},
        {"only spaces", "   ", G, P::InvalidGs1, std::nullopt},
        {"underscore in a batch", "(10)LOT_1", G, P::InvalidCharacters, "(10)"},
        {"hash refused", "(21)A#", G, P::InvalidCharacters, "(21)"},
        {"accented letter refused", "(21)\u00c1", G, P::InvalidCharacters, "(21)"},
        {"fixed-length AI 11 with four digits", "(11)2512", G, P::InvalidLength, "(11) 6"},
        {"fixed-length AI 41 too long", "(410)12345678901234", G, P::InvalidLength, "(410) 13"},
        {"GTIN too short", "(01)123", G, P::InvalidLength, "(01) 13, 14"},
        {"GTIN wrong check verified", "(01)09501101530009", CheckDigitMode::Verify, P::WrongCheckDigit, "(01) 3"},
        {"SSCC with a letter", "(00)0123456789000000A", G, P::InvalidCharacters, "(00) A"},
        {"first bad element wins", "(11)1(10)_", G, P::InvalidLength, "(11) 6"},
    };
    for (const auto& c : cases) {
        CheckDigitOptions options;
        options.Mode = c.mode;
        const auto r = BarcodeData::Prepare(Symbology::Gs1DataMatrix, c.input, options);
        EXPECT_EQ(r.Problem, c.problem) << c.name << ": got " << S(EnumName(r.Problem));
        EXPECT_EQ(r.Argument, c.argument) << c.name << ": got " << S(r.Argument.value_or("-"));
        // A refusal must leave neither text nor elements behind, even when earlier parts of the
        // input could be parsed.
        EXPECT_TRUE(r.Data.isEmpty() && r.Gs1.empty()) << c.name;
    }
}

// Lengths count the value without its identifier, so "01" gives 14. Longer identifiers follow
// their first two digits: "410" gives 13 like "41", and "3103" gives 6 like "31".
TEST(Gs1ElementString, FixedLengthsByFirstTwoDigits)
{
    struct Case {
        const char* ai;
        // Empty both for variable-length identifiers such as "10" and for text that is no
        // identifier, such as "1" or "0a"; callers cannot tell the two apart.
        std::optional<int32_t> length;
    };
    const Case cases[] = {
        {"00", 18}, {"01", 14},  {"02", 14}, {"03", 14}, {"04", 16},           {"11", 6},
        {"17", 6},  {"19", 6},   {"20", 2},  {"31", 6},  {"3103", 6},          {"36", 6},
        {"41", 13}, {"410", 13}, {"10", {}}, {"21", {}}, {"37", {}},           {"30", {}},
        {"05", {}}, {"99", {}},  {"1", {}},  {"", {}},   {"\u0660\u0661", {}}, {"0a", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(BarcodeData::Gs1FixedLength(QString(c.ai)), c.length) << c.ai;
}

// A reader needs a separator only to find where a variable-length value ends. Batch, GTIN, serial
// therefore gets one after L1, none after the fixed-length GTIN and none after the final serial.
TEST(Gs1ElementString, EncodedPutsSeparatorsOnlyAfterVariableElementsThatAreNotLast)
{
    const QString gs = QString(QChar(29));
    struct Case {
        const char* name;
        std::vector<Gs1Element> elements;
        QString prefix;
        QString separator;
        QString expected;
    };
    // The prefix is written once at the front, even when there are no elements, while the
    // separator may be longer than one character. An empty separator simply runs the elements
    // together, as in 10L121S1.
    const Case cases[] = {
        {"fixed GTIN then batch", {{"01", "09501101530003"}, {"10", "LOTE1"}}, "", gs, "010950110153000310LOTE1"},
        {"batch then serial", {{"10", "L1"}, {"21", "S1"}}, "", gs, "10L1" + gs + "21S1"},
        {"batch, GTIN, serial",
         {{"10", "L1"}, {"01", "09501101530003"}, {"21", "S"}},
         "",
         gs,
         "10L1" + gs + "010950110153000321S"},
        {"prefix once", {{"10", "L1"}, {"21", "S1"}}, ">;>8", ">8", ">;>810L1>821S1"},
        {"no separator", {{"10", "L1"}, {"21", "S1"}}, "", QString(), "10L121S1"},
        {"no elements", {}, "P", gs, "P"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(BarcodeData::Gs1Encoded(c.elements, c.prefix, c.separator)), S(c.expected)) << c.name;

    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_TRUE((Gs1Element{"3103", "001250"}).IsFixedLength());
    EXPECT_FALSE((Gs1Element{"10", "A"}).IsFixedLength());
}
