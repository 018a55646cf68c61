#pragma once

#include "ui/viewmodels/PrintLabelFixture.h"

#include "ui/viewmodels/print/PrintPartLinks.h"
#include "ui/viewmodels/print/PrintSendViewModel.h"

namespace TarelBarcode::Testing {

// Each part's fixture holds the label as a virtual base, so a test of views can take several over one label.

// A job the send takes as it is given: bytes, a compile result and counts set by the test.
class FakeJobSource : public UI::ViewModels::IPrintJobSource {
public:
    Core::PrintJob BaseJob(const Printing::PrinterProfile& profile) const override
    {
        Core::PrintJobSettings settings;
        settings.Quantity = quantity;
        settings.Dpi = profile.Dpi;
        settings.FixedTime = Now();
        return Core::PrintJob(std::move(settings));
    }
    Core::PrintJob CurrentJob(const Printing::PrinterProfile& profile) const override { return BaseJob(profile); }
    const QByteArray& SendBytes() const override { return bytes; }
    const std::vector<Core::LabelEnd>& SendEnds() const override
    {
        static const std::vector<Core::LabelEnd> none;
        return result ? result->LabelEnds : none;
    }
    const std::optional<Core::CompileResult>& LastResult() const override { return result; }
    bool StoreFirst() const override { return false; }
    QString StoredPath() const override { return QStringLiteral("E:CAJA.ZPL"); }
    bool CodeIsPartial() const override { return false; }
    int ErrorCount() const override { return errors; }
    bool IsTooWide() const override { return false; }
    bool CountsOnWorker() const override { return false; }
    // As the page's: each rebuild is a new job.
    void Rebuild() override
    {
        ++rebuilds;
        ++generation;
    }
    QCoro::Task<UI::ViewModels::PrintRebuilt> RebuildOffThreadAsync() override
    {
        Rebuild();
        co_return UI::ViewModels::PrintRebuilt{};
    }
    uint64_t JobGeneration() const override { return generation; }
    QDateTime Now() const override { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); }
    void ShowWarnings(const std::vector<Core::PrintWarning>& warnings) override { shown = warnings; }
    void ResetAfterPrint() override { ++resets; }

    // Set to something to send: a job without bytes never goes.
    void Compiled(const QByteArray& code)
    {
        bytes = code;
        result.emplace();
        result->Data = code;
    }

    QByteArray bytes;
    std::optional<Core::CompileResult> result;
    int32_t quantity = 1;
    int errors = 0;
    uint64_t generation = 0;
    int rebuilds = 0;
    int resets = 0;
    std::vector<Core::PrintWarning> shown;
};

// The settings the send reads: a printer, the counts and whether the job goes to a file.
class FakeChoices : public UI::ViewModels::IPrintChoices {
public:
    const Printing::PrinterProfile* Printer() const override { return printer ? &*printer : nullptr; }
    bool PrintToFile() const override { return toFile; }
    int32_t CurrentQuantity() const override { return quantity; }
    int32_t CurrentCopies() const override { return copies; }
    int32_t CurrentSets() const override { return sets; }

    std::optional<Printing::PrinterProfile> printer;
    bool toFile = false;
    int32_t quantity = 1, copies = 1, sets = 1;
};

// The records the send reads: the rows of a table the test gives and those it marks; no prompts.
class FakeRecords : public UI::ViewModels::IPrintRecords {
public:
    const QList<UI::ViewModels::PromptItem*>& Prompts() const override { return prompts; }
    bool ValidatePrompts() override { return true; }
    Core::TextMap PromptValues() const override { return {}; }
    bool IsLoadingRecords() const override { return false; }
    const std::optional<Data::DataTableResult>& Table() const override { return table; }
    int32_t MarkedCount() const override { return static_cast<int32_t>(marked.size()); }
    std::vector<int32_t> SelectedIndexes() const override { return marked; }
    uint64_t LoadGeneration() const override { return 0; }

    // Every row of the table.
    void MarkAll()
    {
        marked.clear();
        for (int32_t i = 0; table && i < table->Rows.size(); ++i) marked.push_back(i);
    }

    QList<UI::ViewModels::PromptItem*> prompts;
    std::optional<Data::DataTableResult> table;
    std::vector<int32_t> marked;
};

// The send part alone over a job, settings and records of the test's.
class SendPartTest : public virtual PrintLabelTest {
protected:
    using PageSend = UI::ViewModels::PrintSendViewModel;

    std::unique_ptr<PageSend> MakeSend() { return MakeSendOver(job); }

    // The send over another job source, its large jobs' parts compiled with the options given.
    std::unique_ptr<PageSend> MakeSendOver(UI::ViewModels::IPrintJobSource& source, Core::CompileOptions compile = {})
    {
        auto send = std::make_unique<PageSend>(
            document, UI::ViewModels::PrintSendLinks{source, choices, records, &stored, std::move(compile), [] {
                                                         return QStringLiteral("ana");
                                                     }});
        send->SetPickSaveFile([this](QString name, QString extension) -> QCoro::Task<UI::Services::StorageFile> {
            suggested = name + extension;
            co_return saveTo;
        });
        QObject::connect(send.get(), &PageSend::JobPrinted,
                         [this](const Core::PrintJob& printedJob) { printed.push_back(printedJob); });
        return send;
    }

    FakeJobSource job;
    FakeChoices choices;
    FakeRecords records;
};

}  // namespace TarelBarcode::Testing
