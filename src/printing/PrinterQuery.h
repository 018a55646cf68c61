#pragma once

#include "core/languages/PrinterTalk.h"
#include "core/model/Cancellation.h"
#include "printing/PrinterProfile.h"
#include "printing/TcpConnection.h"

#include <QFuture>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace TarelBarcode::Printing {

// Named printer variables of a network printer, asked and read as its language's identity query
// says; this moves the bytes, the language's talk knows the names, the answers and what they mean.
class PrinterQuery {
public:
    // The identity query of the profile's language; none where its printers can't be asked.
    static const Core::IdentityQuery* IdentityOf(const PrinterProfile& profile);

    // The variable request of each name in order on one connection. A variable left unanswered
    // for 2 seconds reads as none; only the overall time-out (the profile's, clamped to 2..60 s)
    // fails the call. Fails with PrintException (NotSupportedOnPlatform for a printer that isn't on
    // the network or whose language has no identity query); a cancellation of the caller passes through.
    static QFuture<QMap<QString, std::optional<QString>>>
    GetVarsAsync(const PrinterProfile& profile, const QStringList& names, Core::CancellationToken token = {});
    static QMap<QString, std::optional<QString>> GetVars(const PrinterProfile& profile, const QStringList& names,
                                                         const Core::CancellationToken& token = {});

    // What the identity variables of the profile's language say: RFID reader, resolution and print width.
    static QFuture<Core::PrinterInfo> DetectAsync(const PrinterProfile& profile, Core::CancellationToken token = {});

    // One variable's answer as ASCII text, or none when the printer stays silent for 2 seconds or
    // closes. Bytes after the answer stay on the connection. Throws the connection's failures
    // (see TcpConnection::Guard).
    static std::optional<QString> ReadAnswer(TcpConnection& connection, const Core::IdentityQuery& query,
                                             SteadyClock::time_point deadline, const Core::CancellationToken& token);
};

}  // namespace TarelBarcode::Printing
