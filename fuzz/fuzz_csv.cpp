// Delimited text files: the first byte picks the delimiter setting, the encoding and whether the
// first line is a header; the rest is the file. Reading may only fail as a data-source error,
// and what it reads is a well-formed table.

#include "DataFuzzSupport.h"

#include "data/CsvProvider.h"
#include "data/DataSourceException.h"

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const std::optional<QString> delimiters[] = {std::nullopt,          QStringLiteral(","), QStringLiteral(";"),
                                                        QStringLiteral("\\t"), QStringLiteral("|"), QString(),
                                                        QStringLiteral("ab"),  QStringLiteral("\"")};
    static const std::optional<QString> encodings[] = {std::nullopt, QStringLiteral("UTF-8"),
                                                       QStringLiteral("windows-1252"), QStringLiteral("UTF-16LE")};
    TarelBarcode::Core::DataConnection connection;
    connection.Delimiter = delimiters[data[0] & 7];
    connection.Encoding = encodings[(data[0] >> 3) & 3];
    connection.HasHeader = (data[0] & 0x20) == 0;
    connection.FilePath = WriteDataFile(data + 1, size - 1, QStringLiteral("data.csv"));
    DataReadRequest request;
    request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Csv;
    request.Binding.Connection = connection;
    // Pieces of a few kilobytes, not the program's megabytes: each input then costs its own
    // bytes instead of a fresh large buffer, and records cross the pieces' edges. The memory
    // budget is one the fuzzer's own limit leaves room for.
    static const CsvProvider provider(qint64(256) << 20, 4096);
    try {
        CheckTable(provider.Read(request, {}));
    } catch (const DataSourceException&) {}
    return 0;
}
