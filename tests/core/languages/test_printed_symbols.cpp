// What printers draw from the compiled code, read back as a scanner would.
#define ZX_USE_UTF8
#include "ZplTestSupport.h"

#include "core/barcodes/BarcodeData.h"
#include "core/barcodes/BarcodeEncoder.h"
#include "core/barcodes/BarcodeEncoderParts.h"
#include "core/barcodes/SymbologyInfo.h"
#include "core/editing/StandardLabels.h"
#include "core/languages/JobCompiler.h"
#include "core/languages/PrinterLanguages.h"
#include "core/model/Units.h"
#include "core/values/ValueResolver.h"
#include "rendering/GraphicRenderer.h"

#include "support/ReaderFormats.h"

#include <QRegularExpression>

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace TarelBarcode;
using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

// ASCII 29, the GS control character. Readers hand it back where a GS1 symbol has an FNC1 between
// two elements, so the expected texts below use it as the separator.
const QString Gs = QString(QChar(29));

// Gives UTF-8, which ZX_USE_UTF8 also makes the reader return, so "camión" can be compared byte
// for byte.
std::string S(const QString& s)
{
    return s.toStdString();
}

// Dark modules black on a white quiet zone, three pixels a module.
ZXing::Result Read(const BarcodeSymbol& symbol, ZXing::BarcodeFormat format)
{
    constexpr int scale = 3;
    // 36 pixels are twelve modules at this scale, more than the ten Code 128 asks for on either
    // side.
    constexpr int quiet = 36;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Fills the half-open rectangle from (x0, y0) up to but not including (x1, y1). It captures
    // width and pixels by reference and has no bounds check, so both must be set before the first
    // call, and the quiet zone has to be added by the caller.
    const auto paint = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) pixels[static_cast<size_t>(y) * width + x] = 0;
    };
    // Matrix symbols carry a module grid and linear ones a list of bars measured in modules; the
    // grid decides which of the two is painted.
    if (symbol.Modules) {
        const auto& m = *symbol.Modules;
        width = m.Columns() * scale + 2 * quiet;
        height = m.Rows() * scale + 2 * quiet;
        pixels.assign(static_cast<size_t>(width) * height, 255);
        for (int r = 0; r < m.Rows(); ++r)
            for (int c = 0; c < m.Columns(); ++c)
                if (m(r, c))
                    paint(quiet + c * scale, quiet + r * scale, quiet + (c + 1) * scale, quiet + (r + 1) * scale);
    } else {
        // The width may be a fraction of a module, so it is rounded up to leave room for the last
        // bar.
        width = static_cast<int>(std::ceil(symbol.Width * scale)) + 2 * quiet;
        height = 60 + 2 * quiet;
        pixels.assign(static_cast<size_t>(width) * height, 255);
        // Both edges are rounded from the symbol's start, not the start and the width, so rounding
        // never adds up along the symbol. A bar at 1.5 modules, one wide, runs from pixel 5 (4.5
        // rounded) to 8 (7.5 rounded).
        for (const auto& bar : symbol.Bars)
            paint(quiet + static_cast<int>(std::lround(bar.Start * scale)), quiet,
                  quiet + static_cast<int>(std::lround((bar.Start + bar.Width) * scale)), quiet + 60);
    }
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    return ZXing::ReadBarcode({pixels.data(), width, height, ZXing::ImageFormat::Lum}, hints);
}

// The same reading for a finished dot image: one pixel a dot, since the bars already have their
// printed size. Rotation is tried as well, because fields may be turned.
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
    hints.setTryRotate(true);
    return ZXing::ReadBarcode({pixels.data(), w, h, ZXing::ImageFormat::Lum}, hints);
}

