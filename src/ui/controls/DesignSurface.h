#pragma once

#include "core/editing/Snapping.h"
#include "core/model/LabelDocument.h"
#include "ui/controls/SurfaceEditing.h"
#include "ui/controls/SurfaceGeometry.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointF>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QTouchEvent>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace TarelBarcode::UI::Controls {

TAREL_ENUM(DragMode, None, Move, Resize, Pan, LineEnd, Rotate, Pinch)

TAREL_ENUM(PointerKind, Mouse, Pen, Touch)

// One pointer event in device-neutral form: the mouse, a pen and every finger arrive as these.
struct PointerInput {
    int32_t Id = 0;
    PointerKind Kind = PointerKind::Mouse;
    QPointF Position;  // control pixels
    Qt::MouseButton Button = Qt::NoButton;  // the button that went down or up
    Qt::MouseButtons Buttons;
    int32_t ClickCount = 1;
    Qt::KeyboardModifiers Modifiers;
};

// One chip above an object: what it is called, how it prints, where its value comes from.
struct MarkerChip {
    QString Text;
    QColor Fill;
    QColor Ink;
    bool operator==(const MarkerChip&) const = default;
};

// The label canvas: shows the document it is given and keeps only the selection and the view
// (zoom, pan, view rotation). Edits made here change the objects in place; the host records them
// when DocumentEdited arrives.
class DesignSurface : public QWidget {
    Q_OBJECT

public:
    explicit DesignSurface(QWidget* parent = nullptr);
    ~DesignSurface() override;

    // The document is the caller's; it must outlive the surface or be replaced first.
    Core::LabelDocument* Document() const { return document_; }
    void SetDocument(Core::LabelDocument* document);
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool show);
    const std::optional<QPointF>& CursorPosition() const { return cursorPosition_; }
    bool IsPlacing() const { return isPlacing_; }
    void SetIsPlacing(bool placing);
    int ViewRotation() const { return viewRotation_; }
    void SetViewRotation(int rotation);
    Core::SnapMode SnapMode() const { return snapMode_; }
    void SetSnapMode(Core::SnapMode mode) { snapMode_ = mode; }
    bool ShowObjectNames() const { return showObjectNames_; }
    void SetShowObjectNames(bool show);
    bool ShowPrinterElements() const { return showPrinterElements_; }
    void SetShowPrinterElements(bool show);
    bool ShowDataSources() const { return showDataSources_; }
    void SetShowDataSources(bool show);
    const std::optional<QStringList>& GraphicObjects() const { return graphicObjects_; }
    void SetGraphicObjects(std::optional<QStringList> names);

    const std::vector<Core::LabelObject*>& Selection() const { return selection_; }
    void Select(std::vector<Core::LabelObject*> objects);
    // Redraws after changes made elsewhere; the sizes stored are the host's.
    void Refresh();
    void FitToView();
    // Pixels kept free at each side by a fit, for buttons that float over the surface's edges.
    void SetFitReserve(int pixels) { fitReserve_ = std::max(0, pixels); }
    int FitReserve() const { return fitReserve_; }
    void ZoomToObjects();
    void FitRect(const QRectF& viewRect, double margin);

    // Pixels per micrometre.
    double Scale() const { return View().Scale(); }
    // A resolution that cannot convert (0 or less) counts as 203.
    int32_t Dpi() const { return document_ && document_->Printer.Dpi > 0 ? document_->Printer.Dpi : 203; }
    QPointF PanOffset() const { return panOffset_; }
    void SetPanOffset(QPointF offset);
    SurfaceView View() const;
    QTransform WorldMatrix() const { return View().WorldMatrix(); }
    QPointF ToScreen(double x, double y) const { return View().ToScreen(x, y); }
    QPointF ToModel(QPointF screen) const { return View().ToModel(screen); }
    QRectF ObjectBounds(const Core::LabelObject& object) const { return SurfaceGeometry::ObjectBounds(object); }
    Core::LabelObject* HitTest(QPointF model) const;

    // The chips drawn above a selected or hovered object, left to right.
    std::vector<MarkerChip> MarkerChips(const Core::LabelObject& object) const;

    // The menu a right click or a long press opens; the caller keeps it.
    void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }
    QMenu* ContextMenu() const { return contextMenu_; }

    // The gestures, also driven directly by tests.
    void PointerPressed(const PointerInput& pointer);
    void PointerMoved(const PointerInput& pointer);
    void PointerReleased(const PointerInput& pointer);
    void PointerExited();
    void PointerCaptureLost(int32_t id);
    void DoubleTapped(QPointF position);
    void SelectForContextMenu(QPointF position);

    void ZoomAt(QPointF position, double factor);
    void ZoomBy(double factor);

    bool IsTouch() const { return isTouch_; }
    Core::LabelObject* HoveredObject() const { return hovered_; }
    DragMode CurrentDragMode() const { return dragMode_; }
    const std::optional<int32_t>& AngleReadout() const { return angleReadout_; }
    const std::optional<double>& GuideX() const { return guideX_; }
    const std::optional<double>& GuideY() const { return guideY_; }
    bool LongPressArmed() const { return longPressTimer_ != nullptr; }

