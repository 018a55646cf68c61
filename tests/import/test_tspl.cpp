/*
 * Runs short TSPL programs through the importer and checks the label document, notes and error
 * that come back. The first test is a table in which each program carries its own check; the later
 * ones take what needs more room, such as binary bitmap data, refused input and the reference
 * point. Document sizes are micrometres, so expectations given in printer dots go through Um.
 * Objects are looked up by index, in the order their commands stand in the program. Two tests also
 * compile the imported document back to TSPL and look for a command in the text, which shows that
 * the stored values still print as they were read.
 */
#include "ImportSupport.h"

#include "core/barcodes/BarcodeData.h"
#include "import/TsplImporter.h"

#include <QImage>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// The default of 203 dpi is the resolution behind the dot counts in these tests; a test that
// passes another one has to work out its sizes again.
ZplImportResult Tspl(const QByteArray& code, int32_t dpi = 203)
{
    return TsplImporter::Import(code, dpi, QStringLiteral("Prueba"));
}

}  // namespace

TEST(Tspl, Commands)
{
    // A row holds a name, a program and a check on its result. The programs contain CLS because an
    // import without it reports ErrNotTspl, and the rows about setup add a small BAR because a
    // label with no objects reports ErrEmpty; ValidationAndResolution pins both.
    const ImportCase cases[] = {
        {"SIZE in inches", "SIZE 4,3\nCLS\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) {
             // A size without a unit is in inches: 4 x 25400 = 101600 and 3 x 25400 = 76200. The
             // row in dots expects 400 dots to make 50000, which is 8 dots to the millimetre;
             // 25400 / 203 a dot would give about 50049.
             EXPECT_EQ(r.Document->Setup.Width, 101600);
             // Both sides are needed for SIZE to count. In the row that gives only a width, the
             // label is fitted to its objects instead: the bar ends at dot 400 + 2 = 402 and the
             // width comes to 410, 8 dots further.
             EXPECT_EQ(r.Document->Setup.Height, 76200);
         }},
        {"SIZE in millimetres", "SIZE 100 mm, 50 mm\nCLS\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) { EXPECT_EQ(r.Document->Setup.Width, 100000); }},
        {"SIZE in dots", "SIZE 800 dot,400 dot\nCLS\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) { EXPECT_EQ(r.Document->Setup.Height, 50000); }},
        {"800 dots with an s is inches", "SIZE 800 dots,1\nCLS\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) { EXPECT_EQ(r.Document->Setup.Width, 800 * 25400); }},
        {"SIZE with only a width fits the label", "SIZE 4\nCLS\nBAR 400,1,2,2\n",
         [](const ZplImportResult& r) { EXPECT_EQ(r.Document->Setup.Width, Um(410)); }},
        {"lower case and leading blanks", "  cls\n  text 10,10,\"0\",0,12,12,\"Hi\"\n",
         [](const ZplImportResult& r) { EXPECT_TRUE(Only<TextObject>(r)); }},
        {"a bitmap font", "CLS\nTEXT 10,20,\"3\",90,2,2,\"Hola\"\n",
         [](const ZplImportResult& r) {
             const auto* t = Only<TextObject>(r);
             ASSERT_TRUE(t);
             // Font 3 is 24 dots high, so a multiplier of 2 makes 48 dots, and 48 / 203 x 72 is
             // about 17 points.
             EXPECT_EQ(t->Font.SizePoints, 17.0);
             EXPECT_EQ(t->WidthScale, 100);
             EXPECT_EQ(t->Rotation, 90);
             EXPECT_EQ(FixedOf(t), QStringLiteral("Hola"));
             // Comparing the whole list also proves that nothing else was noted. The argument is
             // the font's name as the program wrote it.
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::BitmapFontsScaled, QStringLiteral("3")}}));
         }},
        {"a scalable font takes its multiplier as points", "CLS\nTEXT 10,20,\"0\",0,12,12,\"A\"\n",
         [](const ZplImportResult& r) {
             // Font 0 is scalable, so 12 is already the size in points and no scaling note is due.
             // Its width follows from the ratio of the two multipliers: the next row has 3 across
             // and 1 down, hence a WidthScale of 300.
             EXPECT_EQ(Only<TextObject>(r)->Font.SizePoints, 12.0);
             EXPECT_TRUE(r.Notes.empty());
         }},
        {"a wide text keeps its width", "CLS\nTEXT 10,20,\"0\",0,3,1,\"A\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(Only<TextObject>(r)->WidthScale, 300); }},
        {"alignment and the quote escape", "CLS\nTEXT 10,20,\"0\",0,9,9,3,\" say \\[\"]hi\\[\"] \"\n",
         [](const ZplImportResult& r) {
             const auto* t = Only<TextObject>(r);
             // The escape \["] stands for one quote and must not end the string. The blanks at
             // both ends of the content are dropped.
             EXPECT_EQ(FixedOf(t), QStringLiteral("say \"hi\""));
             EXPECT_EQ(t->Alignment, TextAlignment::Right);
             // Alignment 3 makes the x coordinate the right edge of the text, so the anchor has to
             // change along with the alignment.
             EXPECT_EQ(t->Anchor, AnchorPoint::TopRight);
         }},
        {"Code 128", "CLS\nBARCODE 10,10,\"128\",100,1,0,2,4,\"ABC\"\n",
         [](const ZplImportResult& r) {
             const auto* b = Only<BarcodeObject>(r);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->Symbology, Symbology::Code128);
             EXPECT_EQ(b->XDimension, Um(2));
             // The last two numbers are the narrow and wide bar widths in dots: 4 / 2 = 2.0.
             EXPECT_DOUBLE_EQ(b->WideToNarrowRatio, 2.0);
             EXPECT_EQ(b->BarHeight, Um(100));
             EXPECT_EQ(b->HumanReadable->Position, HumanReadablePosition::Below);
             // Names given at import end in the object's place in the document, counted from 1;
             // the REVERSE below comes third and is Invertir3.
             EXPECT_EQ(b->Name, QStringLiteral("Codigo1"));
         }},
        {"a lower-case code type", "CLS\nBARCODE 10,10,\"ean13\",50,0,0,2,4,\"770123456789\"\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(Only<BarcodeObject>(r)->Symbology, Symbology::Ean13);
             // The 0 after the height turns the readable line off, where the 1 in the Code 128 row
             // puts it below.
             EXPECT_EQ(Only<BarcodeObject>(r)->HumanReadable->Position, HumanReadablePosition::None);
         }},
        {"an unknown code type", "CLS\nBARCODE 10,10,\"EAN14\",50,0,0,2,4,\"1\"\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) {
             // Only the barcode is dropped; the BAR after it is still read, and the note carries
             // the type that was not known.
             EXPECT_EQ(r.Document->Objects.size(), 1u);
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::BarcodeNotSupported, QStringLiteral("EAN14")}}));
         }},
        {"a QR code", "CLS\nQRCODE 10,10,Q,5,A,0,\"Hola\"\n",
         [](const ZplImportResult& r) {
             const auto* b = Only<BarcodeObject>(r);
             ASSERT_TRUE(b);
             const auto* d = DetailsAs<QrCodeDetails>(b->Details);
             ASSERT_TRUE(d);
             EXPECT_EQ(d->ErrorCorrection, QrErrorCorrection::Q);
             // Without an M parameter the model is 2. The next row asks for M1 and gets 1.
             EXPECT_EQ(d->Model, 2);
             EXPECT_EQ(b->XDimension, Um(5));
         }},
        {"a QR code of model 1 with no level", "CLS\nQRCODE 10,10,X,5,A,0,M1,\"Hola\"\n",
         [](const ZplImportResult& r) {
             const auto* d = DetailsAs<QrCodeDetails>(Only<BarcodeObject>(r)->Details);
             EXPECT_EQ(d->Model, 1);
             // X is no correction level, so the level falls back to M and the symbol is still
             // imported.
             EXPECT_EQ(d->ErrorCorrection, QrErrorCorrection::M);
         }},
        {"a Data Matrix with its module", "CLS\nDMATRIX 10,10,400,400,x8,\"Hola\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(Only<BarcodeObject>(r)->XDimension, Um(8)); }},
        {"a Data Matrix without one", "CLS\nDMATRIX 10,10,400,400,\"Hola\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(Only<BarcodeObject>(r)->Symbology, Symbology::DataMatrix); }},
        {"BOX and BAR", "CLS\nBOX 10,10,110,60,3\nBAR 0,0,300,4\n",
         [](const ZplImportResult& r) {
             ASSERT_EQ(r.Document->Objects.size(), 2u);
             const auto* box = ObjectAs<RectangleObject>(r.Document->Objects[0].get());
             // BOX gives two corners and not a size: 110 - 10 = 100 across and 60 - 10 = 50 down.
             EXPECT_EQ(box->Width, Um(100));
             EXPECT_EQ(box->Height, Um(50));
             EXPECT_EQ(box->OutlineThickness, Um(3));
             EXPECT_EQ(box->Fill, FillStyle::None);
             const auto* bar = ObjectAs<RectangleObject>(r.Document->Objects[1].get());
             EXPECT_EQ(bar->Fill, FillStyle::Solid);
             // BAR gives width and height. The solid rectangle takes the shorter side, 4 of 300 x
             // 4, as its outline thickness.
             EXPECT_EQ(bar->OutlineThickness, Um(4));
         }},
        {"CIRCLE, ELLIPSE and REVERSE", "CLS\nCIRCLE 1,1,100,2\nELLIPSE 1,1,80,40\nREVERSE 5,5,50,20\n",
         [](const ZplImportResult& r) {
             ASSERT_EQ(r.Document->Objects.size(), 3u);
             const auto* c = ObjectAs<EllipseObject>(r.Document->Objects[0].get());
             EXPECT_EQ(c->Width, Um(100));
             // CIRCLE has a single diameter, which must fill both sides of the ellipse.
             EXPECT_EQ(c->Height, Um(100));
             EXPECT_EQ(c->OutlineThickness, Um(2));
             // This ELLIPSE leaves its thickness out, and 1 dot is the default.
             EXPECT_EQ(ObjectAs<EllipseObject>(r.Document->Objects[1].get())->OutlineThickness, Um(1));
             const auto* inverse = ObjectAs<InverseObject>(r.Document->Objects[2].get());
             ASSERT_TRUE(inverse);
             EXPECT_EQ(inverse->Name, QStringLiteral("Invertir3"));
         }},
        {"print defaults", "DENSITY 12\nSPEED 20\nDIRECTION 1\nBLINE 3 mm,0\nCLS\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) {
             // The document's darkness is twice the TSPL density, so 12 becomes 24.
             EXPECT_EQ(r.Document->PrintDefaults.Darkness, 24);
             // Speed is held between 1 and 14: 20 comes down to 14 here, and 0 goes up to 1 in the
             // next row.
             EXPECT_EQ(r.Document->PrintDefaults.Speed, 14);
             EXPECT_TRUE(r.Document->Setup.Rotated180);
             EXPECT_EQ(r.Document->PrintDefaults.Sensing, MediaSensing::BlackMark);
         }},
        {"limits of the print defaults", "DENSITY 20\nSPEED 0\nDIRECTION 0\nGAP 0,0\nCLS\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) {
             // Doubling 20 would give 40, but darkness ends at 30.
             EXPECT_EQ(r.Document->PrintDefaults.Darkness, 30);
             EXPECT_EQ(r.Document->PrintDefaults.Speed, 1);
             EXPECT_FALSE(r.Document->Setup.Rotated180);
             // A gap of 0,0 means media without gaps, whereas BLINE above selects the black mark.
             EXPECT_EQ(r.Document->PrintDefaults.Sensing, MediaSensing::Continuous);
         }},
        {"ignored and quiet words", "CLS\nREM x\nGAPDETECT\nSOUND 1,1\nCUT\nSET TEAR ON\nREM y\nBAR 1,1,2,2\n",
         [](const ZplImportResult& r) {
             // Ignored words share one note, each named once and in alphabetical order: REM comes
             // first and twice in the program, yet stands last. SOUND, CUT and SET TEAR are passed
             // over without a note.
             EXPECT_EQ(r.Notes,
                       (std::vector<ImportNote>{{ImportCode::CommandsIgnored, QStringLiteral("GAPDETECT REM")}}));
         }},
        {"only the first label", "CLS\nBAR 1,1,2,2\nPRINT 1\nCLS\nBAR 5,5,2,2\nPRINT 1\n",
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Document->Objects.size(), 1u);
             // The second label is counted though its objects are not imported, and that count is
             // the note's argument.
             EXPECT_EQ(r.Formats, 2);
             EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::OnlyFirstFormat, QStringLiteral("2")}}));
         }},
        {"Latin-1 without CODEPAGE UTF-8", "CLS\nTEXT 1,1,\"0\",0,9,9,\"\xC3\xA9\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(Only<TextObject>(r)), QString::fromLatin1("\xC3\xA9")); }},
        {"UTF-8 under CODEPAGE UTF-8", "CODEPAGE UTF-8\nCLS\nTEXT 1,1,\"0\",0,9,9,\"\xC3\xA9\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(Only<TextObject>(r)), QString::fromUtf8("é")); }},
        {"invalid UTF-8 stays Latin-1", "CODEPAGE UTF-8\nCLS\nTEXT 1,1,\"0\",0,9,9,\"\xE9\"\n",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(Only<TextObject>(r)), QString::fromLatin1("\xE9")); }},
    };
    // The lambda supplies the default dpi, which a pointer to Tspl would lose. In the last rows
    // the bytes C3 A9 are two Latin-1 characters, or one é after CODEPAGE UTF-8; a lone E9 is not
    // valid UTF-8, so it is read as Latin-1 even there.
    CheckImports(cases, [](const QByteArray& code) { return Tspl(code); });
}

