/*
 * Imports small ZPL labels and checks which symbology, data and options each barcode command turns
 * into, and where the symbol ends up on the label. Most tests are tables: a loop wraps each row in
 * ^XA and ^XZ, imports it, takes the barcode out of the result and compares it with the row.
 * Placement tests pass that barcode and its data on to BarcodeLayout::DrawingBox, so they measure
 * what is drawn, in dots, and not only the stored fields. Others run BarcodeData::Prepare to see
 * the characters printed, or compile the document again to see what survives the way back to ZPL.
 */
#include "ImportSupport.h"

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelLayout.h"
#include "import/ZplBuilder.h"

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Passes a null barcode on as null details, so a caller can nest it around Only and needs a single
// assertion for a missing barcode and for details of another type.
template <class D>
const D* DetailsOf(const BarcodeObject* b)
{
    return b ? DetailsAs<D>(b->Details) : nullptr;
}

}  // namespace

TEST(ZplBarcodes, EveryBarcodeCommand)
{
    struct Case {
        const char* name;
        QString code;
        Symbology symbology;
        QString data;
        // Left empty by rows for which symbology and data say enough; the loop tests it before
        // calling, because calling an empty std::function throws.
        std::function<void(const BarcodeObject&)> check = {};
    };
    // Rows must import without a note, as the loop insists on it. That is why PDF417 rows spell
    // out a security level: leaving it out is noted, as APdf417SaysWhatItsLabelCannotHold shows.
    const Case cases[] = {
        {"Code 128 subset C", "^BY2^BCN,100,Y,N,N^FD>;1234", Symbology::Code128, "1234",
         [](const BarcodeObject& b) {
             const auto* d = DetailsAs<Code128Details>(b.Details);
             ASSERT_TRUE(d);
             // The start code >; selects subset C and is not part of the data. The width in this
             // check is 11 for the start, 2 x 11 for the pairs 12 and 34, 11 for the check
             // character and 13 for the stop: 57 modules of 2 dots.
             EXPECT_EQ(d->Subset, Code128Subset::C);
             EXPECT_EQ(b.BarHeight, Um(100));
             EXPECT_EQ(b.XDimension, Um(2));
             EXPECT_EQ(b.HumanReadable->Position, HumanReadablePosition::Below);
             EXPECT_EQ(b.Width, Um(114));  // as the encoder draws it: 57 modules
             EXPECT_EQ(b.Name, QStringLiteral("Código1"));
         }},
        {"Code 128 without its line", "^BCN,100,N^FD123", Symbology::Code128, "123",
         [](const BarcodeObject& b) { EXPECT_EQ(b.HumanReadable->Position, HumanReadablePosition::None); }},
        {"Code 128 with its line above", "^BCN,100,Y,Y^FD123", Symbology::Code128, "123",
         [](const BarcodeObject& b) { EXPECT_EQ(b.HumanReadable->Position, HumanReadablePosition::Above); }},
        {"Code 128 passes an inner FNC1 on as GS and unescapes >0", "^BCN,100^FD>:A>8B>0C", Symbology::Code128,
         QStringLiteral("A\x1D"
                        "B>C"),
         [](const BarcodeObject& b) { EXPECT_FALSE(b.Details); }},
        {"GS1-128 from FNC1 start", "^BCN,100,Y,N,N^FD>;>8011234567890123117260101>810ABC12", Symbology::Gs1_128,
         "(01)12345678901231(17)260101(10)ABC12", [](const BarcodeObject& b) { EXPECT_FALSE(b.Details); }},
        {"GS1-128 mode D keeps parentheses", "^BCN,100,Y,N,N,D^FD(01)12345678901231", Symbology::Gs1_128,
         "(01)12345678901231"},
        {"GS1-128 cut short", "^BCN,100^FD>80112345", Symbology::Gs1_128, "0112345"},
        {"QR Code", "^BQN,2,5^FDQA,Hello", Symbology::QrCode, "Hello",
         [](const BarcodeObject& b) {
             const auto* d = DetailsAs<QrCodeDetails>(b.Details);
             ASSERT_TRUE(d);
             // QA, is a header and not data: level Q, then automatic mode. In manual mode, as in
             // HM,N123, the letter that names the character set goes too and 123 is left.
             EXPECT_EQ(d->ErrorCorrection, QrErrorCorrection::Q);
             EXPECT_EQ(d->Model, 2);
             EXPECT_EQ(b.XDimension, Um(5));
             EXPECT_EQ(b.HumanReadable->Position, HumanReadablePosition::None);
         }},
        {"QR Code manual mode", "^BQN,2,5^FDHM,N123", Symbology::QrCode, "123",
         [](const BarcodeObject& b) {
             EXPECT_EQ(DetailsAs<QrCodeDetails>(b.Details)->ErrorCorrection, QrErrorCorrection::H);
         }},
        {"QR Code data with a late comma", "^BQN,2,5^FDHello, world", Symbology::QrCode, "Hello, world",
         [](const BarcodeObject& b) {
             // Text that merely has a comma further on is no header. It is kept whole and the
             // level falls back to M.
             EXPECT_EQ(DetailsAs<QrCodeDetails>(b.Details)->ErrorCorrection, QrErrorCorrection::M);
         }},
        {"GS1 QR Code", "^BQN,2,4^FD>;>80112345678901231>810ABC", Symbology::Gs1QrCode, "(01)12345678901231(10)ABC"},
        {"GS1 Data Matrix", "^CT|^BXN,10,200^FD~10112345678901231~110ABC", Symbology::Gs1DataMatrix,
         "(01)12345678901231(10)ABC", [](const BarcodeObject& b) { EXPECT_EQ(b.XDimension, Um(10)); }},
        {"Data Matrix with its own escape", "^BXN,4,200,12,12,,_^FD_1xyz", Symbology::Gs1DataMatrix, "xyz",
         [](const BarcodeObject& b) {
             // The last parameter of ^BX makes the underscore the escape character, so _1 is FNC1.
             // At the start of the data that makes the symbol a GS1 one, and only xyz remains.
             const auto* d = DetailsAs<DataMatrixDetails>(b.Details);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->Columns, 12);
             EXPECT_EQ(d->Rows, 12);
         }},
        {"Data Matrix", "^BXN,5,200^FDTAREL", Symbology::DataMatrix, "TAREL"},
        {"DataBar expanded stacked", "^BRN,6,3,1,100,8^FD0112345678901231", Symbology::Gs1DataBarExpandedStacked,
         "0112345678901231",
         [](const BarcodeObject& b) {
             // For ^BR the first number is the type and the second the module. Type 6 is stacked
             // when the segments per row are fewer than the full 22: 8 here, against 22 in the
             // next row.
             EXPECT_EQ(b.XDimension, Um(3));
             EXPECT_EQ(b.BarHeight, Um(100));
         }},
        {"DataBar expanded", "^BRN,6,3,1,100,22^FD01", Symbology::Gs1DataBarExpanded, "01"},
        {"DataBar limited", "^BRN,5,2,1,50^FD1", Symbology::Gs1DataBarLimited, "1"},
        {"DataBar omnidirectional", "^BRN,1,2,1,50^FD1", Symbology::Gs1DataBarOmnidirectional, "1"},
        {"ITF-14 from 13 digits and the check digit", "^B2N,100,Y,N,Y^FD1234567890123", Symbology::Itf14,
         "1234567890123"},
        {"ITF-14 from 14 digits ending in theirs", "^B2N,100^FD12345678901231", Symbology::Itf14, "12345678901231"},
        {"13 digits print as they are", "^B2N,100^FD1234567890123", Symbology::Interleaved2Of5, "1234567890123",
         [](const BarcodeObject& b) { EXPECT_FALSE(b.CheckDigit->Include); }},
        {"14 digits with a wrong check digit print as they are", "^B2N,100^FD12345678901234",
         Symbology::Interleaved2Of5, "12345678901234"},
        {"Interleaved 2 of 5", "^B2N,100^FD123456789012", Symbology::Interleaved2Of5, "123456789012",
         [](const BarcodeObject& b) { EXPECT_FALSE(b.CheckDigit->Include); }},
        {"Interleaved 2 of 5 with its check digit", "^B2N,100,N,N,Y^FD12345678901", Symbology::Interleaved2Of5,
         "12345678901", [](const BarcodeObject& b) { EXPECT_TRUE(b.CheckDigit->Include); }},
        {"Codabar with its start and stop", "^BKN,N,100,Y,N,B,D^FD1234", Symbology::Codabar, "B1234D"},
        {"Codabar framed with A", "^BKN,N,100^FD1234", Symbology::Codabar, "A1234A"},
        {"PDF417 rows from the height", "^BY3^B7N,12,5,4^FDTAREL", Symbology::Pdf417, "TAREL",
         [](const BarcodeObject& b) {
             // The height parameter is in dots and the label keeps modules: 12 / 3 = 4. In the
             // next row 200 / 2 = 100 is held at 30.
             EXPECT_EQ(b.RowHeight, 4);
             const auto* d = DetailsAs<Pdf417Details>(b.Details);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->SecurityLevel, 5);
             EXPECT_EQ(d->Columns, 4);
         }},
        {"PDF417 row height held at 30", "^BY2^B7N,200,1^FDTAREL", Symbology::Pdf417, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(b.RowHeight, 30); }},
        {"PDF417 default height", "^BY2^B7N,,1^FDTAREL", Symbology::Pdf417, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(b.BarHeight, Um(6)); }},
        {"MaxiCode takes mode 2 unless told", "^BD^FDTAREL", Symbology::MaxiCode, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(DetailsAs<MaxiCodeDetails>(b.Details)->Mode, 2); }},
        {"MaxiCode mode 5", "^BD5^FDTAREL", Symbology::MaxiCode, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(DetailsAs<MaxiCodeDetails>(b.Details)->Mode, 5); }},
        {"MaxiCode takes the default orientation", "^FWR^BD2^FDTAREL", Symbology::MaxiCode, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(b.Rotation, 90); }},
        {"MicroPDF417", "^BFN,10,3^FDTAREL", Symbology::MicroPdf417, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(DetailsAs<MicroPdf417Details>(b.Details)->Mode, 3); }},
        {"Aztec", "^B0N,4^FDTAREL", Symbology::Aztec, "TAREL",
         [](const BarcodeObject& b) {
             // ^B0 and ^BO are the same Aztec command. Without a correction parameter no details
             // are created at all.
             EXPECT_EQ(b.XDimension, Um(4));
             EXPECT_FALSE(b.Details);
         }},
        {"Aztec with its error correction", "^BON,5,,23^FDTAREL", Symbology::Aztec, "TAREL",
         [](const BarcodeObject& b) { EXPECT_EQ(DetailsAs<AztecDetails>(b.Details)->ErrorCorrection, 23); }},
        {"Code 128 subset changes go", "^BCN,100^FD>:AB>5123456>6CD", Symbology::Code128, "AB123456CD",
         [](const BarcodeObject& b) { EXPECT_FALSE(b.Details); }},
        {"Code 128 FNC4 in subset B lifts the next character", "^BCN,100^FD>:AB>6C", Symbology::Code128,
         QString::fromLatin1("AB\xC3"),
         [](const BarcodeObject& b) { EXPECT_EQ(DetailsAs<Code128Details>(b.Details)->Subset, Code128Subset::B); }},
        {"UCC case mode fills 19 digits", "^BCN,100,Y,N,N,U^FD12345", Symbology::Sscc, "00000000000012345"},
        {"UCC case mode with another identifier", "^BCN,100,Y,N,N,U^FD0112345678901231000", Symbology::Code128,
         "01123456789012310009"},
        {"QR Code bytes past their count are no data", "^BQN,2,5^FDLM,B0003abcdef", Symbology::QrCode, "abc"},
        {"QR Code byte count under UTF-8", "^CI28^FH^BQN,2,5^FDLM,B0004_C3_A1_C3_A9,N12", Symbology::QrCode,
         QString::fromUtf8("\xC3\xA1\xC3\xA9"
                           "12")},
        {"Code 11", "^B1N,Y,60^FD123", Symbology::Code11, "123",
         [](const BarcodeObject& b) { EXPECT_EQ(b.BarHeight, Um(60)); }},
        {"Code 39", "^B3N,N,60,N^FDABC", Symbology::Code39, "ABC",
         [](const BarcodeObject& b) { EXPECT_EQ(b.HumanReadable->Position, HumanReadablePosition::None); }},
        {"EAN-8", "^B8N,60^FD1234567", Symbology::Ean8, "1234567"},
        // ^B9 takes the ten digits of the UPC-A body and prints the UPC-E they shorten to.
        {"UPC-E, last digit 0 to 2", "^B9N,60^FD1200000345", Symbology::UpcE, "0123450"},
        {"UPC-E, last digit 3", "^B9N,60^FD1230000045", Symbology::UpcE, "0123453"},
        {"UPC-E, last digit 4", "^B9N,60^FD1234000005", Symbology::UpcE, "0123454"},
        {"UPC-E, last digit 5 to 9", "^B9N,60^FD1234500006", Symbology::UpcE, "0123456"},
        {"Code 93", "^BAN,60^FDABC", Symbology::Code93, "ABC"},
        {"EAN-13", "^BEN,60,Y,N^FD770123456789", Symbology::Ean13, "770123456789"},
        {"Industrial 2 of 5", "^BIN,60^FD123", Symbology::Industrial2Of5, "123"},
        {"MSI", "^BMN,N,60^FD123", Symbology::Msi, "123"},
        {"Plessey", "^BPN,N,60^FD123", Symbology::Plessey, "123"},
        {"UPC-A", "^BUN,60^FD01234567890", Symbology::UpcA, "01234567890"},
        {"POSTNET", "^BZN,30^FD12345", Symbology::Postnet, "12345"},
        {"Intelligent Mail", "^BZN,30,N,N,3^FD0123", Symbology::UspsIntelligentMail, "0123"},
    };
    for (const Case& c : cases) {
        // The row's code follows ^FO, so it may bring its own ^BY, ^FW, ^CI or ^CT before the
        // barcode command.
        const ZplImportResult r = Zpl("^XA^FO10,10" + c.code + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->Symbology, c.symbology) << c.name;
        EXPECT_EQ(FixedOf(b), c.data) << c.name;
        // A value that was replaced or dropped would leave a note, so an empty list means the row
        // was read in full.
        EXPECT_TRUE(r.Notes.empty()) << c.name;
        if (c.check) {
            SCOPED_TRACE(c.name);
            c.check(*b);
        }
    }
}

