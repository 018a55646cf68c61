#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/PrintJob.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Data {

using Core::TextMap;

// A data filter with its value worked out for one job.
struct ResolvedFilter {
    QString Field;
    Core::DataFilterOperator Operator = Core::DataFilterOperator::Equals;
    QString Value;
    Core::FilterJoin Join = Core::FilterJoin::And;
    bool operator==(const ResolvedFilter&) const = default;

    // An Or opens a new group; everything else joins the current one (the first filter's join
    // does not matter). A row passes when every filter of some group holds.
    static std::vector<std::vector<ResolvedFilter>> Groups(const std::vector<ResolvedFilter>& filters);
};

struct DataReadRequest {
    Core::DataSourceBinding Binding;
    std::optional<QString> Password;
    std::vector<ResolvedFilter> Filters;
    TextMap Parameters;  // placeholder name -> value, names ignore case
    int32_t MaxRows = 1;
    bool operator==(const DataReadRequest&) const = default;
};

// Rows of a source as text. Built once and not changed afterwards.
struct DataTableResult {
    QStringList Columns;
    QList<QStringList> Rows;  // a row may hold fewer cells than there are columns
    std::optional<QString> SnapshotReason;
    bool Truncated = false;
    bool Filtered = false;  // filters, sort and limit already applied
    bool FromSnapshot = false;
    QDateTime SnapshotTakenAt;

    // First column equal to the name ignoring case; -1 for none.
    int32_t IndexOf(const std::optional<QString>& name) const;
    // Column name -> cell; the later of two equal names wins, missing cells are empty.
    TextMap Record(int32_t rowIndex) const;
};

}  // namespace TarelBarcode::Data
