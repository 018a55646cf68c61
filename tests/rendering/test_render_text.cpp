#include "RenderSupport.h"
#include "rendering/RenderingSteps.h"
#include "rendering/TextMeasure.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Rendering;
using namespace TarelBarcode::Rendering::Testing;

namespace {

TextObject Text(double points = 10)
{
    TextObject t;
    t.X = t.Y = Inside;
    t.Font.IsPrinterFont = false;
    t.Font.Family = QStringLiteral("DejaVu Sans");
    t.Font.SizePoints = points;
    return t;
}

struct InkColumns {
    int32_t left = -1, right = -1;
};

InkColumns Ink(const MonoBitmap& b)
{
    InkColumns ink;
    for (int32_t x = 0; x < b.Width(); ++x)
        if (BlackCount(b, x, 0, x + 1, b.Height()) > 0) {
            if (ink.left < 0) ink.left = x;
            ink.right = x;
        }
    return ink;
}

TEST(RenderText, HeightIsLinesTimesFontSizePlusSpacingPlusOne)
{
    // 10 points at 203 dpi is 28 dots; 1 mm of line spacing is 8.
    struct Case {
        const char* name;
        QString value;
        int32_t lineSpacing;
        int32_t height;
    };
    const Case cases[] = {
        {"one line", "Label", 0, 29},
        {"two lines with spacing", "Label\nText", 1000, 65},
        {"CR LF is one break", "Label\r\nText", 1000, 65},
        {"an empty last line counts", "Label\n", 0, 57},
        {"no value draws an empty line", QString(), 0, 29},
    };
    for (const Case& c : cases) {
        TextObject t = Text();
        t.LineSpacing = c.lineSpacing;
        const auto r = RenderObject(t, c.value.isNull() ? std::nullopt : std::optional<QString>(c.value));
        ASSERT_TRUE(r.Graphic) << c.name;
        EXPECT_EQ(r.Bitmap().Height(), c.height) << c.name;
    }
}

TEST(RenderText, SizesThatCannotBeDrawnAreEmpty)
{
    for (double points : {1e6, std::nan(""), 1e300}) {
        const auto r = RenderObject(Text(points), QStringLiteral("Label"));
        EXPECT_FALSE(r.Graphic) << points;
        EXPECT_EQ(r.Problem, GraphicProblem::Empty) << points;
    }
    TextObject longLine = Text();
    const auto r = RenderObject(longLine, QString(20000, QLatin1Char('W')));
    EXPECT_FALSE(r.Graphic);
    EXPECT_EQ(r.Problem, GraphicProblem::Empty);
}

TEST(RenderText, AlignmentPlacesLinesInTheObjectsWidth)
{
    // The box is 320 dots wide (40 mm) for every alignment but Left.
    struct Case {
        TextAlignment alignment;
        bool boxWide;
    };
    const Case cases[] = {{TextAlignment::Left, false},
                          {TextAlignment::Justify, true},
                          {TextAlignment::Center, true},
                          {TextAlignment::Right, true}};
    for (const Case& c : cases) {
        TextObject t = Text();
        t.Width = 40000;
        t.Alignment = c.alignment;
        const auto r = RenderObject(t, QStringLiteral("Wide\nW"));
        ASSERT_TRUE(r.Graphic) << EnumName(c.alignment).toStdString();
        const MonoBitmap& b = r.Bitmap();
        EXPECT_EQ(b.Width() == 321, c.boxWide) << EnumName(c.alignment).toStdString();
        // The second line, a single "W", shows where lines start.
        const int32_t lineTop = b.Height() / 2 + 1;
        int32_t left = -1, right = -1;
        for (int32_t x = 0; x < b.Width(); ++x)
            if (BlackCount(b, x, lineTop, x + 1, b.Height()) > 0) {
                if (left < 0) left = x;
                right = x;
            }
        ASSERT_GE(left, 0) << EnumName(c.alignment).toStdString();
        switch (c.alignment) {
        case TextAlignment::Left:
        case TextAlignment::Justify:
            EXPECT_LT(left, 4) << EnumName(c.alignment).toStdString();
            break;
        case TextAlignment::Center:
            EXPECT_NEAR(left, b.Width() - 1 - right, 3);
            break;
        case TextAlignment::Right:
            EXPECT_GT(right, b.Width() - 6);
            break;
        }
    }
}

TEST(RenderText, InverseUnderlineStrikeoutAndWidthScale)
{
    TextObject plain = Text(20);
    const auto base = RenderObject(plain, QStringLiteral("xxxx"));
    ASSERT_TRUE(base.Graphic);

    TextObject inverse = plain;
    inverse.Inverse = true;
    const auto inverted = RenderObject(inverse, QStringLiteral("xxxx"));
    ASSERT_TRUE(inverted.Graphic);
    EXPECT_TRUE(inverted.Bitmap().Get(0, 0));
    EXPECT_GT(BlackCount(inverted.Bitmap()), int64_t{inverted.Bitmap().Width()} * inverted.Bitmap().Height() / 2);

    // A bar joins the gaps between the letters: some row is black across the inked width.
    auto hasFullRow = [](const MonoBitmap& b) {
        const InkColumns ink = Ink(b);
        for (int32_t y = 0; y < b.Height(); ++y)
            if (BlackCount(b, ink.left + 1, y, ink.right, y + 1) == ink.right - ink.left - 1) return true;
        return false;
    };
    EXPECT_FALSE(hasFullRow(base.Bitmap()));
    for (bool strike : {false, true}) {
        TextObject barred = plain;
        (strike ? barred.Strikeout : barred.Underline) = true;
        const auto r = RenderObject(barred, QStringLiteral("xxxx"));
        ASSERT_TRUE(r.Graphic);
        EXPECT_TRUE(hasFullRow(r.Bitmap())) << (strike ? "strikeout" : "underline");
    }

    struct Case {
        int32_t scale;
        double factor;
    };
    // The width apart from the height, 1 to 1,000 per cent.
    const Case cases[] = {{200, 2.0}, {500, 5.0}, {50, 0.5}, {10, 0.1}, {2000, 10.0}};
    for (const Case& c : cases) {
        TextObject scaled = plain;
        scaled.WidthScale = c.scale;
        const auto r = RenderObject(scaled, QStringLiteral("xxxx"));
        ASSERT_TRUE(r.Graphic);
        EXPECT_NEAR(r.Bitmap().Width() - 1, (base.Bitmap().Width() - 1) * c.factor, 2 * std::max(c.factor, 1.0))
            << c.scale;
        EXPECT_EQ(r.Bitmap().Height(), base.Bitmap().Height()) << c.scale;
    }
}

TEST(RenderText, TypefaceTakesTheFirstInstalledCandidate)
{
    struct Case {
        const char* name;
        bool printerFont;
        std::optional<QString> family;
        bool bold;
        QString expectedFamily;
        bool expectedBold;
    };
    const Case cases[] = {
        {"printer fonts stand in with a bold narrow family", true, QStringLiteral("DejaVu Serif"), false,
         QStringLiteral("Liberation Sans Narrow"), true},
        {"a desktop family is used as named", false, QStringLiteral("DejaVu Serif"), false,
         QStringLiteral("DejaVu Serif"), false},
        {"case of the family doesn't matter", false, QStringLiteral("dejavu serif"), true,
         QStringLiteral("DejaVu Serif"), true},
        {"a blank family takes the fallbacks", false, QStringLiteral("  "), false,
         QStringLiteral("Liberation Sans Narrow"), false},
    };
    for (const Case& c : cases) {
        TextObject t = Text();
        t.Font.IsPrinterFont = c.printerFont;
        t.Font.Family = c.family;
        t.Bold = c.bold;
        const QFontInfo info(TextMeasure::Typeface(t));
        EXPECT_EQ(info.family(), c.expectedFamily) << c.name;
        EXPECT_EQ(info.bold(), c.expectedBold) << c.name;
    }
}

}  // namespace

