#include "ui/viewmodels/PrinterCodeSniffer.h"

#include <QList>

#include <cctype>

namespace TarelBarcode::UI::ViewModels {

std::optional<QString> SniffPrinterCode(const QByteArray& content)
{
    QByteArray head = content.left(4096);
    if (head.startsWith("\xEF\xBB\xBF")) head.remove(0, 3);
    const QByteArray trimmed = head.trimmed();
    if (trimmed.startsWith("{") || trimmed.isEmpty()) return std::nullopt;  // a label file is JSON
    if (trimmed.startsWith("^XA") || trimmed.startsWith("~") || head.contains("^XA")) return QStringLiteral("zpl");
    const QList<QByteArray> lines = trimmed.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed().toUpper();
        if (line.startsWith("SIZE ") || line == "CLS" || line.startsWith("GAP ")) return QStringLiteral("tspl");
    }
    bool hasClear = false;
    bool hasPrint = false;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line == "N") hasClear = true;
        if (line.size() >= 2 && line[0] == 'P' && std::isdigit(static_cast<unsigned char>(line[1]))) hasPrint = true;
        if (line.startsWith("q") || line.startsWith("Q")) hasPrint = hasPrint || hasClear;
    }
    if (hasClear && hasPrint) return QStringLiteral("epl");
    return std::nullopt;
}

}  // namespace TarelBarcode::UI::ViewModels
