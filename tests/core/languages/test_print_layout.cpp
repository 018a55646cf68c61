/*
 * Checks how a label design becomes a printable page: which objects it holds, where they land and
 * how large it is. Each case builds a document or setup, passes it to PrintLayout and compares
 * positions in thousandths of a millimetre. Pointer comparisons matter as much as coordinates: a
 * plain portrait label is passed through as the document's own objects, while a turned or
 * multi-column one yields copies that keep their Ids.
 */
#include "ZplTestSupport.h"

#include "core/languages/PrintLayout.h"

#include <gtest/gtest.h>

using namespace TarelBarcode::Core;
using namespace TarelBarcode::Core::Testing;

TEST(PrintLayout, PortraitPageIsTheDocumentsOwnObjects)
{
    LabelDocument d;
    auto& t = Add<TextObject>(d, 1000, 2000, 3000, 4000);
    Add<TextObject>(d).Visible = false;
    const auto page = PrintLayout::Prepare(d);
    // Compares addresses, so the page points into the document, which must outlive it here. The
    // hidden second text is left out.
    EXPECT_EQ(page.Objects, (std::vector<const LabelObject*>{&t}));
    EXPECT_EQ(page.PageWidth, 100000);
    EXPECT_EQ(page.PageLength, 50000);
}

TEST(PrintLayout, LandscapeTurnsCopies)
{
    LabelDocument d;
    d.Setup.Orientation = LabelOrientation::Landscape;
    auto& t = Add<TextObject>(d, 10000, 5000, 20000, 8000);
    auto& qr = Add<BarcodeObject>(d, 30000, 20000, 10000, 10000);
    // Same box as the GS1 code below, so the symbology alone accounts for their different results.
    qr.Symbology = Symbology::QrCode;
    auto& gs1 = Add<BarcodeObject>(d, 30000, 20000, 10000, 10000);
    gs1.Symbology = Symbology::Gs1QrCode;
    Add<LineObject>(d, 1000, 2000, 5000, 0);

    const auto page = PrintLayout::Prepare(d);
    EXPECT_EQ(page.PageWidth, 50000);
    EXPECT_EQ(page.PageLength, 100000);
    // Stops the test here on a wrong count, since the cases below index into Objects.
    ASSERT_EQ(page.Objects.size(), 4u);
    EXPECT_NE(page.Objects[0], &t);
    EXPECT_EQ(page.Objects[0]->Id, t.Id);

    struct Case {
        const char* name;
        size_t index;
        int32_t x, y, rotation;
    };
    // A design point (x, y) lands at (50000 - y, x).
    const Case cases[] = {
        {"text box turns about the label", 0, 45000, 10000, 90},
        {"QR keeps its angle and moves its box", 1, 20000, 30000, 0},
        {"GS1 QR turns like the rest", 2, 30000, 30000, 90},
        {"a line turns its start", 3, 48000, 1000, 90},
    };
    // The QR box's corner (30000, 20000) turns to (30000, 30000) and the box then extends 10000 to
    // the left. Unrotated, it must be anchored at its new left edge, X = 20000.
    for (const auto& c : cases) {
        const LabelObject& o = *page.Objects[c.index];
        EXPECT_EQ(o.X, c.x) << c.name;
        EXPECT_EQ(o.Y, c.y) << c.name;
        EXPECT_EQ(o.Rotation, c.rotation) << c.name;
    }
    // X and Y hold the turned corner, not the left edge: the 8000 height now runs leftwards, so
    // 45000 - 8000 = 37000.
    EXPECT_EQ(LabelLayout::TopLeft(*page.Objects[0], FieldOrientation::Rotated90), (LabelPoint{37000, 10000}));
}

