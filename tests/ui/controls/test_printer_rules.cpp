// The design surface, the print preview (both draw through SurfaceDrawing) and the renderer the
// line languages print from, each held to where the printer itself puts the dots.
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/Units.h"
#include "import/ZplImporter.h"
#include "rendering/GraphicRenderer.h"
#include "ui/controls/SurfaceDrawing.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::UI::Controls;

namespace {

const int32_t Resolutions[] = {203, 300};

LabelDocument Imported(const QString& zpl, int32_t dpi)
{
    ZplImportResult r = ZplImporter::Import(zpl.toLatin1(), dpi, QStringLiteral("Prueba"));
    EXPECT_TRUE(r.Document);
    return r.Document ? std::move(*r.Document) : LabelDocument();
}

// Dots as the printer lays them out: true is black.
struct Dots {
    int32_t Width = 0, Height = 0;
    std::function<bool(int32_t, int32_t)> Black;

    // The first row (or column, across) holding a black dot, from the top, or from the right.
    std::optional<int32_t> TopRow() const
    {
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x)
                if (Black(x, y)) return y;
        return std::nullopt;
    }
    std::optional<int32_t> RightColumn(int32_t top = 0, int32_t bottom = -1) const
    {
        if (bottom < 0) bottom = Height;
        for (int32_t x = Width; x-- > 0;)
            for (int32_t y = top; y < bottom; ++y)
                if (Black(x, y)) return x;
        return std::nullopt;
    }
};

// The label as the surface and the preview draw it, one pixel a dot.
Dots Surface(const LabelDocument& document, int32_t dpi, int32_t width, int32_t height)
{
    auto image = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    image->fill(Qt::white);
    QPainter painter(image.get());
    const auto [dots, micrometres] = UnitConverter::Resolution(dpi);  // the printers' whole dots per millimetre
    const double scale = static_cast<double>(dots) / static_cast<double>(micrometres);
    painter.scale(scale, scale);
    SurfaceDrawing::DrawPrintedLabel(painter, document, PrintJob{}, 0, scale);
    painter.end();
    return {width, height, [image](int32_t x, int32_t y) { return qGray(image->pixel(x, y)) < 128; }};
}

// Each object as the renderer draws it, black over white, as the line languages send it.
Dots Rendered(const LabelDocument& document, int32_t dpi, int32_t width, int32_t height)
{
    auto dots = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height, 0);
    const Rendering::GraphicRenderer renderer;
    for (const auto& object : document.Objects) {
        GraphicProblem problem = GraphicProblem::None;
        std::optional<QString> value;
        if (const auto* text = ObjectAs<TextObject>(object.get())) value = text->Source.FixedValue;
        const auto graphic = renderer.Render(*object, document, value, dpi, problem);
        EXPECT_TRUE(graphic) << object->Name.toStdString();
        if (!graphic) continue;
        const bool white = [&] {
            const auto* line = ObjectAs<LineObject>(object.get());
            return line && line->Style == StrokeStyle::Clear;
        }();
        const int32_t left = UnitConverter::ToDots(object->X, dpi) + graphic->OffsetX;
        const int32_t top = UnitConverter::ToDots(object->Y, dpi) + graphic->OffsetY;
        for (int32_t y = 0; y < graphic->Bitmap->Height(); ++y)
            for (int32_t x = 0; x < graphic->Bitmap->Width(); ++x)
                if (graphic->Bitmap->Get(x, y) && left + x < width && top + y < height)
                    (*dots)[static_cast<size_t>(top + y) * width + left + x] = white ? 0 : 1;
    }
    return {width, height, [dots, width](int32_t x, int32_t y) { return (*dots)[size_t(y) * width + x] != 0; }};
}

}  // namespace

// Under ^FO the capitals' tops stand on the field's origin, under ^FT the baseline: three
// quarters of the height below the top. Turned, the same along the text's own vertical.
TEST(PrinterRules, PrinterFontCapitalsStandWhereThePrinterPutsThem)
{
    for (const int32_t dpi : Resolutions)
        for (const int32_t h : {20, 40, 80, 120, 180}) {
            const QString size = QStringLiteral("%1,%1").arg(h);
            const struct {
                const char* name;
                QString field;
                bool turned;
                int32_t top;  // where the capitals' tops stand
            } fields[] = {
                {"^FO", QStringLiteral("^FO20,20^A0N,") + size, false, 20},
                // The baseline on the origin, the capitals three quarters of the height above it.
                {"^FT", QStringLiteral("^FT20,%1^A0N,").arg(20 + h) + size, false, 20 + h - (3 * h + 2) / 4},
                {"^FO turned", QStringLiteral("^FO20,20^A0R,") + size, true, 20 + h - 1},
            };
            for (const auto& field : fields) {
                SCOPED_TRACE(testing::Message() << dpi << " dpi, h " << h << ", " << field.name);
                const LabelDocument document =
                    Imported(QStringLiteral("^XA^PW800^LL260") + field.field + QStringLiteral("^FDHEH^FS^XZ"), dpi);
                for (const auto& [drawn, dots] : {std::pair{"surface", Surface(document, dpi, 800, 260)},
                                                  std::pair{"renderer", Rendered(document, dpi, 800, 260)}}) {
                    SCOPED_TRACE(drawn);
                    // A turned text's capitals point right: their tops end the cell.
                    const auto top = field.turned ? dots.RightColumn() : dots.TopRow();
                    ASSERT_TRUE(top);
                    EXPECT_NEAR(*top, field.top, 1);
                }
            }
        }
}

