#pragma once

#include "core/values/GlobalCounters.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace TarelBarcode::Core {
struct DataConnection;
class PrintJob;
}  // namespace TarelBarcode::Core

namespace TarelBarcode::Data {
class GlobalCounterSession;
}

namespace TarelBarcode::UI::Services {
struct AppSettings;
class ISecretStore;
}  // namespace TarelBarcode::UI::Services

namespace TarelBarcode::UI::ViewModels {

class AsyncCommand;
class DocumentController;

// Where the settings and the secrets are kept; none: the stores' default files.
struct GlobalStoreFiles {
    std::optional<QString> SettingsPath;
    std::optional<QString> SecretsPath;
};

// The options page's form for the global-counter store, and the print's reservations on it. The
// label and the settings must outlive it.
class GlobalStoreViewModel : public ObservableObject {
    Q_OBJECT

public:
    // Sessions on the store; none: ODBC to the stored server.
    using Sessions = std::function<std::unique_ptr<Data::GlobalCounterSession>(const Core::DataConnection&,
                                                                               const std::optional<QString>&)>;

    // The form is filled from the settings at once.
    GlobalStoreViewModel(const DocumentController& label, Services::AppSettings& settings, GlobalStoreFiles files,
                         Sessions sessions, QObject* parent = nullptr);

    const QString& GlobalServerName() const { return globalServerName_; }
    void SetGlobalServerName(const QString& v)
    {
        SetProperty(globalServerName_, v, &GlobalStoreViewModel::GlobalServerNameChanged);
    }
    const QString& GlobalDatabase() const { return globalDatabase_; }
    void SetGlobalDatabase(const QString& v)
    {
        SetProperty(globalDatabase_, v, &GlobalStoreViewModel::GlobalDatabaseChanged);
    }
    bool GlobalWindowsAuth() const { return globalWindowsAuth_; }
    void SetGlobalWindowsAuth(bool v)
    {
        SetProperty(globalWindowsAuth_, v, &GlobalStoreViewModel::GlobalWindowsAuthChanged);
    }
    // Off unless the user opts out of checking the server's certificate; the link is encrypted anyway.
    bool GlobalTrustServerCertificate() const { return globalTrustServerCertificate_; }
    void SetGlobalTrustServerCertificate(bool v)
    {
        SetProperty(globalTrustServerCertificate_, v, &GlobalStoreViewModel::GlobalTrustServerCertificateChanged);
    }
    const QString& GlobalUser() const { return globalUser_; }
    void SetGlobalUser(const QString& v) { SetProperty(globalUser_, v, &GlobalStoreViewModel::GlobalUserChanged); }
    const QString& GlobalPassword() const { return globalPassword_; }
    void SetGlobalPassword(const QString& v)
    {
        SetProperty(globalPassword_, v, &GlobalStoreViewModel::GlobalPasswordChanged);
    }
    const QString& GlobalStatus() const { return globalStatus_; }
    bool GlobalStatusIsError() const { return globalStatusIsError_; }
    bool GlobalBusy() const { return globalBusy_; }
    // Fills the form from the settings and the secret store.
    void LoadGlobalStore();
    // "global|server|database|user", lower-cased.
    static QString GlobalSecretKey(const Core::DataConnection& connection);
    // Tests the form's connection (creating the table) and stores it; an empty server removes it.
    QCoro::Task<> SaveGlobalStoreAsync();
    // One reservation per global counter of the label, one after the other: counter name -> start.
    // Fails with GlobalReservationError; starts reserved before a failure stay taken.
    QCoro::Task<Core::CounterStarts> ReserveGlobalsAsync(Core::PrintJob job);

    AsyncCommand* SaveGlobalStoreCommand();

private:
    void SetGlobalStatus(const QString& status, bool isError);
    void SetGlobalBusy(bool busy) { globalBusy_ = busy; }

    std::unique_ptr<Services::ISecretStore> NewSecretStore() const;

    const DocumentController& label_;
    Services::AppSettings& settings_;
    std::optional<QString> settingsPath_;
    std::optional<QString> secretsPath_;
    Sessions sessions_;
    QString globalServerName_;
    QString globalDatabase_;
    bool globalWindowsAuth_ = false;
    bool globalTrustServerCertificate_ = false;
    QString globalUser_;
    QString globalPassword_;
    QString globalStatus_;
    bool globalStatusIsError_ = false;
    bool globalBusy_ = false;

    AsyncCommand* saveGlobalStoreCommand_ = nullptr;
signals:
    void GlobalDatabaseChanged();
    void GlobalPasswordChanged();
    void GlobalServerNameChanged();
    void GlobalStatusChanged();
    void GlobalStatusIsErrorChanged();
    void GlobalTrustServerCertificateChanged();
    void GlobalUserChanged();
    void GlobalWindowsAuthChanged();
};

}  // namespace TarelBarcode::UI::ViewModels
