// Workbooks: with the first byte even the rest is a whole .xlsx file read through the provider;
// odd, it is one sheet part read against a fixed set of shared strings and date styles. Reading
// may only fail as a data-source error, and what it reads is a well-formed table.

#include "DataFuzzSupport.h"

#include "data/DataSourceException.h"
#include "data/ExcelProvider.h"

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    try {
        if ((data[0] & 1) == 0) {
            TarelBarcode::Core::DataConnection connection;
            connection.HasHeader = (data[0] & 2) == 0;
            connection.FilePath = WriteDataFile(data + 1, size - 1, QStringLiteral("data.xlsx"));
            DataReadRequest request;
            request.Binding.Provider = TarelBarcode::Core::DataProviderKind::Excel;
            request.Binding.Connection = connection;
            CheckTable(ExcelProvider().Read(request, {}));
        } else {
            static const QStringList strings = {QStringLiteral("Nombre"), QStringLiteral("Precio"), QString()};
            static const QSet<int> dates = {1, 14};
            const auto rows =
                ExcelProvider::ReadRows(Bytes(data + 1, size - 1), strings, dates, (data[0] & 2) != 0, {});
            (void)rows;
        }
    } catch (const DataSourceException&) {}
    return 0;
}
