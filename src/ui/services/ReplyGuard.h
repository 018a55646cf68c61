#pragma once

#include "core/model/Cancellation.h"

#include <QNetworkReply>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>

namespace TarelBarcode::UI::Services {

// A coroutine that awaited a reply's end resumes inside the reply's own signals, so the reply it
// holds may only go once they are done: its own connections are cut and it is deleted later.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        QObject::disconnect(reply, nullptr, reply, nullptr);
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Aborts a reply on the caller's cancellation or past its time limit, and remembers which. The abort
// is posted to the reply: the awaiting coroutine then ends inside the reply, not inside this guard.
class ReplyGuard : public QObject {
public:
    ReplyGuard(QNetworkReply* reply, std::chrono::milliseconds limit, const Core::CancellationToken& token)
        : reply_(reply),
          token_(token)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            timedOut_ = true;
            AbortLater();
        });
        timer_.start(limit);
        if (token.WaitHandle() >= 0) {
            // The token's handle turns readable once cancelled, so the loop wakes at once.
            notifier_ = std::make_unique<QSocketNotifier>(token.WaitHandle(), QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
                notifier_->setEnabled(false);
                AbortLater();
            });
        }
    }

    bool Cancelled() const { return token_.IsCancellationRequested(); }
    bool TimedOut() const { return timedOut_ && !Cancelled(); }

private:
    void AbortLater() { QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection); }

    QNetworkReply* reply_;
    Core::CancellationToken token_;
    QTimer timer_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool timedOut_ = false;
};

}  // namespace TarelBarcode::UI::Services
