#include "RenderSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

namespace {

// Same-sized BMP files of different content, so that only the file's times tell them apart.
QByteArray Bmp(QColor colour)
{
    return Encoded(Filled(16, 16, colour), "BMP");
}

QByteArray HalfBlack()
{
    QImage image = Filled(16, 16, Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(0, 0, 0));
    return Encoded(image);
}

class ImageCacheTest : public ::testing::Test {
public:
    void SetUp() override
    {
        image = ImageObject{};
        document = LabelDocument{};
        dpi = 203;
        path = dir.filePath("picture.bmp");
        Write(path, Bmp(Qt::black));
        image.X = image.Y = Inside;
        image.Width = 8000;
        image.Height = 6000;
        image.FilePath = path;
        image.Dithering = DitheringMode::Threshold;
        EmbeddedResource resource;
        resource.Id = QStringLiteral("R1");
        resource.Data = HalfBlack();
        document.Resources.push_back(resource);
    }

    static void Write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Moves the file's modification time, as a rewrite a clock tick later would.
    static void Touch(const QString& file, int seconds)
    {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + seconds, info.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }

    QTemporaryDir dir;
    QString path;
    ImageObject image;
    LabelDocument document;
    int32_t dpi = 203;
};

// After a first render on a renderer that keeps its cache, something changes; the next render
// must give what a renderer that never saw the image gives, from the cache when nothing it
// depends on changed.
TEST_F(ImageCacheTest, AChangedSourceSizeOrSettingIsSeenAndNothingElseRendersAgain)
{
    struct Case {
        const char* name;
        std::function<void(ImageCacheTest&)> change;
        bool fromCache;
    };
    const Case cases[] = {
        {"nothing changed", [](ImageCacheTest&) {}, true},
        {"moved on the label", [](ImageCacheTest& t) { t.image.X += 2000; }, true},
        {"file rewritten with the same size",
         [](ImageCacheTest& t) {
             Write(t.path, Bmp(Qt::white));
             Touch(t.path, 5);
         },
         false},
        {"file replaced by another of another size",
         [](ImageCacheTest& t) {
             const QString other = t.dir.filePath("other.png");
             Write(other, HalfBlack());
             ASSERT_TRUE(QFile::remove(t.path));
             ASSERT_TRUE(QFile::rename(other, t.path));
         },
         false},
        {"file removed", [](ImageCacheTest& t) { ASSERT_TRUE(QFile::remove(t.path)); }, false},
        {"another file",
         [](ImageCacheTest& t) {
             const QString other = t.dir.filePath("other.png");
             Write(other, HalfBlack());
             t.image.FilePath = other;
         },
         false},
        {"now from a resource", [](ImageCacheTest& t) { t.image.ResourceId = QStringLiteral("R1"); }, false},
        {"wider", [](ImageCacheTest& t) { t.image.Width = 12000; }, false},
        {"taller", [](ImageCacheTest& t) { t.image.Height = 9000; }, false},
        {"another resolution", [](ImageCacheTest& t) { t.dpi = 300; }, false},
        {"turned", [](ImageCacheTest& t) { t.image.Rotation = 90; }, false},
        {"another anchor", [](ImageCacheTest& t) { t.image.Anchor = AnchorPoint::MiddleCenter; }, false},
        {"stretched", [](ImageCacheTest& t) { t.image.ResizeMode = ImageResizeMode::FitDesignedSize; }, false},
        {"inverted", [](ImageCacheTest& t) { t.image.Invert = true; }, false},
        {"another threshold", [](ImageCacheTest& t) { t.image.Threshold = 10; }, false},
        {"brighter", [](ImageCacheTest& t) { t.image.Brightness = 80; }, false},
        {"more contrast", [](ImageCacheTest& t) { t.image.Contrast = 50; }, false},
        {"dithered", [](ImageCacheTest& t) { t.image.Dithering = DitheringMode::FloydSteinberg; }, false},
        {"partly left of the label", [](ImageCacheTest& t) { t.image.X = -3000; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const GraphicRenderer cached;
        GraphicProblem problem = GraphicProblem::None;
        const auto first = cached.Render(image, document, std::nullopt, dpi, problem);
        ASSERT_TRUE(first);
        c.change(*this);

        GraphicProblem again = GraphicProblem::None;
        const auto second = cached.Render(image, document, std::nullopt, dpi, again);
        GraphicProblem freshProblem = GraphicProblem::None;
        const auto fresh = GraphicRenderer().Render(image, document, std::nullopt, dpi, freshProblem);
        EXPECT_EQ(again, freshProblem);
        ASSERT_EQ(second.has_value(), fresh.has_value());
        if (!fresh) continue;
        EXPECT_EQ(*second->Bitmap, *fresh->Bitmap);
        EXPECT_EQ(second->OffsetX, fresh->OffsetX);
        EXPECT_EQ(second->OffsetY, fresh->OffsetY);
        EXPECT_EQ(second->Bitmap == first->Bitmap, c.fromCache);
    }
}

TEST_F(ImageCacheTest, NewBytesUnderTheSameResourceIdAreSeen)
{
    image.ResourceId = QStringLiteral("R1");
    const GraphicRenderer renderer;
    GraphicProblem problem = GraphicProblem::None;
    const auto half = renderer.Render(image, document, std::nullopt, dpi, problem);
    ASSERT_TRUE(half);

    // A copy of the document shares the bytes and finds the same graphic.
    const LabelDocument copy = document;
    EXPECT_EQ(renderer.Render(image, copy, std::nullopt, dpi, problem)->Bitmap, half->Bitmap);
    // Equal bytes held apart still match.
    LabelDocument rebuilt = document;
    rebuilt.Resources[0].Data = QByteArray(document.Resources[0].Data.constData(), document.Resources[0].Data.size());
    EXPECT_EQ(renderer.Render(image, rebuilt, std::nullopt, dpi, problem)->Bitmap, half->Bitmap);

    document.Resources[0].Data = Bmp(Qt::white);
    const auto white = renderer.Render(image, document, std::nullopt, dpi, problem);
    ASSERT_TRUE(white);
    EXPECT_EQ(BlackCount(*white->Bitmap), 0);
    EXPECT_GT(BlackCount(*half->Bitmap), 0);
}

TEST_F(ImageCacheTest, ABrokenFileIsRememberedUntilItChanges)
{
    Write(path, "not an image at all");
    const GraphicRenderer renderer;
    GraphicProblem problem = GraphicProblem::None;
    EXPECT_FALSE(renderer.Render(image, document, std::nullopt, dpi, problem));
    EXPECT_EQ(problem, GraphicProblem::ImageNotFound);

    Write(path, Bmp(Qt::black));
    Touch(path, 5);
    const auto fixed = renderer.Render(image, document, std::nullopt, dpi, problem);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(problem, GraphicProblem::None);
    EXPECT_GT(BlackCount(*fixed->Bitmap), 0);
}

// A job whose every record names another picture must not keep them all.
TEST_F(ImageCacheTest, HeldBytesStayWithinTheBudget)
{
    ImageCache::Limits limits;
    limits.DecodedBytes = 4 * 16 * 16 * 3;  // three decoded 16 x 16 pictures
    limits.GraphicBytes = 2000;
    const GraphicRenderer renderer(limits);
    image.ResourceId = QStringLiteral("R1");
    for (int i = 0; i < 20; ++i) {
        QImage picture = Filled(16, 16, Qt::white);
        picture.setPixel(i % 16, i / 16, qRgb(0, 0, 0));
        document.Resources[0].Data = Encoded(picture);
        GraphicProblem problem = GraphicProblem::None;
        ASSERT_TRUE(renderer.Render(image, document, std::nullopt, dpi, problem));
        EXPECT_LE(renderer.Images().HeldBytes(), limits.DecodedBytes + limits.GraphicBytes);
    }
    EXPECT_GT(renderer.Images().HeldBytes(), 0);
}

}  // namespace
