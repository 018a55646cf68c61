/*
 * Renders labels into images and probes pixels to check what the designer, the printed label and
 * the preview show. A LabelDocument is built by hand or imported, measured with SyncStoredSizes
 * where stored sizes matter, and then handed to a DesignSurface, a PrintPreview or the
 * SurfaceDrawing functions. Model positions are in micrometres and become pixels through the
 * surface's view or the painter's scale, so probes follow the zoom, pan and rotation in force.
 * SetDocument takes the document's address, which is why each document is declared before its
 * surface and so destroyed after it.
 */
#include "core/barcodes/SymbologyInfo.h"
#include "core/editing/LabelEditing.h"
#include "import/LabelImporter.h"
#include "rendering/PrintedMeasure.h"
#include "support/PictureChecks.h"
#include "support/ReaderFormats.h"
#include "ui/controls/DesignSurface.h"
#include "ui/controls/PrintPreview.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/controls/SurfaceGeometry.h"
#include "ui/localization/Texts.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

// Builds an object, gives it to the list and returns a borrowed pointer for further set-up. The
// pointer survives later additions, because a growing list moves the owning pointers and not the
// objects. Texts and barcodes are added with the default size of 0; a test that depends on their
// extent has to measure them afterwards.
template <class T>
T* Add(ObjectList& list, int32_t x, int32_t y, int32_t w = 0, int32_t h = 0)
{
    auto object = std::make_unique<T>();
    object->X = x;
    object->Y = y;
    object->Width = w;
    object->Height = h;
    T* raw = object.get();
    list.emplace_back(std::move(object));
    return raw;
}

// Integer brightness from 0 for black to 255 for white, since the weights add up to 1000. The
// division truncates, so the light grid colour #EEF1F5 (238, 241, 245) gives 240559 / 1000 = 240.
int Luminance(QRgb p)
{
    return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000;
}

