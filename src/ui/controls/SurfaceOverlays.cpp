#include "ui/controls/SurfaceOverlays.h"
#include "core/values/ValueResolver.h"
#include "ui/controls/SurfaceDrawing.h"
#include "ui/controls/SurfacePalette.h"
#include "ui/localization/Texts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TarelBarcode::UI::Controls {

using namespace Core;

namespace {

const QColor Accent(0x22, 0xC3, 0xE6);
const QColor Gold(0xF2, 0xB3, 0x3D);
const QColor Night(0x0F, 0x1E, 0x3D);
const QColor DataBlue(0x3D, 0x8B, 0xD4);

QPen Pen(const QColor& colour, double width, QList<qreal> dashes = {})
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
    return pen;
}

const ValueSource* SourceOf(const LabelObject& object)
{
    if (const auto* t = ObjectAs<TextObject>(&object)) return &t->Source;
    if (const auto* b = ObjectAs<BarcodeObject>(&object)) return &b->Source;
    if (const auto* i = ObjectAs<ImageObject>(&object)) return &i->Source;
    return nullptr;
}

QString MarkerKey(const Variable* variable)
{
    if (!variable) return QStringLiteral("MarkerDatabase");
    switch (variable->Kind()) {
    case VariableKind::Keyboard:
        return QStringLiteral("MarkerKeyboard");
    case VariableKind::CurrentDate:
        return QStringLiteral("MarkerDate");
    case VariableKind::CurrentTime:
        return QStringLiteral("MarkerTime");
    case VariableKind::Counter:
        return QStringLiteral("MarkerCounter");
    case VariableKind::Rfid:
        return QStringLiteral("MarkerRfid");
    case VariableKind::Formula:
        return QStringLiteral("MarkerFormula");
    case VariableKind::DatabaseField:
        return QStringLiteral("MarkerDatabase");
    }
    return QStringLiteral("MarkerDatabase");
}

// "0.##" in the invariant culture.
QString RulerNumber(double value)
{
    return Localization::TrimmedNumber(value, 2, QLocale::c());
}

}  // namespace

void SurfaceOverlays::DrawSelection(QPainter& painter) const
{
    const SurfaceView view = surface_.View();
    const bool single = surface_.Selection().size() == 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const LabelObject* object : surface_.Selection()) {
        const QRectF r = SurfaceGeometry::ScreenRect(*object, view);
        if (const auto* line = ObjectAs<LineObject>(object)) {
            painter.setPen(Pen(Accent, 1, {2, 2}));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            if (single && !line->Locked) {
                const double radius = SurfaceGeometry::LineKnobRadius(surface_.IsTouch());
                const auto [a, b] = SurfaceGeometry::LineEnds(*line);
                painter.setPen(Pen(Accent, 1.2));
                painter.setBrush(Qt::white);
                for (const QPointF& end : {a, b}) painter.drawEllipse(view.WorldMatrix().map(end), radius, radius);
            }
        } else {
            painter.setPen(Pen(Accent, 1.2));
            painter.setBrush(QColor(0x22, 0xC3, 0xE6, 0x0E));
            painter.drawRect(r);
            if (single && SurfaceGeometry::IsResizable(*object)) {
                painter.setBrush(Qt::white);
                for (const QRectF& handle : SurfaceGeometry::HandleRects(r, surface_.IsTouch()))
                    painter.drawRect(handle);
            }
            painter.setPen(Pen(Night, 1));
            painter.setBrush(Gold);
            painter.drawEllipse(view.ToScreen(object->X, object->Y), 4.5, 4.5);
            if (SurfaceGeometry::CanRotateWithHandle(surface_.Selection())) {
                const QPointF h = SurfaceGeometry::RotateHandle(r, surface_.IsTouch());
                const double knob = SurfaceGeometry::RotateKnobRadius(surface_.IsTouch());
                painter.setPen(Pen(Accent, 1));
                painter.drawLine(QPointF(r.x() + r.width() / 2, r.y()), h);
                painter.setPen(Pen(Accent, 1.5));
                painter.setBrush(Qt::white);
                painter.drawEllipse(h, knob, knob);
                if (surface_.CurrentDragMode() == DragMode::Rotate && surface_.AngleReadout()) {
                    const QString text = QString::number(*surface_.AngleReadout()) + QStringLiteral("°");
                    const double tw = SurfaceDrawing::InterfaceTextWidth(text, 11);
                    const double th = SurfaceDrawing::InterfaceTextHeight(11);
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(*surface_.AngleReadout() % 90 == 0 ? Night : Gold);
                    painter.drawRoundedRect(QRectF(h.x() + 10, h.y() - 10, 10 + tw, th + 4), 3, 3);
                    painter.setPen(Qt::white);
                    SurfaceDrawing::DrawInterfaceText(painter, text, QPointF(h.x() + 15, h.y() - 8), 11);
                }
            }
        }
        if (single) DrawMarkers(painter, *object, r);
    }
    if (!single) DrawSelectionMarkers(painter);

    if (surface_.HoveredObject()
        && std::find(surface_.Selection().begin(), surface_.Selection().end(), surface_.HoveredObject())
            == surface_.Selection().end()
        && surface_.CurrentDragMode() == DragMode::None) {
        const QRectF r = SurfaceGeometry::ScreenRect(*surface_.HoveredObject(), view);
        painter.setPen(Pen(QColor(0x22, 0xC3, 0xE6, 0x96), 1, {3, 2}));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        DrawMarkers(painter, *surface_.HoveredObject(), r);
    }

    if (surface_.Document()
        && (surface_.CurrentDragMode() == DragMode::Move || surface_.CurrentDragMode() == DragMode::Resize
            || surface_.CurrentDragMode() == DragMode::LineEnd)) {
        painter.setPen(Pen(Accent, 1, {5, 3}));
        const double w = surface_.Document()->Setup.Width;
        const double h = surface_.Document()->Setup.Height;
        if (surface_.GuideX())
            painter.drawLine(view.ToScreen(*surface_.GuideX(), -2000), view.ToScreen(*surface_.GuideX(), h + 2000));
        if (surface_.GuideY())
            painter.drawLine(view.ToScreen(-2000, *surface_.GuideY()), view.ToScreen(w + 2000, *surface_.GuideY()));
    }
    painter.restore();
}

