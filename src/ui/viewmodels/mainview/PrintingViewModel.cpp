#include "ui/viewmodels/mainview/PrintingViewModel.h"

#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "ui/services/StoredFormats.h"
#include "ui/viewmodels/common/Command.h"
#include "ui/viewmodels/common/IDialogs.h"
#include "ui/viewmodels/mainview/DocumentController.h"
#include "ui/viewmodels/mainview/Panels.h"
#include "ui/viewmodels/print/PrintViewModel.h"
#include "ui/viewmodels/print/SentJob.h"

#include "core/editing/LabelEditing.h"
#include "core/languages/RecordCompiler.h"
#include "printing/PrinterTransports.h"
#include "ui/localization/Texts.h"
#include "ui/services/FilePickers.h"
#include "ui/services/PrintErrors.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace TarelBarcode::UI::ViewModels {

namespace {

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

using Localization::Texts;

PrintingViewModel::PrintingViewModel(DocumentController& label, ICodePanel& codePanel, DialogsSource dialogs,
                                     Services::AppSettings& settings, PrintingLinks links, QObject* parent)
    : ObservableObject(parent),
      label_(label),
      codePanel_(codePanel),
      dialogs_(std::move(dialogs)),
      settings_(settings),
      links_(std::move(links)),
      printerStore_(settings_, links_.SettingsPath)
{
    if (const auto* last = printerStore_.Last()) activePrinter_ = *last;
    // A page left with a job under way belongs to the label it was opened on.
    connect(&label_, &DocumentController::DocumentChanged, this, [this] { liveJobOfThisLabel_ = false; });
    connect(&label_, &DocumentController::StateChanged, this, &PrintingViewModel::NotifySend);
}

PrintingViewModel::~PrintingViewModel() = default;

// ---- Active printer

Core::PrinterTarget PrintingViewModel::TargetOf(const Printing::PrinterProfile& profile)
{
    Core::PrinterTarget target;
    target.ProfileName = profile.Name;
    target.Dpi = profile.Dpi;
    target.LanguageId = profile.LanguageId;
    return target;
}

void PrintingViewModel::NotifyActivePrinter()
{
    Notify(&PrintingViewModel::ActivePrinterChanged);
    Notify(&PrintingViewModel::ShownPrinterChanged);
    if (sendToPrinterCommand_) sendToPrinterCommand_->NotifyCanExecuteChanged();
    for (const auto& observer : activePrinterObservers_) observer();
}

void PrintingViewModel::SetActivePrinter(const Printing::PrinterProfile* profile)
{
    if (!profile
        || (activePrinter_ && activePrinter_->Name == profile->Name && activePrinter_->LanguageId == profile->LanguageId
            && activePrinter_->Dpi == profile->Dpi))
        return;
    activePrinter_ = *profile;
    printerStore_.Remember(profile);
    AdoptPrinter(*activePrinter_);
    NotifyActivePrinter();
}

void PrintingViewModel::UseActivePrinter(const Printing::PrinterProfile& profile)
{
    activePrinter_ = profile;
    NotifyActivePrinter();
}

void PrintingViewModel::SelectLanguageOf(const QString& languageId)
{
    if (const auto* language = Core::PrinterLanguages::Find(languageId)) codePanel_.SetSelectedLanguage(language);
}

void PrintingViewModel::AdoptPrinter(const Printing::PrinterProfile& profile)
{
    const Core::PrinterTarget wanted = TargetOf(profile);
    if (label_.Document().Printer.ProfileName != wanted.ProfileName || label_.Document().Printer.Dpi != wanted.Dpi
        || label_.Document().Printer.LanguageId != wanted.LanguageId) {
        // A label nobody touched yet is set up for the printer, not edited: nothing to undo or save.
        const bool untouched = !label_.IsDirty() && !label_.CanUndo() && label_.Document().Objects.empty();
        label_.Document().Printer.ProfileName = wanted.ProfileName;
        label_.Document().Printer.Dpi = wanted.Dpi;
        label_.Document().Printer.LanguageId = wanted.LanguageId;
        if (untouched) {
            label_.AcceptAsBaseline();
            label_.AfterChange(true);
        } else {
            label_.Commit(std::nullopt, true);
        }
    }
    SelectLanguageOf(profile.LanguageId);
}

void PrintingViewModel::ReloadActivePrinter()
{
    const Printing::PrinterProfile* found = activePrinter_ ? printerStore_.Find(activePrinter_->Name) : nullptr;
    if (!found) found = printerStore_.Last();
    if (found)
        activePrinter_ = *found;
    else
        activePrinter_.reset();
    NotifyActivePrinter();
}

QCoro::Task<> PrintingViewModel::ManagePrintersAsync()
{
    // Without a host no printers screen closed, so the label keeps its printer.
    if (!dialogs_.HostAttached()) co_return;
    co_await dialogs_().ManagePrintersAsync();
    ReloadActivePrinter();
    if (activePrinter_) {
        const Printing::PrinterProfile profile = *activePrinter_;
        AdoptPrinter(profile);
    }
}

void PrintingViewModel::RememberCounters(const Core::PrintJob& job)
{
    // Every start is taken from the label as it was printed, then written.
    std::vector<std::pair<Core::CounterVariable*, int64_t>> next;
    for (const auto& variable : label_.Document().Variables)
        if (auto* counter = dynamic_cast<Core::CounterVariable*>(variable.get()); counter && counter->RememberLastValue)
            next.emplace_back(counter, Core::RecordCompiler::NextStart(*counter, label_.Document(), job));
    for (const auto& [counter, start] : next) counter->InitialValue = start;
    label_.Commit(std::nullopt, true);
}

QCoro::Task<Services::StorageFile> PrintingViewModel::PickPrintFileAsync(QString suggestedName, QString extension)
{
    Services::StorageFile file = co_await Services::FilePickers::SavePrintFileAsync(
        dialogs_().Storage(), std::move(suggestedName), std::move(extension));
    co_return file;
}

void PrintingViewModel::NotifySend()
{
    if (sendToPrinterCommand_) sendToPrinterCommand_->NotifyCanExecuteChanged();
}

bool PrintingViewModel::CanSendToPrinter() const
{
    return activePrinter_.has_value() && !codePanel_.Bytes().isEmpty();
}

QCoro::Task<> PrintingViewModel::SendToPrinterAsync()
{
    if (!activePrinter_) co_return;
    const Printing::PrinterProfile printer = *activePrinter_;
    const Core::IPrinterLanguage* language = codePanel_.SelectedLanguage();
    if (!language || language->Id().compare(printer.LanguageId, Qt::CaseInsensitive) != 0) {
        const QString shown = language ? language->DisplayName() : QString();
        codePanel_.SetSendStatus(Texts::Current().Format("SendLanguageMismatch", shown, printer.Name), true);
        co_return;
    }
    codePanel_.SetSendStatus(Texts::Current()["PrinterSending"], false);
    // What the panel showed when the user asked is what is sent.
    const QByteArray bytes = codePanel_.Bytes();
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
        failure.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        failure.replace(u'\n', u' ');
        failure.replace(u'\r', u' ');
        codePanel_.SetSendStatus(failure, true);
        co_return;
    }
    codePanel_.SetSendStatus(Texts::Current().Format("SendDone", static_cast<qlonglong>(bytes.size()), printer.Name),
                             false);
}

