// Where each language prints what the design surface and the renderer draw, and what it tells
// when its own command can't carry an object as designed.
#define ZX_USE_UTF8
#include "ZplTestSupport.h"

#include "core/editing/LabelEditing.h"
#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/Units.h"
#include "rendering/GraphicRenderer.h"

#include <QRegularExpression>

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

std::string S(const QString& s)
{
    return s.toStdString();
}

const IPrinterLanguage& Language(const QString& id)
{
    for (const auto* language : PrinterLanguages::All())
        if (language->Id() == id) return *language;
    throw std::invalid_argument("no such language");
}

// The languages with barcode commands of their own.
const char* const NativeLanguages[] = {"zpl", "tspl", "epl", "cpcl", "dpl", "ezpl", "sbpl"};

// Tenths of a millimetre as the DPL compiler writes a length in dots.
int64_t Tenths(int64_t dots, int32_t dpi)
{
    return static_cast<int64_t>(std::nearbyint(UnitConverter::FromDots(static_cast<int32_t>(dots), dpi) / 100.0));
}

ZXing::Result Read(const MonoBitmap& b, ZXing::BarcodeFormat format)
{
    constexpr int32_t quiet = 40;
    const int32_t w = b.Width() + 2 * quiet;
    const int32_t h = b.Height() + 2 * quiet;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
    for (int32_t y = 0; y < b.Height(); ++y)
        for (int32_t x = 0; x < b.Width(); ++x)
            if (b.Get(x, y)) pixels[static_cast<size_t>(y + quiet) * w + x + quiet] = 0;
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    return ZXing::ReadBarcode({pixels.data(), w, h, ZXing::ImageFormat::Lum}, hints);
}

class PrintedGeometry : public ::testing::Test {
protected:
    CompileResult In(const char* language, const LabelDocument& d) const
    {
        return JobCompiler::Compile(Language(QString::fromLatin1(language)), d, Job(), options);
    }
    // Where the renderer puts the object's drawing on the label, in dots.
    RenderedGraphic Drawn(const LabelObject& o, const LabelDocument& d, const std::optional<QString>& value,
                          int32_t dpi = 203) const
    {
        GraphicProblem problem = GraphicProblem::None;
        auto drawn = options.Renderer->Render(o, d, value, dpi, problem);
        if (!drawn) throw std::runtime_error("nothing drawn");
        drawn->OffsetX += UnitConverter::ToDots(o.X, dpi);
        drawn->OffsetY += UnitConverter::ToDots(o.Y, dpi);
        return *drawn;
    }

    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
};

LabelDocument Label()
{
    LabelDocument d;
    d.Setup.Width = 100000;
    d.Setup.Height = 50000;
    return d;
}

}  // namespace

