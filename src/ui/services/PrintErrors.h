#pragma once

#include "printing/PrintException.h"

#include <QString>

namespace TarelBarcode::UI {

// A failed send or query in the user's language.
class PrintErrors {
public:
    // The text of "PrintError" + the error's name; a detail that is not blank follows on a new line.
    static QString Describe(const Printing::PrintException& error);
};

}  // namespace TarelBarcode::UI
