#include "core/editing/LabelEditing.h"
#include "core/model/Units.h"
#include "ui/controls/DesignSurface.h"
#include "ui/controls/SurfaceDrawing.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace TarelBarcode::UI::Controls {

using namespace Core;

namespace {

// Below this a finger's drag has not started and a long press still waits; also where the long press ends.
constexpr double TouchSlop = 10.0;
constexpr int LongPressMilliseconds = 550;
constexpr double WheelNotch = 120.0;

double Distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}
QPointF Mid(QPointF a, QPointF b)
{
    return (a + b) / 2.0;
}

bool IsFixedText(const LabelObject* object)
{
    const auto* text = ObjectAs<TextObject>(object);
    return text && !text->Locked && text->Source.Kind == ValueSourceKind::Fixed;
}

PointerKind KindOf(const QPointerEvent* event)
{
    const QPointingDevice* device = event->pointingDevice();
    if (device && device->type() == QInputDevice::DeviceType::Stylus) return PointerKind::Pen;
    return PointerKind::Mouse;
}

bool FromTouch(const QMouseEvent* event)
{
    if (event->source() != Qt::MouseEventNotSynthesized) return true;
    const QPointingDevice* device = event->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

}  // namespace

// --- device events into pointer inputs ------------------------------------------------------

void DesignSurface::OnMouse(QMouseEvent* event, int32_t clickCount)
{
    PointerInput pointer;
    pointer.Kind = KindOf(event);
    pointer.Position = event->position();
    pointer.Button = event->button();
    pointer.Buttons = event->buttons();
    pointer.ClickCount = clickCount;
    pointer.Modifiers = event->modifiers();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        PointerPressed(pointer);
        break;
    case QEvent::MouseMove:
        PointerMoved(pointer);
        break;
    case QEvent::MouseButtonRelease:
        PointerReleased(pointer);
        break;
    default:
        break;
    }
    event->accept();
}

void DesignSurface::mousePressEvent(QMouseEvent* event)
{
    if (FromTouch(event)) return event->ignore();
    if (std::exchange(keyboardFocus_, false)) update();
    OnMouse(event, 1);
}

void DesignSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (FromTouch(event)) return event->ignore();
    OnMouse(event, 2);
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (FromTouch(event)) return event->ignore();
    OnMouse(event, 1);
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (FromTouch(event)) return event->ignore();
    OnMouse(event, 1);
}

void DesignSurface::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    PointerExited();
}

void DesignSurface::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse's menu opens on release (PointerReleased); the menu key opens it at once.
    if (event->reason() != QContextMenuEvent::Mouse) OpenContextMenu(event->pos());
    event->accept();
}

void DesignSurface::HandleTouchEvent(QTouchEvent* event)
{
    if (event->type() == QEvent::TouchCancel) {
        const std::vector<Touch> down = touches_;
        for (const Touch& t : down) PointerCaptureLost(t.Id);
        event->accept();
        return;
    }
    for (const QEventPoint& point : event->points()) {
        PointerInput pointer;
        pointer.Id = point.id();
        pointer.Kind = PointerKind::Touch;
        pointer.Position = point.position();
        pointer.Button = Qt::LeftButton;
        pointer.Buttons = point.state() == QEventPoint::Released ? Qt::NoButton : Qt::LeftButton;
        pointer.Modifiers = event->modifiers();
        switch (point.state()) {
        case QEventPoint::Pressed:
            PointerPressed(pointer);
            break;
        case QEventPoint::Updated:
            PointerMoved(pointer);
            break;
        case QEventPoint::Released: {
            const Touch* touch = FindTouch(pointer.Id);
            const bool tap = touch && touches_.size() == 1 && !pinchedSinceFirstFinger_ && !hasMoved_
                && Distance(touch->PressedAt, pointer.Position) < TouchSlop;
            PointerReleased(pointer);
            if (!tap) break;
            const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            if (lastTap_.isValid() && lastTap_.elapsed() <= interval && Distance(lastTapAt_, pointer.Position) < 24) {
                lastTap_.invalidate();
                DoubleTapped(pointer.Position);
            } else {
                lastTap_.start();
                lastTapAt_ = pointer.Position;
            }
            break;
        }
        case QEventPoint::Stationary:
        case QEventPoint::Unknown:
            break;
        }
    }
    event->accept();
}

