#include "core/model/PrintWarning.h"

namespace TarelBarcode::Core {

WarningSeverity SeverityOf(WarningCode code)
{
    using C = WarningCode;
    using S = WarningSeverity;
    switch (code) {
    case C::ObjectNotSupportedYet:
        return S::Warning;
    case C::FontStyleIgnored:
        return S::Info;
    case C::StrokeStyleNotSupported:
        return S::Info;
    case C::FillStyleNotSupported:
        return S::Warning;
    case C::GraphicOutputNotAvailableYet:
        return S::Warning;
    case C::GraphicImage:
        return S::Info;
    case C::GraphicRequested:
        return S::Info;
    case C::GraphicRotation:
        return S::Info;
    case C::GraphicSystemFont:
    case C::GraphicRightToLeft:
        return S::Info;
    case C::GraphicNoCommand:
        return S::Info;
    case C::GraphicNoEncoder:
        return S::Warning;
    case C::ImageNotFound:
        return S::Warning;
    case C::GraphicEmpty:
        return S::Warning;
    case C::PrinterElementNotPossible:
        return S::Error;
    case C::SymbologyNotSupportedYet:
        return S::Warning;
    case C::QrVersionIgnored:
        return S::Info;
    case C::ModuleSizeAdjusted:
        return S::Info;
    case C::Code128SubsetCInvalidData:
        return S::Error;
    case C::BarcodeDataEmpty:
        return S::Error;
    case C::BarcodeInvalidCharacters:
        return S::Error;
    case C::BarcodeInvalidLength:
        return S::Error;
    case C::BarcodeWrongCheckDigit:
        return S::Error;
    case C::BarcodeInvalidGs1:
        return S::Error;
    case C::BearerBarsNotRotated:
        return S::Info;
    case C::HumanReadableNotRotated:
        return S::Info;
    case C::RfidPrinterWithoutRfid:
        return S::Warning;
    case C::RfidInvalid:
        return S::Error;
    case C::VariableValueMissing:
        return S::Warning;
    case C::FormulaError:
        return S::Error;
    case C::InverseTextNeedsSize:
        return S::Warning;
    case C::CounterByComputer:
        return S::Info;
    case C::DataRecords:
        return S::Info;
    case C::ColumnsConsecutive:
        return S::Info;
    case C::ColumnsComputerValues:
        return S::Info;
    case C::SheetsConsecutive:
        return S::Info;
    case C::SheetComputerValues:
        return S::Info;
    case C::GraphicsStored:
        return S::Info;
    case C::StorageNotSupported:
        return S::Info;
    case C::RfidNotSupported:
        return S::Warning;
    case C::TextSizeApproximated:
        return S::Info;
    case C::DataNoRecords:
        return S::Error;
    case C::ObjectOutsideLabel:
        return S::Error;
    case C::ObjectPartlyOutside:
        return S::Warning;
    case C::ModuleBelowPrinter:
        return S::Warning;
    case C::TextTooSmall:
        return S::Warning;
    case C::GraphicHeavy:
        return S::Info;
    case C::ObjectOutOfRange:
        return S::Error;
    case C::SetupOutOfRange:
        return S::Error;
    case C::GraphicControlCharacters:
        return S::Info;
    case C::GraphicTextAbove:
        return S::Info;
    case C::BarHeightAdjusted:
        return S::Info;
    case C::LengthOutOfRange:
        return S::Error;
    case C::ObjectTooLarge:
        return S::Error;
    case C::JobTooLarge:
        return S::Error;
    case C::PrinterFontMissingCharacters:
        return S::Warning;
    case C::CheckDigitCorrected:
        return S::Warning;
    case C::TextOverflowsBlock:
        return S::Warning;
    case C::WhiteLineNotPrinted:
        return S::Warning;
    }
    return S::Warning;
}

PrintWarning PrintWarning::Of(WarningCode code, std::optional<QString> objectName, std::optional<QString> argument)
{
    return PrintWarning{code, SeverityOf(code), std::move(objectName), std::move(argument)};
}

QString PrintWarning::TextKey() const
{
    return QStringLiteral("Warn") + EnumName(Code);
}

}  // namespace TarelBarcode::Core
