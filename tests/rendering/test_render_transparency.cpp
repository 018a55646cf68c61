#include "RenderSupport.h"
#include "rendering/RenderingSteps.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

TEST(Resampling, TransparentPixelsLeaveTheBackground)
{
    // Drawn on white: the background shows through in proportion to the picture's transparency,
    // whichever pixel format the picture comes in.
    struct Case {
        const char* name;
        QImage::Format format;
        QColor colour;
        int expected;  // grey level of every target pixel
    };
    const Case cases[] = {
        {"transparent, native premultiplied", QImage::Format_ARGB32_Premultiplied, QColor(0, 0, 0, 0), 255},
        {"half black, native premultiplied", QImage::Format_ARGB32_Premultiplied, QColor(0, 0, 0, 128), 127},
        {"transparent, straight alpha", QImage::Format_ARGB32, QColor(0, 0, 0, 0), 255},
        {"half black, straight alpha", QImage::Format_ARGB32, QColor(0, 0, 0, 128), 127},
        {"half black, bytes in RGBA order", QImage::Format_RGBA8888, QColor(0, 0, 0, 128), 127},
        {"opaque black", QImage::Format_ARGB32, QColor(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        QImage picture(4, 4, c.format);
        picture.fill(c.colour);
        QImage target = Steps::NewBitmap(8, 8);
        Steps::DrawResampled(target, picture, QRectF(0, 0, 8, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_NEAR(qRed(target.pixel(x, y)), c.expected, 2) << c.name << " at " << x << "," << y;
    }
}

TEST(TransparentImages, ALogoOnATransparentBackgroundPrintsOnlyTheLogo)
{
    // A black square in the middle of a transparent picture: the rest of the object stays blank.
    QImage straight(20, 20, QImage::Format_ARGB32);
    straight.fill(Qt::transparent);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) straight.setPixelColor(x, y, Qt::black);
    QImage paletted = straight.convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(paletted.hasAlphaChannel());
    struct Case {
        const char* name;
        QImage picture;
    };
    const Case cases[] = {{"32-bit PNG", straight}, {"paletted PNG", paletted}};
    for (const Case& c : cases) {
        LabelDocument document;
        EmbeddedResource resource;
        resource.Id = "logo";
        resource.Data = Encoded(c.picture);
        document.Resources.push_back(resource);
        ImageObject image;
        image.X = image.Y = Inside;
        image.Width = image.Height = 5000;  // 40 by 40 dots: the square covers 10 to 30
        image.Dithering = DitheringMode::Threshold;
        image.ResizeMode = ImageResizeMode::FitDesignedSize;
        image.ResourceId = "logo";
        const auto r = RenderObject(image, std::nullopt, 203, document);
        ASSERT_TRUE(r.Graphic) << c.name;
        const MonoBitmap& b = r.Bitmap();
        ASSERT_EQ(b.Width(), 40) << c.name;
        EXPECT_EQ(BlackCount(b, 12, 12, 28, 28), 16 * 16) << c.name << ": the logo prints";
        EXPECT_EQ(BlackCount(b) - BlackCount(b, 8, 8, 32, 32), 0) << c.name << ": the background stays blank";
    }
}
