#pragma once

#include "core/languages/CompileOptions.h"
#include "core/languages/CompileResult.h"
#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"

#include <QString>

namespace TarelBarcode::Core {

// One printer language. Implementations keep no state between compiles.
class IPrinterLanguage {
public:
    virtual ~IPrinterLanguage() = default;

    // Short lower-case identifier kept in printer profiles and documents.
    virtual QString Id() const = 0;
    virtual QString DisplayName() const = 0;
    // Extension of saved printer code, with the dot.
    virtual QString FileExtension() const = 0;
    // Label content never throws: every problem becomes a warning.
    virtual CompileResult Compile(const LabelDocument& document, const PrintJob& job,
                                  const CompileOptions& options) const = 0;
    // A compile without a renderer: objects that need a bitmap are left out with a warning.
    CompileResult Compile(const LabelDocument& document, const PrintJob& job) const
    {
        return Compile(document, job, CompileOptions{});
    }
};

}  // namespace TarelBarcode::Core
