// The image group: file name, fit, black-and-white conversion and the preview as it will print.
#include "ui/viewmodels/properties/ImagePropertiesViewModel.h"

#include "ui/viewmodels/properties/PropertiesViewModel.h"

#include "rendering/GraphicRenderer.h"
#include "ui/localization/Texts.h"

namespace TarelBarcode::UI::ViewModels {

using Core::Decimal;
using Core::ImageObject;
using Localization::Texts;

void ImagePropertiesViewModel::ApplyImage(const char* property, const std::function<bool(ImageObject&)>& rule)
{
    panel_.Apply(property, [&rule](Core::LabelObject& object) {
        auto* image = Core::ObjectAs<ImageObject>(&object);
        return image && rule(*image);
    });
}

void ImagePropertiesViewModel::RefreshTexts()
{
    const Texts& t = Texts::Current();
    QStringList dithering;
    for (const char* key : {"DitherAuto", "DitherDiffusion", "DitherAtkinson", "DitherOrdered", "DitherThreshold"})
        dithering.push_back(t[QLatin1String(key)]);
    ditheringOptions_ = std::move(dithering);
    Notify(&ImagePropertiesViewModel::DitheringOptionsChanged);
    imageResizeOptions_ = {t[QStringLiteral("ImageResizeProportional")], t[QStringLiteral("ImageResizeStretch")],
                           t[QStringLiteral("ImageResizeOriginal")]};
    Notify(&ImagePropertiesViewModel::ImageResizeOptionsChanged);
}

void ImagePropertiesViewModel::Load(ImageObject& image)
{
    const Core::LabelDocument* document = panel_.Document();
    QString fileName;
    if (document && image.ResourceId)
        for (const auto& resource : document->Resources)
            if (resource.Id == *image.ResourceId) {
                fileName = resource.FileName.value_or(QString());
                break;
            }
    if (fileName.isEmpty()) fileName = image.FilePath.value_or(QString());
    if (fileName.isEmpty()) fileName = Texts::Current()[QStringLiteral("ImageNone")];
    if (SetProperty(imageFileName_, fileName)) Notify(&ImagePropertiesViewModel::ImageFileNameChanged);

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
    if (document) {
        try {
            imagePreview_ = Rendering::GraphicRenderer::PreviewImage(image, *document, panel_.Dpi());
        } catch (const std::exception&) {
            imagePreview_.reset();  // shown as the missing-image mark
        }
    }
    Notify(&ImagePropertiesViewModel::ImagePreviewChanged);

    SetImageThreshold(Decimal(image.Threshold));
    SetImageResizeIndex(image.ResizeMode == Core::ImageResizeMode::KeepOriginal          ? 2
                            : image.ResizeMode == Core::ImageResizeMode::FitDesignedSize ? 1
                                                                                         : 0);
    Notify(&ImagePropertiesViewModel::IsThresholdDitheringChanged);
}

void ImagePropertiesViewModel::ChangeImage()
{
    auto* image = Core::ObjectAs<ImageObject>(panel_.SelectedObject());
    const auto& requested = panel_.Handlers().ChangeImageRequested;
    if (!image || image->Locked || !requested) return;
    requested(*image);
}

void ImagePropertiesViewModel::SetDitheringIndex(int value)
{
    if (!SetProperty(ditheringIndex_, value)) return;
    Notify(&ImagePropertiesViewModel::IsThresholdDitheringChanged);
    ApplyImage("DitheringIndex", [value](ImageObject& image) {
        if (value < 0) return false;
        image.Dithering = PropertiesTables::DitherModes()[static_cast<size_t>(std::min(value, 4))];
        return true;
    });
    Notify(&ImagePropertiesViewModel::DitheringIndexChanged);
}

void ImagePropertiesViewModel::SetImageThreshold(const OptionalDecimal& value)
{
    if (!SetProperty(imageThreshold_, value)) return;
    ApplyImage("ImageThreshold", [value](ImageObject& image) {
        if (!value || *value < Decimal(1) || *value > Decimal(254)) return false;
        image.Threshold = PropertiesNumbers::WholePart(*value);
        return true;
    });
    Notify(&ImagePropertiesViewModel::ImageThresholdChanged);
}

void ImagePropertiesViewModel::SetImageResizeIndex(int value)
{
    if (!SetProperty(imageResizeIndex_, value)) return;
    ApplyImage("ImageResizeIndex", [value](ImageObject& image) {
        if (value < 0) return false;
        image.ResizeMode = value == 1 ? Core::ImageResizeMode::FitDesignedSize
            : value == 2              ? Core::ImageResizeMode::KeepOriginal
                                      : Core::ImageResizeMode::Proportional;
        return true;
    });
    Notify(&ImagePropertiesViewModel::ImageResizeIndexChanged);
}

void ImagePropertiesViewModel::SetImageBrightness(const OptionalDecimal& value)
{
    if (!SetProperty(imageBrightness_, value)) return;
    ApplyImage("ImageBrightness", [value](ImageObject& image) {
        if (!value) return false;
        image.Brightness = std::clamp(PropertiesNumbers::WholePart(*value), -100, 100);
        return true;
    });
    Notify(&ImagePropertiesViewModel::ImageBrightnessChanged);
}

void ImagePropertiesViewModel::SetImageContrast(const OptionalDecimal& value)
{
    if (!SetProperty(imageContrast_, value)) return;
    ApplyImage("ImageContrast", [value](ImageObject& image) {
        if (!value) return false;
        image.Contrast = std::clamp(PropertiesNumbers::WholePart(*value), -100, 100);
        return true;
    });
    Notify(&ImagePropertiesViewModel::ImageContrastChanged);
}

void ImagePropertiesViewModel::SetImageInvert(bool value)
{
    if (!SetProperty(imageInvert_, value)) return;
    ApplyImage("ImageInvert", [value](ImageObject& image) {
        image.Invert = value;
        return true;
    });
    Notify(&ImagePropertiesViewModel::ImageInvertChanged);
}

}  // namespace TarelBarcode::UI::ViewModels
