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

#include "core/model/TlabSerializer.h"

#include <QEventLoop>
#include <QFuture>
#include <QPromise>
#include <QTimer>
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
    connect(&label_, &DocumentController::DocumentChanged, this, [this] {
        liveJobOfThisLabel_ = false;
        // Its jobs keep their label: they write their counters to its file from now on.
        for (const auto& weak : jobLabels_)
            if (const auto label = weak.lock()) label->Open = false;
        std::erase_if(jobLabels_, [](const auto& weak) { return weak.expired(); });
    });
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

std::shared_ptr<PrintingViewModel::JobLabel> PrintingViewModel::LabelOfJob() const
{
    auto label = std::make_shared<JobLabel>();
    const Core::LabelDocument& open = label_.Document();
    for (const auto& variable : open.Variables)
        if (const auto* counter = dynamic_cast<const Core::CounterVariable*>(variable.get());
            counter && counter->RememberLastValue)
            label->Counters.Variables.push_back(variable);
    label->Counters.DataSource = open.DataSource;
    if (links_.LabelFile) label->File = links_.LabelFile();
    return label;
}

void PrintingViewModel::LabelSaved()
{
    if (!links_.LabelFile) return;
    for (const auto& weak : jobLabels_)
        if (const auto label = weak.lock(); label && label->Open) label->File = links_.LabelFile();
}

void PrintingViewModel::RememberCounters(JobLabel& label, const Core::PrintJob& job)
{
    std::vector<std::pair<QString, int64_t>> next;
    for (const auto& variable : label.Counters.Variables)
        if (const auto* counter = dynamic_cast<const Core::CounterVariable*>(variable.get()))
            next.emplace_back(counter->Name, Core::RecordCompiler::NextStart(*counter, label.Counters, job));
    if (next.empty()) return;
    if (!label.Open) {
        WriteCounters(label, next);
        return;
    }
    for (const auto& variable : label_.Document().Variables)
        if (auto* counter = dynamic_cast<Core::CounterVariable*>(variable.get()); counter && counter->RememberLastValue)
            for (const auto& [name, start] : next)
                if (name == counter->Name) counter->InitialValue = start;
    label_.Commit(std::nullopt, true);
}

