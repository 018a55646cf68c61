#include "ui/viewmodels/print/PrintJobWork.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterTalk.h"
#include "core/model/Cancellation.h"
#include "data/DataService.h"
#include "printing/PrintException.h"
#include "printing/PrinterThreadPool.h"
#include "printing/PrinterTransports.h"
#include "ui/localization/Texts.h"
#include "ui/services/PrintErrors.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <thread>

namespace TarelBarcode::UI::ViewModels::PrintWork {

QCoro::Task<std::optional<QString>> SendAsync(PrinterProfile printer, QByteArray bytes)
{
    try {
        std::unique_ptr<Printing::IPrinterTransport> transport = Printing::PrinterTransports::Create(printer);
        co_await transport->SendAsync(bytes);
    } catch (...) {
        co_return DescribeFailure(std::current_exception()).first;
    }
    co_return std::nullopt;
}

std::shared_ptr<JobPlan> PlanOf(const Core::IPrinterLanguage* language, const Core::LabelDocument& document,
                                const Core::PrintJob& job, bool storeFirst, const Data::DataTableResult& table,
                                std::vector<int32_t> indexes, int32_t quantity, const Core::CompileOptions& options)
{
    auto plan = std::make_shared<JobPlan>();
    plan->Language = language;
    plan->Document = document;
    Core::PrintJobChange change;
    change.Records = std::vector<Core::PrintRecord>{};
    change.IncludeStoredFormat = storeFirst;
    plan->Job = job.With(std::move(change));
    plan->Binding = document.DataSource.value_or(Core::DataSourceBinding{});
    plan->Table = table;
    plan->Indexes = std::move(indexes);
    plan->Quantity = quantity;
    plan->Copies = Core::JobCompiler::Clamped(job.Copies());
    plan->Options = options;
    return plan;
}

namespace {

void AwaitRelease(const SendControl& control, const Core::CancellationToken& token)
{
    while (control.Held && !token.IsCancellationRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    token.ThrowIfCancellationRequested();
}

}  // namespace

void HandPart(const QByteArray& bytes, int64_t labels, const std::vector<Core::LabelEnd>& ends, SendControl& control,
              SentLabels& sent, const PartSink& sink)
{
    const Core::CancellationToken token = control.Cancel.Token();
    AwaitRelease(control, token);
    // Marked before the bytes go: a part that breaks off on its way counts what left of it.
    sent.Add(bytes.size(), labels, ends);
    std::vector<qsizetype> at;
    at.reserve(ends.size() + 1);
    for (const Core::LabelEnd& end : ends)
        if (end.End > (at.empty() ? 0 : at.back()) && end.End <= bytes.size()) at.push_back(end.End);
    // A part goes whole where nothing marks its labels.
    if (at.empty() || at.back() < bytes.size()) at.push_back(bytes.size());
    sink(bytes, at);
}

JobOutcome MakeJob(const JobPlan& plan, SendControl& control, SentLabels& sent,
                   const std::function<void(const QByteArray&)>& sink)
{
    return MakeJob(plan, control, sent,
                   PartSink([&sink](const QByteArray& bytes, const std::vector<qsizetype>&) { sink(bytes); }));
}

JobOutcome MakeJob(const JobPlan& plan, SendControl& control, SentLabels& sent, const PartSink& sink)
{
    JobOutcome out;
    const Core::CancellationToken token = control.Cancel.Token();
    std::vector<int32_t> part;
    const Core::JobStream::RecordFill records = [&](int64_t first, int32_t max, std::vector<Core::PrintRecord>& into) {
        token.ThrowIfCancellationRequested();
        const size_t begin = std::min(plan.Indexes.size(), static_cast<size_t>(std::max<int64_t>(first, 0)));
        const size_t end = std::min(plan.Indexes.size(), begin + static_cast<size_t>(std::max(max, 0)));
        part.assign(plan.Indexes.begin() + static_cast<std::ptrdiff_t>(begin),
                    plan.Indexes.begin() + static_cast<std::ptrdiff_t>(end));
        Data::DataService::FillRecords(plan.Binding, plan.Table, part, plan.Quantity, into);
    };
    const auto hand = [&](const QByteArray& bytes, int64_t labels, const std::vector<Core::LabelEnd>& ends) {
        HandPart(bytes, labels, ends, control, sent, sink);
        out.Written += labels;
        out.Bytes += bytes.size();
        out.Formats += Core::PrinterTalk::FormatsIn(plan.Language, bytes);
    };
    try {
        out.Result = Core::JobStream::Compile(*plan.Language, plan.Document, plan.Job, records, hand, plan.Options);
    } catch (const Core::OperationCanceledException&) {
        out.Cancelled = true;
    } catch (...) {
        out.Failure = std::current_exception();
    }
    return out;
}

std::optional<int32_t> FirstRefusedRow(const JobPlan& plan, int64_t firstNotMade)
{
    if (!plan.Language) return std::nullopt;
    const auto size = static_cast<int64_t>(plan.Indexes.size());
    int64_t from = std::clamp<int64_t>(firstNotMade, 0, size);
    int64_t to = std::min<int64_t>(from + Core::JobStream::DefaultSlice, size);
    // Whether the records at [first, last) compile with errors.
    const auto refused = [&plan](int64_t first, int64_t last) {
        const std::vector<int32_t> part(plan.Indexes.begin() + static_cast<std::ptrdiff_t>(first),
                                        plan.Indexes.begin() + static_cast<std::ptrdiff_t>(last));
        Core::PrintJobChange change;
        change.Records = Data::DataService::ToRecords(plan.Binding, plan.Table, part, plan.Quantity);
        return Core::JobCompiler::Compile(*plan.Language, plan.Document, plan.Job.With(std::move(change)), plan.Options)
            .HasErrors();
    };
    if (from >= to || !refused(from, to)) return std::nullopt;
    while (to - from > 1) {
        const int64_t middle = from + (to - from) / 2;
        if (refused(from, middle))
            to = middle;
        else
            from = middle;
    }
    return plan.Indexes[static_cast<size_t>(from)];
}

Core::PrintJob SentPart(const Core::PrintJob& job, int32_t sentLabels, int64_t copies)
{
    const int64_t labels = (int64_t{sentLabels} + std::max<int64_t>(copies, 1) - 1) / std::max<int64_t>(copies, 1);
    Core::PrintJobChange change;
    if (!job.Records()) {
        change.Quantity = static_cast<int32_t>(std::min<int64_t>(labels, job.Quantity()));
        return job.With(std::move(change));
    }
    std::vector<Core::PrintRecord> records;
    int64_t left = labels;
    for (const Core::PrintRecord& record : *job.Records()) {
        if (left <= 0) break;
        Core::PrintRecord cut = record;
        cut.Copies = static_cast<int32_t>(std::min<int64_t>(std::max(record.Copies, 0), left));
        left -= cut.Copies;
        records.push_back(std::move(cut));
    }
    change.Records = std::move(records);
    return job.With(std::move(change));
}

bool Unconfirmed(const std::exception_ptr& failure)
{
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const Printing::PrintException& e) {
        return e.Error() == Printing::PrintError::ConnectionLost || e.Error() == Printing::PrintError::Timeout;
    } catch (...) {
        return false;
    }
}

std::pair<std::optional<QString>, bool> DescribeFailure(const std::exception_ptr& failure)
{
    if (!failure) return {std::nullopt, false};
    try {
        std::rethrow_exception(failure);
    } catch (const Printing::PrintException& e) {
        return {PrintErrors::Describe(e), e.Error() == Printing::PrintError::ConnectionLost};
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what()), false};
    } catch (...) {
        return {Localization::Texts::Current()[QStringLiteral("ErrorUnexpected")], false};
    }
}

}  // namespace TarelBarcode::UI::ViewModels::PrintWork
