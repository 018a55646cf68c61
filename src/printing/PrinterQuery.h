#pragma once

#include "core/model/Cancellation.h"
#include "printing/PrinterInfo.h"
#include "printing/PrinterProfile.h"
#include "printing/TcpConnection.h"

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace TarelBarcode::Printing {

// Named printer variables of a network printer, asked as its language's talk asks them (ZPL's
// where the language has none), and what they say about the printer.
class PrinterQuery {
public:
    // The variables identity detection asks for, in this order.
    static const QStringList& IdentityVariables();

    // The variable request of each name in order on one connection. A variable left unanswered
    // for 2 seconds reads as none; only the overall time-out (the profile's, clamped to 2..60 s)
    // fails the call. Fails with PrintException; a cancellation of the caller passes through.
    static QFuture<QMap<QString, std::optional<QString>>>
    GetVarsAsync(const PrinterProfile& profile, const QStringList& names, Core::CancellationToken token = {});
    static QMap<QString, std::optional<QString>> GetVars(const PrinterProfile& profile, const QStringList& names,
                                                         const Core::CancellationToken& token = {});

    // RFID reader, resolution and print width.
    static QFuture<PrinterInfo> DetectAsync(const PrinterProfile& profile, Core::CancellationToken token = {});
    // What the three identity variables say.
    static PrinterInfo Interpret(const QMap<QString, std::optional<QString>>& values);

    // One variable's answer: the text between the first two double quotes, or none when the
    // printer stays silent for 2 seconds or closes. Bytes after the closing quote stay on the
    // connection. Throws the connection's failures (see TcpConnection::Guard).
    static std::optional<QString> ReadQuoted(TcpConnection& connection, SteadyClock::time_point deadline,
                                             const Core::CancellationToken& token);
};

}  // namespace TarelBarcode::Printing
