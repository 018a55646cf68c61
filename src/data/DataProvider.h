#pragma once

#include "core/model/Cancellation.h"
#include "core/model/DataSourceBinding.h"
#include "data/DataTable.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace TarelBarcode::Data {

using Core::CancellationToken;
using Core::OperationCanceledException;

// One source kind behind the data service. The blocking Tables and Read run on a worker thread
// (the async forms put them there); failures are DataSourceException, a cancellation
// OperationCanceledException.
class IDataProvider {
public:
    virtual ~IDataProvider() = default;

    virtual Core::DataProviderKind Kind() const = 0;
    virtual bool IsAvailable() const { return true; }
    // Signs in with a user and a password.
    virtual bool IsServer() const = 0;

    virtual QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                               const CancellationToken& token) const = 0;
    virtual DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const = 0;
    // A provider of the same kind and settings. The async forms run on a copy, so a provider that
    // goes away while its work runs is safe; each concrete class makes its own kind.
    virtual std::shared_ptr<const IDataProvider> Copy() const = 0;

    QFuture<QStringList> GetTablesAsync(const Core::DataConnection& connection, const std::optional<QString>& password,
                                        CancellationToken token = {}) const;
    QFuture<DataTableResult> ReadAsync(const DataReadRequest& request, CancellationToken token = {}) const;
};

// The pool that data reads run on: apart from the global pool, so that a slow server never holds
// up other background work.
class QThreadPool* DataThreadPool();

}  // namespace TarelBarcode::Data
