#pragma once

#include "data/DataProvider.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace TarelBarcode::Data {

// Delimited text files: the whole file as text cells, neither filtered nor sorted, read a piece
// at a time into cells that share their memory. A file whose cells would need more memory than
// the budget is refused as soon as that shows; one that holds no text table (empty, or binary
// bytes) says so.
class CsvProvider : public IDataProvider {
public:
    // A quarter of the machine's memory.
    static qint64 DefaultMemoryBudget();
    static constexpr qint64 PieceBytes = qint64(4) << 20;
    // pieceBytes: how much of the file is read at a time.
    explicit CsvProvider(qint64 memoryBudget = DefaultMemoryBudget(), qint64 pieceBytes = PieceBytes)
        : memoryBudget_(memoryBudget),
          pieceBytes_(std::max<qint64>(pieceBytes, 1))
    {}

    Core::DataProviderKind Kind() const override { return Core::DataProviderKind::Csv; }
    std::shared_ptr<const IDataProvider> Copy() const override { return std::make_shared<CsvProvider>(*this); }
    bool IsServer() const override { return false; }
    // The file's name, extension included.
    QStringList Tables(const Core::DataConnection& connection, const std::optional<QString>& password,
                       const CancellationToken& token) const override;
    DataTableResult Read(const DataReadRequest& request, const CancellationToken& token) const override;

    static QString Decode(const QByteArray& bytes, const std::optional<QString>& encoding);
    // ";", ",", TAB, "|" scored over the first ten non-blank lines; "," when none occurs.
    static QChar DetectDelimiter(const QString& text);
    // Columns and padded rows; the setting "\t" means TAB, an empty one asks DetectDelimiter.
    static DataTableResult Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader);
    // memoryBudget: "DataFileTooLarge" once the cells would need more bytes than this.
    static DataTableResult Parse(const QString& text, const std::optional<QString>& delimiter, bool hasHeader,
                                 qint64 memoryBudget);
    // Every record, blank ones included, none padded.
    static DataRows Split(const QString& text, QChar delimiter, qint64 memoryBudget = INT64_MAX);
    static int CountOutsideQuotes(QStringView line, QChar c);
    // Text no text file holds: a NUL, or more than one character in a hundred that is a control
    // character (those of barcode data aside) or stands for an undecodable byte.
    static bool LooksBinary(QStringView text);
    // Something other than blanks, quotes and the usual delimiters.
    static bool HoldsAField(QStringView text);

private:
    qint64 memoryBudget_;
    qint64 pieceBytes_;
};

}  // namespace TarelBarcode::Data
