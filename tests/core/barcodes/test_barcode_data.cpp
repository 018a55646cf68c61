#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/model/LabelObjects.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {

std::string S(const QString& text)
{
    return text.toStdString();
}

CheckDigitOptions Verify()
{
    CheckDigitOptions o;
    o.Mode = CheckDigitMode::Verify;
    return o;
}

CheckDigitOptions NoCheck()
{
    CheckDigitOptions o;
    o.Include = false;
    return o;
}

struct Good {
    const char* name;
    Symbology symbology;
    QString input;
    CheckDigitOptions options;
    const char* data;
    const char* text;
};

void ExpectPrepared(const Good& c)
{
    const auto r = BarcodeData::Prepare(c.symbology, c.input, c.options);
    EXPECT_TRUE(r.IsValid()) << c.name << ": " << S(EnumName(r.Problem)) << " " << S(r.Argument.value_or("-"));
    EXPECT_EQ(S(r.Data), c.data) << c.name;
    EXPECT_EQ(S(r.Text), c.text) << c.name;
}

}  // namespace

TEST(BarcodeData, CheckDigitsAreAppendedOrCorrected)
{
    const CheckDigitOptions def;
    const Good cases[] = {
        {"EAN-13 body gets its check digit", Symbology::Ean13, "750123456789", def, "7501234567893", "7501234567893"},
        {"EAN-13 wrong check is replaced when generating", Symbology::Ean13, "7501234567890", def, "7501234567893",
         "7501234567893"},
        {"EAN-13 right check passes verify", Symbology::Ean13, "7501234567893", Verify(), "7501234567893",
         "7501234567893"},
        {"EAN-8", Symbology::Ean8, "1234567", def, "12345670", "12345670"},
        {"UPC-A", Symbology::UpcA, "01234567890", def, "012345678905", "012345678905"},
        {"ITF-14", Symbology::Itf14, "1750123456789", def, "17501234567890", "17501234567890"},
        {"ITF-16", Symbology::Itf16, "123456789012345", def, "1234567890123452", "1234567890123452"},
        {"EAN-14 shows its AI", Symbology::Ean14, "1750123456789", def, "17501234567890", "(01)17501234567890"},
        {"EAN-14 drops a typed AI and spaces", Symbology::Ean14, "(01) 1750123456789", def, "17501234567890",
         "(01)17501234567890"},
        {"SSCC from 17 digits", Symbology::Sscc, "01234567890000000", def, "012345678900000005",
         "(00)012345678900000005"},
        {"SSCC with AI", Symbology::Sscc, "(00)012345678900000005", Verify(), "012345678900000005",
         "(00)012345678900000005"},
        {"DataBar shows AI 01", Symbology::Gs1DataBarOmnidirectional, "0950110153000", def, "09501101530003",
         "(01)09501101530003"},
        {"DataBar Limited with indicator 1", Symbology::Gs1DataBarLimited, "1950110153000", def, "19501101530000",
         "(01)19501101530000"},
        {"Interleaved 2 of 5 check then leading zero", Symbology::Interleaved2Of5, "123456", def, "01234565",
         "01234565"},
        {"Interleaved 2 of 5 without check, odd count", Symbology::Interleaved2Of5, "123", NoCheck(), "0123", "0123"},
        {"Interleaved 2 of 5 without check, even count", Symbology::Interleaved2Of5, "1234", NoCheck(), "1234", "1234"},
        {"MSI Luhn check is not in the text", Symbology::Msi, "123456", def, "1234566", "123456"},
        {"MSI without check", Symbology::Msi, "1234", NoCheck(), "1234", "1234"},
        {"Code 39 check character", Symbology::Code39, "TAREL39", def, "TAREL39R", "TAREL39"},
        {"Code 39 without check", Symbology::Code39, "CODE 39", NoCheck(), "CODE 39", "CODE 39"},
        {"Code 93 takes the Code 39 set", Symbology::Code93, "A-1 $/+%.", def, "A-1 $/+%.", "A-1 $/+%."},
    };
    for (const auto& c : cases) ExpectPrepared(c);
}

