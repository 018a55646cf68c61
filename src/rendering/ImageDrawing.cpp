#include "rendering/GraphicRenderer.h"
#include "rendering/RenderingSteps.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <vector>

namespace TarelBarcode::Rendering::Steps {

using namespace Core;

namespace {

// Raster formats only: a vector or text format could pull in more than the bytes given.
bool IsRasterFormat(const QByteArray& format)
{
    static const std::array<QByteArray, 8> formats{"png", "jpeg", "jpg", "gif", "bmp", "ico", "webp", "wbmp"};
    const QByteArray lower = format.toLower();
    return std::find(formats.begin(), formats.end(), lower) != formats.end();
}

double Mitchell(double x)
{
    x = std::abs(x);
    if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3) / 6;
    if (x < 2) return (-7.0 / 3 * x * x * x + 12 * x * x - 20 * x + 32.0 / 3) / 6;
    return 0;
}

// The four source positions and weights of one target position along an axis.
struct Taps {
    std::array<int32_t, 4> Index{};
    std::array<double, 4> Weight{};
};

Taps TapsAt(double source, int32_t size)
{
    Taps taps;
    const auto base = static_cast<int32_t>(std::floor(source));
    const double fraction = source - base;
    for (int32_t k = 0; k < 4; ++k) {
        taps.Index[k] = std::clamp(base - 1 + k, 0, size - 1);
        taps.Weight[k] = Mitchell(fraction - (k - 1));
    }
    return taps;
}

}  // namespace

QByteArray ResourceBytes(const ImageObject& image, const LabelDocument& document)
{
    if (!image.ResourceId) return {};
    for (const auto& resource : document.Resources)
        if (resource.Id == *image.ResourceId) return resource.Data;
    return {};
}

std::optional<QString> ImagePath(const ImageObject& image, const std::optional<QString>& value)
{
    const std::optional<QString> path = image.Source.Kind == ValueSourceKind::Variable ? value : image.FilePath;
    if (!path || path->trimmed().isEmpty()) return std::nullopt;
    return path;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, int64_t maxBytes)
{
    if (path.contains(QChar(u'\0'))) return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that naming a FIFO can't stall the open; the type is checked on the
    // opened file itself, not on the name.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        QByteArray data;
        data.resize(static_cast<qsizetype>(info.st_size));
        qsizetype done = 0;
        bool failed = false;
        while (done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, static_cast<size_t>(data.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) break;
            done += n;
        }
        if (!failed) {
            data.resize(done);
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return bytes;
}

QImage DecodeImage(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!IsRasterFormat(reader.format())) return {};
    const QSize announced = reader.size();
    if (announced.isValid() && !MonoBitmap::FitsLimits(announced.width(), announced.height())) return {};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) return {};
    if (!MonoBitmap::FitsLimits(picture.width(), picture.height())) return {};
    return picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

