#include "ImportSupport.h"

#include "import/ZplGraphicDecoder.h"
#include "rendering/GraphicRenderer.h"

#include <QImage>

#include <functional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

const LabelObject* At(const ZplImportResult& r, size_t i)
{
    return i < r.Document->Objects.size() ? r.Document->Objects[i].get() : nullptr;
}

}  // namespace

TEST(ZplObjects, TextFields)
{
    struct Case {
        const char* name;
        QString code;
        int32_t dpi;
        double points;
        double widthScale;
        int32_t x, y, width, height;  // dots; a width of -1: as wide as the renderer draws it
    };
    // The scalable font's baseline lies three quarters of its height below its top: 23 dots at 30.
    const Case cases[] = {
        {"a plain text", "^FO50,50^A0N,30,30^FDHello", 203, 10.6, 100, 50, 50, -1, 30},
        {"half as wide", "^FO50,50^A0N,30,15^FDHello", 203, 10.6, 50, 50, 50, -1, 30},
        // The width is the printer's apart from the height.
        {"three times as wide", "^FO50,50^A0N,30,90^FDHello", 203, 10.6, 300, 50, 50, -1, 30},
        {"a third as wide", "^FO50,50^A0N,30,10^FDHello", 203, 10.6, 100.0 / 3, 50, 50, -1, 30},
        {"no width scales like the height", "^FO50,50^A0N,30^FDHello", 203, 10.6, 100, 50, 50, -1, 30},
        {"without ^A the whole ^CF size", "^CF0,200,180^FO50,50^FDHi", 203, 70.9, 90, 50, 50, -1, 200},
        {"without ^A a narrow ^CF width", "^CF0,40,10^FO50,50^FDHi", 203, 14.2, 25, 50, 50, -1, 40},
        {"^FT puts an upright text's baseline at its origin", "^FT50,80^A0N,30^FDHello", 203, 10.6, 100, 50, 57, -1,
         30},
        // Turned, the tops of the letters point right (R) or left (B) of the baseline.
        {"^FT puts an R text's baseline at its origin", "^FT80,50^A0R,30^FDHello", 203, 10.6, 100, 73, 50, -1, 30},
        {"^FT moves an I text left by its width", "^FT140,50^A0I,30^FB90,1^FDHello", 203, 10.6, 100, 50, 43, 90, 30},
        {"^FT moves a B text up by its width", "^FT50,140^A0B,30^FB90,1^FDHello", 203, 10.6, 100, 27, 50, 90, 30},
        {"a field block", "^FO10,10^A0N,30^FB400,3,5,C^FDA\\&B", 203, 10.6, 100, 10, 10, 400, 3 * 30 + 2 * 5},
        {"more lines than the block print over its last", "^FO10,10^A0N,20^FB100,1^FDA\\&B\\&C", 203, 7.1, 100, 10, 10,
         100, 20},
        {"the same size at 300 dpi", "^FO50,50^A0N,44,44^FDHello", 300, 10.4, 100, 50, 50, -1, 44},
        {"the same size at 600 dpi", "^FO50,50^A0N,60,60^FDHello", 600, 7.1, 100, 50, 50, -1, 60},
    };
    const TarelBarcode::Rendering::GraphicRenderer renderer;
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl("^XA" + c.code + "^FS^XZ", c.dpi);
        const auto* t = Only<TextObject>(r);
        ASSERT_TRUE(t) << c.name;
        EXPECT_DOUBLE_EQ(t->Font.SizePoints, c.points) << c.name;
        EXPECT_TRUE(t->Font.IsPrinterFont) << c.name;
        EXPECT_DOUBLE_EQ(t->WidthScale, c.widthScale) << c.name;
        EXPECT_EQ(t->X, Um(c.x, c.dpi)) << c.name;
        EXPECT_EQ(t->Y, Um(c.y, c.dpi)) << c.name;
        if (c.width >= 0) {
            EXPECT_EQ(t->Width, Um(c.width, c.dpi)) << c.name;
        } else {
            GraphicProblem problem = GraphicProblem::None;
            TextObject flat = *t;
            flat.Rotation = 0;
            const auto drawn = renderer.Render(flat, *r.Document, FixedOf(t), c.dpi, problem);
            ASSERT_TRUE(drawn) << c.name;
            EXPECT_NEAR(UnitConverter::ToDots(t->Width, c.dpi), drawn->Bitmap->Width() - 1, 1) << c.name;
        }
        EXPECT_EQ(t->Height, Um(c.height, c.dpi)) << c.name;
        EXPECT_EQ(t->Name, QStringLiteral("Texto1")) << c.name;
    }
    const ZplImportResult blockResult = Zpl("^XA^FO10,10^A0N,30^FB400,3,5,C^FDA\\&B^FS^XZ");
    const auto* block = Only<TextObject>(blockResult);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Alignment, TextAlignment::Center);
    EXPECT_EQ(block->LineSpacing, Um(5));
    EXPECT_EQ(block->WrapLines, 3);
    EXPECT_EQ(FixedOf(block), QStringLiteral("A\nB"));
}

