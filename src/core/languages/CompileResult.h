#pragma once

#include "core/model/PrintWarning.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

// Where the code of a record's labels ends in Data: none of them prints before every byte up to
// End reached the printer.
struct LabelEnd {
    qsizetype End = 0;
    int32_t Labels = 0;
    bool operator==(const LabelEnd&) const = default;
};

// The printer code of one compile. Text is for showing only: it may name control bytes
// ("<ESC>") and stand in for image bytes, so whatever saves or sends code uses Data.
struct CompileResult {
    QByteArray Data;
    QString Text;
    std::vector<PrintWarning> Warnings;
    std::optional<QString> StoredFormat;  // the code that stores the format (ZPL storage mode)
    std::optional<QString> Recall;  // the code that prints from the stored format
    // Record by record, in order; only record jobs of one label a page have them.
    std::vector<LabelEnd> LabelEnds;

    bool HasErrors() const;
    bool operator==(const CompileResult&) const = default;
};

// Warning lists keep the order of first occurrence and hold each warning once, and an object's
// missing printer-font characters once.
class PrintWarnings {
public:
    // False when an equal warning was already listed (or the object's missing characters).
    static bool Add(std::vector<PrintWarning>& list, const PrintWarning& warning);
    static void Merge(std::vector<PrintWarning>& list, const std::vector<PrintWarning>& more);
};

// Label counts are worked out in 64 bits; an interface that returns 32 bits saturates
// instead of wrapping to a negative count.
int32_t SaturatedCount(int64_t count);

}  // namespace TarelBarcode::Core
