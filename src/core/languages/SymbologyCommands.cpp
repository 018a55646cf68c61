/*
 * Maps a printer language and a symbology to the language's own barcode command and shapes the
 * data for it. A constexpr table holds a row per symbology and a cell per language; static_asserts
 * check that its layout fits the enumerations used as indexes. A caller takes a command from For,
 * asks TakesOrientation about the rotation and DataFor about the value; a refusal from either
 * means the command can't carry the symbol. A second table lists the ZPL barcode commands by code
 * for reading, tied to the first table's patterns at build time.
 */
#include "core/languages/SymbologyCommands.h"

#include "core/languages/CompileContext.h"
#include "core/model/LabelObjects.h"

#include <algorithm>
#include <array>

namespace TarelBarcode::Core {

namespace {

using S = Symbology;
using W = SymbolWriter;
using D = SymbolData;
using When = SymbolCondition;
using Col = SymbologyColumn;

constexpr auto Body = D::WithoutCheckDigit;
constexpr auto Counted = SymbolOption::PrinterCounts;
constexpr auto OwnText = SymbolOption::OwnText;
constexpr CheckedType Checked(const char* name)
{
    return CheckedType{name};
}

// No command of the language's own: the symbol goes as a graphic.
struct NoCommand {};
constexpr NoCommand No;

// A cell of one language's column; its type keeps a cell out of another language's place.
template <Col C>
struct Cell {
    SymbologyCommand Command;

    // Left implicit so that a bare No converts to the cell type of whichever column it stands in;
    // the command keeps its null name and tests false.
    constexpr Cell(NoCommand) {}
    // The name, then what differs from a linear field of prepared data, in any order.
    template <class... Parts>
    constexpr explicit Cell(const char* name, Parts... parts) : Command{name}
    {
        (Set(parts), ...);
    }

private:
    // One overload per part type, so the compiler picks the field from the type alone. Two parts
    // of one type in a cell would both compile, and the later would win.
    constexpr void Set(W writer) { Command.Writer = writer; }
    constexpr void Set(D data) { Command.Data = data; }
    constexpr void Set(When when) { Command.When = when; }
    constexpr void Set(SymbolOption option) { Command.Option = option; }
    constexpr void Set(CheckedType checked) { Command.Checked = checked; }
};

using Zpl = Cell<Col::Zpl>;
using Epl = Cell<Col::Epl>;
using Tspl = Cell<Col::Tspl>;
using Cpcl = Cell<Col::Cpcl>;
using Dpl = Cell<Col::Dpl>;
using Ezpl = Cell<Col::Ezpl>;
using Sbpl = Cell<Col::Sbpl>;

// One symbology: a cell for every language, so a language left out doesn't build.
struct Row {
    // The parameter types stop two cells from being swapped in a row, but the list below drops
    // those types. It must follow the order of SymbologyColumn by hand, because Of indexes
    // Commands with the enumeration value.
    constexpr Row(S symbology, Zpl zpl, Epl epl, Tspl tspl, Cpcl cpcl, Dpl dpl, Ezpl ezpl, Sbpl sbpl)
        : Symbology(symbology),
          Commands{zpl.Command, epl.Command, tspl.Command, cpcl.Command, dpl.Command, ezpl.Command, sbpl.Command}
    {}

