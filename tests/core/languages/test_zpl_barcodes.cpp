#include "ZplTestSupport.h"

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

BarcodeObject& Barcode(LabelDocument& d, Symbology s, const QString& value, int32_t x = 0, int32_t y = 0)
{
    auto& b = Add<BarcodeObject>(d, x, y, 40000, 15000);
    b.Symbology = s;
    b.Source = ValueSource::Fixed(value);
    return b;
}

template <class T>
T& Details(BarcodeObject& b)
{
    auto d = std::make_unique<T>();
    T& ref = *d;
    b.Details = std::move(d);
    return ref;
}

}  // namespace

TEST(ZplBarcodes, NativeCommands)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString value;
        std::function<void(BarcodeObject&)> adjust;
        QString expected;
    };
    const auto none = [](BarcodeObject&) {};
    const QString pdfLevel = QString::number(BarcodeData::Pdf417SecurityLevel(QStringLiteral("hola")));
    const Case cases[] = {
        {"EAN-13 leaves the check digit to the printer", Symbology::Ean13, QStringLiteral("750123456789"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BEN,80,Y,N^FD750123456789^FS\n")},
        {"EAN-13 with its check digit", Symbology::Ean13, QStringLiteral("7501234567893"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BEN,80,Y,N^FD750123456789^FS\n")},
        {"EAN-8", Symbology::Ean8, QStringLiteral("9638507"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^B8N,80,Y,N^FD9638507^FS\n")},
        {"UPC-A", Symbology::UpcA, QStringLiteral("03600029145"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BUN,80,Y,N,Y^FD03600029145^FS\n")},
        {"Codabar start and stop go into the command", Symbology::Codabar, QStringLiteral("C1234D"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BKN,N,80,Y,N,C,D^FD1234^FS\n")},
        {"Code 11 short data has two check digits", Symbology::Code11, QStringLiteral("123-45"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^B1N,Y,80,Y,N^FD123-45^FS\n")},
        // The origin stands on the bars: the line above them prints above it.
        {"Code 93 text above", Symbology::Code93, QStringLiteral("ABC"),
         [](BarcodeObject& b) { b.HumanReadable->Position = HumanReadablePosition::Above; },
         QStringLiteral("^FO0,20^BY2,3.0,80^BAN,80,Y,Y,N^FDABC^FS\n")},
        // Mode A reads ">" as it stands, some readers through invocation codes: mode N is read alike.
        {"Code 128 automatic with > goes as its symbol characters in mode N", Symbology::Code128, QStringLiteral("A>B"),
         none, QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,Y,N,N,N^FD>9333034^FS\n")},
        {"Code 128 automatic with ^ and ~ too", Symbology::Code128, QStringLiteral("a^b~"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,Y,N,N,N^FD>:a><b>=^FS\n")},
        {"Code 128 B doubles >", Symbology::Code128, QStringLiteral("A>B"),
         [](BarcodeObject& b) { Details<Code128Details>(b).Subset = Code128Subset::B; },
         QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,Y,N,N,N^FD>:A>0B^FS\n")},
        {"Code 128 A in pairs of digits", Symbology::Code128, QStringLiteral("AB\tCD"),
         [](BarcodeObject& b) { Details<Code128Details>(b).Subset = Code128Subset::A; },
         QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,Y,N,N,N^FD>93334733536^FS\n")},
        {"Code 128 C", Symbology::Code128, QStringLiteral("123456"),
         [](BarcodeObject& b) { Details<Code128Details>(b).Subset = Code128Subset::C; },
         QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,Y,N,N,N^FD>;123456^FS\n")},
        {"GS1-128 sends the element string", Symbology::Gs1_128, QStringLiteral("(01)07501234567893(10)LOT1"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,Y,N,N,D^FD(01)07501234567893(10)LOT1^FS\n")},
        {"turned 90 and no text", Symbology::Msi, QStringLiteral("1234"),
         [](BarcodeObject& b) {
             b.Rotation = 90;
             b.X = 20000;
             b.HumanReadable->Position = HumanReadablePosition::None;
         },
         QStringLiteral("^FO80,0^BY2,3.0,80^BMR,A,80,N,N,N^FD12344^FS\n")},
        {"Postnet", Symbology::Postnet, QStringLiteral("12345"), none,
         QStringLiteral("^FO0,0^BY2,3.0,80^BZN,80,N,N,0^FD12345^FS\n")},
        {"DataBar omnidirectional", Symbology::Gs1DataBarOmnidirectional, QStringLiteral("07501234567893"), none,
         QStringLiteral("^FO0,0^BRN,1,2,1,80,22^FD0750123456789^FS\n")},
        {"DataBar expanded stacked segments are even", Symbology::Gs1DataBarExpandedStacked,
         QStringLiteral("(01)07501234567893"), [](BarcodeObject& b) { Details<DataBarDetails>(b).SegmentsPerRow = 7; },
         QStringLiteral("^FO0,0^BRN,6,2,1,80,6^FD(01)07501234567893^FS\n")},
        {"QR with version is native", Symbology::QrCode, QStringLiteral("hola"),
         [](BarcodeObject& b) {
             auto& q = Details<QrCodeDetails>(b);
             q.Version = 5;
             q.ErrorCorrection = QrErrorCorrection::H;
             q.Model = 1;
         },
         QStringLiteral("^FO0,0^BY2,2,1^BQN,1,2^FDHA,hola^FS\n")},
        {"Data Matrix lets the printer choose the size", Symbology::DataMatrix, QStringLiteral("hola"), none,
         QStringLiteral("^FO0,0^BXN,2,200,,,,,1^FDhola^FS\n")},
        {"Data Matrix rectangle with a size", Symbology::DataMatrix, QStringLiteral("hola"),
         [](BarcodeObject& b) {
             auto& m = Details<DataMatrixDetails>(b);
             m.Shape = DataMatrixShape::Rectangle;
             m.Columns = 32;
             m.Rows = 8;
         },
         QStringLiteral("^FO0,0^BXN,2,200,32,8,,,2^FDhola^FS\n")},
        {"GS1 Data Matrix uses FNC1 escapes", Symbology::Gs1DataMatrix, QStringLiteral("(10)LOT1(01)07501234567893"),
         none, QStringLiteral("^FO0,0^BXN,2,200,,,,_,1^FD_110LOT1_10107501234567893^FS\n")},
        {"GS1-128 with a \">\" goes as its symbol characters in mode N", Symbology::Gs1_128, QStringLiteral("(21)=<>?"),
         none,
         // Its own interpretation line, with the parentheses that mode N leaves out.
         QStringLiteral("^FO0,0^BY2,3.0,80^BCN,80,N,N,N,N^FD>9>8181729283031^FS\n"
                        "^FO0,82^A0N,17,17^FB224,1,0,C^FD(21)=<>?^FS\n")},
        {"PDF417 with the encoder's shape", Symbology::Pdf417, QStringLiteral("hola"), none,
         QStringLiteral("^FO0,0^BY2^B7N,6,") + pdfLevel + QStringLiteral(",2,6,N^FDhola^FS\n")},
        {"PDF417 with its own options", Symbology::Pdf417, QStringLiteral("hola"),
         [](BarcodeObject& b) {
             auto& p = Details<Pdf417Details>(b);
             p.SecurityLevel = 4;
             p.Columns = 3;
             p.Rows = 20;
             p.Truncated = true;
             b.RowHeight = 4;
         },
         QStringLiteral("^FO0,0^BY2^B7N,8,4,3,20,Y^FDhola^FS\n")},
        {"MicroPDF417", Symbology::MicroPdf417, QStringLiteral("hola"),
         [](BarcodeObject& b) { Details<MicroPdf417Details>(b).Mode = 40; },
         QStringLiteral("^FO0,0^BY2^BFN,4,33^FDhola^FS\n")},
        {"Aztec", Symbology::Aztec, QStringLiteral("hola"),
         [](BarcodeObject& b) { Details<AztecDetails>(b).ErrorCorrection = 23; },
         QStringLiteral("^FO0,0^BON,2,N,23,N,1^FDhola^FS\n")},
        {"MaxiCode", Symbology::MaxiCode, QStringLiteral("hola"),
         [](BarcodeObject& b) { Details<MaxiCodeDetails>(b).Mode = 9; }, QStringLiteral("^FO0,0^BD6,1,1^FDhola^FS\n")},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        c.adjust(Barcode(d, c.symbology, c.value));
        const auto r = Compile(d);
        EXPECT_EQ(Body(r.Text), c.expected) << c.name;
        EXPECT_FALSE(r.HasErrors()) << c.name;
    }
}

TEST(ZplBarcodes, RatioAndModule)
{
    struct Case {
        double ratio;
        int32_t module;
        QString by;
        std::optional<QString> adjusted;
    };
    const Case cases[] = {
        {2.25, 250, QStringLiteral("^BY2,2.2,80"), std::nullopt},
        {3.5, 250, QStringLiteral("^BY2,3.0,80"), std::nullopt},
        {1.0, 250, QStringLiteral("^BY2,2.0,80"), std::nullopt},
        {2.5, 50, QStringLiteral("^BY1,2.5,80"), QStringLiteral("1")},
        {2.5, 2000, QStringLiteral("^BY10,2.5,80"), QStringLiteral("10")},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        auto& b = Barcode(d, Symbology::Code39, QStringLiteral("AB"));
        b.WideToNarrowRatio = c.ratio;
        b.XDimension = c.module;
        const auto r = Compile(d);
        EXPECT_TRUE(r.Text.contains(c.by)) << c.ratio << " " << r.Text.toStdString();
        std::vector<PrintWarning> expected;
        if (c.adjusted)
            expected.push_back(PrintWarning::Of(WarningCode::ModuleSizeAdjusted, QStringLiteral("obj1"), c.adjusted));
        EXPECT_EQ(r.Warnings, expected) << c.ratio;
    }
}

TEST(ZplBarcodes, DataProblemsLeaveTheBarcodeOut)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString value;
        WarningCode code;
    };
    const Case cases[] = {
        {"empty", Symbology::Code39, QString(), WarningCode::BarcodeDataEmpty},
        {"bad character", Symbology::Ean13, QStringLiteral("75012345678X"), WarningCode::BarcodeInvalidCharacters},
        {"bad length", Symbology::Postnet, QStringLiteral("1234"), WarningCode::BarcodeInvalidLength},
        {"wrong check digit", Symbology::Ean13, QStringLiteral("7501234567890"), WarningCode::BarcodeWrongCheckDigit},
        {"not GS1", Symbology::Gs1_128, QStringLiteral("hola"), WarningCode::BarcodeInvalidGs1},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        Barcode(d, c.symbology, c.value).CheckDigit->Mode = CheckDigitMode::Verify;
        const auto r = Compile(d);
        EXPECT_EQ(Body(r.Text), QString()) << c.name;
        ASSERT_EQ(r.Warnings.size(), 1u) << c.name;
        EXPECT_EQ(r.Warnings[0].Code, c.code) << c.name;
        EXPECT_TRUE(r.HasErrors()) << c.name;
    }
    LabelDocument d;
    Details<Code128Details>(Barcode(d, Symbology::Code128, QStringLiteral("12345"))).Subset = Code128Subset::C;
    const auto r = Compile(d);
    EXPECT_EQ(Body(r.Text), QString());
    EXPECT_EQ(r.Warnings,
              (std::vector{PrintWarning::Of(WarningCode::Code128SubsetCInvalidData, QStringLiteral("obj1"),
                                            QStringLiteral("12345"))}));
}

TEST(ZplBarcodes, InterleavedBearerBars)
{
    LabelDocument d;
    auto& b = Barcode(d, Symbology::Itf14, QStringLiteral("07501234567893"), 50000, 20000);
    b.BearerBar = BearerBarOptions{BearerBarMode::Fixed, 1000, 1, false};
    EXPECT_EQ(Body(Compile(d).Text),
              QStringLiteral("^FO400,168^BY2,3.0,80^B2N,80,N,N,N^FD07501234567893^FS\n"
                             "^FO400,258^A0N,17,17^FB270,1,0,C^FD07501234567893^FS\n"
                             "^FO400,160^GB270,8,8^FS\n"
                             "^FO400,248^GB270,8,8^FS\n"));
    b.BearerBar->ShowVerticalBars = true;
    EXPECT_TRUE(Body(Compile(d).Text).endsWith(QStringLiteral("^FS\n^FO400,160^GB270,96,8^FS\n")));

    b.Rotation = 180;
    const auto turned = Compile(d);
    // Upside down, the interpretation line stands above the bars, outside the field's origin.
    EXPECT_EQ(Body(turned.Text), QStringLiteral("^FO130,72^BY2,3.0,80^B2I,80,Y,N,N^FD07501234567893^FS\n"));
    EXPECT_EQ(turned.Warnings,
              (std::vector{PrintWarning::Of(WarningCode::BearerBarsNotRotated, QStringLiteral("obj1"))}));
}

TEST(ZplBarcodes, OwnTextOnlyPrintsUnrotated)
{
    LabelDocument d;
    auto& b = Barcode(d, Symbology::Code39FullAscii, QStringLiteral("a\\b"));
    b.CheckDigit->Include = false;
    const QString upright = Body(Compile(d).Text);
    EXPECT_TRUE(upright.contains(QStringLiteral("^B3N,N,80,N,N^FD")));
    // The own text is a one-line block, where a backslash must be doubled.
    EXPECT_TRUE(upright.contains(QStringLiteral(",1,0,C^FDa\\\\b^FS\n"))) << upright.toStdString();

    b.Rotation = 90;
    b.X = 20000;
    const auto r = Compile(d);
    EXPECT_FALSE(r.Text.contains(QStringLiteral("^A0")));
    EXPECT_TRUE(r.Text.contains(QStringLiteral("^B3R,N,80,N,N")));
    EXPECT_EQ(r.Warnings,
              (std::vector{PrintWarning::Of(WarningCode::HumanReadableNotRotated, QStringLiteral("obj1"))}));
}

TEST(ZplBarcodes, GraphicPaths)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString value;
        int32_t rotation;
        WarningCode code;
    };
    const Case cases[] = {
        {"QR turned 90", Symbology::QrCode, QStringLiteral("hola"), 90, WarningCode::GraphicRotation},
        {"Micro QR has no command", Symbology::MicroQr, QStringLiteral("hola"), 0, WarningCode::GraphicNoCommand},
        {"GS1 QR prints as a graphic", Symbology::Gs1QrCode, QStringLiteral("(01)07501234567893"), 0,
         WarningCode::GraphicNoCommand},
        {"any barcode at 45 degrees", Symbology::Code128, QStringLiteral("x"), 45, WarningCode::GraphicRotation},
    };
    for (const auto& c : cases) {
        const CompileOptions options{std::make_shared<FakeRenderer>()};
        LabelDocument d;
        Barcode(d, c.symbology, c.value, 20000, 20000).Rotation = c.rotation;
        const auto r = Compile(d, Job(), options);
        EXPECT_TRUE(Body(r.Text).contains(QStringLiteral("^GFA,"))) << c.name;
        ASSERT_EQ(r.Warnings.size(), 1u) << c.name;
        EXPECT_EQ(r.Warnings[0].Code, c.code) << c.name;
    }
    // A graphic barcode with bad data is not drawn either.
    const CompileOptions options{std::make_shared<FakeRenderer>()};
    LabelDocument d;
    Barcode(d, Symbology::Gs1QrCode, QStringLiteral("hola"));
    const auto r = Compile(d, Job(), options);
    EXPECT_EQ(Body(r.Text), QString());
    EXPECT_TRUE(Has(r, WarningCode::BarcodeInvalidGs1));
}

// The printer's own choice of shape may differ from the preview's; the encoder's is sent.
TEST(ZplBarcodes, Pdf417TakesTheEncodersShape)
{
    LabelDocument d;
    Barcode(d, Symbology::Pdf417, QStringLiteral("hola"));
    const Pdf417ShapeResult shape =
        BarcodeEncoder::Pdf417Shape(*ObjectAs<BarcodeObject>(d.Objects[0].get()), QStringLiteral("hola"));
    ASSERT_TRUE(shape.Found);
    EXPECT_TRUE(Compile(d).Text.contains(QStringLiteral(",%1,%2,N^FDhola").arg(shape.Columns).arg(shape.Rows)));
}