// Compares channel by channel and counts a difference equal to the tolerance as near. Alpha takes
// no part.
bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Encodes a plain picture in memory, so image objects can be tested without a file. The buffer has
// to be open for writing before the save, and it writes straight into the returned array.
QByteArray Png(QColor colour, int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// A label with every object kind, each where a probe can find it.
struct SampleLabel {
    // Owns the objects that the pointers below refer to. Those pointers are valid only while this
    // document lives and keeps the objects in its list.
    LabelDocument Document;
    TextObject* Plain = nullptr;
    TextObject* Inverted = nullptr;
    RectangleObject* NotPrintable = nullptr;
    RectangleObject* Selected = nullptr;

    SampleLabel()
    {
        // Sizes are in micrometres: a label of 80 by 50 mm with margins of 3 mm. The probes in the
        // zoom and rotation test are fixed to these numbers and to the positions below, so moving
        // an object here means moving its probe as well.
        Document.Setup.Width = 80000;
        Document.Setup.Height = 50000;
        Document.Setup.Margins = Margins(3000, 3000, 3000, 3000);
        ObjectList& o = Document.Objects;
        Plain = Add<TextObject>(o, 5000, 5000);
        Plain->Source = ValueSource::Fixed(QStringLiteral("HHH"));
        Plain->Font.SizePoints = 24;
        Inverted = Add<TextObject>(o, 5000, 16000);
        // Both texts share value and font size, so the same number of pixels belongs to letters in
        // each. The comparison of plain and inverted text rests on this.
        Inverted->Source = Plain->Source;
        Inverted->Font.SizePoints = 24;
        auto* barcode = Add<BarcodeObject>(o, 5000, 27000);
        barcode->Source = ValueSource::Fixed(QStringLiteral("TAREL 128"));
        // Covers 35000 to 43000 across and 5000 to 13000 down, which puts the probe at (39000,
        // 9000) in its middle. It has no outline, so the fill alone decides the probed colour.
        NotPrintable = Add<RectangleObject>(o, 35000, 5000, 8000, 8000);
        NotPrintable->Fill = FillStyle::Solid;
        NotPrintable->OutlineStyle = StrokeStyle::None;
        NotPrintable->NotPrintable = true;
        Selected = Add<RectangleObject>(o, 45000, 30000, 15000, 10000);
        Selected->Anchor = AnchorPoint::MiddleCenter;
        Add<EllipseObject>(o, 58000, 36000, 10000, 8000);
        auto* line = Add<LineObject>(o, 5000, 45000, 30000);
        line->Thickness = 500;
        EmbeddedResource picture;
        picture.Data = Png(QColor(0x20, 0x60, 0xA0), 16, 12);
        auto* image = Add<ImageObject>(o, 65000, 22000, 8000, 6000);
        // The object refers to the picture by id, and the resource list receives a copy carrying
        // that same id. The id must therefore not change between this line and the push_back.
        image->ResourceId = picture.Id;
        Document.Resources.push_back(picture);
        auto group = std::make_unique<GroupObject>();
        Add<RectangleObject>(group->Children, 70000, 40000, 3000, 3000)->Fill = FillStyle::Solid;
        Add<RectangleObject>(group->Children, 74000, 42000, 3000, 3000);
        o.emplace_back(std::move(group));
        // Measured first so the inverse area can cover the second text exactly.
        LabelEditing::SyncStoredSizes(Document, Rendering::PrintedMeasure());
        // Until the sync above, the second text still has the width and height of 0 that Add gave
        // it, and the area copied from it would be empty.
        auto* inverse = Add<InverseObject>(o, Inverted->X, Inverted->Y, Inverted->Width, Inverted->Height);
        inverse->Name = QStringLiteral("inverse");
    }
};

// Has the widget paint itself into a pixmap and converts that to a fixed opaque format, so pixel
// comparisons do not depend on the platform's own pixmap format. Callers use widget coordinates as
// image coordinates, which presumes a device pixel ratio of 1.
QImage Grab(DesignSurface& surface)
{
    return surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sets the zoom first, because the scale read afterwards must belong to it, then halves the space
// left beside the label. For the 80 mm sample at zoom 1.5 on a surface 900 wide, the label takes
// about 453.5 pixels and the horizontal pan is (900 - 22 - 453.5) / 2, about 212. The pan is
// computed once from the current view, so the rotation has to be set before the call.
void CentreAtZoom(DesignSurface& surface, double zoom)
{
    surface.SetZoom(zoom);
    const QSizeF size = surface.View().ViewSize();
    const double s = surface.Scale();
    surface.SetPanOffset(
        QPointF((surface.width() - 22 - s * size.width()) / 2, (surface.height() - 22 - s * size.height()) / 2));
}

// Dark and light pixel counts inside the screen box of a model rectangle, one pixel in from its edge.
std::pair<int, int> DarkAndLight(const QImage& image, const DesignSurface& surface, const QRectF& model)
{
    // Rounding to an aligned rectangle can push each side outwards by up to a pixel. Taking two
    // pixels off again leaves the counted area at least one full pixel inside the true edge, so
    // neighbouring content is not counted.
    const QRect box = surface.View().ScreenBox(model).toAlignedRect().adjusted(2, 2, -2, -2);
    int dark = 0, light = 0;
    // QRect's bottom and right are the last row and column inside the box, hence the inclusive
    // comparisons.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) (Luminance(image.pixel(x, y)) < 128 ? dark : light) += 1;
    return {dark, light};
}

// Searches a square of 2 × radius + 1 pixels a side, 81 pixels for a radius of 4. Dashed lines
// need this, as the exact point may fall into a gap. Positions outside the image are skipped, so a
// probe near the edge can fail but not read out of bounds.
bool FindColourAround(const QImage& image, QPointF at, QColor colour, int radius, int tolerance)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p(static_cast<int>(at.x()) + dx, static_cast<int>(at.y()) + dy);
            if (image.rect().contains(p) && Near(image.pixelColor(p), colour, tolerance)) return true;
        }
    return false;
}

