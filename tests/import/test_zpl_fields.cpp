/*
 * Feeds short ZPL programs to the importer and checks the document model that comes back:
 * variables made from numbered and serial fields, decoded text, label size, notes and placement.
 * Most tests build a code string, import it through Zpl or ZplImporter::Import, and read the
 * Document, Notes and Formats of the result. Several are driven by tables whose name column is
 * printed on failure, so a broken row can be told from its neighbours. The last test calls the
 * builder directly, without an import. No state is shared between tests, so they can run in any
 * order.
 */
#include "ImportSupport.h"

#include "import/ZplBuilder.h"

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Matches the name exactly, case included, and gives nullptr when no variable has it. The pointer
// is borrowed from the document inside r, so r must outlive it.
const Variable* VariableNamed(const ZplImportResult& r, const QString& name)
{
    for (const auto& v : r.Document->Variables)
        if (v->Name == name) return v.get();
    return nullptr;
}

}  // namespace

// Two fields with the same ^FN number give two objects but one variable, and both objects must
// refer to it by name. With neither a prompt nor ^FD, the name and prompt are built from the
// number and the initial value stays unset.
TEST(ZplFields, NumberedFieldsShareOneKeyboardVariable)
{
    const ZplImportResult r = Zpl("^XA^FO10,10^FN1^FS^FO10,60^FN1^FS^XZ");
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    ASSERT_EQ(r.Document->Variables.size(), 1u);
    const auto* v = VariableAs<KeyboardInputVariable>(r.Document->Variables[0].get());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Name, QStringLiteral("Campo1"));
    EXPECT_EQ(v->PromptText, QStringLiteral("Campo 1"));
    EXPECT_FALSE(v->InitialValue);
    EXPECT_TRUE(v->PromptAtPrint);
    for (const auto& o : r.Document->Objects) EXPECT_EQ(VariableOf(o.get()), QStringLiteral("Campo1"));
}

// A name is the prompt with unsuitable characters dropped, while the prompt text itself is kept
// whole. When nothing is left, as with "--?--", the name falls back to "Campo".
TEST(ZplFields, VariableNamesComeFromThePromptAndStayUnique)
{
    struct Case {
        const char* name;
        QString code;
        QString variable;
        QString prompt;
    };
    // In the third row ^FN2 takes the name CAMPO1 first. ^FN1 would then be Campo1, which differs
    // only in case, so a 2 is appended and it becomes Campo12; its prompt remains "Campo 1".
    const Case cases[] = {
        {"a prompt with blanks", "^FO1,1^FN3\"Nombre del cliente\"^FDAna^FS", "Nombredelcliente", "Nombre del cliente"},
        {"a prompt of punctuation only", "^FO1,1^FN3\"--?--\"^FS", "Campo", "--?--"},
        {"names compare without case", "^FO1,1^FN2\"CAMPO1\"^FS^FO1,9^FN1^FS", "Campo12", "Campo 1"},
        {"letters beyond ASCII stay", "^FO1,1^FN4\"Año_2\"^FS", QString::fromUtf8("Año_2"), QString::fromUtf8("Año_2")},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl("^XA" + c.code + "^XZ");
        // The last variable is the one under test: in the row with two fields, the first exists
        // only to occupy the name.
        const auto* v = VariableAs<KeyboardInputVariable>(r.Document->Variables.back().get());
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->Name, c.variable) << c.name;
        EXPECT_EQ(v->PromptText, c.prompt) << c.name;
    }
    const ZplImportResult ana = Zpl("^XA^FO1,1^FN3\"Nombre del cliente\"^FDAna^FS^XZ");
    EXPECT_EQ(VariableAs<KeyboardInputVariable>(ana.Document->Variables[0].get())->InitialValue, QStringLiteral("Ana"));
}