TEST_F(PrintedGeometry, LinesPrintWithTheirThicknessAcrossTheirMiddle)
{
    // 10 mm from the left, 1.5 mm thick: the surface draws a level line at 46 mm from 45.25 to
    // 46.75 mm (dots 362 to 374), an upright one 0.75 mm either side of x = 10 mm (dots 74 to 86).
    using MakeLine = std::function<LineObject&(LabelDocument&)>;
    const MakeLine level = [](LabelDocument& d) -> LineObject& {
        auto& l = Add<LineObject>(d, 10000, 46000, 25000, 0);
        l.Thickness = 1500;
        return l;
    };
    const MakeLine upright = [](LabelDocument& d) -> LineObject& {
        auto& l = Add<LineObject>(d, 10000, 20000, 25000, 0);
        l.Thickness = 1500;
        l.Rotation = 90;
        return l;
    };
    struct Case {
        const char* name;
        MakeLine line;
        const char* language;
        QString printed;
    };
    const QString esc = QStringLiteral("<ESC>");
    const Case cases[] = {
        {"level", level, "zpl", "^FO80,362^GB200,12,12^FS"},
        {"level", level, "tspl", "BAR 80,362,200,12"},
        {"level", level, "epl", "LO80,362,200,12"},
        {"level", level, "cpcl", "LINE 80 362 280 362 12"},
        {"level", level, "ezpl", "Lo,80,362,280,374"},
        {"level", level, "sbpl", esc + "V362" + esc + "H80" + esc + "FW12H200"},
        // Rows count from the bottom edge in tenths: the bar's bottom at dot 374 is 26 dots up.
        // Each edge goes to its nearest tenth (halves to even): 32.5 and 47.5 are 32 and 48.
        {"level", level, "dpl",
         "1X110000032"
         "0100l02500016"},
        {"upright", upright, "zpl", "^FO74,160^GB12,200,12^FS"},
        {"upright", upright, "tspl", "BAR 74,160,12,200"},
        {"upright", upright, "epl", "LO74,160,12,200"},
        {"upright", upright, "cpcl", "LINE 74 160 86 160 200"},
        {"upright", upright, "ezpl", "Lo,74,160,86,360"},
        {"upright", upright, "sbpl", esc + "V160" + esc + "H74" + esc + "FW12V200"},
        {"upright", upright, "dpl",
         "1X110000050"
         "0092l00160250"},
    };
    for (const auto& c : cases) {
        LabelDocument d = Label();
        c.line(d);
        const CompileResult r = In(c.language, d);
        EXPECT_TRUE(r.Text.contains(c.printed)) << c.name << " in " << c.language << "\n" << S(r.Text);
    }

    // The renderer, which draws what the languages can't, puts the bars there too.
    for (const auto& [line, x, y, w, h] :
         {std::tuple{level, 80, 362, 200, 12}, std::tuple{upright, 74, 160, 12, 200}}) {
        LabelDocument d = Label();
        LineObject& l = line(d);
        const RenderedGraphic drawn = Drawn(l, d, std::nullopt);
        EXPECT_EQ(drawn.OffsetX, x);
        EXPECT_EQ(drawn.OffsetY, y);
        EXPECT_EQ(drawn.Bitmap->Width(), w);
        EXPECT_EQ(drawn.Bitmap->Height(), h);
        l.PrintOptimization = PrintOptimization::AlwaysGraphic;
        EXPECT_TRUE(Compile(d, Job(), options).Text.contains(QStringLiteral("^FO%1,%2^GFA").arg(x).arg(y)));
    }
}

TEST_F(PrintedGeometry, BoxesAndLinesAreCutToThePageBeforeTheyAreWritten)
{
    // The page is 800 by 400 dots. A line 1,639 m thick is a square of 13 million dots; an
    // outline running 10 m to the right keeps 4 dots past the page's edge, so its right side
    // stays off the page; a diagonal keeps its direction.
    const auto thick = [](LabelDocument& d) { Add<LineObject>(d, 10000, 20000, 25000, 0).Thickness = 1638944487; };
    const auto outline = [](LabelDocument& d) { Add<RectangleObject>(d, 10000, 10000, 10000000, 20000); };
    // 10 m at 30 degrees leaves the page's bottom, and its 4-dot margin, at x = 641.
    const auto diagonal = [](LabelDocument& d) { Add<LineObject>(d, 10000, 10000, 10000000, 0).Rotation = 30; };
    struct Case {
        const char* language;
        std::function<void(LabelDocument&)> object;
        QString printed;
    };
    const QString esc = QStringLiteral("<ESC>");
    const Case cases[] = {
        {"zpl", thick, "^FO80,0^GB720,400,400^FS"},
        {"tspl", thick, "BAR 80,0,720,400"},
        {"epl", thick, "LO80,0,720,400"},
        {"cpcl", thick, "LINE 80 0 800 0 400"},
        {"ezpl", thick, "Lo,80,0,800,400"},
        {"sbpl", thick, esc + "V396" + esc + "H80" + esc + "FW04H720"},
        {"dpl", thick, "l09000500"},
        {"escpos", thick, ""},
        {"zpl", outline, "^FO80,80^GB724,160,4^FS"},
        {"tspl", outline, "BOX 80,80,804,240,4"},
        {"sbpl", outline, esc + "FW0404V160H724"},
        {"epl", diagonal, "LS80,80,4,641,404"},
        {"zpl", diagonal, "^FO80,80^GD561,324,4,B,L^FS"},
    };
    for (const auto& c : cases) {
        LabelDocument d = Label();
        c.object(d);
        const CompileResult r = In(c.language, d);
        EXPECT_TRUE(r.Text.contains(c.printed)) << c.language << "\n" << S(r.Text.left(2000));
        EXPECT_LT(r.Data.size(), 1 << 16) << c.language;  // the page bitmap of ESC/POS is 40,000 bytes
    }
}

