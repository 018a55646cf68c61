#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace TarelBarcode::Printing {

// The fixed media calibration command of the languages that have one.
class PrinterCommands {
public:
    // None for a language without one; the id is compared in lower case.
    static std::optional<QByteArray> Calibrate(const QString& languageId);
};

}  // namespace TarelBarcode::Printing
