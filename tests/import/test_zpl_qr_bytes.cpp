#include "ImportSupport.h"

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(ZplBarcodes, QrByteCountsAreOfUtf8Bytes)
{
    // Under UTF-8 a byte segment's count covers each character's bytes, so the next segment
    // starts where the count ends however long the characters are.
    struct Case {
        const char* name;
        const char* field;
        const char* data;
    };
    const Case cases[] = {
        {"three-byte character", "LM,B0003_E2_82_AC,N12",
         "\xE2\x82\xAC"
         "12"},
        {"four-byte character", "LM,B0005_F0_9F_98_80x,N7", "\xF0\x9F\x98\x80x7"},
        {"one-, two- and three-byte characters", "LM,B0006a_C3_B1_E2_82_AC,A9",
         "a\xC3\xB1\xE2\x82\xAC"
         "9"},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl(QStringLiteral("^XA^CI28^FO10,10^FH^BQN,2,5^FD") + QString::fromUtf8(c.field)
                                      + QStringLiteral("^FS^XZ"));
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b) << c.name;
        EXPECT_EQ(b->Symbology, Symbology::QrCode) << c.name;
        EXPECT_EQ(FixedOf(b), QString::fromUtf8(c.data)) << c.name;
    }
}

TEST(ZplBarcodes, QrBytesForcedOnWhatAShorterModeTakesAreNoted)
{
    // The symbol is encoded in the modes its data call for: bytes forced on digits print another size.
    struct Case {
        const char* name;
        const char* field;
        bool noted;
    };
    const Case cases[] = {
        {"digits forced into bytes", "HM,B002012345678901234567890", true},
        {"capitals and digits forced into bytes", "HM,B0006ABC123", true},
        {"bytes that need bytes", "HM,B0006abc123", false},
        {"digits in their own mode", "HM,N12345", false},
        {"automatic", "HA,12345", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r =
            Zpl(QStringLiteral("^XA^FO10,10^BQN,2,5^FD") + QString::fromLatin1(c.field) + QStringLiteral("^FS^XZ"));
        ASSERT_TRUE(Only<BarcodeObject>(r));
        EXPECT_EQ(NoteOf(r, ImportCode::QrModesNotKept) != nullptr, c.noted);
    }
}
