#include "printing/PrinterStatus.h"

#include "core/languages/PrinterLanguages.h"
#include "printing/AsciiText.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"
#include "printing/SerialTransport.h"
#include "printing/TcpConnection.h"

#include <algorithm>

namespace TarelBarcode::Printing {

namespace {

// Silence, or a printer that hangs up at once, leaves no text at all: no answer, reported as the
// time-out of an answer that doesn't parse.
PrinterStatus Answered(const Core::PrinterTalk& talk, const QString& answer, const QString& detail)
{
    const auto status = answer.isEmpty() ? std::nullopt : talk.ParseStatus(answer);
    if (!status) throw PrintException(PrintError::Timeout, detail);
    return *status;
}

std::chrono::milliseconds QueryTimeout(const PrinterProfile& profile, std::optional<std::chrono::milliseconds> given)
{
    if (given) return *given;
    return std::chrono::seconds(std::clamp(profile.TimeoutSeconds, 2, 30));
}

PrinterStatus QuerySerial(const Core::PrinterTalk& talk, const PrinterProfile& profile,
                          std::chrono::milliseconds timeout, const Core::CancellationToken& token)
{
    const SerialTransport transport(SerialSettings::From(profile), timeout);
    if (!transport.Settings().IsValid()) throw PrintException(PrintError::InvalidProfile);
    const QString answer = transport.Exchange(
        talk.StatusRequest(), [&talk](const QString& text) { return talk.IsCompleteStatus(text); }, token);
    return Answered(talk, answer, profile.SerialPort);
}

PrinterStatus QueryNetwork(const Core::PrinterTalk& talk, const PrinterProfile& profile,
                           std::chrono::milliseconds timeout, const Core::CancellationToken& token)
{
    TcpConnection::CheckEndpoint(profile.Host, profile.Port);
    const QString endpoint = TcpConnection::Endpoint(profile.Host, profile.Port);
    const auto deadline = SteadyClock::now() + timeout;
    const QString answer = TcpConnection::Guard(endpoint, [&] {
        TcpConnection connection(profile.Host, profile.Port, deadline, token);
        connection.Write(talk.StatusRequest(), deadline, token);
        QString text;
        while (!talk.IsCompleteStatus(text)) {
            const QByteArray bytes = connection.Read(256, deadline, token);
            if (bytes.isEmpty()) break;  // the printer closed the connection
            text += AsciiText(bytes);
        }
        return text;
    });
    return Answered(talk, answer, endpoint);
}

}  // namespace

const Core::PrinterTalk* TalkOf(const PrinterProfile& profile)
{
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(profile.LanguageId);
    return language ? language->Talk().Host : nullptr;
}

bool StatusQuery::CanQuery(const PrinterProfile* profile)
{
    if (!profile || (profile->Connection != ConnectionKind::Network && profile->Connection != ConnectionKind::Serial))
        return false;
    return TalkOf(*profile) != nullptr;
}

PrinterStatus StatusQuery::Query(const PrinterProfile& profile, std::optional<std::chrono::milliseconds> timeout,
                                 const Core::CancellationToken& token)
{
    if (!CanQuery(profile)) throw PrintException(PrintError::NotSupportedOnPlatform);
    token.ThrowIfCancellationRequested();
    const Core::PrinterTalk& talk = *TalkOf(profile);
    const auto limit = QueryTimeout(profile, timeout);
    if (profile.Connection == ConnectionKind::Serial) return QuerySerial(talk, profile, limit, token);
    return QueryNetwork(talk, profile, limit, token);
}

QFuture<PrinterStatus> StatusQuery::QueryAsync(const PrinterProfile& profile,
                                               std::optional<std::chrono::milliseconds> timeout,
                                               Core::CancellationToken token)
{
    if (!CanQuery(profile))
        return QtFuture::makeExceptionalFuture<PrinterStatus>(PrintException(PrintError::NotSupportedOnPlatform));
    return QtConcurrent::run(PrinterThreadPool(), [profile, timeout, token] { return Query(profile, timeout, token); });
}

}  // namespace TarelBarcode::Printing