// Accents rise above the capitals, so above the field's origin: the renderer draws them there as
// the surface does, turned or not, instead of cutting them at the top of the text's box.
TEST(PrinterRules, AccentsOverCapitalsRiseAboveTheOrigin)
{
    for (const int32_t dpi : Resolutions)
        for (const QChar turn : {u'N', u'R', u'I', u'B'}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << turn.toLatin1());
            const LabelDocument document = Imported(
                QStringLiteral("^XA^PW800^LL400^CI28^FO100,100^A0%1,60,60^FH^FD_C3_89_C3_91E^FS^XZ").arg(turn), dpi);
            ASSERT_EQ(document.Objects.size(), 1u);
            EXPECT_EQ(document.Objects.front()->Kind(), ObjectKind::Text);
            EXPECT_EQ(ObjectAs<TextObject>(document.Objects.front().get())->Source.FixedValue,
                      QStringLiteral("\u00c9\u00d1E"));
            const Dots surface = Surface(document, dpi, 800, 400), rendered = Rendered(document, dpi, 800, 400);
            // The ink's extent on each side: the renderer's and the surface's alike.
            const auto extent = [](const Dots& dots) {
                int32_t l = dots.Width, t = dots.Height, r = -1, b = -1;
                for (int32_t y = 0; y < dots.Height; ++y)
                    for (int32_t x = 0; x < dots.Width; ++x)
                        if (dots.Black(x, y)) {
                            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
                        }
                return std::array<int32_t, 4>{l, t, r, b};
            };
            const auto s = extent(surface), r = extent(rendered);
            for (size_t side = 0; side < 4; ++side) EXPECT_NEAR(r[side], s[side], 1) << side;
            if (turn == u'N') {
                EXPECT_LT(s[1], 100 - 5) << "the accent stands above the origin";
            }
        }
}

// A bitmap font's capitals start at the top of its cell, magnified by whole multiples, too.
TEST(PrinterRules, BitmapFontCapitalsStandAtTheTopOfTheirCell)
{
    for (const int32_t dpi : Resolutions)
        for (const char* font : {"^AAN,27,15", "^ADN,36,20", "^AEN,28,15"}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << font);
            const LabelDocument document =
                Imported(QStringLiteral("^XA^PW800^LL260^FO20,20%1^FDHEH^FS^XZ").arg(QLatin1String(font)), dpi);
            for (const auto& [drawn, dots] : {std::pair{"surface", Surface(document, dpi, 800, 260)},
                                              std::pair{"renderer", Rendered(document, dpi, 800, 260)}}) {
                SCOPED_TRACE(drawn);
                const auto top = dots.TopRow();
                ASSERT_TRUE(top);
                EXPECT_NEAR(*top, 20, 1);
            }
        }
}

// A justified block spreads every line but the last over its width; the last stays left.
TEST(PrinterRules, AJustifiedBlockSpreadsAllButItsLastLine)
{
    for (const int32_t dpi : Resolutions) {
        SCOPED_TRACE(dpi);
        const LabelDocument document =
            Imported(QStringLiteral("^XA^FO40,40^A0N,30,24^FB300,3,4,J^FDJustified words that wrap over the "
                                    "lines of a block of three up to its very end^FS^XZ"),
                     dpi);
        for (const auto& [drawn, dots] : {std::pair{"surface", Surface(document, dpi, 500, 200)},
                                          std::pair{"renderer", Rendered(document, dpi, 500, 200)}}) {
            SCOPED_TRACE(drawn);
            for (const int32_t row : {0, 1, 2}) {
                const int32_t top = 40 + row * 34;
                const auto right = dots.RightColumn(top, top + 30);
                ASSERT_TRUE(right) << row;
                if (row < 2)
                    EXPECT_NEAR(*right, 40 + 300 - 1, 3) << row;
                else
                    EXPECT_LT(*right, 40 + 300 - 30) << "the last line";
            }
        }
    }
}