std::vector<MarkerChip> SurfaceOverlays::MarkerChips(const LabelObject& object) const
{
    std::vector<MarkerChip> chips;
    const auto& texts = Localization::Texts::Current();
    if (surface_.ShowObjectNames())
        chips.push_back({object.Name.isEmpty() ? EnumName(object.Kind()) + QStringLiteral("Object") : object.Name,
                         Night, Qt::white});
    if (surface_.ShowPrinterElements() && object.Kind() != ObjectKind::Group) {
        const bool graphic = object.Kind() == ObjectKind::Image
            || (surface_.GraphicObjects() && surface_.GraphicObjects()->contains(object.Name));
        if (graphic)
            chips.push_back({texts[QStringLiteral("MarkerGraphic")], Gold, Night});
        else
            chips.push_back({texts[QStringLiteral("MarkerNative")], Accent, Night});
    }
    if (surface_.ShowDataSources() && surface_.Document()) {
        const ValueSource* source = SourceOf(object);
        if (source && source->Kind == ValueSourceKind::Variable && source->VariableName) {
            if (const Variable* variable = ValueResolver::Find(*surface_.Document(), *source->VariableName))
                chips.push_back(
                    {texts[MarkerKey(variable)] + QStringLiteral(": ") + variable->Name, DataBlue, Qt::white});
        }
    }
    return chips;
}

// Above the object's top left corner, one chip after another; a row that would run past the
// surface's right edge (under the pane beside it) starts further left, never left of the ruler.
QRectF SurfaceOverlays::MarkerRow(const std::vector<MarkerChip>& chips, const QRectF& rect) const
{
    double width = 0;
    for (const MarkerChip& chip : chips) width += SurfaceDrawing::InterfaceTextWidth(chip.Text, 10.5) + 10 + 3;
    width = std::max(0.0, width - 3);
    const double room = surface_.width() - 4.0;
    const double x = std::max(std::min(rect.x(), room - width), std::min(rect.x(), RulerBand + 2.0));
    return {x, rect.y() - 18, width, SurfaceDrawing::InterfaceTextHeight(10.5) + 4};
}

// With many objects selected the badges would cover the design: the focused object (under the
// pointer, else the first selected) shows its own, the others only where their row covers no
// other selected object and no row already shown.
void SurfaceOverlays::DrawSelectionMarkers(QPainter& painter) const
{
    if (surface_.Selection().empty()) return;
    const SurfaceView view = surface_.View();
    const LabelObject* focused = surface_.HoveredObject()
            && std::find(surface_.Selection().begin(), surface_.Selection().end(), surface_.HoveredObject())
                != surface_.Selection().end()
        ? surface_.HoveredObject()
        : surface_.Selection().front();
    std::vector<QRectF> boxes;
    boxes.reserve(surface_.Selection().size());
    for (const LabelObject* object : surface_.Selection()) boxes.push_back(SurfaceGeometry::ScreenRect(*object, view));
    const QRectF focusedBox = SurfaceGeometry::ScreenRect(*focused, view);
    std::vector<QRectF> shown{MarkerRow(MarkerChips(*focused), focusedBox)};
    DrawMarkers(painter, *focused, focusedBox);
    for (size_t i = 0; i < surface_.Selection().size(); ++i) {
        if (surface_.Selection()[i] == focused) continue;
        const std::vector<MarkerChip> chips = MarkerChips(*surface_.Selection()[i]);
        if (chips.empty()) continue;
        const QRectF row = MarkerRow(chips, boxes[i]);
        if (!QRectF(surface_.rect()).contains(row)) continue;
        auto covers = [&row](const QRectF& other) { return row.intersects(other); };
        if (std::any_of(shown.begin(), shown.end(), covers)) continue;
        bool free = true;
        for (size_t j = 0; j < boxes.size() && free; ++j) free = j == i || !row.intersects(boxes[j]);
        if (!free) continue;
        shown.push_back(row);
        DrawMarkers(painter, *surface_.Selection()[i], boxes[i]);
    }
}

