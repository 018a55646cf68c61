#include "rendering/GraphicRenderer.h"
#include "rendering/RenderingSteps.h"

#include "core/barcodes/VectorUnits.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>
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

// The width and height a PNG or JPEG header declares, read from the bytes: the decoders refuse
// sizes past their own limits before they say what the size is.
std::optional<std::pair<int64_t, int64_t>> DeclaredSize(const QByteArray& bytes)
{
    // Big-endian, of count bytes from i; the caller knows they are there.
    const auto big = [&bytes](qsizetype i, int count) {
        int64_t v = 0;
        for (int k = 0; k < count; ++k) v = v << 8 | uint8_t(bytes[i + k]);
        return v;
    };
    if (bytes.startsWith("\x89PNG\r\n\x1A\n") && bytes.size() >= 24 && bytes.mid(12, 4) == "IHDR")
        return std::pair{big(16, 4), big(20, 4)};
    if (!bytes.startsWith("\xFF\xD8")) return std::nullopt;
    for (qsizetype i = 2; i + 1 < bytes.size();) {
        if (uint8_t(bytes[i]) != 0xFF) return std::nullopt;
        const uint8_t marker = uint8_t(bytes[i + 1]);
        if (marker == 0xFF) {
            ++i;  // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            i += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || i + 4 > bytes.size()) return std::nullopt;
        // Start of frame: length, precision, height, width; DHT (C4), JPG (C8) and DAC (CC) share the range.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (i + 9 > bytes.size()) return std::nullopt;
            return std::pair{big(i + 7, 2), big(i + 5, 2)};
        }
        i += 2 + big(i + 2, 2);
    }
    return std::nullopt;
}

// Weights are in 1/4096; rows filtered across keep 8 bits below the integer, so a column's sum
// of weight times value stays within 32 bits.
constexpr int32_t WeightBits = 12;
constexpr int32_t WeightOne = 1 << WeightBits;
constexpr int32_t RowBits = 8;

// The source pixels, with their weights, that make one target pixel along an axis.
struct Taps {
    int32_t First = 0;
    std::vector<int32_t> Weight;  // of First, First + 1, ...
};

// Weights that add up to exactly one: the rounding rest goes to the heaviest.
void Quantise(Taps& taps, const std::vector<double>& weights)
{
    double total = 0;
    for (double w : weights) total += w;
    taps.Weight.resize(weights.size());
    int32_t sum = 0;
    size_t heaviest = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        taps.Weight[i] = static_cast<int32_t>(std::lround(weights[i] / total * WeightOne));
        sum += taps.Weight[i];
        if (weights[i] > weights[heaviest]) heaviest = i;
    }
    taps.Weight[heaviest] += WeightOne - sum;
}

// Target pixel i of an axis whose rectangle starts at start and maps to the source by scale
// (source pixels per target pixel). Shrinking averages the source area the pixel covers;
// enlarging interpolates linearly between the two nearest source pixels, and at one to one
// on whole pixels that is one tap: a copy.
Taps TapsAt(int32_t i, double start, double scale, int32_t size)
{
    Taps taps;
    std::vector<double> weights;
    if (scale >= 1) {
        const double from = std::clamp((i - start) * scale, 0.0, double(size));
        const double to = std::clamp((i + 1 - start) * scale, 0.0, double(size));
        if (to - from > 1e-9) {
            const auto first = std::min(static_cast<int32_t>(std::floor(from)), size - 1);
            const auto last = std::clamp(static_cast<int32_t>(std::ceil(to)) - 1, first, size - 1);
            taps.First = first;
            for (int32_t k = first; k <= last; ++k)
                weights.push_back(std::max(0.0, std::min<double>(to, k + 1) - std::max<double>(from, k)));
            double total = 0;
            for (double w : weights) total += w;
            if (total > 1e-9) {
                // Drop slivers that round to nothing, so a copy stays one tap.
                while (weights.size() > 1 && weights.back() / total * WeightOne < 0.5) weights.pop_back();
                while (weights.size() > 1 && weights.front() / total * WeightOne < 0.5) {
                    weights.erase(weights.begin());
                    ++taps.First;
                }
                Quantise(taps, weights);
                return taps;
            }
        }
    }
    const double source = std::clamp((i + 0.5 - start) * scale - 0.5, 0.0, double(size - 1));
    const auto base = static_cast<int32_t>(std::floor(source));
    const double fraction = source - base;
    taps.First = base;
    weights = {1 - fraction};
    if (base + 1 < size && fraction * WeightOne >= 0.5) weights.push_back(fraction);
    Quantise(taps, weights);
    return taps;
}

