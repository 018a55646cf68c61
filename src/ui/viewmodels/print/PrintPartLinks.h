#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/PrintJob.h"
#include "core/model/PrintWarning.h"
#include "data/DataTable.h"
#include "printing/PrinterProfile.h"
#include "ui/viewmodels/common/ObservableObject.h"
#include "ui/viewmodels/print/RecordRows.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What each part of the print page needs of the others, and nothing more. The page wires them
// together; a test builds one part over links of its own.

namespace TarelBarcode::UI::Services {
class StoredFormats;
}

namespace TarelBarcode::UI::ViewModels {

class PromptItem;

// What the print page is built with besides the document and its printers. Every member has a
// default, so a test gives only what it looks at.
struct PrintPageServices {
    Core::CompileOptions Compile;  // the renderer's options for every compile of the page
    std::function<QDateTime()> Now;  // none: the local clock
    std::function<QString()> UserName;  // none: the operating system's user
    std::chrono::milliseconds ReloadDelay{500};  // wait after a prompt edit that feeds a data filter
};

// A rebuild whose records were counted on a worker.
struct PrintRebuilt {
    bool Current = true;  // false: the page changed meanwhile and another rebuild shows its results
    std::optional<Core::PrintJob> Counted;  // the whole job as counted, when something was compiled
};

// The job the page makes of its parts, as the send takes it out.
class IPrintJobSource {
public:
    virtual ~IPrintJobSource() = default;
    // The job of the page's settings for a profile, without and with the reserved global starts.
    virtual Core::PrintJob BaseJob(const Printing::PrinterProfile& profile) const = 0;
    virtual Core::PrintJob CurrentJob(const Printing::PrinterProfile& profile) const = 0;
    // What Print sends or saves, as the last rebuild chose it, and where its labels end in it.
    virtual const QByteArray& SendBytes() const = 0;
    virtual const std::vector<Core::LabelEnd>& SendEnds() const = 0;
    virtual const std::optional<Core::CompileResult>& LastResult() const = 0;
    virtual bool StoreFirst() const = 0;
    virtual QString StoredPath() const = 0;
    // Of a large job only its first records were compiled; the bytes are made when printed.
    virtual bool CodeIsPartial() const = 0;
    virtual int ErrorCount() const = 0;
    virtual bool IsTooWide() const = 0;
    virtual bool CountsOnWorker() const = 0;
    virtual void Rebuild() = 0;
    virtual QCoro::Task<PrintRebuilt> RebuildOffThreadAsync() = 0;
    // Rises with each rebuild and prompt edit: a print that waited checks it.
    virtual uint64_t JobGeneration() const = 0;
    // The clock the page's jobs are made with.
    virtual QDateTime Now() const = 0;
    // The list shows the warnings of a job that stopped on its way.
    virtual void ShowWarnings(const std::vector<Core::PrintWarning>& warnings) = 0;
    // After a print: nothing marked, the page rebuilt; the counts stay as they were set.
    virtual void ResetAfterPrint() = 0;
};

// What the part views show of the page's last rebuild beside their own parts, announced as it changes.
class IPrintResults : public ObservableObject {
    Q_OBJECT
public:
    using ObservableObject::ObservableObject;

    virtual const QString& RowsText() const = 0;
    virtual const QString& TooWideText() const = 0;
    virtual bool IsTooWide() const = 0;
    // The printer code as shown; long code is cut, the bytes never are.
    virtual const QString& Code() const = 0;
    virtual const QString& Summary() const = 0;
    virtual const QString& StorageNote() const = 0;
    virtual bool IsStorageMode() const = 0;
    virtual const QString& LabelsToPrintText() const = 0;

signals:
    void CodeChanged();
    void IsStorageModeChanged();
    void IsTooWideChanged();
    void LabelsToPrintTextChanged();
    void RowsTextChanged();
    void StorageNoteChanged();
    void SummaryChanged();
    void TooWideTextChanged();
};

// What the send needs of the settings: the printer chosen, the counts, and whether the job goes to a file.
class IPrintChoices {
public:
    virtual ~IPrintChoices() = default;
    // None when no printer is chosen.
    virtual const Printing::PrinterProfile* Printer() const = 0;
    virtual bool PrintToFile() const = 0;
    virtual int32_t CurrentQuantity() const = 0;
    virtual int32_t CurrentCopies() const = 0;
    virtual int32_t CurrentSets() const = 0;
};

// What the send needs of the records: the prompts it checks and follows, and the rows marked of the last read.
class IPrintRecords {
public:
    virtual ~IPrintRecords() = default;
    virtual const QList<PromptItem*>& Prompts() const = 0;
    // Checks every prompt and marks the invalid ones; true when all are valid.
    virtual bool ValidatePrompts() = 0;
    virtual Core::TextMap PromptValues() const = 0;
    virtual bool IsLoadingRecords() const = 0;
    // The table of the last successful load; none before one.
    virtual const std::optional<Data::DataTableResult>& Table() const = 0;
    virtual int32_t MarkedCount() const = 0;
    // The loaded positions of the marked rows, in the order read.
    virtual std::vector<int32_t> SelectedIndexes() const = 0;
    // Rises with each load: the rows of one read are told from another's.
    virtual uint64_t LoadGeneration() const = 0;
};

struct PrintSettingsLinks {
    std::function<void()> Rebuild;  // after each change of the job
    std::function<void()> PrintStateChanged;  // whether Print may run may have changed
};

struct PrintRecordsLinks {
    std::function<void()> Rebuild;  // after each change of what is marked or asked
    std::function<void()> MarkJobChanged;  // a prompt changed that rebuilds only once the records are read again
    std::function<void()> PrintStateChanged;  // whether Print may run may have changed
    std::function<void()> RowsReplaced;  // the rows of a new read are shown: no row is the preview's
    std::function<int32_t()> Quantity;  // the labels of each record
    std::chrono::milliseconds ReloadDelay{500};  // wait after a prompt edit that feeds a data filter
};

struct PrintPreviewLinks {
    std::function<const RecordRowList&()> LoadedRecords;
    std::function<const std::optional<Data::DataTableResult>&()> Table;
    std::function<Core::PrintJob()> ShownJob;  // the page's job as compiled: of a large job its first records
    std::function<int32_t()> Copies;
};

// The send keeps references: what they name must outlive it.
struct PrintSendLinks {
    IPrintJobSource& Job;
    const IPrintChoices& Settings;
    IPrintRecords& Records;
    Services::StoredFormats* StoredFormats = nullptr;  // none: no format is remembered as stored
    Core::CompileOptions Compile;  // for the parts of a large job
    std::function<QString()> UserName;  // none: the operating system's user
};

}  // namespace TarelBarcode::UI::ViewModels
