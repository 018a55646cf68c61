#pragma once

#include "core/barcodes/MonoBitmap.h"
#include "core/model/LabelObjects.h"
#include "ui/viewmodels/properties/PropertiesPart.h"
#include "ui/viewmodels/properties/PropertiesTables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace TarelBarcode::UI::ViewModels {

// The image group of the properties panel: file name, fit, black-and-white conversion and the
// preview as it will print.
class ImagePropertiesViewModel : public PropertiesPart {
    Q_OBJECT
public:
    using PropertiesPart::PropertiesPart;

    const QStringList& DitheringOptions() const { return ditheringOptions_; }
    const QStringList& ImageResizeOptions() const { return imageResizeOptions_; }

    const QString& ImageFileName() const { return imageFileName_; }
    int DitheringIndex() const { return ditheringIndex_; }
    void SetDitheringIndex(int value);
    bool IsThresholdDithering() const { return ditheringIndex_ == 4; }
    const OptionalDecimal& ImageThreshold() const { return imageThreshold_; }
    void SetImageThreshold(const OptionalDecimal& value);
    int ImageResizeIndex() const { return imageResizeIndex_; }
    void SetImageResizeIndex(int value);
    const OptionalDecimal& ImageBrightness() const { return imageBrightness_; }
    void SetImageBrightness(const OptionalDecimal& value);
    const OptionalDecimal& ImageContrast() const { return imageContrast_; }
    void SetImageContrast(const OptionalDecimal& value);
    bool ImageInvert() const { return imageInvert_; }
    void SetImageInvert(bool value);
    // The image as the printer gets it, one dot a pixel; the view draws it black on white.
    const std::optional<Core::MonoBitmap>& ImagePreview() const { return imagePreview_; }

    void Load(Core::ImageObject& image);
    void ChangeImage();
    void RefreshTexts();

signals:
    void DitheringIndexChanged();
    void DitheringOptionsChanged();
    void ImageBrightnessChanged();
    void ImageContrastChanged();
    void ImageFileNameChanged();
    void ImageInvertChanged();
    void ImagePreviewChanged();
    void ImageResizeIndexChanged();
    void ImageResizeOptionsChanged();
    void ImageThresholdChanged();
    void IsThresholdDitheringChanged();

private:
    void ApplyImage(const char* property, const std::function<bool(Core::ImageObject&)>& rule);

    QStringList ditheringOptions_, imageResizeOptions_;
    QString imageFileName_;
    int ditheringIndex_ = 0, imageResizeIndex_ = 0;
    OptionalDecimal imageThreshold_, imageBrightness_, imageContrast_;
    bool imageInvert_ = false;
    std::optional<Core::MonoBitmap> imagePreview_;
};

}  // namespace TarelBarcode::UI::ViewModels
