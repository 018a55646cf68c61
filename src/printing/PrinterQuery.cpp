#include "printing/PrinterQuery.h"

#include "core/languages/PrinterLanguages.h"
#include "printing/AsciiText.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"

#include <algorithm>

namespace TarelBarcode::Printing {

namespace {

using namespace std::chrono_literals;

constexpr auto VariableWait = 2s;

}  // namespace

const Core::IdentityQuery* PrinterQuery::IdentityOf(const PrinterProfile& profile)
{
    return Core::PrinterTalk::IdentityOf(Core::PrinterLanguages::Find(profile.LanguageId));
}

std::optional<QString> PrinterQuery::ReadAnswer(TcpConnection& connection, const Core::IdentityQuery& query,
                                                SteadyClock::time_point deadline, const Core::CancellationToken& token)
{
    QByteArray collected;
    for (;;) {
        const auto readDeadline = std::min(deadline, SteadyClock::now() + VariableWait);
        QByteArray bytes;
        try {
            bytes = connection.Read(512, readDeadline, token);
        } catch (const TcpConnection::TimedOut&) {
            if (SteadyClock::now() >= deadline) throw;  // the whole query ran out of time
            return std::nullopt;
        }
        if (bytes.isEmpty()) return std::nullopt;
        collected += bytes;
        const std::optional<Core::VariableAnswer> answer = query.Answer(collected);
        if (!answer) continue;
        if (answer->End < collected.size()) connection.Unread(collected.mid(answer->End));
        return AsciiText(answer->Value);
    }
}

QMap<QString, std::optional<QString>> PrinterQuery::GetVars(const PrinterProfile& profile, const QStringList& names,
                                                            const Core::CancellationToken& token)
{
    if (profile.Connection != ConnectionKind::Network)
        throw PrintException(PrintError::NotSupportedOnPlatform, profile.QueueName);
    // Never another language's bytes: a printer can take them for a job and print them.
    const Core::IdentityQuery* query = IdentityOf(profile);
    if (!query) throw PrintException(PrintError::NotSupportedOnPlatform, profile.LanguageId);
    TcpConnection::CheckEndpoint(profile.Host, profile.Port);
    token.ThrowIfCancellationRequested();
    const auto deadline = SteadyClock::now() + std::chrono::seconds(std::clamp(profile.TimeoutSeconds, 2, 60));
    return TcpConnection::Guard(TcpConnection::Endpoint(profile.Host, profile.Port), [&] {
        QMap<QString, std::optional<QString>> values;
        TcpConnection connection(profile.Host, profile.Port, deadline, token);
        for (const QString& name : names) {
            connection.Write(query->Request(name), deadline, token);
            values.insert(name, ReadAnswer(connection, *query, deadline, token));
        }
        return values;
    });
}

QFuture<QMap<QString, std::optional<QString>>>
PrinterQuery::GetVarsAsync(const PrinterProfile& profile, const QStringList& names, Core::CancellationToken token)
{
    return QtConcurrent::run(PrinterThreadPool(), [profile, names, token] { return GetVars(profile, names, token); });
}

QFuture<Core::PrinterInfo> PrinterQuery::DetectAsync(const PrinterProfile& profile, Core::CancellationToken token)
{
    return QtConcurrent::run(PrinterThreadPool(), [profile, token] {
        const Core::IdentityQuery* query = IdentityOf(profile);
        const QStringList names = query ? query->Variables() : QStringList();
        // GetVars refuses a language without a query before it connects.
        const QMap<QString, std::optional<QString>> answers = GetVars(profile, names, token);
        return query->Interpret(answers);
    });
}

}  // namespace TarelBarcode::Printing