bool DesignSurface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        HandleTouchEvent(static_cast<QTouchEvent*>(event));
        return true;
    case QEvent::ShortcutOverride:
        // Keys the surface answers itself must not fire a window shortcut first.
        if (HandlesKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// --- pointer gestures ------------------------------------------------------------------------

SnapContext DesignSurface::Snap() const
{
    return {document_, Scale(), snapMode_};
}

bool DesignSurface::IsEditingDrag() const
{
    return dragMode_ == DragMode::Move || dragMode_ == DragMode::Resize || dragMode_ == DragMode::LineEnd
        || dragMode_ == DragMode::Rotate;
}

void DesignSurface::BeginMove()
{
    dragMode_ = DragMode::Move;
    startPositions_.clear();
    moveBox_ = QRectF();
    bool first = true;
    for (LabelObject* object : selection_) {
        if (object->Locked) continue;
        startPositions_.push_back({object, object->X, object->Y});
        const QRectF bounds = ObjectBounds(*object);
        moveBox_ = first ? bounds : moveBox_.united(bounds);
        first = false;
    }
}

void DesignSurface::SelectForContextMenu(QPointF position)
{
    LabelObject* hit = HitTest(ToModel(position));
    if (!hit || std::find(selection_.begin(), selection_.end(), hit) != selection_.end()) return;
    Select({hit});
}

void DesignSurface::PointerPressed(const PointerInput& pointer)
{
    setFocus(Qt::MouseFocusReason);
    const bool touch = pointer.Kind == PointerKind::Touch;
    if (touch != isTouch_) {
        isTouch_ = touch;
        update();
    }
    if (touch && BeginTouch(pointer)) return;
    pressPoint_ = pointer.Position;
    hasMoved_ = false;

    if (pointer.Button == Qt::RightButton) {
        if (document_) SelectForContextMenu(pointer.Position);
        return;
    }
    if (pointer.Button == Qt::MiddleButton) {
        dragMode_ = DragMode::Pan;
        panStart_ = panOffset_;
        return;
    }
    if (pointer.Button != Qt::LeftButton || !document_) return;
    const QPointF p = pointer.Position;
    if (p.x() <= RulerBand || p.y() <= RulerBand) {
        emit RulerUnitRequested();
        return;
    }
    if (isPlacing_) {
        emit PlaceRequested(ToModel(p));
        return;
    }
    if (pointer.ClickCount == 2 && !touch) {
        LabelObject* hit = HitTest(ToModel(p));
        if (IsFixedText(hit)) {
            Select({hit});
            emit TextEditRequested(static_cast<TextObject*>(hit));
            return;
        }
    }
    if (selection_.size() == 1) {
        const HandleHit handle = SurfaceGeometry::FindHandle(selection_, View(), p, isTouch_);
        LabelObject* object = selection_.front();
        switch (handle.Kind) {
        case HandleKind::Rotate:
            dragMode_ = DragMode::Rotate;
            angleReadout_ = object->Rotation;
            update();
            return;
        case HandleKind::LineEnd: {
            dragMode_ = DragMode::LineEnd;
            lineEndIndex_ = handle.Index;
            const auto [start, end] = SurfaceGeometry::LineEnds(static_cast<const LineObject&>(*object));
            fixedLineEnd_ = handle.Index == 0 ? end : start;
            update();
            return;
        }
        case HandleKind::Resize:
            dragMode_ = DragMode::Resize;
            resizeStart_ = SurfaceEditing::BeginResize(*object, handle.Index);
            update();
            return;
        case HandleKind::None:
            break;
        }
    }

    const bool shift = pointer.Modifiers.testFlag(Qt::ShiftModifier);
    if (LabelObject* hit = HitTest(ToModel(p))) {
        const auto found = std::find(selection_.begin(), selection_.end(), hit);
        if (shift) {
            if (found != selection_.end())
                selection_.erase(found);
            else
                selection_.push_back(hit);
        } else if (found == selection_.end()) {
            selection_ = {hit};
        }
        emit SelectionChanged();
        BeginMove();
    } else {
        if (!shift && !selection_.empty()) {
            selection_.clear();
            emit SelectionChanged();
        }
        if (touch) {
            dragMode_ = DragMode::Pan;
            panStart_ = panOffset_;
        }
    }
    update();
}

QRegion DesignSurface::MoveRegion() const
{
    const SurfaceView view = View();
    QRegion region;
    const double reach = SurfaceGeometry::RotateDistance(isTouch_) + SurfaceGeometry::RotateKnobRadius(isTouch_) + 4;
    for (const StartPosition& s : startPositions_) {
        const QRectF r = SurfaceGeometry::ScreenRect(*s.Object, view);
        region += r.adjusted(-reach, -reach, reach, reach).toAlignedRect();
        double chips = 0;
        for (const MarkerChip& chip : MarkerChips(*s.Object))
            chips += SurfaceDrawing::InterfaceTextWidth(chip.Text, 10.5) + 13;
        region += QRectF(r.x() - 2, r.y() - 20, chips + 4, 24).toAlignedRect();
    }
    if (document_) {
        const double w = document_->Setup.Width;
        const double h = document_->Setup.Height;
        if (guideX_)
            region += QRectF(view.ToScreen(*guideX_, -2000), view.ToScreen(*guideX_, h + 2000))
                          .normalized()
                          .adjusted(-3, -3, 3, 3)
                          .toAlignedRect();
        if (guideY_)
            region += QRectF(view.ToScreen(-2000, *guideY_), view.ToScreen(w + 2000, *guideY_))
                          .normalized()
                          .adjusted(-3, -3, 3, 3)
                          .toAlignedRect();
    }
    return region;
}

void DesignSurface::UpdateRulerMarks()
{
    if (!cursorPosition_) return;
    const QPointF p = View().ToScreen(cursorPosition_->x(), cursorPosition_->y());
    const int band = static_cast<int>(RulerBand) + 2;
    update(QRect(static_cast<int>(p.x()) - 3, 0, 7, band));
    update(QRect(0, static_cast<int>(p.y()) - 3, band, 7));
}

void DesignSurface::DragStep(const PointerInput& pointer)
{
    const bool alt = pointer.Modifiers.testFlag(Qt::AltModifier);
    const bool shift = pointer.Modifiers.testFlag(Qt::ShiftModifier);
    const bool single = selection_.size() == 1;
    const SurfaceView view = View();
    switch (dragMode_) {
    case DragMode::Move: {
        QPointF d = pointer.Position - pressPoint_;
        if (shift) {
            if (std::abs(d.x()) >= std::abs(d.y()))
                d.setY(0);
            else
                d.setX(0);
        }
        SurfaceEditing::Objects moved;
        for (const StartPosition& s : startPositions_) moved.push_back(s.Object);
        QRegion dirty = MoveRegion();
        Guides guides;
        const QPointF snapped =
            SurfaceEditing::SnapMove(Snap(), moveBox_, moved, view.ScreenToModelDelta(d), alt, guides);
        guideX_ = guides.X;
        guideY_ = guides.Y;
        for (const StartPosition& s : startPositions_) {
            const int32_t x = RoundLength(s.X + snapped.x());
            const int32_t y = RoundLength(s.Y + snapped.y());
            LabelLayout::MoveBy(*s.Object, ToLength(static_cast<double>(x) - s.Object->X),
                                ToLength(static_cast<double>(y) - s.Object->Y));
        }
        if (!startPositions_.empty() && d != QPointF(0, 0)) hasMoved_ = true;
        dirty += MoveRegion();
        update(dirty);
        return;
    }
    case DragMode::Resize:
        if (!single) break;
        {
            Guides guides;
            SurfaceEditing::Resize(Snap(), *selection_.front(), resizeStart_,
                                   view.ScreenToModelDelta(pointer.Position - pressPoint_), alt, guides);
            guideX_ = guides.X;
            guideY_ = guides.Y;
        }
        hasMoved_ = true;
        update();
        return;
    case DragMode::Pan:
        panOffset_ = panStart_ + (pointer.Position - pressPoint_);
        update();
        return;
    case DragMode::LineEnd:
        if (!single || selection_.front()->Kind() != ObjectKind::Line) break;
        {
            Guides guides;
            SurfaceEditing::MoveLineEnd(Snap(), static_cast<LineObject&>(*selection_.front()), lineEndIndex_,
                                        fixedLineEnd_, ToModel(pointer.Position), alt, shift, guides);
            guideX_ = guides.X;
            guideY_ = guides.Y;
        }
        hasMoved_ = true;
        update();
        return;
    case DragMode::Rotate:
        if (!single) break;
        selection_.front()->Rotation =
            SurfaceEditing::RotationTowards(*selection_.front(), ToModel(pointer.Position), alt, shift);
        angleReadout_ = selection_.front()->Rotation;
        hasMoved_ = true;
        update();
        return;
    case DragMode::None:
    case DragMode::Pinch:
        break;
    }
    // Hover.
    const QPointF p = pointer.Position;
    LabelObject* hovered = document_ && p.x() > RulerBand && p.y() > RulerBand ? HitTest(ToModel(p)) : nullptr;
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

void DesignSurface::PointerMoved(const PointerInput& pointer)
{
    const QPointF p = pointer.Position;
    const bool inside = p.x() > RulerBand && p.y() > RulerBand;
    const std::optional<QPointF> cursor = inside ? std::optional<QPointF>(ToModel(p)) : std::nullopt;
    if (cursor != cursorPosition_) {
        UpdateRulerMarks();
        SetCursorPosition(cursor);
        UpdateRulerMarks();
    }
    if (pointer.Kind == PointerKind::Touch) {
        Touch* touch = FindTouch(pointer.Id);
        if (touch) {
            touch->Position = p;
            // Mended: the long press ends at the drag threshold itself, not one pixel later.
            if (longPressTimer_ && Distance(p, longPressStart_) >= TouchSlop) StopLongPress();
            if (dragMode_ == DragMode::Pinch) {
                UpdatePinch();
                return;
            }
            if (!hasMoved_ && IsEditingDrag() && Distance(p, pressPoint_) < TouchSlop) return;
        }
    }
    const QPointF panBefore = panOffset_;
    DragStep(pointer);
    // Mended: once anything moved, a long press would open the menu over a change no undo step recorded.
    if (longPressTimer_ && (hasMoved_ || panOffset_ != panBefore)) StopLongPress();
}

void DesignSurface::PointerReleased(const PointerInput& pointer)
{
    if (pointer.Button == Qt::RightButton && pointer.Kind != PointerKind::Touch) OpenContextMenu(pointer.Position);
    if (pointer.Kind == PointerKind::Touch && EndTouch(pointer)) return;
    if (IsEditingDrag() && hasMoved_) emit DocumentEdited();
    dragMode_ = DragMode::None;
    angleReadout_.reset();
    guideX_.reset();
    guideY_.reset();
    update();
}

void DesignSurface::PointerExited()
{
    SetCursorPosition(std::nullopt);
    hovered_ = nullptr;
    update();
}

void DesignSurface::OpenContextMenu(QPointF position)
{
    if (!contextMenu_ || contextMenu_->isVisible()) return;
    contextMenu_->popup(mapToGlobal(position.toPoint()));
}

// --- touch -----------------------------------------------------------------------------------

DesignSurface::Touch* DesignSurface::FindTouch(int32_t id)
{
    const auto found = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.Id == id; });
    return found == touches_.end() ? nullptr : &*found;
}

