/*
 * Checks which warnings a label gets before printing, how the numbers in them are written and how
 * two lists of warnings are joined. Small helpers build one object and put it alone on a label of
 * 100 by 50 mm, so a whole result list can be compared, order included. A warning carries a code,
 * an optional object name and an optional text argument. Lengths are in micrometres, and the
 * resolution decides both the tolerance at the edges and the smallest module that passes.
 */
#include "core/editing/LabelValidator.h"

#include "EditingFixtures.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

namespace {

constexpr int32_t W = 100000;
constexpr int32_t H = 50000;

// The document takes the object over, so a caller holding it in a variable has to move it in and
// can't use it afterwards.
std::vector<PrintWarning> Check(std::unique_ptr<LabelObject> object, int32_t dpi)
{
    LabelDocument doc;
    doc.Setup.Width = W;
    doc.Setup.Height = H;
    doc.Objects.push_back(std::move(object));
    return LabelValidator::Validate(doc, dpi);
}

// The box lies well inside the label and isn't empty, so at a valid resolution the module is the
// one thing left that can raise a finding.
std::unique_ptr<LabelObject> Barcode(int32_t xDimension)
{
    auto b = std::make_unique<BarcodeObject>();
    b->Name = "Codigo";
    b->X = 1000;
    b->Y = 1000;
    b->Width = 20000;
    b->Height = 10000;
    b->XDimension = xDimension;
    return b;
}

// The width is a parameter because a text of width 0 is skipped, even at 3.5 points.
std::unique_ptr<LabelObject> Text(double points, int32_t width)
{
    auto t = std::make_unique<TextObject>();
    t->Name = "Texto";
    t->X = 1000;
    t->Y = 1000;
    t->Width = width;
    t->Height = 3000;
    t->Font.SizePoints = points;
    return t;
}

// The change is a plain function pointer, so the lambdas passed in can't capture anything; W needs
// no capture because it is a constant at namespace scope.
template <class T>
std::unique_ptr<LabelObject> With(std::unique_ptr<T> object, void (*change)(LabelObject&))
{
    change(*object);
    return object;
}

PrintWarning Outside(const char* name)
{
    return PrintWarning::Of(WarningCode::ObjectOutsideLabel, QString(name));
}
// The second argument is the overshoot in millimetres, as text without its unit.
PrintWarning Partly(const char* name, const char* mm)
{
    return PrintWarning::Of(WarningCode::ObjectPartlyOutside, QString(name), QString(mm));
}

}  // namespace

