#pragma once

#include "core/model/Cancellation.h"

#include <QNetworkReply>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>

namespace TarelBarcode::UI::Services {

// Aborts a reply on the caller's cancellation or past its time limit, and remembers which.
class ReplyGuard : public QObject {
public:
    ReplyGuard(QNetworkReply* reply, std::chrono::milliseconds limit, const Core::CancellationToken& token)
        : reply_(reply),
          token_(token)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            timedOut_ = true;
            reply_->abort();
        });
        timer_.start(limit);
        if (token.WaitHandle() >= 0) {
            // The token's handle turns readable once cancelled, so the loop wakes at once.
            notifier_ = std::make_unique<QSocketNotifier>(token.WaitHandle(), QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
                notifier_->setEnabled(false);
                reply_->abort();
            });
        }
    }

    bool Cancelled() const { return token_.IsCancellationRequested(); }
    bool TimedOut() const { return timedOut_ && !Cancelled(); }

private:
    QNetworkReply* reply_;
    Core::CancellationToken token_;
    QTimer timer_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool timedOut_ = false;
};

}  // namespace TarelBarcode::UI::Services