// The ^SN parameters are the start text, the step and whether leading zeros are kept. The
// right-most run of digits becomes the start value, and the text around it becomes the prefix and
// suffix. The sign of the step goes into Direction, so Step itself is positive.
TEST(ZplFields, SerialFieldsBecomeCounters)
{
    struct Case {
        const char* name;
        QString serial;
        int64_t start;
        int32_t step;
        CounterDirection direction;
        // Set only when the third parameter is Y, and then to the number of digits in the run:
        // "LOT0099" starts at 99 with length 4.
        std::optional<int32_t> fixedLength;
        // Rows that leave these out expect no prefix and no suffix at all, which differs from an
        // empty string.
        std::optional<QString> prefix = {}, suffix = {};
    };
    // Limits covered here: a step of 0 becomes 1, and a start without digits or too large for 64
    // bits becomes 1. The step -2147483648 has a magnitude one above what int32_t holds, so it is
    // held at 2147483647.
    const Case cases[] = {
        {"padded, counting up", "001,1,Y", 1, 1, CounterDirection::Increment, 3},
        {"counting down by 5", "100,-5,N", 100, 5, CounterDirection::Decrement, std::nullopt},
        {"no digits and step 0", "ABC,0", 1, 1, CounterDirection::Increment, std::nullopt},
        {"the right-most digits count, the rest is kept", "A1B2,2,Y", 2, 2, CounterDirection::Increment, 1, "A1B"},
        {"a lot number", "LOT0099,5,Y", 99, 5, CounterDirection::Increment, 4, "LOT"},
        {"text after the digits", "lot 7-a,1", 7, 1, CounterDirection::Increment, std::nullopt, "lot ", "-a"},
        {"a start beyond 64 bits", "99999999999999999999,1", 1, 1, CounterDirection::Increment, std::nullopt},
        {"the smallest increment", "5,-2147483648", 5, 2147483647, CounterDirection::Decrement, std::nullopt},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl("^XA^FO1,1^SN" + c.serial + "^FS^XZ");
        ASSERT_EQ(r.Document->Variables.size(), 1u) << c.name;
        const auto* v = VariableAs<CounterVariable>(r.Document->Variables[0].get());
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->Name, QStringLiteral("Contador")) << c.name;
        EXPECT_EQ(v->InitialValue, c.start) << c.name;
        EXPECT_EQ(v->Step, c.step) << c.name;
        EXPECT_EQ(v->Direction, c.direction) << c.name;
        EXPECT_EQ(v->FixedLength, c.fixedLength) << c.name;
        EXPECT_EQ(v->Repetition, 1) << c.name;
        EXPECT_EQ(v->Output.Prefix, c.prefix) << c.name;
        EXPECT_EQ(v->Output.Suffix, c.suffix) << c.name;
    }
    // Every serial field has its own counter; one with a number as well is still a counter.
    const ZplImportResult r = Zpl("^XA^FO1,1^SN1,1^FS^FO1,20^FN1^SN5,1^FS^XZ");
    ASSERT_EQ(r.Document->Variables.size(), 2u);
    EXPECT_TRUE(VariableAs<CounterVariable>(VariableNamed(r, QStringLiteral("Contador2"))));
    EXPECT_EQ(VariableOf(r.Document->Objects[1].get()), QStringLiteral("Contador2"));
}

