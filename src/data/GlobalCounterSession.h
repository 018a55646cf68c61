#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {
struct DataConnection;
}

namespace TarelBarcode::Data {

// One connection to the global-counter store with a transaction; the real one is an ODBC
// session, tests use one of their own.
class GlobalCounterSession {
public:
    virtual ~GlobalCounterSession() = default;
    virtual void Execute(const QString& sql, const std::vector<QString>& parameters) = 0;
    virtual std::optional<QString> Scalar(const QString& sql, const std::vector<QString>& parameters) = 0;
    virtual void BeginSerializable() = 0;
    virtual void Commit() = 0;
    // Destroying a session without a commit rolls its transaction back.
};

// Opens a session on the store for a connection and its password.
using GlobalSessionFactory =
    std::function<std::unique_ptr<GlobalCounterSession>(const Core::DataConnection&, const std::optional<QString>&)>;

}  // namespace TarelBarcode::Data