// A ^GFA field's rows as the printer expands them: repeat letters, "," (zeros to the row's end),
// ":" (the row before).
MonoBitmap Expanded(const QString& field)
{
    // The field starts with "^GFA," (five characters), followed by the total bytes, a second
    // count, the bytes per row and the data. Only parts 0 and 2 are needed for the size.
    const QStringList parts = field.mid(5).split(u',');
    const int32_t total = parts[0].toInt();
    const int32_t perRow = parts[2].toInt();
    // The data can't be taken from the split parts, as "," is also a code inside it. The offset
    // adds up the prefix, the three numbers and their three commas: for "^GFA,8,8,2," it is 5 + 1
    // + 1 + 1 + 3 = 11.
    const QString data = field.mid(5 + parts[0].size() + parts[1].size() + parts[2].size() + 3);
    const int32_t rows = total / perRow;
    MonoBitmap bitmap(perRow * 8, rows);
    // Starts as a row of zeros, so a ":" before any other row gives a blank one. Rows are kept as
    // hex digits, two a byte.
    QString previous(perRow * 2, u'0');
    QString row;
    int32_t y = 0;
    int32_t count = 0;
    // Ends the current row. A fill character pads it to full length, while a null one says it is
    // already complete. Digits past the row's end are cut off, and rows past the declared total
    // set no dots.
    const auto finish = [&](QChar fill) {
        if (!fill.isNull()) row += QString(perRow * 2 - row.size(), fill);
        row.truncate(perRow * 2);
        for (int32_t i = 0; i < perRow * 2 && y < rows; ++i) {
            // One hex digit is four dots with the highest bit leftmost: "A" is 1010 and sets the
            // first and third dot.
            const int nibble = QString(row[i]).toInt(nullptr, 16);
            for (int bit = 0; bit < 4; ++bit)
                if (nibble & (8 >> bit)) bitmap.Set(i * 4 + bit, y, true);
        }
        previous = row;
        row.clear();
        ++y;
    };
    for (QChar ch : data) {
        // Repeat letters add up until a digit uses them: "G" to "Y" count 1 to 19, and "g" to "z"
        // count 20 to 400 in steps of 20. "hHF" is 40 + 2, so 42 times "F".
        const char16_t u = ch.unicode();
        if (u >= u'G' && u <= u'Y') {
            count += u - u'F';
        } else if (u >= u'g' && u <= u'z') {
            count += (u - u'f') * 20;
        } else if (u == u',') {
            finish(u'0');
        } else if (u == u':') {
            row = previous;
            finish(QChar());
        } else {
            // A digit without a repeat count stands for itself once. The count is cleared here so
            // that it doesn't carry over to the next digit.
            row += QString(std::max(count, 1), ch);
            count = 0;
            // A full row ends by itself, with no code after it.
            if (row.size() >= perRow * 2) finish(QChar());
        }
    }
    return bitmap;
}

// The field data of the first field written with the command, "" when there is none.
QString FieldData(const QString& zpl, const QString& command)
{
    // Searching for the command first skips the ^FD of text fields written before it. The data
    // then runs from behind the next ^FD to the ^FS that closes it.
    const auto at = zpl.indexOf(command);
    if (at < 0) return QString();
    const auto from = zpl.indexOf(QStringLiteral("^FD"), at) + 3;
    return zpl.mid(from, zpl.indexOf(QStringLiteral("^FS"), from) - from);
}

// Code 128 mode D as the printer takes it: a leading FNC1, the parentheses only shown, ">8" an
// FNC1 and ">0" a ">".
BarcodeSymbol ModeD(QString data)
{
    // The character the encoder takes as FNC1 in its input.
    const QChar fnc1(0xF1);
    data.remove(u'(').remove(u')');
    QString read;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == u'>' && i + 1 < data.size()) {
            ++i;
            // "(21)X>08Y>8(10)Z" becomes 21X>8Y, an FNC1, then 10Z. A ">" with some other
            // character turns into "?", so an unexpected escape shows up as a wrong reading
            // instead of vanishing.
            read += data[i] == u'8' ? fnc1 : data[i] == u'0' ? QChar(u'>') : QChar(u'?');
        } else {
            read += data[i];
        }
    }
    return EncoderParts::FromWidths(EncoderParts::Code128Widths(fnc1 + read, Code128Subset::Auto, true), read);
}

// Code 128 mode N as the manual has the printer take it: the start code names the subset (B
// without one), subsets A and C are pairs of digits each one code value, subset B characters
// stand for themselves, and ">" with the next character is an invocation code.
BarcodeSymbol ModeN(const QString& data)
{
    // The order matters: the start codes of subsets A, B and C are 103, 104 and 105, and the start
    // value below is 103 plus this number.
    enum Set { A, B, C };
    Set set = B;
    qsizetype i = 0;
    // ">9", ">:" and ">;" start in subset A, B and C. Without one of them the data begins at once
    // and subset B stays in force.
    if (data.startsWith(u'>') && data.size() >= 2 && QStringView(u"9:;").contains(data[1])) {
        set = data[1] == u'9' ? A : data[1] == u':' ? B : C;
        i = 2;
    }
    std::vector<int32_t> values{103 + set};
    // The two lists run in parallel: the place of the character after ">" picks the code value.
    // ">0" is 30, which is ">" itself in subset B, and ">8" is 102, the FNC1.
    static constexpr QStringView invocations = u"<0=12345678";
    static constexpr int32_t codes[] = {62, 30, 94, 95, 96, 97, 98, 99, 100, 101, 102};
    for (; i < data.size(); ++i) {
        int32_t v = 0;
        // An invocation code yields one value in whichever subset is active, so it is looked for
        // before the data is taken as characters or pairs.
        if (data[i] == u'>' && i + 1 < data.size() && invocations.contains(data[i + 1])) {
            v = codes[invocations.indexOf(data[++i])];
            values.push_back(v);
            // Values 99, 100 and 101 change to subset C, B and A, except inside the subset they
            // name. There 99 is the digit pair 99, and 100 or 101 is an FNC4, so the subset stays
            // as it is.
            if (v == 99 && set != C)
                set = C;
            else if (v == 100 && set != B)
                set = B;
            else if (v == 101 && set != A)
                set = A;
            continue;
        }
        if (set == B) {
            // Subset B values begin at the space, character 32: "T" is 84 - 32 = 52.
            values.push_back(data[i].unicode() - 32);
        } else if (i + 1 < data.size() && data[i].isDigit() && data[i + 1].isDigit()) {
            // Outside subset B two digits make one value: in subset A the pair "33" is the letter
            // "A", in subset C the digits 33. A character that doesn't begin such a pair adds
            // nothing, which then shows as a wrong reading.
            values.push_back((data[i].unicode() - u'0') * 10 + (data[i + 1].unicode() - u'0'));
            ++i;
        }
    }
    return EncoderParts::FromWidths(EncoderParts::Code128Widths(values), data);
}

