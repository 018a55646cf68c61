#include "RenderSupport.h"
#include "core/model/Units.h"
#include "rendering/TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

namespace {

// A printer-font text whose em is h dots at 203 dpi and whose printed width is w dots.
TextObject PrinterText(int32_t h, int32_t w, const QString& font = QStringLiteral("0"))
{
    TextObject t;
    t.X = t.Y = Inside;
    t.Font.IsPrinterFont = true;
    t.Font.PrinterFontId = font;
    t.Font.SizePoints = h * 72.0 / 203.0;
    t.WidthScale = static_cast<int32_t>(std::lround(w * 100.0 / h));
    return t;
}

std::string Name(const QString& text, int32_t h, int32_t w, const QString& font)
{
    return "^A" + font.toStdString() + "N," + std::to_string(h) + "," + std::to_string(w) + " " + text.toStdString();
}

// Font 0's advances from the printers' measured table, summed by hand for each text.
struct Font0Case {
    QString text;
    int32_t thousandths;
    int32_t h, w;
};
const Font0Case font0Cases[] = {
    {QStringLiteral("PART"), 2223, 40, 40},
    {QStringLiteral("NUMBER"), 3667, 40, 40},
    {QStringLiteral("SE-PNO-0302"), 6434, 80, 80},
    {QStringLiteral("Hello, World!"), 5527, 30, 15},
    {QStringLiteral("1Z 999 AA1 01 2345 6784"), 10362, 50, 70},
    {QStringLiteral("Ñandú façade ½"), 6583, 60, 30},
    {QStringLiteral("Lote 42/B (ÅØ)"), 5945, 28, 56},
    // Letters the face would join into one glyph.
    {QStringLiteral("office flow"), 4251, 30, 30},
};

// Bitmap fonts lay a cell per character: the manual's matrix width and the gap after it, each
// magnified by the whole multiple the width asked comes to.
struct CellCase {
    QString font;
    QString text;
    int32_t h, w;
    int32_t pitch, gap;  // dots
    int32_t printed = 0;  // the line's length at the printer, where measured
};
const CellCase cellCases[] = {
    {QStringLiteral("D"), QStringLiteral("FONT D B"), 36, 20, 24, 4, 187},
    {QStringLiteral("D"), QStringLiteral("1Z 999 AA1 01 2345 6784"), 36, 20, 24, 4, 549},
    {QStringLiteral("A"), QStringLiteral("ABC"), 9, 5, 6, 1},
    {QStringLiteral("B"), QStringLiteral("ABC"), 11, 7, 9, 2},
    {QStringLiteral("C"), QStringLiteral("ABC"), 18, 10, 12, 2},
    {QStringLiteral("D"), QStringLiteral("AB"), 18, 20, 24, 4},
    {QStringLiteral("E"), QStringLiteral("ABC"), 28, 15, 20, 5},
    {QStringLiteral("F"), QStringLiteral("ABC"), 26, 13, 16, 3},
    {QStringLiteral("G"), QStringLiteral("AB"), 60, 40, 48, 8},
    {QStringLiteral("H"), QStringLiteral("ABC"), 21, 13, 19, 6},
    {QStringLiteral("D"), QStringLiteral("AB"), 54, 31, 36, 6},
};

struct InkColumns {
    int32_t First = -1;  // the first inked column
    int32_t LastGlyph = -1;  // the first column of the last run of inked columns
};

InkColumns Ink(const MonoBitmap& b)
{
    InkColumns ink;
    const auto inked = [&](int32_t x) { return BlackCount(b, x, 0, x + 1, b.Height()) > 0; };
    for (int32_t x = 0; x < b.Width() && ink.First < 0; ++x)
        if (inked(x)) ink.First = x;
    int32_t x = b.Width() - 1;
    while (x >= 0 && !inked(x)) --x;
    while (x >= 0 && inked(x)) --x;
    ink.LastGlyph = x + 1;
    return ink;
}

// The lines a wrapping text is drawn in: runs of inked rows.
int32_t InkedBands(const MonoBitmap& b)
{
    int32_t bands = 0;
    bool previous = false;
    for (int32_t y = 0; y < b.Height(); ++y) {
        const bool inked = BlackCount(b, 0, y, b.Width(), y + 1) > 0;
        if (inked && !previous) ++bands;
        previous = inked;
    }
    return bands;
}

}  // namespace