// The printer draws ^GD as a run of its thickness's dots in each row of its box.
TEST(PrinterRules, ADiagonalPrintsARunPerRowInsideItsBox)
{
    for (const int32_t dpi : Resolutions)
        for (const char lean : {'R', 'L'}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << lean);
            const LabelDocument document =
                Imported(QStringLiteral("^XA^FO40,40^GD200,200,60,B,%1^FS^XZ").arg(QChar(lean)), dpi);
            for (const auto& [drawn, dots] : {std::pair{"surface", Surface(document, dpi, 300, 300)},
                                              std::pair{"renderer", Rendered(document, dpi, 300, 300)}}) {
                SCOPED_TRACE(drawn);
                int32_t outside = 0;
                for (int32_t y = 0; y < 300; ++y)
                    for (int32_t x = 0; x < 300; ++x)
                        if (dots.Black(x, y) && (x < 40 || x >= 240 || y < 40 || y >= 240)) ++outside;
                EXPECT_EQ(outside, 0);
                for (const int32_t row : {0, 50, 100, 150, 199}) {
                    int32_t first = -1, count = 0;
                    for (int32_t x = 40; x < 240; ++x)
                        if (dots.Black(x, 40 + row)) {
                            if (first < 0) first = x - 40;
                            ++count;
                        }
                    const double along = row / 199.0 * 140;
                    EXPECT_NEAR(count, 60, 1) << row;
                    EXPECT_NEAR(first, lean == 'L' ? along : 140 - along, 1.5) << row;
                }
            }
        }
}

namespace {

// The bars a language's code draws, black or white, one after the other as the printer does.
struct BarCode {
    const char* language;
    QString black, white;  // x, y, then width and height, the far corner, or the right end and the thickness
    enum { Size, Corner, Level } far = Size;
};

Dots Bars(const BarCode& bars, const QString& code, int32_t width, int32_t height)
{
    auto dots = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width) * height, 0);
    const QRegularExpression black(bars.black), white(bars.white);
    for (const QString& line : code.split(QRegularExpression(QStringLiteral("[\\r\\n]+")))) {
        auto m = black.match(line);
        const bool ink = m.hasMatch();
        if (!ink) m = white.match(line);
        if (!m.hasMatch()) continue;
        const int32_t x = m.captured(1).toInt(), y = m.captured(2).toInt();
        const int32_t right = bars.far == BarCode::Size ? x + m.captured(3).toInt() : m.captured(3).toInt();
        const int32_t bottom = bars.far == BarCode::Corner ? m.captured(4).toInt() : y + m.captured(4).toInt();
        for (int32_t v = std::max(y, 0); v < std::min(bottom, height); ++v)
            for (int32_t u = std::max(x, 0); u < std::min(right, width); ++u)
                (*dots)[static_cast<size_t>(v) * width + u] = ink ? 1 : 0;
    }
    return {width, height, [dots, width](int32_t x, int32_t y) { return (*dots)[size_t(y) * width + x] != 0; }};
}

int32_t WhiteIn(const Dots& dots, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t white = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) white += dots.Black(x, y) ? 0 : 1;
    return white;
}

int32_t BlackOutside(const Dots& dots, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t black = 0;
    for (int32_t y = 0; y < dots.Height; ++y)
        for (int32_t x = 0; x < dots.Width; ++x)
            black += dots.Black(x, y) && (x < left || x >= right || y < top || y >= bottom) ? 1 : 0;
    return black;
}

}  // namespace