bool DesignSurface::BeginTouch(const PointerInput& pointer)
{
    if (Touch* known = FindTouch(pointer.Id))
        known->Position = pointer.Position;
    else
        touches_.push_back({pointer.Id, pointer.Position, pointer.Position});
    if (touches_.size() == 2) {
        StopLongPress();
        if (IsEditingDrag() && hasMoved_) emit DocumentEdited();
        const QPointF a = touches_[0].Position;
        const QPointF b = touches_[1].Position;
        pinchStartDistance_ = std::max(1.0, Distance(a, b));
        pinchStartZoom_ = zoom_;
        pinchAnchor_ = View().ScreenToView(Mid(a, b));
        dragMode_ = DragMode::Pinch;
        pinchedSinceFirstFinger_ = true;
        angleReadout_.reset();
        guideX_.reset();
        guideY_.reset();
        update();
        return true;
    }
    if (touches_.size() > 2) return true;
    pinchedSinceFirstFinger_ = false;
    StopLongPress();
    if (contextMenu_ && document_ && !isPlacing_) {
        longPressStart_ = pointer.Position;
        longPressTimer_ = new QTimer(this);
        longPressTimer_->setSingleShot(true);
        longPressTimer_->setInterval(LongPressMilliseconds);
        connect(longPressTimer_, &QTimer::timeout, this, &DesignSurface::OnLongPress);
        longPressTimer_->start();
    }
    return false;
}

