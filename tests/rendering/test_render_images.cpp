#define ZX_USE_UTF8
#include "RenderSupport.h"
#include "core/barcodes/MonoConversion.h"
#include "rendering/RenderingSteps.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

namespace {

class RenderImages : public ::testing::Test {
protected:
    // An image object of 40 by 40 dots at 203 dpi.
    ImageObject Image() const
    {
        ImageObject image;
        image.X = image.Y = Inside;
        image.Width = image.Height = 5000;
        image.Dithering = DitheringMode::Threshold;
        return image;
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    LabelDocument WithResource(const QString& id, const QByteArray& data) const
    {
        LabelDocument document;
        EmbeddedResource resource;
        resource.Id = id;
        resource.Data = data;
        document.Resources.push_back(resource);
        return document;
    }

    QTemporaryDir dir;
};

TEST_F(RenderImages, BytesComeFromTheResourceFirstThenTheFile)
{
    const QByteArray black = Encoded(Filled(4, 4, Qt::black));
    const QByteArray white = Encoded(Filled(4, 4, Qt::white));
    const QString whiteFile = Write("white.png", white);

    struct Case {
        const char* name;
        std::optional<QString> resourceId;
        QByteArray resourceData;
        std::optional<QString> filePath;
        bool variable;
        std::optional<QString> value;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"a present resource wins over an existing file", "R1", black, whiteFile, false, {}, black},
        {"a resource without data falls back to the file", "R1", {}, whiteFile, false, {}, white},
        {"an unknown resource falls back to the file", "R2", black, whiteFile, false, {}, white},
        {"a variable source takes its path from the value",
         {},
         {},
         QStringLiteral("/nowhere.png"),
         true,
         whiteFile,
         white},
        {"a variable source without a value has nothing", {}, {}, whiteFile, true, {}, {}},
        {"a missing file", {}, {}, dir.filePath("missing.png"), false, {}, {}},
        {"a blank path", {}, {}, QStringLiteral("   "), false, {}, {}},
    };
    for (const Case& c : cases) {
        ImageObject image = Image();
        image.ResourceId = c.resourceId;
        image.FilePath = c.filePath;
        if (c.variable) image.Source = ValueSource::Variable("Picture");
        const LabelDocument document = WithResource("R1", c.resourceData);
        EXPECT_EQ(GraphicRenderer::ImageBytes(image, document, c.value), c.expected) << c.name;
    }

    ImageObject fromResource = Image();
    fromResource.ResourceId = "R1";
    fromResource.FilePath = whiteFile;
    const auto r = RenderObject(fromResource, std::nullopt, 203, WithResource("R1", black));
    ASSERT_TRUE(r.Graphic);
    EXPECT_EQ(BlackCount(r.Bitmap()), 40 * 40);
}

TEST_F(RenderImages, PathsThatAreNoImageFileGiveImageNotFound)
{
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = Write("huge.png", Encoded(Filled(4, 4, Qt::black)));
    ASSERT_TRUE(QFile::resize(huge, GraphicRenderer::MaxImageFileBytes + 1));
    const QString svg = Write("logo.png",
                              "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                              "<rect width='4' height='4'/></svg>");

    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"a FIFO is never opened for a blocking read", fifo},
        {"a device", QStringLiteral("/dev/zero")},
        {"a folder", dir.path()},
        {"a file past the size cap", huge},
        {"a text file", Write("notes.png", "just some text")},
        {"an empty file", Write("empty.png", {})},
        {"a vector image is not decoded", svg},
    };
    for (const Case& c : cases) {
        ImageObject image = Image();
        image.Source = ValueSource::Variable("Picture");
        const auto r = RenderObject(image, c.path);
        EXPECT_FALSE(r.Graphic) << c.name;
        EXPECT_EQ(r.Problem, GraphicProblem::ImageNotFound) << c.name;
    }
}

QByteArray BigEndian(uint32_t v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : type + data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return BigEndian(uint32_t(data.size())) + type + data + BigEndian(~crc);
}

// A grey PNG header announcing this size, and no pixels.
QByteArray PngHeader(uint32_t width, uint32_t height)
{
    return QByteArray("\x89PNG\r\n\x1A\n")
        + PngChunk("IHDR", BigEndian(width) + BigEndian(height) + QByteArray("\x08\0\0\0\0", 5)) + PngChunk("IEND", {});
}

