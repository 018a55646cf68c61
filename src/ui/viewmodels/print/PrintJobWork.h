#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/JobStream.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/DataTable.h"
#include "printing/PrinterProfile.h"
#include "printing/PrinterTransport.h"
#include "ui/viewmodels/printers/PrintProgressViewModel.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace TarelBarcode::Core {
class IPrinterLanguage;
}

// What a print runs off the window's thread: a large job made part by part, a stored format
// sent, and how many labels of a job left.
namespace TarelBarcode::UI::ViewModels::PrintWork {

using Printing::PrinterProfile;

// The failure as its text, or none when every byte went.
QCoro::Task<std::optional<QString>> SendAsync(PrinterProfile printer, QByteArray bytes);

// A large job as the worker makes it: copies of everything, nothing of the page.
struct JobPlan {
    const Core::IPrinterLanguage* Language = nullptr;
    Core::LabelDocument Document;
    Core::PrintJob Job;
    Core::DataSourceBinding Binding;
    Data::DataTableResult Table;
    std::vector<int32_t> Indexes;
    int32_t Quantity = 1;
    int32_t Copies = 1;
    Core::CompileOptions Options;
};

// What a worker needs to make the job without the page: copies of the label, the table and the
// marked rows. The job's own records are left out; the stream reads them from the table. A label
// without a data source has an empty table and no rows: the stream cuts its labels.
std::shared_ptr<JobPlan> PlanOf(const Core::IPrinterLanguage* language, const Core::LabelDocument& document,
                                const Core::PrintJob& job, bool storeFirst, const Data::DataTableResult& table,
                                std::vector<int32_t> indexes, int32_t quantity, const Core::CompileOptions& options);

struct JobOutcome {
    int64_t Written = 0;  // labels handed on; once the link ended, those whose bytes all left
    int64_t AtMost = 0;  // once the link ended: labels whose bytes it took, reached or not
    int32_t Formats = 0;
    bool Cancelled = false;
    std::exception_ptr Failure;
    Core::JobStream::Result Result;
    int64_t Bytes = 0;  // handed on
};

// Where the labels of a job end in its bytes, and the stream they go on. The labels whose bytes
// all left are counted by the worker at the end and by the window's clock while it sends: the
// worker adds and follows, any thread counts, and counting takes no lock the worker holds.
class SentLabels {
public:
    SentLabels() = default;
    ~SentLabels()
    {
        for (Part* p = first_.Next.load(); p;) {
            Part* next = p->Next.load();
            delete p;
            p = next;
        }
    }
    SentLabels(const SentLabels&) = delete;
    SentLabels& operator=(const SentLabels&) = delete;

