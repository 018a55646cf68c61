#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "data/DataProvider.h"
#include "data/DataTable.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Data {

// The one entry into the data layer: reads a label's rows for a job, falls back to its offline
// copy, takes new copies, filters and sorts in memory and turns rows into print records.
class DataService {
public:
    // The provider of the kind; "DataProviderUnavailable" when this system has none.
    static const IDataProvider& Provider(Core::DataProviderKind kind);

    // Filters and placeholder values are worked out at once on the calling thread; the read
    // runs on a worker thread.
    static QFuture<DataTableResult> LoadAsync(const Core::LabelDocument& document, const Core::PrintJob& job,
                                              std::optional<QString> password, int32_t maxRows,
                                              CancellationToken token = {});
    static DataTableResult LoadSnapshot(const Core::LabelDocument& document, const Core::PrintJob& job, int32_t maxRows,
                                        std::optional<QString> reason = std::nullopt);
    // The caller stores the copy in the binding.
    static QFuture<Core::DataSnapshot> TakeSnapshotAsync(const Core::LabelDocument& document, const Core::PrintJob& job,
                                                         std::optional<QString> password, CancellationToken token = {});

    static std::vector<ResolvedFilter> Filters(const Core::LabelDocument& document, const Core::PrintJob& job);
    static TextMap Parameters(const Core::LabelDocument& document, const Core::PrintJob& job);

    static DataTableResult Apply(const DataTableResult& table, const std::vector<ResolvedFilter>& filters,
                                 const std::vector<Core::DataSortKey>& sort, int32_t maxRows);
    static DataTableResult FromSnapshot(const Core::DataSourceBinding& binding, const Core::DataSnapshot& snapshot,
                                        const std::vector<ResolvedFilter>& filters, int32_t maxRows,
                                        std::optional<QString> reason);
    // The failures after which an offline copy may stand in for the source.
    static bool IsUnreachable(const std::optional<QString>& key);
    static bool Matches(const QString& cell, Core::DataFilterOperator op, const QString& value);
    static QString Cell(const QStringList& row, int32_t index);
    // Labels from a quantity field: the whole part of a positive number, at most 100000; else 0.
    static int32_t CopiesOf(const QString& text);
    // Labels of every record with fixed copies: 1 to 100000, as a quantity field gives.
    static int32_t FixedCopiesOf(const Core::DataSourceBinding& binding);
    static std::vector<Core::PrintRecord> ToRecords(const Core::DataSourceBinding& binding,
                                                    const DataTableResult& table,
                                                    const std::vector<int32_t>& rowIndexes, int32_t labelCount);
    // The same records written over those given, which may hold the records of an earlier call:
    // a record whose fields have the table's names keeps its tree and the room of its texts.
    static void FillRecords(const Core::DataSourceBinding& binding, const DataTableResult& table,
                            const std::vector<int32_t>& rowIndexes, int32_t labelCount,
                            std::vector<Core::PrintRecord>& records);
    // Adds a database-field variable for each field that has none and sets the sample values.
    static void ApplySample(Core::LabelDocument& document, const DataTableResult& table, const QStringList& fields);
    static QString UniqueName(const Core::LabelDocument& document, const QString& fieldName);

    // The read request of a job: its binding, resolved filters and placeholder values.
    static DataReadRequest Request(const Core::LabelDocument& document, const Core::PrintJob& job,
                                   std::optional<QString> password, int32_t maxRows);
    // The blocking load behind LoadAsync, for callers already on a worker thread.
    static DataTableResult Load(const DataReadRequest& request, const CancellationToken& token);
    // The blocking copy behind TakeSnapshotAsync; needed: the columns to keep (empty: all).
    static Core::DataSnapshot TakeSnapshot(const DataReadRequest& request, const QStringList& needed,
                                           const CancellationToken& token);
    // The columns an offline copy keeps for the document.
    static QStringList NeededFields(const Core::LabelDocument& document);

    static constexpr int32_t SnapshotRows = 10000;
    static constexpr int32_t MaxCopiesPerRecord = 100000;
};

}  // namespace TarelBarcode::Data