TEST(ZplObjects, TypesetFieldWithoutCoordinatesFollowsTheLastText)
{
    struct Case {
        const char* name;
        QString code;
        int32_t across;  // dots, the second text's top (its left for turned text)
        bool down = false;  // the texts read downwards
    };
    // The second text starts where the first one's drawing ends, on the same baseline.
    const Case cases[] = {
        {"after a typeset text", "^FT50,80^A0N,30^FDHello^FS^FT^A0N,30^FDWorld^FS", 57},
        {"after a text placed by its corner", "^FO50,50^A0N,30^FDHello^FS^FT^A0N,20^FDWorld^FS", 58},
        {"a coordinate given is kept", "^FT50,80^A0N,30^FDHello^FS^FT,200^A0N,30^FDWorld^FS", 177},
        {"the label home is not added twice", "^LH10,10^FT40,70^A0N,30^FDHello^FS^FT^A0N,30^FDWorld^FS", 57},
        {"along a turned text", "^FT80,50^A0R,30^FDHello^FS^FT^A0R,30^FDWorld^FS", 73, true},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl("^XA" + c.code + "^XZ");
        ASSERT_EQ(r.Document->Objects.size(), 2u) << c.name;
        const LabelObject& first = *r.Document->Objects[0];
        const LabelObject& second = *r.Document->Objects[1];
        const auto dots = [](int32_t um) { return UnitConverter::ToDots(um, 203); };
        EXPECT_EQ(dots(c.down ? second.Y : second.X), dots(c.down ? first.Y : first.X) + dots(first.Width)) << c.name;
        EXPECT_EQ(dots(c.down ? second.X : second.Y), c.across) << c.name;
    }
}

TEST(ZplObjects, ReverseTextOverABlackBoxBecomesAnInverseArea)
{
    const ZplImportResult r = Zpl("^XA^FO10,10^GB200,60,60^FS^FO20,20^FR^A0N,30^FDX^FS^XZ");
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    EXPECT_TRUE(ObjectAs<TextObject>(At(r, 0)));
    const auto* inverse = ObjectAs<InverseObject>(At(r, 1));
    ASSERT_TRUE(inverse);
    EXPECT_EQ(inverse->Name, QStringLiteral("Inverso2"));
    EXPECT_EQ(inverse->X, Um(10));
    EXPECT_EQ(inverse->Width, Um(200));
    EXPECT_EQ(inverse->Height, Um(60));
    EXPECT_TRUE(r.Notes.empty());

    const ZplImportResult alone = Zpl("^XA^FO10,10^GB200,60,2^FS^FO20,20^FR^A0N,30^FDX^FS^XZ");
    ASSERT_EQ(alone.Document->Objects.size(), 2u);
    EXPECT_TRUE(ObjectAs<RectangleObject>(At(alone, 0)));
    ASSERT_TRUE(NoteOf(alone, ImportCode::ReverseTextAlone));
    EXPECT_EQ(NoteOf(alone, ImportCode::ReverseTextAlone)->Argument, QStringLiteral("Texto2"));
}