void SurfaceOverlays::DrawMarkers(QPainter& painter, const LabelObject& object, const QRectF& rect) const
{
    const std::vector<MarkerChip> chips = MarkerChips(object);
    double x = MarkerRow(chips, rect).x();
    const double y = rect.y() - 18;
    const double th = SurfaceDrawing::InterfaceTextHeight(10.5);
    for (const MarkerChip& chip : chips) {
        const double tw = SurfaceDrawing::InterfaceTextWidth(chip.Text, 10.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(chip.Fill);
        painter.drawRoundedRect(QRectF(x, y, tw + 10, th + 4), 3, 3);
        painter.setPen(chip.Ink);
        SurfaceDrawing::DrawInterfaceText(painter, chip.Text, QPointF(x + 5, y + 2), 10.5);
        x += tw + 10 + 3;
    }
}

void SurfaceOverlays::DrawRulers(QPainter& painter) const
{
    const SurfacePalette& palette = SurfaceSkin::Instance().Palette();
    const RulerScale scale = SurfaceGeometry::RulerScaleFor(surface_.Zoom(), surface_.Document()->Setup.DisplayUnit);
    const double w = surface_.width();
    const double h = surface_.height();
    const SurfaceView view = surface_.View();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(0, 0, w, RulerBand), palette.Ruler);
    painter.fillRect(QRectF(0, 0, RulerBand, h), palette.Ruler);
    const QSizeF size = view.ViewSize();
    const QPointF o = view.ViewToScreen(0, 0);
    const QPointF e = view.ViewToScreen(size.width(), size.height());

    painter.save();
    painter.setClipRect(QRectF(RulerBand, 0, std::max(0.0, w - RulerBand), RulerBand));
    painter.fillRect(QRectF(o.x(), 0, e.x() - o.x(), RulerBand), palette.Window);
    DrawRulerTicks(painter, true, scale);
    painter.restore();
    painter.save();
    painter.setClipRect(QRectF(0, RulerBand, RulerBand, std::max(0.0, h - RulerBand)));
    painter.fillRect(QRectF(0, o.y(), RulerBand, e.y() - o.y()), palette.Window);
    DrawRulerTicks(painter, false, scale);
    painter.restore();

    painter.setPen(Pen(palette.Line, 1));
    painter.drawLine(QPointF(0, 21.5), QPointF(w, 21.5));
    painter.drawLine(QPointF(21.5, 0), QPointF(21.5, h));
    painter.fillRect(QRectF(0, 0, 21, 21), palette.Ruler);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(palette.RulerInk);
    SurfaceDrawing::DrawInterfaceText(painter, scale.Unit, QPointF(3, 5), 9);
    if (surface_.CursorPosition()) {
        const QPointF p = view.ToScreen(surface_.CursorPosition()->x(), surface_.CursorPosition()->y());
        painter.setPen(Pen(Accent, 2));
        painter.drawLine(QPointF(p.x(), 15), QPointF(p.x(), 22));
        painter.drawLine(QPointF(15, p.y()), QPointF(22, p.y()));
    }
    painter.restore();
}

void SurfaceOverlays::DrawRulerTicks(QPainter& painter, bool horizontal, const RulerScale& scale) const
{
    const SurfacePalette& palette = SurfaceSkin::Instance().Palette();
    const SurfaceView view = surface_.View();
    const QPointF a = view.ScreenToView(QPointF(RulerBand, RulerBand));
    const QPointF b = view.ScreenToView(QPointF(surface_.width(), surface_.height()));
    const double from = horizontal ? a.x() : a.y();
    const double to = horizontal ? b.x() : b.y();
    const int64_t first = static_cast<int64_t>(std::floor(from / scale.MinorStep));
    const int64_t last = static_cast<int64_t>(std::ceil(to / scale.MinorStep));
    const int64_t k = std::max<int64_t>(1, static_cast<int64_t>(RoundEven(scale.LabelStep / scale.MinorStep)));
    const QPen tick = Pen(palette.RulerInk, 1);
    for (int64_t i = first; i <= last; ++i) {
        const bool numbered = i % k == 0;
        const double length = numbered ? 10 : i % scale.MidEvery == 0 ? 7 : 4;
        const double v = static_cast<double>(i) * scale.MinorStep;
        const QPointF s = view.ViewToScreen(v, v);
        const double at = std::round(horizontal ? s.x() : s.y()) + 0.5;
        painter.setPen(tick);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (horizontal)
            painter.drawLine(QPointF(at, RulerBand - length), QPointF(at, RulerBand));
        else
            painter.drawLine(QPointF(RulerBand - length, at), QPointF(RulerBand, at));
        if (!numbered) continue;
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QString number = RulerNumber(v / scale.UnitLength);
        painter.setPen(palette.RulerInk);
        SurfaceDrawing::DrawInterfaceText(painter, number, horizontal ? QPointF(at + 2, 1) : QPointF(2, at + 1), 9);
    }
}

}  // namespace TarelBarcode::UI::Controls
