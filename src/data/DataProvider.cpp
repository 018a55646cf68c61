#include "data/DataProvider.h"

#include <QThreadPool>
#include <QtConcurrent>

namespace TarelBarcode::Data {

QThreadPool* DataThreadPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives for the process, like the global pool
        p->setMaxThreadCount(8);
        return p;
    }();
    return pool;
}

QFuture<QStringList> IDataProvider::GetTablesAsync(const Core::DataConnection& connection,
                                                   const std::optional<QString>& password,
                                                   CancellationToken token) const
{
    return QtConcurrent::run(DataThreadPool(), [provider = Copy(), connection, password, token] {
        return provider->Tables(connection, password, token);
    });
}

QFuture<DataTableResult> IDataProvider::ReadAsync(const DataReadRequest& request, CancellationToken token) const
{
    return QtConcurrent::run(DataThreadPool(),
                             [provider = Copy(), request, token] { return provider->Read(request, token); });
}

}  // namespace TarelBarcode::Data
