#include "ui/controls/SurfaceMeasure.h"

#include "ui/controls/SurfaceDrawing.h"

namespace TarelBarcode::UI::Controls {

Core::MeasuredSize SurfaceMeasure::MeasureText(const Core::TextObject& text, const Core::LabelDocument& document) const
{
    const Measured size = SurfaceDrawing::MeasureText(text, document);
    return {size.first, size.second};
}

Core::MeasuredSize SurfaceMeasure::MeasureBarcode(const Core::BarcodeObject& barcode,
                                                  const Core::LabelDocument& document) const
{
    const Measured size = SurfaceDrawing::MeasureBarcode(barcode, document);
    return {size.first, size.second};
}

}  // namespace TarelBarcode::UI::Controls
