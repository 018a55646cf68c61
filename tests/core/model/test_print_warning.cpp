/*
 * Pins the number, name and severity of the print warnings, and how two warnings compare. The
 * first test walks a table whose row index is cast to a warning code, so a code that moves, is
 * renamed or changes severity fails at its own row. The second builds warnings through the same
 * factory with different arguments and compares them. The tests share no state and can run in
 * either order.
 */
#include "core/model/PrintWarning.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

TEST(PrintWarning, CodesKeepTheirNumbersAndSeverities)
{
    using S = WarningSeverity;
    // A new code needs a row at the index equal to its number. A row put in the middle shifts
    // those after it, and the name check then fails from there on.
    struct Case {
        const char* name;
        S severity;
    };
    // In numbering order: the value is the row's index.
    const Case cases[] = {
        {"ObjectNotSupportedYet", S::Warning},
        {"FontStyleIgnored", S::Info},
        {"StrokeStyleNotSupported", S::Info},
        {"FillStyleNotSupported", S::Warning},
        {"GraphicOutputNotAvailableYet", S::Warning},
        {"GraphicImage", S::Info},
        {"GraphicRequested", S::Info},
        {"GraphicRotation", S::Info},
        {"GraphicSystemFont", S::Info},
        {"GraphicNoCommand", S::Info},
        {"GraphicNoEncoder", S::Warning},
        {"ImageNotFound", S::Warning},
        {"GraphicEmpty", S::Warning},
        {"PrinterElementNotPossible", S::Error},
        {"SymbologyNotSupportedYet", S::Warning},
        {"QrVersionIgnored", S::Info},
        {"ModuleSizeAdjusted", S::Info},
        {"Code128SubsetCInvalidData", S::Error},
        {"BarcodeDataEmpty", S::Error},
        {"BarcodeInvalidCharacters", S::Error},
        {"BarcodeInvalidLength", S::Error},
        {"BarcodeWrongCheckDigit", S::Error},
        {"BarcodeInvalidGs1", S::Error},
        {"BearerBarsNotRotated", S::Info},
        {"HumanReadableNotRotated", S::Info},
        {"RfidPrinterWithoutRfid", S::Warning},
        {"RfidInvalid", S::Error},
        {"VariableValueMissing", S::Warning},
        {"FormulaError", S::Error},
        {"InverseTextNeedsSize", S::Warning},
        {"CounterByComputer", S::Info},
        {"DataRecords", S::Info},
        {"ColumnsConsecutive", S::Info},
        {"ColumnsComputerValues", S::Info},
        {"SheetsConsecutive", S::Info},
        {"SheetComputerValues", S::Info},
        {"GraphicsStored", S::Info},
        {"StorageNotSupported", S::Info},
        {"RfidNotSupported", S::Warning},
        {"TextSizeApproximated", S::Info},
        {"DataNoRecords", S::Error},
        {"ObjectOutsideLabel", S::Error},
        {"ObjectPartlyOutside", S::Warning},
        {"ModuleBelowPrinter", S::Warning},
        {"TextTooSmall", S::Warning},
        {"GraphicHeavy", S::Info},
        {"ObjectOutOfRange", S::Error},
        {"SetupOutOfRange", S::Error},
        {"GraphicControlCharacters", S::Info},
        {"GraphicTextAbove", S::Info},
        {"BarHeightAdjusted", S::Info},
        {"LengthOutOfRange", S::Error},
        {"ObjectTooLarge", S::Error},
        {"JobTooLarge", S::Error},
        {"GraphicRightToLeft", S::Info},
        {"PrinterFontMissingCharacters", S::Warning},
        {"CheckDigitCorrected", S::Warning},
        {"TextOverflowsBlock", S::Warning},
        {"WhiteLineNotPrinted", S::Warning},
    };
    // Signed like the loop counter, which is cast to the enum below.
    const int32_t rows = static_cast<int32_t>(std::size(cases));
    // Stops here when the counts differ: with too many rows the loop would cast numbers that name
    // no code, and with too few the last codes would go unchecked.
    ASSERT_EQ(EnumNamesOf(WarningCode{}).Count(), rows);
    for (int32_t value = 0; value < rows; ++value) {
        const auto& c = cases[value];
        // Row 2, for example, becomes code 2 and must be named StrokeStyleNotSupported with
        // severity Info.
        const auto code = static_cast<WarningCode>(value);
        EXPECT_EQ(EnumName(code), c.name) << value;
        EXPECT_EQ(SeverityOf(code), c.severity) << c.name;
        // The factory gets the code alone here, so it has to find the severity by itself.
        EXPECT_EQ(PrintWarning::Of(code).Severity, c.severity) << c.name;
    }
}

TEST(PrintWarning, EqualityTextKeyAndSeverityNames)
{
    const auto a = PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto1"), QString("3.5"));
    EXPECT_EQ(a, PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto1"), QString("3.5")));
    EXPECT_NE(a, PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto1"), QString("3.4")));
    EXPECT_NE(a, PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto2"), QString("3.5")));
    // Leaving the second argument out must not equal giving one.
    EXPECT_NE(a, PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto1")));
    // The key is "Warn" followed by the name of the code, so renaming a code also changes the key
    // of its text.
    EXPECT_EQ(a.TextKey(), "WarnTextTooSmall");

    // Fixes both ends of the scale by number, since the table above compares severities only by
    // name.
    EXPECT_EQ(static_cast<int32_t>(WarningSeverity::Info), 0);
    EXPECT_EQ(static_cast<int32_t>(WarningSeverity::Error), 2);
}