TEST(PrinterFontWidths, AFont0LineIsTheSumOfTheTablesAdvances)
{
    ASSERT_TRUE(TextMeasure::Available());
    for (const Font0Case& c : font0Cases) {
        SCOPED_TRACE(Name(c.text, c.h, c.w, QStringLiteral("0")));
        const TextObject t = PrinterText(c.h, c.w);
        const double expected = c.thousandths * c.w / 1000.0;
        const auto drawn = TextMeasure::DrawnWidth(t, c.text, 203);
        ASSERT_TRUE(drawn);
        EXPECT_NEAR(*drawn, expected, 1.0);
        // The size the document stores, in whole dots.
        const int32_t stored = TextMeasure::Measure(t, c.text, 203).Width;
        EXPECT_NEAR(UnitConverter::ToDots(stored, 203), expected, 1.0);
    }
}

TEST(PrinterFontWidths, ACharacterOutsideTheTableKeepsTheFacesWidth)
{
    const TextObject t = PrinterText(40, 40);
    const TextMeasure measure(t, 203);
    const double euro = measure.Metrics().horizontalAdvance(QStringLiteral("€"));
    EXPECT_GT(euro, 0);
    EXPECT_NEAR(measure.LineWidth(QStringLiteral("A€A")), 2 * 556 * 40 / 1000.0 + euro, 0.01);
}

TEST(PrinterFontWidths, ABitmapFontLaysACellPerCharacter)
{
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(Name(c.text, c.h, c.w, c.font));
        const auto drawn = TextMeasure::DrawnWidth(PrinterText(c.h, c.w, c.font), c.text, 203);
        ASSERT_TRUE(drawn);
        // From the first cell's left to the last one's right: no gap after the last.
        EXPECT_NEAR(*drawn, c.text.size() * c.pitch - c.gap, 0.01);
        if (c.printed > 0) {
            EXPECT_NEAR(*drawn, c.printed, 2);
        }
    }
}

// The glyphs stand where the printer's characters do: the ink of the last one starts the
// advances of all before it after the first one's, whatever the stand-in face's own widths.
TEST(PrinterFontWidths, TheDrawnGlyphsStandAtTheAdvances)
{
    for (const Font0Case& c : font0Cases) {
        SCOPED_TRACE(Name(c.text, c.h, c.w, QStringLiteral("0")));
        const auto r = RenderObject(PrinterText(c.h, c.w), QStringLiteral("I") + c.text + QStringLiteral(" I"));
        ASSERT_TRUE(r.Graphic);
        const InkColumns ink = Ink(r.Bitmap());
        EXPECT_NEAR(ink.LastGlyph - ink.First, (278 + c.thousandths + 250) * c.w / 1000.0, 1.0);
    }
    for (const CellCase& c : cellCases) {
        SCOPED_TRACE(Name(c.text, c.h, c.w, c.font));
        const auto r = RenderObject(PrinterText(c.h, c.w, c.font), QStringLiteral("I") + c.text + QStringLiteral(" I"));
        ASSERT_TRUE(r.Graphic);
        const InkColumns ink = Ink(r.Bitmap());
        EXPECT_NEAR(ink.LastGlyph - ink.First, (c.text.size() + 2) * c.pitch, 1.0);
    }
}

TEST(PrinterFontWidths, ABlockBreaksWhereTheAdvancesSay)
{
    struct Case {
        QString text;
        int32_t thousandths;  // of the whole text on one line
        int32_t h, w;
    };
    const Case cases[] = {
        {QStringLiteral("PO SE-PNO-0302"), 7851, 80, 80},
        {QStringLiteral("Hello, World! Hello"), 7944, 30, 15},
    };
    for (const Case& c : cases) {
        const double whole = c.thousandths * c.w / 1000.0;
        for (const int32_t width :
             {static_cast<int32_t>(std::floor(whole)) - 2, static_cast<int32_t>(std::ceil(whole)) + 2}) {
            SCOPED_TRACE(Name(c.text, c.h, c.w, QStringLiteral("0")) + " in " + std::to_string(width) + " dots");
            TextObject t = PrinterText(c.h, c.w);
            t.Width = UnitConverter::FromDots(width, 203);
            t.WrapLines = 2;
            const auto r = RenderObject(t, c.text);
            ASSERT_TRUE(r.Graphic);
            EXPECT_EQ(InkedBands(r.Bitmap()), width < whole ? 2 : 1);
        }
    }
}
