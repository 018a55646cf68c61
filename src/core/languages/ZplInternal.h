#pragma once

#include "core/barcodes/BarcodeData.h"
#include "core/model/PrintWarning.h"

namespace TarelBarcode::Core::ZplInternal {

// The warning of a barcode data problem.
inline WarningCode ProblemCode(BarcodeDataProblem problem)
{
    switch (problem) {
    case BarcodeDataProblem::Empty: return WarningCode::BarcodeDataEmpty;
    case BarcodeDataProblem::InvalidCharacters: return WarningCode::BarcodeInvalidCharacters;
    case BarcodeDataProblem::InvalidLength: return WarningCode::BarcodeInvalidLength;
    case BarcodeDataProblem::WrongCheckDigit: return WarningCode::BarcodeWrongCheckDigit;
    case BarcodeDataProblem::None:
    case BarcodeDataProblem::InvalidGs1: return WarningCode::BarcodeInvalidGs1;
    }
    return WarningCode::BarcodeInvalidGs1;
}

}  // namespace TarelBarcode::Core::ZplInternal
