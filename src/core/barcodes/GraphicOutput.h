#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/model/EnumNames.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace TarelBarcode::Core {

class BarcodeObject;
class LabelObject;
struct LabelDocument;

// Why Render drew nothing.
TAREL_ENUM(GraphicProblem, None, ImageNotFound, NoEncoder, Empty, NotSupported)

// One rendered object. OffsetX/OffsetY (dots) place the bitmap's top-left corner relative
// to the object's anchor point, after rotation. Equal when they share the bitmap object.
struct RenderedGraphic {
    std::shared_ptr<const MonoBitmap> Bitmap;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    bool operator==(const RenderedGraphic&) const = default;
};

// The data columns and rows the encoder chooses for a PDF417 symbol.
struct Pdf417ShapeResult {
    bool Found = false;
    int32_t Columns = 0;
    int32_t Rows = 0;
    bool operator==(const Pdf417ShapeResult&) const = default;
};

// What the compilers need of the renderer, without depending on it.
class IGraphicRenderer {
public:
    virtual ~IGraphicRenderer() = default;

    // Not found, with 0 and 0, when no symbol of 1-30 columns and 3-90 rows results.
    virtual Pdf417ShapeResult Pdf417Shape(const BarcodeObject& barcode, const QString& data) const = 0;

    // The graphic, or none with the problem set.
    virtual std::optional<RenderedGraphic> Render(const LabelObject& item, const LabelDocument& document,
                                                  const std::optional<QString>& value, int32_t dpi,
                                                  GraphicProblem& problem) const = 0;
};

// The renderer slot. Set once by the application at start, before any compile, then only
// read; while it is empty the compilers leave graphics out with a warning.
struct GraphicOutput {
    static inline std::shared_ptr<const IGraphicRenderer> Renderer;
};

}  // namespace TarelBarcode::Core
