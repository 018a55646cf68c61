#include "ui/services/UpdateChecker.h"

#include "UpdateBuildConfig.h"
#include "ui/services/ReplyGuard.h"

#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace TarelBarcode::UI::Services {

const UpdateOptions& UpdateOptions::Default()
{
    static const UpdateOptions options{
        QUrl(QStringLiteral("https://") + QString::fromUtf8(UpdateBuildConfig::ManifestHost)
             + QStringLiteral("/tarel-barcode/version.txt")),
        QString::fromUtf8(UpdateBuildConfig::PublicKeyPem), std::chrono::milliseconds(10000)};
    return options;
}

UpdateChecker::UpdateChecker(UpdateOptions options, QNetworkAccessManager* client)
    : options_(std::move(options)),
      ownClient_(client ? nullptr : std::make_unique<QNetworkAccessManager>()),
      client_(client ? client : ownClient_.get())
{}

QCoro::Task<UpdateOutcome> UpdateChecker::CheckAsync(AppVersion installed, Core::CancellationToken token)
{
    UpdateOutcome outcome{UpdateState::NotConfigured, installed, std::nullopt};
    if (!options_.IsConfigured()) co_return outcome;
    token.ThrowIfCancellationRequested();

    QNetworkRequest request(options_.ManifestUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    ReplyHandle reply(client_->get(request));
    ReplyGuard guard(reply.get(), options_.Timeout, token);
    bool tooLong = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&, r = reply.get()] {
        if (r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > options_.MaxManifestBytes) {
            tooLong = true;
            QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&, r = reply.get()](qint64 received, qint64) {
                         if (received > options_.MaxManifestBytes) {
                             tooLong = true;
                             QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                         }
                     });
    co_await qCoro(reply.get()).waitForFinished();

    if (guard.Cancelled()) throw Core::OperationCanceledException();
    outcome.State = UpdateState::Untrusted;
    if (tooLong) co_return outcome;
    outcome.State = UpdateState::Unreachable;
    if (reply->error() != QNetworkReply::NoError) co_return outcome;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) co_return outcome;
    outcome.State = UpdateState::Untrusted;
    const QByteArray body = reply->readAll();
    if (body.size() > options_.MaxManifestBytes) co_return outcome;

    const auto info = UpdateManifest::Verify(QString::fromUtf8(body), options_.PublicKeyPem);
    if (!info) co_return outcome;
    outcome.Latest = info;
    const AppVersion latest = *info->Parsed();
    if (!(latest > installed))
        outcome.State = UpdateState::UpToDate;
    else if (const auto minimum = info->ParsedMinimum(); minimum && installed < *minimum)
        outcome.State = UpdateState::Required;
    else
        outcome.State = UpdateState::Available;
    co_return outcome;
}

}  // namespace TarelBarcode::UI::Services