TEST(Tspl, CodeTypesAddACheckDigitOnlyWhereTheyNameOne)
{
    struct Case {
        const char* type;
        const char* data;
        Symbology symbology;
        bool include;
    };
    // A trailing C asks for the check digit. Interleaved 2 of 5 encodes digits in pairs, so 25
    // gets six digits and 25C gets five, which the check digit makes six. Plain 39 is read as full
    // ASCII to take lower-case data; 39S is the standard set.
    const Case cases[] = {
        {"39S", "ABC-123", Symbology::Code39, false},
        {"39", "abc-123", Symbology::Code39FullAscii, false},
        {"39C", "abc-123", Symbology::Code39FullAscii, true},
        {"25", "123456", Symbology::Interleaved2Of5, false},
        {"25C", "12345", Symbology::Interleaved2Of5, true},
        {"MSI", "123", Symbology::Msi, false},
        {"MSIC", "123", Symbology::Msi, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ZplImportResult r =
            Tspl(QByteArray("CLS\nBARCODE 10,10,\"") + c.type + "\",80,1,0,2,4,\"" + c.data + "\"\nPRINT 1\n");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Symbology, c.symbology);
        // CheckDigit is present even when no digit is added; the choice is in Include.
        ASSERT_TRUE(b->CheckDigit);
        EXPECT_EQ(b->CheckDigit->Include, c.include);
        // Lower-case data prints in full ASCII, and the data print as the type says.
        EXPECT_TRUE(BarcodeData::Prepare(*b, QString::fromLatin1(c.data)).IsValid());
    }
}

