#pragma once

// The encoder's own tables and look-alikes, shared by the files of BarcodeEncoder only.

#include "core/barcodes/BarcodeSymbol.h"
#include "core/model/LabelObjects.h"

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

namespace TarelBarcode::Core::EncoderParts {

// Bars of alternating elements starting with a bar: '0' narrow (1 module), '1' wide (ratio modules).
BarcodeSymbol FromElements(std::string_view elements, double ratio, const QString& text);

// Bars from module widths as digits, alternating bar and space, starting with a bar.
BarcodeSymbol FromWidths(std::string_view widths, const QString& text);

// Narrow/wide elements; each throws std::invalid_argument for data it cannot hold.
std::string Code11Elements(QStringView data);
std::string Code39Elements(QStringView data);
std::string CodabarElements(QStringView data);
std::string InterleavedElements(QStringView digits);
std::string Industrial2Of5Elements(QStringView digits);
std::string MsiElements(QStringView digits);
std::string PlesseyElements(QStringView hexDigits, bool anker);

// Module widths as digits.
std::string Code93Widths(QStringView data);
std::string EanUpcWidths(QStringView digits, Symbology symbology);
// gs1: U+00F1-U+00F4 are FNC1-FNC4 (the GS1 paths only); otherwise every Latin-1 character is data,
// the upper half through FNC4.
std::string Code128Widths(QStringView data, Code128Subset subset, bool gs1 = false);
// The symbol characters behind Code128Widths, from the start character to the last data character.
std::vector<int32_t> Code128Values(QStringView data, Code128Subset subset, bool gs1 = false);
// The symbol of those characters with its check character and stop.
std::string Code128Widths(std::vector<int32_t> values);

// The sum of the values weighted 1, 2, ... maxWeight, 1, ... from the rightmost value on.
int64_t WeightedFromRight(const std::vector<int32_t>& values, int32_t maxWeight);

// Code 128 symbol characters from the start character on, fewest first; gs1 as for Code128Widths.
std::vector<int32_t> Code128AutoValues(QStringView data, bool gs1 = false);
// How many those are, without allocating for data of ordinary length.
size_t Code128AutoCount(QStringView data, bool gs1 = false);

BarcodeSymbol Postnet(QStringView digits);

// Look-alikes of the symbologies without an encoder, seeded by the prepared data.
BarcodeSymbol Approximate(const BarcodeObject& barcode, const PreparedBarcode& prepared);

}  // namespace TarelBarcode::Core::EncoderParts
