#pragma once

// Shared by the label-file targets: a label read, written back and read again, checked, and
// compiled into every language. Reading may refuse the bytes, but nothing after a successful read
// may throw or change.

#include "FuzzSupport.h"

#include "core/editing/LabelValidator.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrintLayout.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/LabelLayout.h"
#include "core/model/TlabSerializer.h"

#include <QDateTime>
#include <QTimeZone>

namespace TarelBarcode::Fuzzing {

inline void CheckLabel(const char* data, qsizetype size)
{
    using namespace TarelBarcode::Core;
    LabelDocument document;
    try {
        document = TlabSerializer::Deserialize(data, size);
    } catch (const TlabFormatException&) {
        return;
    }

    const QByteArray saved = TlabSerializer::Serialize(document);
    try {
        LabelDocument again = TlabSerializer::Deserialize(saved);
        if (TlabSerializer::Serialize(again) != saved) Finding("a saved label reads back differently");
    } catch (const TlabFormatException& e) {
        Finding("a saved label can't be reopened:", e.Message());
    }

    LabelValidator::Validate(document, document.Printer.Dpi);
    // A sheet's page holds every object once per cell: a few bytes can ask for a page that takes
    // longer than the fuzzer waits, which is work, not a hang.
    const int64_t placed = int64_t{PrintLayout::CellsPerPage(document.Setup)}
        * static_cast<int64_t>(LabelLayout::PrintableObjects(document.Objects).size());
    if (placed > 2000) return;
    PrintJobSettings settings;
    settings.FixedTime = QDateTime(QDate(2024, 3, 5), QTime(10, 30), QTimeZone::utc());
    const PrintJob job(settings);
    for (const IPrinterLanguage* language : PrinterLanguages::All()) JobCompiler::Compile(*language, document, job);
}

}  // namespace TarelBarcode::Fuzzing
