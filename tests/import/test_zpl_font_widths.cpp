#include "ImportSupport.h"

#include "core/model/LabelLayout.h"
#include "core/values/ValueResolver.h"

#include <cmath>
#include <optional>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

int Dots(int32_t micrometres)
{
    return UnitConverter::ToDots(micrometres, 203);
}

// The label's rows and columns the renderer inks for a text, in dots of the label.
struct Ink {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;
    int Bands = 0;  // runs of inked rows: the lines of an upright text
};

Ink InkOnLabel(const TextObject& text, const LabelDocument& document)
{
    GraphicProblem problem = GraphicProblem::None;
    const auto graphic = TarelBarcode::Rendering::GraphicRenderer().Render(
        text, document, ValueResolver::Resolve(text.Source, document, FixedJob(), 0).Text, 203, problem);
    Ink ink;
    if (!graphic) return ink;
    const MonoBitmap& b = *graphic->Bitmap;
    const int x0 = Dots(text.X) + graphic->OffsetX, y0 = Dots(text.Y) + graphic->OffsetY;
    bool previous = false;
    for (int32_t y = 0; y < b.Height(); ++y) {
        bool row = false;
        for (int32_t x = 0; x < b.Width(); ++x) {
            if (!b.Get(x, y)) continue;
            row = true;
            ink.Left = ink.Left < 0 ? x0 + x : std::min(ink.Left, x0 + x);
            ink.Right = std::max(ink.Right, x0 + x);
            if (ink.Top < 0) ink.Top = y0 + y;
            ink.Bottom = y0 + y;
        }
        if (row && !previous) ++ink.Bands;
        previous = row;
    }
    return ink;
}

}  // namespace

// A bitmap font keeps its own cells through the import, the preview and the code written back,
// so a line is as long as the printer prints it: 187 and 549 dots measured at the printer.
TEST(ZplFontWidths, ABitmapFontKeepsTheLengthThePrinterGivesIt)
{
    struct Case {
        const char* name;
        QString field;
        QString written;
        int printed;  // the line's length at the printer
        int start;  // where the line starts along the label's length, measured at the printer
    };
    const Case cases[] = {
        {"a turned line of font D", "^FO100,100^ADB,36,20^FDFONT D B^FS", "^ADB,36,20", 187, -1},
        {"a carrier's tracking line on its baseline", "^FWB^FT243,884^AD,,18^FD1Z 999 AA1 01 2345 6784^FS",
         "^ADB,36,20", 549, 884 - 549},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplRoundTrip trip = ZplThereAndBack(QStringLiteral("^XA^PW800^LL1200") + c.field + QStringLiteral("^XZ"));
        const auto* t = Only<TextObject>(trip.First);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Font.PrinterFontId, QStringLiteral("D"));
        EXPECT_EQ(t->Rotation, 270);
        EXPECT_NEAR(Dots(t->Width), c.printed, 2);
        EXPECT_TRUE(trip.Code.Text.contains(c.written)) << trip.Code.Text.toStdString();
        const Box box = LabelLayout::Bounds(*t);
        if (c.start >= 0) {
            EXPECT_NEAR(Dots(box.Y), c.start, 2);
            EXPECT_NEAR(Dots(box.Y + box.Height), c.start + c.printed, 2);
        }
        // The preview inks the whole length, within the glyphs' margins in their cells.
        const Ink ink = InkOnLabel(*t, *trip.First.Document);
        EXPECT_GE(ink.Top, Dots(box.Y) - 1);
        EXPECT_LE(ink.Bottom, Dots(box.Y + box.Height) + 1);
        EXPECT_GT(ink.Bottom - ink.Top, c.printed - 12);
        EXPECT_EQ(NoteOf(trip.First, ImportCode::BitmapFontsScaled), nullptr);
    }
}

TEST(ZplFontWidths, WhichFontsAreKeptAndWhichReplaced)
{
    struct Case {
        const char* name;
        QString code;
        QString font;
        int height, width;
        std::optional<QString> replaced;
    };
    const Case cases[] = {
        {"the printer's first font is A", "^FO10,10^FDA", QStringLiteral("A"), 9, 5, std::nullopt},
        {"^CF names the font of fields without ^A", "^CFB^FO10,10^FDB", QStringLiteral("B"), 11, 7, std::nullopt},
        {"font 0", "^FO10,10^A0N,30,20^FD0", QStringLiteral("0"), 30, 20, std::nullopt},
        {"font H", "^FO10,10^AHN,42,26^FDH", QStringLiteral("H"), 42, 26, std::nullopt},
        {"font P becomes the scalable font", "^FO10,10^APN,40^FDP", QStringLiteral("0"), 40, 36, QStringLiteral("P")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZplImportResult r = Zpl(QStringLiteral("^XA") + c.code + QStringLiteral("^FS^XZ"));
        const auto* t = Only<TextObject>(r);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Font.PrinterFontId, c.font);
        EXPECT_EQ(Dots(t->Height), c.height);
        EXPECT_EQ(std::lround(c.height * t->WidthScale / 100.0), c.width);
        const ImportNote* note = NoteOf(r, ImportCode::BitmapFontsScaled);
        EXPECT_EQ(note ? note->Argument : std::nullopt, c.replaced);
    }
}

// Each ^FT without coordinates starts where the printer ends the one before: PART, - and NUMBER
// at 40 dots stand at the sums of font 0's advances.
TEST(ZplFontWidths, ConcatenatedTypesetFieldsDoNotDrift)
{
    const ZplRoundTrip trip = ZplThereAndBack(
        QStringLiteral("^XA^PW800^LL400^FT50,100^A0N,40,40^FDPART^FS^FT^A0N,40,40^FD-^FS^FT^A0N,40,40^FDNUMBER^FS^XZ"));
    const auto& objects = trip.First.Document->Objects;
    ASSERT_EQ(objects.size(), 3u);
    const double starts[] = {50, 50 + 2223 * 0.04, 50 + (2223 + 800) * 0.04};
    const double ends[] = {starts[1], starts[2], starts[2] + 3667 * 0.04};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(objects[i]->Name.toStdString());
        EXPECT_NEAR(Dots(objects[i]->X), starts[i], 1);
        EXPECT_NEAR(Dots(objects[i]->X + objects[i]->Width), ends[i], 1);
    }
}

// The printer breaks a block's words where font 0's advances run past its width: "PO
// SE-PNO-0302" at 80 dots is 628 dots long.
TEST(ZplFontWidths, ABlockWrapsWhereThePrinterWrapsIt)
{
    struct Case {
        int width;
        int lines;
    };
    for (const Case& c : {Case{600, 2}, Case{640, 1}}) {
        SCOPED_TRACE(c.width);
        const ZplImportResult r =
            Zpl(QStringLiteral("^XA^PW800^LL400^FO10,10^A0N,80,80^FB%1,2,0,L^FDPO SE-PNO-0302^FS^XZ").arg(c.width));
        const auto* t = Only<TextObject>(r);
        ASSERT_TRUE(t);
        const Ink ink = InkOnLabel(*t, *r.Document);
        EXPECT_EQ(ink.Bands, c.lines);
        // The widest line: SE-PNO-0302 alone, or the whole text.
        EXPECT_LE(ink.Right, 10 + (c.lines == 2 ? 6434 : 7851) * 0.08);
    }
}
