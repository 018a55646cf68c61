/*
 * Hands a job to a CUPS queue as one raw document and lists the queues by name. Send checks the
 * queue name and the token, then Write does the blocking work: it creates the job, starts its
 * document, writes the bytes and finishes the document. The token isn't looked at again once Write
 * has begun. A failure after the job was created cancels that job and ends in a PrintException
 * that names the queue.
 */
#include "printing/SpoolerTransport.h"

#include "printing/PosixWait.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"

#include <cups/cups.h>

#include <cerrno>

namespace TarelBarcode::Printing {

namespace {

const char* const DocumentName = "TAREL Dorivur";

[[noreturn]] void QueueFailure(const QString& queue, const QString& message)
{
    throw PrintException(PrintError::QueueFailed, queue + QStringLiteral(": ") + message);
}

// Takes its text from the last CUPS error, so call it before another CUPS call replaces that.
[[noreturn]] void QueueFailure(const QString& queue)
{
    QueueFailure(queue, QString::fromUtf8(cupsLastErrorString()));
}

// A connection of its own for every job, closed on every way out.
class Connection {
public:
    // Connects in blocking mode and waits at most 30000 ms; a failure leaves null, which Write has
    // to test.
    Connection() : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr))
    {}
    ~Connection()
    {
        if (http_) httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    http_t* Get() const { return http_; }

private:
    http_t* http_;
};

}  // namespace

void SpoolerTransport::Write(const QString& queue, const QByteArray& bytes)
{
    const QByteArray name = queue.toUtf8();
    Connection connection;
    if (!connection.Get()) QueueFailure(queue, SystemMessage(errno));
    http_t* http = connection.Get();

    const int job = cupsCreateJob(http, name.constData(), DocumentName, 0, nullptr);
    if (job == 0) QueueFailure(queue);
    if (cupsStartDocument(http, name.constData(), job, DocumentName, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        // Copied before the cancel, which sets a last error of its own.
        const QString message = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(http, name.constData(), job, 0);
        QueueFailure(queue, message);
    }
    // An empty job skips the write and counts as written, but its document is still finished.
    const bool written = bytes.isEmpty()
        || cupsWriteRequestData(http, bytes.constData(), static_cast<size_t>(bytes.size())) == HTTP_STATUS_CONTINUE;
    // Kept now, since finishing the document can replace the error of the write.
    QString message = written ? QString() : QString::fromUtf8(cupsLastErrorString());
    // The document is ended once it was started, also after a failed write.
    const bool finished = cupsFinishDocument(http, name.constData()) == IPP_STATUS_OK;
    if (written && finished) return;
    // Still empty when the write succeeded and the finish failed, so the text now comes from the
    // finish.
    if (message.isEmpty()) message = QString::fromUtf8(cupsLastErrorString());
    // A job the scheduler did not take whole must not print in part or wait forever.
    cupsCancelJob2(http, name.constData(), job, 0);
    QueueFailure(queue, message);
}

QStringList SpoolerTransport::ListPrinters()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Instances are option sets of a queue, not queues of their own.
        if (dests[i].instance || !dests[i].name || !*dests[i].name) continue;
        names.append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(count, dests);
    return names;
}

void SpoolerTransport::Send(const QByteArray& bytes, const Core::CancellationToken& token) const
{
    if (queueName_.trimmed().isEmpty()) throw PrintException(PrintError::InvalidProfile);
    token.ThrowIfCancellationRequested();
    Write(queueName_.trimmed(), bytes);
}

QFuture<void> SpoolerTransport::SendAsync(QByteArrayView bytes, Core::CancellationToken token)
{
    return SendOnPrinterPool(*this, bytes, token);
}

}  // namespace TarelBarcode::Printing