TEST(Tspl, BitmapDataIsReadByItsSize)
{
    // 2 bytes a row, 2 rows; the data hold a line feed and the bytes of "PRINT".
    QByteArray code = "SIZE 50 mm,25 mm\r\nCLS\r\nBITMAP 10,20,2,2,0,";
    // The length must be given, since the second byte is NUL and a plain C string would end there.
    // It equals 2 x 2, the size the header declares.
    code.append("\n\x00PR", 4);
    code.append("\r\nTEXT 1,1,\"0\",0,9,9,\"after\"\r\nPRINT 1\r\n");
    const ZplImportResult r = Tspl(code);
    ASSERT_TRUE(r.IsValid());
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    const auto* image = ObjectAs<ImageObject>(r.Document->Objects[0].get());
    ASSERT_TRUE(image);
    // The width in the command counts bytes, 8 dots each: 2 x 8 = 16. The height counts rows.
    EXPECT_EQ(image->Width, Um(16));
    EXPECT_EQ(image->Height, Um(2));
    EXPECT_EQ(r.Document->Resources[0].FileName, QStringLiteral("tspl1.png"));
    const QImage png = QImage::fromData(r.Document->Resources[0].Data, "PNG");
    ASSERT_EQ(png.size(), QSize(16, 2));
    EXPECT_EQ(qGray(png.pixel(0, 0)), 0);  // 0x0A: the high bits are 0, black
    EXPECT_EQ(qGray(png.pixel(4, 0)), 255);  // its bit 3 is 1, white
    EXPECT_EQ(qGray(png.pixel(8, 0)), 0);  // 0x00 is all black
    // Reading goes on right after the fourth byte. One byte more or less taken as data would break
    // the command that follows.
    EXPECT_EQ(FixedOf(r.Document->Objects[1].get()), QStringLiteral("after"));
    // Had the bytes PR been read as a command, an ignored word would be noted here.
    EXPECT_TRUE(r.Notes.empty());
}

