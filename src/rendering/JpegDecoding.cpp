#include "rendering/RenderingSteps.h"

// jpeglib.h wants FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <array>
#include <cmath>
#include <csetjmp>

namespace TarelBarcode::Rendering::Steps {

namespace {

struct ErrorExit {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->Jump, 1);
}

// Warnings (a file cut short, a corrupt stretch) leave a picture, as they do in Qt's decoder.
void Quiet(j_common_ptr)
{}

// All of libjpeg's work. An error comes back here by longjmp, so nothing in this frame may need
// a destructor while libjpeg runs; what it makes goes into out, which the caller owns.
bool Read(jpeg_decompress_struct& info, ErrorExit& error, const QByteArray& bytes, const NeededSize& needed,
          DecodedPicture& out)
{
    if (setjmp(error.Jump) != 0) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    out.FullSize = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    if (!Core::MonoBitmap::FitsLimits(info.image_width, info.image_height)) {
        out.TooLarge = true;
        return true;
    }
    // libjpeg gives grey from these; CMYK pictures take Qt's way.
    if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr
        && info.jpeg_color_space != JCS_RGB)
        return false;
    info.out_color_space = JCS_GRAYSCALE;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(ReductionFor(out.FullSize, needed(out.FullSize)));
    jpeg_start_decompress(&info);
    if (info.output_components != 1) return false;
    out.Reduction = static_cast<int32_t>(info.scale_denom);
    out.Picture =
        QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_Grayscale8);
    if (out.Picture.isNull()) return false;
    std::array<JSAMPROW, 16> rows{};
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION k = 0; k < count; ++k) rows[k] = out.Picture.scanLine(static_cast<int>(first + k));
        if (jpeg_read_scanlines(&info, rows.data(), count) == 0) return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

int32_t ReductionFor(QSize full, QSizeF needed)
{
    for (int32_t d : {8, 4, 2}) {
        const double w = std::ceil(static_cast<double>(full.width()) / d);
        const double h = std::ceil(static_cast<double>(full.height()) / d);
        if (w >= needed.width() && h >= needed.height()) return d;
    }
    return 1;
}

std::optional<DecodedPicture> DecodeJpegGrey(const QByteArray& bytes, const NeededSize& needed)
{
    if (!bytes.startsWith("\xFF\xD8")) return std::nullopt;
    jpeg_decompress_struct info{};
    ErrorExit error{};
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = Fail;
    error.Manager.output_message = Quiet;
    DecodedPicture out;
    out.Reducible = true;
    const bool read = Read(info, error, bytes, needed, out);
    jpeg_destroy_decompress(&info);
    if (!read) return std::nullopt;
    if (out.TooLarge) out.Picture = QImage();
    return out;
}

}  // namespace TarelBarcode::Rendering::Steps