TEST_F(RenderImages, PicturesPastTheSizeCapAreNamedTooLarge)
{
    // A bitmap file header announcing 40,000 by 1 pixels, past the longest side a graphic takes.
    QByteArray bmp("BM");
    const auto put = [&bmp](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    put(54 + 120000, 4), put(0, 4), put(54, 4);
    put(40, 4), put(40000, 4), put(1, 4), put(1, 2), put(24, 2), put(0, 4), put(120000, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    bmp += QByteArray(120000, '\0');
    // A JPEG frame header of 65,535 by 1 pixels.
    const QByteArray jpeg =
        QByteArray("\xFF\xD8\xFF\xE0\0\x04\0\0\xFF\xC0\0\x0B\x08\0\x01\xFF\xFF\x01\x01\x11\0\xFF\xD9", 23);

    struct Case {
        const char* name;
        QByteArray bytes;
        GraphicProblem problem;
    };
    const Case cases[] = {
        {"a bitmap of 40,000 by 1", bmp, GraphicProblem::TooLarge},
        // The decoder refuses that size before it says what it is.
        {"a PNG of 1 by 2,000,000,000", PngHeader(1, 2000000000), GraphicProblem::TooLarge},
        {"a JPEG of 65,535 by 1", jpeg, GraphicProblem::TooLarge},
        {"a PNG of 0 by 0 is broken, not large", PngHeader(0, 0), GraphicProblem::ImageNotFound},
        {"a PNG cut inside its header", PngHeader(1, 2000000000).left(20), GraphicProblem::ImageNotFound},
        {"a JPEG without its frame", jpeg.left(8) + "\xFF\xD9", GraphicProblem::ImageNotFound},
    };
    int n = 0;
    for (const Case& c : cases) {
        ImageObject fromFile = Image();
        fromFile.FilePath = Write(QStringLiteral("imagen%1").arg(++n), c.bytes);
        ImageObject embedded = Image();
        embedded.ResourceId = "R";
        for (const auto& [where, image] : {std::pair{"file", fromFile}, std::pair{"resource", embedded}}) {
            const auto r = RenderObject(image, std::nullopt, 203, WithResource("R", c.bytes));
            EXPECT_FALSE(r.Graphic) << c.name << ", " << where;
            EXPECT_EQ(r.Problem, c.problem) << c.name << ", " << where;
        }
    }
}

TEST_F(RenderImages, ResizeModesPlaceThePicture)
{
    // A black picture 10 by 20 pixels in a 40 by 40 dot object.
    const LabelDocument document = WithResource("R", Encoded(Filled(10, 20, Qt::black)));
    struct Case {
        ImageResizeMode mode;
        int32_t width, height;
        int32_t blackLeft, blackRight;  // columns that are black on every row
    };
    const Case cases[] = {
        {ImageResizeMode::KeepOriginal, 10, 20, 0, 10},
        {ImageResizeMode::FitDesignedSize, 40, 40, 0, 40},
        {ImageResizeMode::Proportional, 40, 40, 10, 30},
        {static_cast<ImageResizeMode>(9), 40, 40, 10, 30},
    };
    for (const Case& c : cases) {
        ImageObject image = Image();
        image.ResourceId = "R";
        image.ResizeMode = c.mode;
        const auto r = RenderObject(image, std::nullopt, 203, document);
        ASSERT_TRUE(r.Graphic) << static_cast<int>(c.mode);
        const MonoBitmap& b = r.Bitmap();
        EXPECT_EQ(b.Width(), c.width) << static_cast<int>(c.mode);
        EXPECT_EQ(b.Height(), c.height) << static_cast<int>(c.mode);
        EXPECT_EQ(BlackCount(b), int64_t{c.blackRight - c.blackLeft} * c.height) << static_cast<int>(c.mode);
        EXPECT_EQ(BlackCount(b, c.blackLeft, 0, c.blackRight, c.height), int64_t{c.blackRight - c.blackLeft} * c.height)
            << static_cast<int>(c.mode);
    }
}

TEST_F(RenderImages, ImagesUseTheirOwnDitheringSettings)
{
    // Uniform grey 128: not below a threshold of 128, half black under error diffusion.
    const LabelDocument document = WithResource("R", Encoded(Filled(8, 8, QColor(128, 128, 128))));
    struct Case {
        const char* name;
        DitheringMode mode;
        int32_t threshold;
        bool invert;
        int64_t minBlack, maxBlack;
    };
    const Case cases[] = {
        {"threshold at 128", DitheringMode::Threshold, 128, false, 0, 0},
        {"threshold at 200", DitheringMode::Threshold, 200, false, 1600, 1600},
        {"threshold inverted", DitheringMode::Threshold, 128, true, 1600, 1600},
        {"error diffusion", DitheringMode::FloydSteinberg, 128, false, 760, 840},
        {"the driver's default diffuses errors", DitheringMode::DriverDefault, 128, false, 760, 840},
        {"Atkinson diffusion", DitheringMode::Atkinson, 128, false, 1, 1599},
        {"ordered: half of the 4 by 4 matrix", DitheringMode::Ordered, 128, false, 800, 800},
        {"Otsu keeps 128 for one grey level", DitheringMode::AutoThreshold, 200, false, 0, 0},
    };
    for (const Case& c : cases) {
        ImageObject image = Image();
        image.ResourceId = "R";
        image.Dithering = c.mode;
        image.Threshold = c.threshold;
        image.Invert = c.invert;
        const auto r = RenderObject(image, std::nullopt, 203, document);
        ASSERT_TRUE(r.Graphic) << c.name;
        EXPECT_GE(BlackCount(r.Bitmap()), c.minBlack) << c.name;
        EXPECT_LE(BlackCount(r.Bitmap()), c.maxBlack) << c.name;

        const auto preview = GraphicRenderer::PreviewImage(image, document, 203);
        ASSERT_TRUE(preview) << c.name;
        EXPECT_EQ(*preview, r.Bitmap()) << c.name;
    }
}

TEST_F(RenderImages, PreviewIsUnturnedAndNeedsBytes)
{
    ImageObject image = Image();
    image.ResourceId = "R";
    image.Width = 10000;  // 80 by 40 dots
    image.Rotation = 90;
    const auto preview = GraphicRenderer::PreviewImage(image, WithResource("R", Encoded(Filled(2, 1, Qt::black))), 203);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 80);
    EXPECT_EQ(preview->Height(), 40);

    EXPECT_FALSE(GraphicRenderer::PreviewImage(image, LabelDocument{}, 203));
}

TEST(Resampling, KeepsUniformAreasAndSharpEdgesInPlace)
{
    // The weights of each target pixel add up to one: a uniform grey stays that grey.
    QImage target = Steps::NewBitmap(30, 30);
    Steps::DrawResampled(target, Filled(3, 3, QColor(100, 100, 100)), QRectF(0, 0, 30, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_NEAR(qRed(target.pixel(x, y)), 100, 1) << x << "," << y;

    // Left half black, right half white, enlarged four times: the edge stays in the middle.
    QImage halves = Filled(4, 1, Qt::white);
    halves.setPixelColor(0, 0, Qt::black);
    halves.setPixelColor(1, 0, Qt::black);
    QImage wide = Steps::NewBitmap(16, 1);
    Steps::DrawResampled(wide, halves, QRectF(0, 0, 16, 1));
    for (int x = 0; x < 16; ++x) EXPECT_EQ(qRed(wide.pixel(x, 0)) < 128, x < 8) << x;

    // A picture drawn into part of the target leaves the rest alone.
    QImage framed = Steps::NewBitmap(10, 10);
    Steps::DrawResampled(framed, Filled(2, 2, Qt::black), QRectF(2, 2, 5, 5));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(framed.pixelColor(i, i) == QColor(Qt::black), i >= 2 && i < 7) << i;
}

TEST(Resampling, CopiesAtOneToOneAndAveragesWhenShrinking)
{
    // Every pixel different: one to one on whole pixels gives the picture back unchanged.
    QImage picture = Filled(7, 5, Qt::white);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixelColor(x, y, QColor(x * 36, y * 60, (x * 7 + y * 13) % 256));
    QImage copy = Steps::NewBitmap(9, 7);
    Steps::DrawResampled(copy, picture, QRectF(1, 2, 7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(copy.pixel(x + 1, y + 2), picture.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::white));

    // Halved: each target pixel is the mean of its 2 by 2 block, a checkerboard turns mid grey
    // with no ringing, and a thin black line still darkens its pixel.
    QImage board = Filled(8, 8, Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0) board.setPixelColor(x, y, Qt::black);
    QImage half = Steps::NewBitmap(4, 4);
    Steps::DrawResampled(half, board, QRectF(0, 0, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_NEAR(qRed(half.pixel(x, y)), 128, 1) << x << "," << y;

    QImage line = Filled(30, 30, Qt::white);
    for (int y = 0; y < 30; ++y) line.setPixelColor(14, y, Qt::black);
    QImage small = Steps::NewBitmap(3, 3);
    Steps::DrawResampled(small, line, QRectF(0, 0, 3, 3));
    EXPECT_NEAR(qRed(small.pixel(1, 1)), 255 * 9 / 10, 1);
    EXPECT_EQ(qRed(small.pixel(0, 1)), 255);
}

// Opaque colour and grey pictures are scaled in the format they come in, without an alpha, to
// the very pixels of their copies with one, whether enlarged, shrunk, copied or set off by a
// fraction of a pixel.
TEST(Resampling, OpaquePicturesInTheirOwnFormatGiveThePixelsOfTheir32BitCopy)
{
    QImage colour(23, 17, QImage::Format_RGB888);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13) % 256));
    QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    const QRectF rectangles[] = {QRectF(0, 0, 61, 44), QRectF(0, 0, 9, 7), QRectF(3, 2, 23, 17),
                                 QRectF(1.3, 0.6, 40.2, 11.7)};
    for (const QImage& picture : {colour, grey, colour.convertToFormat(QImage::Format_RGB32)}) {
        const QImage wide = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (const QRectF& rectangle : rectangles) {
            SCOPED_TRACE(std::to_string(picture.format()) + " into " + std::to_string(rectangle.width()));
            QImage own = Steps::NewBitmap(64, 48);
            QImage reference = Steps::NewBitmap(64, 48);
            Steps::DrawResampled(own, picture, rectangle);
            Steps::DrawResampled(reference, wide, rectangle);
            EXPECT_TRUE(own == reference);
        }
    }
    // A grey picture comes from the decoder as it is, without a 32-bit copy.
    EXPECT_EQ(Steps::DecodeImage(Encoded(grey)).format(), QImage::Format_Grayscale8);
}

// A photograph-like picture: smooth shading, grain and a dark shape.
QImage Photo(int w, int h)
{
    QImage photo(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int grain = static_cast<int>((x * 7919u + y * 104729u) % 23) - 11;
            const int v =
                std::clamp(static_cast<int>(128 + 90 * std::sin(x / 40.0) * std::cos(y / 60.0)) + grain, 0, 255);
            photo.setPixel(x, y, qRgb(v, std::clamp(v + 30, 0, 255), 255 - v));
        }
    QPainter painter(&photo);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPoint(w / 2, h / 3), w / 6, h / 8);
    return photo;
}

// What the renderer drew before it decoded JPEGs itself: Qt's full colour decode, resampled.
MonoBitmap FullColourDots(const ImageObject& image, const QByteArray& jpeg, int32_t dpi)
{
    const QImage picture = Steps::DecodeImage(jpeg);
    const QImage drawing = Steps::DrawPicture(image, picture, picture.size(), dpi);
    QImage rgba = drawing.convertToFormat(QImage::Format_RGBA8888);
    const ColourPixels view{rgba.width(), rgba.height(), static_cast<int32_t>(rgba.bytesPerLine()), rgba.constBits(),
                            ChannelOrder::Rgba};
    return *MonoConversion::ToMono(view, image.Dithering, image.Threshold, 0, 0, false);
}

int64_t Differing(const MonoBitmap& a, const MonoBitmap& b)
{
    int64_t n = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < a.Width(); ++x) n += a.Get(x, y) != b.Get(x, y) ? 1 : 0;
    return n;
}

// A JPEG is decoded straight to grey, and shrunk by the decoder by 2, 4 or 8 as far as the size
// it is drawn at allows: the picture is never smaller than what it fills.
TEST(JpegPictures, AreDecodedAsSmallAsTheirPlaceAllows)
{
    struct Case {
        const char* name;
        int pictureW, pictureH;
        int32_t objectW, objectH;  // micrometres, at 203 dpi
        ImageResizeMode mode;
        int32_t reduction;
        int pictureOutW, pictureOutH;
    };
    const Case cases[] = {
        {"400 dots from 1000 pixels: half", 1000, 1000, 50000, 50000, ImageResizeMode::Proportional, 2, 500, 500},
        {"an odd width rounds up", 1001, 601, 25000, 25000, ImageResizeMode::Proportional, 4, 251, 151},
        {"a tall picture in a wide place: its height decides", 400, 1600, 50000, 25000, ImageResizeMode::Proportional,
         8, 50, 200},
        {"stretched: each side must fit", 800, 800, 50000, 12500, ImageResizeMode::FitDesignedSize, 2, 400, 400},
        {"at its own size: whole", 120, 80, 1000, 1000, ImageResizeMode::KeepOriginal, 1, 120, 80},
        {"enlarged: whole", 100, 100, 50000, 50000, ImageResizeMode::Proportional, 1, 100, 100},
    };
    for (const Case& c : cases) {
        ImageObject image;
        image.Width = c.objectW;
        image.Height = c.objectH;
        image.ResizeMode = c.mode;
        const DecodedPicture decoded =
            Steps::DecodeForDots(Encoded(Photo(c.pictureW, c.pictureH), "JPEG"), Steps::NeededBy(image, 203));
        EXPECT_EQ(decoded.Picture.format(), QImage::Format_Grayscale8) << c.name;
        EXPECT_EQ(decoded.FullSize, QSize(c.pictureW, c.pictureH)) << c.name;
        EXPECT_EQ(decoded.Reduction, c.reduction) << c.name;
        EXPECT_EQ(decoded.Picture.size(), QSize(c.pictureOutW, c.pictureOutH)) << c.name;
    }
    // Other pictures come whole, as Qt decodes them.
    ImageObject image;
    image.Width = image.Height = 5000;
    const DecodedPicture png = Steps::DecodeForDots(Encoded(Photo(400, 400)), Steps::NeededBy(image, 203));
    EXPECT_EQ(png.Picture.size(), QSize(400, 400));
    EXPECT_FALSE(png.Reducible);
}

// The dots of a JPEG decoded to grey, shrunk or not, against those of its full colour decode:
// thresholded, all but a few dots at the threshold are the same; dithered, the share of black is;
// printed and previewed alike, and a code in the picture still reads.
TEST(JpegPictures, PrintThePictureOfTheirFullColourDecode)
{
    const QByteArray jpeg = Encoded(Photo(900, 600), "JPEG");
    for (int32_t side : {100000, 50000, 20000, 12000}) {  // 799 to 96 dots: whole, a half, a quarter, an eighth
        for (DitheringMode mode : {DitheringMode::Threshold, DitheringMode::FloydSteinberg}) {
            SCOPED_TRACE(std::to_string(side) + " um, " + EnumName(mode).toStdString());
            ImageObject image;
            image.X = image.Y = Inside;
            image.Width = image.Height = side;
            image.Dithering = mode;
            image.ResourceId = "R";
            LabelDocument document;
            document.Resources.push_back({});
            document.Resources.back().Id = "R";
            document.Resources.back().Data = jpeg;
            const auto r = RenderObject(image, std::nullopt, 203, document);
            ASSERT_TRUE(r.Graphic);
            const MonoBitmap full = FullColourDots(image, jpeg, 203);
            ASSERT_EQ(r.Bitmap().Width(), full.Width());
            ASSERT_EQ(r.Bitmap().Height(), full.Height());
            const int64_t dots = int64_t{full.Width()} * full.Height();
            if (mode == DitheringMode::Threshold) {
                EXPECT_LT(Differing(r.Bitmap(), full), dots / 50);
            }
            EXPECT_NEAR(static_cast<double>(BlackCount(r.Bitmap())) / dots,
                        static_cast<double>(BlackCount(full)) / dots, 0.005);
            EXPECT_EQ(GraphicRenderer::PreviewImage(image, document, 203), r.Bitmap());
        }
    }

    // A QR code photographed large and printed at a fifth of its pixels.
    BarcodeObject code;
    code.X = code.Y = Inside;
    code.Symbology = Symbology::QrCode;
    code.Width = code.Height = 12000;
    const auto symbol = RenderObject(code, QStringLiteral("TAREL-7731-LOTE-B"), 203);
    ASSERT_TRUE(symbol.Graphic);
    const MonoBitmap& b = symbol.Bitmap();
    QImage shot(b.Width() * 5 + 100, b.Height() * 5 + 100, QImage::Format_RGB32);
    shot.fill(QColor(235, 230, 220));
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Get(x, y))
                for (int k = 0; k < 25; ++k) shot.setPixel(50 + x * 5 + k % 5, 50 + y * 5 + k / 5, qRgb(30, 30, 60));
    ImageObject image;
    image.X = image.Y = Inside;
    image.Width = image.Height = static_cast<int32_t>(std::lround(shot.width() / 5.0 * 25400.0 / 203.0));
    image.ResourceId = "Q";
    image.Dithering = DitheringMode::Threshold;
    LabelDocument document;
    document.Resources.push_back({});
    document.Resources.back().Id = "Q";
    document.Resources.back().Data = Encoded(shot, "JPEG");
    ASSERT_EQ(Steps::DecodeForDots(document.Resources.back().Data, Steps::NeededBy(image, 203)).Reduction, 4);
    const auto printed = RenderObject(image, std::nullopt, 203, document);
    ASSERT_TRUE(printed.Graphic);
    const MonoBitmap& p = printed.Bitmap();
    std::vector<uint8_t> pixels(static_cast<size_t>(p.Width()) * p.Height(), 255);
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            if (p.Get(x, y)) pixels[static_cast<size_t>(y) * p.Width() + x] = 0;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result read =
        ZXing::ReadBarcode({pixels.data(), p.Width(), p.Height(), ZXing::ImageFormat::Lum}, hints);
    EXPECT_EQ(read.text(), "TAREL-7731-LOTE-B");
}

