#pragma once

#include "core/model/Cancellation.h"
#include "import/ImportNote.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Core {

// The single entry of the import of printer code.
class LabelImporter {
public:
    // "zpl", "tspl" or "epl" from the first bytes of the code, or none.
    static std::optional<QString> Detect(const QByteArray& bytes);

    // Hands the code to the importer of its language; code of no known language goes to the ZPL
    // importer, whose result then says it is not ZPL. The importers' argument failures pass through;
    // a cancelled token stops the reading with OperationCanceledException.
    static ZplImportResult Import(const QByteArray& bytes, int32_t dpi, const QString& name,
                                  const CancellationToken& token = {});
    // The same for code whose language Detect already gave.
    static ZplImportResult Import(const QByteArray& bytes, int32_t dpi, const QString& name, const QString& language,
                                  const CancellationToken& token = {});
};

}  // namespace TarelBarcode::Core
