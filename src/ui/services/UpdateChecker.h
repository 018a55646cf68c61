#pragma once

#include "core/model/Cancellation.h"
#include "ui/services/UpdateManifest.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace TarelBarcode::UI::Services {

struct UpdateOptions {
    QUrl ManifestUrl;
    QString PublicKeyPem;
    std::chrono::milliseconds Timeout{10000};
    // A manifest is never longer; a longer answer is refused unread.
    qint64 MaxManifestBytes = 64 * 1024;

    bool IsConfigured() const { return !PublicKeyPem.trimmed().isEmpty(); }
    // The build's manifest address and public key (a build without a key is not configured).
    static const UpdateOptions& Default();
    bool operator==(const UpdateOptions&) const = default;
};

enum class UpdateState { UpToDate = 0, Available = 1, Required = 2, Unreachable = 3, Untrusted = 4, NotConfigured = 5 };

struct UpdateOutcome {
    UpdateState State = UpdateState::NotConfigured;
    AppVersion Installed;
    std::optional<UpdateInfo> Latest;

    bool HasUpdate() const { return State == UpdateState::Available || State == UpdateState::Required; }
    QString Version() const { return Latest ? Latest->Version : QString(); }
    bool operator==(const UpdateOutcome&) const = default;
};

class UpdateChecker {
public:
    // Without a client it makes its own and keeps it.
    explicit UpdateChecker(UpdateOptions options, QNetworkAccessManager* client = nullptr);

    // Never fails for the network or the manifest; the caller's cancellation raises
    // Core::OperationCanceledException.
    QCoro::Task<UpdateOutcome> CheckAsync(AppVersion installed, Core::CancellationToken token = {});

    const UpdateOptions& Options() const { return options_; }

private:
    UpdateOptions options_;
    std::unique_ptr<QNetworkAccessManager> ownClient_;
    QNetworkAccessManager* client_;
};

}  // namespace TarelBarcode::UI::Services