// A picture kept decoded smaller serves only objects that want it that small, so the dots never
// depend on what was drawn before; broken and cut-short files behave as before.
TEST(JpegPictures, DotsDependOnTheObjectAloneAndBrokenFilesFailAsBefore)
{
    LabelDocument document;
    document.Resources.push_back({});
    document.Resources.back().Id = "R";
    document.Resources.back().Data = Encoded(Photo(800, 800), "JPEG");
    ImageObject small;
    small.X = small.Y = Inside;
    small.ResourceId = "R";
    small.Width = small.Height = 12000;
    ImageObject large = small;
    large.Width = large.Height = 60000;
    const GraphicRenderer renderer;
    const auto draw = [&](const GraphicRenderer& with, const ImageObject& image) {
        GraphicProblem problem = GraphicProblem::None;
        const auto graphic = with.Render(image, document, std::nullopt, 203, problem);
        EXPECT_TRUE(graphic);
        return graphic ? *graphic->Bitmap : MonoBitmap(1, 1);
    };
    const MonoBitmap smallFirst = draw(renderer, small);
    const MonoBitmap largeAfter = draw(renderer, large);
    EXPECT_EQ(largeAfter, draw(GraphicRenderer(), large));
    EXPECT_EQ(smallFirst, draw(GraphicRenderer(), small));

    const QByteArray jpeg = document.Resources.back().Data;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut after two thirds", jpeg.left(jpeg.size() * 2 / 3)},
        {"only its start of image", jpeg.left(2)},
        {"its header, then noise", jpeg.left(600) + QByteArray(4000, '\x5A')},
        {"a start of image, then text", QByteArray("\xFF\xD8 not a picture at all")},
    };
    for (const Case& c : cases) {
        document.Resources.back().Data = c.bytes;
        GraphicProblem problem = GraphicProblem::None;
        const auto graphic = GraphicRenderer().Render(small, document, std::nullopt, 203, problem);
        const bool qtDecodes = !Steps::DecodeImage(c.bytes).isNull();
        EXPECT_EQ(graphic.has_value(), qtDecodes) << c.name;
        EXPECT_EQ(problem, qtDecodes ? GraphicProblem::None : GraphicProblem::ImageNotFound) << c.name;
    }
}

}  // namespace