bool DesignSurface::EndTouch(const PointerInput& pointer)
{
    const auto found =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.Id == pointer.Id; });
    if (found == touches_.end()) return false;
    touches_.erase(found);
    StopLongPress();
    if (dragMode_ != DragMode::Pinch) return false;
    if (touches_.size() == 1) {
        dragMode_ = DragMode::Pan;
        pressPoint_ = touches_.front().Position;
        panStart_ = panOffset_;
    } else {
        dragMode_ = DragMode::None;
    }
    update();
    return true;
}

void DesignSurface::UpdatePinch()
{
    if (touches_.size() < 2) return;
    const QPointF a = touches_[0].Position;
    const QPointF b = touches_[1].Position;
    const QPointF m = Mid(a, b);
    SetZoom(Distance(a, b) * pinchStartZoom_ / pinchStartDistance_);
    const double s = Scale();
    panOffset_ = QPointF(m.x() - RulerBand - s * pinchAnchor_.x(), m.y() - RulerBand - s * pinchAnchor_.y());
    update();
}

void DesignSurface::PointerCaptureLost(int32_t id)
{
    const auto found = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.Id == id; });
    if (found == touches_.end()) return;
    touches_.erase(found);
    if (touches_.empty()) {
        StopLongPress();
        if (dragMode_ == DragMode::Pinch) dragMode_ = DragMode::None;
    }
}

