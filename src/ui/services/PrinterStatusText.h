#pragma once

#include "printing/PrinterStatus.h"

#include <QString>

namespace TarelBarcode::UI {

// A printer's host status in the user's language.
class PrinterStatusText {
public:
    static QString Problem(Printing::PrinterProblem problem);
    // The problems joined by " · ", or the ready text with the formats waiting.
    static QString Describe(const Printing::PrinterStatus& status);
};

}  // namespace TarelBarcode::UI
