#pragma once

// The members of a printer profile in the settings file, listed once for the writer and the reader.
// Kept apart from the profile so that its users need not see the JSON library.

#include "core/model/JsonLayer.h"
#include "printing/PrinterProfile.h"

#include <QString>

#include <type_traits>

namespace TarelBarcode::Printing {

// A text member that older files may hold as null, which reads as empty.
template <class V>
void TextField(V& v, const char* name, QString& text)
{
    if constexpr (std::is_same_v<V, Core::JsonReader>) {
        const auto it = v.In().find(name);
        if (it != v.In().end() && it->is_null()) {
            text.clear();
            return;
        }
    }
    v(name, text);
}

// Members in the order the settings file writes them.
template <class V>
void VisitFields(V& v, PrinterProfile& p)
{
    TextField(v, "name", p.Name);
    TextField(v, "languageId", p.LanguageId);
    v("dpi", p.Dpi);
    v("connection", p.Connection);
    TextField(v, "host", p.Host);
    v("port", p.Port);
    TextField(v, "queueName", p.QueueName);
    TextField(v, "serialPort", p.SerialPort);
    v("baudRate", p.BaudRate);
    v("dataBits", p.DataBits);
    v("parity", p.Parity);
    v("stopBits", p.StopBits);
    v("flowControl", p.FlowControl);
    TextField(v, "bluetoothAddress", p.BluetoothAddress);
    TextField(v, "bluetoothName", p.BluetoothName);
    v("timeoutSeconds", p.TimeoutSeconds);
    v("isDefault", p.IsDefault);
    v.Nullable("maxPrintWidth", p.MaxPrintWidth);
    v.Nullable("hasRfid", p.HasRfid);
    v.Nullable("rfidReaderVersion", p.RfidReaderVersion);
}

}  // namespace TarelBarcode::Printing
