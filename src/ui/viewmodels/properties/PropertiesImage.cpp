// The image group: file name, fit, black-and-white conversion and the preview as it will print.
#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "app/localization/Texts.h"
#include "rendering/GraphicRenderer.h"

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::ImageObject;
using Localization::Texts;

void PropertiesViewModel::ApplyImage(const char* property, const std::function<bool(ImageObject&)>& rule)
{
    Apply(property, [&rule](Core::LabelObject& object) {
        auto* image = Core::ObjectAs<ImageObject>(&object);
        return image && rule(*image);
    });
}

void PropertiesViewModel::RefreshMediaTexts()
{
    const Texts& t = Texts::Current();
    QStringList dithering;
    for (const char* key : {"DitherAuto", "DitherDiffusion", "DitherAtkinson", "DitherOrdered", "DitherThreshold"})
        dithering.push_back(t[QLatin1String(key)]);
    ditheringOptions_ = std::move(dithering);
    Notify(&PropertiesViewModel::DitheringOptionsChanged);
    imageResizeOptions_ = {t[QStringLiteral("ImageResizeProportional")], t[QStringLiteral("ImageResizeStretch")],
                           t[QStringLiteral("ImageResizeOriginal")]};
    Notify(&PropertiesViewModel::ImageResizeOptionsChanged);

    // The printer entry was built in the language of its time; a PC font stays chosen.
    std::optional<QString> keep = fontChoice_;
    const std::optional<QString> first =
        fontChoices_.isEmpty() ? std::nullopt : std::optional<QString>(fontChoices_.front());
    if (keep == first) keep.reset();
    RebuildFontChoices(keep);
}

void PropertiesViewModel::LoadImage(ImageObject& image)
{
    QString fileName;
    if (document_ && image.ResourceId)
        for (const auto& resource : document_->Resources)
            if (resource.Id == *image.ResourceId) {
                fileName = resource.FileName.value_or(QString());
                break;
            }
    if (fileName.isEmpty()) fileName = image.FilePath.value_or(QString());
    if (fileName.isEmpty()) fileName = Texts::Current()[QStringLiteral("ImageNone")];
    if (Store(imageFileName_, fileName)) Notify(&PropertiesViewModel::ImageFileNameChanged);

    int row = 1;
    if (image.Dithering != Core::DitheringMode::DriverDefault) {
        const auto& modes = PropertiesTables::DitherModes();
        row = static_cast<int>(std::find(modes.begin(), modes.end(), image.Dithering) - modes.begin());
        if (row >= static_cast<int>(modes.size())) row = 1;
    }
    SetDitheringIndex(row);
    SetImageBrightness(Decimal(image.Brightness));
    SetImageContrast(Decimal(image.Contrast));
    SetImageInvert(image.Invert);

    // Rendered again on every refresh: nothing is cached between edits.
    imagePreview_.reset();
    if (document_) {
        try {
            imagePreview_ = Rendering::GraphicRenderer::PreviewImage(image, *document_, Dpi());
        } catch (const std::exception&) {
            imagePreview_.reset();  // shown as the missing-image mark
        }
    }
    Notify(&PropertiesViewModel::ImagePreviewChanged);

    SetImageThreshold(Decimal(image.Threshold));
    SetImageResizeIndex(image.ResizeMode == Core::ImageResizeMode::KeepOriginal          ? 2
                            : image.ResizeMode == Core::ImageResizeMode::FitDesignedSize ? 1
                                                                                         : 0);
    Notify(&PropertiesViewModel::IsThresholdDitheringChanged);
}

void PropertiesViewModel::ChangeImage()
{
    auto* image = Core::ObjectAs<ImageObject>(shown_);
    if (!image || image->Locked || !handlers_.ChangeImageRequested) return;
    handlers_.ChangeImageRequested(*image);
}

void PropertiesViewModel::SetDitheringIndex(int value)
{
    if (!Store(ditheringIndex_, value)) return;
    Notify(&PropertiesViewModel::IsThresholdDitheringChanged);
    ApplyImage("DitheringIndex", [value](ImageObject& image) {
        if (value < 0) return false;
        image.Dithering = PropertiesTables::DitherModes()[static_cast<size_t>(std::min(value, 4))];
        return true;
    });
    Notify(&PropertiesViewModel::DitheringIndexChanged);
}

void PropertiesViewModel::SetImageThreshold(const OptionalDecimal& value)
{
    if (!Store(imageThreshold_, value)) return;
    ApplyImage("ImageThreshold", [value](ImageObject& image) {
        if (!value || *value < Decimal(1) || *value > Decimal(254)) return false;
        image.Threshold = PropertiesNumbers::WholePart(*value);
        return true;
    });
    Notify(&PropertiesViewModel::ImageThresholdChanged);
}

void PropertiesViewModel::SetImageResizeIndex(int value)
{
    if (!Store(imageResizeIndex_, value)) return;
    ApplyImage("ImageResizeIndex", [value](ImageObject& image) {
        if (value < 0) return false;
        image.ResizeMode = value == 1 ? Core::ImageResizeMode::FitDesignedSize
            : value == 2              ? Core::ImageResizeMode::KeepOriginal
                                      : Core::ImageResizeMode::Proportional;
        return true;
    });
    Notify(&PropertiesViewModel::ImageResizeIndexChanged);
}

void PropertiesViewModel::SetImageBrightness(const OptionalDecimal& value)
{
    if (!Store(imageBrightness_, value)) return;
    ApplyImage("ImageBrightness", [value](ImageObject& image) {
        if (!value) return false;
        image.Brightness = std::clamp(PropertiesNumbers::WholePart(*value), -100, 100);
        return true;
    });
    Notify(&PropertiesViewModel::ImageBrightnessChanged);
}

void PropertiesViewModel::SetImageContrast(const OptionalDecimal& value)
{
    if (!Store(imageContrast_, value)) return;
    ApplyImage("ImageContrast", [value](ImageObject& image) {
        if (!value) return false;
        image.Contrast = std::clamp(PropertiesNumbers::WholePart(*value), -100, 100);
        return true;
    });
    Notify(&PropertiesViewModel::ImageContrastChanged);
}

void PropertiesViewModel::SetImageInvert(bool value)
{
    if (!Store(imageInvert_, value)) return;
    ApplyImage("ImageInvert", [value](ImageObject& image) {
        image.Invert = value;
        return true;
    });
    Notify(&PropertiesViewModel::ImageInvertChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