AsyncCommand* PrintingViewModel::ManagePrintersCommand()
{
    return LazyCommand(managePrintersCommand_, this, [this] { return ManagePrintersAsync(); });
}

AsyncCommand* PrintingViewModel::PrintCommand()
{
    return LazyCommand(printCommand_, this, Keys{{QKeySequence(QStringLiteral("Ctrl+P"))}},
                       [this] { return PrintAsync(); });
}

AsyncCommand* PrintingViewModel::SendToPrinterCommand()
{
    return LazyCommand(
        sendToPrinterCommand_, this, [this] { return SendToPrinterAsync(); },
        [this](const QVariant&) { return CanSendToPrinter(); });
}

// ---- The print page

QCoro::Task<> PrintingViewModel::PrintAsync()
{
    // The page's files and questions go through the host: without one no page opens.
    if (!dialogs_.HostAttached()) co_return;
    FinishPrint();
    links_.Backstage.ShowPrintPage();
    if (!storedFormats_) storedFormats_ = std::make_unique<Services::StoredFormats>(settings_, links_.SettingsPath);
    PrintPageServices pageParts;
    pageParts.Compile = links_.Compile;
    pageParts.Now = links_.Now;
    pageParts.UserName = links_.UserName;
    const std::vector<Printing::PrinterProfile> profiles = printerStore_.Printers().Items();
    const Printing::PrinterProfile* active = activePrinter_ ? &*activePrinter_ : nullptr;
    printPage_ = std::make_unique<PrintViewModel>(label_.Document(), profiles, active, storedFormats_.get(),
                                                  &links_.Data(), std::move(pageParts));
    HookPrintPage(*printPage_);
    // A job of this label that still runs shows on the new page, with its panel and its cancel.
    if (liveJob_ && liveJobOfThisLabel_ && !liveJob_->HasEnded()) printPage_->Send().ShowJob(liveJob_);
    Notify(&PrintingViewModel::PrintPageChanged);
    NotifyLiveJob();
    printPage_->Rebuild();
    co_return;
}

