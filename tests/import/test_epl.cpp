#include "ImportSupport.h"

#include "import/EplImporter.h"

#include <QImage>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

ZplImportResult Epl(const QByteArray& code, int32_t dpi = 203)
{
    return EplImporter::Import(code, dpi, QStringLiteral("Prueba"));
}

}  // namespace

TEST(Epl, Commands)
{
    const ImportCase cases[] = {
        {"a text", "N\nA50,20,0,3,1,1,N,\"Hello\"\nP1\n",
         [](const ZplImportResult& r) {
             const auto* t = Only<TextObject>(r);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->Name, QStringLiteral("Texto1"));
             EXPECT_EQ(t->X, 6250);
             EXPECT_EQ(t->Y, 2500);
             EXPECT_EQ(t->Font.SizePoints, 7.1);
             EXPECT_EQ(t->WidthScale, 100);
             EXPECT_FALSE(t->Inverse);
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::BitmapFontsScaled, QStringLiteral("3")}}));
         }},
        {"font sizes", "N\nA1,1,0,1,1,1,N,\"a\"\nA1,1,0,5,1,1,N,\"b\"\nA1,1,3,3,1,2,R,\"c\"\nA1,1,0,3,1,3,N,\"d\"\n",
         [](const ZplImportResult& r) {
             ASSERT_EQ(r.Document->Objects.size(), 4u);
             const auto text = [&r](size_t i) { return ObjectAs<TextObject>(r.Document->Objects[i].get()); };
             EXPECT_EQ(text(0)->Font.SizePoints, 4.3);
             EXPECT_EQ(text(1)->Font.SizePoints, 17.0);
             EXPECT_EQ(text(2)->Font.SizePoints, 14.2);
             EXPECT_EQ(text(2)->Rotation, 270);
             EXPECT_TRUE(text(2)->Inverse);
             EXPECT_DOUBLE_EQ(text(3)->WidthScale, 100.0 / 3);
         }},
        {"an escaped quote and backslash", "N\nA1,1,0,1,1,1,N,\"say \\\"hi\\\" \\\\o/\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(Only<TextObject>(r)), QStringLiteral("say \"hi\" \\o/")); }},
        {"an EAN-8", "N\nB10,10,0,E80,2,2,60,B,\"1234567\"\n",
         [](const ZplImportResult& r) {
             const auto* b = Only<BarcodeObject>(r);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->Symbology, Symbology::Ean8);
             EXPECT_EQ(b->XDimension, Um(2));
             EXPECT_DOUBLE_EQ(b->WideToNarrowRatio, 2.0);
             EXPECT_EQ(b->BarHeight, Um(60));
             EXPECT_EQ(b->HumanReadable->Position, HumanReadablePosition::Below);
         }},
        {"a Code 128 turned", "N\nB10,10,1,1,3,6,80,N,\"ABC\"\n",
         [](const ZplImportResult& r) {
             const auto* b = Only<BarcodeObject>(r);
             EXPECT_EQ(b->Symbology, Symbology::Code128);
             EXPECT_EQ(b->Rotation, 90);
             EXPECT_EQ(b->HumanReadable->Position, HumanReadablePosition::None);
         }},
        {"an unknown barcode type", "N\nB10,10,0,P,2,2,60,B,\"1\"\nLO1,1,2,2\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::BarcodeNotSupported, QStringLiteral("P")}}));
         }},
        {"a QR code with its module", "N\nb10,10,Q,m2,s5,eM,\"Hola\"\n",
         [](const ZplImportResult& r) {
             const auto* b = Only<BarcodeObject>(r);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->Symbology, Symbology::QrCode);
             EXPECT_EQ(b->XDimension, Um(5));
             EXPECT_EQ(FixedOf(b), QStringLiteral("Hola"));
         }},
        {"a Data Matrix without the option", "N\nb10,10,D,\"Hola\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(Only<BarcodeObject>(r)->XDimension, Um(3)); }},
        {"an unknown matrix type", "N\nb10,10,M,\"Hola\"\nLO1,1,2,2\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::BarcodeNotSupported, QStringLiteral("bM")}}));
         }},
        {"lines and boxes", "N\nX10,10,3,110,60\nLO10,10,100,4\nLS0,0,2,100,0\nLE5,5,20,10\n",
         [](const ZplImportResult& r) {
             ASSERT_EQ(r.Document->Objects.size(), 4u);
             const auto* box = ObjectAs<RectangleObject>(r.Document->Objects[0].get());
             EXPECT_EQ(box->Width, Um(100));
             EXPECT_EQ(box->Height, Um(50));
             EXPECT_EQ(box->OutlineThickness, Um(3));
             EXPECT_EQ(box->Fill, FillStyle::None);
             const auto* bar = ObjectAs<RectangleObject>(r.Document->Objects[1].get());
             EXPECT_EQ(bar->Fill, FillStyle::Solid);
             EXPECT_EQ(bar->Height, Um(4));
             const auto* line = ObjectAs<LineObject>(r.Document->Objects[2].get());
             EXPECT_EQ(line->Width, Um(100));
             EXPECT_EQ(line->Thickness, Um(2));
             EXPECT_EQ(line->Rotation, 0);
             EXPECT_EQ(ObjectAs<InverseObject>(r.Document->Objects[3].get())->Name, QStringLiteral("Invertir4"));
         }},
        {"print defaults", "N\nD15\nS0\nQ200,B24\nZB\nLO1,1,2,2\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Document->PrintDefaults.Darkness, 30);
             EXPECT_EQ(r.Document->PrintDefaults.Speed, 1);
             EXPECT_EQ(r.Document->PrintDefaults.Sensing, MediaSensing::BlackMark);
             EXPECT_TRUE(r.Document->Setup.Rotated180);
         }},
        {"more print defaults", "N\nD\nS9\nQ200,0\nZT\nLO1,1,2,2\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Document->PrintDefaults.Darkness, 16);
             EXPECT_EQ(r.Document->PrintDefaults.Speed, 6);
             EXPECT_EQ(r.Document->PrintDefaults.Sensing, MediaSensing::Continuous);
             EXPECT_FALSE(r.Document->Setup.Rotated180);
         }},
        {"q and Q size the label", "N\nq400\nQ200,24\nLO1,1,2,2\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Document->Setup.Width, Um(400));
             EXPECT_EQ(r.Document->Setup.Height, Um(200));
             EXPECT_EQ(r.Document->PrintDefaults.Sensing, MediaSensing::Gap);
         }},
        {"q alone fits the label", "N\nq400\nLO1,1,2,2\n",
         [](const ZplImportResult& r) { EXPECT_EQ(r.Document->Setup.Width, Um(200)); }},
        {"comments, blanks, quiet and ignored words",
         "; comment\n\nN\n N\nI8,A,001\nO\nR10,10\noR\nrN\nJF\nf100\nGG10,10,\"x\"\nEI\nLW1,1,2,2\nLO1,1,2,2\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Notes,
                       (std::vector<ImportNote>{{ImportCode::EraseIgnored, std::nullopt},
                                                {ImportCode::CommandsIgnored, QStringLiteral("  E G")}}));
         }},
        {"only the first format", "N\nLO1,1,2,2\nP1\nN\nLO5,5,2,2\nP1\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Document->Objects.size(), 1u);
             EXPECT_EQ(r.Formats, 2);
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::OnlyFirstFormat, QStringLiteral("2")}}));
         }},
    };
    CheckImports(cases, [](const QByteArray& code) { return Epl(code); });
}

