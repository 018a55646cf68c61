#include "printing/PrinterCommands.h"

namespace TarelBarcode::Printing {

std::optional<QByteArray> PrinterCommands::Calibrate(const QString& languageId)
{
    const QString id = languageId.toLower();
    if (id == u"zpl") return QByteArray("~JC\r\n");
    if (id == u"tspl") return QByteArray("GAPDETECT\r\n");
    if (id == u"epl") return QByteArray("\r\nxa\r\n");
    return std::nullopt;
}

}  // namespace TarelBarcode::Printing
