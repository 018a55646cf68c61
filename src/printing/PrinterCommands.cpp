#include "printing/PrinterCommands.h"

#include "core/languages/PrinterLanguages.h"

namespace TarelBarcode::Printing {

std::optional<QByteArray> PrinterCommands::Calibrate(const QString& languageId)
{
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(languageId);
    if (!language) return std::nullopt;
    QByteArray command = language->Capabilities().CalibrationCommand;
    if (command.isEmpty()) return std::nullopt;
    return command;
}

}  // namespace TarelBarcode::Printing
