#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/DataProvider.h"
#include "data/DataTable.h"
#include "ui/services/SecretStore.h"

#include <QFuture>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace TarelBarcode::Data {

using UI::Services::ISecretStore;

struct PasswordAnswer {
    QString Password;
    bool Remember = false;
};

// The screens' way to the data: asks for a database password once, remembers it while the
// program runs (and in the secret store when the user wishes), falls back to the label's copy
// when no password is given, and forgets a password the server refused.
class DataAccess {
public:
    // Asks the user; nothing when cancelled.
    using Prompt = std::function<QFuture<std::optional<PasswordAnswer>>(const Core::DataSourceBinding&)>;

    DataAccess(ISecretStore* store, Prompt prompt);

    // "db|provider|server|port|database|dsn|user", lower-cased.
    static QString SecretKey(const Core::DataSourceBinding& binding);
    static bool NeedsPassword(const Core::DataSourceBinding& binding);

    std::optional<QString> KnownPassword(const Core::DataSourceBinding& binding) const;
    void Remember(const Core::DataSourceBinding& binding, const std::optional<QString>& password, bool store);
    void Forget(const Core::DataSourceBinding& binding);

    // None when the connection signs in without one; a cancelled prompt is a cancellation.
    QFuture<std::optional<QString>> PasswordForAsync(const Core::DataSourceBinding& binding);
    QFuture<DataTableResult> LoadAsync(const Core::LabelDocument& document, const Core::PrintJob& job, int32_t maxRows,
                                       CancellationToken token = {});
    QFuture<Core::DataSnapshot> TakeSnapshotAsync(const Core::LabelDocument& document, const Core::PrintJob& job,
                                                  CancellationToken token = {});
    // Why the rows shown come from the label's copy, in the current language; none when they don't.
    std::optional<QString> SnapshotNotice(const DataTableResult& result) const;

    static constexpr int32_t PrintRows = 100000;
    static constexpr int32_t ViewerRows = 500;

private:
    ISecretStore* store_;
    Prompt prompt_;
    // Continuations run on pool threads, so the cache has a lock of its own.
    mutable QMutex mutex_;
    std::map<QString, QString> cache_;
};

}  // namespace TarelBarcode::Data