TEST(ZplObjects, BoxesBecomeRectanglesLinesOrInverseAreas)
{
    struct Case {
        const char* name;
        QString code;
        int32_t dpi;
        std::function<void(const ZplImportResult&)> check;
    };
    const Case cases[] = {
        {"a flat bar is a line", "^GB400,3,3", 203,
         [](const ZplImportResult& r) {
             const auto* l = Only<LineObject>(r);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Width, Um(400));
             EXPECT_EQ(l->Thickness, Um(3));
             EXPECT_EQ(l->Rotation, 0);
             EXPECT_EQ(l->Name, QStringLiteral("Línea1"));
         }},
        {"an upright bar is a turned line", "^GB3,400,3", 203,
         [](const ZplImportResult& r) {
             const auto* l = Only<LineObject>(r);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Rotation, 90);
             EXPECT_EQ(l->Width, Um(400));
         }},
        {"a white bar is a clear line", "^GB400,3,3,W", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<LineObject>(r)->Style, StrokeStyle::Clear); }},
        {"a side of 0 or left out is as thick as the border", "^GB203,0,20", 203,
         [](const ZplImportResult& r) {
             const auto* b = Only<RectangleObject>(r);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->Width, Um(203));
             EXPECT_EQ(b->Height, Um(20));
             EXPECT_EQ(b->Fill, FillStyle::Solid);
         }},
        {"a rule keeps its thickness", "^GB300,0,4", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<LineObject>(r)->Thickness, Um(4)); }},
        {"an upright rule without a width", "^GB,150,6", 203,
         [](const ZplImportResult& r) {
             const auto* l = Only<LineObject>(r);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Rotation, 90);
             EXPECT_EQ(l->Thickness, Um(6));
         }},
        {"9 dots thick is a filled rectangle at 203 dpi", "^GB400,9,9", 203,
         [](const ZplImportResult& r) {
             const auto* b = Only<RectangleObject>(r);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->Fill, FillStyle::Solid);
             EXPECT_EQ(b->OutlineStyle, StrokeStyle::None);
             EXPECT_EQ(b->Name, QStringLiteral("Rectángulo1"));
         }},
        {"9 dots thick is a line at 300 dpi", "^GB400,9,9", 300,
         [](const ZplImportResult& r) { EXPECT_TRUE(Only<LineObject>(r)); }},
        {"a hollow rounded rectangle", "^GB200,100,2,B,4", 203,
         [](const ZplImportResult& r) {
             const auto* b = Only<RectangleObject>(r);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->Fill, FillStyle::None);
             EXPECT_EQ(b->OutlineStyle, StrokeStyle::Solid);
             EXPECT_EQ(b->OutlineThickness, Um(2));
             EXPECT_EQ(b->CornerRadius, Um(25));
         }},
        {"half the side thick is filled", "^GB100,100,50", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<RectangleObject>(r)->Fill, FillStyle::Solid); }},
        {"white and filled", "^GB100,100,50,W", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<RectangleObject>(r)->Fill, FillStyle::Clear); }},
        {"a rounding past 8 is held at 8", "^GB100,60,2,B,12", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<RectangleObject>(r)->CornerRadius, Um(30)); }},
        {"^FR on a filled box makes one inverse area of its size", "^FR^GB120,40,20", 203,
         [](const ZplImportResult& r) {
             const auto* i = Only<InverseObject>(r);
             ASSERT_TRUE(i);
             EXPECT_EQ(i->Width, Um(120));
             EXPECT_EQ(i->Height, Um(40));
             EXPECT_FALSE(NoteOf(r, ImportCode::ReverseCornersSquared));
         }},
        {"^FR on a rounded frame reverses its sides and says the corners are square", "^FR^GB120,40,2,W,3", 203,
         [](const ZplImportResult& r) {
             EXPECT_EQ(r.Document->Objects.size(), 4u);
             ASSERT_TRUE(NoteOf(r, ImportCode::ReverseCornersSquared));
         }},
        {"a hollow circle", "^GC100,3", 203,
         [](const ZplImportResult& r) {
             const auto* e = Only<EllipseObject>(r);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->Width, Um(100));
             EXPECT_EQ(e->Height, Um(100));
             EXPECT_EQ(e->Fill, FillStyle::None);
             EXPECT_EQ(e->OutlineThickness, Um(3));
         }},
        {"a filled ellipse", "^GE100,50,30", 203,
         [](const ZplImportResult& r) {
             const auto* e = Only<EllipseObject>(r);
             ASSERT_TRUE(e);
             EXPECT_EQ(e->Height, Um(50));
             EXPECT_EQ(e->Fill, FillStyle::Solid);
             EXPECT_EQ(e->OutlineStyle, StrokeStyle::None);
         }},
        {"a rising diagonal", "^GD100,100,2,,R", 203,
         [](const ZplImportResult& r) {
             const auto* l = Only<LineObject>(r);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Y, Um(10 + 100));
             EXPECT_EQ(l->Width, Um(141));
             EXPECT_EQ(l->Rotation, 315);
             EXPECT_EQ(l->Thickness, Um(2));
         }},
        {"a falling diagonal", "^GD100,100,2,,L", 203,
         [](const ZplImportResult& r) {
             const auto* l = Only<LineObject>(r);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->Y, Um(10));
             EXPECT_EQ(l->Rotation, 45);
         }},
        {"a diagonal leans right unless told", "^GD100,100,2", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<LineObject>(r)->Rotation, 315); }},
        {"a slash leans right", "^GD100,100,2,,/", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<LineObject>(r)->Rotation, 315); }},
        {"a backslash leans left", "^GD100,100,2,,\\", 203,
         [](const ZplImportResult& r) { EXPECT_EQ(Only<LineObject>(r)->Rotation, 45); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r = Zpl("^XA^FO10,10" + c.code + "^FS^XZ", c.dpi);
        c.check(r);
    }
}