TEST(Tspl, ValidationAndResolution)
{
    // An error does not empty the result: without CLS the text is still imported, as the next line
    // shows.
    EXPECT_EQ(Tspl("TEXT 1,1,\"0\",0,9,9,\"A\"\n").Error, (ImportNote{ImportCode::ErrNotTspl, std::nullopt}));
    EXPECT_EQ(Tspl("TEXT 1,1,\"0\",0,9,9,\"A\"\n").Document->Objects.size(), 1u);
    EXPECT_EQ(Tspl("CLS\n").Error, (ImportNote{ImportCode::ErrEmpty, std::nullopt}));
    EXPECT_THROW(Tspl("CLS\nBAR 1,1,2,2\n", 0), ArgumentOutOfRangeError);
    // 99999999999 is past the 32-bit limit of 2147483647. A coordinate that large throws, while
    // the same number as a BITMAP size below only earns a note.
    EXPECT_THROW(Tspl("CLS\nBAR 99999999999,1,2,2\n"), ArithmeticOverflowError);
    // Through the entry: no resolution range as for ZPL.
    for (int32_t dpi : {99, 1201})
        EXPECT_TRUE(LabelImporter::Import("SIZE 50 mm,25 mm\nCLS\nBAR 1,1,2,2\nPRINT 1\n", dpi, {}).IsValid()) << dpi;
}

