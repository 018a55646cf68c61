#pragma once

#include "printing/PrinterTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TarelBarcode::Printing {

// A raw job on a queue of the system's print spooler; the spooler has no time-out of ours.
class SpoolerTransport : public IPrinterTransport {
public:
    explicit SpoolerTransport(QString queueName) : queueName_(std::move(queueName)) {}

    void Send(const QByteArray& bytes, const Core::CancellationToken& token) const override;
    QFuture<void> SendAsync(QByteArrayView bytes, Core::CancellationToken token = {}) override;

    const QString& QueueName() const { return queueName_; }

    // One raw document on the queue, blocking; failures are QueueFailed with "queue: message".
    static void Write(const QString& queue, const QByteArray& bytes);
    // The spooler's queue names in the order it gives them; empty when it can't be asked.
    static QStringList ListPrinters();

private:
    QString queueName_;
};

}  // namespace TarelBarcode::Printing
