#pragma once

#include "core/model/EnumNames.h"

#include <QString>

#include <optional>

namespace TarelBarcode::Core {

TAREL_ENUM(WarningSeverity, Info, Warning, Error)

TAREL_ENUM(WarningCode,
           // Objects and graphic output
           ObjectNotSupportedYet, FontStyleIgnored, StrokeStyleNotSupported, FillStyleNotSupported,
           GraphicOutputNotAvailableYet, GraphicImage, GraphicRequested, GraphicRotation, GraphicSystemFont,
           GraphicNoCommand, GraphicNoEncoder, ImageNotFound, GraphicEmpty, PrinterElementNotPossible,
           SymbologyNotSupportedYet,
           // Barcodes
           QrVersionIgnored, ModuleSizeAdjusted, Code128SubsetCInvalidData, BarcodeDataEmpty, BarcodeInvalidCharacters,
           BarcodeInvalidLength, BarcodeWrongCheckDigit, BarcodeInvalidGs1, BearerBarsNotRotated,
           HumanReadableNotRotated,
           // RFID and values
           RfidPrinterWithoutRfid, RfidInvalid, VariableValueMissing, FormulaError, InverseTextNeedsSize,
           // How the job is carried out
           CounterByComputer, DataRecords, ColumnsConsecutive, ColumnsComputerValues, SheetsConsecutive,
           SheetComputerValues, GraphicsStored, StorageNotSupported, RfidNotSupported, TextSizeApproximated,
           DataNoRecords,
           // Label check
           ObjectOutsideLabel, ObjectPartlyOutside, ModuleBelowPrinter, TextTooSmall,
           // Images drawn as rectangles
           GraphicHeavy,
           // Sizes and positions beyond what the printer's dots can hold
           ObjectOutOfRange, SetupOutOfRange,
           // Barcodes a language's own command can't carry as designed
           GraphicControlCharacters, GraphicTextAbove, BarHeightAdjusted,
           // A variable's length rule beyond any printer field (the argument: the length)
           LengthOutOfRange,
           // Memory ran out for one object, or for the whole job
           ObjectTooLarge, JobTooLarge,
           // Right-to-left script that a printer font would print unordered and unjoined
           GraphicRightToLeft,
           // Characters no printer font holds (the argument: them; the label check and the compiles),
           // and a typed check digit printed corrected (label check; the argument: where, the typed
           // and the printed digit)
           PrinterFontMissingCharacters, CheckDigitCorrected,
           // A block's text needs more lines than the block holds (the argument: how many it needs)
           TextOverflowsBlock,
           // A white line the language can neither draw white nor send as a graphic that clears
           WhiteLineNotPrinted)

// A code has one severity wherever it is raised.
WarningSeverity SeverityOf(WarningCode code);

// One finding of a compile or of the label check; equal when all four members are equal.
struct PrintWarning {
    WarningCode Code = WarningCode::ObjectNotSupportedYet;
    WarningSeverity Severity = WarningSeverity::Warning;
    std::optional<QString> ObjectName;  // the Name of the object concerned
    std::optional<QString> Argument;  // meaning depends on the code

    // A warning with the code's own severity.
    static PrintWarning Of(WarningCode code, std::optional<QString> objectName = std::nullopt,
                           std::optional<QString> argument = std::nullopt);

    // The text key the user interface shows: "Warn" + the code's name.
    QString TextKey() const;

    bool operator==(const PrintWarning&) const = default;
};

}  // namespace TarelBarcode::Core
