/*
 * Checks the catalogue of ready-made labels and the documents built from its entries. An entry
 * gives a size, a unit, a kind of content and sometimes a sheet; Create turns it into a document
 * whose objects are placed by fractions of the label, with barcode modules chosen to fit the
 * space. Sheet entries also fill in paper, grid and margins, which ApplySheet can do on its own.
 * The expected numbers are mostly worked out by hand from those fractions, and the last test sends
 * the whole catalogue through the serializer and the validator.
 */
#include "core/editing/StandardLabels.h"

#include "core/editing/LabelValidator.h"
#include "core/model/TlabSerializer.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;

namespace {

// An unknown id throws, which fails the test with the id as its message; dereferencing the null
// pointer would bring down the whole run.
const StandardLabel& Entry(const char* id)
{
    const auto* entry = StandardLabels::Find(QString::fromLatin1(id));
    if (!entry) throw std::runtime_error(id);
    return *entry;
}

// Looks at top-level objects and stops at the first with the name. The result points into the
// document, so the document has to outlive it.
template <class T>
const T* Named(const LabelDocument& doc, const char* name)
{
    for (const auto& o : doc.Objects)
        if (o->Name == QLatin1String(name)) return ObjectAs<T>(o.get());
    return nullptr;
}

}  // namespace

TEST(StandardLabels, Catalogue)
{
    using Cat = StandardCategory;
    using Con = StandardContent;
    struct Case {
        const char* id;
        Cat category;
        Con content;
        LengthUnit unit;
        int32_t width, height;
        std::optional<StandardSheet> sheet;
    };
    // The numbers are columns, rows, left, top and the gap between columns; the gap between rows
    // is fixed at 0. For letter-30 the labels end at 4762 + 3 * 66675 + 2 * 3175 = 211137, which
    // leaves 4763 of the 215900 on the right.
    const auto letter = [](int32_t c, int32_t r, int32_t l, int32_t t, int32_t g) {
        return StandardSheet{215900, 279400, c, r, l, t, g, 0};
    };
    const auto a4 = [](int32_t c, int32_t r, int32_t l, int32_t t, int32_t g) {
        return StandardSheet{210000, 297000, c, r, l, t, g, 0};
    };
    const auto in = LengthUnit::Inch;
    const auto mm = LengthUnit::Millimeter;
    const Case cases[] = {
        {"ship-4x6", Cat::Shipping, Con::Shipping, in, 101600, 152400, {}},
        {"ship-100x150", Cat::Shipping, Con::Shipping, mm, 100000, 150000, {}},
        {"ship-4x4", Cat::Shipping, Con::Shipping, in, 101600, 101600, {}},
        {"sscc-4x6", Cat::Logistics, Con::Sscc, in, 101600, 152400, {}},
        {"sscc-100x150", Cat::Logistics, Con::Sscc, mm, 100000, 150000, {}},
        {"prod-2x1", Cat::Product, Con::Product, in, 50800, 25400, {}},
        {"prod-50x25", Cat::Product, Con::Product, mm, 50000, 25000, {}},
        {"prod-40x30", Cat::Product, Con::Product, mm, 40000, 30000, {}},
        {"prod-3x2", Cat::Product, Con::Product, in, 76200, 50800, {}},
        {"shelf-70x38", Cat::ShelfPrice, Con::ShelfPrice, mm, 70000, 38000, {}},
        {"shelf-2.25x1.25", Cat::ShelfPrice, Con::ShelfPrice, in, 57150, 31750, {}},
        {"shelf-4x2", Cat::ShelfPrice, Con::ShelfPrice, in, 101600, 50800, {}},
        {"pharma-50x30", Cat::Pharmacy, Con::Pharmacy, mm, 50000, 30000, {}},
        {"pharma-57x32", Cat::Pharmacy, Con::Pharmacy, mm, 57000, 32000, {}},
        {"pharma-2x1.25", Cat::Pharmacy, Con::Pharmacy, in, 50800, 31750, {}},
        {"jewel-2.2x0.5", Cat::Jewelry, Con::Jewelry, in, 55880, 12700, {}},
        {"addr-4x1", Cat::Address, Con::Address, in, 101600, 25400, {}},
        {"addr-89x36", Cat::Address, Con::Address, mm, 89000, 36000, {}},
        {"letter-30", Cat::LetterSheet, Con::Address, in, 66675, 25400, letter(3, 10, 4762, 12700, 3175)},
        {"letter-20", Cat::LetterSheet, Con::Address, in, 101600, 25400, letter(2, 10, 3969, 12700, 4762)},
        {"letter-14", Cat::LetterSheet, Con::Address, in, 101600, 33867, letter(2, 7, 3969, 21167, 4762)},
        {"letter-10", Cat::LetterSheet, Con::Address, in, 101600, 50800, letter(2, 5, 3969, 12700, 4762)},
        {"letter-6", Cat::LetterSheet, Con::Shipping, in, 101600, 84667, letter(2, 3, 3969, 12700, 4762)},
        {"letter-80", Cat::LetterSheet, Con::Product, in, 44450, 12700, letter(4, 20, 7144, 12700, 7938)},
        {"letter-60", Cat::LetterSheet, Con::Product, in, 44450, 16933, letter(4, 15, 7144, 12700, 7938)},
        {"letter-2", Cat::LetterSheet, Con::Shipping, in, 215900, 139700, letter(1, 2, 0, 0, 0)},
        {"letter-1", Cat::LetterSheet, Con::Shipping, in, 215900, 279400, letter(1, 1, 0, 0, 0)},
        {"a4-21", Cat::A4Sheet, Con::Address, mm, 63500, 38100, a4(3, 7, 7250, 15150, 2500)},
        {"a4-14", Cat::A4Sheet, Con::Address, mm, 99100, 38100, a4(2, 7, 4650, 15150, 2500)},
    };
    // Entries are compared by position, so a new one has to be put at the same place in both
    // lists. The size check must stop the test, since the loop runs over the catalogue and indexes
    // the table with it.
    const auto& all = StandardLabels::All();
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& c = cases[i];
        const StandardLabel expected{c.id, c.category, c.content, c.width, c.height, c.unit, c.sheet};
        EXPECT_EQ(all[i], expected) << c.id;
        EXPECT_EQ(all[i].IsSheet(), c.sheet.has_value()) << c.id;
    }
    EXPECT_EQ(Entry("letter-30").Sheet->PerSheet(), 30);
}