void PrintingViewModel::WriteCounters(const JobLabel& label, const std::vector<std::pair<QString, int64_t>>& next)
{
    // A label never saved has nowhere to keep them.
    if (!label.File) return;
    QString failure;
    try {
        Core::LabelDocument stored = Core::TlabSerializer::Deserialize(label.File->ReadAll());
        for (const auto& variable : stored.Variables)
            if (auto* counter = dynamic_cast<Core::CounterVariable*>(variable.get());
                counter && counter->RememberLastValue)
                for (const auto& [name, start] : next)
                    if (name == counter->Name) counter->InitialValue = start;
        label.File->WriteAll(Core::TlabSerializer::Serialize(stored));
        return;
    } catch (const Services::StorageError& e) {
        failure = e.Message();
    } catch (const Core::TlabFormatException& e) {
        failure = e.Detail().value_or(QString::fromUtf8(e.what()));
    }
    if (!dialogs_.HostAttached()) return;
    const Texts& texts = Texts::Current();
    Detach(dialogs_().ShowMessageAsync(texts["CmdPrint"],
                                       texts.Format("PrintCountersNotWritten", label.File->Name(), failure)));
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
    // The panel shows the counters' next starts, which a job of this label on its way is using.
    const std::shared_ptr<JobLabel> label = LabelOfJob();
    if (!label->Counters.Variables.empty())
        for (const auto& weak : jobLabels_)
            if (const auto running = weak.lock(); running && running->Open && running->Job && running->Job->IsBusy()) {
                codePanel_.SetSendStatus(Texts::Current().Format("SendWhileCounting", running->Job->Printer().Name),
                                         true);
                co_return;
            }
    jobLabels_.push_back(label);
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
    // Its one label used the counters' numbers, as a job's labels do.
    RememberCounters(*label, Core::PrintJob());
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

QCoro::Task<> PrintingViewModel::StoreAsync()
{
    if (!dialogs_.HostAttached()) co_return;
    FinishPrint();
    // Not a change of the label yet: the page compiles the stored form, and leaving it decides.
    const bool stored = label_.Document().Storage.Enabled;
    label_.Document().Storage.Enabled = true;
    co_await PrintAsync();
    if (!printPage_) {
        label_.Document().Storage.Enabled = stored;
        co_return;
    }
    storeTried_ = !stored;
}

void PrintingViewModel::HookPrintPage(PrintViewModel& page)
{
    // A job sent remembers through the label it was started on; a file is saved at once.
    connect(&page, &PrintViewModel::FilePrinted, this, [this](const Core::PrintJob& job) { RememberCounters(job); });
    PrintSendViewModel& send = page.Send();
    connect(&send, &PrintSendViewModel::JobStarted, this, [this](SentJob* job) { AdoptJob(job); });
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

void PrintingViewModel::AdoptJob(SentJob* job)
{
    // A job before it that still runs goes on unseen and goes once it has ended.
    if (liveJob_ && liveJob_ != job && liveJob_->HasEnded()) ForgetJob(liveJob_);
    job->setParent(this);
    liveJob_ = job;
    liveJobOfThisLabel_ = true;
    // The printer the job goes to is the window's from now on, and the one the next run starts
    // with; the label takes it when the page is left, as a change of the job would stop the job.
    if (const Printing::PrinterProfile* used = printerStore_.Find(job->Printer().Name)) {
        printerStore_.Remember(used);
        UseActivePrinter(*used);
    }
    // The job's labels count on the counters of the label it was started on, wherever that is now.
    const std::shared_ptr<JobLabel> label = LabelOfJob();
    label->Job = job;
    jobLabels_.push_back(label);
    connect(job, &SentJob::Printed, this,
            [this, label](const Core::PrintJob& printed) { RememberCounters(*label, printed); });
    const auto seen = [this, job] {
        if (!job->HasEnded()) return;
        if (job != liveJob_ || !job->Progress().IsOpen()) ForgetJob(job);
    };
    connect(job, &SentJob::StageChanged, this, [this, job, seen] {
        seen();
        if (job == liveJob_) Notify(&PrintingViewModel::ShownPrinterChanged);
        Notify(&PrintingViewModel::PrintingChanged);
    });
    connect(&job->Progress(), &PrintProgressViewModel::IsOpenChanged, this, seen);
    NotifyLiveJob();
    Notify(&PrintingViewModel::PrintingChanged);
}

std::vector<SentJob*> PrintingViewModel::BusyJobs() const
{
    std::vector<SentJob*> busy;
    for (SentJob* job : findChildren<SentJob*>(Qt::FindDirectChildrenOnly))
        if (job->IsBusy()) busy.push_back(job);
    return busy;
}

bool PrintingViewModel::IsPrinting() const
{
    return !BusyJobs().empty();
}

std::optional<QString> PrintingViewModel::PrintingOn() const
{
    const std::vector<SentJob*> busy = BusyJobs();
    if (busy.empty()) return std::nullopt;
    return busy.front()->Printer().Name;
}

void PrintingViewModel::StopJobs()
{
    for (SentJob* job : BusyJobs()) Detach(job->Progress().CancelAsync());
}

QCoro::Task<> PrintingViewModel::JobsStoppedAsync()
{
    if (!IsPrinting()) co_return;
    // Kept by the watch until the last job stopped; awaited through its future, which resumes
    // from the event loop, never from inside a job's own change.
    auto stopped = std::make_shared<QPromise<void>>();
    QFuture<void> done = stopped->future();
    stopped->start();
    auto* watch = new QObject(this);
    connect(this, &PrintingViewModel::PrintingChanged, watch, [this, stopped, watch] {
        if (IsPrinting() || stopped->future().isFinished()) return;
        stopped->finish();
        watch->deleteLater();
    });
    co_await done;
}

void PrintingViewModel::EndJobs(std::chrono::milliseconds within)
{
    for (const auto& weak : jobLabels_)
        if (const auto label = weak.lock()) label->Open = false;
    if (!IsPrinting()) return;
    StopJobs();
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &PrintingViewModel::PrintingChanged, &loop, [this, &loop] {
        if (!IsPrinting()) loop.quit();
    });
    limit.start(within);
    // The run's own loop has ended: this one only lets the jobs reach their end.
    if (IsPrinting()) loop.exec();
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
    if (std::exchange(storeTried_, false) && !page->Send().HasStored()) label_.Document().Storage.Enabled = false;
    // Roll settings, speed and darkness were recorded as they were written; the design follows them now.
    label_.Commit(std::nullopt, true);
    if (page->Send().HasPrinted() && page->Settings().Printer())
        if (const Printing::PrinterProfile* used = printerStore_.Find(page->Settings().Printer()->Name)) {
            SetActivePrinter(used);
            AdoptPrinter(*used);
        }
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
