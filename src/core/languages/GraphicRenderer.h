#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/model/EnumNames.h"
#include "core/model/TextWrap.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace TarelBarcode::Core {

class LabelObject;
struct LabelDocument;

// Why Render drew nothing.
// TooLarge: a picture past the sizes a graphic can take.
TAREL_ENUM(GraphicProblem, None, ImageNotFound, NoEncoder, Empty, NotSupported, TooLarge)

// One rendered object. OffsetX/OffsetY (dots) place the bitmap's top-left corner relative
// to the object's anchor point, after rotation. Equal when they share the bitmap object.
struct RenderedGraphic {
    std::shared_ptr<const MonoBitmap> Bitmap;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    bool operator==(const RenderedGraphic&) const = default;
};

// What the compilers need of a renderer for objects they send as bitmaps, and the lines a text
// wraps in by the measure it draws with; the renderer library implements it, so the compilers
// don't depend on Qt Gui.
class IGraphicRenderer : public TextWrap::ILineBreaks {
public:
    virtual ~IGraphicRenderer() = default;

    // The graphic, or none with the problem set.
    virtual std::optional<RenderedGraphic> Render(const LabelObject& item, const LabelDocument& document,
                                                  const std::optional<QString>& value, int32_t dpi,
                                                  GraphicProblem& problem) const = 0;
};

}  // namespace TarelBarcode::Core