TEST_F(PrintedGeometry, OddThicknessLinesPrintAcrossTheRenderersDots)
{
    // Positions a fraction of a dot apart and thicknesses of odd and even dots: across its
    // thickness a level or upright bar covers the dots the renderer draws, in every language.
    const QRegularExpression zplBar(QStringLiteral("\\^FO(\\d+),(\\d+)\\^GB"));
    const QRegularExpression tsplBar(QStringLiteral("BAR (\\d+),(\\d+),"));
    int32_t checked = 0;
    for (int32_t dpi : {203, 300}) {
        for (int32_t thickness : {125, 250, 375, 500, 625, 875, 1100}) {
            for (int32_t rotation : {0, 90, 180, 270}) {
                for (int32_t at = 20000; at < 20300; at += 10) {
                    LabelDocument d = Label();
                    d.Printer.Dpi = dpi;
                    auto& l = Add<LineObject>(d, at, at, 15000, 0);
                    l.Thickness = thickness;
                    l.Rotation = rotation;
                    const bool level = rotation % 180 == 0;
                    const RenderedGraphic drawn = Drawn(l, d, std::nullopt, dpi);
                    const int32_t across = level ? drawn.OffsetY : drawn.OffsetX;
                    const std::string name = std::to_string(thickness) + " um at " + std::to_string(at) + ", "
                        + std::to_string(rotation) + " degrees, " + std::to_string(dpi) + " dpi";
                    for (const auto& [language, pattern] : {std::pair{"zpl", &zplBar}, std::pair{"tspl", &tsplBar}}) {
                        const auto m = pattern->match(In(language, d).Text);
                        ASSERT_TRUE(m.hasMatch()) << name << " in " << language;
                        EXPECT_EQ(m.captured(level ? 2 : 1).toInt(), across) << name << " in " << language;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_EQ(checked, 2 * 7 * 4 * 30);
}

TEST_F(PrintedGeometry, AlignedLeftALineStartsWithTheOtherObjects)
{
    LabelDocument d = Label();
    auto& box = Add<RectangleObject>(d, 10000, 5000, 20000, 10000);
    box.OutlineThickness = 250;
    auto& line = Add<LineObject>(d, 15000, 30000, 25000, 0);
    ASSERT_TRUE(LabelEditing::Align({&box, &line}, AlignMode::Left));
    EXPECT_EQ(line.X, 10000);
    const QString zpl = Compile(d, Job(), options).Text;
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FO80,40^GB160,80,2^FS"))) << S(zpl);
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FO80,238^GB200,4,4^FS"))) << S(zpl);
}

TEST_F(PrintedGeometry, UnturnedBarcodesStartWhereTheRendererDrawsThem)
{
    struct Anchor {
        const char* name;
        AnchorPoint anchor;
    };
    const Anchor anchors[] = {
        {"top left", AnchorPoint::TopLeft},
        {"middle", AnchorPoint::MiddleCenter},
        {"bottom right", AnchorPoint::BottomRight},
    };
    const QString value = QStringLiteral("TAREL128");
    for (const auto& a : anchors) {
        LabelDocument d = Label();
        auto& b = Add<BarcodeObject>(d, 50000, 25000, 0, 0);
        b.Symbology = Symbology::Code128;
        b.Source = ValueSource::Fixed(value);
        b.HumanReadable->Position = HumanReadablePosition::None;
        b.Anchor = a.anchor;
        const RenderedGraphic unboxed = Drawn(b, d, value);
        // The box is 4 mm wider and 6 mm taller than the drawing.
        b.Width = UnitConverter::FromDots(unboxed.Bitmap->Width(), 203) + 4000;
        b.Height = b.BarHeight + 6000;
        const RenderedGraphic drawn = Drawn(b, d, value);
        const int32_t x = drawn.OffsetX;
        const int32_t y = drawn.OffsetY;
        const int32_t bottom = y + UnitConverter::ToDots(b.BarHeight, 203);
        const int64_t length = UnitConverter::ToDots(d.Setup.Height, 203);

        struct Field {
            const char* language;
            QString pattern;  // the first two captures
            bool rowFirst = false;
            QString expected[2] = {};
        };
        const Field fields[] = {
            {"zpl", QStringLiteral("\\^FO(\\d+),(\\d+)\\^BY")},
            {"tspl", QStringLiteral("BARCODE (\\d+),(\\d+),")},
            {"epl", QStringLiteral("\\nB(\\d+),(\\d+),")},
            {"cpcl", QStringLiteral("BARCODE 128 \\d+ \\d+ \\d+ (\\d+) (\\d+) ")},
            {"ezpl", QStringLiteral("BQ,(\\d+),(\\d+),")},
            {"sbpl", QStringLiteral("<ESC>V(\\d+)<ESC>H(\\d+)<ESC>BG"), true},
            // The bars' bottom row from the label's bottom edge, then the column, in tenths.
            {"dpl",
             QStringLiteral("\\r1e..\\d{3}(\\d{4})(\\d{4})"),
             true,
             {QString::number(Tenths(length - bottom, 203)).rightJustified(4, u'0'),
              QString::number(Tenths(x, 203)).rightJustified(4, u'0')}},
        };
        for (const auto& f : fields) {
            const std::string name = std::string(a.name) + " in " + f.language;
            const CompileResult r = In(f.language, d);
            const auto m = QRegularExpression(f.pattern).match(r.Text);
            ASSERT_TRUE(m.hasMatch()) << name << "\n" << S(r.Text);
            if (!f.expected[0].isEmpty()) {
                EXPECT_EQ(S(m.captured(1)), S(f.expected[0])) << name;
                EXPECT_EQ(S(m.captured(2)), S(f.expected[1])) << name;
                continue;
            }
            const int32_t printedX = m.captured(f.rowFirst ? 2 : 1).toInt();
            const int32_t printedY = m.captured(f.rowFirst ? 1 : 2).toInt();
            EXPECT_EQ(printedX, x) << name;
            EXPECT_EQ(printedY, y) << name;
        }
    }
}

TEST_F(PrintedGeometry, ControlCharactersOfABarcodeAreNeverDropped)
{
    const QString tab = QStringLiteral("AB\tCD");
    const QString gs = QStringLiteral("A") + QChar(29) + QStringLiteral("B");
    for (const QString& value : {tab, gs}) {
        LabelDocument d = Label();
        auto& b = Add<BarcodeObject>(d, 10000, 10000, 40000, 15000);
        b.Symbology = Symbology::Code128;
        b.Source = ValueSource::Fixed(value);
        for (const char* language : NativeLanguages) {
            const CompileResult r = In(language, d);
            EXPECT_FALSE(r.HasErrors()) << language;
            QString stripped = value;
            stripped.remove(u'\t').remove(QChar(29));
            EXPECT_FALSE(r.Text.contains(stripped)) << language << " drops the control character\n" << S(r.Text);
            if (QString(language) == u"zpl") {
                EXPECT_TRUE(r.Text.contains(QStringLiteral("^FH_^FD"))) << S(r.Text);
            } else {
                EXPECT_TRUE(Has(r, WarningCode::GraphicControlCharacters)) << language;
                EXPECT_FALSE(Has(r, WarningCode::GraphicNoCommand)) << language;
            }
        }
        // The drawing sent instead keeps them.
        const auto read = Read(*Drawn(b, d, value).Bitmap, ZXing::BarcodeFormat::Code128);
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(read.text(), S(value));
    }

    // A counted QR Code field carries them as data.
    LabelDocument d = Label();
    auto& qr = Add<BarcodeObject>(d, 10000, 10000, 20000, 20000);
    qr.Symbology = Symbology::QrCode;
    qr.Source = ValueSource::Fixed(tab);
    const CompileResult sbpl = In("sbpl", d);
    EXPECT_TRUE(sbpl.Text.contains(tab)) << S(sbpl.Text);
    EXPECT_FALSE(Has(sbpl, WarningCode::GraphicControlCharacters));
    EXPECT_TRUE(Has(In("tspl", d), WarningCode::GraphicControlCharacters));
}

namespace {

// A DPL printer's drawing of the line records (each edge, in tenths of a millimetre, at its
// nearest dot) and of the image fields (the stored image's dots, its bottom-left corner at the
// field's place); rows count up from the bottom edge of the label.
MonoBitmap DplDrawing(const QString& code, int32_t dpi, int32_t width, int32_t length)
{
    MonoBitmap page(width, length);
    const auto at = [&](int64_t tenths) { return UnitConverter::ToDots(static_cast<int32_t>(tenths * 100), dpi); };
    const auto fill = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        for (int32_t y = std::max(y0, 0); y < std::min(y1, length); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x1, width); ++x) page.Set(x, y, true);
    };
    static const QRegularExpression record(QStringLiteral("\\r1X11000(\\d{4})(\\d{4})l(\\d{4})(\\d{4})"));
    for (const auto& m : record.globalMatch(code)) {
        const int64_t row = m.captured(1).toInt();
        const int64_t column = m.captured(2).toInt();
        fill(at(column), length - at(row + m.captured(4).toInt()), at(column + m.captured(3).toInt()),
             length - at(row));
    }

    // Stored images: "80", the byte count and the bytes of each dot row; "0000FF" and a count
    // repeats the row before; "FFFF" ends the image.
    std::map<QString, std::vector<QByteArray>> images;
    static const QRegularExpression stored(QStringLiteral("<STX>IDF(\\w+)\\r((?:[0-9A-F]+\\r)*?)FFFF\\r"));
    for (const auto& m : stored.globalMatch(code)) {
        auto& rows = images[m.captured(1)];
        for (const QString& line : m.captured(2).split(u'\r', Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("80"))) {
                rows.push_back(QByteArray::fromHex(line.mid(4).toLatin1()));
                EXPECT_EQ(rows.back().size(), line.mid(2, 2).toInt(nullptr, 16)) << S(line);
            } else if (line.startsWith(QStringLiteral("0000FF")) && !rows.empty()) {
                for (int n = line.mid(6).toInt(nullptr, 16); n > 0; --n) rows.push_back(rows.back());
            } else {
                ADD_FAILURE() << "not an image record: " << S(line);
            }
        }
    }
    static const QRegularExpression field(QStringLiteral("\\r1Y11000(\\d{4})(\\d{4})(\\w+)\\r"));
    for (const auto& m : field.globalMatch(code)) {
        const auto image = images.find(m.captured(3));
        if (image == images.end()) {
            ADD_FAILURE() << "no image stored as " << S(m.captured(3));
            continue;
        }
        const auto& rows = image->second;
        const int32_t left = at(m.captured(2).toInt());
        const int32_t top = length - at(m.captured(1).toInt()) - static_cast<int32_t>(rows.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (qsizetype i = 0; i < rows[r].size() * 8; ++i) {
                const int32_t x = left + static_cast<int32_t>(i);
                const int32_t y = top + static_cast<int32_t>(r);
                if ((static_cast<uint8_t>(rows[r][i / 8]) & (0x80 >> (i % 8))) && x >= 0 && x < width && y >= 0
                    && y < length)
                    page.Set(x, y, true);
            }
    }
    return page;
}

}  // namespace

TEST_F(PrintedGeometry, DplGraphicsKeepEveryDotAndScan)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString value;
        const char* identifier;
    };
    const Case cases[] = {
        {"GS1-128, a variable-length element last", Symbology::Gs1_128, "(01)09501101530003(10)LOT1", "]C1"},
        {"GS1-128, four elements", Symbology::Gs1_128, "(02)07701234567897(17)271130(37)24(10)L2611A", "]C1"},
        {"GS1-128 of an SSCC element", Symbology::Gs1_128, "(00)377123456789012342", "]C1"},
        {"GS1-128, a separator inside", Symbology::Gs1_128, "(21)SERIAL0042(30)12", "]C1"},
        {"Code 128 of Latin-1 text", Symbology::Code128, "camión", "]C0"},
        {"Code 128 with a control character", Symbology::Code128, "AB\tCD", "]C0"},
    };
    // Three places a dot apart at 300 dpi: a tenth of a millimetre is 1.2 dots, so some edges
    // fall between two tenths.
    for (const auto& [dpi, left] :
         {std::pair{203, 5300}, std::pair{300, 5300}, std::pair{300, 5380}, std::pair{300, 5470}})
        for (const auto& c : cases) {
            const std::string name =
                std::string(c.name) + " at " + std::to_string(dpi) + " dpi, " + std::to_string(left) + " um";
            LabelDocument d = Label();
            d.Printer.Dpi = dpi;
            auto& b = Add<BarcodeObject>(d, left, 7100, 0, 0);
            b.Symbology = c.symbology;
            b.Source = ValueSource::Fixed(c.value);
            b.HumanReadable->Position = HumanReadablePosition::None;
            b.XDimension = 254;  // three dots a module at 300 dpi, 1.2 tenths of a millimetre each
            const CompileResult r = In("dpl", d);
            ASSERT_FALSE(r.HasErrors()) << name;
            ASSERT_TRUE(Has(r, WarningCode::GraphicNoCommand) || Has(r, WarningCode::GraphicControlCharacters)) << name;
            const int32_t width = UnitConverter::ToDots(d.Setup.Width, dpi);
            const int32_t length = UnitConverter::ToDots(d.Setup.Height, dpi);
            const MonoBitmap printed = DplDrawing(r.Text, dpi, width, length);
            const auto read = Read(printed, ZXing::BarcodeFormat::Code128);
            ASSERT_TRUE(read.isValid()) << name;
            EXPECT_EQ(read.symbologyIdentifier(), c.identifier) << name;
            if (c.symbology == Symbology::Code128) {
                EXPECT_EQ(read.text(), S(c.value)) << name;
            }
            // Every dot of the drawing prints; where it goes is a field's place, within a dot.
            const RenderedGraphic drawn = Drawn(b, d, c.value, dpi);
            int32_t fewest = std::numeric_limits<int32_t>::max();
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    int32_t differing = 0;
                    for (int32_t y = 0; y < drawn.Bitmap->Height(); ++y)
                        for (int32_t x = 0; x < drawn.Bitmap->Width(); ++x)
                            differing +=
                                printed.Get(drawn.OffsetX + dx + x, drawn.OffsetY + dy + y) != drawn.Bitmap->Get(x, y);
                    fewest = std::min(fewest, differing);
                }
            EXPECT_EQ(fewest, 0) << name << " " << drawn.OffsetX << "," << drawn.OffsetY << " " << drawn.Bitmap->Width()
                                 << "x" << drawn.Bitmap->Height() << "\n"
                                 << S(r.Text.left(600));
        }
}

