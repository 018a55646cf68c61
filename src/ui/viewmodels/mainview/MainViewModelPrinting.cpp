/*
 * Prints the label in two ways: SendToPrinterAsync sends the code panel's bytes straight to the
 * active printer, and PrintAsync opens the print page. Opening a page first ends the earlier one
 * through FinishPrint, then builds the new page, connects it and fills it. Jobs printed from the
 * page come back through RememberCounters, which moves the label's counters on. A page that is
 * closed while still sending lives on until its print command ends, with that one connection kept.
 */
#include "ui/viewmodels/mainview/MainViewModel.h"

#include "app/localization/Texts.h"
#include "app/services/FilePickers.h"
#include "app/services/PrintErrors.h"
#include "core/editing/LabelEditing.h"
#include "core/languages/RecordCompiler.h"
#include "printing/PrinterTransports.h"

#include <qcoro/qcorofuture.h>

namespace TarelBarcode::UI::ViewModels {

using Localization::Texts;

// Counters without RememberLastValue keep their start value. The collected pointers stay valid
// because no variable is added or removed between the two loops.
void MainViewModel::RememberCounters(const Core::PrintJob& job)
{
    // Every start is taken from the label as it was printed, then written.
    std::vector<std::pair<Core::CounterVariable*, int64_t>> next;
    for (const auto& variable : document_.Variables)
        if (auto* counter = dynamic_cast<Core::CounterVariable*>(variable.get()); counter && counter->RememberLastValue)
            next.emplace_back(counter, Core::RecordCompiler::NextStart(*counter, document_, job));
    for (const auto& [counter, start] : next) counter->InitialValue = start;
    Commit(std::nullopt, true);
}

QCoro::Task<Services::StorageFile> MainViewModel::PickPrintFileAsync(QString suggestedName, QString extension)
{
    if (!dialogs_) co_return Services::StorageFile();
    Services::StorageFile file = co_await Services::FilePickers::SavePrintFileAsync(
        dialogs_->Storage(), std::move(suggestedName), std::move(extension));
    co_return file;
}

// The language is not checked here but on sending, where a mismatch can be explained in the status
// line.
bool MainViewModel::CanSendToPrinter() const
{
    return activePrinter_.has_value() && !codePanel_->Bytes().isEmpty();
}

// Results are reported in the panel's status line, not by a dialog; the second argument of
// SetSendStatus is true for failures.
QCoro::Task<> MainViewModel::SendToPrinterAsync()
{
    if (!activePrinter_) co_return;
    // A copy, because the active printer may change while the send is awaited; the final status
    // must still name the printer that got the bytes.
    const Printing::PrinterProfile printer = *activePrinter_;
    const Core::IPrinterLanguage* language = codePanel_->SelectedLanguage();
    // Code in another language than the printer's is not sent. Ids are compared without regard to
    // case, and having no language selected counts as a mismatch too.
    if (!language || language->Id().compare(printer.LanguageId, Qt::CaseInsensitive) != 0) {
        const QString shown = language ? language->DisplayName() : QString();
        codePanel_->SetSendStatus(Texts::Current().Format("SendLanguageMismatch", shown, printer.Name), true);
        co_return;
    }
    codePanel_->SetSendStatus(Texts::Current()["PrinterSending"], false);
    // What the panel showed when the user asked is what is sent.
    const QByteArray bytes = codePanel_->Bytes();
    QString failure;
    bool sent = false;
    try {
        // Inside the try: a connection this system can't make (Bluetooth) is a failed send too.
        std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(printer);
        co_await transport->SendAsync(bytes);
        sent = true;
    } catch (const Printing::PrintException& e) {
        failure = PrintErrors::Describe(e);
    }
    if (!sent) {
        // The pair goes first, so "a\r\nb" becomes "a b" with one space and not two. The status
        // then stays on a single line.
        failure.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        failure.replace(u'\n', u' ');
        failure.replace(u'\r', u' ');
        codePanel_->SetSendStatus(failure, true);
        co_return;
    }
    codePanel_->SetSendStatus(Texts::Current().Format("SendDone", static_cast<qlonglong>(bytes.size()), printer.Name),
                              false);
}

AsyncCommand* MainViewModel::SendToPrinterCommand()
{
    return Make(
        sendToPrinterCommand_, [this](QVariant) { return SendToPrinterAsync(); },
        [this](const QVariant&) { return CanSendToPrinter(); });
}

// ---- The print page

QCoro::Task<> MainViewModel::PrintAsync()
{
    if (!dialogs_) co_return;
    // Ends an earlier page before the new one is built, so the new page starts from a document
    // that already holds what the old one changed.
    FinishPrint();
    SetRibbonIndex(0);
    SetBackstagePage(2);
    // Made on first use and kept for later pages. The page gets a plain pointer to it, so it has
    // to outlive the page.
    if (!storedFormats_) storedFormats_ = std::make_unique<Services::StoredFormats>(settings_, parts_.SettingsPath);
    PrintPageServices pageParts;
    pageParts.Compile = parts_.Compile;
    pageParts.Now = parts_.Now;
    pageParts.UserName = parts_.UserName;
    const std::vector<Printing::PrinterProfile> profiles = printerStore_.Printers().Items();
    const Printing::PrinterProfile* active = activePrinter_ ? &*activePrinter_ : nullptr;
    printPage_ = std::make_unique<PrintViewModel>(document_, profiles, active, storedFormats_.get(), &Data(),
                                                  std::move(pageParts));
    HookPrintPage(*printPage_);
    Notify("PrintPage");
    // Comes after hooking and announcing the page, so whatever it signals while filling itself
    // already has its listeners.
    printPage_->Rebuild();
    co_return;
}

// Connects the page's signals and gives it two callbacks whose tasks it can await. FinishPrint
// cuts these connections one by one except JobPrinted, so a signal added here needs a decision
// there as well.
void MainViewModel::HookPrintPage(PrintViewModel& page)
{
    connect(&page, &PrintViewModel::JobPrinted, this, [this](const Core::PrintJob& job) { RememberCounters(job); });
    connect(&page, &PrintViewModel::ManagePrintersRequested, this, [this] { Detach(ManagePrintersFromPageAsync()); });
    connect(&page, &PrintViewModel::CloseRequested, this, [this] { CloseBackstage(); });
    connect(&page, &PrintViewModel::ObjectRequested, this, [this](const QString& name) { ShowObjectsNamed(name); });
    page.SetPickSaveFile(
        [this](QString name, QString extension) { return PickPrintFileAsync(std::move(name), std::move(extension)); });
    page.SetReserveGlobals([this](Core::PrintJob job) { return ReserveGlobalsAsync(std::move(job)); });
}

QCoro::Task<> MainViewModel::ManagePrintersFromPageAsync()
{
    if (!dialogs_) co_return;
    // The page keeps the printer it shows: the label's printer changes only by a pick on the page.
    const std::optional<QString> shown =
        printPage_ && printPage_->Printer() ? std::optional<QString>(printPage_->Printer()->Name) : std::nullopt;
    co_await dialogs_->ManagePrintersAsync();
    ReloadActivePrinter();
    // Checked again, because the page may have been closed while the dialog was open.
    if (!printPage_) co_return;
    const std::vector<Printing::PrinterProfile> profiles = printerStore_.Printers().Items();
    // The printer is found again by name, since editing may have replaced or removed its profile.
    // If it is gone, the active printer takes its place, and without one the page gets null.
    const Printing::PrinterProfile* keep = shown ? printerStore_.Find(*shown) : nullptr;
    if (!keep && activePrinter_) keep = &*activePrinter_;
    printPage_->ReloadPrinters(profiles, keep);
}

// Names may repeat, so each object with this exact name is selected, those inside groups too. With
// no match, an empty selection is requested.
void MainViewModel::ShowObjectsNamed(const QString& name)
{
    Core::ObjectRefs named;
    for (Core::LabelObject* object : Core::LabelEditing::Flatten(document_.Objects))
        if (object->Name == name) named.push_back(object);
    CloseBackstage();
    emit SelectRequested(named);
}

// Takes the page down in a fixed order: detach it from the view model, let it leave, cut its
// connections, commit its changes, then delete it now or when its send is done. Without a page it
// does nothing.
void MainViewModel::FinishPrint()
{
    if (!printPage_) return;
    // Moved out before the signal, so listeners already read an empty page and a nested call
    // returns at once.
    std::unique_ptr<PrintViewModel> page = std::move(printPage_);
    Notify("PrintPage");
    page->Leave();
    // A page on its way out must not steer the window any more. JobPrinted is left connected on
    // purpose for a job still running.
    disconnect(page.get(), &PrintViewModel::ManagePrintersRequested, this, nullptr);
    disconnect(page.get(), &PrintViewModel::CloseRequested, this, nullptr);
    disconnect(page.get(), &PrintViewModel::ObjectRequested, this, nullptr);
    // Roll settings, speed and darkness the page wrote: one step.
    Commit(std::nullopt, true);
    // The printer that was really printed on becomes the label's printer; merely looking at
    // another one on the page does not count.
    if (page->HasPrinted() && page->Printer())
        if (const Printing::PrinterProfile* used = printerStore_.Find(page->Printer()->Name)) SetActivePrinter(used);
    // A send still under way finishes first, so its counters are still remembered.
    PrintViewModel* leaving = page.release();
    // No smart pointer owns the page from here on. As a child it is deleted with the view model at
    // the latest.
    leaving->setParent(this);
    AsyncCommand* print = leaving->PrintCommand();
    if (!print->IsRunning()) {
        // Deleted later and not at once, because one of the page's own signals may still be on the
        // call stack.
        leaving->deleteLater();
        return;
    }
    connect(print, &AsyncCommand::IsRunningChanged, leaving, [leaving, print] {
        if (!print->IsRunning()) leaving->deleteLater();
    });
}

}  // namespace TarelBarcode::UI::ViewModels