    // The next part of the job: record by record where the compile marks them, so that a job
    // that breaks off counts the labels that went whole; else the part's labels end with its bytes.
    // On one thread.
    void Add(qsizetype size, int64_t labels, const std::vector<Core::LabelEnd>& ends)
    {
        auto* part = new Part;
        part->Ends.reserve(ends.size() + 1);
        int64_t counted = 0;
        for (const Core::LabelEnd& end : ends) {
            counted = std::min(counted + end.Labels, labels);
            part->Ends.emplace_back(bytes_ + end.End, labels_ + counted);
        }
        if (labels > counted) part->Ends.emplace_back(bytes_ + size, labels_ + labels);
        bytes_ += size;
        labels_ += labels;
        // Whole before it is seen.
        last_->Next.store(part, std::memory_order_release);
        last_ = part;
    }
    // Counts by the stream until the next Follow; the one before keeps its last count. Returns
    // once no count reads the one before, so it may go. On the thread of Add.
    void Follow(const Printing::IPrinterStream* stream)
    {
        if (const Printing::IPrinterStream* before = stream_.load()) {
            delivered_ = before->Delivered();
            handed_ = before->Handed();
        }
        stream_.store(stream);
        while (reading_.load() > 0) std::this_thread::yield();
    }
    // The labels whose bytes all left: the fewest the printer got.
    int64_t Count() const { return LabelsIn(Bytes(&Printing::IPrinterStream::Delivered, delivered_)); }
    // The labels whose bytes the link all took: the most the printer got.
    int64_t AtMost() const { return LabelsIn(Bytes(&Printing::IPrinterStream::Handed, handed_)); }

private:
    int64_t Bytes(int64_t (Printing::IPrinterStream::*figure)() const, const std::atomic<int64_t>& last) const
    {
        reading_.fetch_add(1);
        const Printing::IPrinterStream* stream = stream_.load();
        const int64_t bytes = stream ? (stream->*figure)() : last.load();
        reading_.fetch_sub(1);
        return bytes;
    }
    // The labels whose bytes all lie in the first bytes of the job.
    int64_t LabelsIn(int64_t bytes) const
    {
        int64_t count = 0;
        for (const Part* p = first_.Next.load(std::memory_order_acquire); p;
             p = p->Next.load(std::memory_order_acquire)) {
            if (p->Ends.empty()) continue;
            const auto after =
                std::upper_bound(p->Ends.begin(), p->Ends.end(), bytes,
                                 [](int64_t b, const std::pair<int64_t, int64_t>& e) { return b < e.first; });
            if (after != p->Ends.begin()) count = std::prev(after)->second;
            if (after != p->Ends.end()) break;
        }
        return count;
    }

    // One part's label ends: bytes before a label's end, labels up to there.
    struct Part {
        std::vector<std::pair<int64_t, int64_t>> Ends;
        std::atomic<Part*> Next{nullptr};
    };
    Part first_;
    Part* last_ = &first_;
    int64_t bytes_ = 0, labels_ = 0;
    std::atomic<const Printing::IPrinterStream*> stream_{nullptr};
    std::atomic<int64_t> delivered_{0}, handed_{0};
    mutable std::atomic<int32_t> reading_{0};
};

// Takes one part's bytes with where its labels end in them.
using PartSink = std::function<void(const QByteArray& bytes, const std::vector<qsizetype>& labelEnds)>;

// Hands one part on whole with where its labels end in it, Sent told first where they end: the
// link writes what it takes and keeps the ends for the count, the hold and the cancel. The
// control's hold keeps the part back until it is let go; the sink is to hold the link at the end
// of the label being written while it is set, and its cancel ends the part there. Off the UI thread.
void HandPart(const QByteArray& bytes, int64_t labels, const std::vector<Core::LabelEnd>& ends, SendControl& control,
              SentLabels& sent, const PartSink& sink);

// Reads, compiles and hands on the job part by part, each as HandPart does; off the UI thread.
JobOutcome MakeJob(const JobPlan& plan, SendControl& control, SentLabels& sent, const PartSink& sink);
JobOutcome MakeJob(const JobPlan& plan, SendControl& control, SentLabels& sent,
                   const std::function<void(const QByteArray&)>& sink);

// Of a job made part by part that stopped at a part with errors: the table row of its first
// record with errors, looked for among the part's records from the first record not made (a
// halving search of whole compiles); none when no single record shows them.
std::optional<int32_t> FirstRefusedRow(const JobPlan& plan, int64_t firstNotMade);

// The part of a job that reached the printer: its first labels, each label counted once however
// many copies of it were asked for. A later set repeats the first, so it uses no new labels.
Core::PrintJob SentPart(const Core::PrintJob& job, int32_t sentLabels, int64_t copies);

// Whether the printer never confirmed what a failed send counts as gone: the connection broke
// or stalled after bytes went on it.
bool Unconfirmed(const std::exception_ptr& failure);

// What a failed send says, and whether the connection was lost after it was made.
std::pair<std::optional<QString>, bool> DescribeFailure(const std::exception_ptr& failure);

}  // namespace TarelBarcode::UI::ViewModels::PrintWork