// Adds a barcode with a fixed value to the label. The reference is to the object in the document,
// so tests can still change it before they compile.
BarcodeObject& Barcode(LabelDocument& d, Symbology s, const QString& value)
{
    auto& b = Add<BarcodeObject>(d, 10000, 10000, 40000, 15000);
    b.Symbology = s;
    b.Source = ValueSource::Fixed(value);
    return b;
}

// Throws for an unknown id, so a mistyped one fails the test instead of leaving a null reference.
const IPrinterLanguage& Language(const QString& id)
{
    for (const auto* language : PrinterLanguages::All())
        if (language->Id() == id) return *language;
    throw std::invalid_argument("no such language");
}

// What a reader gives back for a barcode: the prepared data, GS1 with GS separators.
QString CarriedData(Symbology symbology, const PreparedBarcode& prepared)
{
    // For these two symbologies the prepared data is the bare number, so the application
    // identifier, 00 or 01, is put in front here. Other GS1 data comes as a list of elements and
    // is joined with its separators.
    if (symbology == Symbology::Sscc) return BarcodeData::Gs1Encoded({{"00", prepared.Data}}, {}, Gs);
    if (symbology == Symbology::Ean14) return BarcodeData::Gs1Encoded({{"01", prepared.Data}}, {}, Gs);
    if (!prepared.Gs1.empty()) return BarcodeData::Gs1Encoded(prepared.Gs1, {}, Gs);
    return prepared.Data;
}

// The tests compile and draw with the same renderer, so a drawing made directly in a test can be
// compared with what a compiled label contains.
class PrintedSymbols : public ::testing::Test {
protected:
    const CompileOptions options{std::make_shared<const Rendering::GraphicRenderer>()};
};

}  // namespace

// Each value is checked along three routes: the ZPL field read as the printer takes it, the
// renderer's drawing, and EZPL, which has to switch between its own command and a graphic.
TEST_F(PrintedSymbols, Gs1_128KeepsTheSeparatorAfterEveryVariableLengthElement)
{
    struct Case {
        const char* name;
        QString value;
        QString read;
    };
    // A separator is expected only behind a variable-length element that another one follows. In
    // the first case (02) and (17) have fixed lengths and need none, (37)24 needs one, and (10)
    // comes last and needs none.
    const Case cases[] = {
        {"a shipping label's content", "(02)07701234567897(17)271130(37)24(10)L2611A",
         "0207701234567897172711303724" + Gs + "10L2611A"},
        {"two variable-length elements", "(10)LOT1(21)ABC(30)5", "10LOT1" + Gs + "21ABC" + Gs + "305"},
        {"fixed-length elements only", "(01)09501101530003(17)271130", "010950110153000317271130"},
        {"variable-length element last", "(01)09501101530003(10)LOT1", "010950110153000310LOT1"},
        {"a value holding what reads as a separator", "(21)X>8Y(10)Z", "21X>8Y" + Gs + "10Z"},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        // Without the text line the drawing compared below consists of the bars alone.
        Barcode(d, Symbology::Gs1_128, c.value).HumanReadable->Position = HumanReadablePosition::None;
        const CompileResult zpl = Compile(d, Job(), options);
        const QString data = FieldData(zpl.Text, QStringLiteral("^BC"));
        // The compiler may write the field in mode D or mode N, and ">" sequences mean different
        // things in each, so the mode in the command picks the reading.
        const bool modeD = zpl.Text.contains(QStringLiteral(",N,D^FD"));
        const auto read = Read(modeD ? ModeD(data) : ModeN(data), ZXing::BarcodeFormat::Code128);
        ASSERT_TRUE(read.isValid()) << c.name;
        EXPECT_EQ(read.text(), S(c.read)) << c.name;
        // "]C1" marks a Code 128 symbol with FNC1 in first position, which makes it GS1-128; the
        // text alone would not show a missing one.
        EXPECT_EQ(read.symbologyIdentifier(), "]C1") << c.name;

        // The languages without a native GS1-128 command send the renderer's drawing.
        GraphicProblem problem = GraphicProblem::None;
        const auto drawn = options.Renderer->Render(*d.Objects[0], d, c.value, 203, problem);
        ASSERT_TRUE(drawn) << c.name;
        const auto graphic = Read(*drawn->Bitmap, ZXing::BarcodeFormat::Code128);
        EXPECT_EQ(graphic.text(), S(c.read)) << c.name;

        // A language whose own command can't place the separator sends that drawing too.
        const CompileResult ezpl = JobCompiler::Compile(Language(QStringLiteral("ezpl")), d, Job(), options);
        const bool separated = c.read.contains(Gs);
        // Exactly one of the two is expected: EZPL's own command when no separator is needed, or a
        // graphic with its warning when one is.
        EXPECT_EQ(ezpl.Text.contains(QStringLiteral("\nBU,")), !separated) << c.name;
        EXPECT_EQ(Has(ezpl, WarningCode::GraphicNoCommand), separated) << c.name;
    }
}

