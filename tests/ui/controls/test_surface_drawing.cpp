#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/SymbologyInfo.h"
#include "rendering/GraphicRenderer.h"
#include "ui/controls/MonoImages.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/styles/Skins.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

TextObject Text(const QString& value, double points = 12)
{
    TextObject text;
    text.Source = ValueSource::Fixed(value);
    text.Font.SizePoints = points;
    return text;
}

BarcodeObject Barcode(Symbology symbology, int32_t module)
{
    BarcodeObject barcode;
    barcode.Symbology = symbology;
    barcode.XDimension = module;
    barcode.Source = ValueSource::Fixed(SymbologyInfo::Get(symbology).Sample);
    return barcode;
}

}  // namespace

TEST(SurfaceText, HeightSnapsToWholeDotsAndLinesStack)
{
    LabelDocument document;
    EXPECT_EQ(SurfaceDrawing::TextHeight(Text("A", 12), document), 4250) << "4233 µm is 34 dots at 203 dpi";
    EXPECT_EQ(SurfaceDrawing::TextHeight(Text("A", 0.01), document), 125) << "never below one dot";
    document.Printer.Dpi = 300;
    EXPECT_EQ(SurfaceDrawing::TextHeight(Text("A", 12), document), 4250) << "50 dots at 300 dpi";
    document.Printer.Dpi = 203;

    TextObject three = Text("one\r\ntwo\nthree");
    three.LineSpacing = 500;
    EXPECT_EQ(SurfaceDrawing::MeasureText(three, document).second, 13750);
    EXPECT_EQ(SurfaceDrawing::MeasureText(Text("one\n\n"), document).second, 3 * 4250) << "empty lines count";
    TextObject block = Text("one");
    block.Width = 30000;
    block.WrapLines = 4;
    EXPECT_EQ(SurfaceDrawing::MeasureText(block, document).second, 4 * 4250) << "a block is as high as its lines";
}

TEST(SurfaceText, WidthFollowsAlignmentAndWidthScale)
{
    LabelDocument document;
    const TextObject plain = Text("TAREL 128");
    const int32_t natural = SurfaceDrawing::MeasureText(plain, document).first;
    EXPECT_GT(natural, 10000);
    EXPECT_LT(natural, 40000);
    struct Case {
        const char* name;
        TextAlignment alignment;
        int32_t width;
        int32_t widthScale;
        double expected;  // in natural widths, or a stored width when > 1000
        int32_t wrapLines = 0;
    };
    const Case cases[] = {
        {"left-aligned gets its measure", TextAlignment::Left, 30000, 100, 1.0},
        {"right-aligned keeps its width", TextAlignment::Right, 30000, 100, 30000},
        {"centred keeps its width", TextAlignment::Center, 30000, 100, 30000},
        {"right-aligned without a width is measured", TextAlignment::Right, 0, 100, 1.0},
        // The width apart from the height, as the printers' fonts take it.
        {"300 % is three times as wide", TextAlignment::Left, 0, 300, 3.0},
        {"past 1,000 % counts as 1,000", TextAlignment::Left, 0, 2000, 10.0},
        {"a block that wraps keeps its width", TextAlignment::Left, 30000, 100, 30000, 2},
    };
    for (const Case& c : cases) {
        TextObject text = plain;
        text.Alignment = c.alignment;
        text.Width = c.width;
        text.WidthScale = c.widthScale;
        text.WrapLines = c.wrapLines;
        const int32_t width = SurfaceDrawing::MeasureText(text, document).first;
        if (c.expected > 1000) {
            EXPECT_EQ(width, c.expected) << c.name;
        } else {
            EXPECT_NEAR(width, natural * c.expected, 2 * std::max(c.expected, 1.0)) << c.name;
        }
    }
    // Narrow, font 0's own advances are wider than a quarter of its full ones, yet far below half.
    TextObject narrow = plain;
    narrow.WidthScale = 25;
    EXPECT_LT(SurfaceDrawing::MeasureText(narrow, document).first, natural * 0.3);
}