    S Symbology;
    std::array<SymbologyCommand, EnumSize<Col>> Commands;
};
// Without this a new language would leave its slot in Commands default-filled, and its symbols
// would find no command without a build error.
static_assert(EnumSize<Col> == 7, "a row takes one cell per language");

// ZPL patterns: {m} module, {r} ratio, {h} bar height, {o} orientation, {f} interpretation line
// shown, {g} above; {c} Code 11's check digits, {s} DataBar segments per row.
// SBPL: {r} is the ratio's prefix.
// Rows in the order of the enumeration; a missing or extra row doesn't build.
// clang-format off
constexpr std::array<Row, EnumSize<S>> Table{{
    {S::Anker, No, No, No, No, No, No, No},
    {S::Codabar,
     Zpl("^BY{m},{r},{h}^BK{o},N,{h},{f},{g},", W::Codabar, Counted),
     Epl("K"), Tspl("CODA"), Cpcl("CODABAR"), Dpl("I"), Ezpl("O"), Sbpl("{r}0")},
    {S::Code11,
     Zpl("^BY{m},{r},{h}^B1{o},{c},{h},{f},{g}", W::Code11, Counted),
     No, Tspl("11"), No, No, No, No},
    {S::Code39,
     Zpl("^BY{m},{r},{h}^B3{o},N,{h},{f},{g}", Counted),
     Epl("3"), Tspl("39S"), Cpcl("39"), Dpl("A"), Ezpl("A"), Sbpl("{r}1", D::StartStopStars)},
    {S::Code39FullAscii,
     Zpl("^BY{m},{r},{h}^B3{o},N,{h},N,N", OwnText),
     No, Tspl("39", D::Value, Checked("39C")), Cpcl("F39", D::Value, Checked("F39C")), No, No, No},
    {S::Code32,
     Zpl("^BY{m},{r},{h}^B3{o},N,{h},N,N", OwnText),
     No, No, No, No, No, No},
    {S::Code93,
     Zpl("^BY{m},{r},{h}^BA{o},{h},{f},{g},N", Counted),
     Epl("9"), Tspl("93"), Cpcl("93"), Dpl("O"), Ezpl("P"), No},
    {S::Code128,
     Zpl("^BY{m},{r},{h}^BC{o},{h},{f},{g},N,", W::Code128, D::Value, When::AsciiOnly),
     Epl("1", D::Value, When::AutomaticAscii), Tspl("128", D::Value, When::AutomaticAscii),
     Cpcl("128", D::Value, When::AutomaticAscii), Dpl("E", D::Value, When::AutomaticAscii),
     Ezpl("Q", D::Value, When::AutomaticAscii), Sbpl("BG", W::Code128, D::Value, When::AsciiOnly)},
    {S::Gs1_128,
     Zpl("^BY{m},{r},{h}^BC{o},{h},{f},{g},N,D", W::Gs1),
     // The element string as written: no way to place an FNC1 after a variable-length element.
     No, No, No, No, Ezpl("U", D::Value, When::NoGs1Separator), No},
    {S::Sscc,
     Zpl("^BY{m},{r},{h}^BC{o},{h},{f},{g},N,D", W::Gs1),
     No, No, No, No, No, No},
    {S::Ean8,
     Zpl("^BY{m},{r},{h}^B8{o},{h},{f},{g}", Body, Counted),
     Epl("E80", Body), Tspl("EAN8", Body), Cpcl("EAN8", Body), Dpl("G", Body), Ezpl("B", Body), Sbpl("B4", Body)},
    {S::Ean13,
     Zpl("^BY{m},{r},{h}^BE{o},{h},{f},{g}", Body, Counted),
     Epl("E30", Body), Tspl("EAN13", Body), Cpcl("EAN13", Body), Dpl("F", Body), Ezpl("E", Body), Sbpl("B3", Body)},
    {S::Ean14,
     Zpl("^BY{m},{r},{h}^BC{o},{h},{f},{g},N,D", W::Gs1),
     No, No, No, No, No, No},
    {S::UpcA,
     Zpl("^BY{m},{r},{h}^BU{o},{h},{f},{g},Y", Body, Counted),
     Epl("UA0", Body), Tspl("UPCA", Body), Cpcl("UPCA", Body), Dpl("B", Body), Ezpl("H", Body), Sbpl("BH", Body)},
    {S::UpcE,
     Zpl("^BY{m},{r},{h}^B9{o},{h},{f},{g},Y", D::UpcEAsUpcA, When::NumberSystemZero),
     No, No, No, Dpl("C", D::UpcESixAndCheck, When::NumberSystemZero), Ezpl("K"),
     Sbpl("BE", D::UpcESix, When::NumberSystemZero)},
    {S::Itf14,
     Zpl("^BY{m},{r},{h}^B2{o},{h},{f},{g},N", W::Interleaved),
     Epl("2"), Tspl("25"), Cpcl("I2OF5"), No, Ezpl("N"), Sbpl("{r}2")},
    {S::Itf16,
     Zpl("^BY{m},{r},{h}^B2{o},{h},{f},{g},N", W::Interleaved),
     No, No, No, No, No, No},
    {S::Interleaved2Of5,
     Zpl("^BY{m},{r},{h}^B2{o},{h},{f},{g},N", W::Interleaved),
     Epl("2"), Tspl("25"), Cpcl("I2OF5"), Dpl("D"), Ezpl("N"), Sbpl("{r}2")},
    {S::Industrial2Of5,
     Zpl("^BY{m},{r},{h}^BI{o},{h},{f},{g}", Counted),
     No, No, No, No, No, Sbpl("{r}5")},
    {S::Msi,
     Zpl("^BY{m},{r},{h}^BM{o},A,{h},{f},{g},N", Counted),
     No, No, No, No, No, No},
    {S::Plessey,
     Zpl("^BY{m},{r},{h}^BP{o},N,{h},{f},{g}", Counted),
     No, No, No, No, No, No},
    {S::Postnet,
     Zpl("^BY{m},{r},{h}^BZ{o},{h},{f},{g},0"),
     No, No, No, No, No, No},
    {S::UspsIntelligentMail,
     Zpl("^BY{m},{r},{h}^BZ{o},{h},{f},{g},3"),
     No, No, No, No, No, No},
    {S::Gs1DataBarOmnidirectional, Zpl("^BR{o},1,{m},1,{h},22", W::DataBar, Body), No, No, No, No, No, No},
    {S::Gs1DataBarTruncated, Zpl("^BR{o},2,{m},1,{h},22", W::DataBar, Body), No, No, No, No, No, No},
    {S::Gs1DataBarStacked, Zpl("^BR{o},3,{m},1,{h},22", W::DataBar, Body), No, No, No, No, No, No},
    {S::Gs1DataBarStackedOmnidirectional, Zpl("^BR{o},4,{m},1,{h},22", W::DataBar, Body), No, No, No, No, No, No},
    {S::Gs1DataBarLimited, Zpl("^BR{o},5,{m},1,{h},22", W::DataBar, Body), No, No, No, No, No, No},
    {S::Gs1DataBarExpanded, Zpl("^BR{o},6,{m},1,{h},22", W::DataBar), No, No, No, No, No, No},
    {S::Gs1DataBarExpandedStacked, Zpl("^BR{o},6,{m},1,{h},{s}", W::DataBar), No, No, No, No, No, No},
    {S::QrCode,
     Zpl("^BY2,2,1^BQN,", W::QrCode, D::Value, When::Upright),
     No, Tspl("QRCODE", W::QrCode, D::Value), Cpcl("QR", W::QrCode, D::Value, When::Upright),
     Dpl("W1d", W::QrCode, D::Value), Ezpl("W", W::QrCode, D::Value), Sbpl("2D30,", W::QrCode, D::Value)},
    {S::MicroQr, No, No, No, No, No, No, No},
    // The field data can't carry the FNC1 in first position.
    {S::Gs1QrCode, No, No, No, No, No, No, No},
    {S::DataMatrix,
     Zpl("^BX", W::DataMatrix, D::Value),
     No, Tspl("DMATRIX", W::DataMatrix, D::Value, When::Upright), No, No, Ezpl("XRB", W::DataMatrix, D::Value), No},
    {S::Gs1DataMatrix, Zpl("^BX", W::Gs1DataMatrix), No, No, No, No, No, No},
    {S::Pdf417, Zpl("^B7", W::Pdf417, D::Value), No, No, No, No, No, No},
    {S::MicroPdf417, Zpl("^BF", W::MicroPdf417), No, No, No, No, No, No},
    {S::Aztec, Zpl("^BO", W::Aztec), No, No, No, No, No, No},
    {S::MaxiCode, Zpl("^BD", W::MaxiCode), No, No, No, No, No, No},
}};
// clang-format on

// The ZPL barcode commands the importer reads, by code. B0 is the older name of BO.
// clang-format off
constexpr ZplBarcodeCommand ZplReadTable[] = {
    {"B0", S::Aztec,                     ZplBarcodeReading::Aztec,       -1, -1},
    {"B1", S::Code11,                    ZplBarcodeReading::Code11,      2, 3},
    {"B2", S::Interleaved2Of5,           ZplBarcodeReading::Interleaved, 1, 2},
    {"B3", S::Code39,                    ZplBarcodeReading::Code39,      2, 3},
    {"B7", S::Pdf417,                    ZplBarcodeReading::Pdf417,      -1, -1},
    {"B8", S::Ean8,                      ZplBarcodeReading::Linear,      1, 2},
    {"B9", S::UpcE,                      ZplBarcodeReading::UpcE,        1, 2},
    {"BA", S::Code93,                    ZplBarcodeReading::Linear,      1, 2},
    {"BC", S::Code128,                   ZplBarcodeReading::Code128,     1, 2},
    {"BD", S::MaxiCode,                  ZplBarcodeReading::MaxiCode,    -1, -1},
    {"BE", S::Ean13,                     ZplBarcodeReading::Linear,      1, 2},
    {"BF", S::MicroPdf417,               ZplBarcodeReading::MicroPdf417, -1, -1},
    {"BI", S::Industrial2Of5,            ZplBarcodeReading::Linear,      1, 2},
    {"BK", S::Codabar,                   ZplBarcodeReading::Codabar,     2, 3},
    {"BM", S::Msi,                       ZplBarcodeReading::Msi,         2, 3},
    {"BO", S::Aztec,                     ZplBarcodeReading::Aztec,       -1, -1},
    {"BP", S::Plessey,                   ZplBarcodeReading::Linear,      2, 3},
    {"BQ", S::QrCode,                    ZplBarcodeReading::QrCode,      -1, -1},
    {"BR", S::Gs1DataBarOmnidirectional, ZplBarcodeReading::DataBar,     4, -1},
    {"BU", S::UpcA,                      ZplBarcodeReading::Linear,      1, 2},
    {"BX", S::DataMatrix,                ZplBarcodeReading::DataMatrix,  -1, -1},
    {"BZ", S::Postnet,                   ZplBarcodeReading::Postal,      1, 2},
};
// clang-format on

constexpr bool InEnumerationOrder()
{
    // Of uses the symbology's value as the row index, so two swapped rows would hand one symbology
    // the other's command; comparing each row's own tag with its index turns that into a build
    // failure.
    for (size_t i = 0; i < Table.size(); ++i)
        if (static_cast<size_t>(Table[i].Symbology) != i) return false;
    return true;
}
static_assert(InEnumerationOrder(), "the row of each symbology stands at its value");

// The compile side writes each command the importer reads with the pattern of the command's own
// symbology; B0 is read only.
constexpr bool WritesCommand(const char* pattern, const char* code)
{
    // A pattern can hold several commands, so the scan goes on after a mismatch: for "B3" it
    // passes ^BY and stops at ^B3. A null pattern counts as no match, and at the last character
    // pattern[1] is the terminator, so the test ends before pattern[2].
    for (; pattern && *pattern; ++pattern)
        if (pattern[0] == '^' && pattern[1] == code[0] && pattern[2] == code[1]) return true;
    return false;
}
constexpr bool ReadCommandsAreWritten()
{
    for (const ZplBarcodeCommand& read : ZplReadTable) {
        const char* pattern = Table[static_cast<size_t>(read.Kind)].Commands[static_cast<size_t>(Col::Zpl)].Name;
        const bool older = read.Code[0] == 'B' && read.Code[1] == '0';
        if (!older && !WritesCommand(pattern, read.Code)) return false;
    }
    return true;
}
static_assert(ReadCommandsAreWritten(), "a ZPL barcode command is read as the symbology it is written for");

// Of returns a reference, so the empty answer has to be an object that outlives the call.
constexpr SymbologyCommand None{};

bool Allowed(When when, const BarcodeObject& barcode, const QString& value, const PreparedBarcode& prepared)
{
    switch (when) {
    // Upright passes here because the field's rotation isn't known at this point; a caller has to
    // ask TakesOrientation as well.
    case When::Always:
    case When::Upright:
        return true;
    case When::AsciiOnly:
        return CompileTools::AsciiOnly(value);
    case When::AutomaticAscii: {
        // Missing details count as the automatic subset. A forced subset is refused even for plain
        // ASCII, since the command leaves the choice of code set to the printer.
        const auto* details = DetailsAs<Code128Details>(barcode.Details);
        return (!details || details->Subset == Code128Subset::Auto) && CompileTools::AsciiOnly(value);
    }
    case When::NumberSystemZero:
        // Reads the first prepared digit, so 01234565 passes, while a number starting with 1 and
        // empty data don't. This is what lets the UPC-E shapes in DataFor drop that digit without
        // losing it.
        return prepared.Data.startsWith(u'0');
    case When::NoGs1Separator:
        return !CompileTools::NeedsGs1Separator(prepared);
    }
    return false;
}

}  // namespace

const SymbologyCommand& SymbologyCommands::Of(SymbologyColumn language, Symbology symbology)
{
    // Both values become array indexes below, so a number cast from outside either enumeration
    // must be turned away first.
    if (!IsDefined(language) || !IsDefined(symbology)) return None;
    return Table[static_cast<size_t>(symbology)].Commands[static_cast<size_t>(language)];
}

// Compares with the exact code, so "b3" isn't found. The pointer leads into the constant table: it
// stays valid for the whole run and isn't the caller's to delete.
const ZplBarcodeCommand* ZplBarcodeCommands::Find(QStringView code)
{
    for (const ZplBarcodeCommand& command : ZplReadTable)
        if (code == QLatin1String(command.Code)) return &command;
    return nullptr;
}

// Returns a copy, unlike Of, because the name may be replaced for this one barcode while the table
// stays as it is.
SymbologyCommand SymbologyCommands::For(SymbologyColumn language, const BarcodeObject& barcode)
{
    // For full ASCII Code 39 in TSPL the cell holds "39" with "39C" as its checked type: a barcode
    // that includes the check digit leaves with "39C", another with "39".
    SymbologyCommand command = Of(language, barcode.Symbology);
    // Preparation's reading: a barcode without check-digit options includes the check digit.
    if (command.Checked.Name && barcode.CheckDigit.value_or(CheckDigitOptions{}).Include)
        command.Name = command.Checked.Name;
    return command;
}

// Only an Upright command is tied to the normal orientation: the ZPL QR code refuses a turned
// field, the ZPL Data Matrix doesn't.
bool SymbologyCommands::TakesOrientation(const SymbologyCommand& command, FieldOrientation orientation)
{
    return command.When != When::Upright || orientation == FieldOrientation::Normal;
}

// The optional is empty both for a cell without a command and for a refused value, so the caller
// can't tell the two apart. value and prepared must belong to the same barcode: the condition may
// be checked on one and the data taken from the other.
std::optional<QString> SymbologyCommands::DataFor(const SymbologyCommand& command, const BarcodeObject& barcode,
                                                  const QString& value, const PreparedBarcode& prepared)
{
    if (!command || !Allowed(command.When, barcode, value, prepared)) return std::nullopt;
    const QString& data = prepared.Data;
    switch (command.Data) {
    case D::Prepared:
        return data;
    case D::Value:
        return value;
    case D::WithoutCheckDigit:
        // The EAN-13 data 4006381333931 goes out as 400638133393. The clamp keeps the length at
        // zero when the data is empty.
        return data.left(std::max<qsizetype>(data.size() - 1, 0));
    case D::UpcEAsUpcA:
        // The UPC-E number 01234565 stands for the UPC-A number 012345000065; skipping its first
        // digit and taking ten gives 1234500006, with number system and check digit left out.
        return BarcodeData::UpcEExpanded(data).mid(1, 10);
    case D::UpcESixAndCheck:
        return data.mid(1);
    case D::UpcESix:
        // 01234565 becomes 123456; the length of six cuts the check digit off the end.
        return data.mid(1, 6);
    case D::StartStopStars: {
        // Stars already at the ends are stripped first, however many, so "AB", "*AB*" and "**AB"
        // all give "*AB*". Stars inside the data stay, and data made of stars alone comes out as
        // "**".
        QString bare = data;
        while (bare.startsWith(u'*')) bare.remove(0, 1);
        while (bare.endsWith(u'*')) bare.chop(1);
        return u'*' + bare + u'*';
    }
    }
    return std::nullopt;
}

}  // namespace TarelBarcode::Core
