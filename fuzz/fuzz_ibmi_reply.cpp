// Database replies of an IBM i host server: the first byte picks the job's CCSID, the rest is one
// whole reply frame. Its parameters, column descriptions and row records may only be refused
// (a read past the reply or a data-source error), and every row read is as wide as the
// description and no more rows than asked for.

#include "FuzzSupport.h"

#include "data/DataSourceException.h"
#include "data/ibmi/IbmiRows.h"

#include <stdexcept>

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static constexpr int ccsids[] = {37, 284, 1208, 13488, 1200, 65535, 0, 500};
    const int ccsid = ccsids[data[0] & 7];
    const qsizetype maxRows = (data[0] & 8) ? 3 : 1000;
    const IbmiReply reply(Bytes(data + 1, size - 1));
    try {
        for (const IbmiReply::Item& item : reply.Parameters(20))
            if (item.Offset < 20 || item.Offset + item.Length > reply.Size()) Finding("a parameter past the reply");
        const std::optional<IbmiFormat> format = IbmiRows::Format(reply, ccsid);
        QList<QStringList> rows;
        IbmiRows::Read(reply, format, ccsid, rows, maxRows);
        if (rows.size() > maxRows) Finding("more rows than asked for");
        if (format)
            for (const QStringList& row : rows)
                if (row.size() != format->Fields.size()) Finding("a row not as wide as its description");
    } catch (const std::out_of_range&) {
    } catch (const DataSourceException&) {}
    return 0;
}