void SaveForLooking(const QImage& image, const QString& name)
{
    // The blank check runs every time, even when no picture folder is set and nothing gets
    // written.
    EXPECT_FALSE(TarelBarcode::Testing::IsBlank(image)) << name.toStdString();
    if (const auto dir = TarelBarcode::Testing::PictureFolder())
        TarelBarcode::Testing::SaveChecked(image, *dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

}  // namespace

// Takes eight pictures, four rotations each fitted and at zoom 1.5, and makes the same checks on
// all of them. Everything is looked up through the view of the current pass, so no expectation is
// written for one particular rotation.
TEST(SurfacePictures, SampleLabelAtTwoZoomsAndEveryViewRotation)
{
    SampleLabel sample;
    DesignSurface surface;
    surface.resize(900, 700);
    surface.show();
    surface.SetDocument(&sample.Document);
    surface.Select({sample.Selected});

    for (int rotation = 0; rotation < 4; ++rotation) {
        for (const bool fitted : {true, false}) {
            // Comes before the zoom because centring uses the rotated view. The fitted pass takes
            // zoom and pan as this call leaves them; nothing here asks for a fit explicitly.
            surface.SetViewRotation(rotation);
            if (!fitted) CentreAtZoom(surface, 1.5);
            const std::string name = "rotation " + std::to_string(rotation) + (fitted ? " fitted" : " at 1.5");
            const QImage image = Grab(surface);
            SaveForLooking(image, QStringLiteral("surface-r%1-%2").arg(rotation).arg(fitted ? "fit" : "z15"));
            const SurfaceView view = surface.View();

            // Canvas beyond the paper strip.
            bool canvasSeen = false;
            // One point near each side of the surface. A label can reach some of the sides, so the
            // first point that maps well outside it is used: more than 3 mm off to the left or
            // right, or more than 6 mm above or below. The pass fails if no point qualifies.
            for (const QPointF p : {QPointF(895, 350), QPointF(450, 695), QPointF(25, 350), QPointF(450, 25)}) {
                const QPointF m = view.ToModel(p);
                if (m.x() < -3000 || m.x() > 83000 || m.y() < -6000 || m.y() > 56000) {
                    EXPECT_TRUE(Near(image.pixelColor(p.toPoint()), QColor(0xC5, 0xCE, 0xDB), 2)) << name;
                    canvasSeen = true;
                    break;
                }
            }
            EXPECT_TRUE(canvasSeen) << name;

            // Margin line: red dashes just inside the margin.
            EXPECT_TRUE(FindColourAround(image, view.ToScreen(20000, 3000), QColor(0xE5, 0x48, 0x4D), 4, 30)) << name;
            // The points lie on the top and the left margin, 3000 µm in from the label's edge. The
            // radius of 4 pixels allows for the gaps between dashes.
            EXPECT_TRUE(FindColourAround(image, view.ToScreen(3000, 25000), QColor(0xE5, 0x48, 0x4D), 4, 30)) << name;

            // Grid lines every 2 mm across an empty stretch of the label.
            std::vector<double> lines;
            const QPointF from = view.ToScreen(56000, 15000);
            const QPointF to = view.ToScreen(76000, 15000);
            // One step is about one pixel, whichever way the view is turned, because the length is
            // taken between the two screen points. At zoom 1.5 the 20 mm stretch is about 113
            // pixels long.
            const int steps = static_cast<int>(std::hypot(to.x() - from.x(), to.y() - from.y()));
            bool inLine = false;
            for (int i = 0; i <= steps; ++i) {
                const QPointF p = from + (to - from) * (static_cast<double>(i) / steps);
                // The grid colours #DCE2EB and #EEF1F5 come to 225 and 240, and white paper to
                // 255, so 250 separates both kinds of line from the paper.
                const bool grey = Luminance(image.pixel(p.toPoint())) < 250;
                // Only the change from paper to grey is recorded, so a line that covers two pixels
                // still counts once.
                if (grey && !inLine) lines.push_back(i);
                inLine = grey;
            }
            ASSERT_GE(lines.size(), 8u) << name;
            for (size_t i = 1; i < lines.size(); ++i)
                EXPECT_NEAR(lines[i] - lines[i - 1], 2000 * view.Scale(), 1.5) << name;

            // The inverse area turns the black text white and its white paper black.
            const auto [plainDark, plainLight] =
                DarkAndLight(image, surface, SurfaceGeometry::ObjectBounds(*sample.Plain));
            const auto [invDark, invLight] =
                DarkAndLight(image, surface, SurfaceGeometry::ObjectBounds(*sample.Inverted));
            // Guards the next comparison, which would also hold if neither text had been drawn and
            // both counts were 0. With 400 dark pixels in the plain text, the inverted one may
            // show 340 to 460 light ones.
            EXPECT_GT(plainDark, 50) << name;
            EXPECT_NEAR(invLight, plainDark, plainDark * 0.15) << name;
            EXPECT_GT(invDark, invLight) << name;

            // Not printable: black at 0.45 opacity over white.
            const QPointF np = view.ToScreen(39000, 9000);
            // White under black at 0.45 keeps 0.55 of its brightness: 255 × 0.55 = 140.25.
            EXPECT_NEAR(Luminance(image.pixel(np.toPoint())), 140, 3) << name;

            // Eight handles, white, at the corners and edge middles (probed beside the centre, where the
            // rotate knob's stem crosses the top one); the rotate knob above.
            const QRectF r = SurfaceGeometry::ScreenRect(*sample.Selected, view);
            // Computed from the rectangle on screen, so handles are looked for where the current
            // rotation and zoom put the object.
            const auto handles = SurfaceGeometry::HandleRects(r, false);
            for (size_t i = 0; i < handles.size(); ++i)
                EXPECT_EQ(image.pixelColor((handles[i].center() + QPointF(1.2, 1.2)).toPoint()), QColor(Qt::white))
                    << name << ", handle " << i << " at " << handles[i].center().x() << "," << handles[i].center().y();
            const QPointF knob = SurfaceGeometry::RotateHandle(r, false);
            // The distance of 34 is in screen pixels and is measured from the top of the box on
            // screen, so it stays the same at both zooms and in every rotation.
            EXPECT_EQ(knob.y(), r.y() - 34);
            EXPECT_EQ(image.pixelColor(knob.toPoint()), QColor(Qt::white)) << name;
            // Looks for the knob's coloured rim five pixels right of its centre. The wide
            // tolerance accepts rim pixels that are blended with what lies next to them.
            EXPECT_TRUE(FindColourAround(image, knob + QPointF(5, 0), QColor(0x22, 0xC3, 0xE6), 1, 60)) << name;
        }
    }
}

// Paints a sample of each symbology on the surface, photographs it and has ZXing decode the
// picture, once upright and once with the view turned. This proves that the bars on screen form a
// readable symbol and not merely something that looks like one.
TEST(SurfacePictures, BarcodesOnTheSurfaceReadBack)
{
    struct Case {
        Symbology symbology;
        int32_t module;
        std::string expected;
    };
    // The expected texts are written out although the barcodes take theirs from SymbologyInfo, so
    // a changed sample shows up here. For EAN-13 the reader returns all 13 digits: the weighted
    // sum of the first twelve is 117, which makes the check digit 3.
    const Case cases[] = {
        {Symbology::Code128, 375, "TAREL 128"},           {Symbology::Ean13, 375, "7501234567893"},
        {Symbology::QrCode, 500, "TAREL Dorivur"},        {Symbology::DataMatrix, 500, "TAREL Dorivur"},
        {Symbology::Pdf417, 375, "TAREL Dorivur PDF417"}, {Symbology::Aztec, 500, "TAREL Dorivur"},
    };
    for (const Case& c : cases) {
        const SymbologyInfo& info = SymbologyInfo::Get(c.symbology);
        LabelDocument document;
        document.Setup.Width = 100000;
        document.Setup.Height = 70000;
        auto* barcode = Add<BarcodeObject>(document.Objects, 10000, 10000);
        barcode->Symbology = c.symbology;
        barcode->XDimension = c.module;
        barcode->Source = ValueSource::Fixed(info.Sample);
        // The stored size has to be known before the picture is cut out, as the cut follows the
        // object's bounds.
        LabelEditing::SyncStoredSizes(document, Rendering::PrintedMeasure());
        DesignSurface surface;
        surface.resize(900, 700);
        surface.show();
        surface.SetDocument(&document);
        for (const int rotation : {0, 1}) {
            surface.SetViewRotation(rotation);
            // Whole pixels per module (4 for 500 µm, 3 for 375 µm): the reader's Aztec detector misses
            // modules that alternate between 3 and 4 pixels, which other zooms give.
            CentreAtZoom(surface, 4.0 / (0.5 * PixelsPerMillimetre));
            // Aimed at the symbol like a scanner, with a quiet zone around it.
            const QRect aim = surface.View()
                                  .ScreenBox(SurfaceGeometry::ObjectBounds(*barcode))
                                  .toAlignedRect()
                                  .adjusted(-30, -30, 30, 30);
            const QImage image = Grab(surface).copy(aim).convertToFormat(QImage::Format_Grayscale8);
            SaveForLooking(image, QStringLiteral("barcode-%1-r%2").arg(static_cast<int>(c.symbology)).arg(rotation));
            ZXing::DecodeHints hints;
            // The format is dereferenced unchecked, so a symbology added to the cases must be one
            // that ReaderFormat knows. Limiting the reader to it also means that a symbol of
            // another kind does not count as a success.
            hints.setFormats(*TestSupport::ReaderFormat(c.symbology));
            hints.setTryHarder(true);
            // Needed for the second pass, where the symbol is turned with the view.
            hints.setTryRotate(true);
            // The design grid's faint lines would turn black under a local threshold and hide the quiet zone.
            hints.setBinarizer(ZXing::Binarizer::GlobalHistogram);
            // The reader works directly on the image's memory, so the image has to stay alive
            // during the call. QImage pads its rows to multiples of four bytes; a picture 101
            // pixels wide has rows of 104 bytes, and without the row length the reader would see a
            // slanted symbol.
            const ZXing::Result read =
                ZXing::ReadBarcode({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                    static_cast<int>(image.bytesPerLine())},
                                   hints);
            EXPECT_TRUE(read.isValid()) << info.Name.toStdString() << " view " << rotation;
            EXPECT_EQ(QString::fromStdWString(read.text()).toStdString(), c.expected)
                << info.Name.toStdString() << " view " << rotation;
        }
    }
}

// The probes include the corner and points near the top and left sides, so nothing but the
// background colour may appear there either.
TEST(SurfacePictures, NoDocumentPaintsOnlyTheBackground)
{
    DesignSurface surface;
    surface.resize(200, 150);
    surface.show();
    const QImage image = Grab(surface);
    for (const QPoint p : {QPoint(5, 5), QPoint(100, 10), QPoint(10, 100), QPoint(150, 120)})
        EXPECT_EQ(image.pixelColor(p), QColor(0xC5, 0xCE, 0xDB));
}

// Draws three equal squares that differ only in their flags. Being invisible and being marked as
// not printable are separate properties, and each must keep its square off the print.
TEST(SurfacePictures, PrintedLabelLeavesOutWhatDoesNotPrint)
{
    LabelDocument document;
    document.Setup.Width = 20000;
    document.Setup.Height = 10000;
    auto* shown = Add<RectangleObject>(document.Objects, 1000, 1000, 4000, 4000);
    shown->Fill = FillStyle::Solid;
    auto* hidden = Add<RectangleObject>(document.Objects, 7000, 1000, 4000, 4000);
    hidden->Fill = FillStyle::Solid;
    hidden->Visible = false;
    auto* notPrinted = Add<RectangleObject>(document.Objects, 13000, 1000, 4000, 4000);
    notPrinted->Fill = FillStyle::Solid;
    notPrinted->NotPrintable = true;

    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter maps 100 µm to one pixel, and the same factor is passed to the drawing call
    // below; the two have to agree. The square from 7000 to 11000 has its centre at 9000 and is
    // probed at pixel 90.
    painter.scale(0.01, 0.01);
    SurfaceDrawing::DrawPrintedLabel(painter, document, PrintJob(), 0, 0.01);
    // Painting has to be finished before the pixels are read.
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(90, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(150, 30), QColor(Qt::white));
}

// Asks for the chips directly, without showing or painting the surface. Their order is part of the
// expectation: name, then kind of printing, then data source.
TEST(SurfaceMarkers, ChipsTellNamePrintingAndDataSource)
{
    LabelDocument document;
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("Serie");
    document.Variables.emplace_back(std::move(counter));
    auto* bound = Add<TextObject>(document.Objects, 1000, 1000);
    bound->Name = QStringLiteral("Lote");
    // Spelled in lower case while the variable is called "Serie". The expected chip carries the
    // variable's own spelling, so the lookup must ignore case and the text must come from the
    // variable found.
    bound->Source = ValueSource::Variable(QStringLiteral("serie"));
    auto* unnamed = Add<TextObject>(document.Objects, 1000, 9000);
    auto* group = Add<GroupObject>(document.Objects, 0, 0);
    group->Name = QStringLiteral("G");
    DesignSurface surface;
    surface.SetDocument(&document);

    const QColor night(0x0F, 0x1E, 0x3D), accent(0x22, 0xC3, 0xE6), gold(0xF2, 0xB3, 0x3D), blue(0x3D, 0x8B, 0xD4);
    // The captions are taken from the current translation, so the test holds in any interface
    // language.
    const QString native = UI::Localization::Texts::Current()[QStringLiteral("MarkerNative")];
    const QString graphic = UI::Localization::Texts::Current()[QStringLiteral("MarkerGraphic")];
    const QString counterKind = UI::Localization::Texts::Current()[QStringLiteral("MarkerCounter")];
    EXPECT_EQ(surface.MarkerChips(*bound),
              (std::vector<MarkerChip>{{QStringLiteral("Lote"), night, Qt::white},
                                       {native, accent, night},
                                       {counterKind + QStringLiteral(": Serie"), blue, Qt::white}}));
    // An object without a name is labelled with its type instead.
    EXPECT_EQ(surface.MarkerChips(*unnamed).front().Text, QStringLiteral("TextObject"));
    EXPECT_EQ(surface.MarkerChips(*group).size(), 1u) << "a group prints nothing of its own";

    // The list holds object names, and being in it turns the printing chip from native to graphic.
    // With names and data sources switched off, that chip is the only one left.
    surface.SetGraphicObjects(QStringList{QStringLiteral("Lote")});
    surface.SetShowObjectNames(false);
    surface.SetShowDataSources(false);
    EXPECT_EQ(surface.MarkerChips(*bound), (std::vector<MarkerChip>{{graphic, gold, night}}));
}

// Many objects selected show name badges only where they fit, and the first selected always;
// a few objects apart each show theirs.
TEST(SurfaceMarkers, ManySelectedObjectsShowBadgesOnlyWhereTheyFit)
{
    struct Case {
        const char* name;
        int columns, rows;
        int32_t step;  // µm between the objects' corners
        int probed;  // the object whose badge is looked for
        bool badge;
    };
    // Boxes are 6000 wide, so a step of 7000 leaves a gap of just 1 mm for a badge to spill over.
    // Numbering runs row by row, which makes 8 * 20 + 9 = 169 the box in row 8, column 9, counted
    // from 0, with neighbours on all sides. The 20 by 15 grid ends at 141000 by 105000 and fits on
    // the label.
    const Case cases[] = {
        {"a dense grid: the first selected", 20, 15, 7000, 0, true},
        {"a dense grid: one inside it", 20, 15, 7000, 8 * 20 + 9, false},
        {"two objects apart: the second", 2, 1, 60000, 1, true},
    };
    const QColor night(0x0F, 0x1E, 0x3D);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelDocument document;
        document.Setup.Width = 150000;
        document.Setup.Height = 110000;
        std::vector<LabelObject*> all;
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column) {
                auto* box =
                    Add<RectangleObject>(document.Objects, 2000 + column * c.step, 4000 + row * c.step, 6000, 3000);
                // The size before the insertion is the box's index, so names and probed numbers
                // agree.
                box->Name = QStringLiteral("Box%1").arg(all.size());
                all.push_back(box);
            }
        DesignSurface surface;
        surface.resize(900, 700);
        surface.show();
        surface.SetDocument(&document);
        surface.FitToView();
        // Box 0 comes first in this list, which makes it the first selected object that must keep
        // its badge.
        surface.Select(all);
        const QImage image = Grab(surface);
        SaveForLooking(image, QStringLiteral("surface-many-selected-%1").arg(&c - cases));
        const QRectF box = SurfaceGeometry::ScreenRect(*all[static_cast<size_t>(c.probed)], surface.View());
        // The middle of the name chip's left end, clear of its text.
        const QPointF chip(box.x() + 3, box.y() - 18 + (SurfaceDrawing::InterfaceTextHeight(10.5) + 4) / 2);
        EXPECT_EQ(Near(image.pixelColor(chip.toPoint()), night, 6), c.badge)
            << image.pixelColor(chip.toPoint()).name().toStdString();
    }
}

