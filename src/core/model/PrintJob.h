#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace TarelBarcode::Core {

// Orders names ordinally with case ignored, so "Lote" and "LOTE" are one key.
struct NameLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// Variable and field names to texts; keys ignore case.
using TextMap = std::map<QString, QString, NameLess>;

// One selected data record of a data-bound job.
struct PrintRecord {
    TextMap Fields;
    int32_t Copies = 1;  // 0 skips the record
    bool operator==(const PrintRecord& other) const;
};

// Everything a job is made of; the defaults are those of a new job.
struct PrintJobSettings {
    TextMap Values;
    std::optional<TextMap> Fields;
    std::optional<std::vector<PrintRecord>> Records;
    int32_t Quantity = 1;
    int32_t Copies = 1;
    int32_t Sets = 1;
    bool IncludeStoredFormat = true;
    std::optional<QDateTime> FixedTime;
    std::optional<int32_t> Dpi;
    std::optional<bool> PrinterHasRfid;
};

// What changes in a derived job: a given member replaces the job's, an absent one keeps it.
struct PrintJobChange {
    std::optional<int32_t> Quantity{};
    std::optional<TextMap> Values{};
    std::optional<TextMap> Fields{};
    std::optional<bool> IncludeStoredFormat{};
    bool KeepRecords = false;
    std::optional<std::vector<PrintRecord>> Records{};
    std::optional<int32_t> Copies{};
    std::optional<int32_t> Sets{};
};

// One print, preview or code run. Immutable: derive other jobs with With.
class PrintJob {
public:
    PrintJob() = default;
    explicit PrintJob(PrintJobSettings settings) : s_(std::move(settings)) {}

    const TextMap& Values() const { return s_.Values; }
    const std::optional<TextMap>& Fields() const { return s_.Fields; }
    const std::optional<std::vector<PrintRecord>>& Records() const { return s_.Records; }
    int32_t Quantity() const { return s_.Quantity; }
    int32_t Copies() const { return s_.Copies; }
    int32_t Sets() const { return s_.Sets; }
    bool IncludeStoredFormat() const { return s_.IncludeStoredFormat; }
    const std::optional<QDateTime>& FixedTime() const { return s_.FixedTime; }
    std::optional<int32_t> Dpi() const { return s_.Dpi; }
    std::optional<bool> PrinterHasRfid() const { return s_.PrinterHasRfid; }

    // Records: the given list, else the current one when KeepRecords, else none.
    // FixedTime, Dpi and PrinterHasRfid always carry over.
    PrintJob With(PrintJobChange change = {}) const;
    // The records of a job that is done with, for the next job to write over.
    std::optional<std::vector<PrintRecord>> TakeRecords() && { return std::move(s_.Records); }

private:
    PrintJobSettings s_;
};

}  // namespace TarelBarcode::Core
