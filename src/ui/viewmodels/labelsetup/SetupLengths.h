#pragma once

#include "core/model/Units.h"
#include "printing/PrinterProfile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace TarelBarcode::UI::ViewModels {

// Lengths of the set-up screens: micrometres inside, decimals in the display unit outside. Every
// conversion uses 203 dpi, which only the dot unit would notice.
namespace SetupLengths {

constexpr int32_t Dpi = 203;

// The units the set-up screens offer.
const std::vector<Core::LengthUnit>& Units();

// The micrometres in the unit, rounded to 2 decimals in millimetres and 3 otherwise, halves to even.
double Show(int32_t micrometres, Core::LengthUnit unit);
// A value rounded to that many decimals, halves to even, after cutting it to 15 significant digits
// so that binary noise can't decide a tie.
double RoundHalfEven(double value, int decimals);

// The micrometres of an entry, or none for an empty or negative entry and for one that does not fit.
std::optional<int32_t> Take(std::optional<double> value, Core::LengthUnit unit);

QString UnitSuffix(Core::LengthUnit unit);
double Increment(Core::LengthUnit unit);
QString NumberFormat(Core::LengthUnit unit);
// At most `decimals` decimals without trailing zeros, in the text service's culture.
QString Number(double value, int decimals = 3);
// "100 × 50 mm": both lengths in the unit, unrounded, in the text service's culture.
QString Size(int32_t width, int32_t length, Core::LengthUnit unit);

// "ZPL II · 203 dpi · 10.0.0.5:9100": the printer's language name (its id when unknown), dpi and
// endpoint.
QString PrinterDetails(const Printing::PrinterProfile& printer);

// The index in the copy of the profile the store returned, or -1.
int IndexIn(const std::vector<Printing::PrinterProfile>& copy, const std::vector<Printing::PrinterProfile>& store,
            const Printing::PrinterProfile* found);

}  // namespace SetupLengths

// Value conversions the set-up screens show.
namespace WizardConverters {
QString StepNumber(int step);
double RotatedAngle(bool rotated);
QString UnitName(Core::LengthUnit unit);
}  // namespace WizardConverters

}  // namespace TarelBarcode::UI::ViewModels
