#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace TarelBarcode::Core {

class PrinterTalk;
class RecordTemplate;

// What a language can do beyond printing a label; callers ask this instead of comparing ids.
struct LanguageCapabilities {
    bool StoredGraphics = false;  // an image sent once and recalled by name on later labels
    QByteArray CalibrationCommand;  // the fixed media calibration command; empty: the language has none
};

// One printer language. Implementations keep no state between compiles.
class IPrinterLanguage {
public:
    virtual ~IPrinterLanguage() = default;

    // Short lower-case identifier kept in printer profiles and documents.
    virtual QString Id() const = 0;
    virtual QString DisplayName() const = 0;
    // Extension of saved printer code, with the dot.
    virtual QString FileExtension() const = 0;
    virtual LanguageCapabilities Capabilities() const { return {}; }
    // Label content never throws: every problem becomes a warning.
    virtual CompileResult Compile(const LabelDocument& document, const PrintJob& job,
                                  const CompileOptions& options) const = 0;
    // A compile without a renderer: objects that need a bitmap are left out with a warning.
    CompileResult Compile(const LabelDocument& document, const PrintJob& job) const
    {
        return Compile(document, job, CompileOptions{});
    }
    // The code of a record pass of a job sharing parts, with slots for the record's values, that
    // later records of the job may be written from; none where the language or label has none.
    virtual std::shared_ptr<const RecordTemplate> TemplateFor(const LabelDocument& document, const PrintJob& pass,
                                                              const CompileOptions& options) const
    {
        return nullptr;
    }
    // What the language says to its printers besides jobs; none where they are asked nothing.
    virtual const PrinterTalk* Talk() const { return nullptr; }
};

}  // namespace TarelBarcode::Core