TEST(ZplObjects, GraphicsBecomeImagesWithPngResources)
{
    const ZplImportResult r = Zpl("~DGR:LOGO,8,1,FFFFFFFFFFFFFFFF^XA"
                                  "^FO10,10^XGR:LOGO.GRF,2,2^FS^FO50,10^XGLOGO.GRF,1,3^FS^FO90,10^IMR:LOGO.GRF^FS"
                                  "^FO1,100^GFA,2,2,1,F0F0^FS^FO1,120^XGE:OTHER.GRF^FS^XZ");
    ASSERT_EQ(r.Document->Objects.size(), 4u);
    // Every recall of a stored graphic shows its one picture.
    ASSERT_EQ(r.Document->Resources.size(), 2u);
    const auto* big = ObjectAs<ImageObject>(At(r, 0));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Width, Um(16));
    EXPECT_EQ(big->Height, Um(16));
    EXPECT_EQ(big->ResourceId, r.Document->Resources[0].Id);
    EXPECT_EQ(big->Dithering, DitheringMode::Threshold);
    EXPECT_EQ(big->ResizeMode, ImageResizeMode::FitDesignedSize);
    const auto* tall = ObjectAs<ImageObject>(At(r, 1));
    EXPECT_EQ(tall->Width, Um(8));
    EXPECT_EQ(tall->Height, Um(24));
    EXPECT_EQ(tall->ResourceId, big->ResourceId);
    EXPECT_EQ(ObjectAs<ImageObject>(At(r, 2))->Width, Um(8));
    EXPECT_EQ(ObjectAs<ImageObject>(At(r, 2))->ResourceId, big->ResourceId);
    EXPECT_EQ(r.Document->Resources[0].FileName, QStringLiteral("zpl1.png"));
    EXPECT_EQ(r.Document->Resources[1].FileName, QStringLiteral("zpl2.png"));
    EXPECT_EQ(r.Document->Resources[0].MediaType, QStringLiteral("image/png"));

    const QImage png = QImage::fromData(r.Document->Resources[1].Data, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 8);
    EXPECT_EQ(png.height(), 2);
    EXPECT_EQ(qGray(png.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(png.pixel(7, 1)), 255);

    ASSERT_TRUE(NoteOf(r, ImportCode::GraphicNotInFile));
    EXPECT_EQ(NoteOf(r, ImportCode::GraphicNotInFile)->Argument, QStringLiteral("OTHER.GRF"));
}

