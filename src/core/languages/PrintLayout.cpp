#include "core/languages/PrintLayout.h"

#include "core/model/LabelLayout.h"

#include <algorithm>

namespace TarelBarcode::Core {

namespace {

int32_t Saturate(int64_t v)
{
    return SaturateToInt32(static_cast<double>(v));
}

struct CellOffset {
    int32_t Dx = 0;
    int32_t Dy = 0;
};

CellOffset OffsetOf(const LabelSetup& setup, int32_t column, int32_t row)
{
    const Margins m = PrintLayout::PageMargins(setup);
    const int64_t dx =
        int64_t{m.Left} + int64_t{column} * (int64_t{PrintLayout::PrintedWidth(setup)} + setup.Grid.HorizontalGap);
    const int64_t dy =
        int64_t{m.Top} + int64_t{row} * (int64_t{PrintLayout::PrintedLength(setup)} + setup.Grid.VerticalGap);
    return {Saturate(dx), Saturate(dy)};
}

// The turned copies of one label, before they are moved into a cell.
ObjectList BaseCopies(const std::vector<const LabelObject*>& printable, const LabelSetup& setup)
{
    ObjectList copies = PrintLayout::Copy(printable);
    if (setup.Orientation == LabelOrientation::Landscape)
        for (auto& o : copies) PrintLayout::Rotate(*o, setup.Height);
    return copies;
}

std::vector<const LabelObject*> Pointers(const ObjectList& list)
{
    std::vector<const LabelObject*> out;
    out.reserve(list.size());
    for (const auto& o : list) out.push_back(o.get());
    return out;
}

}  // namespace

PrintLayout::Page PrintLayout::Page::Of(ObjectList objects, int32_t pageWidth, int32_t pageLength)
{
    Page page;
    auto owned = std::make_shared<ObjectList>(std::move(objects));
    page.Objects = Pointers(*owned);
    page.Owned = std::move(owned);
    page.PageWidth = pageWidth;
    page.PageLength = pageLength;
    return page;
}

int32_t PrintLayout::PrintedWidth(const LabelSetup& setup)
{
    return setup.Orientation == LabelOrientation::Landscape ? setup.Height : setup.Width;
}

int32_t PrintLayout::PrintedLength(const LabelSetup& setup)
{
    return setup.Orientation == LabelOrientation::Landscape ? setup.Width : setup.Height;
}

Margins PrintLayout::PageMargins(const LabelSetup& setup)
{
    if (setup.Grid.Columns > 1 || setup.Grid.Rows > 1) return setup.Margins;
    return {};
}

int32_t PrintLayout::PageWidth(const LabelSetup& setup)
{
    const Margins m = PageMargins(setup);
    const int64_t columns = setup.Grid.Columns;
    const int64_t printed = PrintedWidth(setup);
    const int64_t cells = columns < 2 ? printed : int64_t{setup.Grid.HorizontalGap} * (columns - 1) + columns * printed;
    return Saturate(int64_t{m.Left} + cells + m.Right);
}

int32_t PrintLayout::PageLength(const LabelSetup& setup)
{
    const Margins m = PageMargins(setup);
    const int64_t rows = setup.Grid.Rows;
    const int64_t printed = PrintedLength(setup);
    const int64_t cells = rows < 2 ? printed : int64_t{setup.Grid.VerticalGap} * (rows - 1) + rows * printed;
    return Saturate(int64_t{m.Top} + cells + m.Bottom);
}

int32_t PrintLayout::CellsPerPage(const LabelSetup& setup)
{
    return Saturate(int64_t{std::max(setup.Grid.Columns, 1)} * std::max(setup.Grid.Rows, 1));
}

int32_t PrintLayout::CellSequence(const LabelSetup& setup, int32_t column, int32_t row)
{
    const LabelGrid& g = setup.Grid;
    int64_t c = column;
    int64_t r = row;
    if (g.StartCorner == StartCorner::TopRight || g.StartCorner == StartCorner::BottomRight)
        c = g.Columns < 2 ? -c : int64_t{g.Columns} - c - 1;
    if (g.StartCorner == StartCorner::BottomLeft || g.StartCorner == StartCorner::BottomRight)
        r = g.Rows < 2 ? -r : int64_t{g.Rows} - r - 1;
    if (g.Direction == FillDirection::Vertical) return Saturate(r + int64_t{std::max(g.Rows, 1)} * c);
    return Saturate(c + int64_t{std::max(g.Columns, 1)} * r);
}

ObjectList PrintLayout::Copy(const std::vector<const LabelObject*>& objects)
{
    // Deep clones: a trip through the label file gives the same objects, and cost most of a
    // many-cell page's compile.
    ObjectList copies;
    copies.reserve(objects.size());
    for (const auto* o : objects)
        if (o) copies.emplace_back(CloneOf(*o));
    return copies;
}

LabelObject& PrintLayout::Rotate(LabelObject& object, int32_t labelHeight)
{
    if (object.Kind() == ObjectKind::Line) {
        const int32_t x = object.X;
        object.X = Saturate(int64_t{labelHeight} - object.Y);
        object.Y = x;
        object.Rotation = (object.Rotation + 90) % 360;
        return object;
    }
    const Box b = LabelLayout::Bounds(object);
    const auto* barcode = ObjectAs<BarcodeObject>(&object);
    if (!barcode || barcode->Symbology != Symbology::QrCode) object.Rotation = (object.Rotation + 90) % 360;
    object.Anchor = AnchorPoint::TopLeft;
    object.X = 0;
    object.Y = 0;
    const FieldOrientation o = LabelLayout::ToOrientation(object.Rotation).value_or(FieldOrientation::Normal);
    const LabelPoint t = LabelLayout::TopLeft(object, o);
    object.X = Saturate(int64_t{labelHeight} - b.Y - b.Height - t.X);
    object.Y = Saturate(int64_t{b.X} - t.Y);
    return object;
}

ObjectList PrintLayout::PlaceCell(const ObjectList& objects, const LabelSetup& setup, int32_t column, int32_t row)
{
    return PlaceCell(LabelLayout::PrintableObjects(objects), setup, column, row);
}

ObjectList PrintLayout::PlaceCell(const std::vector<const LabelObject*>& objects, const LabelSetup& setup,
                                  int32_t column, int32_t row)
{
    ObjectList copies = BaseCopies(LabelLayout::PrintableObjects(objects), setup);
    const CellOffset d = OffsetOf(setup, column, row);
    for (auto& o : copies) LabelLayout::MoveBy(*o, d.Dx, d.Dy);
    return copies;
}

PrintLayout::Page PrintLayout::Prepare(const LabelDocument& document)
{
    const LabelSetup& setup = document.Setup;
    const auto printable = LabelLayout::PrintableObjects(document.Objects);
    if (setup.Orientation == LabelOrientation::Portrait && setup.Grid.Columns <= 1 && setup.Grid.Rows <= 1) {
        Page page;
        page.Objects = printable;
        page.PageWidth = setup.Width;
        page.PageLength = setup.Height;
        return page;
    }
    const ObjectList base = BaseCopies(printable, setup);
    const auto basePointers = Pointers(base);
    ObjectList all;
    const int32_t rows = std::max(setup.Grid.Rows, 1);
    const int32_t columns = std::max(setup.Grid.Columns, 1);
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            ObjectList cell = Copy(basePointers);
            const CellOffset d = OffsetOf(setup, column, row);
            for (auto& o : cell) {
                LabelLayout::MoveBy(*o, d.Dx, d.Dy);
                all.push_back(std::move(o));
            }
        }
    }
    return Page::Of(std::move(all), PageWidth(setup), PageLength(setup));
}

}  // namespace TarelBarcode::Core