TEST_F(PrintedSymbols, UpcETakesEachLanguagesOwnDataForm)
{
    struct Case {
        const char* name;
        QString value;
        const char* zpl;  // ^B9: the ten digits of the UPC-A body
        const char* dpl;  // six digits and the check digit
        const char* sbpl;  // six digits
    };
    // The last of the six digits says where the zeros go when UPC-E is expanded. "0123450" ends in
    // 0, so 12 is followed by 000, then 00 and 345: 1200000345. "0123456" ends in 6, so 12345 is
    // followed by 0000 and 6.
    const Case cases[] = {
        {"last digit 0 to 2", "0123450", "1200000345", "1234505", "123450"},
        {"last digit 3", "0123453", "1230000045", "1234531", "123453"},
        {"last digit 4", "0123454", "1234000005", "1234543", "123454"},
        {"last digit 5 to 9", "0123456", "1234500006", "1234565", "123456"},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        Barcode(d, Symbology::UpcE, c.value);
        const CompileResult zpl = Compile(d, Job(), options);
        EXPECT_EQ(S(FieldData(zpl.Text, QStringLiteral("^B9"))), c.zpl) << c.name;
        const QString dpl = JobCompiler::Compile(Language(QStringLiteral("dpl")), d, Job(), options).Text;
        // The carriage return straight after the data makes sure that no further digit follows the
        // check digit.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\r1C\\d{13}") + c.dpl + u'\r').match(dpl).hasMatch())
            << c.name << "\n"
            << S(dpl);
        const QString sbpl = JobCompiler::Compile(Language(QStringLiteral("sbpl")), d, Job(), options).Text;
        // The data must end at a carriage return or the next "<ESC>", so a check digit sent behind
        // the six digits would fail the match.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("BE\\d{5}") + c.sbpl + QStringLiteral("(\\r|<ESC>)"))
                        .match(sbpl)
                        .hasMatch())
            << c.name << "\n"
            << S(sbpl);
    }

    // Number system 1 has no form in these commands: the encoder's drawing goes instead.
    LabelDocument d;
    Barcode(d, Symbology::UpcE, QStringLiteral("1123456"));
    for (const char* id : {"zpl", "dpl", "sbpl"}) {
        const CompileResult r = JobCompiler::Compile(Language(QString::fromLatin1(id)), d, Job(), options);
        // Falling back to a drawing is a warning and not an error, so the label still compiles.
        EXPECT_TRUE(Has(r, WarningCode::GraphicNoCommand)) << id;
        EXPECT_FALSE(r.HasErrors()) << id;
    }
}