// A dot at 203 dpi is about 125 wide, so half a dot is about 62.5. A box 1000 wide starting at W -
// 938 ends 62 past the edge and passes; from W - 937 it ends 63 past and is reported as 0.1. With
// 100 over on the left and 2000 over at the bottom, the one finding says 2.
TEST(LabelValidator, Findings)
{
    struct Case {
        const char* name;
        std::unique_ptr<LabelObject> object;
        int32_t dpi;
        std::vector<PrintWarning> expected;
    };
    auto line = std::make_unique<LineObject>();
    line->Name = "Linea";
    line->X = 1000;
    // Half of the thickness of 500 lies below Y, so the box ends at H - 100 + 250, which is 150
    // past the bottom and rounds to 0.2. Counted wholly below Y it would be 0.4.
    line->Y = H - 100;
    line->Width = 10000;
    line->Thickness = 500;
    // One child starts at the right edge and the other has 3-point text. Both are expected under
    // their own names and in child order, with nothing said about Grupo.
    auto group = std::make_unique<GroupObject>();
    group->Name = "Grupo";
    group->Children.push_back(Rect("Hijo", W, 0, 1000, 1000));
    group->Children.push_back(Text(3.0, 5000));

    // At 300 dpi a module of 83 passes although 25400 / 300 is 84.7, so that plain quotient can't
    // be the limit; 12 dots per millimetre give 83.3. In the case with dpi 0 the barcode also
    // hangs 10000 over the edge, yet the set-up error must stand alone.
    Case cases[] = {
        {"inside", Rect("Caja", 0, 0, W, H), 203, {}},
        {"half a dot past the edge is tolerated", Rect("Caja", W - 938, 0, 1000, 1000), 203, {}},
        {"more than half a dot", Rect("Caja", W - 937, 0, 1000, 1000), 203, {Partly("Caja", "0.1")}},
        {"past the left edge", Rect("Caja", -1500, 0, 3000, 1000), 203, {Partly("Caja", "1.5")}},
        {"past the bottom, largest overshoot counts",
         Rect("Caja", -100, H - 500, 1000, 2500),
         203,
         {Partly("Caja", "2")}},
        {"touching the right edge from outside", Rect("Caja", W, 0, 1000, 1000), 203, {Outside("Caja")}},
        {"touching the top from outside", Rect("Caja", 0, -1000, 1000, 1000), 203, {Outside("Caja")}},
        {"far away", Rect("Caja", 500000, 500000, 1000, 1000), 203, {Outside("Caja")}},
        {"a line's box includes its thickness", std::move(line), 203, {Partly("Linea", "0.2")}},
        {"empty box is skipped", Rect("Caja", -5000, -5000, 0, 1000), 203, {}},
        {"module below a dot at 300 dpi",
         Barcode(80),
         300,
         {PrintWarning::Of(WarningCode::ModuleBelowPrinter, QString("Codigo"), QString("300"))}},
        {"module of one dot at 300 dpi", Barcode(83), 300, {}},
        {"module of one dot at 203 dpi", Barcode(125), 203, {}},
        {"module below a dot at 203 dpi",
         Barcode(124),
         203,
         {PrintWarning::Of(WarningCode::ModuleBelowPrinter, QString("Codigo"), QString("203"))}},
        // No compiler can convert to the dots of a resolution of 0: the set-up is the one error.
        {"dpi 0 is a set-up the printer can't take",
         With(Barcode(250), [](LabelObject& o) { o.X = W - 10000; }),
         0,
         {PrintWarning::Of(WarningCode::SetupOutOfRange)}},
        {"partly outside and module, in that order",
         With(Barcode(80), [](LabelObject& o) { o.X = W - 10000; }),
         300,
         {Partly("Codigo", "10"),
          PrintWarning::Of(WarningCode::ModuleBelowPrinter, QString("Codigo"), QString("300"))}},
        {"small text",
         Text(3.5, 5000),
         203,
         {PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto"), QString("3.5"))}},
        {"small text without width is skipped", Text(3.5, 0), 203, {}},
        {"four points is readable", Text(4.0, 5000), 203, {}},
        {"hidden", With(Rect("Caja", W, 0, 10, 10), [](LabelObject& o) { o.Visible = false; }), 203, {}},
        {"not printable", With(Rect("Caja", W, 0, 10, 10), [](LabelObject& o) { o.NotPrintable = true; }), 203, {}},
        {"group findings carry the children's names",
         std::move(group),
         203,
         {Outside("Hijo"), PrintWarning::Of(WarningCode::TextTooSmall, QString("Texto"), QString("3"))}},
    };
    // The loop variable isn't const because the object is moved out of the table, which makes the
    // table good for one pass.
    for (auto& c : cases) EXPECT_EQ(Check(std::move(c.object), c.dpi), c.expected) << c.name;
}

// Halves go away from zero, so 2050 gives 2.1 and -1550 gives -1.6. A decimal of zero is dropped:
// 2049 rounds to 2.0 and is written as 2.
TEST(LabelValidator, MillimetresWithOneDecimal)
{
    struct Case {
        int64_t micrometres;
        const char* expected;
    };
    const Case cases[] = {{63, "0.1"}, {49, "0"},     {1500, "1.5"},     {2000, "2"},
                          {2049, "2"}, {2050, "2.1"}, {123456, "123.5"}, {-1550, "-1.6"}};
    for (const auto& c : cases) EXPECT_EQ(LabelValidator::Millimeters(c.micrometres), c.expected) << c.micrometres;
}

TEST(LabelValidator, SizesWithOneDecimal)
{
    // Halves away from zero; a size past what tenths in 64 bits hold is shown whole.
    struct Case {
        double points;
        const char* expected;
    };
    // -0.04 rounds to zero and has to lose its sign as well, or it would read as -0.
    const Case cases[] = {{3.45, "3.5"},
                          {4, "4"},
                          {-0.04, "0"},
                          {-2.25, "-2.3"},
                          {-9.3e18, "-9300000000000000000"},
                          {9.3e18, "9300000000000000000"}};
    for (const auto& c : cases) EXPECT_EQ(LabelValidator::OneDecimal(c.points), c.expected) << c.points;
}

// The codes fall into three ranks. In the second expectation the joined list is c, d, a, c: c
// drops to the end although it came first, because DataRecords ranks below ObjectPartlyOutside,
// and d stays ahead of a as it was. In the first, b moves to the front and its repeat goes.
TEST(LabelValidator, MergeDropsRepeatsAndPutsErrorsFirst)
{
    const auto a = PrintWarning::Of(WarningCode::ObjectPartlyOutside, QString("A"), QString("1"));
    const auto b = PrintWarning::Of(WarningCode::ObjectOutsideLabel, QString("B"));
    const auto c = PrintWarning::Of(WarningCode::DataRecords, std::nullopt, QString("3"));
    const auto d = PrintWarning::Of(WarningCode::ObjectPartlyOutside, QString("A"), QString("2"));
    EXPECT_EQ(LabelValidator::Merge({a, b}, {b, c}), (std::vector<PrintWarning>{b, a, c}));
    EXPECT_EQ(LabelValidator::Merge({c, d}, {a, c}), (std::vector<PrintWarning>{d, a, c}))
        << "a different argument is a different warning; order within a severity is kept";
    EXPECT_TRUE(LabelValidator::Merge({}, {}).empty());
}

TEST(LabelValidator, SaysWhatPrintsOtherwiseThanTyped)
{
    // A printer font prints nothing for a character it lacks, and a check digit typed wrong prints
    // corrected: both are said, naming the object.
    struct Case {
        const char* name;
        const char* language;
        bool printerFont;
        Symbology symbology;  // Code128 with a text: the text is checked
        QString value;
        std::vector<PrintWarning> expected;
    };
    // A missing character is listed once, in order of first appearance, and the space doesn't
    // count, so 王小明 王 gives 王小明.
    const auto missing = [](const QString& characters) {
        return std::vector{PrintWarning::Of(WarningCode::PrinterFontMissingCharacters, QString("Objeto"), characters)};
    };
    // The argument shows the typed digit and the printed one, after the identifier if it is GS1
    // data. For 1234567890123 the weights 3 and 1 give 87 + 22 = 109, so the check digit is 1 and
    // a typed 8 is reported. With 13 digits there is no typed check digit to contradict.
    const auto corrected = [](const QString& digits) {
        return std::vector{PrintWarning::Of(WarningCode::CheckDigitCorrected, QString("Objeto"), digits)};
    };
    const Case cases[] = {
        {"Chinese in a printer font", "zpl", true, Symbology::Code128, QString::fromUtf8("王小明 王"),
         missing(QString::fromUtf8("王小明"))},
        {"Chinese in a PC font", "zpl", false, Symbology::Code128, QString::fromUtf8("王小明"), {}},
        {"Arabic goes as a picture with its own warning",
         "zpl",
         true,
         Symbology::Code128,
         QString::fromUtf8("مرحبا"),
         {}},
        {"Latin, Greek and Cyrillic under UTF-8",
         "tspl",
         true,
         Symbology::Code128,
         QString::fromUtf8("Ñandú Ωmega Жук €"),
         {}},
        {"beyond Latin-1 where the language sends Latin-1", "epl", true, Symbology::Code128,
         QString::fromUtf8("Año Ωmega"), missing(QString::fromUtf8("Ω"))},
        {"a GTIN typed with a wrong check digit", "zpl", true, Symbology::Gs1_128,
         QStringLiteral("(01)12345678901238(10)AB"), corrected(QStringLiteral("(01) 8 → 1"))},
        {"a GTIN with its own check digit", "zpl", true, Symbology::Gs1_128, QStringLiteral("(01)12345678901231"), {}},
        {"a GTIN without its check digit", "zpl", true, Symbology::Gs1_128, QStringLiteral("(01)1234567890123"), {}},
        {"an EAN-13 typed with a wrong check digit", "zpl", true, Symbology::Ean13, QStringLiteral("4006381333930"),
         corrected(QStringLiteral("0 → 1"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelDocument doc;
        doc.Printer.LanguageId = QString::fromLatin1(c.language);
        doc.Setup.Width = W;
        doc.Setup.Height = H;
        // Code128 works as a switch here and gives no barcode, so a case about a real Code 128
        // barcode would need a field of its own.
        if (c.symbology == Symbology::Code128) {
            auto t = Text(10.0, 20000);
            // This pointer only borrows the object, so the changes are made before the move into
            // the document.
            auto* text = ObjectAs<TextObject>(t.get());
            text->Name = "Objeto";
            text->Font.IsPrinterFont = c.printerFont;
            text->Source = ValueSource::Fixed(c.value);
            doc.Objects.push_back(std::move(t));
        } else {
            auto b = Barcode(250);
            auto* barcode = ObjectAs<BarcodeObject>(b.get());
            barcode->Name = "Objeto";
            barcode->Symbology = c.symbology;
            barcode->Source = ValueSource::Fixed(c.value);
            doc.Objects.push_back(std::move(b));
        }
        EXPECT_EQ(LabelValidator::Validate(doc, 203), c.expected);
    }
}