TEST(BarcodeData, UpcEExpandsToItsUpcABodyForTheCheckDigit)
{
    const CheckDigitOptions def;
    const Good cases[] = {
        {"last digit 0", Symbology::UpcE, "0123450", def, "01234505", "01234505"},
        {"last digit 1", Symbology::UpcE, "0123451", def, "01234514", "01234514"},
        {"last digit 2", Symbology::UpcE, "0123452", def, "01234523", "01234523"},
        {"last digit 3", Symbology::UpcE, "0123453", def, "01234531", "01234531"},
        {"last digit 4", Symbology::UpcE, "0123454", def, "01234543", "01234543"},
        {"last digit 5", Symbology::UpcE, "0123455", def, "01234558", "01234558"},
        {"last digit 6", Symbology::UpcE, "0123456", def, "01234565", "01234565"},
        {"last digit 9", Symbology::UpcE, "0123459", def, "01234596", "01234596"},
        {"number system 1", Symbology::UpcE, "1123456", def, "11234562", "11234562"},
        {"six digits get number system 0", Symbology::UpcE, "123456", def, "01234565", "01234565"},
        {"eight digits, wrong check replaced", Symbology::UpcE, "01234560", def, "01234565", "01234565"},
        {"eight digits, right check verified", Symbology::UpcE, "01234565", Verify(), "01234565", "01234565"},
    };
    for (const auto& c : cases) ExpectPrepared(c);
}

TEST(BarcodeData, CodabarCode32PostalAndPlessey)
{
    const CheckDigitOptions def;
    const Good cases[] = {
        {"Codabar gets A and B", Symbology::Codabar, "123", def, "A123B", "A123B"},
        {"Codabar keeps own start and stop, upper-cased", Symbology::Codabar, "c1-2d", def, "C1-2D", "C1-2D"},
        {"Codabar punctuation", Symbology::Codabar, "1.2+$", def, "A1.2+$B", "A1.2+$B"},
        {"Code 32 eight digits", Symbology::Code32, "12345678", def, "3PRM8N", "A123456788"},
        {"Code 32 with A and its check", Symbology::Code32, "A123456788", Verify(), "3PRM8N", "A123456788"},
        {"POSTNET ZIP+4 with dash", Symbology::Postnet, "12345-6789", def, "123456789", "123456789"},
        {"POSTNET eleven digits", Symbology::Postnet, "12345678901", def, "12345678901", "12345678901"},
        {"Intelligent Mail 31 digits", Symbology::UspsIntelligentMail, "0123456709498765432101234567891", def,
         "0123456709498765432101234567891", "0123456709498765432101234567891"},
        {"Plessey upper-cases hex letters", Symbology::Plessey, "12ab", def, "12AB", "12AB"},
        {"Code 11 digits and dash", Symbology::Code11, "12-3", def, "12-3", "12-3"},
        {"Code 128 takes Latin-1 as it is", Symbology::Code128, " ñ é ", def, " ñ é ", " ñ é "},
    };
    for (const auto& c : cases) ExpectPrepared(c);
}

TEST(BarcodeData, Code39FullAsciiMapsEveryRange)
{
    struct Case {
        const char* name;
        QString input;
        const char* mapped;
    };
    const Case cases[] = {
        {"NUL", QString(QChar(0)), "%U"},
        {"control 1 and 26", QString(QChar(1)) + QChar(26), "$A$Z"},
        {"escape to unit separator", QString(QChar(27)) + QChar(31), "%A%E"},
        {"space, dash, point, digits and capitals pass", " -.09AZ", " -.09AZ"},
        {"punctuation ! to ,", "!\"#$%&'()*+,", "/A/B/C/D/E/F/G/H/I/J/K/L"},
        {"slash and colon", "/:", "/O/Z"},
        {"; to ?", ";<=>?", "%F%G%H%I%J"},
        {"at sign and backquote", "@`", "%V%W"},
        {"[ to _", "[\\]^_", "%K%L%M%N%O"},
        {"lower case", "az", "+A+Z"},
        {"{ to DEL", "{|}~" + QString(QChar(127)), "%P%Q%R%S%T"},
    };
    for (const auto& c : cases) {
        const auto r = BarcodeData::Prepare(Symbology::Code39FullAscii, c.input, NoCheck());
        EXPECT_EQ(S(r.Data), c.mapped) << c.name;
        EXPECT_EQ(r.Text, c.input) << c.name;
    }
    const auto withCheck = BarcodeData::Prepare(Symbology::Code39FullAscii, "abc", CheckDigitOptions{});
    EXPECT_EQ(S(withCheck.Data), "+A+B+CR");
    EXPECT_EQ(S(withCheck.Text), "abc");
}