// A fixed Aztec size is the same parameter as the correction; our own code writes it back there.
TEST(ZplBarcodes, AztecFixedSizesSurviveImportAndCompile)
{
    const IPrinterLanguage& zpl = *PrinterLanguages::Find(QStringLiteral("zpl"));
    // Both ends of the two ranges: 101 to 104 are the compact sizes and 201 to 232 the full ones.
    for (const int32_t size : {101, 104, 201, 232}) {
        SCOPED_TRACE(size);
        const QString command = QStringLiteral("^BON,5,N,%1,N,1,0").arg(size);
        const ZplImportResult first = Zpl("^XA^FO10,10" + command + "^FDTAREL^FS^XZ");
        const auto* d = DetailsOf<AztecDetails>(Only<BarcodeObject>(first));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->SymbolSize, size);
        // One parameter holds either a size or a correction percentage, so a fixed size leaves the
        // correction at 0.
        EXPECT_EQ(d->ErrorCorrection, 0);
        const CompileResult code = JobCompiler::Compile(zpl, *first.Document, PrintJob(PrintJobSettings{}));
        // The search text stops before the last parameter, which may therefore be written in
        // another way.
        EXPECT_TRUE(code.Text.contains(QStringLiteral("^BON,5,N,%1,N,1").arg(size))) << code.Text.toStdString();
        // The compiled bytes are imported again, so the size must survive the whole circle and not
        // just appear in the text.
        const ZplImportResult second = ZplImporter::Import(code.Data, 203, QStringLiteral("again"));
        const auto* again = DetailsOf<AztecDetails>(Only<BarcodeObject>(second));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->SymbolSize, size);
    }
    // The rune and sizes past the ranges fix nothing.
    for (const char* other : {"^BON,5,N,300", "^BON,5,N,105", "^BON,5,N,233"}) {
        // 105 and 233 lie one past the end of each range, and 300 is the rune.
        const ZplImportResult r = Zpl(QStringLiteral("^XA^FO10,10%1^FDTAREL^FS^XZ").arg(other));
        EXPECT_FALSE(Only<BarcodeObject>(r)->Details) << other;
    }
}

