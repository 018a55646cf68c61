#include "ui/controls/SurfaceEditing.h"

#include "core/barcodes/SymbologyInfo.h"
#include "core/editing/LabelEditing.h"
#include "core/model/Units.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/controls/SurfaceGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TarelBarcode::UI::Controls {

using namespace Core;

namespace {

SnapBox ToSnapBox(const QRectF& r)
{
    return {r.left(), r.top(), r.right(), r.bottom()};
}

double RoundTo(double value, double step)
{
    return RoundEven(value / step) * step;
}

bool Has(const std::vector<const LabelObject*>& list, const LabelObject* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

bool MovesLeft(int32_t handle)
{
    return handle == 0 || handle == 6 || handle == 7;
}
bool MovesRight(int32_t handle)
{
    return handle == 2 || handle == 3 || handle == 4;
}
bool MovesTop(int32_t handle)
{
    return handle == 0 || handle == 1 || handle == 2;
}
bool MovesBottom(int32_t handle)
{
    return handle == 4 || handle == 5 || handle == 6;
}

void PlaceAnchor(LabelObject& object, double left, double top)
{
    const auto f = SurfaceGeometry::AnchorFactors(object.Anchor);
    object.X = RoundLength(f.Horizontal * object.Width + left);
    object.Y = RoundLength(f.Vertical * object.Height + top);
}

}  // namespace

int32_t SnapContext::GridX() const
{
    return Document ? std::max(250, Document->Style.GridSpacing) : 2000;
}

int32_t SnapContext::GridY() const
{
    return Document ? std::max(250, Document->Style.GridSpacingY.value_or(Document->Style.GridSpacing)) : 2000;
}

SnapLines SurfaceEditing::AlignmentLines(const LabelDocument& document, const Objects& dragged)
{
    Objects leaveOut = dragged;
    for (const LabelObject* object : dragged)
        if (const auto* group = ObjectAs<GroupObject>(object))
            for (const LabelObject* leaf : SurfaceGeometry::Flatten(group->Children)) leaveOut.push_back(leaf);

    std::vector<SnapBox> boxes;
    for (const auto& object : document.Objects)
        if (object && object->Visible && !Has(leaveOut, object.get()))
            boxes.push_back(ToSnapBox(SurfaceGeometry::ObjectBounds(*object)));
    const LabelSetup& setup = document.Setup;
    boxes.push_back({0, 0, static_cast<double>(setup.Width), static_cast<double>(setup.Height)});
    boxes.push_back({static_cast<double>(setup.Margins.Left), static_cast<double>(setup.Margins.Top),
                     static_cast<double>(setup.Width) - setup.Margins.Right,
                     static_cast<double>(setup.Height) - setup.Margins.Bottom});
    return Snapping::Lines(boxes);
}

QPointF SurfaceEditing::SnapMove(const SnapContext& context, const QRectF& moveBox, const Objects& moved, QPointF d,
                                 bool free, Guides& guides)
{
    guides = {};
    const SnapMode mode = free ? SnapMode::None : context.Mode;
    const double left = moveBox.left() + d.x();
    const double top = moveBox.top() + d.y();
    if (mode == SnapMode::Objects && context.Document) {
        const SnapLines lines = AlignmentLines(*context.Document, moved);
        const BoxSnap snap =
            Snapping::Align(ToSnapBox(moveBox).Offset(d.x(), d.y()), lines.X, lines.Y, context.Tolerance());
        if (snap.XFound) guides.X = snap.XLine;
        if (snap.YFound) guides.Y = snap.YLine;
        return {snap.XFound ? d.x() + snap.X : RoundTo(left, 250) - moveBox.left(),
                snap.YFound ? d.y() + snap.Y : RoundTo(top, 250) - moveBox.top()};
    }
    if (mode == SnapMode::Grid)
        return {Snapping::ToGrid(left, context.GridX(), context.GridOffsetX()) - moveBox.left(),
                Snapping::ToGrid(top, context.GridY(), context.GridOffsetY()) - moveBox.top()};
    return {RoundTo(d.x(), 10), RoundTo(d.y(), 10)};
}

double SurfaceEditing::SnapValue(const SnapContext& context, double value, bool horizontal, bool free,
                                 const Objects& leaveOut, Guides& guides)
{
    const SnapMode mode = free ? SnapMode::None : context.Mode;
    if (mode == SnapMode::Objects && context.Document) {
        const SnapLines lines = AlignmentLines(*context.Document, leaveOut);
        const EdgeSnap snap = Snapping::Edge(value, horizontal ? lines.X : lines.Y, context.Tolerance());
        if (snap.Found) {
            (horizontal ? guides.X : guides.Y) = snap.Line;
            return snap.Line;
        }
        return RoundTo(value, 250);
    }
    if (mode == SnapMode::Grid)
        return horizontal ? Snapping::ToGrid(value, context.GridX(), context.GridOffsetX())
                          : Snapping::ToGrid(value, context.GridY(), context.GridOffsetY());
    return RoundTo(value, 10);
}

ResizeStart SurfaceEditing::BeginResize(const LabelObject& object, int32_t handle)
{
    ResizeStart start;
    start.Box = SurfaceGeometry::ObjectBounds(object);
    start.Handle = handle;
    if (const auto* barcode = ObjectAs<BarcodeObject>(&object)) {
        start.ModuleSize = barcode->XDimension;
        start.BarHeight = barcode->BarHeight;
        start.RowHeight =
            barcode->RowHeight >= 1 ? barcode->RowHeight : (barcode->Symbology == Symbology::MicroPdf417 ? 2 : 3);
    }
    return start;
}

void SurfaceEditing::Resize(const SnapContext& context, LabelObject& object, const ResizeStart& start, QPointF d,
                            bool free, Guides& guides)
{
    guides = {};
    const Objects self{&object};
    const double l0 = start.Box.left(), t0 = start.Box.top(), r0 = start.Box.right(), b0 = start.Box.bottom();
    double l = l0, t = t0, r = r0, b = b0;
    const int32_t h = start.Handle;
    if (MovesLeft(h)) l = std::min(SnapValue(context, l0 + d.x(), true, free, self, guides), r0 - MinimumLength);
    if (MovesRight(h)) r = std::max(SnapValue(context, r0 + d.x(), true, free, self, guides), l + MinimumLength);
    if (MovesTop(h)) t = std::min(SnapValue(context, t0 + d.y(), false, free, self, guides), b0 - MinimumLength);
    if (MovesBottom(h)) b = std::max(SnapValue(context, b0 + d.y(), false, free, self, guides), t + MinimumLength);

    if (auto* barcode = ObjectAs<BarcodeObject>(&object)) {
        ResizeBarcode(context, *barcode, start, l, t, r, b);
        return;
    }
    const auto* image = ObjectAs<ImageObject>(&object);
    const bool corner = h == 0 || h == 2 || h == 4 || h == 6;
    if (image && image->ResizeMode == ImageResizeMode::Proportional && corner && start.Box.height() > 0) {
        const double height = start.Box.height() * (r - l) / start.Box.width();
        if (h == 0 || h == 2)
            t = b - height;
        else
            b = t + height;
    }
    object.Width = ToLength(std::max(r - l, static_cast<double>(MinimumLength)));
    object.Height = ToLength(std::max(b - t, static_cast<double>(MinimumLength)));
    PlaceAnchor(object, l, t);
}

int32_t SurfaceEditing::Module(int32_t startModule, int32_t dpi, double factor)
{
    const double dot = 25400.0 / dpi;
    const double s = std::max(1.0, RoundEven(startModule / dot));
    const int32_t n = std::clamp(RoundLength(s * factor), 1, 30);
    return UnitConverter::FromDots(n, dpi);
}

void SurfaceEditing::ResizeBarcode(const SnapContext& context, BarcodeObject& barcode, const ResizeStart& start,
                                   double l, double t, double r, double b)
{
    if (!context.Document) return;
    const SymbologyInfo& info = SymbologyInfo::Get(barcode.Symbology);
    const int32_t h = start.Handle;
    const bool changesWidth = h != 1 && h != 5;
    const bool changesHeight = h != 3 && h != 7;
    const double w0 = start.Box.width();
    const double h0 = start.Box.height();
    const int32_t dpi = context.Dpi();
    if (info.Has(SymbologyFeatures::BarHeight)) {
        if (changesWidth) barcode.XDimension = Module(start.ModuleSize, dpi, (r - l) / w0);
        if (changesHeight)
            barcode.BarHeight =
                ToLength(std::max(static_cast<double>(MinimumLength), start.BarHeight + ((b - t) - h0)));
    } else if (info.Has(SymbologyFeatures::Stacked) && (h == 1 || h == 5)) {
        barcode.RowHeight = std::clamp(RoundLength(start.RowHeight * (b - t) / h0), 1, 30);
    } else {
        barcode.XDimension = Module(start.ModuleSize, dpi, changesWidth ? (r - l) / w0 : (b - t) / h0);
    }
    const Measured size = SurfaceDrawing::MeasureBarcode(barcode, *context.Document);
    barcode.Width = size.first;
    barcode.Height = size.second;
    const double left = MovesLeft(h) ? start.Box.right() - barcode.Width : start.Box.left();
    const double top = MovesTop(h) ? start.Box.bottom() - barcode.Height : start.Box.top();
    PlaceAnchor(barcode, left, top);
}

int32_t SurfaceEditing::RotationTowards(const LabelObject& object, QPointF p, bool free, bool step)
{
    double a = std::atan2(p.y() - object.Y, p.x() - object.X) * 180.0 / std::numbers::pi + 90.0;
    a = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
    if (step) {
        a = RoundEven(a / 15.0) * 15.0;
    } else if (!free) {
        const double quarter = RoundEven(a / 90.0) * 90.0;
        if (std::abs(a - quarter) <= 8.0) a = quarter;
    }
    return RoundLength(a) % 360;
}

void SurfaceEditing::MoveLineEnd(const SnapContext& context, LineObject& line, int32_t endIndex, QPointF fixed,
                                 QPointF p, bool free, bool step, Guides& guides)
{
    guides = {};
    const Objects self{&line};
    const double x = SnapValue(context, p.x(), true, free, self, guides);
    const double y = SnapValue(context, p.y(), false, free, self, guides);
    const double dx = x - fixed.x();
    const double dy = y - fixed.y();
    const double length = std::max(std::hypot(dx, dy), static_cast<double>(MinimumLength));
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    if (step) {
        angle = RoundEven(angle / 15.0) * 15.0;
        guides = {};
    }
    int32_t r = RoundLength(angle);
    if (endIndex == 0) r += 180;
    line.Rotation = ((r % 360) + 360) % 360;
    line.Width = RoundLength(length);
    if (endIndex == 1) {
        line.X = RoundLength(fixed.x());
        line.Y = RoundLength(fixed.y());
    } else {
        const double turned = line.Rotation * std::numbers::pi / 180.0;
        line.X = RoundLength(fixed.x() - std::cos(turned) * length);
        line.Y = RoundLength(fixed.y() - std::sin(turned) * length);
    }
}

void SurfaceEditing::Nudge(const std::vector<LabelObject*>& objects, int32_t h, int32_t v, bool resize)
{
    for (LabelObject* object : objects) {
        if (!object || object->Locked) continue;
        if (!resize) {
            LabelLayout::MoveBy(*object, h, v);
            continue;
        }
        if (!SurfaceGeometry::IsResizable(*object)) continue;
        if (object->Kind() == ObjectKind::Line) {
            object->Width = ToLength(std::max<double>(static_cast<double>(object->Width) + h + v, MinimumLength));
        } else {
            object->Width = ToLength(std::max<double>(static_cast<double>(object->Width) + h, MinimumLength));
            object->Height = ToLength(std::max<double>(static_cast<double>(object->Height) + v, MinimumLength));
        }
    }
}

}  // namespace TarelBarcode::UI::Controls