// The taps of every target column in one flat list, so the row filter walks memory in order.
struct ColumnTaps {
    std::vector<int32_t> First;  // per column: the first source pixel
    std::vector<uint32_t> Count;  // per column: how many
    std::vector<uint32_t> Weight;  // all columns' weights, one after another
};

// One source row of pixels of Stride bytes filtered across into the target's columns, 8 extra
// bits of precision; the first Channels bytes of each pixel are filtered, in the source's order.
template <int Stride, int Channels>
void FilterRow(const uint8_t* line, const ColumnTaps& columns, std::vector<uint16_t>& out)
{
    const size_t n = columns.First.size();
    out.resize(n * Channels);
    uint16_t* o = out.data();
    const uint32_t* w = columns.Weight.data();
    constexpr int32_t shift = WeightBits - RowBits;
    constexpr uint32_t half = 1u << (shift - 1);
    for (size_t c = 0; c < n; ++c, o += Channels) {
        const uint8_t* p = line + Stride * columns.First[c];
        const uint32_t count = columns.Count[c];
        if (count == 1) {
            ++w;
            for (int k = 0; k < Channels; ++k) o[k] = static_cast<uint16_t>(p[k] << RowBits);
            continue;
        }
        std::array<uint32_t, Channels> s;
        s.fill(half);
        for (uint32_t k = 0; k < count; ++k, p += Stride) {
            const uint32_t weight = *w++;
            for (int j = 0; j < Channels; ++j) s[j] += weight * p[j];
        }
        for (int k = 0; k < Channels; ++k) o[k] = static_cast<uint16_t>(s[k] >> shift);
    }
}

// total += weight × line over n values: the bulk of the scaler's work, worth the vector units
// also in builds that don't vectorise on their own.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void AddWeighted(uint32_t* __restrict total, const uint16_t* __restrict line, uint32_t weight, size_t n)
{
    for (size_t v = 0; v < n; ++v) total[v] += weight * line[v];
}

}  // namespace

QByteArray ResourceBytes(const ImageObject& image, const LabelDocument& document)
{
    if (!image.ResourceId) return {};
    const std::vector<EmbeddedResource>& resources = document.Resources;
    // A label of thousands of pictures looks each up by its id: the resources are indexed once
    // for as long as they stay where they are. A hit is checked against the resource itself, so
    // an index left behind by an edit in place never answers wrongly; a miss searches them all.
    struct ResourceIndex {
        const LabelDocument* Document = nullptr;
        const EmbeddedResource* First = nullptr;
        size_t Count = 0;
        QHash<QString, size_t> ById;
    };
    constexpr size_t few = 16;
    if (resources.size() >= few) {
        thread_local ResourceIndex index;
        if (index.Document != &document || index.First != resources.data() || index.Count != resources.size()) {
            index.ById.clear();
            index.ById.reserve(static_cast<qsizetype>(resources.size()));
            // From the last, so that an id held twice finds its first, as the search does.
            for (size_t i = resources.size(); i-- > 0;) index.ById.insert(resources[i].Id, i);
            index.Document = &document;
            index.First = resources.data();
            index.Count = resources.size();
        }
        const auto it = index.ById.constFind(*image.ResourceId);
        if (it != index.ById.cend() && resources[*it].Id == *image.ResourceId) return resources[*it].Data;
    }
    for (const auto& resource : resources)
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

QImage DecodeImage(const QByteArray& bytes, bool* tooLarge)
{
    bool past = false;
    if (!tooLarge) tooLarge = &past;
    *tooLarge = false;
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!IsRasterFormat(reader.format())) return {};
    const QSize announced = reader.size();
    if (announced.isValid() && !MonoBitmap::FitsLimits(announced.width(), announced.height())) {
        *tooLarge = true;
        return {};
    }
    if (!announced.isValid()) {
        const auto declared = DeclaredSize(bytes);
        if (declared && declared->first > 0 && declared->second > 0
            && !MonoBitmap::FitsLimits(declared->first, declared->second)) {
            *tooLarge = true;
            return {};
        }
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) return {};
    if (!MonoBitmap::FitsLimits(picture.width(), picture.height())) {
        *tooLarge = true;
        return {};
    }
    // The scaler reads Qt's native 32-bit pixels and the opaque colour and grey bytes decoders
    // give as they come; only other formats are converted.
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
        return picture;
    default:
        break;
    }
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