// A selected counter text at the surface's right edge keeps its whole row of chips inside the
// surface, the variable's chip last, rather than running under the pane beside it.
TEST(SurfaceMarkers, ARowAtTheRightEdgeStaysInsideTheSurface)
{
    LabelDocument document;
    document.Setup.Width = 100000;
    document.Setup.Height = 30000;
    auto counter = std::make_unique<CounterVariable>();
    counter->Name = QStringLiteral("Serie");
    document.Variables.emplace_back(std::move(counter));
    // Starts 4 mm before the right edge of a label 100 mm wide, so a row of chips laid out from
    // the object's left edge would run out of the surface.
    auto* text = Add<TextObject>(document.Objects, 96000, 10000);
    text->Name = QStringLiteral("Numero");
    text->Source = ValueSource::Variable(QStringLiteral("Serie"));
    DesignSurface surface;
    surface.resize(700, 400);
    surface.show();
    surface.SetDocument(&document);
    surface.FitToView();
    surface.Select({text});
    const QImage image = Grab(surface);
    SaveForLooking(image, QStringLiteral("surface-badge-right-edge"));
    const QColor blue(0x3D, 0x8B, 0xD4);
    const QRectF box = SurfaceGeometry::ScreenRect(*text, surface.View());
    const int y = static_cast<int>(box.y() - 18 + (SurfaceDrawing::InterfaceTextHeight(10.5) + 4) / 2);
    // The variable's chip ends before the surface's edge: its blue is found, and white-or-canvas after it.
    int lastBlue = -1;
    for (int x = 0; x < image.width(); ++x)
        if (Near(image.pixelColor(x, y), blue, 6)) lastBlue = x;
    ASSERT_GE(lastBlue, 0) << "no variable chip in the row";
    // On a surface 700 pixels wide the last blue column may be 696 at most, so the three columns
    // after it show something else.
    EXPECT_LE(lastBlue, image.width() - 4) << "the variable's chip runs off the surface";
    const std::vector<MarkerChip> chips = surface.MarkerChips(*text);
    ASSERT_EQ(chips.size(), 3u);
    // Its whole width shows, measured along its top, above its text.
    const double needed = SurfaceDrawing::InterfaceTextWidth(chips.back().Text, 10.5) + 10;
    // One pixel below the chip's top there are no letters yet, so the blue is not interrupted by
    // white text.
    const int top = static_cast<int>(box.y() - 18) + 1;
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (Near(image.pixelColor(x, top), blue, 6)) {
            if (first < 0) first = x;
            last = x;
        }
    // Counts both end columns and allows 8 pixels less than the computed width, so a chip of 90.4
    // must show at least 82. If no blue was found, both ends are -1 and the count is 1, which
    // fails because the needed width is at least 10.
    EXPECT_GE(last - first + 1, static_cast<int>(needed) - 8) << "the variable's chip is cut";
}