// Escaped bytes and the file's own bytes are decoded differently. With no ^CI, the escape _82 is
// read as code page 850 and gives é, whereas a raw E9 byte already stands for é. The same pair C3
// A9 is é under ^CI28 but ├® in code page 850.
TEST(ZplFields, FieldDataEscapesAndCodePage)
{
    struct Case {
        const char* name;
        QByteArray code;
        QString text;
    };
    // An escape needs two hex digits after the indicator; otherwise its characters stay as text,
    // as in "_4G". In the row with text after ^CI28, the doubled backslashes put the literal
    // characters \r\n into the code, not a line break, and the command must still be read as 28.
    const Case cases[] = {
        {"hexadecimal escapes", "^FH^FD_41_42", "AB"},
        {"an escape cut short stays", "^FH^FD_4", "_4"},
        {"an escape with no hex digit stays", "^FH^FD_4G", "_4G"},
        {"another indicator", "^FH\\^FD\\7E", "~"},
        {"no ^FH, no escapes", "^FD_41", "_41"},
        {"UTF-8 under ^CI28", "^CI28^FH^FD_C3_A9", QString::fromUtf8("é")},
        {"raw UTF-8 bytes under ^CI28", "^CI28^FD\xC3\xA9", QString::fromUtf8("é")},
        {"escapes are code page 850 without ^CI", "^FH^FD_82_A4_90 _C3_A9", QString::fromUtf8("éñÉ ├®")},
        {"the file's own bytes stay as read", "^FD\xE9", QString::fromUtf8("é")},
        {"invalid UTF-8 falls back to Latin-1", "^CI28^FH^FD_E9", QString::fromUtf8("é")},
        {"code page 850 under ^CI13", "^CI28^CI13^FH^FD_C3_A9", QString::fromUtf8("├®")},
        {"Windows-1252 under ^CI27", "^CI27^FH^FD_80 _99_E9", QString::fromUtf8("€ ™é")},
        {"a byte Windows-1252 leaves out stays", "^CI27^FH^FD_81", QString(QChar(0x81))},
        {"code page 850 again after ^CI27", "^CI27^CI0^FH^FD_80", QString::fromUtf8("Ç")},
        {"^CI28 with text after it on its line", "^CI28\\r\\n^FH^FDPar_C3_A7a", QString::fromUtf8("Parça")},
        {"^CI28 with blanks and a comment after it", "^CI28  UTF-8\n^FH^FD_C3_A9", QString::fromUtf8("é")},
        {"^CI28 written with a decimal part", "^CI28.0^FH^FD_C3_A9", QString::fromUtf8("é")},
    };
    for (const Case& c : cases) {
        // The code is passed as bytes rather than as a QString, so that raw values such as E9 or
        // C3 A9 reach the importer's own decoding.
        const ZplImportResult r = ZplImporter::Import("^XA^FO1,1" + c.code + "^FS^XZ", 203, {});
        const auto* t = Only<TextObject>(r);
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(FixedOf(t), c.text) << c.name;
    }
}

