#pragma once

#include "ui/viewmodels/print/SendPartFixture.h"

#include "core/editing/LabelValidator.h"
#include "core/languages/CompileOptions.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "data/DataService.h"

#include <algorithm>

namespace TarelBarcode::Testing {

// The label's own job for the send, compiled as the page compiles it: the test's counts and the
// marked rows of the records given; of more records than a preview holds only the first ones are
// compiled, the rest are made as they are sent. It counts nothing on a worker and reserves no
// global counters.
class LabelJobSource : public UI::ViewModels::IPrintJobSource {
public:
    static constexpr int32_t PreviewRecords = 200;

    LabelJobSource(const Core::LabelDocument& document, FakeChoices& choices, FakeRecords& records)
        : document_(document),
          choices_(choices),
          records_(records)
    {}

    Core::PrintJob BaseJob(const Printing::PrinterProfile& profile) const override
    {
        Core::PrintJobSettings settings;
        settings.Quantity = choices_.CurrentQuantity();
        settings.Copies = choices_.CurrentCopies();
        settings.Sets = choices_.CurrentSets();
        settings.Dpi = profile.Dpi;
        settings.PrinterHasRfid = profile.HasRfid;
        settings.FixedTime = Now();
        settings.Values = records_.PromptValues();
        if (document_.DataSource && records_.table) settings.Records = RecordsOf(records_.marked);
        return Core::PrintJob(std::move(settings));
    }
    Core::PrintJob CurrentJob(const Printing::PrinterProfile& profile) const override { return BaseJob(profile); }
    const QByteArray& SendBytes() const override { return bytes_; }
    const std::vector<Core::LabelEnd>& SendEnds() const override
    {
        static const std::vector<Core::LabelEnd> none;
        return result_ ? result_->LabelEnds : none;
    }
    const std::optional<Core::CompileResult>& LastResult() const override { return result_; }
    bool StoreFirst() const override { return false; }
    QString StoredPath() const override { return {}; }
    bool CodeIsPartial() const override { return partial_; }
    int ErrorCount() const override
    {
        return static_cast<int>(std::count_if(warnings_.begin(), warnings_.end(), [](const Core::PrintWarning& w) {
            return w.Severity == Core::WarningSeverity::Error;
        }));
    }
    bool IsTooWide() const override { return false; }
    bool CountsOnWorker() const override { return false; }
    void Rebuild() override
    {
        ++generation_;
        result_.reset();
        bytes_.clear();
        warnings_.clear();
        partial_ = false;
        const Printing::PrinterProfile* printer = choices_.Printer();
        const Core::IPrinterLanguage* language = printer ? Core::PrinterLanguages::Find(printer->LanguageId) : nullptr;
        if (!language) return;
        Core::PrintJob job = CurrentJob(*printer);
        partial_ = records_.MarkedCount() > PreviewRecords;
        if (partial_) {
            const std::vector<int32_t> first(records_.marked.begin(), records_.marked.begin() + PreviewRecords);
            Core::PrintJobChange change;
            change.Records = RecordsOf(first);
            job = job.With(std::move(change));
        }
        result_ = Core::JobCompiler::Compile(*language, document_, job, compile);
        bytes_ = result_->Data;
        warnings_ =
            Core::LabelValidator::Merge(Core::LabelValidator::Validate(document_, printer->Dpi), result_->Warnings);
    }
    QCoro::Task<UI::ViewModels::PrintRebuilt> RebuildOffThreadAsync() override
    {
        Rebuild();
        co_return UI::ViewModels::PrintRebuilt{};
    }
    uint64_t JobGeneration() const override { return generation_; }
    QDateTime Now() const override { return QDateTime(QDate(2026, 3, 4), QTime(10, 30)); }
    void ShowWarnings(const std::vector<Core::PrintWarning>& warnings) override { warnings_ = warnings; }
    // As the page does: one label of nothing marked.
    void ResetAfterPrint() override
    {
        choices_.quantity = choices_.copies = choices_.sets = 1;
        records_.marked.clear();
        Rebuild();
    }

    // The renderer's options of every compile of the job, its parts' too.
    Core::CompileOptions compile;

private:
    std::vector<Core::PrintRecord> RecordsOf(const std::vector<int32_t>& rows) const
    {
        return Data::DataService::ToRecords(*document_.DataSource, *records_.table, rows, choices_.CurrentQuantity());
    }

    const Core::LabelDocument& document_;
    FakeChoices& choices_;
    FakeRecords& records_;
    QByteArray bytes_;
    std::optional<Core::CompileResult> result_;
    std::vector<Core::PrintWarning> warnings_;
    bool partial_ = false;
    uint64_t generation_ = 0;
};

// The send part over the label's own job.
class LabelSendTest : public SendPartTest {
protected:
    // The send to the printer, the job built once as the page builds it when opened.
    std::unique_ptr<PageSend> MakeLabelSend(const Printing::PrinterProfile& printer)
    {
        choices.printer = printer;
        source.Rebuild();
        return MakeSendOver(source, source.compile);
    }

    LabelJobSource source{document, choices, records};
};

}  // namespace TarelBarcode::Testing
