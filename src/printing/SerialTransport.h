#pragma once

#include "printing/PrintException.h"
#include "printing/PrinterTransport.h"
#include "printing/SerialSettings.h"

#include <QString>
#include <QStringList>

#include <termios.h>

#include <chrono>
#include <functional>

namespace TarelBarcode::Printing {

// A printer on a serial port (also USB and Bluetooth serial adapters), named by its device path.
// Every operation opens the port, works and closes it again, on the printer thread pool.
class SerialTransport : public IPrinterTransport {
public:
    SerialTransport(SerialSettings settings, std::chrono::milliseconds timeout)
        : settings_(std::move(settings)),
          timeout_(timeout)
    {}

    // The token is looked at before the port is opened; a write under way ends only at the time-out.
    // A port that opened and then fails during the write is ConnectionLost.
    void Send(const QByteArray& bytes, const Core::CancellationToken& token) const override;
    QFuture<void> SendAsync(QByteArrayView bytes, Core::CancellationToken token = {}) override;
    // Each part goes to the port as it comes, the port opened by the first. The time-out runs
    // from the last byte the line took; a cancel ends a part at the label being written, and a
    // line that then takes nothing for the time-out is given up on. Delivered counts the bytes
    // that left the port: those written less what the terminal still holds, which a give-up drops.
    std::unique_ptr<IPrinterStream> Open(const Core::CancellationToken& token) override;
    // Writes the request, then collects the answer as text until isComplete holds or the time-out
    // runs out, and gives it complete or not. A cancellation ends the reading and is reported as one.
    QFuture<QString> ExchangeAsync(QByteArrayView request, std::function<bool(const QString&)> isComplete,
                                   Core::CancellationToken token = {});

    // The device paths of the computer's serial ports, shortest first; empty when they can't be read.
    static QStringList ListPorts();
    // Drops names that differ only in case and orders by length, then by text ignoring case.
    static QStringList OrderPorts(const QStringList& names);
    // A name that is not a path names a device in /dev.
    static QString DevicePath(const QString& port);
    // The line settings written to the port: raw bytes, the profile's speed, size, parity, stop bits
    // and flow control. False when the speed has no line setting.
    static bool LineSettings(termios& t, const SerialSettings& settings);
    // Open failures worth another attempt: the port may be released or come back in a moment.
    static bool IsTransient(int error);

    // What the terminal still holds of the bytes written, from the port's descriptor: what the
    // count takes off what was written. A pseudo-terminal always holds nothing; a test stands in.
    using OutputQueue = std::function<int(int fd)>;
    void SetOutputQueue(OutputQueue queue) { queue_ = std::move(queue); }
    static int TerminalQueue(int fd);

    const SerialSettings& Settings() const { return settings_; }
    std::chrono::milliseconds Timeout() const { return timeout_; }

    // The blocking work of ExchangeAsync, on the calling thread.
    QString Exchange(const QByteArray& request, const std::function<bool(const QString&)>& isComplete,
                     const Core::CancellationToken& token) const;

private:
    friend class SerialStream;
    int OpenPort(int access) const;
    PrintException Failed(PrintError kind, int error) const;

    SerialSettings settings_;
    std::chrono::milliseconds timeout_;
    OutputQueue queue_ = TerminalQueue;
};

}  // namespace TarelBarcode::Printing
