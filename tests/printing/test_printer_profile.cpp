/*
 * Checks how a printer profile is shown, validated and stored, without connecting to a printer.
 * Table cases cover the connection text for each kind of connection, the serial settings derived
 * from a profile, and the message a PrintException gives. The file tests pin the JSON form: key
 * order, enum names, nulls and defaults, and a round trip through ToJson and FromJson.
 */
#include "printing/PrintException.h"
#include "printing/PrinterProfile.h"
#include "printing/PrinterProfileFields.h"
#include "printing/SerialSettings.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Printing;
using TarelBarcode::Core::Json;

namespace {

// Stores the values as given, untrimmed and unchecked, so cases can pass in blanks and numbers a
// serial line can't have. Flow control keeps its default.
PrinterProfile Serial(QString port, int32_t baud, int32_t dataBits, SerialParity parity, int32_t stopBits)
{
    PrinterProfile p;
    p.Connection = ConnectionKind::Serial;
    p.SerialPort = std::move(port);
    p.BaudRate = baud;
    p.DataBits = dataBits;
    p.Parity = parity;
    p.StopBits = stopBits;
    return p;
}

}  // namespace

TEST(PrinterProfile, ConnectionTextByKind)
{
    PrinterProfile network;
    // The leading blank is deliberate: the text shows the host as it was typed, so the expected
    // value has the blank too.
    network.Host = QStringLiteral(" 192.168.1.50");
    PrinterProfile bluetooth;
    bluetooth.Connection = ConnectionKind::Bluetooth;
    bluetooth.BluetoothAddress = QStringLiteral("00:22:58:3C:1A:7F");
    PrinterProfile namedBluetooth = bluetooth;
    namedBluetooth.BluetoothName = QStringLiteral("Bodega 2");
    PrinterProfile queue;
    queue.Connection = ConnectionKind::SystemQueue;
    queue.QueueName = QStringLiteral("etiquetas");
    // 7 is no member of the enum. The text then shows a question mark in place of the parity
    // letter instead of failing.
    PrinterProfile oddParity = Serial(QStringLiteral("/dev/ttyS0"), 9600, 8, static_cast<SerialParity>(7), 1);

    struct Case {
        const char* name;
        PrinterProfile profile;
        QString expected;
    };
    // The serial text is the port, a middle dot, the speed, then data bits, parity letter and stop
    // bits run together: 7 bits, even, 2 stop bits give 7E2. A new profile has an empty host,
    // which leaves just the colon and the default port.
    const Case cases[] = {
        {"new profile", PrinterProfile{}, QStringLiteral(":9100")},
        {"host shown untrimmed", network, QStringLiteral(" 192.168.1.50:9100")},
        {"serial 7E2", Serial(QStringLiteral("COM3"), 19200, 7, SerialParity::Even, 2),
         QStringLiteral("COM3 \u00B7 19200 7E2")},
        {"serial 8O1", Serial(QStringLiteral("/dev/ttyUSB0"), 9600, 8, SerialParity::Odd, 1),
         QStringLiteral("/dev/ttyUSB0 \u00B7 9600 8O1")},
        {"parity outside the members", oddParity, QStringLiteral("/dev/ttyS0 \u00B7 9600 8?1")},
        {"bluetooth without a name shows the address", bluetooth, QStringLiteral("Bluetooth \u00B7 00:22:58:3C:1A:7F")},
        {"bluetooth with a name", namedBluetooth, QStringLiteral("Bluetooth \u00B7 Bodega 2")},
        {"system queue", queue, QStringLiteral("etiquetas")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.profile.ConnectionText(), c.expected) << c.name;
}

TEST(SerialSettings, FromTrimsThePortAndIsValidChecksTheLine)
{
    struct Case {
        const char* name;
        PrinterProfile profile;
        QString port;
        bool valid;
    };
    // Deriving the settings and judging them are separate steps: From accepts even a bad profile,
    // and IsValid then refuses it. 7 and 8 data bits pass while 5 and 6 don't, and a port made of
    // blanks is refused because trimming leaves it empty.
    const Case cases[] = {
        {"blanks around the port", Serial(QStringLiteral("  COM4 "), 9600, 8, SerialParity::None, 1),
         QStringLiteral("COM4"), true},
        {"7 data bits, 2 stop bits", Serial(QStringLiteral("COM4"), 9600, 7, SerialParity::Even, 2),
         QStringLiteral("COM4"), true},
        {"5 data bits", Serial(QStringLiteral("COM4"), 9600, 5, SerialParity::None, 1), QStringLiteral("COM4"), false},
        {"6 data bits", Serial(QStringLiteral("COM4"), 9600, 6, SerialParity::None, 1), QStringLiteral("COM4"), false},
        {"0 stop bits", Serial(QStringLiteral("COM4"), 9600, 8, SerialParity::None, 0), QStringLiteral("COM4"), false},
        {"blank port", Serial(QStringLiteral("   "), 9600, 8, SerialParity::None, 1), QString(), false},
        {"no speed", Serial(QStringLiteral("COM4"), 0, 8, SerialParity::None, 1), QStringLiteral("COM4"), false},
    };
    for (const auto& c : cases) {
        const auto s = SerialSettings::From(c.profile);
        // A null and an empty QString compare equal, so the blank port case doesn't tell them
        // apart.
        EXPECT_EQ(s.Port, c.port) << c.name;
        EXPECT_EQ(s.IsValid(), c.valid) << c.name;
        // Values that make the line invalid are carried over unchanged: a speed of 0 stays 0 and
        // isn't replaced by a default.
        EXPECT_EQ(s.BaudRate, c.profile.BaudRate) << c.name;
        EXPECT_EQ(s.Parity, c.profile.Parity) << c.name;
    }
}

TEST(PrintException, MessageIsTheDetailElseTheErrorName)
{
    struct Case {
        const char* name;
        PrintException error;
        QString message;
    };
    // A detail that is present but empty still counts as a detail, so the third message is empty
    // and doesn't fall back to "Unreachable".
    const Case cases[] = {
        {"no detail", PrintException(PrintError::Timeout), QStringLiteral("Timeout")},
        {"detail", PrintException(PrintError::Timeout, QStringLiteral("10.0.0.5:9100")),
         QStringLiteral("10.0.0.5:9100")},
        {"empty detail", PrintException(PrintError::Unreachable, QString()), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.Message(), c.message) << c.name;
        // what() carries the same text as Message(), as UTF-8, which is how fromStdString reads
        // it.
        EXPECT_EQ(QString::fromStdString(c.error.what()), c.message) << c.name;
    }
}

TEST(PrinterProfileFile, NewProfileWritesAllTwentyKeysInOrder)
{
    // The dumped text is compared, not the parsed values, so a change in key order fails as well.
    // Enums are written by name, and optional values that aren't set are written as null instead
    // of being left out.
    const std::string expected =
        R"({"name":"","languageId":"zpl","dpi":203,"connection":"Network","host":"","port":9100,"queueName":"",)"
        R"("serialPort":"","baudRate":9600,"dataBits":8,"parity":"None","stopBits":1,"flowControl":"None",)"
        R"("bluetoothAddress":"","bluetoothName":"","timeoutSeconds":8,"isDefault":false,"maxPrintWidth":null,)"
        R"("hasRfid":null,"rfidReaderVersion":null})";
    EXPECT_EQ(TarelBarcode::Core::ToJson(PrinterProfile{}).dump(), expected);
}

TEST(PrinterProfileFile, ReadsNamesOrNumbersAndKeepsDefaultsForMissingKeys)
{
    // Mixes the accepted forms: connection and flowControl as numbers, parity as a name, a null
    // for a plain string and for an optional value, and several keys left out.
    const auto in =
        Json::parse(R"({"name":"Bodega","connection":2,"serialPort":"/dev/ttyUSB0","parity":"Even","flowControl":2,)"
                    R"("host":null,"hasRfid":true,"maxPrintWidth":104000,"rfidReaderVersion":null})");
    PrinterProfile p;
    TarelBarcode::Core::FromJson(in, p, "printers[0]");
    EXPECT_EQ(p.Connection, ConnectionKind::Serial);
    EXPECT_EQ(p.Parity, SerialParity::Even);
    EXPECT_EQ(p.FlowControl, SerialFlowControl::XonXoff);
    // A null for a plain string reads as empty text. The language, port and time-out below come
    // from keys that are missing, so they keep the values of a new profile.
    EXPECT_EQ(p.Host, QString());
    EXPECT_EQ(p.LanguageId, QStringLiteral("zpl"));
    EXPECT_EQ(p.Port, 9100);
    EXPECT_EQ(p.TimeoutSeconds, 8);
    EXPECT_EQ(p.HasRfid, true);
    EXPECT_EQ(p.MaxPrintWidth, 104000);
    EXPECT_FALSE(p.RfidReaderVersion.has_value());

    // What was read as the number 2 is written back as a name, so saving a profile turns numbers
    // into names.
    const auto out = TarelBarcode::Core::ToJson(p);
    EXPECT_EQ(out["connection"], "Serial");
    EXPECT_EQ(out["flowControl"], "XonXoff");
    EXPECT_EQ(out["hasRfid"], true);

    PrinterProfile again;
    TarelBarcode::Core::FromJson(out, again, "printers[0]");
    // Compared as JSON, which covers every key that is written without needing to compare the
    // profiles field by field.
    EXPECT_EQ(TarelBarcode::Core::ToJson(again), out);
}
