#include "ui/viewmodels/properties/PropertiesTables.h"

#include "ui/localization/Texts.h"
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include <QCollator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;

QString SpecialCharacter::Text() const
{
    return QStringLiteral("%1").arg(Code, 3, 10, QLatin1Char('0')) + QStringLiteral("  ") + Name.leftJustified(4)
        + QLatin1Char(' ') + Description;
}

namespace PropertiesTables {

const std::array<QString, 32>& ControlCharacterNames()
{
    static const std::array<QString, 32> names = {
        QStringLiteral("NUL"), QStringLiteral("SOH"), QStringLiteral("STX"), QStringLiteral("ETX"),
        QStringLiteral("EOT"), QStringLiteral("ENQ"), QStringLiteral("ACK"), QStringLiteral("BEL"),
        QStringLiteral("BS"),  QStringLiteral("HT"),  QStringLiteral("LF"),  QStringLiteral("VT"),
        QStringLiteral("FF"),  QStringLiteral("CR"),  QStringLiteral("SO"),  QStringLiteral("SI"),
        QStringLiteral("DLE"), QStringLiteral("DC1"), QStringLiteral("DC2"), QStringLiteral("DC3"),
        QStringLiteral("DC4"), QStringLiteral("NAK"), QStringLiteral("SYN"), QStringLiteral("ETB"),
        QStringLiteral("CAN"), QStringLiteral("EM"),  QStringLiteral("SUB"), QStringLiteral("ESC"),
        QStringLiteral("FS"),  QStringLiteral("GS"),  QStringLiteral("RS"),  QStringLiteral("US"),
    };
    return names;
}

const std::array<QString, 32>& ControlCharacterDescriptions()
{
    static const std::array<QString, 32> descriptions = {
        QStringLiteral("Null"),
        QStringLiteral("Start of Heading"),
        QStringLiteral("Start of Text"),
        QStringLiteral("End of Text"),
        QStringLiteral("End of Transmission"),
        QStringLiteral("Enquiry"),
        QStringLiteral("Acknowledge"),
        QStringLiteral("Bell"),
        QStringLiteral("Back Space"),
        QStringLiteral("Horizontal Tab"),
        QStringLiteral("Line Feed"),
        QStringLiteral("Vertical Tab"),
        QStringLiteral("Form Feed"),
        QStringLiteral("Carriage Return"),
        QStringLiteral("Shift Out"),
        QStringLiteral("Shift In"),
        QStringLiteral("Data Link Escape"),
        QStringLiteral("Device Control 1"),
        QStringLiteral("Device Control 2"),
        QStringLiteral("Device Control 3"),
        QStringLiteral("Device Control 4"),
        QStringLiteral("Negative Acknowledge"),
        QStringLiteral("Synchronous Idle"),
        QStringLiteral("End Transmission Block"),
        QStringLiteral("Cancel"),
        QStringLiteral("End of Medium"),
        QStringLiteral("Substitute"),
        QStringLiteral("Escape"),
        QStringLiteral("File Separator"),
        QStringLiteral("Group Separator"),
        QStringLiteral("Record Separator"),
        QStringLiteral("Unit Separator"),
    };
    return descriptions;
}

const std::vector<SpecialCharacter>& SpecialCharacters()
{
    static const std::vector<SpecialCharacter> list = [] {
        std::vector<SpecialCharacter> all;
        for (int32_t code = 1; code < 32; ++code)
            if (code != 10 && code != 13)
                all.push_back({code, ControlCharacterNames()[code], ControlCharacterDescriptions()[code]});
        return all;
    }();
    return list;
}

const std::array<Core::DitheringMode, 5>& DitherModes()
{
    using Core::DitheringMode;
    static const std::array<DitheringMode, 5> modes = {DitheringMode::AutoThreshold, DitheringMode::FloydSteinberg,
                                                       DitheringMode::Atkinson, DitheringMode::Ordered,
                                                       DitheringMode::Threshold};
    return modes;
}

const QStringList& SystemFontNames()
{
    // A function-local static is initialised once even when several threads ask at once.
    static const QStringList names = [] {
        QStringList unique;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return unique;
        QSet<QString> seen;
        for (const QString& family : QFontDatabase::families()) {
            const QString folded = family.toCaseFolded();
            if (seen.contains(folded)) continue;
            seen.insert(folded);
            unique.push_back(family);
        }
        QCollator collator(Localization::Texts::Current().Culture());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(unique.begin(), unique.end(),
                         [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        return unique;
    }();
    return names;
}

const Decimal& UmPerPoint()
{
    static const Decimal value = *Decimal::Parse(u"352.77777777777777777777777778");
    return value;
}

const std::vector<int32_t>& FontSizes()
{
    static const std::vector<int32_t> sizes = {4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 16, 18,
                                               20, 22, 24, 28, 32, 36, 40, 48, 56, 64, 72};
    return sizes;
}

const std::array<void (BarcodePropertiesViewModel::*)(), 19>& BarcodeCapabilitySignals()
{
    using VM = BarcodePropertiesViewModel;
    static const std::array<void (VM::*)(), 19> table = {
        &VM::SymbologyNameChanged,
        &VM::HasModuleChanged,
        &VM::HasBarHeightChanged,
        &VM::HasRatioChanged,
        &VM::HasHumanReadableChanged,
        &VM::HasCheckDigitOptionChanged,
        &VM::HasCheckModeChanged,
        &VM::HasBearerChanged,
        &VM::IsCode128Changed,
        &VM::IsQrChanged,
        &VM::IsDataMatrixChanged,
        &VM::IsPdf417Changed,
        &VM::IsMicroPdf417Changed,
        &VM::HasRowHeightChanged,
        &VM::IsAztecChanged,
        &VM::IsMaxiCodeChanged,
        &VM::IsDataBarStackedChanged,
        &VM::IsGs1DataChanged,
        &VM::IsApproximatePreviewChanged,
    };
    return table;
}

}  // namespace PropertiesTables

namespace PropertiesNumbers {

Decimal RoundHalfEven(const Decimal& value, int decimals)
{
    if (value.Scale() <= decimals) return value;
    Decimal scale(1);
    for (int i = 0; i < decimals; ++i) scale = scale * Decimal(10);
    const Decimal shifted = value * scale;
    const Decimal whole = shifted.Truncate();
    const Decimal fraction = (shifted - whole).Abs();
    const Decimal half = *Decimal::FromParts(false, 5, 1);
    const auto cmp = fraction <=> half;
    bool away = cmp > 0;
    if (cmp == 0) {
        const QString digits = whole.MagnitudeDigits();
        away = !digits.isEmpty() && (digits.back().digitValue() % 2 != 0);
    }
    Decimal rounded = whole;
    if (away) rounded = value.IsNegative() ? whole - Decimal(1) : whole + Decimal(1);
    // Division by a power of ten is exact.
    return (rounded / scale).Round(decimals);
}

double ToDouble(const Decimal& value)
{
    return value.ToString().toDouble();
}

Decimal FromDouble(double value)
{
    if (!std::isfinite(value)) return Decimal(0);
    return Decimal::Parse(QString::number(value, 'g', 15)).value_or(Decimal(0));
}

int32_t WholePart(const Decimal& value)
{
    return static_cast<int32_t>(
        value.ToInt64Clamped(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t PointsToUm(const Decimal& points)
{
    try {
        return WholePart((points * PropertiesTables::UmPerPoint()).Round(0));
    } catch (const Core::DecimalOverflow&) {
        return points.IsNegative() ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
}

Decimal UmToPoints(int32_t micrometres)
{
    return RoundHalfEven(Decimal(micrometres) / PropertiesTables::UmPerPoint(), 2);
}

}  // namespace PropertiesNumbers

}  // namespace TarelBarcode::UI::ViewModels