void PrintingViewModel::HookPrintPage(PrintViewModel& page)
{
    connect(&page, &PrintViewModel::JobPrinted, this, [this](const Core::PrintJob& job) { RememberCounters(job); });
    PrintSendViewModel& send = page.Send();
    connect(&send, &PrintSendViewModel::JobStarted, this, [this, &send](SentJob* job) { AdoptJob(job, send); });
    HookPageRequests(page);
    page.SetPickSaveFile(
        [this](QString name, QString extension) { return PickPrintFileAsync(std::move(name), std::move(extension)); });
    page.SetReserveGlobals([this](Core::PrintJob job) { return links_.ReserveGlobals(std::move(job)); });
}

// What a shown page asks of the host; cut when the page is left.
void PrintingViewModel::HookPageRequests(PrintViewModel& page)
{
    // Each visit's changes merge into one step, marked changed at once so that quitting asks first.
    const QString step = QStringLiteral("PrintPage%1").arg(++pageVisits_);
    connect(&page, &PrintViewModel::DocumentEdited, this, [this, step] { label_.Commit(step, false); });
    connect(&page, &PrintViewModel::ManagePrintersRequested, this, [this] { Detach(ManagePrintersFromPageAsync()); });
    connect(&page, &PrintViewModel::CloseRequested, this, [this] { links_.Backstage.CloseBackstage(); });
    connect(&page, &PrintViewModel::ObjectRequested, this, [this](const QString& name) { ShowObjectsNamed(name); });
}

SentJob* PrintingViewModel::LiveJob() const
{
    if (!liveJob_) return nullptr;
    if (printPage_ && printPage_->Send().Job() == liveJob_) return nullptr;
    return liveJob_;
}

void PrintingViewModel::NotifyLiveJob()
{
    Notify(&PrintingViewModel::LiveJobChanged);
    Notify(&PrintingViewModel::ShownPrinterChanged);
}

void PrintingViewModel::AdoptJob(SentJob* job, PrintSendViewModel& origin)
{
    // A job before it that still runs goes on unseen and goes once it has ended.
    if (liveJob_ && liveJob_ != job && liveJob_->HasEnded()) ForgetJob(liveJob_);
    job->setParent(this);
    liveJob_ = job;
    liveJobOfThisLabel_ = true;
    // The page passes its job's labels on while it is there; once it was let go, the job does.
    QPointer<PrintSendViewModel> page(&origin);
    connect(job, &SentJob::Printed, this, [this, page, job](const Core::PrintJob& printed) {
        if (!page && job == liveJob_ && liveJobOfThisLabel_) RememberCounters(printed);
    });
    const auto seen = [this, job] {
        if (!job->HasEnded()) return;
        if (job != liveJob_ || !job->Progress().IsOpen()) ForgetJob(job);
    };
    connect(job, &SentJob::StageChanged, this, [this, job, seen] {
        seen();
        if (job == liveJob_) Notify(&PrintingViewModel::ShownPrinterChanged);
    });
    connect(&job->Progress(), &PrintProgressViewModel::IsOpenChanged, this, seen);
    NotifyLiveJob();
}