// Past its last line, more words change nothing in a block that cuts and show over that line in
// one that doesn't; neither draws below its lines.
TEST(SurfaceText, ABlockDrawsTheLinesPastItsLastAsThePrinterPrintsThem)
{
    LabelDocument document;
    const auto drawn = [&](const QString& value, bool cuts) {
        TextObject block = Text(value);
        block.Font.IsPrinterFont = true;
        block.Width = 20000;
        block.WrapLines = 2;
        block.CutsOverflow = cuts;
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.01, 0.01);  // 1 px = 100 µm
        DrawContext context;
        context.Scale = 0.01;
        SurfaceDrawing::DrawText(painter, document, block, QRectF(0, 0, 20000, 2 * 4250), context);
        painter.end();
        return image;
    };
    const auto lowestInk = [](const QImage& image) {
        int lowest = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) lowest = y;
        return lowest;
    };
    const QString seven = QStringLiteral("ONE TWO THREE FOUR FIVE SIX SEVEN");
    const QString more = seven + QStringLiteral(" EIGHT NINE TEN ELEVEN");
    EXPECT_EQ(drawn(seven, true), drawn(more, true));
    EXPECT_NE(drawn(seven, false), drawn(more, false));
    for (const bool cuts : {true, false}) {
        const int lowest = lowestInk(drawn(more, cuts));
        EXPECT_GT(lowest, 45) << "the second line is drawn";
        EXPECT_LE(lowest, 85) << "nothing below it";
    }
}

TEST(SurfaceText, MissingVariableShowsItsNameInGuillemets)
{
    LabelDocument document;
    EXPECT_EQ(SurfaceDrawing::Preview(ValueSource::Variable(QStringLiteral("Lote")), document),
              QStringLiteral("«Lote»"));
    EXPECT_EQ(SurfaceDrawing::Preview(ValueSource::Fixed(QStringLiteral("abc")), document), QStringLiteral("abc"));
}

TEST(SurfaceBarcodes, MeasureFollowsTheEncodedSymbol)
{
    LabelDocument document;
    {
        const BarcodeObject code128 = Barcode(Symbology::Code128, 250);
        const auto symbol = BarcodeEncoder::Encode(code128, code128.Source.FixedValue.value());
        const auto size = SurfaceDrawing::MeasureBarcode(code128, document);
        EXPECT_EQ(size.first, static_cast<int32_t>(std::ceil(250 * symbol.Width)));
        EXPECT_EQ(size.second, 12500) << "bars plus ten modules of text, at least 2 mm";
    }
    {
        BarcodeObject itf = Barcode(Symbology::Itf14, 250);
        itf.BearerBar->Mode = BearerBarMode::Fixed;
        itf.BearerBar->Thickness = 1000;
        EXPECT_EQ(SurfaceDrawing::MeasureBarcode(itf, document).second, 10000 + 2000 + 2500);
    }
    {
        BarcodeObject qr = Barcode(Symbology::QrCode, 500);
        qr.Source = ValueSource::Fixed(QStringLiteral("1"));
        const auto symbol = BarcodeEncoder::Encode(qr, QStringLiteral("1"));
        ASSERT_EQ(symbol.Modules->Rows(), 21);
        EXPECT_EQ(SurfaceDrawing::MeasureBarcode(qr, document), (Measured{10500, 10500}));
    }
    {
        BarcodeObject pdf = Barcode(Symbology::Pdf417, 250);
        pdf.RowHeight = 3;
        const auto symbol = BarcodeEncoder::Encode(pdf, pdf.Source.FixedValue.value());
        EXPECT_EQ(SurfaceDrawing::MeasureBarcode(pdf, document).second, symbol.Modules->Rows() * 3 * 250);
    }
    EXPECT_EQ(SurfaceDrawing::MeasureBarcode(Barcode(Symbology::MaxiCode, 999), document), (Measured{26125, 25125}));
    {
        BarcodeObject bad = Barcode(Symbology::Ean13, 250);
        bad.Source = ValueSource::Fixed(QStringLiteral("ABC"));
        EXPECT_EQ(SurfaceDrawing::MeasureBarcode(bad, document).first, 70 * 250) << "the placeholder keeps a box";
    }
}

