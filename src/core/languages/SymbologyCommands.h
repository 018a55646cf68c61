#pragma once

#include "core/barcodes/BarcodeData.h"
#include "core/model/BarcodeOptions.h"
#include "core/model/EnumNames.h"
#include "core/model/LabelLayout.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace TarelBarcode::Core {

class BarcodeObject;

// The languages with barcode commands of their own: one column each of the symbology table.
// ESC/POS has none; it prints every symbol in its page bitmap.
TAREL_ENUM(SymbologyColumn, Zpl, Epl, Tspl, Cpcl, Dpl, Ezpl, Sbpl)

// Which of a language's barcode writers takes the command; most are plain linear fields.
enum class SymbolWriter {
    Linear,
    Codabar,  // start and stop characters apart from the data
    Code11,  // one check digit or two by the data's length
    Code128,  // the code set chosen by the language's own start codes
    Gs1,  // GS1 element strings with the language's FNC1
    Interleaved,  // bearer bars of the printer's own
    DataBar,
    QrCode,
    DataMatrix,
    Gs1DataMatrix,  // the elements with the language's FNC1
    Pdf417,
    MicroPdf417,
    Aztec,
    MaxiCode,
};

// The data the command takes, shaped from the resolved value and the prepared data.
enum class SymbolData {
    Prepared,  // as prepared for the symbology
    Value,  // the value as resolved: the printer prepares it itself
    WithoutCheckDigit,  // the printer adds the check digit
    UpcEAsUpcA,  // the ten digits of the UPC-A number after its number system; the printer compresses them
    UpcESixAndCheck,  // the six digits and the check digit, without the number system
    UpcESix,  // the six digits alone; the printer adds the check digit
    StartStopStars,  // between one start and one stop "*"
};

// When the command can take the symbol; otherwise it goes as a graphic.
enum class SymbolCondition {
    Always,
    Upright,  // the field can't be turned
    AsciiOnly,  // the value has no Latin-1 upper half
    AutomaticAscii,  // no code set forced and the value is ASCII: the printer's automatic Code 128 serves
    NumberSystemZero,  // UPC-E of number system 0 only
    NoGs1Separator,  // no GS1 element follows a variable-length one
};

// What else a language does with the field.
enum class SymbolOption {
    None,
    PrinterCounts,  // the printer may count the data up itself
    OwnText,  // the interpretation line is a text field of its own
};

// The type of a command that adds the check digit itself, for a barcode that includes one.
struct CheckedType {
    const char* Name = nullptr;
};

// One cell of the table: a language's own command for a symbology.
struct SymbologyCommand {
    const char* Name = nullptr;  // the command, its type code or its pattern; none: drawn as a graphic
    CheckedType Checked = {};  // none: the check digit, when included, travels in the data
    SymbolWriter Writer = SymbolWriter::Linear;
    SymbolData Data = SymbolData::Prepared;
    SymbolCondition When = SymbolCondition::Always;
    SymbolOption Option = SymbolOption::None;

    constexpr explicit operator bool() const { return Name != nullptr; }
    QString Text() const { return QString::fromLatin1(Name); }
};

class SymbologyCommands {
public:
    // The language's command for the symbology; an empty one when it has none, also for a value
    // outside the enumeration.
    static const SymbologyCommand& Of(SymbologyColumn language, Symbology symbology);
    // The command for this barcode: the type that adds the check digit when the barcode includes one.
    static SymbologyCommand For(SymbologyColumn language, const BarcodeObject& barcode);
    static bool TakesOrientation(const SymbologyCommand& command, FieldOrientation orientation);
    // The data in the command's form, or none when the command can't take this value.
    static std::optional<QString> DataFor(const SymbologyCommand& command, const BarcodeObject& barcode,
                                          const QString& value, const PreparedBarcode& prepared);
};

// How the ZPL importer reads a barcode command's parameters and data: one reader per family whose
// parameters differ.
enum class ZplBarcodeReading {
    Linear,  // height and interpretation line only
    UpcE,  // the ten digits of the UPC-A body the printer shortens
    Code11,  // one check digit or two
    Code39,  // the printer's mod 43 check digit
    Msi,  // its check-digit scheme
    Interleaved,  // ITF-14 where the digits end in their check digit
    Codabar,  // start and stop characters of their own parameters
    Code128,  // the mode and the invocation codes in the data choose Code 128, GS1-128 or SSCC
    Postal,  // POSTNET or Intelligent Mail by a parameter
    DataBar,  // the type by a parameter
    Pdf417,
    MicroPdf417,
    QrCode,  // always upright; GS1 by the data's head
    DataMatrix,  // GS1 by the data's head
    Aztec,
    MaxiCode,
};

// One ZPL barcode command as the importer reads it; the compile side's patterns write the same
// codes. The symbology is the one the command prints unless its parameters or data choose another.
struct ZplBarcodeCommand {
    const char* Code = nullptr;
    Symbology Kind = Symbology::Code128;
    ZplBarcodeReading Reading = ZplBarcodeReading::Linear;
    int HeightArg = -1;  // the parameter of the bar height, -1 none or the reader's own
    int LineArg = -1;  // the first of the two interpretation-line parameters, -1 none
};

class ZplBarcodeCommands {
public:
    // The command of the code ("B3", "BQ"), none for a code the importer doesn't read.
    static const ZplBarcodeCommand* Find(QStringView code);
};

}  // namespace TarelBarcode::Core