TEST(SurfaceDrawingGrid, LinesStartAtTheOffsetAndStayFiveScreenPixelsApart)
{
    struct Case {
        const char* name;
        int32_t spacing;
        int32_t offset;
        double scale;  // pixels per micrometre that the spacing is judged at
        std::vector<int> majors;  // pixel columns at 100 µm a pixel
        std::vector<int> minors;
    };
    // In the first case lines fall every 20 pixels from 15 on and every fifth is a major one,
    // hence 15 and 115. In the second, 100 µm is only 0.38 of a screen pixel and even 1000 µm just
    // 3.78, below the limit of five; 2000 µm gives 7.56.
    const Case cases[] = {
        {"offset 1500", 2000, 1500, 0.01, {15, 115}, {35, 55, 95, 135}},
        {"100 µm at zoom 1 is drawn every 2 mm", 100, 0, 3.7795275590551185 / 1000, {100}, {20, 40, 60, 80, 120}},
    };
    for (const Case& c : cases) {
        LabelSetup setup;
        setup.Width = 20000;
        setup.Height = 5000;
        DesignStyle style;
        style.GridSpacing = c.spacing;
        style.GridOffsetX = c.offset;
        QImage image(200, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.01, 0.01);
        // The scale passed here only decides how far the spacing is widened. Where the lines land
        // in the image follows from the painter, which stays at 100 µm a pixel in both cases.
        SurfaceDrawing::DrawGrid(painter, setup, style, c.scale);
        painter.end();
        for (const int x : c.majors) EXPECT_EQ(image.pixelColor(x, 2), QColor(0xDC, 0xE2, 0xEB)) << c.name << " " << x;
        for (const int x : c.minors) EXPECT_EQ(image.pixelColor(x, 2), QColor(0xEE, 0xF1, 0xF5)) << c.name << " " << x;
        // Proves that there is paper between the lines and that row 2 does not happen to lie on a
        // horizontal line.
        EXPECT_EQ(image.pixelColor(c.majors.front() + 5, 2), QColor(Qt::white)) << c.name;
    }
}

