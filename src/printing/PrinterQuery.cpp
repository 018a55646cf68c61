#include "printing/PrinterQuery.h"

#include "core/languages/PrinterLanguages.h"
#include "core/languages/PrinterTalk.h"
#include "printing/AsciiText.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarelBarcode::Printing {

namespace {

using namespace std::chrono_literals;

constexpr auto VariableWait = 2s;

std::optional<int32_t> PositiveNumber(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    bool ok = false;
    const int32_t value = text->trimmed().toInt(&ok, 10);
    if (!ok || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

const QStringList& PrinterQuery::IdentityVariables()
{
    static const QStringList names{QStringLiteral("rfid.reader_1.firmware_version"),
                                   QStringLiteral("head.resolution.in_dpi"), QStringLiteral("ezpl.print_width")};
    return names;
}

std::optional<QString> PrinterQuery::ReadQuoted(TcpConnection& connection, SteadyClock::time_point deadline,
                                                const Core::CancellationToken& token)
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
        const qsizetype open = collected.indexOf('"');
        if (open < 0) continue;
        const qsizetype close = collected.indexOf('"', open + 1);
        if (close < 0) continue;
        if (close + 1 < collected.size()) connection.Unread(collected.mid(close + 1));
        return AsciiText(collected.mid(open + 1, close - open - 1));
    }
}

QMap<QString, std::optional<QString>> PrinterQuery::GetVars(const PrinterProfile& profile, const QStringList& names,
                                                            const Core::CancellationToken& token)
{
    if (profile.Connection != ConnectionKind::Network)
        throw PrintException(PrintError::NotSupportedOnPlatform, profile.QueueName);
    TcpConnection::CheckEndpoint(profile.Host, profile.Port);
    token.ThrowIfCancellationRequested();
    const auto deadline = SteadyClock::now() + std::chrono::seconds(std::clamp(profile.TimeoutSeconds, 2, 60));
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(profile.LanguageId);
    return TcpConnection::Guard(TcpConnection::Endpoint(profile.Host, profile.Port), [&] {
        QMap<QString, std::optional<QString>> values;
        TcpConnection connection(profile.Host, profile.Port, deadline, token);
        for (const QString& name : names) {
            connection.Write(Core::PrinterTalk::VariableRequestFor(language, name), deadline, token);
            values.insert(name, ReadQuoted(connection, deadline, token));
        }
        return values;
    });
}

QFuture<QMap<QString, std::optional<QString>>>
PrinterQuery::GetVarsAsync(const PrinterProfile& profile, const QStringList& names, Core::CancellationToken token)
{
    return QtConcurrent::run(PrinterThreadPool(), [profile, names, token] { return GetVars(profile, names, token); });
}

PrinterInfo PrinterQuery::Interpret(const QMap<QString, std::optional<QString>>& values)
{
    const auto& names = IdentityVariables();
    PrinterInfo info;
    const std::optional<QString> firmware = values.value(names[0]);
    if (firmware) {
        const QString version = firmware->trimmed();
        info.HasRfid = !version.isEmpty() && version != u"?" && !version.contains(u"not", Qt::CaseInsensitive);
        if (info.HasRfid) info.RfidReaderVersion = version;
    }
    info.Dpi = PositiveNumber(values.value(names[1]));
    if (info.Dpi) {
        if (const auto dots = PositiveNumber(values.value(names[2]))) {
            // Nearest micrometre, halves to the even neighbour (the default rounding mode).
            const double micrometres = std::nearbyint(static_cast<double>(*dots) * 25400.0 / *info.Dpi);
            info.PrintWidth = micrometres > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                                                : static_cast<int32_t>(micrometres);
        }
    }
    return info;
}

QFuture<PrinterInfo> PrinterQuery::DetectAsync(const PrinterProfile& profile, Core::CancellationToken token)
{
    return QtConcurrent::run(PrinterThreadPool(),
                             [profile, token] { return Interpret(GetVars(profile, IdentityVariables(), token)); });
}

}  // namespace TarelBarcode::Printing
