#include "ui/controls/MonoImages.h"

#include <cstring>
#include <vector>

namespace TarelBarcode::UI::Controls {

QImage MonoImages::ToBitmap(const Core::MonoBitmap& bitmap, bool opaque)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};  // no memory for it: the callers draw nothing
    constexpr int dotsPerMetre = 3780;  // 96 dpi
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    const QRgb black = 0xFF000000u;
    const QRgb background = opaque ? 0xFFFFFFFFu : 0x00000000u;
    std::vector<QRgb> row(static_cast<size_t>(bitmap.Width()));
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            row[static_cast<size_t>(x)] = bitmap.Get(x, y) ? black : background;
        std::memcpy(image.scanLine(y), row.data(), row.size() * sizeof(QRgb));
    }
    return image;
}

}  // namespace TarelBarcode::UI::Controls
