// JPEG pictures as a label embeds them, decoded for its dots at a size the first byte picks:
// the decoder may only fail, or give a grey picture of its own size shrunk by 1, 2, 4 or 8 and
// never smaller than what it fills.

#include "FuzzSupport.h"

#include "rendering/RenderingSteps.h"

using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const double side = 1 + data[0] * 4;  // up to 1,021 dots
    const QByteArray bytes = Bytes(data + 1, size - 1);
    const auto needed = [side](QSize) { return QSizeF(side, side); };
    const std::optional<DecodedPicture> decoded = Steps::DecodeJpegGrey(bytes, needed);
    if (!decoded || decoded->Picture.isNull()) return 0;
    const int32_t d = decoded->Reduction;
    if (d != 1 && d != 2 && d != 4 && d != 8) Finding("a reduction that is no power of two up to 8");
    if (decoded->Picture.format() != QImage::Format_Grayscale8) Finding("a picture that is not grey");
    const QSize full = decoded->FullSize;
    if (decoded->Picture.width() != (full.width() + d - 1) / d
        || decoded->Picture.height() != (full.height() + d - 1) / d)
        Finding("a picture that is not its own size shrunk by its reduction");
    if (d > 1 && (decoded->Picture.width() < side || decoded->Picture.height() < side))
        Finding("a picture shrunk past the size it fills");
    return 0;
}
