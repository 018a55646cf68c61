#include "ui/viewmodels/labelsetup/SetupLengths.h"

#include "core/languages/PrinterLanguages.h"
#include "core/values/Decimal.h"
#include "ui/localization/Texts.h"

#include <QLocale>

#include <cmath>

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::LengthUnit;
using Localization::Texts;

namespace SetupLengths {

const std::vector<LengthUnit>& Units()
{
    static const std::vector<LengthUnit> units{LengthUnit::Millimeter, LengthUnit::Centimeter, LengthUnit::Inch};
    return units;
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0) return value;
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int places = std::clamp(14 - magnitude, 0, 20);
    const std::optional<Decimal> parsed = Decimal::Parse(QString::number(value, 'f', places));
    if (!parsed) return value;
    Decimal scale = 1;
    for (int i = 0; i < decimals; ++i) scale = scale * Decimal(10);
    const Decimal scaled = *parsed * scale;
    const Decimal whole = scaled.Truncate();
    const Decimal rest = (scaled - whole).Abs();
    Decimal rounded = scaled.Round(0);
    if (rest == Decimal::Parse(u"0.5").value()) {
        const bool even = whole.ToInt64Clamped(INT64_MIN, INT64_MAX) % 2 == 0;
        rounded = even ? whole : whole + (scaled.IsNegative() ? Decimal(-1) : Decimal(1));
    }
    return (rounded / scale).ToPlainString().toDouble();
}

double Show(int32_t micrometres, LengthUnit unit)
{
    return RoundHalfEven(Core::UnitConverter::ToUnit(micrometres, unit, Dpi), unit == LengthUnit::Millimeter ? 2 : 3);
}

std::optional<int32_t> Take(std::optional<double> value, LengthUnit unit)
{
    if (!value || *value < 0) return std::nullopt;
    try {
        return Core::UnitConverter::FromUnit(*value, unit, Dpi);
    } catch (const std::exception&) {
        // Beyond 32 bits or not a number: the stored length stays.
        return std::nullopt;
    }
}

QString UnitSuffix(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Centimeter:
        return QStringLiteral("cm");
    case LengthUnit::Inch:
        return QStringLiteral("in");
    default:
        return QStringLiteral("mm");
    }
}

double Increment(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Millimeter:
        return 0.5;
    case LengthUnit::Centimeter:
        return 0.05;
    default:
        return 0.01;
    }
}

QString NumberFormat(LengthUnit unit)
{
    return unit == LengthUnit::Millimeter ? QStringLiteral("0.##") : QStringLiteral("0.###");
}

QString Number(double value, int decimals)
{
    return Localization::TrimmedNumber(value, decimals, Texts::Current().Culture());
}

QString Size(int32_t width, int32_t length, LengthUnit unit)
{
    return Number(Core::UnitConverter::ToUnit(width, unit, Dpi)) + QStringLiteral(" × ")
        + Number(Core::UnitConverter::ToUnit(length, unit, Dpi)) + QLatin1Char(' ') + UnitSuffix(unit);
}

QString PrinterDetails(const Printing::PrinterProfile& printer)
{
    const Core::IPrinterLanguage* language = Core::PrinterLanguages::Find(printer.LanguageId);
    const QString name = language ? language->DisplayName() : printer.LanguageId;
    return name + QStringLiteral(" · ") + QString::number(printer.Dpi) + QStringLiteral(" dpi · ")
        + printer.ConnectionText();
}

int IndexIn(const std::vector<Printing::PrinterProfile>& copy, const std::vector<Printing::PrinterProfile>& store,
            const Printing::PrinterProfile* found)
{
    if (!found || store.empty()) return -1;
    const auto index = found - store.data();
    if (index < 0 || index >= static_cast<std::ptrdiff_t>(copy.size())) return -1;
    return static_cast<int>(index);
}

}  // namespace SetupLengths

namespace WizardConverters {

QString StepNumber(int step)
{
    return QString::number(step + 1);
}

double RotatedAngle(bool rotated)
{
    return rotated ? 180.0 : 0.0;
}

QString UnitName(LengthUnit unit)
{
    switch (unit) {
    case LengthUnit::Centimeter:
        return Texts::Current()[QStringLiteral("UnitCm")];
    case LengthUnit::Inch:
        return Texts::Current()[QStringLiteral("UnitIn")];
    default:
        return Texts::Current()[QStringLiteral("UnitMm")];
    }
}

}  // namespace WizardConverters

}  // namespace TarelBarcode::UI::ViewModels
