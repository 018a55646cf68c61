#include "printing/PrinterStatus.h"

#include "core/languages/PrinterLanguages.h"
#include "printing/AsciiText.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"
#include "printing/SerialTransport.h"
#include "printing/TcpConnection.h"

#include <algorithm>
#include <stdexcept>

namespace TarelBarcode::Printing {

namespace {

constexpr QChar Stx(u'\x02');
constexpr QChar Etx(u'\x03');

bool Flag(const QStringList& fields, int index)
{
    return fields[index].trimmed() == u"1";
}

// A count the printer sends unsigned; unreadable counts as 0, negative is none (a damaged answer).
std::optional<int32_t> Count(const QStringList& fields, int index)
{
    bool ok = false;
    const int32_t value = fields[index].trimmed().toInt(&ok, 10);
    if (!ok) return 0;
    if (value < 0) return std::nullopt;
    return value;
}

// Silence, or a printer that hangs up at once, leaves no text at all: no answer, reported as the
// time-out of an answer that doesn't parse.
PrinterStatus Answered(const QString& answer, const QString& detail)
{
    const auto status = answer.isEmpty() ? std::nullopt : PrinterStatus::ParseZplHostStatus(answer);
    if (!status) throw PrintException(PrintError::Timeout, detail);
    return *status;
}

std::chrono::milliseconds QueryTimeout(const PrinterProfile& profile, std::optional<std::chrono::milliseconds> given)
{
    if (given) return *given;
    return std::chrono::seconds(std::clamp(profile.TimeoutSeconds, 2, 30));
}

PrinterStatus QuerySerial(const PrinterProfile& profile, std::chrono::milliseconds timeout,
                          const Core::CancellationToken& token)
{
    const SerialTransport transport(SerialSettings::From(profile), timeout);
    if (!transport.Settings().IsValid()) throw PrintException(PrintError::InvalidProfile);
    const QString answer =
        transport.Exchange(PrinterStatus::HostStatusRequest(), PrinterStatus::IsCompleteHostStatus, token);
    return Answered(answer, profile.SerialPort);
}

PrinterStatus QueryNetwork(const PrinterProfile& profile, std::chrono::milliseconds timeout,
                           const Core::CancellationToken& token)
{
    TcpConnection::CheckEndpoint(profile.Host, profile.Port);
    const QString endpoint = TcpConnection::Endpoint(profile.Host, profile.Port);
    const auto deadline = SteadyClock::now() + timeout;
    const QString answer = TcpConnection::Guard(endpoint, [&] {
        TcpConnection connection(profile.Host, profile.Port, deadline, token);
        connection.Write(PrinterStatus::HostStatusRequest(), deadline, token);
        QString text;
        while (!PrinterStatus::IsCompleteHostStatus(text)) {
            const QByteArray bytes = connection.Read(256, deadline, token);
            if (bytes.isEmpty()) break;  // the printer closed the connection
            text += AsciiText(bytes);
        }
        return text;
    });
    return Answered(answer, endpoint);
}

}  // namespace

const QByteArray& PrinterStatus::HostStatusRequest()
{
    static const QByteArray request("~HS\r\n");
    return request;
}

bool PrinterStatus::CanQuery(const PrinterProfile* profile)
{
    if (!profile || (profile->Connection != ConnectionKind::Network && profile->Connection != ConnectionKind::Serial))
        return false;
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(profile->LanguageId);
    return language && language->Capabilities().StatusQueries;
}

PrinterStatus PrinterStatus::Query(const PrinterProfile& profile, std::optional<std::chrono::milliseconds> timeout,
                                   const Core::CancellationToken& token)
{
    if (!CanQuery(profile)) throw PrintException(PrintError::NotSupportedOnPlatform);
    token.ThrowIfCancellationRequested();
    const auto limit = QueryTimeout(profile, timeout);
    if (profile.Connection == ConnectionKind::Serial) return QuerySerial(profile, limit, token);
    return QueryNetwork(profile, limit, token);
}

QFuture<PrinterStatus> PrinterStatus::QueryAsync(const PrinterProfile& profile,
                                                 std::optional<std::chrono::milliseconds> timeout,
                                                 Core::CancellationToken token)
{
    if (!CanQuery(profile))
        return QtFuture::makeExceptionalFuture<PrinterStatus>(PrintException(PrintError::NotSupportedOnPlatform));
    return QtConcurrent::run(PrinterThreadPool(), [profile, timeout, token] { return Query(profile, timeout, token); });
}

bool PrinterStatus::IsCompleteHostStatus(const QString& text)
{
    return text.count(Etx) > 2;
}

std::optional<PrinterStatus> PrinterStatus::ParseZplHostStatus(const QString& response)
{
    if (response.isNull()) throw std::invalid_argument("response");
    QStringList lines;
    for (const QString& piece : response.split(Stx, Qt::SkipEmptyParts)) {
        const qsizetype end = piece.indexOf(Etx);
        const QString line = (end < 0 ? piece : piece.left(end)).trimmed();
        if (!line.isEmpty()) lines.append(line);
    }
    if (lines.size() < 2) return std::nullopt;
    const QStringList first = lines[0].split(u',');
    const QStringList second = lines[1].split(u',');
    if (first.size() < 12 || second.size() < 9) return std::nullopt;

    PrinterStatus status;
    const auto add = [&](PrinterProblem problem, bool on) {
        if (on) status.Problems.append(problem);
    };
    add(PrinterProblem::PaperOut, Flag(first, 1));
    add(PrinterProblem::Paused, Flag(first, 2));
    add(PrinterProblem::HeadOpen, Flag(second, 2));
    add(PrinterProblem::RibbonOut, Flag(second, 3) && Flag(second, 4));
    add(PrinterProblem::BufferFull, Flag(first, 5));
    add(PrinterProblem::OverTemperature, Flag(first, 11));
    add(PrinterProblem::UnderTemperature, Flag(first, 10));
    add(PrinterProblem::CorruptRam, Flag(first, 9));
    const auto formats = Count(first, 4);
    const auto remaining = Count(second, 8);
    if (!formats || !remaining) return std::nullopt;
    status.FormatsInBuffer = *formats;
    status.LabelsRemaining = *remaining;
    return status;
}

}  // namespace TarelBarcode::Printing