TEST(Tspl, BitmapClaimsPastTheCapsAreNotDecoded)
{
    // The data field is a number of bytes to append. In the last two rows it is exactly what the
    // header claims, 8193 x 1 and 1 x 65536, and in the first two it falls short of the claim.
    struct Case {
        const char* name;
        QByteArray header;
        qsizetype data;
    };
    // The sizes multiply in 64 bits: 65536 x 65537 would wrap to 65536 in 32 and leave the rest of
    // the data to be read as commands.
    const Case cases[] = {
        {"a product past 32 bits", "BITMAP 0,0,65536,65537,0,", 70000},
        {"saturated sizes", "BITMAP 0,0,99999999999,99999999999,0,", 70000},
        {"a row past the cap", "BITMAP 0,0,8193,1,0,", 8193},
        {"rows past the cap", "BITMAP 0,0,1,65536,0,", 65536},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Tspl("CLS\nBAR 1,1,2,2\n" + c.header + QByteArray(c.data, '\xFF') + "\nPRINT 1\n");
        EXPECT_EQ(r.Document->Objects.size(), 1u) << c.name;
        // One note and no other: the refused data has to be skipped as data, since any of it read
        // as commands would add a note of its own.
        EXPECT_EQ(Codes(r.Notes), std::vector<ImportCode>{ImportCode::GraphicNotDecoded}) << c.name;
    }
}

