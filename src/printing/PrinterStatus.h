#pragma once

#include "core/model/Cancellation.h"
#include "core/model/EnumNames.h"
#include "printing/PrinterProfile.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace TarelBarcode::Printing {

// What keeps a ZPL printer from printing, in the order status texts list them.
TAREL_ENUM(PrinterProblem, PaperOut, Paused, HeadOpen, RibbonOut, BufferFull, OverTemperature, UnderTemperature,
           CorruptRam)

// A ZPL printer's host status: its problems and two counters.
struct PrinterStatus {
    QList<PrinterProblem> Problems;  // in the order of the enumeration
    int32_t FormatsInBuffer = 0;  // formats received and not yet printed
    int32_t LabelsRemaining = 0;  // labels still to print of the batch in progress

    bool IsReady() const { return Problems.isEmpty(); }
    bool operator==(const PrinterStatus&) const = default;

    // "~HS" CR LF.
    static const QByteArray& HostStatusRequest();

    // Only printers whose language answers status requests, on a network or serial link, are asked;
    // queues and Bluetooth never.
    static bool CanQuery(const PrinterProfile* profile);
    static bool CanQuery(const PrinterProfile& profile) { return CanQuery(&profile); }

    // The time-out is the given one, else the profile's clamped to 2..30 seconds. Fails with
    // PrintException (NotSupportedOnPlatform when CanQuery is false, Timeout also for an answer
    // that doesn't parse); a cancellation of the caller passes through.
    static QFuture<PrinterStatus> QueryAsync(const PrinterProfile& profile,
                                             std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                             Core::CancellationToken token = {});
    // The blocking work of QueryAsync, on the calling thread.
    static PrinterStatus Query(const PrinterProfile& profile,
                               std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                               const Core::CancellationToken& token = {});

    // None when the text is not a complete host status; a null text is refused naming "response".
    static std::optional<PrinterStatus> ParseZplHostStatus(const QString& response);
    // True once more than two ETX characters arrived: all three lines of the answer are in.
    static bool IsCompleteHostStatus(const QString& text);
};

}  // namespace TarelBarcode::Printing