void PrintingViewModel::ForgetJob(SentJob* job)
{
    if (!job) return;
    disconnect(job, nullptr, this, nullptr);
    disconnect(&job->Progress(), nullptr, this, nullptr);
    const bool live = job == liveJob_;
    if (live) liveJob_ = nullptr;
    // Its views let it go first.
    if (live) NotifyLiveJob();
    job->deleteLater();
}

std::optional<QString> PrintingViewModel::ShownPrinterName() const
{
    if (const SentJob* job = LiveJob(); job && !job->HasEnded()) return job->Printer().Name;
    if (activePrinter_) return activePrinter_->Name;
    return std::nullopt;
}

QCoro::Task<> PrintingViewModel::ManagePrintersFromPageAsync()
{
    if (!dialogs_.HostAttached()) co_return;
    // The page keeps the printer it shows: the label's printer changes only by a pick on the page.
    const std::optional<QString> shown = printPage_ && printPage_->Settings().Printer()
        ? std::optional<QString>(printPage_->Settings().Printer()->Name)
        : std::nullopt;
    co_await dialogs_().ManagePrintersAsync();
    ReloadActivePrinter();
    if (!printPage_) co_return;
    const std::vector<Printing::PrinterProfile> profiles = printerStore_.Printers().Items();
    const Printing::PrinterProfile* keep = shown ? printerStore_.Find(*shown) : nullptr;
    if (!keep && activePrinter_) keep = &*activePrinter_;
    printPage_->Settings().ReloadPrinters(profiles, keep);
}

void PrintingViewModel::ShowObjectsNamed(const QString& name)
{
    Core::ObjectRefs named;
    for (Core::LabelObject* object : Core::LabelEditing::Flatten(label_.Document().Objects))
        if (object->Name == name) named.push_back(object);
    links_.Backstage.CloseBackstage();
    label_.RequestSelection(named);
}

void PrintingViewModel::FinishPrint()
{
    if (!printPage_) return;
    std::unique_ptr<PrintViewModel> page = std::move(printPage_);
    Notify(&PrintingViewModel::PrintPageChanged);
    page->Leave();
    disconnect(page.get(), &PrintViewModel::DocumentEdited, this, nullptr);
    disconnect(page.get(), &PrintViewModel::ManagePrintersRequested, this, nullptr);
    disconnect(page.get(), &PrintViewModel::CloseRequested, this, nullptr);
    disconnect(page.get(), &PrintViewModel::ObjectRequested, this, nullptr);
    // Roll settings, speed and darkness were recorded as they were written; the design follows them now.
    label_.Commit(std::nullopt, true);
    if (page->Send().HasPrinted() && page->Settings().Printer())
        if (const Printing::PrinterProfile* used = printerStore_.Find(page->Settings().Printer()->Name))
            SetActivePrinter(used);
    PrintViewModel* leaving = page.release();
    leaving->setParent(this);
    // A large job's records and previews are freed in many small blocks the allocator keeps;
    // once the page and its rows are gone, hand them back to the system.
    connect(leaving, &QObject::destroyed, [] { (void)QtConcurrent::run(ReturnFreedMemory); });
    SentJob* job = leaving->Send().Job();
    // A job whose end was seen on the page goes with it; one still running stays in sight.
    if (job && job == liveJob_ && job->HasEnded()) ForgetJob(job);
    leaving->deleteLater();
    NotifyLiveJob();
}

}  // namespace TarelBarcode::UI::ViewModels