TEST_F(PrintedGeometry, DplBarsKeepTheirThicknessAndPlace)
{
    // Solid rectangles (lines and outlines print as the same bars) at 300 dpi, where a tenth of a
    // millimetre is 1.2 dots: the thickness is rounded to tenths once, so it prints within a dot
    // of the drawing's, and each edge stands within a dot of its own.
    const int32_t dpi = 300;
    for (int32_t at = 1000; at < 1600; at += 37) {
        for (int32_t side = 500; side < 2000; side += 29) {
            LabelDocument d = Label();
            d.Printer.Dpi = dpi;
            auto& bar = Add<RectangleObject>(d, at, 5000, side, 2000);
            bar.Fill = FillStyle::Solid;
            bar.OutlineStyle = StrokeStyle::None;
            const int32_t x = UnitConverter::ToDots(bar.X, dpi);
            const int32_t w = UnitConverter::ToDots(bar.Width, dpi);
            const int32_t width = UnitConverter::ToDots(d.Setup.Width, dpi);
            const int32_t length = UnitConverter::ToDots(d.Setup.Height, dpi);
            const MonoBitmap printed = DplDrawing(In("dpl", d).Text, dpi, width, length);
            const int32_t row = UnitConverter::ToDots(6000, dpi);
            int32_t left = width, right = 0;
            for (int32_t px = std::max(x - 4, 0); px < std::min(x + w + 4, width); ++px)
                if (printed.Get(px, row)) {
                    left = std::min(left, px);
                    right = px + 1;
                }
            const std::string name = std::to_string(at) + " um, " + std::to_string(side) + " um wide";
            EXPECT_LE(std::abs((right - left) - w), 1) << name;
            EXPECT_LE(std::abs(left - x), 1) << name;
            EXPECT_LE(std::abs(right - (x + w)), 1) << name;
        }
    }
}