void DrawResampled(QImage& target, const QImage& picture, const QRectF& rectangle)
{
    if (picture.isNull() || target.isNull() || rectangle.width() <= 0 || rectangle.height() <= 0) return;
    const QImage source = picture.format() == QImage::Format_RGBA8888_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const double scaleX = source.width() / rectangle.width();
    const double scaleY = source.height() / rectangle.height();

    // Target pixels whose centres lie inside the rectangle.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::ceil(rectangle.left() - 0.5)));
    const int32_t x1 = std::min(target.width(), static_cast<int32_t>(std::ceil(rectangle.right() - 0.5)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::ceil(rectangle.top() - 0.5)));
    const int32_t y1 = std::min(target.height(), static_cast<int32_t>(std::ceil(rectangle.bottom() - 0.5)));
    if (x0 >= x1 || y0 >= y1) return;

    std::vector<Taps> columns;
    columns.reserve(static_cast<size_t>(x1 - x0));
    for (int32_t x = x0; x < x1; ++x)
        columns.push_back(TapsAt((x + 0.5 - rectangle.left()) * scaleX - 0.5, source.width()));

    for (int32_t y = y0; y < y1; ++y) {
        const Taps row = TapsAt((y + 0.5 - rectangle.top()) * scaleY - 0.5, source.height());
        std::array<const uint8_t*, 4> lines{};
        for (int32_t k = 0; k < 4; ++k) lines[k] = source.constScanLine(row.Index[k]);
        uint8_t* out = target.scanLine(y);
        for (int32_t x = x0; x < x1; ++x) {
            const Taps& column = columns[static_cast<size_t>(x - x0)];
            std::array<double, 4> sum{};
            for (int32_t j = 0; j < 4; ++j) {
                std::array<double, 4> across{};
                for (int32_t i = 0; i < 4; ++i) {
                    const uint8_t* p = lines[j] + 4 * column.Index[i];
                    for (int32_t ch = 0; ch < 4; ++ch) across[ch] += column.Weight[i] * p[ch];
                }
                for (int32_t ch = 0; ch < 4; ++ch) sum[ch] += row.Weight[j] * across[ch];
            }
            const double alpha = std::clamp(sum[3], 0.0, 255.0);
            uint8_t* pixel = out + 4 * x;
            for (int32_t ch = 0; ch < 3; ++ch) {
                const double colour = std::clamp(sum[ch], 0.0, alpha);
                // Over what is there: premultiplied colour plus the rest of the background.
                pixel[ch] = static_cast<uint8_t>(std::lround(colour + pixel[ch] * (1.0 - alpha / 255.0)));
            }
            pixel[3] = static_cast<uint8_t>(std::lround(alpha + pixel[3] * (1.0 - alpha / 255.0)));
        }
    }
}

QImage DrawImage(const ImageObject& image, const LabelDocument& document, const std::optional<QString>& value,
                 int32_t dpi, GraphicProblem& problem)
{
    const auto bytes = GraphicRenderer::ImageBytes(image, document, value);
    const QImage picture = bytes ? DecodeImage(*bytes) : QImage();
    if (picture.isNull()) {
        problem = GraphicProblem::ImageNotFound;
        return {};
    }
    return DrawPicture(image, picture, dpi);
}

QImage DrawPicture(const ImageObject& image, const QImage& picture, int32_t dpi)
{
    const int32_t w = std::max(Dots(image.Width, dpi), 1);
    const int32_t h = std::max(Dots(image.Height, dpi), 1);
    const double pw = picture.width();
    const double ph = picture.height();

    QImage drawing;
    QRectF rectangle;
    const ImageResizeMode mode = IsDefined(image.ResizeMode) ? image.ResizeMode : ImageResizeMode::Proportional;
    switch (mode) {
    case ImageResizeMode::KeepOriginal:
        drawing = NewBitmap(picture.width(), picture.height());
        rectangle = QRectF(0, 0, pw, ph);
        break;
    case ImageResizeMode::FitDesignedSize:
        drawing = NewBitmap(w, h);
        rectangle = QRectF(0, 0, w, h);
        break;
    case ImageResizeMode::Proportional: {
        const double s = std::min(w / pw, h / ph);
        drawing = NewBitmap(w, h);
        rectangle = QRectF((w - pw * s) / 2, (h - ph * s) / 2, pw * s, ph * s);
        break;
    }
    }
    if (drawing.isNull()) return {};
    DrawResampled(drawing, picture, rectangle);
    return drawing;
}

}  // namespace TarelBarcode::Rendering::Steps

namespace TarelBarcode::Rendering {

std::optional<QByteArray> GraphicRenderer::ImageBytes(const Core::ImageObject& image,
                                                      const Core::LabelDocument& document,
                                                      const std::optional<QString>& value)
{
    if (QByteArray embedded = Steps::ResourceBytes(image, document); !embedded.isEmpty()) return embedded;
    const auto path = Steps::ImagePath(image, value);
    if (!path) return std::nullopt;
    return Steps::ReadRegularFile(*path, MaxImageFileBytes);
}

}  // namespace TarelBarcode::Rendering
