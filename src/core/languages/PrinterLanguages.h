#pragma once

#include "core/languages/PrinterLanguage.h"

#include <QString>

#include <vector>

namespace TarelBarcode::Core {

// The registry of printer languages, in the order the screens list them.
class PrinterLanguages {
public:
    // Built on first use, read-only afterwards.
    static const std::vector<const IPrinterLanguage*>& All();
    // First language whose Id equals the given one ignoring case, or null.
    static const IPrinterLanguage* Find(const QString& id);
};

}  // namespace TarelBarcode::Core
