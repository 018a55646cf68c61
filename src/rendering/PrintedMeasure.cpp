/*
 * Sizes a text or barcode object from the value it shows at design time. Both measures resolve the
 * object's source through ShownValue with a default job at index 0, then pass the string to
 * TextMeasure or BarcodeEncoder. Text is measured at the document's resolution, while a barcode's
 * size comes from its encoded modules times XDimension, without any dpi.
 */
#include "rendering/PrintedMeasure.h"

#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeLayout.h"
#include "core/values/ValueResolver.h"
#include "rendering/TextMeasure.h"

#include <cmath>
#include <limits>

namespace TarelBarcode::Rendering {

using namespace Core;

namespace {

// Converting a double outside int32's range is undefined in C++, so such values are pinned to the
// nearer limit first. NaN would pass both comparisons, hence its own test. The rest is cut toward
// zero: 12.9 gives 12.
int32_t Clamped(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

QString DesignValue(const ValueSource& source, const LabelDocument& document)
{
    return PrintedMeasure::ShownValue(source, document, PrintJob(), 0);
}

}  // namespace

QString PrintedMeasure::ShownValue(const ValueSource& source, const LabelDocument& document, const PrintJob& job,
                                   int32_t index)
{
    const ResolvedValue value = ValueResolver::Resolve(source, document, job, index);
    if (value.Missing) return QStringLiteral("«") + source.VariableName.value_or(QString()) + QStringLiteral("»");
    return value.Text;
}

int32_t PrintedMeasure::Dpi(const LabelDocument& document)
{
    return document.Printer.Dpi > 0 ? document.Printer.Dpi : 203;
}

// The measure the renderer draws by, so the stored size is the printed one whatever the screen.
MeasuredSize PrintedMeasure::MeasureText(const TextObject& text, const LabelDocument& document) const
{
    const TextSize size = TextMeasure::Measure(text, DesignValue(text.Source, document), Dpi(document));
    return {size.Width, size.Height};
}

MeasuredSize PrintedMeasure::MeasureBarcode(const BarcodeObject& barcode, const LabelDocument& document) const
{
    const BarcodeSymbol symbol = BarcodeEncoder::Encode(barcode, DesignValue(barcode.Source, document));
    const int64_t m = barcode.XDimension;
    // A symbol without modules counts as one row.
    const int64_t rows = symbol.Modules ? symbol.Modules->Rows() : 1;
    const auto clamp32 = [](int64_t v) { return Clamped(static_cast<double>(v)); };
    const MeasuredSize matrix{clamp32(symbol.Columns() * m), clamp32(rows * m)};
    switch (symbol.Kind) {
    case BarcodeSymbolKind::Linear: {
        // Summed in 64 bits so that large fields reach the clamp unwrapped: bars of 10000, bearers
        // of 500 and text of 3000 give 14000.
        const int64_t height = int64_t{barcode.BarHeight} + 2 * int64_t{BarcodeLayout::BearerThickness(barcode)}
            + (BarcodeLayout::ShowsHumanReadable(barcode) ? BarcodeLayout::HumanReadableHeight(barcode) : 0);
        // Rounded up first, as Clamped alone would drop a fraction.
        return {Clamped(std::ceil(static_cast<double>(m) * symbol.Width)), clamp32(height)};
    }
    case BarcodeSymbolKind::Matrix:
        return matrix;
    case BarcodeSymbolKind::Stacked:
        // RowHeight counts modules: 10 rows of 3 at an XDimension of 250 give 7500.
        return {matrix.Width, clamp32(rows * symbol.RowHeight * m)};
    case BarcodeSymbolKind::MaxiCode:
        // The fixed size is taken as it is, not scaled by XDimension.
        return symbol.FixedSize ? MeasuredSize{symbol.FixedSize->Width, symbol.FixedSize->Height} : matrix;
    }
    return matrix;
}

}  // namespace TarelBarcode::Rendering
