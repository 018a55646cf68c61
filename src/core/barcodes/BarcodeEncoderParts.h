#pragma once

// The encoder's own tables and look-alikes, shared by the files of BarcodeEncoder only.

#include "core/barcodes/BarcodeSymbol.h"
#include "core/model/LabelObjects.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace TarelBarcode::Core::EncoderParts {

// Bars of alternating elements starting with a bar: '0' narrow (1 module), '1' wide (ratio modules).
BarcodeSymbol FromElements(QStringView elements, double ratio, const QString& text);

// Bars from module widths alternating bar and space, starting with a bar.
BarcodeSymbol FromWidths(const std::vector<int32_t>& widths, const QString& text);

QString Code11Elements(QStringView data);
QString Industrial2Of5Elements(QStringView digits);
QString PlesseyElements(QStringView hexDigits, bool anker);

// Module widths of a Code 128 symbol held in one code set; throws std::invalid_argument
// for data the set cannot hold.
std::vector<int32_t> Code128Widths(QStringView data, Code128Subset subset);

BarcodeSymbol Postnet(QStringView digits);

// Look-alikes of the symbologies without an encoder, seeded by the prepared data.
BarcodeSymbol Approximate(const BarcodeObject& barcode, const PreparedBarcode& prepared);

}  // namespace TarelBarcode::Core::EncoderParts