// A resolution of 0 would break anything that divides by it, and the image kept at its original
// size is included for that reason. The surface must fall back to 203, and the measured height of
// the text must match what the drawing code computes for the same document.
TEST(SurfacePictures, ALabelWithoutAUsableResolutionStillDraws)
{
    LabelDocument document;
    document.Printer.Dpi = 0;
    Add<TextObject>(document.Objects, 1000, 1000)->Source = ValueSource::Fixed(QStringLiteral("A"));
    EmbeddedResource picture;
    picture.Data = Png(Qt::black, 8, 8);
    auto* image = Add<ImageObject>(document.Objects, 20000, 1000, 5000, 5000);
    image->ResourceId = picture.Id;
    image->ResizeMode = ImageResizeMode::KeepOriginal;
    document.Resources.push_back(picture);
    LabelEditing::SyncStoredSizes(document, Rendering::PrintedMeasure());
    DesignSurface surface;
    surface.resize(400, 300);
    surface.show();
    surface.SetDocument(&document);
    EXPECT_FALSE(Grab(surface).isNull());
    EXPECT_EQ(surface.Dpi(), 203);
    EXPECT_EQ(document.Objects.front()->Height,
              SurfaceDrawing::TextHeight(*ObjectAs<TextObject>(document.Objects.front().get()), document));
}

