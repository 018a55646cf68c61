#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace TarelBarcode::UI::ViewModels {

// "zpl", "tspl" or "epl" when the first bytes look like that printer code, else none. Stands in
// for the importer's own detection until the main view model is handed that one.
std::optional<QString> SniffPrinterCode(const QByteArray& content);

}  // namespace TarelBarcode::UI::ViewModels
