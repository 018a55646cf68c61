#pragma once

#include "core/barcodes/BarcodeSymbol.h"
#include "core/model/LabelObjects.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace TarelBarcode::Core {

// The data columns and rows the encoder chooses for a PDF417 symbol.
struct Pdf417ShapeResult {
    bool Found = false;
    int32_t Columns = 0;
    int32_t Rows = 0;
    bool operator==(const Pdf417ShapeResult&) const = default;
};

// Turns a barcode object and its data into a symbol. Stateless; safe on any thread.
class BarcodeEncoder {
public:
    // Never throws for data: a preparation problem or a writer's refusal gives the placeholder.
    static BarcodeSymbol Encode(const BarcodeObject& barcode, const QString& data);

    // Not found, with 0 and 0, when no symbol of 1-30 columns and 3-90 rows results.
    static Pdf417ShapeResult Pdf417Shape(const BarcodeObject& barcode, const QString& data);

    // The shape a printer takes for a PDF417 given neither columns nor rows: two rows for every
    // data column (72 codewords make 6 columns of 12 rows), as near as the data allows; fewer
    // columns on a tie.
    static Pdf417ShapeResult Pdf417TwiceAsManyRows(const Pdf417Details& details, const QString& data);

    // The seed of the look-alikes: FNV-1a over the UTF-16 code units, top bit cleared.
    static int32_t StableHash(QStringView text);

    // The Code 128 symbol characters Encode draws for Code 128 and the GS1-128 kinds, from the start
    // character to the last data character (no check character, no stop); empty when it draws none.
    static std::vector<int32_t> Code128Values(const BarcodeObject& barcode, const QString& data);
    // Code128Values(barcode, data).size(), without allocating for Code 128 data in the automatic sets.
    static size_t Code128Count(const BarcodeObject& barcode, const QString& data);

    // Code 11 check value: weights 1..maxWeight repeating from the rightmost value, modulo 11.
    static int32_t Code11CheckValue(const std::vector<int32_t>& values, int32_t maxWeight);
};

}  // namespace TarelBarcode::Core
