#include "PropertiesFixture.h"

#include "rendering/GraphicRenderer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

using namespace TarelBarcode;
using namespace TarelBarcode::Testing;
using Core::Decimal;
using Core::DitheringMode;
using Core::ImageObject;
using UI::ViewModels::ImagePropertiesViewModel;

namespace {

class PropertiesImage : public PropertiesTest {
protected:
    // A grey ramp, so that every conversion gives a different picture.
    ImageObject& Picture(const QString& fileName = QStringLiteral("ramp.png"))
    {
        QImage ramp(64, 16, QImage::Format_RGB32);
        for (int x = 0; x < ramp.width(); ++x)
            for (int y = 0; y < ramp.height(); ++y) ramp.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ramp.save(&buffer, "PNG");
        Core::EmbeddedResource resource;
        resource.FileName = fileName;
        resource.MediaType = QStringLiteral("image/png");
        resource.Data = png;
        doc.Resources.push_back(resource);
        auto& image = Add<ImageObject>(0, 0, 8000, 2000);
        image.ResourceId = resource.Id;
        return image;
    }
};

TEST_F(PropertiesImage, DitheringRowsStandForTheirModes)
{
    struct Case {
        DitheringMode stored;
        int row;
    } loads[] = {{DitheringMode::DriverDefault, 1},  {DitheringMode::AutoThreshold, 0},
                 {DitheringMode::FloydSteinberg, 1}, {DitheringMode::Atkinson, 2},
                 {DitheringMode::Ordered, 3},        {DitheringMode::Threshold, 4}};
    for (const Case& c : loads) {
        auto& image = Add<ImageObject>();
        image.Dithering = c.stored;
        Select(image);
        EXPECT_EQ(vm->Image().DitheringIndex(), c.row) << Core::EnumName(c.stored).toStdString();
        EXPECT_EQ(vm->Image().IsThresholdDithering(), c.row == 4);
    }

    // The driver's default already shows as diffusion: picking that row writes nothing.
    auto& image = Add<ImageObject>();
    Select(image);
    vm->Image().SetDitheringIndex(1);
    EXPECT_EQ(image.Dithering, DitheringMode::DriverDefault);
    vm->Image().SetDitheringIndex(4);
    EXPECT_EQ(image.Dithering, DitheringMode::Threshold);
    EXPECT_TRUE(vm->Image().IsThresholdDithering());
    vm->Image().SetDitheringIndex(-1);
    EXPECT_EQ(image.Dithering, DitheringMode::Threshold);
    EXPECT_EQ(keys, std::vector<QString>{KeyOf(image, "DitheringIndex")});
}

TEST_F(PropertiesImage, ThresholdBrightnessContrastAndFitFollowTheirRanges)
{
    struct Case {
        const char* name;
        std::function<void(ImagePropertiesViewModel&)> edit;
        std::function<bool(const ImageObject&)> holds;
        bool reported;
    } cases[] = {
        {"threshold 127.9", [](auto& v) { v.SetImageThreshold(Dec("127.9")); },
         [](const ImageObject& i) { return i.Threshold == 127; }, true},
        {"threshold 0", [](auto& v) { v.SetImageThreshold(Dec("0")); },
         [](const ImageObject& i) { return i.Threshold == 128; }, false},
        {"threshold 255", [](auto& v) { v.SetImageThreshold(Dec("255")); },
         [](const ImageObject& i) { return i.Threshold == 128; }, false},
        {"brightness 150 is limited", [](auto& v) { v.SetImageBrightness(Dec("150")); },
         [](const ImageObject& i) { return i.Brightness == 100; }, true},
        {"contrast -40.6", [](auto& v) { v.SetImageContrast(Dec("-40.6")); },
         [](const ImageObject& i) { return i.Contrast == -40; }, true},
        {"empty brightness", [](auto& v) { v.SetImageBrightness(std::nullopt); },
         [](const ImageObject& i) { return i.Brightness == 0; }, false},
        {"stretch", [](auto& v) { v.SetImageResizeIndex(1); },
         [](const ImageObject& i) { return i.ResizeMode == Core::ImageResizeMode::FitDesignedSize; }, true},
        {"original size", [](auto& v) { v.SetImageResizeIndex(2); },
         [](const ImageObject& i) { return i.ResizeMode == Core::ImageResizeMode::KeepOriginal; }, true},
        {"invert", [](auto& v) { v.SetImageInvert(true); }, [](const ImageObject& i) { return i.Invert; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& image = Add<ImageObject>();
        Select(image);
        c.edit(vm->Image());
        EXPECT_TRUE(c.holds(image));
        EXPECT_EQ(keys.size(), c.reported ? 1u : 0u);
    }

    auto& bright = Add<ImageObject>();
    bright.Brightness = 150;
    Select(bright);
    EXPECT_EQ(vm->Image().ImageBrightness(), Decimal(150));
}

TEST_F(PropertiesImage, ThePreviewIsTheImageAsThePrinterGetsIt)
{
    doc.Printer.Dpi = 300;
    auto& image = Picture();
    image.Dithering = DitheringMode::Threshold;
    image.Threshold = 100;
    Select(image);
    ASSERT_TRUE(vm->Image().ImagePreview().has_value());
    EXPECT_EQ(vm->Image().ImagePreview(), Rendering::GraphicRenderer::PreviewImage(image, doc, 300));
    const Core::MonoBitmap before = *vm->Image().ImagePreview();

    // Every applied edit reloads the panel, which renders the preview anew.
    vm->Image().SetImageThreshold(Dec("200"));
    ASSERT_TRUE(vm->Image().ImagePreview().has_value());
    EXPECT_NE(*vm->Image().ImagePreview(), before);
    EXPECT_EQ(vm->Image().ImagePreview(), Rendering::GraphicRenderer::PreviewImage(image, doc, 300));
}

TEST_F(PropertiesImage, TheFileNameComesFromTheResourceThenThePath)
{
    auto& embedded = Picture(QStringLiteral("logo.png"));
    Select(embedded);
    EXPECT_EQ(vm->Image().ImageFileName(), QStringLiteral("logo.png"));

    auto& path = Add<ImageObject>();
    path.FilePath = QStringLiteral("/nowhere/photo.jpg");
    Select(path);
    EXPECT_EQ(vm->Image().ImageFileName(), QStringLiteral("/nowhere/photo.jpg"));
    EXPECT_FALSE(vm->Image().ImagePreview().has_value());

    auto& none = Add<ImageObject>();
    Select(none);
    EXPECT_EQ(vm->Image().ImageFileName(), QStringLiteral("(no image)"));
    EXPECT_FALSE(vm->Image().ImagePreview().has_value());
}

TEST_F(PropertiesImage, ChangingTheImageIsAskedOnlyForAnUnlockedImage)
{
    std::vector<ImageObject*> asked;
    UI::ViewModels::PropertiesPanelHandlers handlers;
    handlers.Changed = [this](const QString& key) { keys.push_back(key); };
    handlers.ChangeImageRequested = [&](ImageObject& image) { asked.push_back(&image); };
    vm->SetHandlers(handlers);

    auto& image = Add<ImageObject>();
    Select(image);
    vm->Image().ChangeImage();
    image.Locked = true;
    Select(image);
    vm->Image().ChangeImage();
    vm->Image().SetImageInvert(true);
    auto& rect = Add<Core::RectangleObject>();
    Select(rect);
    vm->Image().ChangeImage();
    EXPECT_EQ(asked, std::vector<ImageObject*>{&image});
    EXPECT_FALSE(image.Invert);
}

TEST_F(PropertiesImage, ALanguageSwitchRebuildsBothListsAndChangesNoObject)
{
    auto& image = Add<ImageObject>();
    Select(image);
    EXPECT_EQ(vm->Image().DitheringOptions().front(), QStringLiteral("Automatic threshold (logos)"));
    UI::Localization::Texts::Current().Use(UI::Localization::AppLanguage::Spanish);
    vm->RefreshTexts();
    EXPECT_EQ(vm->Image().DitheringOptions().front(), QStringLiteral("Umbral automático (logos)"));
    EXPECT_EQ(vm->Image().ImageResizeOptions().back(), QStringLiteral("Tamaño original (1 píxel = 1 dot)"));
    EXPECT_EQ(image.Dithering, DitheringMode::DriverDefault);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
