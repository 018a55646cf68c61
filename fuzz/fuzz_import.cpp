// Printer code imported as a label: the first byte picks the importer (ZPL, TSPL, EPL2 or the
// detecting entry) and the resolution. Whatever the code holds, the import gives a document that
// saves, reopens as the same bytes and compiles into every language without throwing.

#include "FuzzSupport.h"

#include "core/import/EplImporter.h"
#include "core/import/LabelImporter.h"
#include "core/import/TsplImporter.h"
#include "core/import/ZplImporter.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/TlabSerializer.h"
#include "core/model/Units.h"

#include <QDateTime>
#include <QTimeZone>

using namespace TarelBarcode::Core;
using TarelBarcode::Fuzzing::Finding;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static constexpr int32_t resolutions[] = {203, 300, 600, 152};
    const int32_t dpi = resolutions[(data[0] >> 2) & 3];
    const QByteArray code = TarelBarcode::Fuzzing::Bytes(data + 1, size - 1);
    const QString name = QStringLiteral("fuzz");

    ZplImportResult result;
    try {
        switch (data[0] & 3) {
        case 0:
            result = ZplImporter::Import(code, dpi, name);
            break;
        case 1:
            result = TsplImporter::Import(code, dpi, name);
            break;
        case 2:
            result = EplImporter::Import(code, dpi, name);
            break;
        default:
            result = LabelImporter::Import(code, dpi, name);
            break;
        }
    } catch (const ArithmeticOverflowError&) {
        return 0;  // a dot value beyond 32 bits of micrometres: the one failure the importers report
    }
    if (!result.Document) Finding("an import gave no document");
    if (!result.IsValid()) return 0;

    const QByteArray saved = TlabSerializer::Serialize(*result.Document);
    try {
        LabelDocument again = TlabSerializer::Deserialize(saved);
        if (TlabSerializer::Serialize(again) != saved) Finding("an imported label reads back differently");
    } catch (const TlabFormatException& e) {
        Finding("an imported label can't be reopened:", e.Message());
    }
    PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2024, 3, 5), QTime(10, 30), QTimeZone::utc());
    const PrintJob job(settings);
    for (const IPrinterLanguage* language : PrinterLanguages::All())
        JobCompiler::Compile(*language, *result.Document, job);
    return 0;
}
