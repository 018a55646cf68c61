#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>

namespace TarelBarcode::Rendering {

// Where an image's bytes come from, as far as a later compile can tell a change: the embedded
// bytes themselves, or a file with its identity, size and change times (a rewritten or replaced
// file differs in at least one of them).
struct ImageSourceKey {
    QByteArray Embedded;
    QString Path;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;

    // Embedded bytes compare by content; shared bytes are equal at once.
    bool SameAs(const ImageSourceKey& other) const;
};

// What the black-and-white graphic of an image depends on besides its source.
struct ImageGraphicSettings {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Dpi = 0;
    int32_t Rotation = 0;
    Core::AnchorPoint Anchor = Core::AnchorPoint::TopLeft;
    Core::ImageResizeMode ResizeMode = Core::ImageResizeMode::Proportional;
    Core::DitheringMode Dithering = Core::DitheringMode::DriverDefault;
    int32_t Threshold = 128;
    int32_t Brightness = 0;
    int32_t Contrast = 0;
    bool Invert = false;
    bool operator==(const ImageGraphicSettings&) const = default;

    static ImageGraphicSettings Of(const Core::ImageObject& image, int32_t dpi);
};

// A decoded picture; a null one failed, and TooLarge tells whether its size was the reason.
// A decoder that shrinks while it decodes (JPEG) gives the picture smaller than its own size by
// Reduction, as far as the size it is drawn at allows.
struct DecodedPicture {
    QImage Picture;
    bool TooLarge = false;
    QSize FullSize;
    int32_t Reduction = 1;
    bool Reducible = false;
};

// The size in dots a picture of the given size of its own is drawn at.
using NeededSize = std::function<QSizeF(QSize)>;

// A turned, dithered image graphic before it is cut at the label's edge.
struct CachedImageGraphic {
    std::shared_ptr<const Core::MonoBitmap> Bitmap;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
};

// Decoded pictures by source, and their graphics by source and settings, so that a label
// printed again, or a record job, decodes, scales and dithers an image once. Both lists drop
// their least recently used entries past a byte budget. Safe to use from several threads.
class ImageCache {
public:
    struct Limits {
        int64_t DecodedBytes = int64_t{96} * 1024 * 1024;
        int64_t GraphicBytes = int64_t{48} * 1024 * 1024;
        int32_t Entries = 64;  // in each list, failures included
    };

    ImageCache() = default;
    explicit ImageCache(Limits limits) : limits_(limits) {}

    // The key of the bytes GraphicRenderer::ImageBytes would read; none when there are none
    // (no resource bytes, no path, not a regular file, past maxFileBytes).
    static std::optional<ImageSourceKey> SourceOf(const Core::ImageObject& image, const Core::LabelDocument& document,
                                                  const std::optional<QString>& value, int64_t maxFileBytes);

    // The decoded picture for the size it is needed at, made by decode on a miss; a null picture
    // (a failed decode) is kept too, with its reason, so a broken file is not read again until it
    // changes. A picture decoded smaller serves only where the same reduction is wanted, so the
    // dots never depend on what was drawn before.
    DecodedPicture Decoded(const ImageSourceKey& source, const NeededSize& needed,
                           const std::function<DecodedPicture()>& decode);

    std::optional<CachedImageGraphic> FindGraphic(const ImageSourceKey& source, const ImageGraphicSettings& settings);
    void StoreGraphic(const ImageSourceKey& source, const ImageGraphicSettings& settings, CachedImageGraphic graphic);

    // Bytes held by the pictures and by the graphics.
    int64_t HeldBytes() const;
    void Clear();

private:
    struct DecodedEntry {
        ImageSourceKey Source;
        DecodedPicture Decoded;
    };
    struct GraphicEntry {
        ImageSourceKey Source;
        ImageGraphicSettings Settings;
        CachedImageGraphic Graphic;
        int64_t Bytes = 0;
    };

    void TrimDecoded();
    void TrimGraphics();

    Limits limits_;
    mutable std::mutex mutex_;
    std::list<DecodedEntry> decoded_;  // most recently used first
    std::list<GraphicEntry> graphics_;
    int64_t decodedBytes_ = 0;
    int64_t graphicBytes_ = 0;
};

}  // namespace TarelBarcode::Rendering