TEST(ZplBarcodes, CheckDigitsFollowEachCommandsOwnParameter)
{
    struct Case {
        const char* code;
        QString data;  // as the label keeps it
        bool include;
        QString printed;  // the characters the symbol encodes
        bool noted = false;  // a note says what could not be kept
    };
    // Worked by hand: MSI mod 10 doubles every second digit from the right, so 123 gives 6 + 2 + 2
    // = 10 and the digit 0. Mode C repeats that on 1230: 0 + 3 + 4 + 1 = 8, so 2. For D, 3 x 2 + 2
    // x 3 + 1 x 4 = 16 leaves 5 by 11, and 11 - 5 = 6. Code 39 sums 75 for ABC-123, and 75 - 43 =
    // 32 is W. Code 11 gives 3 + 4 + 3 = 10, written as a dash.
    const Case cases[] = {
        {"^B3N,N,75,Y,N^FD12345678", "12345678", false, "12345678"},
        {"^B3N,,75^FDABC-123", "ABC-123", false, "ABC-123"},
        {"^B3N,Y,75^FDABC-123", "ABC-123", true, "ABC-123W"},
        {"^BMN,A,60^FD123", "123", false, "123"},
        {"^BMN,B,60^FD123", "123", true, "1230"},
        {"^BMN,,60^FD123", "123", true, "1230"},
        {"^BMN,C,60^FD123", "1230", true, "12302"},
        // D: mod 11 (weights 2 to 7 from the right) into the data, then the symbol's mod 10.
        {"^BMN,D,60^FD123", "1236", true, "12369"},
        {"^BMN,D,60^FD6", "6", true, "67", true},  // a mod 11 of 10 has no digit
        // Code 11: N (the default) two check digits, Y one; the symbol adds its own from ten on.
        {"^B1N,N,60^FD123", "123-", true, "123-"},
        {"^B1N,,60^FD123", "123-", true, "123-"},
        {"^B1N,Y,60^FD123", "123", true, "123"},
        {"^B1N,N,60^FD1234567890", "1234567890", true, "1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const ZplImportResult r = Zpl(QStringLiteral("^XA^FO10,10") + c.code + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        EXPECT_EQ(FixedOf(b), c.data);
        ASSERT_TRUE(b->CheckDigit);
        EXPECT_EQ(b->CheckDigit->Include, c.include);
        // Prepare adds the digits that belong to the data. For Code 11 it returns the data
        // unchanged although Include is set, as the symbol's own digits are not part of this
        // string.
        EXPECT_EQ(BarcodeData::Prepare(*b, c.data).Data, c.printed);
        // Compared in both directions: a row that loses nothing must not be noted either.
        EXPECT_EQ(NoteOf(r, ImportCode::ValuesUnreadable) != nullptr, c.noted);
    }
}

TEST(ZplBarcodes, Code128InvocationCodesAreReadAsThePrinterReadsThem)
{
    struct Case {
        const char* name;
        const char* data;
        Symbology symbology;
        QString kept;
        // Empty where the label keeps no subset. That holds for the rows that change subset or
        // contain an inner FNC1, for modes A and D, and for GS1 data.
        std::optional<Code128Subset> subset;
        // Goes into the last parameter of ^BC. The empty default leaves a trailing comma, which
        // reads as no mode.
        const char* mode = "";
    };
    // In subset A, data comes as two-digit code values: 33 is A, 34 is B and 73 is a tab. FNC4
    // adds 128 to the next character, so a, 0x61, becomes 0xE1; two in a row lift everything until
    // two more, and a single one in between lowers one character. The same code depends on the
    // subset: >6 is FNC4 in subset B but a change to B in subset C, and >7 is FNC4 in A but a
    // change to A in B.
    const Case cases[] = {
        {"FNC4 in subset B", ">:AB>6aCD", Symbology::Code128,
         QString::fromLatin1("AB\xE1"
                             "CD"),
         Code128Subset::B},
        {"FNC4 in subset A", ">93334>7333536", Symbology::Code128,
         QString::fromLatin1("AB\xC1"
                             "CD"),
         Code128Subset::A},
        {"two FNC4 lift all that follow", ">:>6>6ab>6>6c", Symbology::Code128,
         QString::fromLatin1("\xE1\xE2"
                             "c"),
         Code128Subset::B},
        {"one FNC4 among lifted ones lowers", ">:>6>6a>6bc", Symbology::Code128,
         QString::fromLatin1("\xE1"
                             "b\xE3"),
         Code128Subset::B},
        {"an inner FNC1", "AB>8CD", Symbology::Code128,
         QStringLiteral("AB\x1D"
                        "CD"),
         std::nullopt},
        {"a change to subset A", "A>734", Symbology::Code128, "AB", std::nullopt},
        {"^, > and ~ through their code values", ">:A><B>0C>=D", Symbology::Code128, "A^B>C~D", Code128Subset::B},
        {"subset A in pairs of digits", ">93334733536", Symbology::Code128, QStringLiteral("AB\tCD"), Code128Subset::A},
        {"what is no pair in subset A has no character", ">9ABC", Symbology::Code128, "", Code128Subset::A},
        {"subsets C, B and A in one symbol", ">;382436>6CODE128>752375152", Symbology::Code128, "382436CODE128TEST",
         std::nullopt},
        {"no start code is subset B", "123456", Symbology::Code128, "123456", Code128Subset::B},
        {"mode A reads > as it stands", "A>0B", Symbology::Code128, "A>0B", std::nullopt, "A"},
        {"mode A reads a start code as data", ">;1234", Symbology::Code128, ">;1234", std::nullopt, "A"},
        {"mode D reads > as it stands", "(21)=<>0?", Symbology::Gs1_128, "(21)=<>0?", std::nullopt, "D"},
        {"DEL", ">:A>1B", Symbology::Code128,
         QStringLiteral("A\x7F"
                        "B"),
         Code128Subset::B},
        {"FNC1 first after start code A", ">9>816171718192021222324251617181917", Symbology::Gs1_128,
         "(01)12345678901231", std::nullopt},
        {"a > escaped inside GS1 data", ">;>810A>0B", Symbology::Gs1_128, "(10)A>B", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r =
            Zpl(QStringLiteral("^XA^FO10,10^BCN,100,Y,N,N,") + c.mode + "^FD" + c.data + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Symbology, c.symbology);
        EXPECT_EQ(FixedOf(b), c.kept);
        const auto* d = DetailsAs<Code128Details>(b->Details);
        // A barcode without Code 128 details counts as one with no subset, so a row with nullopt
        // also proves that no details were made.
        EXPECT_EQ(d ? std::optional(d->Subset) : std::nullopt, c.subset);
    }
}

TEST(ZplBarcodes, CommandsWithoutCounterpartAreSkippedWithANote)
{
    for (const char* code : {"B4", "B5", "BB", "BJ", "BL", "BS", "BT"}) {
        const ZplImportResult r = Zpl(QStringLiteral("^XA^FO10,10^") + code + "N,100^FD123^FS^XZ");
        // The field is dropped whole; its data must not turn into a text object instead.
        EXPECT_TRUE(r.Document->Objects.empty()) << code;
        ASSERT_TRUE(NoteOf(r, ImportCode::BarcodeNotSupported)) << code;
        // The argument is the command with its caret and without its parameters, such as ^B4.
        EXPECT_EQ(NoteOf(r, ImportCode::BarcodeNotSupported)->Argument, QStringLiteral("^") + code);
    }
}

TEST(ZplBarcodes, TypesetOriginAndOrientation)
{
    // ^FT names the foot of the bars: 110 - 100 = 10 is their top. The readable line hangs below
    // the origin and does not count.
    const ZplImportResult upright = Zpl("^XA^FT10,110^BCN,100^FD1^FS^XZ");
    const auto* up = Only<BarcodeObject>(upright);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->Y, Um(10));
    const ZplImportResult sideways = Zpl("^XA^FT10,110^BCR,100^FD1^FS^XZ");
    const auto* turned = Only<BarcodeObject>(sideways);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->Y, Um(110));
    EXPECT_EQ(turned->Rotation, 90);
    // Turned by 90 degrees, the symbol keeps the origin's own Y of 110, and the anchor says which
    // corner it is. Moving it by the height, as for the upright one, would misplace it.
    EXPECT_EQ(turned->Anchor, AnchorPoint::BottomLeft);
}

