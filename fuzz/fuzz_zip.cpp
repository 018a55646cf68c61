// ZIP files as the workbook reader opens them: the central directory and each entry a workbook
// has are read under small caps. Reading may only fail with the archive's own error, and never
// gives more than the caps allow.

#include "FuzzSupport.h"

#include "data/ZipArchive.h"

using namespace TarelBarcode::Data;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZipArchive::Limits limits;
    limits.MaxFileSize = 8 << 20;
    limits.MaxEntries = 200;
    limits.MaxEntrySize = 4 << 20;
    limits.MaxTotalSize = 6 << 20;
    static const QString names[] = {QStringLiteral("[Content_Types].xml"),
                                    QStringLiteral("_rels/.rels"),
                                    QStringLiteral("xl/workbook.xml"),
                                    QStringLiteral("xl/_rels/workbook.xml.rels"),
                                    QStringLiteral("xl/sharedStrings.xml"),
                                    QStringLiteral("xl/styles.xml"),
                                    QStringLiteral("xl/worksheets/sheet1.xml"),
                                    QStringLiteral("XL/WORKSHEETS/SHEET2.XML"),
                                    QStringLiteral("a.txt")};
    try {
        ZipArchive archive = ZipArchive::FromBytes(Bytes(data, size), limits);
        int64_t total = 0;
        for (const QString& name : names) {
            if (!archive.Contains(name)) continue;
            try {
                const QByteArray entry = archive.Read(name);
                if (entry.size() > limits.MaxEntrySize) Finding("an entry past its cap:", name);
                total += entry.size();
                if (total > limits.MaxTotalSize) Finding("entries past the total cap");
            } catch (const ZipArchive::Error&) {}
        }
    } catch (const ZipArchive::Error&) {}
    return 0;
}
