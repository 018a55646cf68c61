#pragma once

// Shared by the printer-code targets: whatever the code holds, the import gives a document that
// saves, reopens as the same bytes and compiles into every language without throwing.

#include "FuzzSupport.h"

#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/TlabSerializer.h"
#include "core/model/Units.h"
#include "import/EplImporter.h"
#include "import/LabelImporter.h"
#include "import/TsplImporter.h"
#include "import/ZplImporter.h"

#include <QDateTime>
#include <QTimeZone>

namespace TarelBarcode::Fuzzing {

enum class ImportKind { Zpl, Tspl, Epl, Detect };

inline void CheckImport(const QByteArray& code, int32_t dpi, ImportKind kind)
{
    using namespace TarelBarcode::Core;
    const QString name = QStringLiteral("fuzz");
    ZplImportResult result;
    try {
        switch (kind) {
        case ImportKind::Zpl:
            result = ZplImporter::Import(code, dpi, name);
            break;
        case ImportKind::Tspl:
            result = TsplImporter::Import(code, dpi, name);
            break;
        case ImportKind::Epl:
            result = EplImporter::Import(code, dpi, name);
            break;
        case ImportKind::Detect:
            result = LabelImporter::Import(code, dpi, name);
            break;
        }
    } catch (const ArithmeticOverflowError&) {
        return;  // a dot value beyond 32 bits of micrometres: the one failure the importers report
    }
    if (!result.Document) Finding("an import gave no document");
    if (!result.IsValid()) return;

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
}

}  // namespace TarelBarcode::Fuzzing