TEST(ZplBarcodes, TypesetTwoDimensionalSymbolsStandOnTheirOwnHeight)
{
    // ^FT is the bottom left corner: every symbol drawn ends on the origin's line, a QR Code seven
    // modules above it.
    struct Case {
        const char* field;
        int32_t foot;  // dots
    };
    // Seven modules of 6 dots lift the first QR Code by 42 to 358, and modules of 4 lift the last
    // by 28 to 372. That last row sets a ^BY height of 30 to show that it plays no part under ^FT,
    // unlike under ^FO.
    const Case cases[] = {{"^BQN,2,6^FDQA,Hello", 400 - 7 * 6},
                          {"^BXN,8,200^FDTAREL", 400},
                          {"^BY2^B7N,8,3^FDTAREL Dorivur", 400},
                          {"^BON,5^FDTAREL", 400},
                          {"^BY3,3,30^BQN,2,4^FDQA,Hello", 400 - 7 * 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ZplImportResult r = Zpl(QStringLiteral("^XA^FT100,400") + c.field + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        // Measured on the drawing, because the height of these symbols follows from their data and
        // is not written in the field.
        const auto box = BarcodeLayout::DrawingBox(*b, FixedOf(b), 203, FieldOrientation::Normal);
        ASSERT_TRUE(box);
        // Keeps the next line from passing on a box with hardly any height that happens to end at
        // the right place.
        EXPECT_GT(box->Height, 20);
        EXPECT_EQ(box->Y + box->Height, c.foot);
        EXPECT_EQ(box->X, 100);
    }
}

TEST(ZplBarcodes, TypesetTurnedSymbolsKeepTheirOriginOnTheFootOfTheirContent)
{
    // The ^FT origin is the foot of the bars (or the symbol) on their left, and turns with them:
    // R puts it at the top left of the drawing, I at the top right, B at the bottom right.
    struct Case {
        const char* field;
        int32_t left, top;  // of the drawing, dots
    };
    const Case cases[] = {
        {"^BY2^BCN,100,N^FDROT-I", 400, 200},       {"^BY2^BCR,100,N^FDROT-I", 400, 300},
        {"^BY2^BCI,100,N^FDROT-I", 400 - 180, 300}, {"^BY2^BCB,100,N^FDROT-I", 400 - 100, 300 - 180},
        {"^BXI,7,200^FDTAREL", 400 - 84, 300},  // 12 x 12 modules
        {"^BXB,7,200^FDTAREL", 400 - 84, 300 - 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const ZplImportResult r = Zpl(QStringLiteral("^XA^FT400,300") + c.field + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        // The box depends on the orientation, so the stored rotation in degrees has to be turned
        // into one of the four that ZPL knows first.
        const auto orientation = LabelLayout::ToOrientation(b->Rotation);
        ASSERT_TRUE(orientation);
        const auto box = BarcodeLayout::DrawingBox(*b, FixedOf(b), 203, *orientation);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->X, c.left);
        EXPECT_EQ(box->Y, c.top);
    }
    // Upside down, the interpretation line stands above the bars, whose foot is on the origin.
    const ZplImportResult r = Zpl("^XA^FT400,300^BY2^BCI,100^FDROT-I^FS^XZ");
    const auto* b = Only<BarcodeObject>(r);
    ASSERT_TRUE(b);
    const auto box = BarcodeLayout::DrawingBox(*b, FixedOf(b), 203, FieldOrientation::Inverted180);
    ASSERT_TRUE(box);
    // More than the 100 dots of the bars, so the readable line really is inside the box.
    EXPECT_GT(box->Height, 100);
    // The bars fill the lowest 100 dots of the box and begin at the origin's line, 300; the text
    // takes what is above them.
    EXPECT_EQ(box->Y + box->Height - 100, 300);
    // The origin is at the right end of the bars when they are upside down, so the box ends at
    // 400.
    EXPECT_EQ(box->X + box->Width, 400);
}

TEST(ZplBarcodes, AQrCodeStandsBelowItsOriginByTheBarHeightLessOne)
{
    struct Case {
        const char* code;
        int32_t y;  // dots
    };
    // The offset is the ^BY height less one: with the default of 10 it is 60 + 9 = 69, with 1 it
    // is 60, and with 30 it is 60 + 29 = 89. A Data Matrix stays on its origin.
    const Case cases[] = {
        {"^FO60,60^BQN,2,6^FDQA,Hello", 69},
        {"^BY2,2,1^FO60,60^BQN,2,6^FDQA,Hello", 60},
        {"^BY2,2,30^FO60,60^BQN,2,6^FDQA,Hello", 89},
        {"^FO60,60^BXN,6,200^FDHello", 60},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl(QStringLiteral("^XA") + c.code + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b) << c.code;
        EXPECT_EQ(b->Y, Um(c.y)) << c.code;
    }
}

TEST(ZplBarcodes, Gs1ApplicationIdentifierLengths)
{
    struct Case {
        const char* text;
        int32_t length;
    };
    // The answer is how many leading characters form the identifier: 2 for 01, 4 for 3103. 0 means
    // that none can be read, as with a single digit or a letter among the first two characters.
    const Case cases[] = {{"7103", 3}, {"7230", 4}, {"0112", 2}, {"2345", 3}, {"3103", 4},
                          {"8005", 4}, {"1", 0},    {"A1", 0},   {"1A", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZplImporter::Builder::Gs1AiLength(QString::fromLatin1(c.text)), c.length) << c.text;
}

TEST(ZplBarcodes, ALabelWithoutItsSizeHoldsEachSymbolAsTheEncoderDrawsIt)
{
    // None of these fields sets a label size, so the importer has to find it from the symbol. The
    // data varies the ways a width grows: an added check digit, a long Code 128, wide and narrow
    // bars, and a matrix.
    for (const char* field : {"^BY3^BMN,B,100^FD123456789012", "^BY3^BCN,100,N^FDabcdefghijkl",
                              "^BY3^B3N,N,100,N^FDABCDEFGH", "^BQN,2,10^FDQA,TAREL Dorivur 2026"}) {
        SCOPED_TRACE(field);
        const ZplImportResult r = Zpl(QStringLiteral("^XA^FO20,20") + field + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        const auto box = BarcodeLayout::DrawingBox(*b, FixedOf(b), 203, FieldOrientation::Normal);
        ASSERT_TRUE(box);
        // The label may be larger than the symbol's far edge but not smaller, or the print would
        // be cut. Position and size are added in dots first and converted once.
        EXPECT_GE(r.Document->Setup.Width, Um(box->X + box->Width));
        EXPECT_GE(r.Document->Setup.Height, Um(box->Y + box->Height));
        // The stored width must be that of the drawing exactly, since an estimate would be out of
        // step with the printed symbol.
        EXPECT_EQ(b->Width, Um(box->Width));
    }
}

TEST(ZplBarcodes, AWrongCheckDigitIsNotedAtImportAndCompile)
{
    // The weighted sum of 0950110153000 is 47, so its check digit is 3, and the 4 at the end of
    // the data is wrong.
    const ZplImportResult r = Zpl("^XA^FO10,10^BCN,80,Y,N,N^FD>;>80109501101530004^FS^XZ");
    const auto* b = Only<BarcodeObject>(r);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Symbology, Symbology::Gs1_128);
    // The note names the object, the application identifier, the digit found and the right one.
    EXPECT_EQ(r.Notes,
              (std::vector<ImportNote>{{ImportCode::CheckDigitReplaced, QStringLiteral("Código1 (01) 4 → 3")}}));
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), *r.Document,
                                                    FixedJob(), RendererOptions());
    // The compiler raises its own warning, so the document still holds the digit as it was read
    // and the correction happens when printing.
    EXPECT_EQ(code.Warnings,
              (std::vector<PrintWarning>{PrintWarning::Of(WarningCode::CheckDigitCorrected, QStringLiteral("Código1"),
                                                          QStringLiteral("(01) 4 → 3"))}));
    // A right digit says nothing.
    EXPECT_TRUE(Zpl("^XA^FO10,10^BCN,80,Y,N,N^FD>;>80109501101530003^FS^XZ").Notes.empty());
}

TEST(ZplBarcodes, APdf417SaysWhatItsLabelCannotHold)
{
    struct Case {
        const char* name;
        QString code;
        std::vector<ImportNote> notes;
    };
    // A row of 5 dots at module 2 is 2.5 modules, which the label cannot hold in whole modules,
    // and the level left out means 0; each gets a note. With 6 dots the row is 3 modules, the
    // level is given, and nothing is said.
    const Case cases[] = {
        {"rows of 5 dots at module 2, level 0 by default",
         "^BY2^B7N,5^FDTAREL",
         {{ImportCode::Pdf417LevelZero, QStringLiteral("Código1")},
          {ImportCode::Pdf417RowHeight, QStringLiteral("5")}}},
        {"whole modules and a level", "^BY2^B7N,6,2^FDTAREL", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplRoundTrip trip = ZplThereAndBack("^XA^FO10,10" + c.code + "^FS^XZ");
        // Just the notes of the first import count here, in this order; the compile that follows
        // only has to end without errors.
        EXPECT_EQ(trip.First.Notes, c.notes);
        EXPECT_FALSE(trip.Code.HasErrors());
    }
}

TEST(ZplBarcodes, AMaxiCodeKeepsItsSizeWhateverItsData)
{
    // Short data, and more than the symbol can hold: the printer's symbol is the same size.
    for (const QString& data :
         {QStringLiteral("001840152382802TEST"), QStringLiteral("001840152382802") + QString(300, u'A')}) {
        // The second text has 315 characters, far past the 93 a MaxiCode can hold. Import must
        // still give the symbol its size without having encoded the data.
        const ZplImportResult r = Zpl("^XA^FO10,10^BD2,1,1^FD" + data + "^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        // A MaxiCode has one fixed size, 209 x 201 dots at 203 dpi, so both texts must give the
        // same numbers. The length of the data is printed on failure to tell the two apart.
        EXPECT_EQ(b->Width, Um(209)) << data.size();
        EXPECT_EQ(b->Height, Um(201)) << data.size();
    }
}