TEST(Epl, BarcodeSelectionsAddACheckDigitOnlyWhereTheyNameOne)
{
    struct Case {
        const char* type;
        const char* data;
        Symbology symbology;
        bool include;
    };
    const Case cases[] = {
        {"3", "ABC-123", Symbology::Code39, false},
        {"3C", "ABC-123", Symbology::Code39, true},
        {"2", "123456", Symbology::Interleaved2Of5, false},
        {"2C", "12345", Symbology::Interleaved2Of5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ZplImportResult r = Epl(QByteArray("N\nB10,10,0,") + c.type + ",2,4,60,B,\"" + c.data + "\"\nP1\n");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Symbology, c.symbology);
        ASSERT_TRUE(b->CheckDigit);
        EXPECT_EQ(b->CheckDigit->Include, c.include);
    }
}

TEST(Epl, GraphicDataIsReadByItsSize)
{
    // 1 byte a row, 4 rows: a line feed and the bytes of "P1" inside the data.
    QByteArray code = "N\r\nGW10,20,1,4,";
    code.append("\nP1\xFF", 4);
    code.append("\r\nA1,1,0,1,1,1,N,\"after\"\r\nP1\r\n");
    const ZplImportResult r = Epl(code);
    ASSERT_TRUE(r.IsValid());
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    const auto* image = ObjectAs<ImageObject>(r.Document->Objects[0].get());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->X, Um(10));
    EXPECT_EQ(image->Height, Um(4));
    EXPECT_EQ(r.Document->Resources[0].FileName, QStringLiteral("epl1.png"));
    const QImage png = QImage::fromData(r.Document->Resources[0].Data, "PNG");
    ASSERT_EQ(png.size(), QSize(8, 4));
    EXPECT_EQ(qGray(png.pixel(0, 3)), 255);  // 0xFF: every bit 1, white
    EXPECT_EQ(qGray(png.pixel(0, 0)), 0);  // 0x0A: the high bits 0, black
    EXPECT_EQ(FixedOf(r.Document->Objects[1].get()), QStringLiteral("after"));
    EXPECT_EQ(r.Formats, 1);
}

