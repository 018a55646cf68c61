/*
 * Feeds short ZPL strings through the importer and checks the document, notes, error and format
 * count that come back. Most tests are tables: a case holds the code and either the expected
 * values or a function that inspects the result, and a loop at the end of the test imports each
 * case under its name. Positions and sizes are expected in dots and turned by Um into the lengths
 * the document stores. What the importer leaves out, such as unknown commands, unreadable numbers
 * or later formats, is checked through its notes, and lengths too large to store through the
 * exception they raise.
 */
#include "ImportSupport.h"

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// Returns null when the label holds no text. The pointer belongs to the document in r, so r has to
// outlive it. The table cases below read straight through it, so use it for code that must yield a
// text.
const TextObject* FirstText(const ZplImportResult& r)
{
    for (const auto& o : r.Document->Objects)
        if (const auto* t = ObjectAs<TextObject>(o.get())) return t;
    return nullptr;
}

}  // namespace

TEST(ZplStream, CommandsAreReadWithTheirArguments)
{
    struct Case {
        const char* name;
        QString code;
        // Returns void because a failing ASSERT leaves its function with a plain return. Inside a
        // check it ends that case alone, and the loop goes on to the next.
        std::function<void(const ZplImportResult&)> check;
    };
    const Case cases[] = {
        {"a text field", "^XA^FO50,60^A0N,30^FDHello^FS^XZ",
         [](const ZplImportResult& r) {
             const auto* t = Only<TextObject>(r);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->X, Um(50));
             EXPECT_EQ(t->Y, Um(60));
             EXPECT_EQ(t->Font.PrinterFontId, QStringLiteral("0"));
             EXPECT_EQ(t->Height, Um(30));
             // One size given sets both: ^A0N,30 has no width, so the characters keep their normal
             // proportions, 100 percent.
             EXPECT_EQ(t->WidthScale, 100);
             EXPECT_EQ(t->Rotation, 0);
             EXPECT_EQ(r.Formats, 1);
             EXPECT_TRUE(r.IsValid());
         }},
        {"lower-case codes", "^xa^fo10,10^fdA^fs^xz",
         [](const ZplImportResult& r) {
             const auto* t = Only<TextObject>(r);
             ASSERT_TRUE(t);
             EXPECT_EQ(FixedOf(t), QStringLiteral("A"));
             EXPECT_TRUE(r.IsValid());
         }},
        {"label home is added", "^XA^LH30,40^FO10,20^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             // The home and the field origin add up: 30 + 10 = 40 across and 40 + 20 = 60 down.
             EXPECT_EQ(FirstText(r)->X, Um(40));
             EXPECT_EQ(FirstText(r)->Y, Um(60));
         }},
        {"^LH with one value sets y to 0", "^XA^LH50^FO10,20^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             EXPECT_EQ(FirstText(r)->X, Um(60));
             // The missing second value of ^LH50 counts as 0, so y stays at the field's own 20
             // while x becomes 50 + 10 = 60.
             EXPECT_EQ(FirstText(r)->Y, Um(20));
         }},
        {"of two ^FD the last prints, line breaks inside dropped", "^XA^FO1,1^FDAB^FDC\r\nD^FS^XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(FirstText(r)), QStringLiteral("CD")); }},
        {"^CC changes the caret", "^XA^CC+\n+FO5,5+FDa^b+FS+XZ",
         [](const ZplImportResult& r) {
             // Once + has taken over as the prefix, ^ is ordinary data and stays in the text. The
             // line break after the command is not taken for a prefix character or for data.
             EXPECT_EQ(FixedOf(FirstText(r)), QStringLiteral("a^b"));
             EXPECT_TRUE(r.IsValid());
         }},
        {"^CC at the very end restores the caret", "^XA^FO1,1^FDA^FS^XZ^CC",
         [](const ZplImportResult& r) { EXPECT_TRUE(r.IsValid()); }},
        {"~CC changes the caret too", "~CC!!XA!FO5,5!FDx!FS!XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(FirstText(r)), QStringLiteral("x")); }},
        {"^CT changes the tilde", "^XA^CT#^FO1,1^FDa~b^FS#DGX,1,1,FF^XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FixedOf(FirstText(r)), QStringLiteral("a~b")); }},
        {"^CD is skipped, arguments still split at commas", "^XA^CD;~CD;^FO7,8^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             EXPECT_EQ(FirstText(r)->X, Um(7));
             // Neither ^CD nor ~CD may leave a note, unlike the unknown commands further down,
             // which are listed.
             EXPECT_EQ(r.Notes.size(), 0u);
         }},
        {"a doubled prefix is skipped once", "^XA^^FO3,3^FDA^FS^XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FirstText(r)->X, Um(3)); }},
        {"a prefix cut off at the end ends the reading", "^XA^FO1,1^FDA^FS^XZ^",
         [](const ZplImportResult& r) { EXPECT_TRUE(r.IsValid()); }},
        {"^A0R sets orientation and sizes", "^XA^FO100,100^A0R,40,20^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             EXPECT_EQ(FirstText(r)->Rotation, 90);
             // A quarter turn clockwise brings the bottom-left corner of the unturned text to the
             // top left, which is the corner ^FO places.
             EXPECT_EQ(FirstText(r)->Anchor, AnchorPoint::BottomLeft);
             // The scale is width over height: 20 / 40 = 50 percent.
             EXPECT_EQ(FirstText(r)->WidthScale, 50);
             EXPECT_EQ(FirstText(r)->Height, Um(40));
         }},
        {"^A with no argument changes nothing", "^XA^CF0,40^FO1,1^A^FDA^FS^XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FirstText(r)->Height, Um(40)); }},
        {"^AD takes the ^CF size in multiples of its own matrix", "^XA^CFA,40,20^FO1,1^AD^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             // Font D's matrix is 18 dots high and 10 wide. The 40 from ^CF holds two whole
             // matrices in height, 2 x 18 = 36, and the 20 two in width, 2 x 10 = 20, hence a
             // scale of 20 / 36.
             EXPECT_EQ(FirstText(r)->Height, Um(36));
             EXPECT_DOUBLE_EQ(FirstText(r)->WidthScale, 20 * 100.0 / 36);
             EXPECT_EQ(FirstText(r)->Font.PrinterFontId, QStringLiteral("D"));
         }},
        {"^CF with one size sets both", "^XA^CF0,60^FO1,1^FDA^FS^XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FirstText(r)->Height, Um(60)); }},
        {"^FW sets the default orientation", "^XA^FWB^FO1,1^A0,30^FDA^FS^XZ",
         [](const ZplImportResult& r) { EXPECT_EQ(FirstText(r)->Rotation, 270); }},
        {"^A@ uses the scalable font and notes the downloaded one", "^XA^FO1,1^A@N,50,25,e:arial.ttf ^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             EXPECT_EQ(FirstText(r)->Height, Um(50));
             EXPECT_EQ(FirstText(r)->WidthScale, 50);
             ASSERT_TRUE(NoteOf(r, ImportCode::DownloadedFont));
             // The font name is trimmed and put in capitals for the note: the code has it in lower
             // case with a space behind it.
             EXPECT_EQ(NoteOf(r, ImportCode::DownloadedFont)->Argument, QStringLiteral("E:ARIAL.TTF"));
         }},
        {"print defaults", "^XA^PR4^MNM^MTD~SD20^FO1,1^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             // ~SD20 follows ^MTD without a separator, so this also needs a tilde to end the
             // argument of the command before it.
             const PrintDefaults& p = r.Document->PrintDefaults;
             EXPECT_EQ(p.Speed, 4);
             EXPECT_EQ(p.Sensing, MediaSensing::BlackMark);
             EXPECT_EQ(p.Method, PrintMethod::DirectThermal);
             EXPECT_EQ(p.Darkness, 20);
         }},
        {"speed letters and unknown sensing change nothing", "^XA^PRA^MNQ^MTT^FO1,1^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             // Speed and sensing stay unset rather than fall back to some value, so a value that
             // could not be used can be told from one that was given.
             EXPECT_FALSE(r.Document->PrintDefaults.Speed);
             EXPECT_FALSE(r.Document->PrintDefaults.Sensing);
             EXPECT_EQ(r.Document->PrintDefaults.Method, PrintMethod::ThermalTransfer);
         }},
        {"^POI turns the label", "^XA^POI^FO1,1^FDA^FS^XZ",
         [](const ZplImportResult& r) { EXPECT_TRUE(r.Document->Setup.Rotated180); }},
        {"notes for ^MD, ^SF and ^FP keep their argument as written", "^XA^MD10^FO1,1^FP H,2^SFdd,1^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             // The notes stand in the order of their commands in the code, which the indexes below
             // rely on.
             EXPECT_EQ(Codes(r.Notes),
                       (std::vector<ImportCode>{ImportCode::RelativeDarkness, ImportCode::FieldDirectionIgnored,
                                                ImportCode::SerialMaskIgnored}));
             EXPECT_EQ(r.Notes[0].Argument, QStringLiteral("10"));
             // The leading space belongs to the argument as written. So does the lower case of the
             // mask below, where the notes on downloaded fonts and objects show their names in
             // capitals.
             EXPECT_EQ(r.Notes[1].Argument, QStringLiteral(" H,2"));
             EXPECT_EQ(r.Notes[2].Argument, QStringLiteral("dd,1"));
         }},
        {"~DY is skipped with a note", "~DYE:LOGO ,P,P,4,,FFFF^XA^FO1,1^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             ASSERT_TRUE(NoteOf(r, ImportCode::DownloadedObjectIgnored));
             // The first argument alone names the object, without the space before its comma; the
             // format, size and data behind it are left out of the note.
             EXPECT_EQ(NoteOf(r, ImportCode::DownloadedObjectIgnored)->Argument, QStringLiteral("E:LOGO"));
         }},
        {"unknown commands are listed once each, caret before tilde",
         "^XA^QQ~QQ^ZQ~AB^ZQ^PQ5~JS~PS^LS10^LT5^LR^FXcomment, with text^FO1,1^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             ASSERT_TRUE(NoteOf(r, ImportCode::CommandsIgnored));
             // One note gathers them all, sorted within each prefix: ~AB comes before ~QQ although
             // it is read later, and the second ^ZQ adds nothing.
             EXPECT_EQ(NoteOf(r, ImportCode::CommandsIgnored)->Argument, QStringLiteral("^QQ ^ZQ ~AB ~QQ"));
             // With a single note in all, ^PQ, ~JS, ~PS, ^LS, ^LT, ^LR and ^FX are shown to pass
             // without one.
             EXPECT_EQ(r.Notes.size(), 1u);
         }},
        {"^FN with a quoted prompt", "^XA^FO1,1^FN7\"Customer name\"^FS^XZ",
         [](const ZplImportResult& r) {
             ASSERT_EQ(r.Document->Variables.size(), 1u);
             const auto* v = VariableAs<KeyboardInputVariable>(r.Document->Variables[0].get());
             ASSERT_TRUE(v);
             EXPECT_EQ(v->PromptText, QStringLiteral("Customer name"));
             // The variable's name is made from the prompt with the space taken out, while the
             // prompt itself keeps it.
             EXPECT_EQ(v->Name, QStringLiteral("Customername"));
         }},
        {"^FNx does nothing", "^XA^FO1,1^FNx\"Prompt\"^FDA^FS^XZ",
         [](const ZplImportResult& r) {
             // Without a number after ^FN there is no variable, and the quoted prompt goes with
             // it. The ^FD that follows still prints as fixed text.
             EXPECT_TRUE(r.Document->Variables.empty());
             EXPECT_EQ(FixedOf(FirstText(r)), QStringLiteral("A"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The imported result is a temporary that lives until the check returns, so pointers a
        // check takes from it must not be kept.
        c.check(Zpl(c.code));
    }
}

// The data is taken by its byte count, not by looking for the next prefix: a caret, line break or
// tilde among the counted bytes must neither end the command nor be dropped.
TEST(ZplStream, BinaryGraphicDataMayHoldPrefixesAndLineBreaks)
{
    QByteArray code = "^XA^FO10,10^GFB,4,4,1,";
    // The length is passed so that exactly four bytes go in: 0xFF, ^, line feed and ~.
    code.append("\xFF^\n~", 4);
    code.append("^FS^FO1,40^FDafter^FS^XZ");
    // The bytes go straight to the importer, since 0xFF is not valid UTF-8 and would not survive a
    // conversion to QString.
    const ZplImportResult r = ZplImporter::Import(code, 203, {});
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    const auto* image = ObjectAs<ImageObject>(r.Document->Objects[0].get());
    ASSERT_TRUE(image);
    // One byte to a row makes 8 dots across, and four bytes in all make 4 rows.
    EXPECT_EQ(image->Width, Um(8));
    EXPECT_EQ(image->Height, Um(4));
    // Finding this text shows that reading resumed right behind the fourth byte.
    EXPECT_EQ(FixedOf(r.Document->Objects[1].get()), QStringLiteral("after"));
}

TEST(ZplStream, FormatsAndValidation)
{
    struct Case {
        const char* name;
        QString code;
        std::optional<ImportCode> error;
        // Counts formats that are closed by ^XZ and yield an object: an unclosed, empty or
        // setup-only format adds nothing.
        int32_t formats;
        size_t objects;
    };
    const Case cases[] = {
        {"one format", "^XA^FO1,1^FDA^FS^XZ", std::nullopt, 1, 1},
        {"no ^XZ keeps the objects", "^XA^FO1,1^FDA^FS", ImportCode::ErrMissingEnd, 0, 1},
        {"no ^XA", "^FO1,1^FDA^FS", ImportCode::ErrNotZpl, 0, 1},
        {"an empty format", "^XA^XZ", ImportCode::ErrEmpty, 0, 0},
        {"a second format adds nothing", "^XA^FO1,1^FDA^FS^XZ^XA^FO1,1^FDB^FS^XZ", std::nullopt, 2, 1},
        {"a box without ^FS before ^XZ is dropped", "^XA^FO1,1^GB10,10,1^XZ", ImportCode::ErrEmpty, 0, 0},
        {"a text without ^FS before ^XZ is completed", "^XA^FO1,1^FDA^XZ", std::nullopt, 1, 1},
        {"a format without fields counts nothing", "^XA^PW400^XZ^XA^FO1,1^FDA^FS^XZ", std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl(c.code);
        // Both sides are optionals, so an unexpected error fails a case just as a missing one
        // does.
        EXPECT_EQ(r.Error ? std::optional(r.Error->Code) : std::nullopt, c.error) << c.name;
        EXPECT_EQ(r.Formats, c.formats) << c.name;
        // The document is there even when an error is reported, with whatever objects were read: a
        // format without ^XZ still gives its text.
        EXPECT_EQ(r.Document->Objects.size(), c.objects) << c.name;
    }
    const ZplImportResult two = Zpl("^XA^PW400^FO1,1^FDA^FS^XZ^XA^PW800^FO1,1^FDB^FS^XZ");
    // The second format's ^PW800 must not reach the setup, just as its fields add no objects.
    EXPECT_EQ(two.Document->Setup.Width, Um(400));
    ASSERT_TRUE(NoteOf(two, ImportCode::OnlyFirstFormat));
    EXPECT_EQ(NoteOf(two, ImportCode::OnlyFirstFormat)->Argument, QStringLiteral("2"));
}

TEST(ZplStream, RfidFieldsNeverPrintTheirDataOrPasswords)
{
    // Between the RFID commands stand tag data, passwords, a field number read by ^HV, and a ^FD
    // right behind ^RMY. The last ^RMY has a ^FO between it and its ^FD, and that text does print.
    const ZplImportResult r = Zpl("^XA^RS8^FO10,10^RFW,H^FD3000AABBCCDD^FS"
                                  "^RFW,H,P^FD12345678,87654321^FS"
                                  "^FN9^HV9,8,EPC:^FS^RMY^FDsecret^FS^RMY^FO1,1^FDvisible^FS^XZ");
    ASSERT_EQ(r.Document->Objects.size(), 1u);
    EXPECT_EQ(FixedOf(r.Document->Objects[0].get()), QStringLiteral("visible"));
    EXPECT_TRUE(r.Document->Variables.empty());
    ASSERT_TRUE(NoteOf(r, ImportCode::CommandsIgnored));
    // The dropped commands are still reported, by name alone, so none of their data shows up in
    // the note either.
    EXPECT_EQ(NoteOf(r, ImportCode::CommandsIgnored)->Argument, QStringLiteral("^HV ^RF ^RM"));
}

TEST(ZplStream, UnreadableNumbersTakeTheirFallback)
{
    struct Case {
        const char* name;
        QString code;
        // Negative infinity is the telling case: read as a number it would be held at 2, so 3
        // shows that the fallback was taken. Plain infinity would give 3 either way. In "2,5" the
        // comma separates arguments, so the ratio is 2 and the 5 is the next value.
        double ratio;
    };
    // The ratio is held within 2 to 3, so a value read as a number shows as 2 or 3.
    const Case cases[] = {
        {"a plain ratio", "^BY2,2.5,50", 2.5},
        {"NaN", "^BY2,NaN,50", 3.0},
        {"infinity", "^BY2,inf,50", 3.0},
        {"negative infinity", "^BY2,-Infinity,50", 3.0},
        {"a comma as decimal point", "^BY2,2,5,50", 2.0},
        {"a ratio held at 2", "^BY1,1.5", 2.0},
        {"a ratio held at 3", "^BY1,5", 3.0},
    };
    for (const Case& c : cases) {
        // ^B3 brings its own height of 50, so the cases that leave out or shift the height in ^BY
        // differ in the ratio alone.
        const ZplImportResult r = Zpl("^XA" + c.code + "^FO1,1^B3N,,50^FDA^FS^XZ");
        const auto* b = Only<BarcodeObject>(r);
        ASSERT_TRUE(b) << c.name;
        EXPECT_DOUBLE_EQ(b->WideToNarrowRatio, c.ratio) << c.name;
    }
    // ^BY0 and ^BY,,0 keep the module and height at least 1.
    const ZplImportResult least = Zpl("^XA^BY0,,0^FO1,1^B3N^FDA^FS^XZ");
    const auto* b = Only<BarcodeObject>(least);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->XDimension, Um(1));
    EXPECT_EQ(b->BarHeight, Um(1));
    // A height with no number at all: the ^BY height, and a note naming it.
    const ZplImportResult unreadable = Zpl("^XA^BY2,3,40^FO1,1^B3N,,high^FDA^FS^XZ");
    const auto* fallback = Only<BarcodeObject>(unreadable);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->BarHeight, Um(40));
    ASSERT_TRUE(NoteOf(unreadable, ImportCode::ValuesUnreadable));
    // The note gives the command and then the value in capitals, although the code has "high".
    EXPECT_EQ(NoteOf(unreadable, ImportCode::ValuesUnreadable)->Argument, QStringLiteral("^B3 HIGH"));
}

TEST(ZplStream, ParametersWithADecimalPartReadTheirLeadingNumber)
{
    struct Case {
        const char* name;
        QString field;
        std::function<void(const LabelObject&)> check;
    };
    const Case cases[] = {
        {"a box placed and sized in decimals", "^FO18.64,81.5^GB743.07,300.62,2^FS",
         [](const LabelObject& o) {
             EXPECT_EQ(o.Kind(), ObjectKind::Rectangle);
             // Decimals are cut off, not rounded: 18.64 gives 18, where rounding would give 19.
             EXPECT_EQ(o.X, Um(18));
             EXPECT_EQ(o.Y, Um(81));
             EXPECT_EQ(o.Width, Um(743));
             EXPECT_EQ(o.Height, Um(300));
         }},
        {"a barcode height", "^FO10,10^BCN,186.966,N,N,N^FD123^FS",
         [](const LabelObject& o) {
             const auto* b = ObjectAs<BarcodeObject>(&o);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->BarHeight, Um(186));
         }},
        {"a font height", "^FO10,10^A0N,40.5,30^FDHi^FS",
         [](const LabelObject& o) {
             const auto* t = ObjectAs<TextObject>(&o);
             ASSERT_TRUE(t);
             EXPECT_EQ(t->Height, Um(40));
             // The height is cut to 40 before the scale is worked out, so 30 / 40 gives exactly
             // 75; with 40.5 it would be about 74.
             EXPECT_EQ(t->WidthScale, 75);
         }},
        {"a module width and a default height", "^BY3.5,2.5,60.9^FO10,10^B3N^FDA^FS",
         [](const LabelObject& o) {
             const auto* b = ObjectAs<BarcodeObject>(&o);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->XDimension, Um(3));
             EXPECT_EQ(b->BarHeight, Um(60));
             // Within the same ^BY the ratio keeps its decimals, while the module 3.5 and the
             // height 60.9 are cut to 3 and 60.
             EXPECT_DOUBLE_EQ(b->WideToNarrowRatio, 2.5);
         }},
        {"a label home", "^LH10.9,20.1^FO5,5^FDA^FS",
         [](const LabelObject& o) {
             // The home is cut before it is added: 10.9 becomes 10, plus 5 is 15, where rounding
             // it would give 16.
             EXPECT_EQ(o.X, Um(15));
             EXPECT_EQ(o.Y, Um(25));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r = Zpl("^XA" + c.field + "^XZ");
        ASSERT_EQ(r.Document->Objects.size(), 1u);
        c.check(*r.Document->Objects[0]);
        // Cutting a decimal part is not reported; the note is for values without any number, as
        // below.
        EXPECT_TRUE(r.Notes.empty());
    }
    // What holds no number at all keeps its default, and each such value is named once.
    const ZplImportResult r = Zpl("^XA^FOleft,12^GB100,x,60^FS^FOleft,80^GB100,50,2^FS^XZ");
    // An unreadable value does not cost the object: both boxes are made, the first even without a
    // readable height.
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    EXPECT_EQ(r.Document->Objects[0]->X, 0);
    EXPECT_EQ(r.Document->Objects[0]->Y, Um(12));
    ASSERT_TRUE(NoteOf(r, ImportCode::ValuesUnreadable));
    // ^FO LEFT occurs in both fields but is listed once.
    EXPECT_EQ(NoteOf(r, ImportCode::ValuesUnreadable)->Argument, QStringLiteral("^FO LEFT, ^GB X"));
}

// The ^PW case involves no sum. Lengths are stored as 32-bit micrometres, and a dot at 203 dpi is
// 25400 / 203, about 125 of them, so a width that fits as dots no longer fits once converted.
TEST(ZplStream, DotValuesBeyond32BitsFailInsteadOfWrapping)
{
    // The origin plus the label home, and a diagonal's end, pass the 32-bit range.
    for (const char* code : {"^XA^LH2147483647,0^FO2147483647,0^FDA^FS^XZ",
                             "^XA^FO0,2147483647^GD10,2147483647,1,,R^FS^XZ", "^XA^PW2147483647^FO1,1^FDA^FS^XZ"})
        EXPECT_THROW(Zpl(code), ArithmeticOverflowError) << code;
}

TEST(ZplStream, UnitsAndShiftsApplyToEveryFieldAndAMirrorIsNoted)
{
    struct Case {
        const char* name;
        QString code;
        // Written in dots at 203 to the inch and rounded: 10 mm is 79.9, so 80, 0.5 inch is 101.5,
        // so 102, and 0.1 inch is 20.3, so 20.
        const char* written;  // the box as it comes back
        // ^MUd changes how later values are read but not the unit shown to the user, which stays
        // at millimetres from the ^MUm before it.
        LengthUnit unit;
    };
    const Case cases[] = {
        {"millimetres", "^MUm^FO10,10^GB20,10,1^FS", "^FO80,80^GB160,80,8^FS", LengthUnit::Millimeter},
        {"inches, with decimals", "^MUi^FO0.5,1^GB2,1,0.1^FS", "^FO102,203^GB406,203,20^FS", LengthUnit::Inch},
        {"dots again after millimetres", "^MUm^MUd^FO10,10^GB20,10,1^FS", "^FO10,10^GB20,10,1^FS",
         LengthUnit::Millimeter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplRoundTrip trip = ZplThereAndBack("^XA" + c.code + "^XZ");
        EXPECT_TRUE(trip.Code.Text.contains(QString::fromLatin1(c.written))) << trip.Code.Text.toStdString();
        EXPECT_EQ(trip.First.Document->Setup.DisplayUnit, c.unit);
        EXPECT_TRUE(trip.First.Notes.empty());
    }
    // A format written for 200 dpi prints half as large again when ^MU converts it to 300.
    for (const int32_t dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        const ZplImportResult scaled = Zpl("^XA^MUd,200,300^FO100,100^GB100,100,2^FS^XZ", dpi);
        const auto* box = Only<RectangleObject>(scaled);
        ASSERT_TRUE(box);
        // The factor is 300 / 200 = 1.5 at either printer resolution: 100 dots become 150, and the
        // outline's 2 become 3.
        EXPECT_EQ(box->X, Um(150, dpi));
        EXPECT_EQ(box->Width, Um(150, dpi));
        EXPECT_EQ(box->OutlineThickness, Um(3, dpi));
    }
    // A text's height and a barcode's bars are lengths as well; the module stays in dots.
    const ZplImportResult text = Zpl("^XA^MUm^FO5,5^A0N,5,5^FDX^FS^FO5,20^BY2^BCN,10,N^FD12^FS^XZ");
    ASSERT_EQ(text.Document->Objects.size(), 2u);
    // 5 mm at 203 dpi is 39.96 dots, rounded to 40.
    EXPECT_EQ(ObjectAs<TextObject>(text.Document->Objects[0].get())->Height, Um(40));
    const auto* bars = ObjectAs<BarcodeObject>(text.Document->Objects[1].get());
    EXPECT_EQ(bars->BarHeight, Um(80));
    EXPECT_EQ(bars->XDimension, Um(2));

    // ^LS moves every field after it to the left, in the unit of ^MU.
    const ZplImportResult shifted = Zpl("^XA^LS20^FO50,10^GB10,10,10^FS^MUm^LS1^FO10,10^GB1,1,1^FS^XZ");
    ASSERT_EQ(shifted.Document->Objects.size(), 2u);
    EXPECT_EQ(shifted.Document->Objects[0]->X, Um(30));
    // 10 mm is 80 dots and the shift of 1 mm is 8. The second ^LS replaces the first; if they
    // added up, another 20 would come off.
    EXPECT_EQ(shifted.Document->Objects[1]->X, Um(80 - 8));

    const ZplImportResult mirrored = Zpl("^XA^PMY^FO10,10^GB20,10,1^FS^XZ^XA^PMY^FO10,10^GB20,10,1^FS^XZ");
    // Comparing the whole list checks the order as well, and that ^PMY, present in both formats,
    // is noted once.
    EXPECT_EQ(mirrored.Notes,
              (std::vector<ImportNote>{{ImportCode::MirrorIgnored, QStringLiteral("^PMY")},
                                       {ImportCode::OnlyFirstFormat, QStringLiteral("2")}}));
}
