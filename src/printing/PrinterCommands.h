#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace TarelBarcode::Printing {

// The fixed media calibration command of the languages that have one.
class PrinterCommands {
public:
    // None for an unknown language or one without a calibration command; the id is compared ignoring case.
    static std::optional<QByteArray> Calibrate(const QString& languageId);
};

}  // namespace TarelBarcode::Printing