TEST(Epl, Validation)
{
    const ZplImportResult noStart = Epl("A50,20,0,3,1,1,N,\"Hello\"\n");
    EXPECT_EQ(noStart.Error, (ImportNote{ImportCode::ErrNotEpl, std::nullopt}));
    EXPECT_EQ(noStart.Document->Objects.size(), 1u);
    EXPECT_EQ(Epl("N\nP1\n").Error, (ImportNote{ImportCode::ErrEmpty, std::nullopt}));
    const ZplImportResult viaEntry = LabelImporter::Import("N\nA50,20,0,3,1,1,N,\"Hello\"\nP1\n", 1201, {});
    EXPECT_TRUE(viaEntry.IsValid());
    EXPECT_EQ(viaEntry.Document->Printer.LanguageId, QStringLiteral("epl"));
}

TEST(Epl, GraphicClaimsPastTheCapsAreNotDecoded)
{
    // The sizes multiply in 64 bits, so a claim past 32 bits never wraps to a small one.
    for (const QByteArray& header : {QByteArray("GW0,0,65536,65537,"), QByteArray("GW0,0,2147483647,2147483647,")}) {
        const ZplImportResult r = Epl("N\nLO1,1,2,2\n" + header + QByteArray(70000, '\x00') + "\nP1\n");
        EXPECT_EQ(r.Document->Objects.size(), 1u) << header.constData();
        EXPECT_EQ(Codes(r.Notes), std::vector<ImportCode>{ImportCode::GraphicNotDecoded}) << header.constData();
    }
}

TEST(Epl, Gs1_128DigitsGetTheirApplicationIdentifiers)
{
    // EPL2's 1E and TSPL's EAN128 both take the element string as bare digits.
    struct Case {
        const char* name;
        QByteArray data;
        Symbology symbology;
        QString value;
        bool noted;
    };
    const Case cases[] = {
        {"a GTIN", "0109501101530003", Symbology::Gs1_128, "(01)09501101530003", false},
        {"a GTIN and a batch",
         "0109501101530003"
         "10LOTE1",
         Symbology::Gs1_128, "(01)09501101530003(10)LOTE1", false},
        {"digits without an identifier's length", "01095", Symbology::Code128, "01095", true},
    };
    for (const Case& c : cases)
        for (const QByteArray& code :
             {"N\nB50,50,0,1E,2,2,80,B,\"" + c.data + "\"\nP1\n",
              "SIZE 3,2\nCLS\nBARCODE 50,50,\"EAN128\",80,1,0,2,2,\"" + c.data + "\"\nPRINT 1\n"}) {
            SCOPED_TRACE(c.name + std::string(" in ") + code.toStdString());
            const ZplImportResult r = LabelImporter::Import(code, 203, QStringLiteral("Prueba"));
            const auto* b = Only<BarcodeObject>(r);
            ASSERT_TRUE(b);
            EXPECT_EQ(b->Symbology, c.symbology);
            EXPECT_EQ(FixedOf(b), c.value);
            EXPECT_EQ(NoteOf(r, ImportCode::Gs1NotRebuilt) != nullptr, c.noted);
            const CompileResult own = JobCompiler::Compile(*PrinterLanguages::Find(r.Document->Printer.LanguageId),
                                                           *r.Document, FixedJob(), RendererOptions());
            EXPECT_FALSE(own.HasErrors()) << own.Text.toStdString();
            // The language has no GS1-128 command: it prints as a graphic, never refused for its data.
            for (const PrintWarning& w : own.Warnings)
                EXPECT_EQ(w.Code, WarningCode::GraphicNoCommand) << EnumName(w.Code).toStdString();
            const CompileResult zpl = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("zpl")), *r.Document,
                                                           FixedJob(), RendererOptions());
            EXPECT_FALSE(zpl.HasErrors()) << zpl.Text.toStdString();
        }
}

TEST(Epl, TheReferencePointMovesEveryObject)
{
    const ZplImportResult r = Epl("N\nR20,20\nLO10,10,100,50\nA10,80,0,3,1,1,N,\"A\"\nP1\n");
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    EXPECT_EQ(r.Document->Objects[0]->X, Um(30));
    EXPECT_EQ(r.Document->Objects[0]->Y, Um(30));
    EXPECT_EQ(r.Document->Objects[1]->Y, Um(100));
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("epl")), *r.Document,
                                                    FixedJob(), RendererOptions());
    EXPECT_TRUE(code.Text.contains(QStringLiteral("LO30,30,100,50"))) << code.Text.toStdString();
}

TEST(Epl, AScaledBitmapFontComesBackAsWide)
{
    // Font 5 at twice its size prints 64-dot cells; font 1 at 6 x 8 would print 48.
    const ZplImportResult r = Epl("N\nA10,10,0,5,2,2,N,\"AB\"\nP1\n");
    ASSERT_TRUE(Only<TextObject>(r));
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("epl")), *r.Document,
                                                    FixedJob(), RendererOptions());
    EXPECT_TRUE(code.Text.contains(QStringLiteral("A10,10,0,5,2,2,N,\"AB\""))) << code.Text.toStdString();
}