signals:
    void ZoomChanged(double zoom);
    void CursorPositionChanged();
    void DocumentEdited();
    void PlaceRequested(QPointF modelPoint);
    void SelectionChanged();
    void TextEditRequested(Core::TextObject* text);
    void RulerUnitRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct StartPosition {
        Core::LabelObject* Object;
        int32_t X;
        int32_t Y;
    };
    struct Touch {
        int32_t Id;
        QPointF Position;
        QPointF PressedAt;
    };

    bool HandlesKey(const QKeyEvent& event) const;
    void Nudge(int key, Qt::KeyboardModifiers modifiers);
    void OnMouse(QMouseEvent* event, int32_t clickCount);
    void HandleTouchEvent(QTouchEvent* event);
    SnapContext Snap() const;
    void BeginMove();
    void DragStep(const PointerInput& pointer);
    // What a move of the dragged objects can change on screen: each one with its handles, knob and
    // chips, and the guide lines. Taken before and after a step, so only that much is repainted.
    QRegion MoveRegion() const;
    void UpdateRulerMarks();
    bool BeginTouch(const PointerInput& pointer);
    bool EndTouch(const PointerInput& pointer);
    void UpdatePinch();
    void OnLongPress();
    void StopLongPress();
    void OpenContextMenu(QPointF position);
    Touch* FindTouch(int32_t id);
    bool IsEditingDrag() const;
    void ForgetMissingObjects();

    void SetCursorPosition(std::optional<QPointF> position);

    Core::LabelDocument* document_ = nullptr;
    double zoom_ = 1.5;
    bool showGrid_ = true;
    std::optional<QPointF> cursorPosition_;
    bool isPlacing_ = false;
    int viewRotation_ = 0;
    Core::SnapMode snapMode_ = Core::SnapMode::Objects;
    bool showObjectNames_ = true;
    bool showPrinterElements_ = true;
    bool showDataSources_ = true;
    std::optional<QStringList> graphicObjects_;

    std::vector<Core::LabelObject*> selection_;
    Core::LabelObject* hovered_ = nullptr;
    QPointF panOffset_{60, 40};
    bool fitPending_ = true;
    int fitReserve_ = 0;
    std::optional<std::pair<double, QPointF>> fitted_;  // zoom and pan of the last fit to the view
    bool isTouch_ = false;
    DragMode dragMode_ = DragMode::None;
    std::optional<int32_t> angleReadout_;
    std::optional<double> guideX_;
    std::optional<double> guideY_;

    QMenu* contextMenu_ = nullptr;
    QPointF pressPoint_;
    bool hasMoved_ = false;
    QPointF panStart_;
    std::vector<StartPosition> startPositions_;
    QRectF moveBox_;
    ResizeStart resizeStart_;
    int32_t lineEndIndex_ = 0;
    QPointF fixedLineEnd_;

    std::vector<Touch> touches_;
    QTimer* longPressTimer_ = nullptr;
    // The focus came by the keyboard: a ring shows it, a click does not.
    bool keyboardFocus_ = false;
    QPointF longPressStart_;
    double pinchStartDistance_ = 1;
    double pinchStartZoom_ = 1;
    QPointF pinchAnchor_;
    bool pinchedSinceFirstFinger_ = false;
    QElapsedTimer lastTap_;
    QPointF lastTapAt_;
};

}  // namespace TarelBarcode::UI::Controls

Q_DECLARE_METATYPE(TarelBarcode::Core::TextObject*)
