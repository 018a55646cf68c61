#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace TarelBarcode::Core {

class IdentityQuery;
class PrinterTalk;
class RecordTemplate;

// What a language can do beyond printing a label; callers ask this instead of comparing ids.
struct LanguageCapabilities {
    bool StoredGraphics = false;  // an image sent once and recalled by name on later labels
};

// All a language says to its printers besides its jobs; a part the language lacks is none.
struct LanguageTalk {
    const PrinterTalk* Host = nullptr;  // status, host commands, formats per job, stored formats
    const IdentityQuery* Identity = nullptr;  // asks a network printer who it is
    std::optional<QByteArray> Calibration{};  // the fixed media calibration command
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
    // What the language says to its printers besides jobs; each language of the program gives its own.
    virtual LanguageTalk Talk() const { return {}; }
};

}  // namespace TarelBarcode::Core