TEST(PrintLayout, PageSizesAndCellOrder)
{
    LabelSetup s;
    s.Width = 30000;
    s.Margins = Margins(1000, 500, 1000, 700);
    s.Grid.HorizontalGap = 2000;
    s.Grid.VerticalGap = 3000;
    EXPECT_EQ(PrintLayout::PageWidth(s), 30000) << "one column ignores the margins";
    s.Grid.Columns = 3;
    // Side margins, three labels and the two gaps between them: 1000 + 3 * 30000 + 2 * 2000 +
    // 1000.
    EXPECT_EQ(PrintLayout::PageWidth(s), 96000);
    // Unlike the width of one column, the length of a single row does include its margins.
    EXPECT_EQ(PrintLayout::PageLength(s), 500 + 50000 + 700);
    s.Grid.Rows = 2;
    EXPECT_EQ(PrintLayout::PageLength(s), 500 + 3000 + 2 * 50000 + 700);
    EXPECT_EQ(PrintLayout::CellsPerPage(s), 6);

    struct Case {
        StartCorner corner;
        FillDirection direction;
        int32_t column, row, expected;
    };
    // Uses the 3 by 2 grid set above; numbering starts at 0 in the start corner. From BottomRight
    // going vertically, cell (0, 0) is two columns of two cells along plus one row up: 2 * 2 + 1 =
    // 5.
    const Case cases[] = {
        {StartCorner::TopLeft, FillDirection::Horizontal, 1, 1, 4},
        {StartCorner::TopRight, FillDirection::Horizontal, 2, 0, 0},
        {StartCorner::TopRight, FillDirection::Horizontal, 0, 1, 5},
        {StartCorner::BottomLeft, FillDirection::Vertical, 0, 1, 0},
        {StartCorner::BottomRight, FillDirection::Vertical, 0, 0, 5},
    };
    for (const auto& c : cases) {
        s.Grid.StartCorner = c.corner;
        s.Grid.Direction = c.direction;
        EXPECT_EQ(PrintLayout::CellSequence(s, c.column, c.row), c.expected)
            << EnumName(c.corner).toStdString() << " " << c.column << "," << c.row;
    }

    // Columns times width is 4 * 10^12, far beyond a 32-bit integer.
    s.Grid.Columns = 2000000;
    s.Width = 2000000;
    EXPECT_EQ(PrintLayout::PageWidth(s), 2147483647) << "a page too wide saturates instead of wrapping";
}

TEST(PrintLayout, CellsOfAMultiColumnPage)
{
    LabelDocument d;
    d.Setup.Width = 30000;
    d.Setup.Height = 20000;
    d.Setup.Grid.Columns = 2;
    d.Setup.Grid.HorizontalGap = 2000;
    d.Setup.Margins = Margins(1000, 500, 0, 0);
    Add<RectangleObject>(d, 1000, 1000, 5000, 5000);
    const auto page = PrintLayout::Prepare(d);
    ASSERT_EQ(page.Objects.size(), 2u);
    EXPECT_EQ(page.Objects[0]->X, 2000);
    EXPECT_EQ(page.Objects[0]->Y, 1500);
    // One column further is the label width plus the gap, 30000 + 2000.
    EXPECT_EQ(page.Objects[1]->X, 2000 + 32000);
    EXPECT_EQ(page.PageWidth, 1000 + 2000 + 60000);

    // Column 1, row 0 placed alone must match the same cell of the full page, left margin
    // included.
    const auto cell = PrintLayout::PlaceCell(d.Objects, d.Setup, 1, 0);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0]->X, 34000);
    // The compiler writes the whole row as one format.
    EXPECT_TRUE(Compile(d).Text.contains(QStringLiteral("^PW504\n^LL164\n")));
}

TEST(PrintLayout, EveryCellHoldsCopiesOfAGroupsChildrenThatShareNothing)
{
    LabelDocument d;
    d.Setup.Width = 30000;
    d.Setup.Grid.Columns = 2;
    auto& group = Add<GroupObject>(d, 1000, 1000, 5000, 5000);
    auto child = std::make_unique<RectangleObject>();
    child->X = 2000;
    group.Children.emplace_back(std::move(child));
    // Taken from the group because child is null after the move.
    const LabelObject* original = group.Children[0].get();

    const auto page = PrintLayout::Prepare(d);
    // One rectangle per column: the group itself is replaced by its children.
    ASSERT_EQ(page.Objects.size(), 2u);
    for (const auto* o : page.Objects) {
        EXPECT_NE(o, original);
        EXPECT_EQ(o->Id, original->Id);
        EXPECT_EQ(o->Kind(), ObjectKind::Rectangle);
    }
    // Child positions are relative to the label, so the group's own X of 1000 isn't added.
    EXPECT_EQ(page.Objects[0]->X, 2000);
    EXPECT_EQ(page.Objects[1]->X, 32000);
    EXPECT_EQ(original->X, 2000);  // the design is untouched
}
