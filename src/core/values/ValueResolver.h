#pragma once

#include "core/model/LabelDocument.h"
#include "core/model/PrintJob.h"
#include "core/model/ValueSource.h"
#include "core/values/ResolvedValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// Turns value sources into printed texts for a document, a job and a label index.
class ValueResolver {
public:
    // Never throws for label content: refused patterns, unknown cultures and values beyond
    // range come back as Error like formula errors do.
    static ResolvedValue Resolve(const ValueSource& source, const LabelDocument& document, const PrintJob& job,
                                 int32_t labelIndex);
    // A field variable's value for a record's pass, from the record's fields alone: what Resolve
    // gives for that pass, without the pass.
    static ResolvedValue ResolveField(const DatabaseFieldVariable& variable, const TextMap& fields);
    // The first variable whose name matches ignoring case, or null.
    static const Variable* Find(const LabelDocument& document, const std::optional<QString>& name);
    static const Variable* Find(const LabelDocument& document, const QString& name);
    static ResolvedValue RfidValueOf(const RfidVariable& variable, const LabelDocument& document, const PrintJob& job,
                                     int32_t labelIndex);
    // The counters a source depends on, directly or through formulas, in the order first reached.
    static std::vector<const CounterVariable*> CountersBehind(const LabelDocument& document,
                                                              const std::optional<ValueSource>& source);
    // The same for several sources at once, each counter once.
    static std::vector<const CounterVariable*> CountersBehind(const LabelDocument& document,
                                                              const std::vector<const ValueSource*>& sources);
    static bool IsFormulaWithCounter(const LabelDocument& document, const std::optional<ValueSource>& source);

    // The TID every preview and computed value shows; the printer reads the real one.
    static inline const QString SampleTid = QStringLiteral("E2801160600002084F1A27B3");
};

}  // namespace TarelBarcode::Core
