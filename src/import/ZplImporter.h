#pragma once

#include "core/model/Cancellation.h"
#include "import/ImportNote.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace TarelBarcode::Core {

// Imports ZPL II code: the first label format that draws anything becomes a new label.
class ZplImporter {
public:
    // Throws ArgumentOutOfRangeError for a dpi outside 100 to 1200, and ArithmeticOverflowError
    // for a dot value whose micrometres do not fit 32 bits; nothing else in the code makes it fail.
    static ZplImportResult Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                  const CancellationToken& token = {});

    // "^XA" or "~DG", in any case, within the first 8192 bytes.
    static bool LooksLikeZpl(const QByteArray& bytes);

    class Builder;
    struct Field;
};

}  // namespace TarelBarcode::Core