TEST_F(PrintedSymbols, TurnedFieldsStartWhereTheRendererDrawsThem)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString value;
        const char* command;
        AnchorPoint anchor = AnchorPoint::TopLeft;
    };
    const Case cases[] = {
        {"Code 128", Symbology::Code128, "TAREL128", "BC"},
        {"EAN-13", Symbology::Ean13, "750123456789", "BE"},
        {"Code 128 turned about its middle", Symbology::Code128, "TAREL128", "BC", AnchorPoint::MiddleCenter},
        {"EAN-13 turned about its bottom right", Symbology::Ean13, "750123456789", "BE", AnchorPoint::BottomRight},
        {"Data Matrix in a larger box", Symbology::DataMatrix, "TAREL", "BX"},
    };
    for (const auto& c : cases) {
        for (int32_t rotation : {0, 90, 180, 270}) {
            // At 0 degrees the box and the drawing share their top-left corner only.
            if (rotation == 0 && c.anchor != AnchorPoint::TopLeft) continue;
            const std::string name = std::string(c.name) + " at " + std::to_string(rotation);
            LabelDocument d;
            auto& b = Barcode(d, c.symbology, c.value);
            // Far enough from the label's corner that a box turned about its anchor keeps positive
            // coordinates; the patterns below match digits only and would miss a minus sign.
            b.X = b.Y = 40000;
            b.Rotation = rotation;
            b.Anchor = c.anchor;
            b.HumanReadable->Position = HumanReadablePosition::None;
            b.Height = b.BarHeight + 2500;  // the box is taller than the drawing
            const CompileResult zpl = Compile(d, Job(), options);
            // Takes the ^FO directly in front of the barcode command, with at most a ^BY between
            // them, so the origin of another field can't be picked up.
            const auto field = QRegularExpression(QStringLiteral("\\^FO(\\d+),(\\d+)(\\^BY[\\d.,]+)?\\^")
                                                  + QString::fromLatin1(c.command))
                                   .match(zpl.Text);
            ASSERT_TRUE(field.hasMatch()) << name << "\n" << S(zpl.Text);

            GraphicProblem problem = GraphicProblem::None;
            const auto drawn = options.Renderer->Render(b, d, c.value, 203, problem);
            ASSERT_TRUE(drawn) << name;
            // The renderer gives its offsets in dots from the object's own position. Adding that
            // position, converted at the same 203 dpi, gives the drawing's top-left corner on the
            // label, where ZPL starts a field at any rotation.
            EXPECT_EQ(field.captured(1).toInt(), UnitConverter::ToDots(b.X, 203) + drawn->OffsetX) << name;
            EXPECT_EQ(field.captured(2).toInt(), UnitConverter::ToDots(b.Y, 203) + drawn->OffsetY) << name;

            // The line languages name the corner where the turned field starts.
            if (c.symbology == Symbology::DataMatrix) continue;
            const QString tspl = JobCompiler::Compile(Language(QStringLiteral("tspl")), d, Job(), options).Text;
            const auto barcode = QRegularExpression(QStringLiteral("BARCODE (\\d+),(\\d+),")).match(tspl);
            ASSERT_TRUE(barcode.hasMatch()) << name << "\n" << S(tspl);
            const int32_t left = UnitConverter::ToDots(b.X, 203) + drawn->OffsetX;
            const int32_t top = UnitConverter::ToDots(b.Y, 203) + drawn->OffsetY;
            const int32_t right = left + drawn->Bitmap->Width();
            const int32_t bottom = top + drawn->Bitmap->Height();
            // The corner that is top left before turning moves clockwise: top right at 90 degrees,
            // bottom right at 180 and bottom left at 270. TSPL wants that corner, while ZPL keeps
            // the top left of the turned drawing.
            const int32_t x = rotation == 90 || rotation == 180 ? right : left;
            const int32_t y = rotation == 180 || rotation == 270 ? bottom : top;
            EXPECT_EQ(barcode.captured(1).toInt(), x) << name << " in TSPL";
            EXPECT_EQ(barcode.captured(2).toInt(), y) << name << " in TSPL";
        }
    }
}

