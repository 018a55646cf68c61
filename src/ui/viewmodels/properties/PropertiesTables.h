#pragma once

#include "core/model/LabelObjects.h"
#include "core/values/Decimal.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

class BarcodePropertiesViewModel;

// A field that may be empty and may hold more decimals than it shows.
using OptionalDecimal = std::optional<Core::Decimal>;

// One entry of the "insert special character" menu.
struct SpecialCharacter {
    int32_t Code = 0;
    QString Name;
    QString Description;

    // "<GS>"
    QString Token() const { return QLatin1Char('<') + Name + QLatin1Char('>'); }
    // "029  GS   Group Separator"
    QString Text() const;
    bool operator==(const SpecialCharacter&) const = default;
};

// The tables every properties panel shares; built once, never changed.
namespace PropertiesTables {

// Abbreviation and English name of the ASCII control codes 0 to 31.
const std::array<QString, 32>& ControlCharacterNames();
const std::array<QString, 32>& ControlCharacterDescriptions();
// Codes 1 to 31 without LF and CR, in code order.
const std::vector<SpecialCharacter>& SpecialCharacters();

// The dithering mode of each row of the dithering list.
const std::array<Core::DitheringMode, 5>& DitherModes();

// Installed font families by their primary name, without case-only duplicates, sorted for the
// current language ignoring case; read once per process. Empty without a GUI application.
const QStringList& SystemFontNames();

// Micrometres per point: the decimal nearest to 25400 / 72.
const Core::Decimal& UmPerPoint();

// The standard point sizes of the size list.
const std::vector<int32_t>& FontSizes();

// The change signals the barcode group raises on every load, in that order.
const std::array<void (BarcodePropertiesViewModel::*)(), 19>& BarcodeCapabilitySignals();

}  // namespace PropertiesTables

// Exact arithmetic of the panel's numeric fields.
namespace PropertiesNumbers {

// To that many decimals, halves to the even digit.
Core::Decimal RoundHalfEven(const Core::Decimal& value, int decimals);
double ToDouble(const Core::Decimal& value);
// The nearest decimal of a model double (a ratio from a file, a font size).
Core::Decimal FromDouble(double value);
// The whole part toward zero, limited to the 32-bit range.
int32_t WholePart(const Core::Decimal& value);

// Points to whole micrometres, halves away from zero; points from micrometres to hundredths,
// halves to even.
int32_t PointsToUm(const Core::Decimal& points);
Core::Decimal UmToPoints(int32_t micrometres);

}  // namespace PropertiesNumbers

}  // namespace TarelBarcode::UI::ViewModels