TEST(StandardLabels, ShippingLabel)
{
    const LabelDocument doc = StandardLabels::Create(Entry("ship-4x6"));
    EXPECT_EQ(doc.Setup.Width, 101600);
    EXPECT_EQ(doc.Setup.Height, 152400);
    EXPECT_EQ(doc.Setup.DisplayUnit, LengthUnit::Inch);
    EXPECT_EQ(doc.Setup.Media, MediaKind::Roll);
    EXPECT_TRUE(doc.Created.has_value());
    // This has to be an ASSERT: after a failed EXPECT the next line would still index the vector.
    ASSERT_EQ(doc.Variables.size(), 1u);
    const auto* date = VariableAs<CurrentDateVariable>(doc.Variables[0].get());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->Name, "Fecha");
    ASSERT_EQ(doc.Objects.size(), 16u);
    EXPECT_EQ(doc.Objects.front()->Name, "Borde");
    EXPECT_EQ(doc.Objects.back()->Name, "Nota");

    const auto* border = Named<RectangleObject>(doc, "Borde");
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->X, 2032);  // min(152400 * 0.015, 101600 * 0.02)
    EXPECT_EQ(border->Width, 101600 - 2 * 2032);
    EXPECT_EQ(border->OutlineThickness, 508);

    // 0.88 of the width over 132 modules gives 677 µm, brought down to 625; centred.
    const auto* code = Named<BarcodeObject>(doc, "CodigoPedido");
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->Symbology, Symbology::Code128);
    EXPECT_EQ(code->Source, ValueSource::Fixed("PED-000875"));
    // 677 holds five steps of 125. A sixth would make 750, and 132 * 750 = 99000 is more than the
    // 89408 that 0.88 of the width allows.
    EXPECT_EQ(code->XDimension, 625);
    EXPECT_EQ(code->Width, 82500);
    // Half of what the code leaves free: (101600 - 82500) / 2.
    EXPECT_EQ(code->X, 9550);
    // This is 0.43 of the height of 152400, and the bars below take 0.17 of it.
    EXPECT_EQ(code->Y, 65532);
    EXPECT_EQ(code->BarHeight, 25908);
    EXPECT_EQ(code->Height, 25908 + 6250);

    // The sender line is limited by its width, the note by its height.
    EXPECT_DOUBLE_EQ(Named<TextObject>(doc, "Remitente")->Font.SizePoints, 10.8);
    EXPECT_TRUE(Named<TextObject>(doc, "Remitente")->Bold);
    EXPECT_DOUBLE_EQ(Named<TextObject>(doc, "Nota")->Font.SizePoints, 11.2);
    // The text finds its variable by name, so this name and the one of the date variable checked
    // above have to change together.
    EXPECT_EQ(Named<TextObject>(doc, "FechaEnvio")->Source, ValueSource::Variable("Fecha"));
    EXPECT_EQ(Named<LineObject>(doc, "Linea1")->Thickness, 610);
}

