#include "ui/viewmodels/printers/PrintHistoryViewModel.h"

#include "ui/localization/Texts.h"
#include "ui/services/FilePickers.h"
#include "ui/viewmodels/common/IDialogs.h"

#include <QBuffer>
#include <QMetaObject>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;
using Printing::PrintHistory;
using Printing::PrintHistoryEntry;
using Printing::PrintOutcome;

QString PrintHistoryRow::Label() const
{
    return Entry.Label.isEmpty() ? QStringLiteral("\u2014") : Entry.Label;
}

QString PrintHistoryRow::Printer() const
{
    return Entry.Printer + QStringLiteral(" \u00B7 ") + Entry.Language;
}

QString PrintHistoryRow::Details() const
{
    QStringList parts;
    if (!Entry.Data.isEmpty()) parts << Entry.Data;
    if (!Entry.Notes.isEmpty()) parts << Entry.Notes;
    return parts.join(QStringLiteral("   "));
}

namespace {

// Labels the printer took. A failed send took none, also in files written before failures
// recorded their count.
std::optional<int32_t> SentLabels(const PrintHistoryEntry& entry)
{
    if (entry.Outcome == PrintOutcome::Failed) return entry.Printed.value_or(0);
    return entry.Printed;
}

}  // namespace

PrintHistoryRow PrintHistoryRow::Of(const PrintHistoryEntry& entry)
{
    const Texts& texts = Texts::Current();
    PrintHistoryRow row;
    row.Entry = entry;
    row.When = Localization::ShortDateTime(texts.Culture(), entry.When);
    const std::optional<int32_t> sent = SentLabels(entry);
    row.Count = sent ? texts.Format(QStringLiteral("PrintLiveCount"), *sent, entry.Requested)
                     : texts.Format(QStringLiteral("HistorySentCount"), entry.Requested);
    row.Outcome = PrintHistoryViewModel::OutcomeText(entry.Outcome);
    const bool fine = entry.Outcome == PrintOutcome::Completed || entry.Outcome == PrintOutcome::Sent;
    row.IsProblem = !fine || !entry.Notes.isEmpty();
    return row;
}

PrintHistoryViewModel::PrintHistoryViewModel(DialogsSource dialogs, Loader load, QObject* parent)
    : ObservableObject(parent),
      dialogs_(std::move(dialogs)),
      load_(load ? std::move(load) : Loader([] { return PrintHistory::Load(); }))
{
    // The notice may come from any thread: the reload runs on this object's.
    connect(PrintHistory::Notifier(), &Printing::PrintHistoryNotifier::Changed, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { Reload(); }, Qt::QueuedConnection);
    });
    Apply();
}

void PrintHistoryViewModel::SetSearch(const QString& search)
{
    if (search == search_) return;
    search_ = search;
    Apply();
    Notify(&PrintHistoryViewModel::SearchChanged);
}

void PrintHistoryViewModel::Reload()
{
    loaded_ = load_();
    Apply();
}

std::vector<PrintHistoryEntry> PrintHistoryViewModel::Filtered() const
{
    const QString needle = search_.trimmed();
    if (needle.isEmpty()) return loaded_;
    std::vector<PrintHistoryEntry> found;
    for (const auto& entry : loaded_) {
        for (const QString* field : {&entry.Label, &entry.Printer, &entry.User, &entry.Data, &entry.Notes}) {
            if (field->contains(needle, Qt::CaseInsensitive)) {
                found.push_back(entry);
                break;
            }
        }
    }
    return found;
}

void PrintHistoryViewModel::Apply()
{
    rows_.clear();
    qint64 labels = 0;
    for (const auto& entry : Filtered()) {
        rows_.push_back(PrintHistoryRow::Of(entry));
        labels += SentLabels(entry).value_or(entry.Requested);
    }
    SetProperty(summary_,
                Texts::Current().Format(QStringLiteral("HistorySummary"), static_cast<qint64>(rows_.size()), labels),
                &PrintHistoryViewModel::SummaryChanged);
    Notify(&PrintHistoryViewModel::IsEmptyChanged);
    emit RowsChanged();
    if (exportCommand_) exportCommand_->NotifyCanExecuteChanged();
    if (clearCommand_) clearCommand_->NotifyCanExecuteChanged();
}

QString PrintHistoryViewModel::OutcomeText(PrintOutcome outcome)
{
    return Texts::Current()[QStringLiteral("HistoryOutcome") + Core::EnumName(outcome)];
}

QString PrintHistoryViewModel::ExportName(const QDate& day)
{
    return QStringLiteral("historial-impresion-") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

Command* PrintHistoryViewModel::ReloadCommand()
{
    return LazyCommand(reloadCommand_, this, [this] { Reload(); });
}

AsyncCommand* PrintHistoryViewModel::ExportCommand()
{
    return LazyCommand(
        exportCommand_, this, [this] { return ExportAsync(); }, [this](const QVariant&) { return HasRows(); });
}

AsyncCommand* PrintHistoryViewModel::ClearCommand()
{
    return LazyCommand(
        clearCommand_, this, [this] { return ClearAsync(); }, [this](const QVariant&) { return HasRows(); });
}

QCoro::Task<> PrintHistoryViewModel::ExportAsync()
{
    const QString name = ExportName(QDate::currentDate());
    Services::StorageFile file =
        co_await Services::FilePickers::SavePrintFileAsync(dialogs_().Storage(), name, QStringLiteral(".csv"));
    if (!file) co_return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QStringList titles = Texts::Current()[QStringLiteral("HistoryCsvHeaders")].split(QLatin1Char('|'));
    PrintHistory::ExportCsv(buffer, Filtered(), &PrintHistoryViewModel::OutcomeText, titles);
    // Written at once, so a failure leaves the file as it was.
    file->WriteAll(bytes);
}

QCoro::Task<> PrintHistoryViewModel::ClearAsync()
{
    // Deleting the history needs the user's yes; without a host the quiet stand-in answers no.
    const Texts& texts = Texts::Current();
    const bool agreed = co_await dialogs_().ConfirmAsync(
        texts[QStringLiteral("HistoryTitle")], texts[QStringLiteral("HistoryClearConfirm")],
        texts[QStringLiteral("HistoryClear")], texts[QStringLiteral("Cancel")]);
    if (!agreed) co_return;
    PrintHistory::Clear();
}

}  // namespace TarelBarcode::UI::ViewModels
