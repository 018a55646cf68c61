#pragma once

#include "core/barcodes/MonoBitmap.h"

#include <QString>
#include <QStringView>

namespace TarelBarcode::Core {

// Writes a bitmap as a ZPL II graphic field in the printer's ASCII compression.
class ZplGraphics {
public:
    // "^GFA,<total>,<total>,<bytes per row>," followed by the compressed rows; no line breaks.
    static QString GraphicField(const MonoBitmap& bitmap);

    // Every row in upper-case hexadecimal; a row equal to the one before is ":" alone.
    static QString Compress(const MonoBitmap& bitmap);

    // One row's hexadecimal text: trailing zeros become ","; runs of a repeated digit (trailing
    // "F"s too, never "!") are written with their repeat letters.
    static QString CompressRow(QStringView hexRow);

    // The count letters of a run of n >= 2: "z" per 400, then "g"-"y" per 20, then "G"-"Y".
    static QString RepeatCode(int32_t count);
};

}  // namespace TarelBarcode::Core