TEST(SurfaceBarcodes, InvalidDataDrawsTheRedBox)
{
    LabelDocument document;
    BarcodeObject bad = Barcode(Symbology::Ean13, 250);
    bad.Source = ValueSource::Fixed(QStringLiteral("ABC"));
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(0.01, 0.01);  // 1 px = 100 µm
    DrawContext context;
    context.Scale = 0.01;
    SurfaceDrawing::DrawBarcode(painter, document, bad, QRectF(0, 0, 20000, 10000), context);
    painter.end();
    const QColor tint = image.pixelColor(30, 20);
    EXPECT_GT(tint.red(), tint.green() + 20) << "reddish fill";
    EXPECT_GT(tint.green(), 150) << "only a tint";

    // Its words are text like any other: readable on the tint, which the white label never changes.
    QImage large(800, 400, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::white);
    QPainter big(&large);
    big.scale(0.04, 0.04);
    context.Scale = 0.04;
    SurfaceDrawing::DrawBarcode(big, document, bad, QRectF(0, 0, 20000, 10000), context);
    big.end();
    QColor ink = tint;
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            if (const QColor c = large.pixelColor(x, y); c.lightnessF() < ink.lightnessF()) ink = c;
    EXPECT_GE(UI::Styles::ContrastRatio(ink, large.pixelColor(120, 80)), UI::Styles::MinimumTextContrast)
        << ink.name().toStdString() << " on " << large.pixelColor(120, 80).name().toStdString();
}

