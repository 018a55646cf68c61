#pragma once

#include "core/model/Cancellation.h"
#include "data/DataSourceException.h"
#include "data/ibmi/IbmiFrames.h"
#include "data/ibmi/IbmiRows.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSslSocket;

namespace TarelBarcode::Data {

struct IbmiOptions {
    QString Host;
    QString User;
    QString Password;  // never written to any text or log
    std::optional<int32_t> Port;
    QString Library;
    bool Secure = false;
    bool TrustCertificate = false;
    int32_t TimeoutSeconds = 60;
    bool operator==(const IbmiOptions&) const = default;
};

// What tests replace: the standard ports, the fixed time limits, the random source and extra
// certificate authorities.
struct IbmiSeams {
    int32_t DatabasePort = 8471;
    int32_t SecureDatabasePort = 9471;
    int32_t SignonPort = 8476;
    int32_t SecureSignonPort = 9476;
    std::chrono::milliseconds ConnectTimeout{15000};
    std::chrono::milliseconds SignonTimeout{8000};
    std::chrono::milliseconds CloseTimeout{2000};
    std::function<QByteArray(int)> Random;  // cryptographically strong bytes when empty
    QList<QSslCertificate> CaCertificates;
};

// A link to the IBM i database host server for one query. Blocking: it runs on a worker thread
// (the data service's), honours the caller's token and fails only with DataSourceException or,
// for the caller's own cancellation, Core::OperationCanceledException.
class IbmiConnection {
public:
    using Clock = std::chrono::steady_clock;
    using Token = Core::CancellationToken;
    using Rows = QList<QStringList>;

    static std::unique_ptr<IbmiConnection> Open(const IbmiOptions& options, const Token& token,
                                                const IbmiSeams& seams = {});
    ~IbmiConnection();
    IbmiConnection(const IbmiConnection&) = delete;
    IbmiConnection& operator=(const IbmiConnection&) = delete;

    struct Result {
        QStringList Columns;
        QList<QStringList> Rows;
    };
    Result Query(const QString& sql, qsizetype maxRows, const Token& token);
    // Sends the end request and closes the link; failures are ignored.
    void Close();

    // The password level of the sign-on server; none when it can't be asked.
    static std::optional<int> SignonPasswordLevel(const IbmiOptions& options, const Token& token,
                                                  const IbmiSeams& seams = {});
    static DataSourceException SignOnError(uint32_t returnCode);
    // A failed database reply as DataSourceException; nothing for a good one.
    void Check(const IbmiReply& reply) const;
    // Rows per block for a row size and a row limit.
    static int32_t RowsPerBlock(std::optional<int32_t> rowSize, qsizetype maxRows);
    // The column-name cache (shown name -> server name per server) applied to SQL text.
    static QString ToServerNames(const QString& host, const QString& sql);
    static void Remember(const QString& host, const std::optional<IbmiFormat>& format);

    int PasswordLevel() const { return level_; }
    int ServerCcsid() const { return serverCcsid_; }
    uint32_t Correlation() const { return correlation_; }

    class Link;

private:
    IbmiConnection(IbmiOptions options, IbmiSeams seams, std::unique_ptr<Link> link);
    void SignOn(std::optional<int> level, Clock::time_point deadline, const Token& token);
    void SetAttributes(Clock::time_point deadline, const Token& token);
    void Execute(const QString& statement, uint16_t type, Clock::time_point deadline, const Token& token);
    IbmiReply Prepare(const QString& sql, Clock::time_point deadline, const Token& token);
    bool RowsOf(const IbmiReply& reply, std::optional<IbmiFormat>& format, Rows& rows, qsizetype maxRows) const;
    bool LearnNames(const QString& sql, Clock::time_point deadline, const Token& token);
    void Send(const IbmiRequest& request, Clock::time_point deadline, const Token& token);
    IbmiReply RoundTrip(const IbmiRequest& request, Clock::time_point deadline, const Token& token);

    IbmiOptions options_;
    IbmiSeams seams_;
    std::unique_ptr<Link> link_;
    QString step_ = QStringLiteral("conexión");
    uint32_t correlation_ = 0;
    int level_ = 0;
    int serverCcsid_ = 37;
};

}  // namespace TarelBarcode::Data