TEST(BarcodeData, RefusalsCarryTheirProblemAndArgument)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString input;
        CheckDigitOptions options;
        BarcodeDataProblem problem;
        std::optional<QString> argument;
    };
    using P = BarcodeDataProblem;
    const CheckDigitOptions def;
    const Case cases[] = {
        {"empty input", Symbology::Code128, "", def, P::Empty, std::nullopt},
        {"null input", Symbology::Ean13, QString(), def, P::Empty, std::nullopt},
        {"Codabar start and stop only", Symbology::Codabar, "AB", def, P::Empty, std::nullopt},
        {"Codabar lone letter", Symbology::Codabar, "A", def, P::InvalidCharacters, "A"},
        {"Codabar start without stop", Symbology::Codabar, "A12", def, P::InvalidCharacters, "A"},
        {"Codabar letter inside", Symbology::Codabar, "A1E2B", def, P::InvalidCharacters, "E"},
        {"Code 39 lower case", Symbology::Code39, "abc", def, P::InvalidCharacters, "a"},
        {"Code 128 beyond Latin-1", Symbology::Code128, "ab€", def, P::InvalidCharacters, "€"},
        {"Code 128 astral character named whole", Symbology::Code128, "😀", def, P::InvalidCharacters, "😀"},
        {"Code 39 Full ASCII beyond 127", Symbology::Code39FullAscii, "ab\u00e9", def, P::InvalidCharacters, "\u00e9"},
        {"whole astral character named", Symbology::Code39FullAscii, "a\U0001F600", def, P::InvalidCharacters,
         "\U0001F600"},
        {"EAN-13 short", Symbology::Ean13, "12345", def, P::InvalidLength, "12, 13"},
        {"EAN-13 wrong check verified", Symbology::Ean13, "7501234567890", Verify(), P::WrongCheckDigit, "3"},
        {"EAN-13 Arabic-Indic digits", Symbology::Ean13,
         "\u0667\u0665\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669", def, P::InvalidCharacters,
         "\u0667"},
        {"EAN-13 is not trimmed", Symbology::Ean13, " 750123456789", def, P::InvalidCharacters, " "},
        {"ITF-14 long", Symbology::Itf14, "123456789012345", def, P::InvalidLength, "13, 14"},
        {"SSCC short", Symbology::Sscc, "(00)1234", def, P::InvalidLength, "17, 18"},
        {"UPC-E length", Symbology::UpcE, "12345", def, P::InvalidLength, "6, 7, 8"},
        {"UPC-E number system", Symbology::UpcE, "2123456", def, P::InvalidCharacters, "2"},
        {"UPC-E wrong check verified", Symbology::UpcE, "01234560", Verify(), P::WrongCheckDigit, "5"},
        {"Code 32 length", Symbology::Code32, "1234567", def, P::InvalidLength, "8, 9"},
        {"Code 32 wrong check generating", Symbology::Code32, "123456789", def, P::WrongCheckDigit, "8"},
        {"Code 32 wrong check verifying", Symbology::Code32, "123456789", Verify(), P::WrongCheckDigit, "8"},
        {"POSTNET four digits", Symbology::Postnet, "1234", def, P::InvalidLength, "5, 9, 11"},
        {"Intelligent Mail length", Symbology::UspsIntelligentMail, "123", def, P::InvalidLength, "20, 25, 29, 31"},
        {"DataBar Limited indicator 2", Symbology::Gs1DataBarLimited, "2950110153000", def, P::InvalidCharacters, "2"},
        {"Plessey sharp s is not upper-cased to SS", Symbology::Plessey, "1\u00df", def, P::InvalidCharacters,
         "\u00df"},
        {"Anker digits only", Symbology::Anker, "12a", def, P::InvalidCharacters, "a"},
        {"Code 11 letter", Symbology::Code11, "1A", def, P::InvalidCharacters, "A"},
        {"MSI letter", Symbology::Msi, "1A", def, P::InvalidCharacters, "A"},
    };
    for (const auto& c : cases) {
        const auto r = BarcodeData::Prepare(c.symbology, c.input, c.options);
        EXPECT_EQ(r.Problem, c.problem) << c.name << ": got " << S(EnumName(r.Problem));
        EXPECT_EQ(r.Argument, c.argument) << c.name << ": got " << S(r.Argument.value_or("-"));
        EXPECT_TRUE(r.Data.isEmpty() && r.Text.isEmpty() && r.Gs1.empty()) << c.name;
    }
}