TEST(ZplFields, NationalCharacterSetsPrintTheirOwnCharacters)
{
    // ^CI0 to ^CI12 print twelve ASCII code points as the characters of their country.
    struct Case {
        const char* name;
        QByteArray code;
        QString text;
        std::optional<QString> ignored;  // the note's argument
    };
    // The line break row shows that order matters: ^CI6 prints a backslash as Ö, so the \& of a
    // ^FB block has to be recognised as a break before characters are replaced. The last two rows
    // keep their text as it is and expect a note quoting the whole command, pairs included.
    const Case cases[] = {
        {"the UK's pound", "^CI2^A0N,40,40^FDPrice #12.50", QString::fromUtf8("Price £12.50"), std::nullopt},
        {"German umlauts", "^CI6^A0N,40,40^FD@[\\]{|}", QString::fromUtf8("§ÄÖÜäöü"), std::nullopt},
        {"Spanish marks", "^CI10^A0N,40,40^FD[\\]|", QString::fromUtf8("¡Ñ¿ñ"), std::nullopt},
        {"Japan's yen", "^CI12^A0N,40,40^FD\\100", QString::fromUtf8("¥100"), std::nullopt},
        {"an escaped byte is looked up too", "^CI6^FH^A0N,40,40^FD_5B_7B", QString::fromUtf8("Ää"), std::nullopt},
        {"USA 1 keeps ASCII", "^CI0^A0N,40,40^FD#$@[\\]", "#$@[\\]", std::nullopt},
        {"back to ASCII with ^CI13", "^CI6^CI13^A0N,40,40^FD[|]", "[|]", std::nullopt},
        {"a block's line break stays one", "^CI6^A0N,40,40^FB300,2^FDA\\&[", QString::fromUtf8("A\nÄ"), std::nullopt},
        {"a set the import doesn't read", "^CI14^A0N,40,40^FD[A]", "[A]", QStringLiteral("^CI14")},
        {"characters moved by pairs", "^CI0,21,36^A0N,40,40^FD$", "$", QStringLiteral("^CI0,21,36")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r = ZplImporter::Import("^XA^FO1,1" + c.code + "^FS^XZ", 203, {});
        const auto* t = Only<TextObject>(r);
        ASSERT_TRUE(t);
        EXPECT_EQ(FixedOf(t), c.text);
        const ImportNote* note = NoteOf(r, ImportCode::CharacterSetIgnored);
        // A missing note reads as nullopt, so this one comparison also fails when a supported set
        // produces an unexpected note.
        EXPECT_EQ(note ? note->Argument : std::nullopt, c.ignored);
    }
    // A barcode encodes the bytes it is given, whatever the font would print for them.
    const ZplImportResult bars = ZplImporter::Import("^XA^CI6^FO1,1^BCN,50^FD[AB]^FS^XZ", 203, {});
    ASSERT_TRUE(Only<BarcodeObject>(bars));
    EXPECT_EQ(FixedOf(Only<BarcodeObject>(bars)), "[AB]");
    // What it prints is written back as those characters.
    const ZplRoundTrip trip = ZplThereAndBack("^XA^CI2^FO30,30^A0N,40,40^FDPrice #12.50^FS^XZ");
    EXPECT_EQ(FixedOf(Only<TextObject>(trip.Second)), QString::fromUtf8("Price £12.50"));
}

// ^DF stores a format and ^XF recalls it. The ^FD given for ^FN1 on recall replaces the stored
// "default" as the initial value. Storing alone does not count as a label, hence one format here
// although the code has two ^XA blocks.
TEST(ZplFields, RecalledDataBecomesTheInitialValue)
{
    const ZplImportResult r = Zpl("^XA^DFR:ETIQ.ZPL^FS^FO10,10^FN1^FDdefault^FS^XZ"
                                  "^XA^XFR:ETIQ.ZPL^FS^FN1^FDJuan^FS^XZ");
    ASSERT_EQ(r.Document->Variables.size(), 1u);
    const auto* v = VariableAs<KeyboardInputVariable>(r.Document->Variables[0].get());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Name, QStringLiteral("Campo1"));
    EXPECT_EQ(v->InitialValue, QStringLiteral("Juan"));
    EXPECT_EQ(r.Formats, 1);
    EXPECT_EQ(r.Document->Objects.size(), 1u);
    EXPECT_TRUE(r.Notes.empty());

    // Recalled twice, the stored format prints two labels: the first is imported, the second noted.
    const ZplImportResult twice = Zpl("^XA^DFR:ETIQ.ZPL^FS^FO10,10^FN1^FDdefault^FS^XZ"
                                      "^XA^XFR:ETIQ.ZPL^FS^FN1^FDFIRST^FS^XZ"
                                      "^XA^XFR:ETIQ.ZPL^FS^FN1^FDSECOND^FS^XZ");
    ASSERT_EQ(twice.Document->Variables.size(), 1u);
    EXPECT_EQ(VariableAs<KeyboardInputVariable>(twice.Document->Variables[0].get())->InitialValue,
              QStringLiteral("FIRST"));
    EXPECT_EQ(twice.Formats, 2);
    ASSERT_TRUE(NoteOf(twice, ImportCode::OnlyFirstFormat));
    EXPECT_EQ(NoteOf(twice, ImportCode::OnlyFirstFormat)->Argument, QStringLiteral("2"));
}

