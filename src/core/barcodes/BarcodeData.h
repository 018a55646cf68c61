#pragma once

#include "core/model/BarcodeOptions.h"
#include "core/model/EnumNames.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::Core {

TAREL_ENUM(BarcodeDataProblem, None, Empty, InvalidCharacters, InvalidLength, WrongCheckDigit, InvalidGs1)

struct Gs1Element {
    QString Ai;  // two to four digits
    QString Value;

    bool IsFixedLength() const;
    bool operator==(const Gs1Element&) const = default;
};

// A barcode value checked and prepared for its symbology.
struct PreparedBarcode {
    QString Data;  // handed to the encoder or printer command; "" when there is a problem
    QString Text;  // the human-readable interpretation; "" when there is a problem
    BarcodeDataProblem Problem = BarcodeDataProblem::None;
    std::optional<QString> Argument;  // fills "{0}" of the problem's message
    std::vector<Gs1Element> Gs1;  // parsed GS1 elements, in input order

    bool IsValid() const { return Problem == BarcodeDataProblem::None; }
    bool operator==(const PreparedBarcode&) const = default;
};

class BarcodeObject;

class BarcodeData {
public:
    // Never throws for any text; null options mean the defaults (include, generate, show).
    static PreparedBarcode Prepare(Core::Symbology symbology, const QString& data,
                                   const std::optional<CheckDigitOptions>& options = std::nullopt);
    // The same with what the object's details also ask of the data: a forced Code 128 code set
    // A or B refuses, by name, a character the set has no code for.
    static PreparedBarcode Prepare(const BarcodeObject& barcode, const QString& data);

    // The text key of a problem's message; "" for None.
    static QString ProblemKey(BarcodeDataProblem problem);

    // PDF417 security level chosen from the data length when the object sets none.
    static int32_t Pdf417SecurityLevel(const QString& data);

    // The predefined data length of an AI, by its first two digits; none for variable-length AIs.
    static std::optional<int32_t> Gs1FixedLength(QStringView ai);

    // prefix, then AI + value per element, the separator after every variable-length element but the last.
    static QString Gs1Encoded(const std::vector<Gs1Element>& elements, const QString& prefix, const QString& separator);

    // The twelve-digit UPC-A number of a prepared UPC-E ("01234565" gives "012345000065"); "" for other text.
    static QString UpcEExpanded(const QString& prepared);

    // Where a typed check digit prints corrected: the element, the typed and the printed digit
    // ("(01) 4 → 3"); none where it is right, refused or added.
    static std::optional<QString> CorrectedCheckDigit(const BarcodeObject& barcode, const QString& value);

    // The GS1 modulo-10 check digit of ASCII digits (weight 3 on the rightmost).
    static int32_t Gs1CheckDigit(QStringView digits);
};

}  // namespace TarelBarcode::Core