// A white line over black prints white: the square keeps the diagonal's dots, the bar the rule's.
// Languages with white bars draw them over the black; the others cut the black around them.
TEST(PrinterRules, WhiteLinesOverBlackStayWhite)
{
    const struct {
        const char* name;
        QString code;
        int32_t bottom, white;  // the black box's bottom row, and the dots the line clears
    } labels[] = {
        {"a diagonal over a square", QStringLiteral("^XA^FO40,40^GB200,200,200^FS^FO40,40^GD200,200,60,W,R^FS^XZ"), 240,
         200 * 60},
        {"a rule over a bar", QStringLiteral("^XA^FO40,40^GB200,100,100^FS^FO40,80^GB200,8,8,W^FS^XZ"), 140, 200 * 8},
    };
    const BarCode codes[] = {
        {"tspl", QStringLiteral("^BAR (\\d+),(\\d+),(\\d+),(\\d+)"),
         QStringLiteral("^ERASE (\\d+),(\\d+),(\\d+),(\\d+)")},
        {"epl", QStringLiteral("^LO(\\d+),(\\d+),(\\d+),(\\d+)"), QStringLiteral("^LW(\\d+),(\\d+),(\\d+),(\\d+)")},
        {"cpcl", QStringLiteral("^LINE (\\d+) (\\d+) (\\d+) \\d+ (\\d+)"), QStringLiteral("^$"), BarCode::Level},
        {"ezpl", QStringLiteral("^Lo,(\\d+),(\\d+),(\\d+),(\\d+)"), QStringLiteral("^$"), BarCode::Corner},
    };
    for (const int32_t dpi : Resolutions)
        for (const auto& label : labels) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, " << label.name);
            const LabelDocument document = Imported(label.code, dpi);
            for (const auto& [drawn, dots] : {std::pair{"surface", Surface(document, dpi, 300, 300)},
                                              std::pair{"renderer", Rendered(document, dpi, 300, 300)}}) {
                SCOPED_TRACE(drawn);
                EXPECT_NEAR(WhiteIn(dots, 40, 40, 240, label.bottom), label.white, label.white / 50);
                EXPECT_EQ(BlackOutside(dots, 40, 40, 240, label.bottom), 0);
            }

            const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
            for (const auto* language : PrinterLanguages::All()) {
                if (language->Id() == QStringLiteral("zpl")) continue;
                SCOPED_TRACE(language->Id().toStdString());
                const CompileResult r = JobCompiler::Compile(*language, document, PrintJob{}, options);
                for (const PrintWarning& w : r.Warnings) {
                    EXPECT_NE(w.Code, WarningCode::WhiteLineNotPrinted);
                    // Sent as a graphic, a line prints black.
                    EXPECT_FALSE(w.Code == WarningCode::GraphicNoCommand && w.ObjectName
                                 && w.ObjectName->startsWith(QStringLiteral("Línea")));
                }
                for (const BarCode& bars : codes) {
                    if (language->Id() != QLatin1String(bars.language)) continue;
                    // (the codes' expressions match whole lines)
                    BarCode anchored = bars;
                    anchored.black += QStringLiteral("$");
                    anchored.white += QStringLiteral("$");
                    const Dots printed = Bars(anchored, r.Text, 300, 300);
                    EXPECT_EQ(WhiteIn(printed, 40, 40, 240, label.bottom), label.white) << r.Text.toStdString();
                    EXPECT_EQ(BlackOutside(printed, 40, 40, 240, label.bottom), 0);
                }
            }
        }
}

// A white line that nothing cut under it says it won't print: a language without white bars
// can't clear a text's dots.
TEST(PrinterRules, AWhiteLineOverWhatCantBeCutIsWarned)
{
    const LabelDocument document =
        Imported(QStringLiteral("^XA^FO40,40^A0N,60,60^FDBLACK^FS^FO40,60^GB200,8,8,W^FS^XZ"), 203);
    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
    for (const auto* language : PrinterLanguages::All()) {
        SCOPED_TRACE(language->Id().toStdString());
        const CompileResult r = JobCompiler::Compile(*language, document, PrintJob{}, options);
        const bool warned = std::any_of(r.Warnings.begin(), r.Warnings.end(), [](const PrintWarning& w) {
            return w.Code == WarningCode::WhiteLineNotPrinted && w.Severity == WarningSeverity::Warning;
        });
        const QString id = language->Id();
        EXPECT_EQ(warned,
                  id == QStringLiteral("cpcl") || id == QStringLiteral("dpl") || id == QStringLiteral("sbpl")
                      || id == QStringLiteral("ezpl"));
    }
}

// ^FR text over a black box: the box stays black, white drawn on it stays white, and the text is
// white over black and black over that white, as the printer's reversal turns each dot over.
TEST(PrinterRules, ReversedTextKeepsWhatIsDrawnWhiteOnItsBox)
{
    for (const int32_t dpi : Resolutions) {
        SCOPED_TRACE(dpi);
        const LabelDocument document = Imported(
            QStringLiteral(
                "^XA^FO40,40^GB300,100,100^FS^FO40,80^GB300,8,8,W^FS^FO60,60^FR^A0N,40,40^FDTEXT ON BAR^FS^XZ"),
            dpi);
        LabelDocument alone = document;
        std::erase_if(alone.Objects, [](const auto& o) { return o->Kind() != ObjectKind::Text; });
        ASSERT_EQ(alone.Objects.size(), 1u);
        const Dots label = Surface(document, dpi, 400, 200);
        const Dots text = Surface(alone, dpi, 400, 200);
        int32_t wrong = 0, inked = 0;
        for (int32_t y = 30; y < 150; ++y)
            for (int32_t x = 30; x < 350; ++x) {
                const bool box = x >= 40 && x < 340 && y >= 40 && y < 140 && !(y >= 80 && y < 88);
                inked += text.Black(x, y) ? 1 : 0;
                wrong += label.Black(x, y) != (box != text.Black(x, y)) ? 1 : 0;
            }
        EXPECT_GT(inked, 1000);
        // Dots on the glyphs' antialiased edges may go either way.
        EXPECT_LT(wrong, inked / 10);
    }
}