void DrawResampled(QImage& target, const QImage& picture, const QRectF& rectangle)
{
    if (picture.isNull() || target.isNull() || rectangle.width() <= 0 || rectangle.height() <= 0) return;
    // Decoders give Qt's native 32-bit pixels (blue first in memory), or opaque bytes R G B or
    // grey; those are read as they are, anything else is converted once. Opaque pixels are
    // filtered without their alpha: a constant 255 comes out 255 again.
    const QImage::Format format = picture.format();
    const bool native = (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
        && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool opaque = (format == QImage::Format_RGB32 && native) || format == QImage::Format_RGB888;
    const int32_t channels = format == QImage::Format_Grayscale8 ? 1 : opaque ? 3 : 4;
    const int32_t stride = format == QImage::Format_Grayscale8 ? 1 : format == QImage::Format_RGB888 ? 3 : 4;
    const QImage source = native || stride != 4 || format == QImage::Format_RGBA8888_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int32_t red = native ? 2 : 0;
    // Where each channel lies in the drawing's own pixels: bytes R G B A, or Qt's 32-bit words
    // A R G B (blue first in memory on a little-endian machine).
    const bool bytes = target.format() == QImage::Format_RGBA8888_Premultiplied;
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const int32_t oR = bytes ? 0 : little ? 2 : 1;
    const int32_t oG = bytes ? 1 : little ? 1 : 2;
    const int32_t oB = bytes ? 2 : little ? 0 : 3;
    const int32_t oA = bytes ? 3 : little ? 3 : 0;
    const double scaleX = source.width() / rectangle.width();
    const double scaleY = source.height() / rectangle.height();

    // Target pixels whose centres lie inside the rectangle.
    const int32_t x0 = std::max(0, static_cast<int32_t>(std::ceil(rectangle.left() - 0.5)));
    const int32_t x1 = std::min(target.width(), static_cast<int32_t>(std::ceil(rectangle.right() - 0.5)));
    const int32_t y0 = std::max(0, static_cast<int32_t>(std::ceil(rectangle.top() - 0.5)));
    const int32_t y1 = std::min(target.height(), static_cast<int32_t>(std::ceil(rectangle.bottom() - 0.5)));
    if (x0 >= x1 || y0 >= y1) return;
    ClearUpperVectorHalves();

    ColumnTaps columns;
    for (int32_t x = x0; x < x1; ++x) {
        const Taps taps = TapsAt(x, rectangle.left(), scaleX, source.width());
        columns.First.push_back(taps.First);
        columns.Count.push_back(static_cast<uint32_t>(taps.Weight.size()));
        for (int32_t w : taps.Weight) columns.Weight.push_back(static_cast<uint32_t>(w));
    }

    // The two source rows filtered last: neighbouring target rows share their edge rows.
    std::array<std::vector<uint16_t>, 2> rows;
    std::array<int32_t, 2> rowIndex{-1, -1};
    int32_t older = 0;
    auto filtered = [&](int32_t index) -> const uint16_t* {
        for (int32_t k = 0; k < 2; ++k)
            if (rowIndex[k] == index) return rows[k].data();
        const int32_t k = older;
        older = 1 - older;
        rowIndex[k] = index;
        const uint8_t* line = source.constScanLine(index);
        if (stride == 1)
            FilterRow<1, 1>(line, columns, rows[k]);
        else if (stride == 3)
            FilterRow<3, 3>(line, columns, rows[k]);
        else if (channels == 3)
            FilterRow<4, 3>(line, columns, rows[k]);
        else
            FilterRow<4, 4>(line, columns, rows[k]);
        return rows[k].data();
    };

    const size_t values = columns.First.size() * static_cast<size_t>(channels);
    std::vector<uint32_t> sum(values);
    constexpr int32_t shift = WeightBits + RowBits;
    constexpr uint32_t half = 1u << (shift - 1);
    for (int32_t y = y0; y < y1; ++y) {
        const Taps row = TapsAt(y, rectangle.top(), scaleY, source.height());
        uint32_t* total = sum.data();
        std::fill(sum.begin(), sum.end(), half);
        for (size_t j = 0; j < row.Weight.size(); ++j) {
            const uint16_t* line = filtered(row.First + static_cast<int32_t>(j));
            const auto w = static_cast<uint32_t>(row.Weight[j]);
            AddWeighted(total, line, w, values);
        }
        uint8_t* out = target.scanLine(y) + 4 * x0;
        if (channels != 4) {
            for (size_t v = 0; v < values; v += static_cast<size_t>(channels), out += 4) {
                const auto level = [&](size_t c) {
                    return static_cast<uint8_t>(std::min<uint32_t>(total[v + c] >> shift, 255));
                };
                const uint8_t r = level(channels == 3 ? red : 0);
                out[oR] = r;
                out[oG] = channels == 3 ? level(1) : r;
                out[oB] = channels == 3 ? level(2 - red) : r;
                out[oA] = 255;
            }
            continue;
        }
        for (size_t v = 0; v < values; v += 4, out += 4) {
            const uint32_t alpha = std::min<uint32_t>(total[v + 3] >> shift, 255);
            const uint32_t r = std::min<uint32_t>(total[v + red] >> shift, alpha);
            const uint32_t g = std::min<uint32_t>(total[v + 1] >> shift, alpha);
            const uint32_t b = std::min<uint32_t>(total[v + 2 - red] >> shift, alpha);
            if (alpha == 255) {
                out[oR] = static_cast<uint8_t>(r);
                out[oG] = static_cast<uint8_t>(g);
                out[oB] = static_cast<uint8_t>(b);
                out[oA] = 255;
                continue;
            }
            // Over what is there: premultiplied colour plus the rest of the background.
            const uint32_t rest = 255 - alpha;
            out[oR] = static_cast<uint8_t>(r + (out[oR] * rest + 127) / 255);
            out[oG] = static_cast<uint8_t>(g + (out[oG] * rest + 127) / 255);
            out[oB] = static_cast<uint8_t>(b + (out[oB] * rest + 127) / 255);
            out[oA] = static_cast<uint8_t>(alpha + (out[oA] * rest + 127) / 255);
        }
    }
}

DecodedPicture DecodeForDots(const QByteArray& bytes, const NeededSize& needed)
{
    if (auto grey = DecodeJpegGrey(bytes, needed)) return *std::move(grey);
    DecodedPicture decoded;
    decoded.Picture = DecodeImage(bytes, &decoded.TooLarge);
    decoded.FullSize = decoded.Picture.size();
    return decoded;
}

QImage DrawImage(const ImageObject& image, const LabelDocument& document, const std::optional<QString>& value,
                 int32_t dpi, GraphicProblem& problem)
{
    const auto bytes = GraphicRenderer::ImageBytes(image, document, value);
    const DecodedPicture decoded = bytes ? DecodeForDots(*bytes, NeededBy(image, dpi)) : DecodedPicture{};
    if (decoded.Picture.isNull()) {
        problem = decoded.TooLarge ? GraphicProblem::TooLarge : GraphicProblem::ImageNotFound;
        return {};
    }
    return DrawPicture(image, decoded.Picture, decoded.FullSize, dpi);
}

PicturePlacement PlacePicture(const ImageObject& image, QSize picture, int32_t dpi)
{
    const int32_t w = std::max(Dots(image.Width, dpi), 1);
    const int32_t h = std::max(Dots(image.Height, dpi), 1);
    const double pw = picture.width();
    const double ph = picture.height();
    const ImageResizeMode mode = IsDefined(image.ResizeMode) ? image.ResizeMode : ImageResizeMode::Proportional;
    switch (mode) {
    case ImageResizeMode::KeepOriginal:
        return {picture.width(), picture.height(), QRectF(0, 0, pw, ph)};
    case ImageResizeMode::FitDesignedSize:
        return {w, h, QRectF(0, 0, w, h)};
    case ImageResizeMode::Proportional:
        break;
    }
    const double s = std::min(w / pw, h / ph);
    return {w, h, QRectF((w - pw * s) / 2, (h - ph * s) / 2, pw * s, ph * s)};
}

NeededSize NeededBy(const ImageObject& image, int32_t dpi)
{
    return [&image, dpi](QSize full) { return PlacePicture(image, full, dpi).Rectangle.size(); };
}

QImage DrawPicture(const ImageObject& image, const QImage& picture, QSize fullSize, int32_t dpi)
{
    // The rectangle comes from the picture's own size, so a picture decoded smaller lands where
    // the whole one would.
    const PicturePlacement placed = PlacePicture(image, fullSize.isValid() ? fullSize : picture.size(), dpi);
    QImage drawing = NewBitmap(placed.Width, placed.Height);
    if (drawing.isNull()) return {};
    DrawResampled(drawing, picture, placed.Rectangle);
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