TEST(MonoImages, DotsBecomePixelsOpaqueOrTransparent)
{
    MonoBitmap one(1, 1);
    one.Set(0, 0, true);
    for (const bool opaque : {false, true}) {
        const QImage image = MonoImages::ToBitmap(one, opaque);
        EXPECT_EQ(image.pixel(0, 0), 0xFF000000u) << opaque;
    }
    MonoBitmap blank(13, 3);
    blank.Set(12, 2, true);
    const QImage clear = MonoImages::ToBitmap(blank, false);
    const QImage white = MonoImages::ToBitmap(blank, true);
    EXPECT_EQ(clear.size(), QSize(13, 3)) << "width not a multiple of eight stays";
    EXPECT_EQ(clear.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(clear.pixel(0, 0), 0x00000000u);
    EXPECT_EQ(white.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(white.pixel(12, 2), 0xFF000000u);
    EXPECT_EQ(white.pixel(11, 2), 0xFFFFFFFFu) << "padding bits never show";
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAREL_ADDRESS_SANITIZER
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(TAREL_ADDRESS_SANITIZER)
// In a child process: 0 when the picture of the largest bitmap, which takes 256 MiB, comes back
// null with far less memory to take it from.
static int LargestPictureWithoutRoom()
{
    MonoBitmap big(MonoBitmap::MaxSide, static_cast<int32_t>(MonoBitmap::MaxPixels / MonoBitmap::MaxSide));
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return 2;
    return MonoImages::ToBitmap(big, true).isNull() ? 0 : 1;
}

TEST(MonoImagesDeathTest, NoMemoryForThePictureGivesANullImage)
{
    EXPECT_EXIT(std::_Exit(LargestPictureWithoutRoom()), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(SurfaceImages, AFileChangedOnDiskIsReadAgain)
{
    SurfaceDrawing::ClearImageCaches();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    const auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto png = [](QColor colour, int side) {
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    };
    LabelDocument document;
    ImageObject image;
    image.FilePath = path;
    image.ResizeMode = ImageResizeMode::FitDesignedSize;
    const auto centre = [&] {
        QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter painter(&target);
        painter.scale(0.01, 0.01);
        DrawContext context;
        context.Scale = 0.01;
        SurfaceDrawing::DrawImage(painter, document, image, QRectF(0, 0, 10000, 10000), context);
        painter.end();
        return target.pixelColor(50, 50);
    };

    write("not a picture");
    EXPECT_NE(centre(), QColor(Qt::red)) << "placeholder";
    write(png(Qt::red, 4));
    EXPECT_EQ(centre(), QColor(Qt::red)) << "a failed read is retried once the file changed";
    write(png(Qt::green, 5));
    EXPECT_EQ(centre(), QColor(Qt::green)) << "the new picture shows";
}

TEST(SurfaceBarcodes, AMaxiCodeIsDrawnAsItPrints)
{
    // The surface at one pixel a 203-dpi dot against the printer's own drawing of the symbol.
    LabelDocument document;
    const BarcodeObject maxi = Barcode(Symbology::MaxiCode, 250);
    const Measured size = SurfaceDrawing::MeasureBarcode(maxi, document);
    QImage image(209, 201, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(1.0 / 125, 1.0 / 125);
    DrawContext context;
    context.Scale = 1.0 / 125;
    SurfaceDrawing::DrawBarcode(painter, document, maxi, QRectF(0, 0, size.first, size.second), context);
    painter.end();

    GraphicProblem problem = GraphicProblem::None;
    const auto printed = Rendering::GraphicRenderer().Render(maxi, document, maxi.Source.FixedValue, 203, problem);
    ASSERT_TRUE(printed) << EnumName(problem).toStdString();
    const MonoBitmap& dots = *printed->Bitmap;
    ASSERT_EQ(dots.Width(), 209);
    ASSERT_EQ(dots.Height(), 201);
    int64_t same = 0, ink = 0;
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 209; ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 128;
            same += dark == dots.Get(x, y) ? 1 : 0;
            ink += dark ? 1 : 0;
        }
    EXPECT_GT(ink, 209 * 201 / 4);
    EXPECT_GT(same, 209 * 201 * 95 / 100);
}

// The surface keeps a text's face, measure and laid-out glyphs for the next paint: a text changed
// in anything they follow from draws as it would if drawn for the first time.
TEST(SurfaceText, AChangedTextDrawsAsItWouldTheFirstTime)
{
    const auto draw = [](const LabelDocument& document, const TextObject& text) {
        QImage image(700, 140, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(203.0 / 25400.0, 203.0 / 25400.0);  // one pixel a dot
        SurfaceDrawing::DrawText(painter, document, text, QRectF(1000, 1000, 80000, 15000), DrawContext());
        painter.end();
        return image;
    };
    struct Case {
        const char* Name;
        void (*Change)(LabelDocument&, TextObject&);
    };
    const Case cases[] = {
        {"wider", [](LabelDocument&, TextObject& t) { t.WidthScale = 160; }},
        {"larger", [](LabelDocument&, TextObject& t) { t.Font.SizePoints = 20; }},
        {"another printer font", [](LabelDocument&, TextObject& t) { t.Font.PrinterFontId = QStringLiteral("A"); }},
        {"a face of the computer", [](LabelDocument&, TextObject& t) { t.Font.IsPrinterFont = false; }},
        {"underlined face",
         [](LabelDocument&, TextObject& t) {
             t.Font.IsPrinterFont = false;
             t.Underline = true;
         }},
        {"italic", [](LabelDocument&, TextObject& t) { t.Italic = true; }},
        {"another value",
         [](LabelDocument&, TextObject& t) { t.Source = ValueSource::Fixed(QStringLiteral("W-1 mm")); }},
        {"300 dpi", [](LabelDocument& d, TextObject&) { d.Printer.Dpi = 300; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        LabelDocument document;
        TextObject text = Text(QStringLiteral("Lote 42 - ISE"), 14);
        draw(document, text);
        c.Change(document, text);
        const QImage again = draw(document, text);
        SurfaceDrawing::ClearImageCaches();
        EXPECT_TRUE(again == draw(document, text));
    }
}