TEST(Tspl, TheReferencePointMovesEveryObject)
{
    // Across and along apart, so that a side read for the other shows.
    const ZplImportResult r = Tspl("SIZE 50 mm,30 mm\nREFERENCE 20,35\nCLS\nBAR 10,10,100,50\n"
                                   "TEXT 10,80,\"3\",0,1,1,\"A\"\nPRINT 1\n");
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    // The offset is added to each object's own position: 10 + 20 = 30 across and 10 + 35 = 45
    // down, and for the text 80 + 35 = 115.
    EXPECT_EQ(r.Document->Objects[0]->X, Um(30));
    EXPECT_EQ(r.Document->Objects[0]->Y, Um(45));
    EXPECT_EQ(r.Document->Objects[1]->X, Um(30));
    EXPECT_EQ(r.Document->Objects[1]->Y, Um(115));
    EXPECT_FALSE(NoteOf(r, ImportCode::CommandsIgnored));
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("tspl")), *r.Document,
                                                    FixedJob(), RendererOptions());
    // The compiled bar has the moved coordinates, so the reference point now lives in the objects'
    // positions.
    EXPECT_TRUE(code.Text.contains(QStringLiteral("BAR 30,45,100,50"))) << code.Text.toStdString();
}

TEST(Tspl, WhiteAreasPdf417AndTextAtTheRightComeBack)
{
    const ZplImportResult r = Tspl("SIZE 60 mm,40 mm\nCLS\nBAR 10,10,200,100\nERASE 20,20,50,30\n"
                                   "PDF417 10,150,400,200,0,E3,W2,H6,C4,\"TAREL Dorivur\"\n"
                                   "BARCODE 10,250,\"39\",50,3,0,2,4,\"ABC\"\nPRINT 1\n");
    ASSERT_EQ(r.Document->Objects.size(), 4u);
    const auto* white = ObjectAs<RectangleObject>(r.Document->Objects[1].get());
    ASSERT_TRUE(white);
    // ERASE becomes a rectangle filled with Clear. It has to stay after the bar it cuts into, as
    // objects are drawn in order.
    EXPECT_EQ(white->Fill, FillStyle::Clear);
    EXPECT_EQ(white->Width, Um(50));
    const auto* pdf = ObjectAs<BarcodeObject>(r.Document->Objects[2].get());
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->Symbology, Symbology::Pdf417);
    EXPECT_EQ(pdf->XDimension, Um(2));
    // H6 is the row height in dots and W2 the module, so a row is 6 / 2 = 3 modules high.
    EXPECT_EQ(pdf->RowHeight, 3);
    const auto* d = DetailsAs<Pdf417Details>(pdf->Details);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->SecurityLevel, 3);
    EXPECT_EQ(d->Columns, 4);
    // The 3 after the barcode's height asks for its text at the right. The label centres it and
    // says so, naming the fourth object.
    EXPECT_EQ(r.Notes, (std::vector<ImportNote>{{ImportCode::HumanReadableCentred, QStringLiteral("Codigo4")}}));
    const CompileResult code = JobCompiler::Compile(*PrinterLanguages::Find(QStringLiteral("tspl")), *r.Document,
                                                    FixedJob(), RendererOptions());
    EXPECT_FALSE(code.HasErrors());
    EXPECT_TRUE(code.Text.contains(QStringLiteral("ERASE 20,20,50,30"))) << code.Text.toStdString();
}
