#include "ui/controls/DesignSurface.h"

#include "ui/controls/SurfaceDrawing.h"
#include "ui/controls/SurfaceOverlays.h"
#include "ui/controls/SurfacePalette.h"

#include "ui/styles/Skins.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace TarelBarcode::UI::Controls {

using namespace Core;

DesignSurface::DesignSurface(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    connect(&SurfaceSkin::Instance(), &SurfaceSkin::Changed, this, qOverload<>(&QWidget::update));
}

DesignSurface::~DesignSurface() = default;

void DesignSurface::SetDocument(LabelDocument* document)
{
    document_ = document;
    selection_.clear();
    hovered_ = nullptr;
    startPositions_.clear();
    dragMode_ = DragMode::None;
    angleReadout_.reset();
    guideX_.reset();
    guideY_.reset();
    fitPending_ = true;
    emit SelectionChanged();
    update();
}

void DesignSurface::SetZoom(double zoom)
{
    const double z = ClampZoom(zoom);
    if (z == zoom_) return;
    zoom_ = z;
    emit ZoomChanged(zoom_);
    update();
}

void DesignSurface::SetShowGrid(bool show)
{
    showGrid_ = show;
    update();
}

void DesignSurface::SetIsPlacing(bool placing)
{
    isPlacing_ = placing;
    setCursor(placing ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DesignSurface::SetViewRotation(int rotation)
{
    viewRotation_ = NormalizeViewRotation(rotation);
    FitToView();
}

void DesignSurface::SetShowObjectNames(bool show)
{
    showObjectNames_ = show;
    update();
}

void DesignSurface::SetShowPrinterElements(bool show)
{
    showPrinterElements_ = show;
    update();
}

void DesignSurface::SetShowDataSources(bool show)
{
    showDataSources_ = show;
    update();
}

void DesignSurface::SetGraphicObjects(std::optional<QStringList> names)
{
    graphicObjects_ = std::move(names);
    update();
}

void DesignSurface::SetCursorPosition(std::optional<QPointF> position)
{
    if (position == cursorPosition_) return;
    cursorPosition_ = position;
    emit CursorPositionChanged();
}

void DesignSurface::SetPanOffset(QPointF offset)
{
    panOffset_ = offset;
    update();
}

SurfaceView DesignSurface::View() const
{
    return SurfaceView::Of(document_, zoom_, panOffset_, viewRotation_);
}

std::vector<MarkerChip> DesignSurface::MarkerChips(const LabelObject& object) const
{
    return SurfaceOverlays(*this).MarkerChips(object);
}

LabelObject* DesignSurface::HitTest(QPointF model) const
{
    return SurfaceGeometry::HitTest(document_, model, SurfaceGeometry::HitTolerance(Scale(), isTouch_));
}

void DesignSurface::Select(std::vector<LabelObject*> objects)
{
    selection_ = std::move(objects);
    emit SelectionChanged();
    update();
}

void DesignSurface::Refresh()
{
    ForgetMissingObjects();
    update();
}

void DesignSurface::ForgetMissingObjects()
{
    // After an undo the document holds new objects; pointers to the old ones must not be drawn.
    const auto present = [this](const LabelObject* object) {
        if (!document_) return false;
        return std::any_of(document_->Objects.begin(), document_->Objects.end(),
                           [object](const auto& item) { return item.get() == object; });
    };
    std::erase_if(selection_, [&](const LabelObject* object) { return !present(object); });
    if (hovered_ && !present(hovered_)) hovered_ = nullptr;
    const size_t before = startPositions_.size();
    std::erase_if(startPositions_, [&](const StartPosition& s) { return !present(s.Object); });
    if (startPositions_.size() != before || (dragMode_ != DragMode::Move && IsEditingDrag() && selection_.size() != 1))
        dragMode_ = DragMode::None;
}

void DesignSurface::FitRect(const QRectF& viewRect, double margin)
{
    const Fit fit = Controls::FitRect(QSizeF(width(), height()), viewRect, margin);
    SetZoom(fit.Zoom);
    panOffset_ = fit.PanOffset;
    update();
}

void DesignSurface::FitToView()
{
    if (!document_ || width() <= 44 || height() <= 44) {
        fitPending_ = true;
        return;
    }
    const QSizeF size = View().ViewSize();
    FitRect(QRectF(0, 0, size.width(), size.height()), 40 + 2 * fitReserve_);
    fitPending_ = false;
    fitted_ = std::make_pair(zoom_, panOffset_);
}

void DesignSurface::ZoomToObjects()
{
    if (!document_) return;
    std::vector<const LabelObject*> objects(selection_.begin(), selection_.end());
    if (objects.empty())
        for (const auto& o : document_->Objects)
            if (o && o->Visible) objects.push_back(o.get());
    if (objects.empty()) {
        FitToView();
        return;
    }
    QRectF united = ObjectBounds(*objects.front());
    for (const LabelObject* o : objects) united = united.united(ObjectBounds(*o));
    FitRect(View().RotationMatrix().mapRect(united), 60);
}

void DesignSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A label still as it was fitted is fitted again: the window's final size may come after the
    // first fit (the panels laid out, the window made smaller).
    const bool asFitted = fitted_ && fitted_->first == zoom_ && fitted_->second == panOffset_;
    if (fitPending_ || asFitted) FitToView();
}

void DesignSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const SurfacePalette& palette = SurfaceSkin::Instance().Palette();
    painter.fillRect(rect(), palette.Canvas);
    if (!document_) return;

    const SurfaceView view = View();
    painter.save();
    painter.setClipRect(
        QRectF(RulerBand, RulerBand, std::max(0.0, width() - RulerBand), std::max(0.0, height() - RulerBand)));
    painter.save();
    painter.setTransform(view.WorldMatrix());
    DrawContext context;
    context.Scale = view.Scale();
    context.ShowGrid = showGrid_;
    context.Palette = palette;
    SurfaceDrawing::DrawLabel(painter, *document_, context);
    for (const LabelObject* object : SurfaceGeometry::Flatten(document_->Objects))
        if (object->Visible) SurfaceDrawing::DrawObject(painter, *document_, *object, context);
    painter.restore();
    const SurfaceOverlays overlays(*this);
    overlays.DrawSelection(painter);
    painter.restore();
    overlays.DrawRulers(painter);
    if (keyboardFocus_ && hasFocus()) {
        // The skin's focus colour, unless the surface's own light or dark colours swallow it.
        QColor ring = Styles::Skins::Resource(QStringLiteral("TarelFocusBrush"));
        if (!ring.isValid() || Styles::ContrastRatio(ring, palette.Ruler) < 3.0
            || Styles::ContrastRatio(ring, palette.Canvas) < 3.0)
            ring = palette.RulerInk;
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void DesignSurface::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void DesignSurface::focusOutEvent(QFocusEvent* event)
{
    keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}

}  // namespace TarelBarcode::UI::Controls