TEST(BarcodeData, ForcedCode128SetsNameTheCharacterTheyHaveNoCodeFor)
{
    struct Case {
        const char* name;
        Code128Subset subset;
        QString input;
        BarcodeDataProblem problem;
        std::optional<QString> argument;
    };
    using P = BarcodeDataProblem;
    const Case cases[] = {
        {"set B and a control character", Code128Subset::B, QStringLiteral("A\x01Z"), P::InvalidCharacters, "U+0001"},
        {"set B and an upper-half control character", Code128Subset::B, QStringLiteral("A\u0081"), P::InvalidCharacters,
         "U+0081"},
        {"set A and a lower-case letter", Code128Subset::A, QStringLiteral("ABc"), P::InvalidCharacters, "c"},
        {"set A and DEL", Code128Subset::A, QStringLiteral("A\x7F"), P::InvalidCharacters, "U+007F"},
        {"set A takes control characters", Code128Subset::A, QStringLiteral("A\tB"), P::None, std::nullopt},
        {"set B takes lower case and DEL", Code128Subset::B, QStringLiteral("ab\x7F"), P::None, std::nullopt},
        {"set B takes Latin-1 through FNC4", Code128Subset::B, QStringLiteral("ni\u00f1o"), P::None, std::nullopt},
        {"automatic takes anything of Latin-1", Code128Subset::Auto, QStringLiteral("a\x01"), P::None, std::nullopt},
    };
    for (const auto& c : cases) {
        BarcodeObject b;
        b.Symbology = Symbology::Code128;
        auto details = std::make_unique<Code128Details>();
        details->Subset = c.subset;
        b.Details = std::move(details);
        const auto r = BarcodeData::Prepare(b, c.input);
        EXPECT_EQ(r.Problem, c.problem) << c.name << ": got " << S(EnumName(r.Problem));
        EXPECT_EQ(r.Argument, c.argument) << c.name << ": got " << S(r.Argument.value_or("-"));
        // The drawing refuses it the same way, not as a length.
        const BarcodeSymbol symbol = BarcodeEncoder::Encode(b, c.input);
        EXPECT_EQ(symbol.Invalid.has_value(), c.problem != P::None) << c.name;
        if (symbol.Invalid) {
            EXPECT_EQ(symbol.Invalid->Problem, c.problem) << c.name;
        }
    }
}

TEST(BarcodeData, ProblemKeysAndPdf417SecurityLevel)
{
    using P = BarcodeDataProblem;
    EXPECT_EQ(S(BarcodeData::ProblemKey(P::None)), "");
    EXPECT_EQ(S(BarcodeData::ProblemKey(P::Empty)), "BarcodeProblemEmpty");
    EXPECT_EQ(S(BarcodeData::ProblemKey(P::InvalidCharacters)), "BarcodeProblemCharacters");
    EXPECT_EQ(S(BarcodeData::ProblemKey(P::InvalidLength)), "BarcodeProblemLength");
    EXPECT_EQ(S(BarcodeData::ProblemKey(P::WrongCheckDigit)), "BarcodeProblemCheckDigit");
    EXPECT_EQ(S(BarcodeData::ProblemKey(P::InvalidGs1)), "BarcodeProblemGs1");

    struct Case {
        qsizetype length;
        int32_t level;
    };
    const Case cases[] = {{0, 2}, {40, 2}, {41, 3}, {160, 3}, {161, 4}, {320, 4}, {321, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(BarcodeData::Pdf417SecurityLevel(QString(c.length, QLatin1Char('x'))), c.level) << c.length;
}