namespace {

// The text filled as a drawing fills it, at an odd place and width scale.
QImage Filled(const QPainterPath& path, const QSize& size)
{
    QImage image = Steps::NewBitmap(size.width(), size.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(3.37, size.height() * 0.7);
    painter.scale(1.37, 1.0);
    painter.fillPath(path, Qt::black);
    painter.end();
    return image;
}

}  // namespace

TEST(RenderText, KeptGlyphOutlinesFillTheDotsOfTheLaidOutText)
{
    const QString texts[] = {
        QStringLiteral("Distribuidora Ejemplo, S.A. de C.V."),
        QStringLiteral("AVATAR To Wa Yo LT"),
        QStringLiteral("office fi ffl"),
        QStringLiteral("Ñandú, Ça, São — 12,50 € ½"),
        QStringLiteral("mixed 漢字 and Ελληνικά"),
        QStringLiteral("  spaced\ttab  "),
    };
    const QImage device = Steps::NewBitmap(1, 1);
    int64_t elements = 0;
    double furthest = 0;
    for (const char* family : {"Liberation Sans Narrow", "DejaVu Sans", "Nimbus Sans"}) {
        for (const double size : {7.5, 12.0, 28.3, 64.0}) {
            for (const bool bold : {false, true}) {
                QFont font{QString::fromLatin1(family)};
                font.setWeight(bold ? QFont::Bold : QFont::Normal);
                font.setItalic(size > 20);
                font.setStyleStrategy(QFont::PreferAntialias);
                Steps::SetSizeInDots(font, size);
                const QFont measured(font, &device);
                for (const QString& text : texts) {
                    const std::string name =
                        std::string(family) + " " + std::to_string(size) + (bold ? " bold " : " ") + text.toStdString();
                    QPainterPath laidOut;
                    laidOut.addText(QPointF(0, 0), measured, text);
                    const QPainterPath kept = Steps::TextOutline(measured, text);
                    ASSERT_EQ(kept.elementCount(), laidOut.elementCount()) << name;
                    for (int i = 0; i < kept.elementCount(); ++i) {
                        const auto a = kept.elementAt(i);
                        const auto b = laidOut.elementAt(i);
                        ASSERT_EQ(a.type, b.type) << name;
                        furthest = std::max({furthest, std::abs(a.x - b.x), std::abs(a.y - b.y)});
                    }
                    elements += kept.elementCount();
                    const QSize canvas(static_cast<int>(size * text.size() * 1.2) + 8,
                                       static_cast<int>(size * 1.6) + 4);
                    EXPECT_TRUE(Filled(kept, canvas) == Filled(laidOut, canvas)) << name;
                }
            }
        }
    }
    EXPECT_GT(elements, 10000);
    // Placed outlines may differ from Qt's in the last bit of a curve's control point, no more.
    EXPECT_LT(furthest, 1e-9);
}

// Glyphs are filled a run at a time: the dots are those of the whole line's outline filled at
// once, where glyphs overlap, kern close or stand a dot apart, turned narrow or wide.
TEST(RenderText, GlyphsFilledInRunsGiveTheDotsOfTheWholeLine)
{
    const QString texts[] = {
        QStringLiteral("Distribuidora Ejemplo, S.A. de C.V."),
        QStringLiteral("AVATAR To Wa Yo LT ffl fi"),
        QStringLiteral("i i i l l . , ' | W"),
        QStringLiteral("Ñandú, Ça, São — 12,50 € ½"),
    };
    const QImage device = Steps::NewBitmap(1, 1);
    for (const char* family : {"Liberation Sans Narrow", "DejaVu Sans", "DejaVu Serif"}) {
        for (const double size : {6.0, 11.3, 23.7, 48.0}) {
            for (const double scale : {0.5, 1.0, 1.63}) {
                QFont font{QString::fromLatin1(family)};
                font.setItalic(size > 20);
                font.setStyleStrategy(QFont::PreferAntialias);
                Steps::SetSizeInDots(font, size);
                for (const QString& text : texts) {
                    const QSize canvas(static_cast<int>(size * text.size() * scale) + 8,
                                       static_cast<int>(size * 1.6) + 4);
                    const auto draw = [&](bool whole) {
                        QImage image = Steps::NewBitmap(canvas.width(), canvas.height());
                        QPainter painter(&image);
                        painter.setRenderHint(QPainter::Antialiasing, true);
                        painter.translate(0.41, 0);
                        painter.scale(scale, 1.0);
                        const QPointF baseline(2.3, size * 1.1);
                        if (whole) {
                            QPainterPath path = Steps::TextOutline(QFont(font, &image), text);
                            const auto cut = [](double v) { return static_cast<int>(v * 64.0) / 64.0; };
                            path.translate(cut(baseline.x()), cut(baseline.y()));
                            painter.fillPath(path, Qt::black);
                        } else {
                            Steps::DrawGlyphs(painter, baseline, font, text, Qt::black);
                        }
                        painter.end();
                        return image;
                    };
                    EXPECT_TRUE(draw(false) == draw(true))
                        << family << " " << size << " x" << scale << " " << text.toStdString();
                }
            }
        }
    }
}

// A run of glyphs filled again at the same place is copied from the first fill where the drawing
// beneath is even: the dots stay those of the whole line filled at once over whatever lies
// beneath, a bar, a grey, another line, white ink on black, another canvas or another place.
TEST(RenderText, RunsFilledAgainGiveTheDotsOfTheWholeLine)
{
    const QString text = QStringLiteral("TAREL100357 Ág");
    struct Case {
        const char* name;
        QSize canvas{190, 40};
        QPointF baseline{3.3, 24.6};
        bool antialiased = true;
        QColor ink = Qt::black;
        void (*beneath)(QImage&) = nullptr;
    };
    const Case cases[] = {
        {"white"},
        {"a larger canvas", {260, 60}},
        {"moved by a fraction of a dot", {190, 40}, {3.9, 24.1}},
        {"moved by whole dots", {190, 40}, {13.3, 26.6}},
        {"unsmoothed, as a barcode's line", {190, 40}, {3.3, 24.6}, false},
        {"a black bar beneath part of it",
         {190, 40},
         {3.3, 24.6},
         true,
         Qt::black,
         [](QImage& i) { QPainter(&i).fillRect(QRect(40, 0, 50, 21), Qt::black); }},
        {"a grey beneath part of it",
         {190, 40},
         {3.3, 24.6},
         true,
         Qt::black,
         [](QImage& i) { QPainter(&i).fillRect(QRect(60, 10, 40, 30), QColor(150, 150, 150)); }},
        {"another line over its lower half",
         {190, 40},
         {3.3, 24.6},
         true,
         Qt::black,
         [](QImage& i) {
             QPainter painter(&i);
             painter.setRenderHint(QPainter::Antialiasing, true);
             QFont font(QStringLiteral("DejaVu Sans"));
             Steps::SetSizeInDots(font, 14.0);
             Steps::DrawGlyphs(painter, QPointF(1.7, 34.2), font, QStringLiteral("0123456789 Wq"), Qt::black);
         }},
        {"white ink on black", {190, 40}, {3.3, 24.6}, true, Qt::white, [](QImage& i) { i.fill(Qt::black); }},
    };
    QFont font(QStringLiteral("Liberation Sans Narrow"));
    font.setStyleStrategy(QFont::PreferAntialias);
    Steps::SetSizeInDots(font, 17.0);
    Steps::KeptRuns kept;
    const auto draw = [&](const Case& c, bool whole) {
        QImage image = Steps::NewBitmap(c.canvas.width(), c.canvas.height());
        if (c.beneath) c.beneath(image);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
        if (whole) {
            QPainterPath path = Steps::TextOutline(QFont(font, &image), text);
            const auto cut = [](double v) { return static_cast<int>(v * 64.0) / 64.0; };
            path.translate(cut(c.baseline.x()), cut(c.baseline.y()));
            painter.fillPath(path, c.ink);
        } else {
            Steps::DrawGlyphs(painter, c.baseline, font, text, c.ink, &kept);
        }
        painter.end();
        return image;
    };
    // Each case twice over, after the cases before it: the later fills find the runs kept.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) EXPECT_TRUE(draw(c, false) == draw(c, true)) << c.name << ", round " << round;
}

// A renderer draws an unchanged text once and copies it after: whatever makes the drawing
// differ gives a text of its own, the same as a fresh renderer draws, and where it stands only
// decides the cut at the label's edge.
TEST(RenderText, KeptTextsAreThoseAFreshRendererDraws)
{
    const GraphicRenderer kept;
    struct Case {
        const char* name;
        void (*change)(TextObject&);
        QString value = QStringLiteral("Kept Ág 12");
        int32_t dpi = 203;
    };
    const Case cases[] = {
        {"the first text", [](TextObject&) {}},
        {"another value", [](TextObject&) {}, QStringLiteral("Kept Ág 13")},
        {"another resolution", [](TextObject&) {}, QStringLiteral("Kept Ág 12"), 300},
        {"size", [](TextObject& t) { t.Font.SizePoints = 11; }},
        {"family", [](TextObject& t) { t.Font.Family = QStringLiteral("DejaVu Serif"); }},
        {"printer font stand-in", [](TextObject& t) { t.Font.IsPrinterFont = true; }},
        {"bold", [](TextObject& t) { t.Bold = true; }},
        {"italic", [](TextObject& t) { t.Italic = true; }},
        {"underline", [](TextObject& t) { t.Underline = true; }},
        {"strikeout", [](TextObject& t) { t.Strikeout = true; }},
        {"inverse", [](TextObject& t) { t.Inverse = true; }},
        {"width scale", [](TextObject& t) { t.WidthScale = 150; }},
        {"centred in a width",
         [](TextObject& t) {
             t.Width = 30000;
             t.Alignment = TextAlignment::Center;
         }},
        {"wrapped",
         [](TextObject& t) {
             t.Width = 6000;
             t.WrapLines = 3;
         }},
        {"line spacing", [](TextObject& t) { t.LineSpacing = 2000; }},
        {"turned", [](TextObject& t) { t.Rotation = 90; }},
        {"turned about its middle",
         [](TextObject& t) {
             t.Rotation = 30;
             t.Anchor = AnchorPoint::MiddleCenter;
         }},
        {"anchored in its middle", [](TextObject& t) { t.Anchor = AnchorPoint::MiddleCenter; }},
        {"the same cut at the left edge",
         [](TextObject& t) {
             t.Anchor = AnchorPoint::MiddleCenter;
             t.X = 300;
         }},
    };
    const QString wrapped = QStringLiteral("Kept Ág 12\nsecond line");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextObject t = Text();
        c.change(t);
        const QString value = t.WrapLines > 0 || t.LineSpacing > 0 ? wrapped : c.value;
        for (int pass = 0; pass < 2; ++pass) {
            GraphicProblem problem = GraphicProblem::None;
            const auto copy = kept.Render(t, {}, value, c.dpi, problem);
            const Rendered fresh = RenderObject(t, value, c.dpi);
            ASSERT_TRUE(copy && fresh.Graphic);
            EXPECT_EQ(copy->OffsetX, fresh.Graphic->OffsetX);
            EXPECT_EQ(copy->OffsetY, fresh.Graphic->OffsetY);
            EXPECT_TRUE(*copy->Bitmap == fresh.Bitmap());
        }
    }
}
