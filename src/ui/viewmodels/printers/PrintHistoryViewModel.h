#pragma once

#include "printing/PrintHistory.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/DialogsSource.h"
#include "ui/viewmodels/common/ObservableObject.h"

#include <functional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

class IDialogs;

// One shown job of the print history.
struct PrintHistoryRow {
    Printing::PrintHistoryEntry Entry;
    QString When;  // short date and time in the interface language
    QString Count;  // "3 of 5", or "5 sent" when nothing was counted
    QString Outcome;
    bool IsProblem = false;  // not completed or sent, or with notes

    QString Label() const;  // "—" for none
    QString Printer() const;  // printer · language
    QString User() const { return Entry.User; }
    QString Details() const;  // data and notes, three spaces apart
    bool HasDetails() const { return !Details().isEmpty(); }

    static PrintHistoryRow Of(const Printing::PrintHistoryEntry& entry);
};

// The print history page: the loaded jobs, newest first, filtered by the search text, with the
// summary line, and the reload, CSV export and clear commands.
class PrintHistoryViewModel : public ObservableObject {
    Q_OBJECT
public:
    using Loader = std::function<std::vector<Printing::PrintHistoryEntry>()>;

    // The loader defaults to the history file; the page reloads after every change of the history.
    explicit PrintHistoryViewModel(DialogsSource dialogs, Loader load = {}, QObject* parent = nullptr);

    const QString& Search() const { return search_; }
    void SetSearch(const QString& search);
    const QString& Summary() const { return summary_; }
    const std::vector<PrintHistoryRow>& Rows() const { return rows_; }
    bool IsEmpty() const { return rows_.empty(); }
    bool HasRows() const { return !rows_.empty(); }

    void Reload();
    void Apply();
    // The loaded entries that the trimmed search finds in label, printer, user, data or notes.
    std::vector<Printing::PrintHistoryEntry> Filtered() const;
    static QString OutcomeText(Printing::PrintOutcome outcome);
    // The file name the export suggests for a day.
    static QString ExportName(const QDate& day);

    Command* ReloadCommand();
    AsyncCommand* ExportCommand();
    AsyncCommand* ClearCommand();
    QCoro::Task<> ExportAsync();
    QCoro::Task<> ClearAsync();

signals:
    void IsEmptyChanged();
    void SearchChanged();
    void SummaryChanged();
    // After every Apply.
    void RowsChanged();

private:
    DialogsSource dialogs_;
    Loader load_;
    std::vector<Printing::PrintHistoryEntry> loaded_;
    QString search_;
    QString summary_;
    std::vector<PrintHistoryRow> rows_;
    Command* reloadCommand_ = nullptr;
    AsyncCommand* exportCommand_ = nullptr;
    AsyncCommand* clearCommand_ = nullptr;
};

}  // namespace TarelBarcode::UI::ViewModels
