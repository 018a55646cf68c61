#include "core/editing/LabelValidator.h"

#include "core/barcodes/BarcodeData.h"
#include "core/editing/LabelEditing.h"
#include "core/model/FieldLengths.h"
#include "core/model/LabelLayout.h"
#include "core/model/PrinterFonts.h"
#include "core/model/Units.h"
#include "core/values/ValueResolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TarelBarcode::Core {

namespace {

QString Tenths(int64_t tenths)
{
    if (tenths == 0) return QStringLiteral("0");
    const bool negative = tenths < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
    QString text = QString::number(magnitude / 10);
    if (magnitude % 10 != 0) text += u'.' + QString::number(magnitude % 10);
    return negative ? u'-' + text : text;
}

// A formula whose text no printer field takes, worked out with the label's own values (initial
// and sample values): said here, so that it shows before anything is printed.
bool FormulaTooLong(const LabelDocument& document, const ValueSource& source, const PrintJob& sample)
{
    if (source.Kind != ValueSourceKind::Variable
        || !VariableAs<FormulaVariable>(ValueResolver::Find(document, source.VariableName)))
        return false;
    const ResolvedValue value = ValueResolver::Resolve(source, document, sample, 0);
    return value.Error && value.Error->Code == FormulaErrorCode::TextTooLong;
}

bool ObjectFits(const LabelObject& object, int32_t dpi)
{
    const Box b = LabelLayout::Bounds(object);
    for (int64_t v : {int64_t{object.X}, int64_t{object.Y}, int64_t{object.Width}, int64_t{object.Height}, int64_t{b.X},
                      int64_t{b.Y}, b.Right(), b.Bottom()})
        if (!LabelLayout::FitsInDots(v, dpi)) return false;
    return true;
}

}  // namespace

QString LabelValidator::Millimeters(int64_t micrometres)
{
    // Tenths of a millimetre, halves away from zero.
    const int64_t tenths = micrometres >= 0 ? (micrometres + 50) / 100 : -((-micrometres + 50) / 100);
    return Tenths(tenths);
}

QString LabelValidator::OneDecimal(double value)
{
    if (!std::isfinite(value)) return QString::number(value);
    // Past what 64 bits of tenths hold, a double has no decimals left to show.
    const double tenths = std::round(value * 10.0);
    if (!(std::abs(tenths) < 9.2e18)) return QString::number(value, 'f', 0);
    return Tenths(static_cast<int64_t>(tenths));
}

std::vector<PrintWarning> LabelValidator::Validate(const LabelDocument& document, int32_t dpi,
                                                   const TextWrap::ILineBreaks* breaks)
{
    const int64_t width = document.Setup.Width;
    const int64_t height = document.Setup.Height;
    const int64_t dot = UnitConverter::FromDots(1, dpi < 2 ? 1 : dpi);

    // What the compilers refuse as beyond the printer's dots is reported here first.
    if (!LabelLayout::SetupFits(document.Setup, dpi)) return {PrintWarning::Of(WarningCode::SetupOutOfRange)};

    std::vector<PrintWarning> findings;
    if (const Variable* variable = VariableWithLengthOutOfRange(document.Variables))
        findings.push_back(LengthOutOfRangeWarning(*variable));
    const PrintJob sample;
    for (const LabelObject* object : LabelLayout::PrintableObjects(document.Objects)) {
        if (!ObjectFits(*object, dpi)) {
            findings.push_back(PrintWarning::Of(WarningCode::ObjectOutOfRange, object->Name));
            continue;
        }
        if (const ValueSource* source = PrintedSource(*object); source && FormulaTooLong(document, *source, sample))
            findings.push_back(PrintWarning::Of(WarningCode::FormulaError, object->Name, source->VariableName));
        if (object->Kind() != ObjectKind::Line && (object->Width < 1 || object->Height < 1)) continue;

        const Box b = LabelLayout::Bounds(*object);
        if (b.Right() > 0 && b.Bottom() > 0 && b.X < width && b.Y < height) {
            const int64_t overshoot = std::max({-int64_t{b.X}, -int64_t{b.Y}, b.Right() - width, b.Bottom() - height});
            if (overshoot > dot / 2)
                findings.push_back(
                    PrintWarning::Of(WarningCode::ObjectPartlyOutside, object->Name, Millimeters(overshoot)));
        } else {
            findings.push_back(PrintWarning::Of(WarningCode::ObjectOutsideLabel, object->Name));
        }

        if (const auto* barcode = ObjectAs<BarcodeObject>(object); barcode && barcode->XDimension < dot)
            findings.push_back(PrintWarning::Of(WarningCode::ModuleBelowPrinter, object->Name, QString::number(dpi)));
        if (const auto* text = ObjectAs<TextObject>(object); text && text->Font.SizePoints < 4.0)
            findings.push_back(
                PrintWarning::Of(WarningCode::TextTooSmall, object->Name, OneDecimal(text->Font.SizePoints)));
        if (const auto* text = ObjectAs<TextObject>(object)) {
            const QString value = ValueResolver::Resolve(text->Source, document, sample, 0).Text;
            const QString missing =
                text->Font.IsPrinterFont ? PrinterFonts::Missing(value, document.Printer.LanguageId) : QString();
            if (!missing.isEmpty())
                findings.push_back(PrintWarning::Of(WarningCode::PrinterFontMissingCharacters, object->Name, missing));
            if (const auto needed = TextWrap::Overflow(breaks, *text, value, dpi))
                findings.push_back(
                    PrintWarning::Of(WarningCode::TextOverflowsBlock, object->Name, QString::number(*needed)));
        }
        if (const auto* barcode = ObjectAs<BarcodeObject>(object)) {
            const QString value = ValueResolver::Resolve(barcode->Source, document, sample, 0).Text;
            if (const auto corrected = BarcodeData::CorrectedCheckDigit(*barcode, value))
                findings.push_back(PrintWarning::Of(WarningCode::CheckDigitCorrected, object->Name, *corrected));
        }
    }
    return findings;
}

std::vector<PrintWarning> LabelValidator::Merge(const std::vector<PrintWarning>& first,
                                                const std::vector<PrintWarning>& second)
{
    std::vector<PrintWarning> merged;
    for (const auto* list : {&first, &second})
        for (const auto& warning : *list)
            if (std::find(merged.begin(), merged.end(), warning) == merged.end()) merged.push_back(warning);
    std::stable_sort(merged.begin(), merged.end(), [](const PrintWarning& a, const PrintWarning& b) {
        return static_cast<int32_t>(a.Severity) > static_cast<int32_t>(b.Severity);
    });
    return merged;
}

}  // namespace TarelBarcode::Core
