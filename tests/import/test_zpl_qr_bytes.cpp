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
