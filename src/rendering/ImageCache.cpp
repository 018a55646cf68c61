#include "rendering/ImageCache.h"

#include "rendering/RenderingSteps.h"

#include <QFile>

#include <sys/stat.h>

namespace TarelBarcode::Rendering {

using namespace Core;

namespace {

int64_t Nanoseconds(const timespec& t)
{
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

int64_t BitmapBytes(const MonoBitmap& bitmap)
{
    return static_cast<int64_t>(bitmap.Data().size());
}

bool Serves(const DecodedPicture& decoded, const NeededSize& needed)
{
    if (decoded.Picture.isNull() || !decoded.Reducible) return true;
    return decoded.Reduction == Steps::ReductionFor(decoded.FullSize, needed(decoded.FullSize));
}

}  // namespace

bool ImageSourceKey::SameAs(const ImageSourceKey& other) const
{
    if (Embedded.size() != other.Embedded.size() || Size != other.Size || ModifiedNs != other.ModifiedNs
        || ChangedNs != other.ChangedNs || Inode != other.Inode || Device != other.Device || Path != other.Path)
        return false;
    return Embedded.constData() == other.Embedded.constData() || Embedded == other.Embedded;
}

ImageGraphicSettings ImageGraphicSettings::Of(const ImageObject& image, int32_t dpi)
{
    ImageGraphicSettings s;
    s.Width = image.Width;
    s.Height = image.Height;
    s.Dpi = dpi;
    s.Rotation = ((image.Rotation % 360) + 360) % 360;
    s.Anchor = image.Anchor;
    s.ResizeMode = IsDefined(image.ResizeMode) ? image.ResizeMode : ImageResizeMode::Proportional;
    s.Dithering = image.Dithering;
    s.Threshold = image.Threshold;
    s.Brightness = image.Brightness;
    s.Contrast = image.Contrast;
    s.Invert = image.Invert;
    return s;
}

std::optional<ImageSourceKey> ImageCache::SourceOf(const ImageObject& image, const LabelDocument& document,
                                                   const std::optional<QString>& value, int64_t maxFileBytes)
{
    // The same choice as GraphicRenderer::ImageBytes.
    if (QByteArray embedded = Steps::ResourceBytes(image, document); !embedded.isEmpty()) {
        ImageSourceKey key;
        key.Embedded = std::move(embedded);
        return key;
    }
    const std::optional<QString> path = Steps::ImagePath(image, value);
    if (!path || path->contains(QChar(u'\0'))) return std::nullopt;
    struct stat info {};
    if (::stat(QFile::encodeName(*path).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size > maxFileBytes)
        return std::nullopt;
    ImageSourceKey key;
    key.Path = *path;
    key.Device = static_cast<uint64_t>(info.st_dev);
    key.Inode = static_cast<uint64_t>(info.st_ino);
    key.Size = static_cast<int64_t>(info.st_size);
    key.ModifiedNs = Nanoseconds(info.st_mtim);
    key.ChangedNs = Nanoseconds(info.st_ctim);
    return key;
}

DecodedPicture ImageCache::Decoded(const ImageSourceKey& source, const NeededSize& needed,
                                   const std::function<DecodedPicture()>& decode)
{
    {
        std::lock_guard lock(mutex_);
        for (auto it = decoded_.begin(); it != decoded_.end(); ++it) {
            if (!it->Source.SameAs(source) || !Serves(it->Decoded, needed)) continue;
            // Equal bytes held apart: keep the caller's, so the next look-up needs no comparison.
            it->Source = source;
            decoded_.splice(decoded_.begin(), decoded_, it);
            return decoded_.front().Decoded;
        }
    }
    // Decoded outside the lock; two threads that miss together both decode, and one entry stays.
    DecodedPicture decoded = decode();
    std::lock_guard lock(mutex_);
    for (const auto& entry : decoded_)
        if (entry.Source.SameAs(source) && Serves(entry.Decoded, needed)) return entry.Decoded;
    if (decoded.Picture.sizeInBytes() > limits_.DecodedBytes) return decoded;
    decoded_.push_front({source, decoded});
    decodedBytes_ += decoded.Picture.sizeInBytes();
    TrimDecoded();
    return decoded;
}

std::optional<CachedImageGraphic> ImageCache::FindGraphic(const ImageSourceKey& source,
                                                          const ImageGraphicSettings& settings)
{
    std::lock_guard lock(mutex_);
    for (auto it = graphics_.begin(); it != graphics_.end(); ++it) {
        if (it->Settings != settings || !it->Source.SameAs(source)) continue;
        it->Source = source;
        graphics_.splice(graphics_.begin(), graphics_, it);
        return graphics_.front().Graphic;
    }
    return std::nullopt;
}

void ImageCache::StoreGraphic(const ImageSourceKey& source, const ImageGraphicSettings& settings,
                              CachedImageGraphic graphic)
{
    if (!graphic.Bitmap) return;
    const int64_t bytes = BitmapBytes(*graphic.Bitmap);
    if (bytes > limits_.GraphicBytes) return;
    std::lock_guard lock(mutex_);
    for (const auto& entry : graphics_)
        if (entry.Settings == settings && entry.Source.SameAs(source)) return;
    graphics_.push_front({source, settings, std::move(graphic), bytes});
    graphicBytes_ += bytes;
    TrimGraphics();
}

int64_t ImageCache::HeldBytes() const
{
    std::lock_guard lock(mutex_);
    return decodedBytes_ + graphicBytes_;
}

void ImageCache::Clear()
{
    std::lock_guard lock(mutex_);
    decoded_.clear();
    graphics_.clear();
    decodedBytes_ = graphicBytes_ = 0;
}

// What is larger than a whole budget is never stored, so trimming ends with the entry just made.
void ImageCache::TrimDecoded()
{
    while (!decoded_.empty()
           && (decodedBytes_ > limits_.DecodedBytes || static_cast<int64_t>(decoded_.size()) > limits_.Entries)) {
        decodedBytes_ -= decoded_.back().Decoded.Picture.sizeInBytes();
        decoded_.pop_back();
    }
}

void ImageCache::TrimGraphics()
{
    while (!graphics_.empty()
           && (graphicBytes_ > limits_.GraphicBytes || static_cast<int64_t>(graphics_.size()) > limits_.Entries)) {
        graphicBytes_ -= graphics_.back().Bytes;
        graphics_.pop_back();
    }
}

}  // namespace TarelBarcode::Rendering
