#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace TarelBarcode::Core {

// Rewrites the rows of a multi-column job so that every picture used more than once is
// downloaded once into printer memory, recalled where it was, and deleted at the end.
class ZplStoredGraphics {
public:
    // The whole job text; count is the number of pictures stored.
    static QString Hoist(const QStringList& formats, int32_t& count);
};

}  // namespace TarelBarcode::Core