// Without ^PW and ^LL the size comes from the content: the furthest edge plus 8 dots, but at least
// 200 by 100.
TEST(ZplFields, LabelSizeAndPrinter)
{
    struct Case {
        const char* name;
        QString code;
        int32_t width, height;  // dots at 203 dpi
    };
    // Worked sizes: the block of 90 dots at x 410 ends at 500, giving 508. The bars end at 10 +
    // 100, giving 118, and the human-readable line adds 20 more. The turned text swaps its sides,
    // so the width is 300 + 50 + 8 = 358 and the height 10 + 300 + 8 = 318.
    const Case cases[] = {
        {"^PW and ^LL", "^PW812^LL406^FO1,1^FDA^FS", 812, 406},
        {"an empty label", "", 200, 100},
        {"a text reaching 500 dots", "^FO410,10^A0N,30,30^FB90,1^FDHELLO^FS", 508, 100},
        {"the human-readable line counts as drawn", "^BY2^FO10,10^BCN,100,Y^FD1234^FS", 200, 10 + 100 + 20 + 8},
        {"no human-readable line", "^BY2^FO10,10^BCN,100,N^FD1234^FS", 200, 118},
        {"a turned text counts its height as width", "^FO300,10^A0R,50,50^FB300,1^FDABCDEFGHIJ^FS", 358, 318},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl("^XA" + c.code + "^XZ");
        EXPECT_EQ(r.Document->Setup.Width, Um(c.width)) << c.name;
        EXPECT_EQ(r.Document->Setup.Height, Um(c.height)) << c.name;
    }
    // The dots are converted at the resolution passed to the import, so 812 dots must be compared
    // at 300 dpi here, not at the helper's default.
    const ZplImportResult r = Zpl("^XA^PW812^LL406^FO1,1^FDA^FS^XZ", 300);
    EXPECT_EQ(r.Document->Printer.Dpi, 300);
    EXPECT_EQ(r.Document->Printer.LanguageId, QStringLiteral("zpl"));
    EXPECT_EQ(r.Document->Name, QStringLiteral("Prueba"));
    EXPECT_EQ(r.Document->Setup.Width, Um(812, 300));
}

// Notes that sum up the whole import follow the others in a fixed order. The fonts are listed as
// "P, Q" although Q is used first, and the ignored commands keep their ^ or ~ prefix.
TEST(ZplFields, ClosingNotesStandLastInTheirOrder)
{
    const ZplImportResult r = Zpl("^XA^MD5^FO1,1^AQN^FDa^FS^FO1,30^APN^FDb^FS^ZQ~AB^XZ^XA^FO1,1^FDc^FS^XZ");
    EXPECT_EQ(Codes(r.Notes),
              (std::vector<ImportCode>{ImportCode::RelativeDarkness, ImportCode::BitmapFontsScaled,
                                       ImportCode::CommandsIgnored, ImportCode::OnlyFirstFormat}));
    EXPECT_EQ(r.Notes[1].Argument, QStringLiteral("P, Q"));
    EXPECT_EQ(r.Notes[2].Argument, QStringLiteral("^ZQ ~AB"));
}

TEST(ZplFields, PlaceAndGraphicNames)
{
    ZplImporter::Builder b(203);
    struct Case {
        QChar letter;
        int32_t rotation;
        AnchorPoint anchor;
    };
    // The position stays the top-left of the turned box, so X and Y never change; the anchor names
    // the object's own corner that lands there. Turned 90 degrees clockwise, the bottom-left
    // corner comes to the top-left. An unknown letter such as Q is treated as N.
    const Case cases[] = {{u'N', 0, AnchorPoint::TopLeft},
                          {u'R', 90, AnchorPoint::BottomLeft},
                          {u'I', 180, AnchorPoint::BottomRight},
                          {u'B', 270, AnchorPoint::TopRight},
                          {u'Q', 0, AnchorPoint::TopLeft}};
    for (const Case& c : cases) {
        TextObject t;
        b.Place(t, 20, 30, c.letter);
        EXPECT_EQ(t.X, Um(20));
        EXPECT_EQ(t.Y, Um(30));
        EXPECT_EQ(t.Rotation, c.rotation) << QString(c.letter).toStdString();
        EXPECT_EQ(t.Anchor, c.anchor) << QString(c.letter).toStdString();
    }
    // The drive prefix and outer blanks are dropped, and .GRF is added only when the name has no
    // extension. Different spellings of one graphic thus give the same name.
    EXPECT_EQ(ZplImporter::Builder::GraphicName(QStringLiteral("R:LOGO")), QStringLiteral("LOGO.GRF"));
    EXPECT_EQ(ZplImporter::Builder::GraphicName(QStringLiteral(" LOGO ")), QStringLiteral("LOGO.GRF"));
    EXPECT_EQ(ZplImporter::Builder::GraphicName(QStringLiteral("E:LOGO.PNG")), QStringLiteral("LOGO.PNG"));
}