TEST_F(PrintedGeometry, EveryLanguageWarnsWhenItNarrowsAModule)
{
    // 11 dots a module at 203 dpi: the commands take at most 10.
    LabelDocument d = Label();
    auto& b = Add<BarcodeObject>(d, 2000, 2000, 0, 15000);
    b.Symbology = Symbology::Code128;
    b.Source = ValueSource::Fixed(QStringLiteral("AB12"));
    b.XDimension = 1375;
    for (const char* language : NativeLanguages) {
        const CompileResult r = In(language, d);
        const PrintWarning narrowed = PrintWarning::Of(WarningCode::ModuleSizeAdjusted, b.Name, QStringLiteral("10"));
        EXPECT_NE(std::find(r.Warnings.begin(), r.Warnings.end(), narrowed), r.Warnings.end()) << language;
    }
    // A symbol that goes as a drawing keeps its module and tells nothing about it.
    b.HumanReadable->Position = HumanReadablePosition::Above;
    const CompileResult tspl = In("tspl", d);
    EXPECT_TRUE(Has(tspl, WarningCode::GraphicTextAbove));
    EXPECT_FALSE(Has(tspl, WarningCode::ModuleSizeAdjusted));

    // The standard letter labels have such modules.
    for (const char* id : {"letter-1", "letter-2"}) {
        const auto standard = std::find_if(StandardLabels::All().begin(), StandardLabels::All().end(),
                                           [&](const auto& s) { return s.Id == QString::fromLatin1(id); });
        ASSERT_NE(standard, StandardLabels::All().end()) << id;
        const LabelDocument letter = StandardLabels::Create(*standard);
        for (const char* language : {"zpl", "tspl", "epl"})
            EXPECT_TRUE(Has(In(language, letter), WarningCode::ModuleSizeAdjusted)) << id << " in " << language;
    }

    // EZPL's QR Code command takes modules up to 8 dots.
    LabelDocument big = Label();
    auto& qr = Add<BarcodeObject>(big, 2000, 2000, 30000, 30000);
    qr.Symbology = Symbology::QrCode;
    qr.Source = ValueSource::Fixed(QStringLiteral("TAREL"));
    qr.XDimension = 1250;
    const CompileResult ezpl = In("ezpl", big);
    EXPECT_TRUE(ezpl.Text.contains(QStringLiteral(",8,8,"))) << S(ezpl.Text);
    EXPECT_EQ(std::count(ezpl.Warnings.begin(), ezpl.Warnings.end(),
                         PrintWarning::Of(WarningCode::ModuleSizeAdjusted, qr.Name, QStringLiteral("8"))),
              1);
}

TEST_F(PrintedGeometry, TextAboveTheBarsGoesAsAGraphicForThatReason)
{
    LabelDocument d = Label();
    auto& b = Add<BarcodeObject>(d, 10000, 10000, 40000, 20000);
    b.Symbology = Symbology::Ean13;
    b.Source = ValueSource::Fixed(QStringLiteral("750123456789"));
    b.HumanReadable->Position = HumanReadablePosition::Above;
    for (const char* language : {"tspl", "epl", "cpcl", "dpl", "ezpl", "sbpl"}) {
        const CompileResult r = In(language, d);
        EXPECT_TRUE(Has(r, WarningCode::GraphicTextAbove)) << language;
        EXPECT_FALSE(Has(r, WarningCode::GraphicNoCommand)) << language;
    }
    // ZPL sets it above the bars itself.
    EXPECT_FALSE(Has(Compile(d, Job(), options), WarningCode::GraphicTextAbove));
}
