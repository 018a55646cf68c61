#include "ui/controls/SurfaceGeometry.h"

#include "core/editing/ObjectSizes.h"
#include "core/model/LabelLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace TarelBarcode::UI::Controls {

using namespace Core;

double RoundEven(double value)
{
    return std::nearbyint(value);
}

int32_t ToLength(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t RoundLength(double value)
{
    return ToLength(RoundEven(value));
}

double ClampZoom(double zoom)
{
    if (std::isnan(zoom)) return MinZoom;
    return std::clamp(zoom, MinZoom, MaxZoom);
}

int32_t NormalizeViewRotation(int32_t rotation)
{
    return ((rotation % 4) + 4) % 4;
}

SurfaceView SurfaceView::Of(const LabelDocument* document, double zoom, QPointF pan, int32_t rotation)
{
    SurfaceView view;
    view.Zoom = zoom;
    view.PanOffset = pan;
    view.ViewRotation = NormalizeViewRotation(rotation);
    if (document) {
        view.LabelWidth = document->Setup.Width;
        view.LabelHeight = document->Setup.Height;
    }
    return view;
}

double SurfaceView::Scale() const
{
    return PrintScale ? *PrintScale : Zoom * PixelsPerMillimetre / 1000.0;
}

QSizeF SurfaceView::ViewSize() const
{
    return ViewRotation % 2 == 0 ? QSizeF(LabelWidth, LabelHeight) : QSizeF(LabelHeight, LabelWidth);
}

QTransform SurfaceView::RotationMatrix() const
{
    const double w = LabelWidth;
    const double h = LabelHeight;
    // QTransform(m11, m12, m21, m22, dx, dy): x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
    switch (ViewRotation) {
    case 1:
        return QTransform(0, 1, -1, 0, h, 0);
    case 2:
        return QTransform(-1, 0, 0, -1, w, h);
    case 3:
        return QTransform(0, -1, 1, 0, 0, w);
    default:
        return QTransform();
    }
}

QTransform SurfaceView::ViewMatrix() const
{
    const double s = Scale();
    return QTransform(s, 0, 0, s, RulerBand + PanOffset.x(), RulerBand + PanOffset.y());
}

QTransform SurfaceView::WorldMatrix() const
{
    return RotationMatrix() * ViewMatrix();
}

QPointF SurfaceView::ToScreen(double x, double y) const
{
    return WorldMatrix().map(QPointF(x, y));
}

QPointF SurfaceView::ToModel(QPointF screen) const
{
    bool invertible = false;
    const QTransform inverse = WorldMatrix().inverted(&invertible);
    return invertible ? inverse.map(screen) : QPointF(0, 0);
}

QPointF SurfaceView::ViewToScreen(double u, double v) const
{
    const double s = Scale();
    return {RulerBand + PanOffset.x() + s * u, RulerBand + PanOffset.y() + s * v};
}

QPointF SurfaceView::ScreenToView(QPointF screen) const
{
    const double s = Scale();
    return {(screen.x() - RulerBand - PanOffset.x()) / s, (screen.y() - RulerBand - PanOffset.y()) / s};
}

QPointF SurfaceView::ScreenToModelDelta(QPointF delta) const
{
    return ToModel(delta) - ToModel(QPointF(0, 0));
}

QRectF SurfaceView::ScreenBox(const QRectF& model) const
{
    return WorldMatrix().mapRect(model);
}

Fit FitRect(QSizeF control, const QRectF& viewRect, double margin)
{
    const double aw = std::max(10.0, control.width() - RulerBand - margin);
    const double ah = std::max(10.0, control.height() - RulerBand - margin);
    const double zx = aw / (std::max(500.0, viewRect.width()) / 1000.0 * PixelsPerMillimetre);
    const double zy = ah / (std::max(500.0, viewRect.height()) / 1000.0 * PixelsPerMillimetre);
    Fit fit;
    fit.Zoom = ClampZoom(std::floor(std::min(zx, zy) * 20.0) / 20.0);
    const double s = fit.Zoom * PixelsPerMillimetre / 1000.0;
    fit.PanOffset = QPointF((control.width() - RulerBand - s * viewRect.width()) / 2.0 - s * viewRect.x(),
                            (control.height() - RulerBand - s * viewRect.height()) / 2.0 - s * viewRect.y());
    return fit;
}

AnchorFractions SurfaceGeometry::AnchorFactors(AnchorPoint anchor)
{
    return LabelLayout::AnchorFactors(anchor);
}

QPointF SurfaceGeometry::UnrotatedTopLeft(const LabelObject& object)
{
    const auto f = AnchorFactors(object.Anchor);
    return {object.X - f.Horizontal * object.Width, object.Y - f.Vertical * object.Height};
}

std::pair<QPointF, QPointF> SurfaceGeometry::LineEnds(const LineObject& line)
{
    const double a = line.Rotation * std::numbers::pi / 180.0;
    const QPointF start(line.X, line.Y);
    return {start, start + QPointF(std::cos(a) * line.Width, std::sin(a) * line.Width)};
}

QRectF SurfaceGeometry::ObjectBounds(const LabelObject& object)
{
    if (const auto* line = ObjectAs<LineObject>(&object)) {
        // The model's box of the line: flat ends, the thickness across the line.
        const Box b = LabelLayout::Bounds(*line);
        return QRectF(b.X, b.Y, b.Width, b.Height);
    }
    const double w = std::max(object.Width, 1);
    const double h = std::max(object.Height, 1);
    if (const auto orientation = LabelLayout::ToOrientation(object.Rotation)) {
        const LabelPoint topLeft = LabelLayout::TopLeft(object, *orientation);
        const bool across = *orientation == FieldOrientation::Rotated90 || *orientation == FieldOrientation::Rotated270;
        return across ? QRectF(topLeft.X, topLeft.Y, h, w) : QRectF(topLeft.X, topLeft.Y, w, h);
    }
    const QPointF topLeft = UnrotatedTopLeft(object);
    QTransform turn;
    turn.translate(object.X, object.Y);
    turn.rotate(object.Rotation);
    turn.translate(-object.X, -object.Y);
    return turn.mapRect(QRectF(topLeft.x(), topLeft.y(), w, h));
}

namespace {

// Contains with the edges counted in (QRectF::contains leaves the right and bottom edge out for empty boxes).
bool Inside(const QRectF& r, QPointF p)
{
    return p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom();
}

void CollectLeaves(const ObjectList& objects, std::vector<LabelObject*>& out)
{
    for (const auto& item : objects) {
        if (!item) continue;
        if (auto* group = ObjectAs<GroupObject>(item.get()))
            CollectLeaves(group->Children, out);
        else
            out.push_back(item.get());
    }
}

// Whether the point lies within the ellipse of the radii around the centre; none of zero size holds any.
bool InEllipse(QPointF p, QPointF centre, double rx, double ry)
{
    if (rx <= 0 || ry <= 0) return false;
    const double dx = (p.x() - centre.x()) / rx;
    const double dy = (p.y() - centre.y()) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// A filled ellipse is hit inside its curve, an unfilled one along a band of its outline.
bool HitsEllipse(const EllipseObject& ellipse, QPointF p, double tolerance)
{
    // In the ellipse's own frame: its box before any free rotation, the point turned back to match.
    QRectF box = SurfaceGeometry::ObjectBounds(ellipse);
    if (!LabelLayout::ToOrientation(ellipse.Rotation)) {
        QTransform turn;
        turn.translate(ellipse.X, ellipse.Y);
        turn.rotate(-ellipse.Rotation);
        turn.translate(-ellipse.X, -ellipse.Y);
        p = turn.map(p);
        box = QRectF(SurfaceGeometry::UnrotatedTopLeft(ellipse),
                     QSizeF(std::max(ellipse.Width, 1), std::max(ellipse.Height, 1)));
    }
    const QPointF centre = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (!InEllipse(p, centre, rx + tolerance, ry + tolerance)) return false;
    if (ellipse.Fill != FillStyle::None) return true;
    // Unfilled: only a band along the outline, as a hollow rectangle is hit along its sides.
    const double inset = std::max(ellipse.OutlineThickness, 1) + tolerance;
    return !InEllipse(p, centre, rx - inset, ry - inset);
}

}  // namespace

bool SurfaceGeometry::Hits(const LabelObject& object, QPointF p, double tolerance)
{
    if (const auto* line = ObjectAs<LineObject>(&object)) {
        const auto [a, b] = LineEnds(*line);
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        const double t = length2 == 0 ? 0.0 : std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
        const QPointF nearest = a + t * ab;
        return std::hypot(p.x() - nearest.x(), p.y() - nearest.y()) <= std::max(line->Thickness, 1) / 2.0 + tolerance;
    }
    if (const auto* ellipse = ObjectAs<EllipseObject>(&object)) return HitsEllipse(*ellipse, p, tolerance);
    const QRectF b = ObjectBounds(object);
    if (!Inside(b.adjusted(-tolerance, -tolerance, tolerance, tolerance), p)) return false;
    if (const auto* shape = AsShape(&object); shape && shape->Fill == FillStyle::None) {
        const double inset = std::max(shape->OutlineThickness, 1) + tolerance;
        const double w = b.width() - 2 * inset;
        const double h = b.height() - 2 * inset;
        // An inner box that shrank to nothing holds no point: the whole box is outline.
        if (w <= 0 || h <= 0) return true;
        return !Inside(QRectF(b.left() + inset, b.top() + inset, w, h), p);
    }
    return true;
}

LabelObject* SurfaceGeometry::HitTest(const LabelDocument* document, QPointF point, double tolerance)
{
    if (!document) return nullptr;
    for (auto it = document->Objects.rbegin(); it != document->Objects.rend(); ++it) {
        LabelObject* candidate = it->get();
        if (!candidate || !candidate->Visible) continue;
        if (auto* group = ObjectAs<GroupObject>(candidate)) {
            for (LabelObject* leaf : Flatten(group->Children))
                if (leaf->Visible && Hits(*leaf, point, tolerance)) return candidate;
            continue;
        }
        if (Hits(*candidate, point, tolerance)) return candidate;
    }
    return nullptr;
}

double SurfaceGeometry::HitTolerance(double scale, bool touch)
{
    return (touch ? 12.0 : 4.0) / scale;
}

std::vector<LabelObject*> SurfaceGeometry::Flatten(const ObjectList& objects)
{
    std::vector<LabelObject*> out;
    CollectLeaves(objects, out);
    return out;
}

bool SurfaceGeometry::IsResizable(const LabelObject& object)
{
    return Core::IsResizable(object);
}

bool SurfaceGeometry::CanRotateWithHandle(const std::vector<LabelObject*>& selection)
{
    if (selection.size() != 1 || !selection.front()) return false;
    const LabelObject& o = *selection.front();
    return !o.Locked && o.Kind() != ObjectKind::Line && o.Kind() != ObjectKind::Group;
}

QRectF SurfaceGeometry::ScreenRect(const LabelObject& object, const SurfaceView& view)
{
    return view.ScreenBox(ObjectBounds(object)).adjusted(-2, -2, 2, 2);
}

std::array<QRectF, 8> SurfaceGeometry::HandleRects(const QRectF& r, bool touch)
{
    const double s = HandleSize(touch);
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const std::array<QPointF, 8> centres{
        QPointF(x, y),         QPointF(x + w / 2, y),     QPointF(x + w, y), QPointF(x + w, y + h / 2),
        QPointF(x + w, y + h), QPointF(x + w / 2, y + h), QPointF(x, y + h), QPointF(x, y + h / 2)};
    std::array<QRectF, 8> rects;
    for (size_t i = 0; i < centres.size(); ++i) rects[i] = QRectF(centres[i] - QPointF(s / 2, s / 2), QSizeF(s, s));
    return rects;
}

QPointF SurfaceGeometry::RotateHandle(const QRectF& r, bool touch)
{
    return {r.x() + r.width() / 2, r.y() - RotateDistance(touch)};
}

HandleHit SurfaceGeometry::FindHandle(const std::vector<LabelObject*>& selection, const SurfaceView& view,
                                      QPointF press, bool touch)
{
    if (selection.size() != 1 || !selection.front()) return {};
    const LabelObject& o = *selection.front();
    const QRectF box = ScreenRect(o, view);
    const double size = HandleSize(touch);

    if (CanRotateWithHandle(selection)) {
        const QPointF c = RotateHandle(box, touch);
        const double reach = std::max(8.0, size);
        if (std::abs(press.x() - c.x()) <= reach && std::abs(press.y() - c.y()) <= reach)
            return {HandleKind::Rotate, 0};
    }
    if (const auto* line = ObjectAs<LineObject>(&o)) {
        if (line->Locked) return {};
        const auto [a, b] = LineEnds(*line);
        const std::array<QPointF, 2> ends{view.WorldMatrix().map(a), view.WorldMatrix().map(b)};
        for (int32_t i = 0; i < 2; ++i)
            if (std::abs(press.x() - ends[i].x()) <= size && std::abs(press.y() - ends[i].y()) <= size)
                return {HandleKind::LineEnd, i};
        return {};
    }
    if (!IsResizable(o)) return {};
    const auto rects = HandleRects(box, touch);
    for (int32_t i = 0; i < 8; ++i)
        if (Inside(rects[i].adjusted(-3, -3, 3, 3), press))
            return {HandleKind::Resize, (((i - 2 * view.ViewRotation) % 8) + 8) % 8};
    return {};
}

RulerScale SurfaceGeometry::RulerScaleFor(double zoom, LengthUnit unit)
{
    const double p = zoom * PixelsPerMillimetre;
    RulerScale s;
    if (unit == LengthUnit::Inch) {
        const double q = 25.4 * p;
        const int32_t n = q >= 160 ? 16 : q >= 80 ? 8 : q >= 40 ? 4 : 2;
        s.Unit = QStringLiteral("in");
        s.MinorStep = 25400.0 / n;
        s.LabelStep = q >= 25 ? 25400 : q >= 12 ? 50800 : 127000;
        s.UnitLength = 25400;
        s.MidEvery = std::max(n / 2, 1);
        return s;
    }
    s.MinorStep = p >= 4 ? 1000 : p >= 2 ? 2000 : 5000;
    s.LabelStep = p >= 2.5 ? 10000 : p >= 1 ? 20000 : 50000;
    if (unit == LengthUnit::Centimeter) {
        s.Unit = QStringLiteral("cm");
        s.UnitLength = 10000;
        s.MidEvery = s.MinorStep == 1000 ? 5 : 1;
    } else {
        s.Unit = QStringLiteral("mm");
        s.UnitLength = 1000;
        s.MidEvery = 5;
    }
    return s;
}

}  // namespace TarelBarcode::UI::Controls
