#pragma once

#include "core/model/EnumNames.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace TarelBarcode::Printing {

TAREL_ENUM(PrintOutcome, Completed, Sent, Cancelled, NoAnswer, Interrupted, Failed)

// One job sent from the print page, as the history file keeps it.
struct PrintHistoryEntry {
    QDateTime When = QDateTime(QDate(1, 1, 1), QTime(0, 0));
    QString User;
    QString Label;
    QString Printer;
    QString Language;
    int32_t Requested = 0;
    std::optional<int32_t> Printed;
    PrintOutcome Outcome = PrintOutcome::Completed;
    QString Notes;
    QString Data;
    double Seconds = 0;
    bool operator==(const PrintHistoryEntry&) const = default;
};

// Raises Changed after every Add and Clear, on the calling thread.
class PrintHistoryNotifier : public QObject {
    Q_OBJECT
signals:
    void Changed();
};

// The per-user history file: one JSON object per line, appended as jobs end.
class PrintHistory {
public:
    static constexpr int MaxLoaded = 5000;

    // Never fails for input/output reasons: the entry is then simply not recorded.
    static void Add(const PrintHistoryEntry& entry);
    // Newest first, at most MaxLoaded; bad lines are skipped, an unreadable file gives what was read.
    static std::vector<PrintHistoryEntry> Load();
    // Deletes the file; a failure to delete throws std::runtime_error.
    static void Clear();
    // UTF-8 with BOM, ";" separated, CR LF; closes the device at the end.
    static void ExportCsv(QIODevice& output, const std::vector<PrintHistoryEntry>& entries,
                          const std::function<QString(PrintOutcome)>& outcomeText, const QStringList& columnTitles);

    static PrintHistoryNotifier* Notifier();
    static QString Path();
    // The login name of the user running the program.
    static QString CurrentUser();
};

}  // namespace TarelBarcode::Printing
