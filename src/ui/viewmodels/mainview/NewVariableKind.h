#pragma once

namespace TarelBarcode::UI::ViewModels {

// The kinds of variable the variables panel makes, each RFID value its own: one button or choice each.
enum class NewVariableKind { Keyboard, Date, Time, Counter, Formula, Database, RfidEpcHex, RfidEpcUri, RfidTidRead };

}  // namespace TarelBarcode::UI::ViewModels
