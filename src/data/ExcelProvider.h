#pragma once

#include "data/DataProvider.h"
#include "data/FileProviders.h"
#include "data/ZipArchive.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::Data {

// Office Open XML workbooks (.xlsx, .xlsm): one sheet as text cells, neither filtered nor sorted.
class ExcelProvider : public IDataProvider {
public:
    // memoryBudget: "DataFileTooLarge" once the cells would need more bytes than this, counted
    // as for CSV files.
    explicit ExcelProvider(qint64 memoryBudget = FileProviders::DefaultMemoryBudget()) : memoryBudget_(memoryBudget) {}

    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Excel; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<ExcelProvider>(*this); }
    bool IsServer() const override { return false; }
    // The sheet names in workbook order.
    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const override;

    struct Sheet {
        QString Name;
        QString Path;
        bool operator==(const Sheet&) const = default;
    };
    struct Workbook {
        std::vector<Sheet> Sheets;
        bool Date1904 = false;  // serial 0 is 1 January 1904 instead of 30 December 1899
    };

    static ZipArchive Open(const QString& path);
    static Workbook Sheets(ZipArchive& archive);
    // memoryBudget: as for the provider, counted as the items are read.
    static QStringList SharedStrings(ZipArchive& archive, qint64 memoryBudget = INT64_MAX);
    static QSet<int> DateStyles(ZipArchive& archive);
    static bool IsDateFormat(const std::optional<QString>& code);
    // Every row of a sheet part, including the empty ones that stand in for missing row numbers.
    // Cells of a shared string share its characters. memoryBudget: as for the provider.
    static DataRows ReadRows(const QByteArray& sheetPart, const QStringList& sharedStrings, const QSet<int>& dateStyles,
                             bool date1904, const CancellationToken& token, qint64 memoryBudget = INT64_MAX);
    static QString Number(const QString& text, bool isDate, bool date1904 = false);
    // Leading capital letters as a base-26 number (A = 0); -1 without any, -2 past the last
    // column a sheet can hold.
    static int ColumnIndex(QStringView reference);
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxRows = 1048576;

private:
    qint64 memoryBudget_;
};

}  // namespace TarelBarcode::Data