TEST(StandardLabels, OtherDesigns)
{
    const LabelDocument jewel = StandardLabels::Create(Entry("jewel-2.2x0.5"));
    const auto* qr = Named<BarcodeObject>(jewel, "QR");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->XDimension, 375);  // 0.8 of 12700 over 25 modules: 406, down to 375
    EXPECT_EQ(qr->Width, 25 * 375);
    EXPECT_EQ(qr->Height, 25 * 375);
    EXPECT_DOUBLE_EQ(Named<TextObject>(jewel, "Precio")->Font.SizePoints, 11.4) << "ends at 0.47 of the width";

    const LabelDocument pharma = StandardLabels::Create(Entry("pharma-50x30"));
    const auto* matrix = Named<BarcodeObject>(pharma, "DataMatrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->Symbology, Symbology::Gs1DataMatrix);
    // The space for the symbol is 0.44 of the height, 13200, and ends at 0.96 of the width, 48000;
    // 48000 - 13200 = 34800.
    EXPECT_EQ(matrix->X, 34800);  // 0.96 - 0.44 * 30000 / 50000 of the width
    EXPECT_EQ(matrix->XDimension, 500);

    const LabelDocument shelf = StandardLabels::Create(Entry("shelf-4x2"));
    // 52832 is 0.52 of the width of 101600.
    EXPECT_EQ(Named<BarcodeObject>(shelf, "CodigoBarras")->X, 52832) << "placed, not centred";
    EXPECT_TRUE(shelf.Variables.empty());
}

TEST(StandardLabels, RequestedSizeIsScaledAndHasAFloor)
{
    const LabelDocument tiny = StandardLabels::Create(Entry("prod-2x1"), 100, 100);
    EXPECT_EQ(tiny.Setup.Width, 1000);
    EXPECT_EQ(tiny.Setup.Height, 1000);

    // Leaving the height out keeps the entry's own 25400. The width is twice the entry's 101600,
    // so X positions have to double too.
    const LabelDocument wide = StandardLabels::Create(Entry("addr-4x1"), 203200, std::nullopt);
    EXPECT_EQ(wide.Setup.Width, 203200);
    EXPECT_EQ(wide.Setup.Height, 25400);
    // The second document is a temporary that lives to the end of the full expression, long enough
    // for X to be read through the pointer.
    EXPECT_EQ(Named<TextObject>(wide, "Nombre")->X,
              2 * Named<TextObject>(StandardLabels::Create(Entry("addr-4x1")), "Nombre")->X);
}

