#include "data/access/DataAccess.h"

#include "ui/localization/Texts.h"

#include "data/DataService.h"
#include "data/DataSourceException.h"

#include <QMutexLocker>
#include <QPromise>
#include <QtConcurrent>

namespace TarelBarcode::Data {

using namespace Core;

namespace {

template <class T>
QFuture<T> Ready(T value)
{
    QPromise<T> p;
    p.start();
    p.addResult(std::move(value));
    p.finish();
    return p.future();
}

template <class T, class E>
QFuture<T> Failed(const E& failure)
{
    QPromise<T> p;
    p.start();
    p.setException(failure);
    p.finish();
    return p.future();
}

}  // namespace

DataAccess::DataAccess(ISecretStore* store, Prompt prompt) : store_(store), prompt_(std::move(prompt))
{}

QString DataAccess::SecretKey(const DataSourceBinding& binding)
{
    const DataConnection c = binding.Connection.value_or(DataConnection{});
    const QStringList parts{QStringLiteral("db"),           EnumName(binding.Provider),
                            c.Server.value_or(QString()),   c.Port ? QString::number(*c.Port) : QString(),
                            c.Database.value_or(QString()), c.Dsn.value_or(QString()),
                            c.User.value_or(QString())};
    return parts.join(u'|').toLower();
}

bool DataAccess::NeedsPassword(const DataSourceBinding& binding)
{
    const IDataProvider* provider = nullptr;
    try {
        provider = &DataService::Provider(binding.Provider);
    } catch (const DataSourceException&) {
        return false;
    }
    const DataConnection c = binding.Connection.value_or(DataConnection{});
    if (!provider->IsServer()) return false;
    if (binding.Provider == DataProviderKind::SqlServer && c.IntegratedSecurity) return false;
    return !c.User.value_or(QString()).trimmed().isEmpty();
}

std::optional<QString> DataAccess::KnownPassword(const DataSourceBinding& binding) const
{
    const QString key = SecretKey(binding);
    {
        const QMutexLocker lock(&mutex_);
        if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
    }
    return store_ ? store_->Retrieve(key) : std::nullopt;
}

void DataAccess::Remember(const DataSourceBinding& binding, const std::optional<QString>& password, bool store)
{
    const QString key = SecretKey(binding);
    const QMutexLocker lock(&mutex_);
    if (!password || password->isEmpty()) {
        cache_.erase(key);
        return;
    }
    cache_[key] = *password;
    // Unticking "remember" also drops a password stored by an earlier run.
    if (store_) store_->Store(key, store ? std::optional<QString>(*password) : std::nullopt);
}

void DataAccess::Forget(const DataSourceBinding& binding)
{
    const QString key = SecretKey(binding);
    const QMutexLocker lock(&mutex_);
    cache_.erase(key);
    if (store_) store_->Store(key, std::nullopt);
}

QFuture<std::optional<QString>> DataAccess::PasswordForAsync(const DataSourceBinding& binding)
{
    if (!NeedsPassword(binding)) return Ready<std::optional<QString>>(std::nullopt);
    if (auto known = KnownPassword(binding)) return Ready<std::optional<QString>>(std::move(known));
    if (!prompt_) return Failed<std::optional<QString>>(OperationCanceledException());
    return prompt_(binding).then([this, binding](const std::optional<PasswordAnswer>& answer) {
        if (!answer || answer->Password.isEmpty()) throw OperationCanceledException();
        Remember(binding, answer->Password, answer->Remember);
        return std::optional<QString>(answer->Password);
    });
}

QFuture<DataTableResult> DataAccess::LoadAsync(const LabelDocument& document, const PrintJob& job, int32_t maxRows,
                                               CancellationToken token)
{
    if (!document.DataSource) return Failed<DataTableResult>(DataSourceException(QStringLiteral("DataNoSource")));
    const DataSourceBinding& binding = *document.DataSource;
    try {
        if (binding.Snapshot && binding.OfflineMode == DataOfflineMode::CopyOnly)
            return Ready(DataService::LoadSnapshot(document, job, maxRows));
        DataReadRequest request = DataService::Request(document, job, std::nullopt, maxRows);
        return PasswordForAsync(binding).then(
            QtFuture::Launch::Async,
            [this, prepared = std::move(request), token](QFuture<std::optional<QString>> asked) {
                DataReadRequest request = prepared;
                const DataSourceBinding& b = request.Binding;
                try {
                    request.Password = asked.result();
                } catch (const OperationCanceledException&) {
                    if (b.Snapshot && b.OfflineMode == DataOfflineMode::SourceThenCopy)
                        return DataService::FromSnapshot(b, *b.Snapshot, request.Filters, request.MaxRows,
                                                         QStringLiteral("DataPasswordCanceled"));
                    throw;
                }
                try {
                    DataTableResult result = DataService::Load(request, token);
                    if (result.SnapshotReason == u"DataLoginFailed") Forget(b);
                    return result;
                } catch (const DataSourceException& e) {
                    // A refused password must be asked again next time, also when a copy stands in.
                    if (e.Key() == u"DataLoginFailed") Forget(b);
                    throw;
                }
            });
    } catch (const DataSourceException& e) {
        return Failed<DataTableResult>(e);
    }
}

QFuture<DataSnapshot> DataAccess::TakeSnapshotAsync(const LabelDocument& document, const PrintJob& job,
                                                    CancellationToken token)
{
    if (!document.DataSource) return Failed<DataSnapshot>(DataSourceException(QStringLiteral("DataNoSource")));
    try {
        const DataReadRequest request = DataService::Request(document, job, std::nullopt, DataService::SnapshotRows);
        const QStringList needed = DataService::NeededFields(document);
        return PasswordForAsync(*document.DataSource)
            .then(QtFuture::Launch::Async, [request, needed, token](const std::optional<QString>& password) {
                DataReadRequest withPassword = request;
                withPassword.Password = password;
                return DataService::TakeSnapshot(withPassword, needed, token);
            });
    } catch (const DataSourceException& e) {
        return Failed<DataSnapshot>(e);
    }
}

std::optional<QString> DataAccess::SnapshotNotice(const DataTableResult& result) const
{
    using UI::Localization::Texts;
    if (!result.FromSnapshot) return std::nullopt;
    const Texts& texts = Texts::Current();
    const QString time = UI::Localization::ShortDateTime(texts.Culture(), result.SnapshotTakenAt);
    if (result.SnapshotReason)
        return texts.Format(QStringLiteral("DataUsingCopyOffline"), time,
                            texts[*result.SnapshotReason + QStringLiteral("Short")]);
    return texts.Format(QStringLiteral("DataUsingCopy"), time);
}

}  // namespace TarelBarcode::Data
