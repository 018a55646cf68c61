#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "rendering/GraphicRenderer.h"

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <optional>

namespace TarelBarcode::Rendering::Testing {

// Far enough from the label's edges that nothing is cut.
constexpr int32_t Inside = 100000;

struct Rendered {
    std::optional<Core::RenderedGraphic> Graphic;
    Core::GraphicProblem Problem = Core::GraphicProblem::None;

    const Core::MonoBitmap& Bitmap() const { return *Graphic->Bitmap; }
};

inline Rendered RenderObject(const Core::LabelObject& item, const std::optional<QString>& value = std::nullopt,
                             int32_t dpi = 203, const Core::LabelDocument& document = {})
{
    Rendered r;
    r.Graphic = GraphicRenderer().Render(item, document, value, dpi, r.Problem);
    return r;
}

inline int64_t BlackCount(const Core::MonoBitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int64_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) n += b.Get(x, y) ? 1 : 0;
    return n;
}

inline int64_t BlackCount(const Core::MonoBitmap& b)
{
    return BlackCount(b, 0, 0, b.Width(), b.Height());
}

inline QByteArray Encoded(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage Filled(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace TarelBarcode::Rendering::Testing