TEST(StandardLabels, SheetLayout)
{
    const LabelDocument a4 = StandardLabels::Create(Entry("a4-21"));
    EXPECT_EQ(a4.Setup.Media, MediaKind::Sheet);
    EXPECT_EQ(a4.Setup.PaperWidth, 210000);
    EXPECT_EQ(a4.Setup.PaperHeight, 297000);
    EXPECT_EQ(a4.Setup.Grid.Columns, 3);
    EXPECT_EQ(a4.Setup.Grid.Rows, 7);
    EXPECT_EQ(a4.Setup.Grid.HorizontalGap, 2500);
    EXPECT_EQ(a4.Setup.Grid.VerticalGap, 0);
    // Right and bottom are what the labels leave over: 210000 - (7250 + 3 * 63500 + 2 * 2500) =
    // 7250 and 297000 - (15150 + 7 * 38100) = 15150.
    EXPECT_EQ(a4.Setup.Margins, Margins(7250, 15150, 7250, 15150));

    // A roll put on a sheet of the caller's, with nonsense values taken as their floors.
    const StandardSheet odd{100000, 100000, 0, -2, -500, 1000, -10, -10};
    const LabelDocument onSheet = StandardLabels::Create(Entry("prod-50x25"), std::nullopt, std::nullopt, odd);
    EXPECT_EQ(onSheet.Setup.Media, MediaKind::Sheet);
    // Zero columns, negative rows and negative gaps must all come out as the default grid.
    EXPECT_EQ(onSheet.Setup.Grid, LabelGrid{});
    // The left margin is floored at 0, but the right one is still reckoned from the -500 as given:
    // 100000 - 49500 = 50500.
    EXPECT_EQ(onSheet.Setup.Margins, Margins(0, 1000, 100000 - (-500 + 50000), 100000 - (1000 + 25000)));

    LabelSetup untouched;
    StandardLabels::ApplySheet(untouched, std::nullopt);
    EXPECT_EQ(untouched, LabelSetup{});

    // Labels wider than the sheet leave no right margin rather than a negative one.
    LabelSetup tooWide;
    tooWide.Width = 300000;
    // 215900 - 300000 would be -84100.
    StandardLabels::ApplySheet(tooWide, *Entry("letter-1").Sheet);
    EXPECT_EQ(tooWide.Margins.Right, 0);
}

TEST(StandardLabels, Fits)
{
    const StandardSheet sheet = *Entry("letter-30").Sheet;
    const StandardSheet single = *Entry("letter-1").Sheet;
    struct Case {
        const char* name;
        const StandardSheet& sheet;
        int32_t width, height;
        bool fits;
    };
    // Three labels of 70000 with two gaps of 3175 need 216350, more than the 215900 of the paper.
    // Ten of 26800 need 268000, which alone would fit in 279400; it is the top margin of 12700
    // that takes them past it. The limit itself is allowed, as the single label filling the paper
    // shows.
    const Case cases[] = {
        {"own size", sheet, 66675, 25400, true},
        {"too wide for three across", sheet, 70000, 25400, false},
        {"too tall for ten down", sheet, 66675, 26800, false},
        {"one column ignores the gap", single, 215900, 279400, true},
        {"one column, too wide", single, 215901, 279400, false},
    };
    for (const auto& c : cases) EXPECT_EQ(StandardLabels::Fits(c.sheet, c.width, c.height), c.fits) << c.name;
}

TEST(StandardLabels, Modules)
{
    struct Case {
        Symbology symbology;
        const char* value;
        int32_t expected;
    };
    // In the last case the brackets drop out and 34 digits make 17 pairs, with the letters L and A
    // counted singly; a fixed 4 symbols and 33 modules are added to that. EAN-13 and UPC-A have a
    // set number of digits, hence one constant for both.
    const Case cases[] = {
        {Symbology::Code128, "PED-000875", 132},
        {Symbology::Ean13, "7701234567897", 113},
        {Symbology::UpcA, "", 113},
        // GS1: digits count in pairs, letters one each, brackets not at all.
        {Symbology::Gs1_128, "(00)377012340000000012", (4 + 10) * 11 + 33},
        {Symbology::Gs1_128, "(02)07701234567897(17)271130(37)24(10)L2611A", (4 + 17 + 2) * 11 + 33},
    };
    for (const auto& c : cases) EXPECT_EQ(StandardLabels::Modules(c.symbology, c.value), c.expected) << c.value;
}

TEST(StandardLabels, EveryLabelRoundTripsAndPassesTheCheck)
{
    for (const auto& entry : StandardLabels::All()) {
        LabelDocument doc = StandardLabels::Create(entry);
        // Comparing the bytes of a second serialization covers whatever the format writes, without
        // needing an equality for documents. It can't notice a field that is left out on writing.
        const QByteArray bytes = TlabSerializer::Serialize(doc);
        LabelDocument read = TlabSerializer::Deserialize(bytes);
        EXPECT_EQ(TlabSerializer::Serialize(read), bytes) << entry.Id.toStdString();

        // Texts have no box of their own and every module is at least a dot wide at 300 dpi.
        for (int32_t dpi : {203, 300})
            EXPECT_EQ(LabelValidator::Validate(doc, dpi), std::vector<PrintWarning>{})
                << entry.Id.toStdString() << " at " << dpi;
    }
}