void DesignSurface::StopLongPress()
{
    if (!longPressTimer_) return;
    longPressTimer_->stop();
    longPressTimer_->disconnect(this);
    longPressTimer_->deleteLater();
    longPressTimer_ = nullptr;
}

void DesignSurface::OnLongPress()
{
    StopLongPress();
    if (!document_ || dragMode_ == DragMode::Pinch || touches_.size() != 1) return;
    if (dragMode_ == DragMode::Move)
        for (const StartPosition& s : startPositions_)
            LabelLayout::MoveBy(*s.Object, ToLength(static_cast<double>(s.X) - s.Object->X),
                                ToLength(static_cast<double>(s.Y) - s.Object->Y));
    startPositions_.clear();
    dragMode_ = DragMode::None;
    hasMoved_ = false;
    SelectForContextMenu(longPressStart_);
    OpenContextMenu(longPressStart_);
    update();
}

void DesignSurface::DoubleTapped(QPointF position)
{
    if (!isTouch_ || !document_ || isPlacing_) return;
    LabelObject* hit = HitTest(ToModel(position));
    if (!IsFixedText(hit)) return;
    StopLongPress();
    Select({hit});
    emit TextEditRequested(static_cast<TextObject*>(hit));
}

// --- keyboard, wheel and zoom ---------------------------------------------------------------

bool DesignSurface::HandlesKey(const QKeyEvent& event) const
{
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    switch (event.key()) {
    case Qt::Key_Escape:
        return !isPlacing_;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return !selection_.empty();
    case Qt::Key_0:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        return ctrl;
    case Qt::Key_A:
        return ctrl && document_;
    default:
        return false;
    }
}

void DesignSurface::keyPressEvent(QKeyEvent* event)
{
    if (!HandlesKey(*event)) {
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        selection_.clear();
        emit SelectionChanged();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        Nudge(event->key(), event->modifiers());
        break;
    case Qt::Key_0:
        FitToView();
        break;
    case Qt::Key_A: {
        std::vector<LabelObject*> all;
        for (const auto& object : document_->Objects)
            if (object && object->Visible) all.push_back(object.get());
        selection_ = std::move(all);
        emit SelectionChanged();
        break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomBy(1.25);
        break;
    case Qt::Key_Minus:
        ZoomBy(0.8);
        break;
    default:
        break;
    }
    event->accept();
    update();
}

void DesignSurface::Nudge(int key, Qt::KeyboardModifiers modifiers)
{
    const double step = modifiers.testFlag(Qt::ControlModifier) ? UnitConverter::FromDots(1, Dpi()) : 1000.0;
    QPointF screen;
    switch (key) {
    case Qt::Key_Left:
        screen = {-step, 0};
        break;
    case Qt::Key_Up:
        screen = {0, -step};
        break;
    case Qt::Key_Right:
        screen = {step, 0};
        break;
    default:
        screen = {0, step};
        break;
    }
    const SurfaceView view = View();
    const QPointF model = view.ScreenToModelDelta(screen) * view.Scale();
    SurfaceEditing::Nudge(selection_, RoundLength(model.x()), RoundLength(model.y()),
                          modifiers.testFlag(Qt::ShiftModifier));
    emit DocumentEdited();
}

void DesignSurface::wheelEvent(QWheelEvent* event)
{
    const double dx = event->angleDelta().x() / WheelNotch;
    const double dy = event->angleDelta().y() / WheelNotch;
    if (event->modifiers().testFlag(Qt::ControlModifier))
        ZoomAt(event->position(), dy > 0 ? 1.15 : 1 / 1.15);
    else if (event->modifiers().testFlag(Qt::ShiftModifier))
        panOffset_.rx() += dy * 40;
    else
        panOffset_ += QPointF(dx * 40, dy * 40);
    event->accept();
    update();
}

void DesignSurface::ZoomAt(QPointF position, double factor)
{
    const QPointF v = View().ScreenToView(position);
    SetZoom(zoom_ * factor);
    const double s = Scale();
    panOffset_ = QPointF(position.x() - RulerBand - s * v.x(), position.y() - RulerBand - s * v.y());
    update();
}

void DesignSurface::ZoomBy(double factor)
{
    ZoomAt(QPointF((width() + RulerBand) / 2, (height() + RulerBand) / 2), factor);
}

}  // namespace TarelBarcode::UI::Controls
