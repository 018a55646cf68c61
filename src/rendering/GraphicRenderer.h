#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/languages/GraphicRenderer.h"
#include "core/model/LabelDocument.h"
#include "core/model/LabelObjects.h"
#include "rendering/ImageCache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace TarelBarcode::Rendering {

namespace Steps {
class KeptRuns;
}

// Draws one label object into a monochrome bitmap at a printer resolution: text with a
// desktop font, barcodes from their encoded symbol, images, rectangles, ellipses and lines.
// Its only state is the caches of image and text graphics and of filled glyphs (copies share
// them); the application makes one at start and passes it to every compile.
class GraphicRenderer final : public Core::IGraphicRenderer {
public:
    GraphicRenderer() : GraphicRenderer(ImageCache::Limits{}) {}
    explicit GraphicRenderer(ImageCache::Limits limits);

    // Families tried, in order, for printer fonts and for text without a family.
    static const QStringList& FallbackFamilies();

    // Image files named by a label, a variable or a data row are read only up to this size.
    static constexpr int64_t MaxImageFileBytes = int64_t{64} * 1024 * 1024;

    // Besides the object's own drawing, the part of a graphic that would lie left of or above
    // the label's edge is cut away, so a compiler never has to shift it inward.
    std::optional<Core::RenderedGraphic> Render(const Core::LabelObject& item, const Core::LabelDocument& document,
                                                const std::optional<QString>& value, int32_t dpi,
                                                Core::GraphicProblem& problem) const override;

    // By the one measure of a text; without fonts, the value's own lines.
    QStringList Lines(const Core::TextObject& text, const QString& value, int32_t dpi) const override;

    // The black-and-white preview of an image object with its own settings, unturned; none
    // without image bytes.
    static std::optional<Core::MonoBitmap> PreviewImage(const Core::ImageObject& image,
                                                        const Core::LabelDocument& document, int32_t dpi);

    // The embedded resource's bytes, else those of the image file (the resolved value for a
    // variable source, else FilePath); none when neither gives any. Only regular files up to
    // MaxImageFileBytes are read.
    static std::optional<QByteArray> ImageBytes(const Core::ImageObject& image, const Core::LabelDocument& document,
                                                const std::optional<QString>& value);

    // Decoded pictures and image graphics kept between renders.
    const ImageCache& Images() const { return *images_; }

private:
    std::optional<Core::RenderedGraphic> RenderImage(const Core::ImageObject& image,
                                                     const Core::LabelDocument& document,
                                                     const std::optional<QString>& value, int32_t dpi,
                                                     Core::GraphicProblem& problem) const;

    std::optional<Core::RenderedGraphic> RenderText(const Core::TextObject& text, const QString& value, int32_t dpi,
                                                    Core::GraphicProblem& problem) const;

    std::shared_ptr<ImageCache> images_;
    class TextGraphics;
    std::shared_ptr<TextGraphics> texts_;
    // The pixels of glyphs filled before, which a record's text that changes in a digit fills again.
    std::shared_ptr<Steps::KeptRuns> runs_;
};

}  // namespace TarelBarcode::Rendering
