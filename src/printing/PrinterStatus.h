#pragma once

#include "core/languages/PrinterTalk.h"
#include "core/model/Cancellation.h"
#include "printing/PrinterProfile.h"

#include <QFuture>

#include <chrono>
#include <optional>

namespace TarelBarcode::Printing {

using Core::PrinterProblem;
using Core::PrinterStatus;

// Asks a printer for its status in the talk of its language.
class StatusQuery {
public:
    // Only printers whose language has a talk, on a network or serial link, are asked; queues
    // and Bluetooth never.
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
};

// The talk of the profile's language, or none.
const Core::PrinterTalk* TalkOf(const PrinterProfile& profile);

}  // namespace TarelBarcode::Printing
