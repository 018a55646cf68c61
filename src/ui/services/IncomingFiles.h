#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace TarelBarcode::UI::Services {

// The mailbox through which a host platform hands files to the running program. A producer on
// any thread queues entries and then raises Arrived; the consumer drains the queue on the
// user-interface thread when it starts and after each Arrived.
class IncomingFiles : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString Name;
        QByteArray Content;
    };

    // Made on first use; lives on the application's thread when there is one.
    static IncomingFiles& Instance();

    // Queues the entries in order, then raises Arrived once.
    static void Enqueue(std::vector<Entry> entries);
    static std::optional<Entry> TryDequeue();
    static bool IsEmpty();

signals:
    void Arrived();

private:
    IncomingFiles();
};

}  // namespace TarelBarcode::UI::Services