TEST_F(PrintedSymbols, GraphicFieldsSpellOutRunsOfOnesAndStillScan)
{
    struct Case {
        const char* name;
        Symbology symbology;
        QString value;
        int32_t rotation;
        ZXing::BarcodeFormat format;
    };
    const Case cases[] = {
        {"Micro QR", Symbology::MicroQr, "TAREL 2026", 0, ZXing::BarcodeFormat::MicroQRCode},
        {"QR Code turned", Symbology::QrCode, "https://example.com/tarel?lote=L2611A", 90,
         ZXing::BarcodeFormat::QRCode},
        {"Code 128 of Latin-1 text", Symbology::Code128, "camión", 0, ZXing::BarcodeFormat::Code128},
    };
    for (const auto& c : cases) {
        LabelDocument d;
        // Must match the 300 passed to the renderer below, or the two bitmaps would differ in
        // size.
        d.Printer.Dpi = 300;
        auto& b = Barcode(d, c.symbology, c.value);
        // 508 micrometres at 300 dpi are 508 / 25400 * 300 = 6 dots.
        b.XDimension = 508;  // six dots a module: long runs of black bytes
        b.Rotation = c.rotation;
        b.X = b.Y = 40000;  // turned, the drawing stays on the label
        const CompileResult r = Compile(d, Job(), options);
        const auto at = r.Text.indexOf(QStringLiteral("^GFA,"));
        ASSERT_GE(at, 0) << c.name << "\n" << S(r.Text);
        // The field without its ^FS, since the expansion would take anything behind the data for
        // hex digits.
        const QString field = r.Text.mid(at, r.Text.indexOf(QStringLiteral("^FS"), at) - at);
        // "!" is ZPL's short form for ones up to the row's end. The expansion above gives it no
        // meaning, and the fields are expected to write such runs out.
        EXPECT_FALSE(field.contains(u'!')) << c.name;
        const MonoBitmap expanded = Expanded(field);
        GraphicProblem problem = GraphicProblem::None;
        const auto drawn = options.Renderer->Render(b, d, c.value, 300, problem);
        ASSERT_TRUE(drawn) << c.name;
        // The printer's expansion gives back the renderer's drawing dot for dot.
        int32_t differing = 0;
        // The expanded rows are whole bytes and can be wider than the drawing, so only the
        // drawing's own dots are compared. Counting them gives one failure instead of one for each
        // wrong dot.
        for (int32_t y = 0; y < drawn->Bitmap->Height(); ++y)
            for (int32_t x = 0; x < drawn->Bitmap->Width(); ++x)
                differing += expanded.Get(x, y) != drawn->Bitmap->Get(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << c.name;
        const auto read = Read(expanded, c.format);
        ASSERT_TRUE(read.isValid()) << c.name;
        EXPECT_EQ(read.text(), S(c.value)) << c.name;
    }
}

TEST_F(PrintedSymbols, Code128OfLatin1TextGoesAsAGraphicEverywhere)
{
    LabelDocument d;
    Barcode(d, Symbology::Code128, QStringLiteral("niño"));
    for (const auto* language : PrinterLanguages::All()) {
        const CompileResult r = JobCompiler::Compile(*language, d, Job(), options);
        EXPECT_FALSE(r.HasErrors()) << S(language->Id());
        // ESC/POS must compile the label without errors too, but isn't held to the warning.
        if (language->Id() != u"escpos") {
            EXPECT_TRUE(Has(r, WarningCode::GraphicNoCommand)) << S(language->Id());
        }
    }
    LabelDocument beyond;
    Barcode(beyond, Symbology::Code128, QStringLiteral("5 €"));
    const CompileResult r = Compile(beyond, Job(), options);
    // The euro sign is not in Latin-1. A single warning is expected, and it names only that
    // character, not the "5" or the space around it.
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_EQ(r.Warnings[0].Code, WarningCode::BarcodeInvalidCharacters);
    EXPECT_EQ(r.Warnings[0].Argument, QStringLiteral("€"));
}

TEST_F(PrintedSymbols, Code128ReadsAsThePreviewInEitherModeTheFieldIsWrittenIn)
{
    // Read as the manual has the printer read them (mode A its data as they stand, mode N through
    // start and invocation codes), the bars are the preview's and scan as its value.
    struct Case {
        const char* name;
        QString value;
        Code128Subset subset;
        // Each Code 128 value is eleven modules wide. A shift is one value and two subset changes
        // are two, so the printed symbol is 11 modules wider than the preview.
        double wider = 0;  // modules: a shift goes as two subset changes
    };
    const Case cases[] = {
        {"automatic with a >", "A>B", Code128Subset::Auto},
        {"automatic with ^ and ~", "A^B~C", Code128Subset::Auto},
        {"automatic with > among digits", "(21)=<>?1234567890", Code128Subset::Auto},
        {"automatic with > and a shift", "ab\tc>d", Code128Subset::Auto, 11},
        {"automatic without invocation characters", "TAREL 128", Code128Subset::Auto},
        {"subset A", "AB\tCD", Code128Subset::A},
        {"subset A with a >", "A>B", Code128Subset::A},
        {"subset B with ^ ~ > and DEL", "^~>\x7F", Code128Subset::B},
    };
    // One case a call, so that a failed assertion ends only its own.
    const auto check = [this](const Case& c) {
        LabelDocument d;
        auto& b = Barcode(d, Symbology::Code128, c.value);
        b.HumanReadable->Position = HumanReadablePosition::None;
        // Automatic is tested with the details the object already has; only a forced subset needs
        // its own.
        if (c.subset != Code128Subset::Auto) {
            auto details = std::make_unique<Code128Details>();
            details->Subset = c.subset;
            b.Details = ClonePtr<BarcodeDetails>(std::move(details));
        }
        const CompileResult zpl = Compile(d, Job(), options);
        // No warning means that no drawing replaced the ^BC command, so there is a field to read.
        ASSERT_TRUE(zpl.Warnings.empty()) << S(zpl.Text);
        // With ^FH the data would hold hex escapes, which neither reading below undoes.
        ASSERT_FALSE(zpl.Text.contains(QStringLiteral("^FH"))) << S(zpl.Text);
        const QString data = FieldData(zpl.Text, QStringLiteral("^BC"));
        const bool modeA = zpl.Text.contains(QStringLiteral(",N,A^FD"));
        const BarcodeSymbol printed = modeA
            ? EncoderParts::FromWidths(EncoderParts::Code128Widths(data, Code128Subset::Auto), data)
            : ModeN(data);
        const auto read = Read(printed, ZXing::BarcodeFormat::Code128);
        ASSERT_TRUE(read.isValid()) << S(zpl.Text);
        EXPECT_EQ(read.text(), S(c.value)) << S(zpl.Text);
        const BarcodeSymbol preview = BarcodeEncoder::Encode(b, c.value);
        EXPECT_EQ(printed.Width, preview.Width + c.wider) << S(zpl.Text);
        // With a shift spelled differently the bars can't line up, so that case is held to the
        // reading and the width only.
        if (c.wider == 0) {
            EXPECT_EQ(printed.Bars, preview.Bars) << S(zpl.Text);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(PrintedSymbols, ForcedSubsetCRefusesOtherDataWithItsCauseInEveryLanguage)
{
    // One value fails by its odd number of digits, the other by a letter; subset C holds digit
    // pairs only.
    for (const QString& value : {QStringLiteral("123"), QStringLiteral("12a4")}) {
        LabelDocument d;
        auto& b = Barcode(d, Symbology::Code128, value);
        auto details = std::make_unique<Code128Details>();
        details->Subset = Code128Subset::C;
        b.Details = ClonePtr<BarcodeDetails>(std::move(details));
        const PrintWarning refused = PrintWarning::Of(WarningCode::Code128SubsetCInvalidData, b.Name, value);
        // Whether the language's own command or a drawing would have carried it.
        for (PrintOptimization optimization :
             {PrintOptimization::PreferPrinterElement, PrintOptimization::AlwaysGraphic}) {
            b.PrintOptimization = optimization;
            for (const auto* language : PrinterLanguages::All()) {
                const std::string name = S(value) + " in " + S(language->Id()) + " " + S(EnumName(optimization));
                const CompileResult r = JobCompiler::Compile(*language, d, Job(), options);
                EXPECT_TRUE(r.HasErrors()) << name;
                // The refusal must stand alone: a second warning, such as one about a drawing sent
                // instead, would fail here.
                ASSERT_EQ(r.Warnings.size(), 1u) << name;
                EXPECT_EQ(r.Warnings[0], refused) << name;
            }
        }
    }
}

namespace {

// Appends the barcodes that print, going down into groups. The pointers belong to the document,
// which must outlive the list.
void CollectBarcodes(const LabelObject& o, std::vector<const BarcodeObject*>& out)
{
    // Checked before the children are visited, so a hidden group also hides the barcodes inside
    // it.
    if (!o.Visible || o.NotPrintable) return;
    if (const auto* group = ObjectAs<GroupObject>(&o))
        for (const auto& child : group->Children) CollectBarcodes(*child, out);
    if (const auto* barcode = ObjectAs<BarcodeObject>(&o)) out.push_back(barcode);
}

// What a scanner reads from each barcode field of a ZPL label, as the printer would draw it.
std::vector<std::string> ReadFields(const QString& zpl)
{
    std::vector<std::string> read;
    // Captures the letter after ^B, the parameters and the field data, with an optional ^FH_
    // between. None of them may contain "^", which is where the next command starts.
    static const QRegularExpression field(QStringLiteral("\\^B([A-Z0-9])([^\\^]*)\\^(?:FH_\\^)?FD([^\\^]*)\\^FS"));
    for (const auto& m : field.globalMatch(zpl)) {
        const QString command = m.captured(1);
        // The orientation stands right behind the command letter and is parameter 0. That puts the
        // mode of ^BC at 5 and the escape character of ^BX at 6. value() gives an empty string
        // where a parameter was left out.
        const QStringList parameters = m.captured(2).split(u',');
        const QString data = m.captured(3);
        // ^BY sets bar widths for later fields and draws nothing itself.
        if (command == u"Y") continue;
        if (command == u"C" && parameters.value(5) == u"D") {
            read.push_back(Read(ModeD(data), ZXing::BarcodeFormat::Code128).text());
        } else if (command == u"C" && parameters.value(5) == u"A") {
            const auto symbol = EncoderParts::FromWidths(EncoderParts::Code128Widths(data, Code128Subset::Auto), data);
            read.push_back(Read(symbol, ZXing::BarcodeFormat::Code128).text());
        } else if (command == u"E" || command == u"Q") {
            // Encoded again with the object's default settings, as only the text read back is
            // compared, not the symbol's size.
            BarcodeObject b;
            b.Symbology = command == u"E" ? Symbology::Ean13 : Symbology::QrCode;
            const QString value = command == u"E" ? data : data.mid(3);  // QR: correction letter, input mode, ","
            read.push_back(Read(BarcodeEncoder::Encode(b, value),
                                command == u"E" ? ZXing::BarcodeFormat::EAN13 : ZXing::BarcodeFormat::QRCode)
                               .text());
        } else if (command == u"X" && parameters.value(6) == u"_") {
            // FNC1 first, then each "_1" a GS.
            read.push_back(S(data.mid(2).replace(QStringLiteral("_1"), Gs)));
        } else {
            // A barcode command this function can't read fails the test, so new output can't slip
            // through unchecked.
            ADD_FAILURE() << "no reading for ^B" << S(command);
        }
    }
    static const QRegularExpression graphic(QStringLiteral("\\^GFA,[^\\^]*"));
    for (const auto& m : graphic.globalMatch(zpl)) {
        // The field doesn't say which symbology was drawn, so any is accepted. A graphic that
        // gives no reading may be a plain picture and is left out; if it was a barcode, its text
        // is missing from the result and the caller's comparison shows it.
        const auto result = Read(Expanded(m.captured(0)), ZXing::BarcodeFormat::Any);
        if (result.isValid()) read.push_back(result.text());
    }
    return read;
}

}  // namespace

TEST_F(PrintedSymbols, EveryStandardLabelsZplScansAsItsPreparedData)
{
    for (const auto& standard : StandardLabels::All()) {
        // Kept in a variable because the collected pointers refer to its objects.
        const LabelDocument document = StandardLabels::Create(standard);
        const PrintJob job = Job();
        std::vector<const BarcodeObject*> barcodes;
        for (const auto& o : document.Objects) CollectBarcodes(*o, barcodes);
        std::vector<std::string> expected;
        for (const auto* b : barcodes) {
            const QString value = ValueResolver::Resolve(b->Source, document, job, 0).Text;
            // Run through the same preparation for the symbology and its check digit setting, so
            // the expected text is the encoded data and not the value as typed.
            expected.push_back(S(CarriedData(b->Symbology, BarcodeData::Prepare(b->Symbology, value, b->CheckDigit))));
        }
        const CompileResult r = JobCompiler::Compile(Language(QStringLiteral("zpl")), document, job, options);
        // A sheet repeats its label in every cell: each field must read as one of the label's barcodes.
        const std::vector<std::string> read = ReadFields(r.Text);
        // Two barcodes on a sheet of twelve cells give 24 readings, and 24 % 2 is 0. The lower
        // bound of 1 avoids dividing by zero on a label without barcodes.
        EXPECT_EQ(read.size() % std::max<size_t>(expected.size(), 1), 0u) << S(standard.Id);
        // Sets drop the repeats and the order, which differs because graphics are read after all
        // the command fields.
        EXPECT_EQ(std::set<std::string>(read.begin(), read.end()),
                  std::set<std::string>(expected.begin(), expected.end()))
            << S(standard.Id);
    }
}

// A broad check that nothing is refused: it looks at errors and empty output only, and leaves
// warnings and the symbols themselves to the tests above.
TEST_F(PrintedSymbols, EveryStandardLabelAndEverySymbologyCompilesInEveryLanguage)
{
    for (const auto* language : PrinterLanguages::All()) {
        const std::string id = S(language->Id());
        for (const auto& standard : StandardLabels::All()) {
            const CompileResult r = JobCompiler::Compile(*language, StandardLabels::Create(standard), Job(), options);
            EXPECT_FALSE(r.HasErrors()) << id << " " << S(standard.Id);
        }
        // Goes through the symbology table with its own sample values, so a symbology added there
        // is covered here without a change to this test.
        for (const auto& info : SymbologyInfo::All()) {
            LabelDocument d;
            Barcode(d, info.Symbology, info.Sample);
            const CompileResult r = JobCompiler::Compile(*language, d, Job(), options);
            EXPECT_FALSE(r.HasErrors()) << id << " " << S(info.Name);
            EXPECT_FALSE(r.Data.isEmpty()) << id << " " << S(info.Name);
        }
    }
}