// Four dots at 203 dots per inch are about 500 µm, which is 5 pixels at the largest scale here but
// only 0.4 at the smallest. Plain blending could spread such a bar over two rows of brightness 204
// each, so passing the limit of 160 takes a bar that is kept visibly dark.
TEST(SurfacePictures, ThinFilledBarsShowAtEveryScale)
{
    // Imported bars 4 dots high: on paper, in the previews and on the surface at any zoom.
    const std::pair<std::string, QByteArray> codes[] = {
        {"TSPL BAR", "SIZE 4,2\nCLS\nBAR 30,300,740,4\nPRINT 1\n"},
        {"EPL2 LO", "N\nq812\nQ406,24\nLO30,300,740,4\nP1\n"},
    };
    for (const auto& [language, code] : codes) {
        const auto imported = LabelImporter::Import(code, 203, QStringLiteral("bar"));
        ASSERT_TRUE(imported.IsValid()) << language;
        const LabelDocument& document = *imported.Document;
        ASSERT_EQ(document.Objects.size(), 1u);
        const LabelObject& bar = *document.Objects[0];
        for (const double scale : {0.01, 0.002, 0.0008}) {
            const std::string name = language + " at " + std::to_string(scale);
            // The size is rounded up and gets two spare pixels, which leaves room for probing one
            // row above and below the bar.
            QImage image(static_cast<int>(std::ceil(document.Setup.Width * scale)) + 2,
                         static_cast<int>(std::ceil(document.Setup.Height * scale)) + 2, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(scale, scale);
            SurfaceDrawing::DrawPrintedLabel(painter, document, PrintJob(), 0, scale);
            painter.end();
            const int x = static_cast<int>((bar.X + bar.Width / 2) * scale);
            const int y = static_cast<int>((bar.Y + bar.Height / 2) * scale);
            int darkest = 255;
            // The darkest of three rows counts, as rounding can put the bar one row away from the
            // computed position.
            for (int dy = -1; dy <= 1; ++dy) darkest = std::min(darkest, Luminance(image.pixel(x, y + dy)));
            EXPECT_LT(darkest, 160) << name;
        }

        // The surface needs a document it may change, while the imported one is read-only here.
        // The bar's position is still read from the original.
        LabelDocument shown = document;
        DesignSurface surface;
        surface.resize(500, 400);
        surface.show();
        surface.SetDocument(&shown);
        CentreAtZoom(surface, 0.25);
        const QImage image = Grab(surface);
        const QPointF middle = surface.View().ToScreen(bar.X + bar.Width / 2, bar.Y + bar.Height / 2);
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min(darkest, Luminance(image.pixel(middle.toPoint() + QPoint(0, dy))));
        EXPECT_LT(darkest, 160) << language << " on the surface";

        // The print and import previews, small enough that the bar is under a pixel.
        LabelDocument blank = document;
        // The same label without the bar shows how many dark pixels the preview draws anyway, so
        // only the surplus is credited to the bar.
        blank.Objects.clear();
        const auto darkPixels = [](const LabelDocument& d) {
            PrintPreview preview;
            preview.SetDocument(&d);
            preview.SetJob(PrintJob());
            preview.resize(240, 160);
            const QImage shot = preview.grab().toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) n += Luminance(shot.pixel(x, y)) < 160 ? 1 : 0;
            return n;
        };
        EXPECT_GT(darkPixels(document), darkPixels(blank) + 50) << language << " in the preview";
    }
}