TEST(ZplObjects, AGraphicStoredAgainShowsItsNewPicture)
{
    const ZplImportResult r = Zpl("~DGLOGO,1,1,FF^XA^FO10,10^XGLOGO.GRF^FS~DGLOGO,1,1,0F^FO20,10^XGLOGO.GRF^FS^XZ");
    ASSERT_EQ(r.Document->Objects.size(), 2u);
    ASSERT_EQ(r.Document->Resources.size(), 2u);
    EXPECT_EQ(ObjectAs<ImageObject>(At(r, 1))->ResourceId, r.Document->Resources[1].Id);
    const QImage png = QImage::fromData(r.Document->Resources[1].Data, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(qGray(png.pixel(0, 0)), 255);
}

TEST(ZplObjects, GraphicsThatCannotBeReadLeaveANote)
{
    struct Case {
        const char* name;
        QString code;
        QString argument;
    };
    const Case cases[] = {
        {"compressed binary ^GF", "^XA^FO1,1^GFC,2,2,1,AB^FS^FO1,1^FDA^FS^XZ", "^GF"},
        {"^GF with a bad character", "^XA^FO1,1^GFA,2,2,1,F#^FS^FO1,1^FDA^FS^XZ", "^GF"},
        {"~DG without bytes per row", "~DGLOGO,8^XA^FO1,1^FDA^FS^XZ", "~DG"},
        {"~DG with bad data", "~DGR:LOGO,8,1,ZZ^XA^FO1,1^FDA^FS^XZ", "R:LOGO"},
    };
    for (const Case& c : cases) {
        const ZplImportResult r = Zpl(c.code);
        EXPECT_EQ(Codes(r.Notes), std::vector<ImportCode>{ImportCode::GraphicNotDecoded}) << c.name;
        EXPECT_EQ(r.Notes[0].Argument, c.argument) << c.name;
        EXPECT_TRUE(r.Document->Resources.empty()) << c.name;
    }
}

TEST(ZplObjects, AGraphicSmallerThanOneRowIsStillOneRowHigh)
{
    const ZplImportResult r = Zpl("^XA^FO1,1^GFA,2,2,4,FFFF^FS^XZ");
    const auto* image = Only<ImageObject>(r);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, Um(32));
    EXPECT_EQ(image->Height, Um(1));
    const QImage png = QImage::fromData(r.Document->Resources[0].Data, "PNG");
    ASSERT_EQ(png.height(), 1);
    EXPECT_EQ(qGray(png.pixel(15, 0)), 0);
    EXPECT_EQ(qGray(png.pixel(16, 0)), 255);
}

TEST(ZplObjects, AReversedFrameTurnsOverOnlyItsSides)
{
    // Under ^FR or ^LRY a 4-dot frame prints 3,536 dots, not the 45,000 of its whole box.
    for (const QString& code :
         {QStringLiteral("^XA^FO50,50^FR^GB300,150,4^FS^XZ"), QStringLiteral("^XA^LRY^FO50,50^GB300,150,4^FS^XZ")}) {
        SCOPED_TRACE(code.toStdString());
        const ZplRoundTrip trip = ZplThereAndBack(code);
        const auto& objects = trip.First.Document->Objects;
        ASSERT_EQ(objects.size(), 4u);
        int64_t dots = 0;
        for (const auto& o : objects) {
            ASSERT_EQ(o->Kind(), ObjectKind::Inverse);
            dots += int64_t{UnitConverter::ToDots(o->Width, 203)} * UnitConverter::ToDots(o->Height, 203);
        }
        EXPECT_EQ(dots, 3536);
        EXPECT_EQ(objects[0]->X, Um(50));
        EXPECT_EQ(objects[3]->X, Um(50 + 300 - 4));
        EXPECT_TRUE(trip.Code.Text.contains(QStringLiteral("^FO50,50^FR^GB300,4,4^FS")))
            << trip.Code.Text.toStdString();
        EXPECT_FALSE(trip.Code.Text.contains(QStringLiteral("^GB300,150,150")));
    }
}

TEST(ZplObjects, AGraphicWithoutFsEndsAtXz)
{
    // The printer prints a graphic field that ^XZ closes, after ^DN or ~DN as well.
    for (const char* end : {"^XZ", "^DN^XZ", "~DN^XZ"}) {
        SCOPED_TRACE(end);
        const ZplRoundTrip trip =
            ZplThereAndBack(QStringLiteral("^XA^FO20,30^GFA,16,16,2,FFFF800180018001800180018001FFFF") + end);
        const auto* image = Only<ImageObject>(trip.First);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->X, Um(20));
        EXPECT_EQ(image->Width, Um(16));
        EXPECT_EQ(image->Height, Um(8));
        EXPECT_TRUE(trip.Code.Text.contains(QStringLiteral("^GFA"))) << trip.Code.Text.toStdString();
        EXPECT_FALSE(trip.First.Error);
    }
}
